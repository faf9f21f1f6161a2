// The external image editor round trip on the demo game, with the
// stand-in editor tests/support/image_editor: the names and the folder of
// the files handed out, the editor's argument vector, reading a frame, a
// tiled picture and a whole shape back, and the files' end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "files/utils.h"
#include "imaging/pngio.h"
#include "mapedit/externaledit.h"
#include "mapedit/handlers.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/guikit.h"

namespace {
	const std::string editor = ZOREL_SOURCE_DIR "/tests/support/image_editor";

	std::vector<std::string> lines(const std::string& text) {
		std::vector<std::string> out;
		std::size_t              at = 0;
		for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
			out.push_back(text.substr(at, nl - at));
		}
		return out;
	}

	// Quoted for the command setting, which is split as a command line.
	std::string quoted(const std::string& s) {
		return "'" + s + "'";
	}
} // namespace

TEST(ExternalEditNames, FileNamesSizesAndArguments) {
	struct Name {
		const char* data_file;
		int         shape, frame, tiles;
		bool        by_columns, shp;
		const char* name;
	};
	for (const Name& n :
	     {Name{"shapes.vga", 150, 3, 0, false, false, "/shapes.vga.s150_f3.png"},
	      Name{"my shapes.vga", 150, 3, 0, false, false, "/myshapes.vga.s150_f3.png"},
	      Name{"$(rm -rf ~)/x;", 1, 0, 0, false, false, "/rm-rfx.s1_f0.png"},
	      Name{"* !", 1, 0, 0, false, true, "/shape.s1_f0.shp"},
	      Name{"shapes.vga", 5, 0, 4, false, false, "/shapes.vga.s5_r4.png"},
	      Name{"shapes.vga", 5, 0, 4, true, false, "/shapes.vga.s5_c4.png"}}) {
		EXPECT_EQ(edit_file_name(n.data_file, n.shape, n.frame, n.tiles, n.by_columns, n.shp),
		          n.name);
	}
	int w = 0, h = 0;
	tiled_size(10, 4, false, w, h);
	EXPECT_EQ(w * 1000 + h, 32024);
	tiled_size(10, 4, true, w, h);
	EXPECT_EQ(w * 1000 + h, 24032);
	tiled_size(8, 4, false, w, h);
	EXPECT_EQ(w * 1000 + h, 32016);

	const std::string p = "/tmp/a b/x.png";
	EXPECT_EQ(editor_argv("gimp", p), (std::vector<std::string>{"gimp", p}));
	EXPECT_EQ(editor_argv("'my editor' -n \"$HOME\" ;ls", p),
	          (std::vector<std::string>{"my editor", "-n", "$HOME", ";ls", p}));
	EXPECT_TRUE(editor_argv("", p).empty());
	EXPECT_TRUE(editor_argv("'unfinished", p).empty());
}

namespace {
	// The demo game opened at start-up (its static folder as the game's),
	// with a patch and a save folder of its own, and its shapes.vga shown.
	class ExternalEdit : public Studio_test {
	protected:
		void start_game(const std::string& keys) {
			make_directory(home.file("testgame/patch").c_str(), 0755, true);
			make_directory(home.file("testgame/save").c_str(), 0755, true);
			write_whole_file(
			        config_path(),
			        "<config><disk><data_path>" + build_data_dir() +
			                "</data_path><game><testgame><path>" + home.file("testgame") +
			                "</path><static_path>" +
			                ZOREL_DEMO_GAME "/static</static_path>"
			                                "<savegame_path>" +
			                home.file("testgame/save") +
			                "</savegame_path><title>Test</title><editing>yes</editing></testgame>"
			                "</game></disk><zstudio><default_game>testgame</default_game>" +
			                keys + "</zstudio></config>\n");
			config_written = true;
			start();
			info = studio->get_shapes_file();
			ASSERT_NE(info, nullptr);
			studio->set_browser("shapes.vga",
			                    info->get_browser(info, studio->get_palette().data()));
			chooser = dynamic_cast<Shape_chooser*>(studio->get_browser());
			ASSERT_NE(chooser, nullptr);
			ASSERT_TRUE(wait_until([&] { return chooser->get_layout().entry_count() > 0; }));
		}
		// The command that runs the stand-in: it writes its arguments to
		// the log and copies picture ("-": nothing) over the file.
		std::string stand_in(const std::string& picture) const {
			return "<image_editor>" + quoted(editor) + " " + quoted(log()) + " " + quoted(picture) +
			       "</image_editor>";
		}
		std::string log() const { return home.file("editor args.txt"); }
		std::string itmp() const { return home.file("testgame/save/itmp"); }
		void        select(int shape, int frame = 0) { select_shape(*chooser, shape, frame); }
		Vga_file*   vga() { return info->get_vga_file(); }
		// The game palette as the read-back compares against it.
		std::vector<std::uint8_t> game_rgb() {
			std::vector<std::uint8_t> rgb(768);
			for (int i = 0; i < 768; i++) {
				rgb[std::size_t(i)] = std::uint8_t(studio->get_palette()[std::size_t(i)] * 4);
			}
			return rgb;
		}
		// A w x h picture in the game's own palette, pixel i of colour
		// first + i % 7, with the PNG offsets given.
		void write_picture(const std::string& path, int w, int h, int xoff, int yoff, int first) {
			std::vector<std::uint8_t> px(std::size_t(w) * h);
			for (std::size_t i = 0; i < px.size(); i++) {
				px[i] = std::uint8_t(first + i % 7);
			}
			ASSERT_TRUE(export_png8(path.c_str(), -1, w, h, w, xoff, yoff, px.data(),
			                        game_rgb().data(), 256, false));
		}
		// Makes sure a later write gives the file a newer time.
		static void bump(const std::string& path) {
			struct stat st {};
			ASSERT_EQ(stat(path.c_str(), &st), 0);
			struct timespec times[2] = {st.st_atim, st.st_mtim};
			times[1].tv_sec += 1;
			ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
		}

