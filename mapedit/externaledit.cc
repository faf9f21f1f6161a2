/*
 * Hands shape graphics to an outside image editor as temporary files and brings saved changes
 * back. An export fills a record, writes the file, notes its modification time and adds the record
 * to one program-wide list, then starts the editor and, if none runs, the poll timer. A tick walks
 * that list while the studio has the focus: a vanished file loses its record, a newer one is read
 * back as shp, tiled picture or single frame. Tiled export and read-back share tiled_size and
 * tile_origin, so both put frame i in the same cell.
 */
#include "mapedit/externaledit.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>

#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "imaging/pngio.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "platform/posixfs.h"
#include "platform/process.h"
#include "shapes/vgafile.h"

namespace {
	constexpr int tile_side   = 8;
	// Palette index that fills the tiled picture before the frames are copied in; cells without a
	// frame keep it.
	constexpr int transparent = 255;
	constexpr int poll_ms     = 6000;

	// The files handed out and the poll timer: one list for the program.
	std::vector<std::unique_ptr<External_edit_file>> records;
	// -1 means no timer runs. GLib's source ids are positive, so the sign alone tells the two
	// states apart.
	int                                              timer_id = -1;
	// Set while a check runs: a prompt shown by a read-back runs the main
	// loop, whose timer must not walk the list meanwhile.
	bool checking = false;

	const char* direction(bool by_columns) {
		return by_columns ? ", by cols" : ", by rows";
	}

	// Tile i's top-left pixel in the tiled picture.
	void tile_origin(int i, int t, bool by_columns, int& x, int& y) {
		// With i = 5 and t = 3, by rows gives column 2, row 1, so pixel (16, 8); by columns gives
		// column 1, row 2, so pixel (8, 16).
		const int col = by_columns ? i / t : i % t;
		const int row = by_columns ? i % t : i / t;
		x             = col * tile_side;
		y             = row * tile_side;
	}

	gboolean poll_tick(gpointer) {
		const ZorelStudio* studio = ZorelStudio::get_instance();
		// Files are looked at only once the user is back in the studio, so a prompt or alert from
		// a read-back does not come up while they work in the editor.
		if (studio && studio->has_focus()) {
			check_editing_files();
		}
		return G_SOURCE_CONTINUE;
	}

	// A relative path is made absolute against the current folder first: "./itmp/a.png" in /home/u
	// becomes /home/u/itmp/a.png.
	void launch(const std::string& command, std::string path) {
		if (!path.empty() && path[0] != '/') {
			path = take_text(g_get_current_dir()) + "/" +
			       (path.rfind("./", 0) == 0 ? path.substr(2) : path);
		}
		const auto  argv = editor_argv(command, path);
		std::string error;
		if (argv.empty() || !platform::spawn_detached(argv, error)) {
			alert("Can't launch '%s'", command.c_str());
		}
	}

	std::uint32_t u32_le(const unsigned char* p) {
		// The bytes are widened before the shift, so a high bit in p[3] does not land in the sign
		// of an int. Bytes 10 01 00 00 (hex) give 0x110, that is 272.
		return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
		       std::uint32_t(p[3]) << 24;
	}

	void reload_tiled(External_edit_file& r, Shape_file_info* file, const std::uint8_t* rgb) {
		Vga_file* vga   = file->get_vga_file();
		Shape*    shape = vga ? vga->get_shape_all_frames(r.shape) : nullptr;
		if (!shape || r.tiles <= 0) {
			return;
		}
		// The frame count is taken from the shape as it is now, not from the time of the export,
		// so frames added since then raise the size the picture must have.
		const int n = shape->get_num_frames();
		std::cout << "Reading " << r.path << " tiled" << direction(r.by_columns) << " first"
		          << std::endl;
		int                             w = 0, h = 0;
		std::unique_ptr<std::uint8_t[]> pixels;
		if (!read_png_game_pixels(r.path.c_str(), rgb, w, h, pixels)) {
			alert("Error reading '%s'", r.path.c_str());
			return;
		}
		int need_w = 0, need_h = 0;
		tiled_size(n, r.tiles, r.by_columns, need_w, need_h);
		// A larger picture is accepted and its surplus pixels are ignored; a smaller one would
		// make the copy below read past the end of the pixels.
		if (w < need_w || h < need_h) {
			alert("File '%s' image is too small.  %dx%d required.", r.path.c_str(), need_w, need_h);
			return;
		}
		for (int i = 0; i < n; i++) {
			int x0 = 0, y0 = 0;
			tile_origin(i, r.tiles, r.by_columns, x0, y0);
			std::uint8_t tile[tile_side * tile_side];
			for (int y = 0; y < tile_side; y++) {
				// Rows are stepped by the width w of the picture as read, which may exceed need_w;
				// stepping by need_w would shear the tiles.
				std::memcpy(tile + y * tile_side, pixels.get() + std::size_t(y0 + y) * w + x0,
				            tile_side);
			}
			shape->set_frame(std::make_unique<Shape_frame>(tile, tile_side, tile_side, tile_side,
			                                               tile_side, false),
			                 i);
		}
		file->set_modified();
	}

