// The new-shape dialog on the demo game's shapes.vga: the number proposed,
// the flat rule, the font chooser, and Okay with placeholders or glyphs.
#include <gtest/gtest.h>

#include <string>

#include "mapedit/handlers.h"
#include "mapedit/newshape.h"
#include "mapedit/shapecommands.h"
#include "platform/fontsvc.h"
#include "tests/mapedit/shapesfixture.h"

namespace {
	class NewShape : public Shapes_file_test {
	protected:
		void empty_shape(int s) {
			Shape* shape = vga()->get_shape_all_frames(s);
			while (shape->get_num_frames() > 0) {
				shape->del_frame(0);
			}
		}
		int frames(int s) {
			vga()->get_shape(s, 0);
			return vga()->get_num_frames(s);
		}
		GtkSpinButton* spin(const char* id) { return GTK_SPIN_BUTTON(widget(id)); }
		double         upper(const char* id) {
			        return gtk_adjustment_get_upper(gtk_spin_button_get_adjustment(spin(id)));
		}
		bool active(const char* id) {
			return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
		}
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }
		// Okay with the number and frame count given.
		void okay(int num, int nframes) {
			gtk_spin_button_set_value(spin("new_shape_num"), num);
			gtk_spin_button_set_value(spin("new_shape_nframes"), nframes);
			gtk_button_clicked(GTK_BUTTON(widget("new_shape_okay")));
		}
	};

	std::string dejavu_file() {
		for (const auto& f : platform::rank_system_fonts("DejaVu Sans")) {
			if (f.family == "DejaVu Sans" && f.style == "Book") {
				return f.file;
			}
		}
		return {};
	}
} // namespace

// From the start on, the first number beyond the file or without frames;
// with every number up to 2047 taken, the highest free one below the
// start, else the start itself.
TEST_F(NewShape, FreeNumberSearch) {
	const int count = vga()->get_num_shapes();
	for (int s = 140; s < 146; s++) {
		ASSERT_GT(frames(s), 0) << s;
	}
	empty_shape(145);
	EXPECT_EQ(first_free_shape(*vga(), 140), 145);
	EXPECT_EQ(first_free_shape(*vga(), 146), frames(146) ? count : 146);
	EXPECT_EQ(first_free_shape(*vga(), count + 5), count + 5);

	vga()->new_shape(2047);
	for (int s = count; s < 2048; s++) {
		vga()->get_shape_all_frames(s)->add_frame(placeholder_frame(false), 0);
	}
	EXPECT_EQ(first_free_shape(*vga(), 2000), 145);
	vga()->get_shape_all_frames(145)->add_frame(placeholder_frame(false), 0);
	for (int s = 0; s < 2048; s++) {
		if (frames(s) == 0) {
			vga()->get_shape_all_frames(s)->add_frame(placeholder_frame(false), 0);
		}
	}
	EXPECT_EQ(first_free_shape(*vga(), 2000), 2000);
}

// Opening on shape 140 proposes a free ground-tile number: flat, at most
// 32 frames, no font. Another number follows the flat rule; a browser of
// another file has no flat choice at all.
TEST_F(NewShape, OpeningAndTheFlatRule) {
	empty_shape(145);
	select(140);
	open_new_shape_window(chooser);
	GtkWidget* win = widget("new_shape_window");
	EXPECT_TRUE(gtk_widget_get_visible(win));
	EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(win)));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(spin("new_shape_num")), 145);
	EXPECT_EQ(upper("new_shape_num"), 2047);
	EXPECT_TRUE(active("new_shape_flat"));
	EXPECT_TRUE(sensitive("new_shape_flat"));
	EXPECT_EQ(upper("new_shape_nframes"), 32);
	EXPECT_FALSE(active("new_shape_font"));
	EXPECT_FALSE(sensitive("new_shape_font"));
	EXPECT_FALSE(sensitive("new_shape_font_name"));
	EXPECT_FALSE(sensitive("new_shape_font_height"));
	EXPECT_FALSE(sensitive("new_shape_font_color"));
	save_picture(win, "new_shape_window");

	gtk_spin_button_set_value(spin("new_shape_num"), 300);
	EXPECT_FALSE(active("new_shape_flat"));
	EXPECT_EQ(upper("new_shape_nframes"), 255);
	EXPECT_TRUE(sensitive("new_shape_font"));
	gtk_spin_button_set_value(spin("new_shape_nframes"), 100);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("new_shape_flat")), true);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(spin("new_shape_nframes")), 32);
	gtk_button_clicked(GTK_BUTTON(widget("new_shape_cancel")));
	EXPECT_FALSE(gtk_widget_get_visible(win));

	const std::string path = demo_static() + "/gumps.vga";
	Image_file_info gumps("gumps.vga", path, std::make_unique<Vga_file>(path.c_str(), SF_GUMPS_VGA),
	                      {}, std::make_unique<Shape_group_file>(patch.file("g.grp")), nullptr);
	std::unique_ptr<Object_browser> b(gumps.create_browser(nullptr, palette.data(), nullptr));
	auto*                           g = dynamic_cast<Shape_chooser*>(b.get());
	g->set_sender([](int, const unsigned char*, int len) { return len; });
	open_new_shape_window(g);
	gtk_spin_button_set_value(spin("new_shape_num"), 3);
	EXPECT_FALSE(active("new_shape_flat"));
	EXPECT_FALSE(sensitive("new_shape_flat"));
	b.reset(); // the dialog forgets it
	gtk_button_clicked(GTK_BUTTON(widget("new_shape_okay")));
	EXPECT_FALSE(gtk_widget_get_visible(win));
}