		Shape_file_info* info    = nullptr;
		Shape_chooser*   chooser = nullptr;
	};
} // namespace

// Edit...: frame 3 of shape 150 goes to <SAVEGAME>/itmp (made 0755) as
// shapes.vga.s150_f3.png; the editor gets the command's words and the
// absolute path as separate arguments, none of them run by a shell; the
// saved picture comes back when the main window gets the focus, and Save
// writes it into the patch.
TEST_F(ExternalEdit, FrameRoundTripThroughTheEditor) {
	const std::string picture = home.file("new picture.png");
	const std::string trap    = "$(touch " + home.file("pwned") + ")";
	start_game("<image_editor>" + quoted(editor) + " " + quoted(log()) + " " + quoted(picture) +
	           " " + quoted(trap) + "</image_editor>");
	write_picture(picture, 4, 3, -1, -2, 10);
	select(150, 3);
	std::string written;
	{
		// Only the hand-out's own lines: a failure below must still reach
		// the test's output.
		Fd_capture out(1);
		chooser->edit_externally(0, false);
		written = out.text();
	}
	const std::string path = itmp() + "/shapes.vga.s150_f3.png";
	EXPECT_NE(written.find("Writing image '" + path + "'"), std::string::npos);
	struct stat st {};
	ASSERT_EQ(stat(itmp().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);
	ASSERT_EQ(editing_files().size(), 1u);
	EXPECT_GE(editing_timer(), 0);
	ASSERT_TRUE(wait_until([&] { return file_exists(log()); }, 20000));
	EXPECT_EQ(lines(read_whole_file(log())),
	          (std::vector<std::string>{log(), picture, trap, path}));
	EXPECT_FALSE(file_exists(home.file("pwned")));
	// File times are coarse: the stand-in's save may fall in the hand-out's
	// tick, which an editor saving a moment later would not.
	bump(path);
	EXPECT_TRUE(responder->asked().empty());

	const Shape_frame* before = vga()->get_shape(150, 3);
	ASSERT_NE(before, nullptr);
	EXPECT_NE(before->get_width(), 4);
	EXPECT_FALSE(info->is_modified());
	on_main_window_focus_in_event(studio->get_main_window(), nullptr, nullptr);
	const Shape_frame* after = vga()->get_shape(150, 3);
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(after->get_width(), 4);
	EXPECT_EQ(after->get_height(), 3);
	EXPECT_EQ(after->get_xleft(), 2);
	EXPECT_EQ(after->get_yabove(), 0);
	EXPECT_TRUE(info->is_modified());
	ASSERT_TRUE(studio->save_all());
	Vga_file saved(home.file("testgame/patch/shapes.vga").c_str());
	ASSERT_NE(saved.get_shape(150, 3), nullptr);
	EXPECT_EQ(saved.get_shape(150, 3)->get_width(), 4);
	EXPECT_EQ(saved.get_num_frames(150), vga()->get_num_frames(150));

	// Nothing newer since: the next check reads nothing.
	Shape* s150 = vga()->get_shape_all_frames(150);
	s150->set_frame(make_new_frame(*s150, false), 3);
	const int w = vga()->get_shape(150, 3)->get_width();
	check_editing_files();
	EXPECT_EQ(vga()->get_shape(150, 3)->get_width(), w);
}

// Edit tiled: a flat shape of 10 frames as 4 tiles per row is 32 x 24,
// by columns 24 x 32, unused tiles transparent; the picture comes back
// tile by tile, and one too small is refused with its required size.
TEST_F(ExternalEdit, TiledPictureOutAndBack) {
	start_game("<image_editor>true</image_editor>");
	Shape* flat = vga()->get_shape_all_frames(5);
	ASSERT_TRUE(Is_flat(info, 5));
	while (flat->get_num_frames() < 10) {
		flat->add_frame(make_new_frame(*flat, true), flat->get_num_frames());
	}
	flat->resize(10);
	select(5);
	struct Case {
		bool        by_columns;
		std::string name;
		int         w, h;
	};
	for (const Case& c : {Case{false, "/shapes.vga.s5_r4.png", 32, 24},
	                      Case{true, "/shapes.vga.s5_c4.png", 24, 32}}) {
		// Through the dialog: its count runs from 1 to the frame count.
		open_export_tiles_window(chooser);
		GtkWidget* win = widget("export_tiles_window");
		EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(win)));
		GtkSpinButton* count = GTK_SPIN_BUTTON(widget("export_tiles_count"));
		EXPECT_EQ(gtk_adjustment_get_upper(gtk_spin_button_get_adjustment(count)), 10);
		gtk_spin_button_set_value(count, 4);
		studio->set_toggle("tiled_by_columns", c.by_columns);
		if (c.by_columns) {
			pump(100);
			save_screenshot(win, "export_tiles_window");
		}
		Fd_capture out(1);
		gtk_button_clicked(GTK_BUTTON(widget("export_tiles_okay")));
		EXPECT_FALSE(gtk_widget_get_visible(win));
		const std::string path = itmp() + c.name;
		EXPECT_NE(out.text().find("Writing " + path + " tiled" +
		                          (c.by_columns ? ", by cols" : ", by rows") + " first"),
		          std::string::npos);
		int           w = 0, h = 0, rowbytes = 0, xoff = 0, yoff = 0, palsize = 0;
		std::uint8_t *pixels = nullptr, *pal = nullptr;
		ASSERT_TRUE(
		        import_png8(path.c_str(), 255, w, h, rowbytes, xoff, yoff, pixels, pal, palsize));
		std::unique_ptr<std::uint8_t[]> own_pixels(pixels), own_pal(pal);
		EXPECT_EQ(w, c.w);
		EXPECT_EQ(h, c.h);
		EXPECT_EQ(xoff, 0);
		EXPECT_EQ(yoff, 0);
		// Frame 9 sits in tile (1, 2) by rows, (2, 1) by columns; tile 11 is empty.
		const int                 x9 = c.by_columns ? 16 : 8, y9 = c.by_columns ? 8 : 16;
		const std::uint8_t*       f9 = flat->get_frame(9)->get_data();
		std::vector<std::uint8_t> rgb(768);
		browser_palette_rgb(*chooser, rgb.data());
		for (int i : {0, 9, 63}) {
			const std::uint8_t* got = pal + 3 * pixels[(y9 + i / 8) * rowbytes + x9 + i % 8];
			EXPECT_EQ(std::vector<std::uint8_t>(got, got + 3),
			          std::vector<std::uint8_t>(&rgb[3 * f9[i]], &rgb[3 * f9[i]] + 3));
		}
		const int x11 = c.by_columns ? 16 : 24, y11 = c.by_columns ? 24 : 16;
		EXPECT_EQ(pixels[y11 * rowbytes + x11], 255);
	}
	ASSERT_EQ(editing_files().size(), 2u);

	// The rows picture is painted over in the game's colours and read back.
	const std::string rows = itmp() + "/shapes.vga.s5_r4.png";
	write_picture(rows, 32, 24, 0, 0, 20);
	bump(rows);
	Fd_capture out(1);
	check_editing_files();
	EXPECT_NE(out.text().find("Reading " + rows + " tiled, by rows first"), std::string::npos);
	ASSERT_EQ(flat->get_num_frames(), 10);
	// Frame 5 is tile (1, 1): its first pixel is picture pixel 8 * 32 + 8.
	EXPECT_EQ(flat->get_frame(5)->get_data()[0], 20 + (8 * 32 + 8) % 7);
	EXPECT_FALSE(flat->get_frame(5)->is_rle());
	EXPECT_TRUE(info->is_modified());

	write_picture(rows, 24, 24, 0, 0, 30);
	bump(rows);
	check_editing_files();
	ASSERT_FALSE(responder->asked().empty());
	EXPECT_EQ(responder->asked().back().text,
	          "File '" + rows + "' image is too small.  32x24 required.");
	EXPECT_EQ(flat->get_frame(5)->get_data()[0], 20 + (8 * 32 + 8) % 7);
}