	// The file is read twice: first as raw bytes to check its header and size, then by
	// Shape::load. A file that fails the check leaves the shape as it was.
	void reload_shp(External_edit_file& r, Shape_file_info* file) {
		std::string bytes;
		try {
			auto in = open_input_stream(r.path.c_str());
			bytes.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
		} catch (const zorel_exception& e) {
			std::cerr << "Error reading SHP file " << r.path << ": " << e.what() << std::endl;
			return;
		}
		// The two header words take bytes 0 to 7, so nine bytes is the least that holds them and
		// something after them.
		if (bytes.size() < 9) {
			std::cerr << "SHP file too small: " << r.path << std::endl;
			return;
		}
		const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
		const bool  flat = Is_flat(file, r.shape);
		// For a flat shape the size also gives the number of frames, 64 bytes a frame: 6400 bytes
		// would be 100 frames, which must not exceed max_flat_frames.
		if (!shp_fits(flat, bytes.size(), u32_le(head), u32_le(head + 4)) ||
		    (flat && bytes.size() / (tile_side * tile_side) > std::size_t(max_flat_frames))) {
			std::cerr << "Invalid SHP file: " << r.path << std::endl;
			return;
		}
		Vga_file* vga = file->get_vga_file();
		if (!vga) {
			std::cerr << "Error: Could not get ifile" << std::endl;
			return;
		}
		Shape* shape = vga->get_shape_all_frames(r.shape);
		if (!shape) {
			return;
		}
		try {
			shape->load(r.path.c_str());
		} catch (const zorel_exception& e) {
			std::cerr << "Error reading SHP file " << r.path << ": " << e.what() << std::endl;
			return;
		}
		shape->set_modified();
		file->set_modified();
	}
} // namespace

const std::vector<std::unique_ptr<External_edit_file>>& editing_files() {
	return records;
}

int editing_timer() {
	return timer_id;
}

std::string edit_file_name(const std::string& data_file, int shape, int frame, int tiles,
                           bool by_columns, bool shp_form) {
	std::string name;
	for (char c : data_file) {
		// A path separator is dropped, so the result stays one file name. Dots are kept, which
		// means ".." can survive here; edit_externally looks for it before writing.
		if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
		    c == '-' || c == '.' || c == '_') {
			name += c;
		}
	}
	if (name.empty()) {
		name = "shape";
	}
	// Shape 150, frame 3 of shapes.vga gives "/shapes.vga.s150_f3.png"; tiled by columns with 4
	// tiles it gives "/shapes.vga.s150_c4.png", without the frame number.
	const std::string which =
	        tiles > 0 ? std::string(1, by_columns ? 'c' : 'r') + std::to_string(tiles)
	                  : "f" + std::to_string(frame);
	return "/" + name + ".s" + std::to_string(shape) + "_" + which + (shp_form ? ".shp" : ".png");
}

void tiled_size(int n, int t, bool by_columns, int& width, int& height) {
	t                = std::max(t, 1);
	const int across = t * tile_side;
	// Rounds up so that a part-filled last row still gets its space. For n = 10 and t = 4, across
	// is 32 and down is 3 * 8 = 24: 32x24 by rows, 24x32 by columns. The max above keeps t = 0
	// from dividing by zero.
	const int down   = (n + t - 1) / t * tile_side;
	width            = by_columns ? down : across;
	height           = by_columns ? across : down;
}

std::vector<std::string> editor_argv(const std::string& command, const std::string& path) {
	gint    argc   = 0;
	gchar** parsed = nullptr;
	if (!g_shell_parse_argv(command.c_str(), &argc, &parsed, nullptr)) {
		return {};
	}
	const Gstrv_ptr          argv(parsed);
	std::vector<std::string> out(argv.get(), argv.get() + argc);
	// A command of just two quotes parses well but yields one empty word, which names no program.
	if (out.empty() || out[0].empty()) {
		return {};
	}
	// Added after the split, so blanks in the path do not break it up: "edit -n" with "/tmp/a
	// b.png" gives three arguments.
	out.push_back(path);
	return out;
}