// Okay: placeholders, flat tiles or RLE frames with the hot spot at (7, 7);
// 0 frames give 1; an existing shape is replaced only after Yes.
TEST_F(NewShape, OkayMakesPlaceholderFrames) {
	empty_shape(145);
	select(140);
	open_new_shape_window(chooser);
	okay(145, 0);
	EXPECT_FALSE(gtk_widget_get_visible(widget("new_shape_window")));
	ASSERT_EQ(frames(145), 1);
	const Shape_frame* tile = vga()->get_shape(145, 0);
	EXPECT_FALSE(tile->is_rle());
	const std::uint8_t* px = tile->get_data();
	EXPECT_EQ(px[0], 1);
	EXPECT_EQ(px[9], 2);
	EXPECT_EQ(px[18], 255);
	EXPECT_EQ(px[27], 255);
	EXPECT_EQ(px[63], 1);
	EXPECT_TRUE(info->is_modified());

	const int count = vga()->get_num_shapes();
	open_new_shape_window(chooser);
	okay(count + 3, 3);
	ASSERT_EQ(vga()->get_num_shapes(), count + 4);
	ASSERT_EQ(frames(count + 3), 3);
	const Shape_frame* f = vga()->get_shape(count + 3, 2);
	EXPECT_TRUE(f->is_rle());
	EXPECT_EQ(f->get_width(), 8);
	EXPECT_EQ(f->get_xleft(), 7);
	EXPECT_EQ(f->get_yabove(), 7);
	EXPECT_GE(chooser->get_layout().find_entry(count + 3, true), 0);
	EXPECT_TRUE(responder->asked().empty());

	const int had = frames(150);
	responder->answer_choice(1);
	open_new_shape_window(chooser);
	okay(150, 2);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Replace existing shape?");
	EXPECT_EQ(frames(150), had);
	responder->answer_choice(0);
	open_new_shape_window(chooser);
	okay(150, 2);
	EXPECT_EQ(frames(150), 2);
	EXPECT_EQ(vga()->get_shape(150, 0)->get_width(), 8);
}

// The font toggle asks for a font file and sets 128 frames; Okay renders
// its glyphs. A font that cannot be loaded leaves the shape as it was.
TEST_F(NewShape, FontGlyphsIntoAShape) {
	const std::string font = dejavu_file();
	ASSERT_FALSE(font.empty()) << "fonts-dejavu-core is not installed";
	select(300);
	open_new_shape_window(chooser);
	responder->answer_path(font);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("new_shape_font")), true);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Choose font file");
	EXPECT_EQ(responder->asked()[0].filter_name, "Fonts");
	EXPECT_EQ(responder->asked()[0].filter_pattern, "*.ttf;*.ttc;*.otf;*.otc;*.pcf;*.fnt;*.fon");
	EXPECT_STREQ(studio->get_text_entry("new_shape_font_name"), font.c_str());
	EXPECT_EQ(gtk_spin_button_get_value_as_int(spin("new_shape_nframes")), 128);
	EXPECT_TRUE(sensitive("new_shape_font_height"));
	EXPECT_TRUE(sensitive("new_shape_font_color"));
	const int count = vga()->get_num_shapes();
	gtk_spin_button_set_value(spin("new_shape_font_height"), 16);
	gtk_spin_button_set_value(spin("new_shape_num"), count);
	gtk_button_clicked(GTK_BUTTON(widget("new_shape_okay")));
	ASSERT_EQ(frames(count), 128);
	ASSERT_NE(vga()->get_shape(count, 'A'), nullptr);
	EXPECT_GT(vga()->get_shape(count, 'A')->get_height(), 4);

	const int had = frames(150);
	open_new_shape_window(chooser);
	studio->set_toggle("new_shape_flat", false);
	responder->answer_choice(-1); // the font chooser cancelled
	studio->set_toggle("new_shape_font", true);
	studio->set_entry("new_shape_font_name", "/nonexistent/font.ttf");
	responder->answer_choice(0); // replace shape 150
	okay(150, 10);
	EXPECT_EQ(responder->asked().back().text, "Error loading font file '/nonexistent/font.ttf'");
	EXPECT_EQ(frames(150), had);
}