// The .shp form hands out the whole shape; its tiled form is refused; a
// changed file that passes the size test replaces the shape, one that
// does not is reported and changes nothing.
TEST_F(ExternalEdit, ShapeFilesOutAndBack) {
	start_game("<image_editor>true</image_editor><edit_filetype>.SHP</edit_filetype>");
	// A file where the folder should be: the shape cannot be written.
	write_whole_file(itmp(), "");
	select(150, 1);
	chooser->edit_externally(0, false);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Error writing '" + itmp() + "/shapes.vga.s150_f1.shp'");
	EXPECT_EQ(responder->asked()[0].detail,
	          "Error opening file " + itmp() + "/shapes.vga.s150_f1.shp");
	EXPECT_TRUE(editing_files().empty());
	remove_file(itmp().c_str());

	select(5);
	chooser->edit_externally(4, false);
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[1].text, "Tiled editing is only supported with PNG format.");
	EXPECT_TRUE(editing_files().empty());

	select(150, 1);
	chooser->edit_externally(0, false);
	const std::string path = itmp() + "/shapes.vga.s150_f1.shp";
	ASSERT_TRUE(file_exists(path));
	ASSERT_EQ(editing_files().size(), 1u);
	EXPECT_TRUE(editing_files()[0]->shp_form);
	Shape* s150 = vga()->get_shape_all_frames(150);
	EXPECT_EQ(Shape_file(path.c_str()).get_num_frames(), s150->get_num_frames());

	// Shape 152 written over it comes back as shape 150.
	Shape* s152 = vga()->get_shape_all_frames(152);
	write_shape_file(path.c_str(), &s152, 1, true);
	const std::string bytes152 = read_whole_file(path);
	bump(path);
	check_editing_files();
	EXPECT_EQ(s150->get_num_frames(), s152->get_num_frames());
	EXPECT_EQ(s150->get_frame(0)->get_width(), s152->get_frame(0)->get_width());
	EXPECT_TRUE(info->is_modified());

	struct Bad {
		std::string bytes;
		std::string message;
	};
	std::string wrong_size = bytes152;
	wrong_size[0]          = char(wrong_size[0] + 1);
	for (const Bad& b :
	     {Bad{"tiny", "SHP file too small: " + path}, Bad{wrong_size, "Invalid SHP file: " + path},
	      Bad{std::string(64, '\1'), "Invalid SHP file: " + path}}) {
		write_whole_file(path, b.bytes);
		bump(path);
		Fd_capture err(2);
		check_editing_files();
		EXPECT_NE(err.text().find(b.message), std::string::npos) << b.message;
		EXPECT_EQ(s150->get_num_frames(), s152->get_num_frames());
	}
}