// The record joins the list only after its file has been written and has a modification time; the
// early returns before that simply drop it. A tiles value of 0 means a single frame or, in the
// .SHP setting, the whole shape.
void Shape_chooser::edit_externally(int tiles, bool by_columns) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (!studio || !file_info || selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e = layout.entries()[std::size_t(selected)];
	// The folder, resolved; the name inside it.
	const std::string folder = get_system_path("<SAVEGAME>/itmp");
	make_directory(folder.c_str(), 0755);
	std::string dir = platform::real_path(folder.c_str());
	if (dir.empty()) {
		dir = folder;
	}
	const bool        shp = studio->get_edit_filetype() == ".SHP";
	const std::string name =
	        edit_file_name(file_info->get_basename(), e.shape, e.frame, tiles, by_columns, shp);
	const std::string path = dir + name;
	// Nothing is written outside the folder.
	for (const std::string& p : {folder + name, path}) {
		// A plain substring test on both the unresolved and the resolved path, so a data file
		// named "a..b" is refused as well.
		if (p.find("..") != std::string::npos) {
			std::cerr << "Path traversal attempt detected in: " << p << std::endl;
			return;
		}
	}
	if (!dir.empty() && path.compare(0, dir.size(), dir) != 0) {
		std::cerr << "Path validation failed: " << path << " not within " << dir << std::endl;
		return;
	}
	std::cout << "Writing image '" << path << "'" << std::endl;
	auto rec        = std::make_unique<External_edit_file>();
	rec->image_file = file_info->get_basename();
	rec->path       = path;
	rec->shape      = e.shape;
	rec->shp_form   = shp;
	if (tiles > 0) {
		if (shp) {
			alert("Tiled editing is only supported with PNG format.");
			return;
		}
		rec->tiles      = tiles;
		rec->by_columns = by_columns;
		rec->mtime      = export_tiled(path.c_str(), tiles, by_columns);
	} else if (shp) {
		rec->frame = e.frame;
		if (!write_one_shape(*vga_file, e.shape, path)) {
			return;
		}
		// Taken after the write, so that the export itself does not look like a change made by the
		// editor at the next check.
		rec->mtime = platform::modification_time_ns(path.c_str());
	} else {
		// A temporary file of ours: written again without the overwrite
		// question of Export frame.
		rec->frame         = e.frame;
		Shape_frame* frame = vga_file->get_shape(e.shape, e.frame);
		if (!frame) {
			return;
		}
		std::uint8_t pal[768];
		browser_palette_rgb(*this, pal);
		if (!write_frame_png(path.c_str(), *frame, pal)) {
			alert("Error creating '%s'", path.c_str());
			return;
		}
		rec->mtime = platform::modification_time_ns(path.c_str());
	}
	// Zero stands for failure here: export_tiled returns it when it could not make the picture.
	if (rec->mtime == 0) {
		return;
	}
	records.push_back(std::move(rec));
	// rec is empty after the move above, hence the local path.
	launch(studio->get_image_editor(), path);
	if (timer_id < 0) {
		timer_id = int(g_timeout_add(poll_ms, poll_tick, nullptr));
	}
}

// Returns the written file's modification time, or 0 when nothing usable was written. The picture
// is composed in memory first, so a frame that cannot be tiled stops the export before the file is
// touched.
std::int64_t Shape_chooser::export_tiled(const char* path, int tiles, bool by_columns) {
	if (selected < 0 || selected >= layout.entry_count() || tiles <= 0) {
		return 0;
	}
	const int s     = layout.entries()[std::size_t(selected)].shape;
	Shape*    shape = vga_file->get_shape_all_frames(s);
	if (!shape || !Is_flat(file_info, s)) {
		return 0;
	}
	std::cout << "Writing " << path << " tiled" << direction(by_columns) << " first" << std::endl;
	const int n = shape->get_num_frames();
	int       w = 0, h = 0;
	tiled_size(n, tiles, by_columns, w, h);
	Image_buffer8 img(w, h);
	img.fill8(transparent);
	for (int i = 0; i < n; i++) {
		const Shape_frame* frame = shape->get_frame(i);
		if (!frame) {
			continue;
		}
		// The length test guards the copy below, which takes 64 bytes from the frame's data.
		if (frame->is_rle() || frame->get_width() != tile_side ||
		    frame->get_height() != tile_side || frame->get_data_length() < tile_side * tile_side) {
			alert("Can only tile %dx%d flat shapes", tile_side, tile_side);
			return 0;
		}
		int x0 = 0, y0 = 0;
		tile_origin(i, tiles, by_columns, x0, y0);
		// The buffer's own line width is the step between rows; it need not equal w.
		for (int y = 0; y < tile_side; y++) {
			std::memcpy(img.get_bits() + std::size_t(y0 + y) * img.get_line_width() + x0,
			            frame->get_data() + y * tile_side, tile_side);
		}
	}
	std::uint8_t pal[768];
	browser_palette_rgb(*this, pal);
	if (!export_png8(path, transparent, w, h, img.get_line_width(), 0, 0, img.get_bits(), pal, 256,
	                 true)) {
		alert("Error creating '%s'", path);
		return 0;
	}
	return platform::modification_time_ns(path);
}

bool check_editing_files() {
	if (checking) {
		return true;
	}
	checking    = true;
	bool reread = false;
	// An index is used because a read-back may run the main loop, where a new export can grow the
	// list. The records are held by pointer, so r stays valid when the vector moves its storage.
	// After an erase the index stays, as the next record has slid into its place.
	for (std::size_t i = 0; i < records.size();) {
		External_edit_file& r = *records[i];
		if (!file_exists(r.path)) {
			records.erase(records.begin() + std::ptrdiff_t(i));
			continue;
		}
		const std::int64_t t = platform::modification_time_ns(r.path.c_str());
		if (t > r.mtime) {
			// Stored before the read-back, so a file that cannot be read is reported once and
			// tried again after its next save, not at each tick.
			r.mtime = t;
			reload_edited_file(r);
			reread = true;
		}
		i++;
	}
	checking = false;
	// The redraw waits until the whole list has been walked: one for several changed files.
	if (reread) {
		if (ZorelStudio* studio = ZorelStudio::get_instance(); studio && studio->get_browser()) {
			studio->get_browser()->render();
		}
		update_group_windows();
	}
	return true;
}

void reload_edited_file(External_edit_file& r) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (!studio) {
		return;
	}
	// Looked up by name each time; a record keeps no pointer to the data file, so one that is no
	// longer found just ends the read-back.
	Shape_file_info* file = studio->get_shape_file_info(r.image_file.c_str());
	if (!file) {
		return;
	}
	if (r.shp_form) {
		reload_shp(r, file);
		return;
	}
	const std::vector<std::uint8_t>& pal = studio->get_palette();
	if (pal.size() < 768) {
		std::cerr << "Error: Could not get palette buffer" << std::endl;
		return;
	}
	std::uint8_t rgb[768];
	for (int i = 0; i < 768; i++) {
		// Scales the studio's palette for the PNG readers: a component of 63 becomes 252.
		rgb[i] = std::uint8_t(pal[std::size_t(i)] * 4);
	}
	if (r.tiles > 0) {
		reload_tiled(r, file, rgb);
	} else {
		import_frame(r.path.c_str(), file, rgb, r.shape, r.frame);
	}
}

void clear_editing_files() {
	// Unlike the timer, this check does not ask for the focus, so a save made just before closing
	// is still picked up.
	check_editing_files();
	for (const auto& r : records) {
		remove_file(r->path.c_str());
	}
	records.clear();
	if (timer_id >= 0) {
		g_source_remove(guint(timer_id));
		// Back to -1 so that the next export starts a new timer.
		timer_id = -1;
	}
}

// --- The tiled-edit dialog ------------------------------------------------------------

void open_export_tiles_window(Shape_chooser* chooser) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	const int    sel    = chooser ? chooser->get_selected() : -1;
	if (!studio || sel < 0 || sel >= chooser->get_layout().entry_count()) {
		return;
	}
	GtkWidget* win = studio->get_widget("export_tiles_window");
	gtk_window_set_modal(GTK_WINDOW(win), TRUE);
	g_object_set_data(G_OBJECT(win), "user_data", chooser);
	const int s = chooser->get_layout().entries()[std::size_t(sel)].shape;
	chooser->get_vga_file()->get_shape(s, 0);
	const int n = std::max(chooser->get_vga_file()->get_num_frames(s), 1);
	// The dialog's last number is kept where it fits: 20 for a shape of 12 frames becomes 12. The
	// count n is at least 1, since std::clamp needs its lower bound not above the upper.
	const int v = std::clamp(studio->get_spin("export_tiles_count"), 1, n);
	studio->set_spin_with_range("export_tiles_count", v, 1, n);
	gtk_widget_show(win);
}

void forget_export_tiles_chooser(Shape_chooser* chooser) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	GtkWidget*   win    = studio ? studio->get_widget("export_tiles_window") : nullptr;
	// The window keeps a bare pointer, which OK would otherwise follow after the browser is gone.
	// A pointer to another browser is left in place.
	if (win && g_object_get_data(G_OBJECT(win), "user_data") == chooser) {
		g_object_set_data(G_OBJECT(win), "user_data", nullptr);
	}
}

void on_export_tiles_okay_clicked(GtkButton*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	GtkWidget*   win    = studio->get_widget("export_tiles_window");
	auto* chooser = static_cast<Shape_chooser*>(g_object_get_data(G_OBJECT(win), "user_data"));
	if (chooser) {
		chooser->edit_externally(studio->get_spin("export_tiles_count"),
		                         studio->get_toggle("tiled_by_columns"));
	}
	gtk_widget_hide(win);
}