// A save folder path with ".." refuses the hand-out; a file deleted from
// outside drops its record and leaves the shape; an editor that cannot
// start is reported and its file still watched; opening another game and
// the editor's end take in a last change, then delete the files.
TEST_F(ExternalEdit, RefusalsDeletionAndTheFilesEnd) {
	start_game("<image_editor>/nonexistent/editor -x</image_editor>");
	select(150, 0);
	add_system_path("<SAVEGAME>", home.file("testgame/save/../save"));
	{
		Fd_capture err(2);
		chooser->edit_externally(0, false);
		EXPECT_NE(err.text().find("Path traversal attempt detected in: "), std::string::npos);
	}
	EXPECT_TRUE(editing_files().empty());
	EXPECT_TRUE(responder->asked().empty());
	EXPECT_EQ(editing_timer(), -1);

	add_system_path("<SAVEGAME>", home.file("testgame/save"));
	chooser->edit_externally(0, false);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Can't launch '/nonexistent/editor -x'");
	ASSERT_EQ(editing_files().size(), 1u);
	const std::string path  = editing_files()[0]->path;
	const int         width = vga()->get_shape(150, 0)->get_width();
	remove_file(path.c_str());
	check_editing_files();
	EXPECT_TRUE(editing_files().empty());
	EXPECT_EQ(vga()->get_shape(150, 0)->get_width(), width);

	// A change since the last check is taken in before the files go.
	chooser->edit_externally(0, false);
	ASSERT_EQ(editing_files().size(), 1u);
	write_picture(path, 5, 2, -1, -1, 40);
	bump(path);
	clear_editing_files();
	EXPECT_EQ(vga()->get_shape(150, 0)->get_width(), 5);
	EXPECT_FALSE(file_exists(path));
	EXPECT_TRUE(editing_files().empty());
	EXPECT_EQ(editing_timer(), -1);

	select(150, 1);
	chooser->edit_externally(0, false);
	const std::string last = itmp() + "/shapes.vga.s150_f1.png";
	ASSERT_TRUE(file_exists(last));
	studio.reset();
	EXPECT_FALSE(file_exists(last));
	EXPECT_TRUE(editing_files().empty());
}
