/*
 * Runs the dialog that adds a shape to a browser's file or replaces one there. The window is
 * reused between openings, and the browser it works for is kept in the window's "user_data", where
 * the handlers look it up. Opening proposes a number, derives "Flat" from the number, then the
 * frame bound and the font toggle from "Flat"; later changes of these widgets go through the same
 * helpers. Okay reads the widgets back, prepares the glyphs if a font is wanted, and then empties
 * the shape and redraws the browsers.
 */
#include "mapedit/newshape.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/fonts/fontgen.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	constexpr int tile_side       = 8;
	constexpr int transparent     = 255;
	// The dialog's bound on frames is the font generator's.
	constexpr int max_font_frames = max_font_glyphs;
	// With a font chosen, one frame per character code of this many.
	constexpr int font_frames = 128;

	GtkWidget* window() {
		ZorelStudio* studio = ZorelStudio::get_instance();
		return studio ? studio->get_widget("new_shape_window") : nullptr;
	}

	// Null until open_new_shape_window has stored a browser, and again once
	// forget_new_shape_chooser has cleared it; callers take null as the sign to do nothing.
	Shape_chooser* window_chooser() {
		GtkWidget* win = window();
		return win ? static_cast<Shape_chooser*>(g_object_get_data(G_OBJECT(win), "user_data"))
		           : nullptr;
	}

	bool shows_main_shapes(const Shape_chooser* chooser) {
		return chooser && chooser->get_shapes_file() != nullptr;
	}

	// "Flat" follows the number: on for a ground-tile number of the main
	// shapes file.
	void set_flat_for_number(ZorelStudio& studio, const Shape_chooser* chooser, int num) {
		// For a browser of another file both the value and the last argument come out false,
		// whatever the number is.
		const bool main = shows_main_shapes(chooser);
		studio.set_toggle("new_shape_flat", main && num < first_non_flat_shape, main);
	}

	// The frame count's bound and the font toggle follow "Flat".
	void apply_flat_rule(ZorelStudio& studio) {
		const bool flat  = studio.get_toggle("new_shape_flat");
		const int  upper = flat ? max_flat_frames : 255;
		// A count that fits the new bound is kept, and a larger one is lowered to it, so ticking
		// "Flat" does not lose a small count already entered.
		studio.set_spin_with_range("new_shape_nframes",
		                           std::clamp(studio.get_spin("new_shape_nframes"), 0, upper), 0,
		                           upper);
		// make_new_shape refuses a font for a flat shape, so the toggle is cleared here as well as
		// disabled.
		if (flat) {
			studio.set_toggle("new_shape_font", false);
		}
		studio.set_sensitive("new_shape_font", !flat);
	}

	gboolean draw_font_colour(GtkWidget* area, cairo_t* cr, gpointer) {
		ZorelStudio*   studio  = ZorelStudio::get_instance();
		Shape_chooser* chooser = window_chooser();
		if (!studio || !chooser) {
			return FALSE;
		}
		// Clamped because the value is used directly as an index into the palette.
		const int           c   = std::clamp(studio->get_spin("new_shape_font_color"), 0, 255);
		const std::uint32_t rgb = chooser->get_palette_colors()[c];
		// The palette entry holds red, green and blue from the high byte down, while cairo wants 0
		// to 1: 0xFF8000 gives 1.0, about 0.502 and 0.
		cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
		                     (rgb & 255) / 255.0);
		cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(area),
		                gtk_widget_get_allocated_height(area));
		cairo_fill(cr);
		return TRUE;
	}

	// Takes the path picked in the file chooser and proposes 128 frames, one per character code;
	// the count can still be changed before Okay.
	void font_chosen(const char* path, void*) {
		ZorelStudio* studio = ZorelStudio::get_instance();
		studio->set_entry("new_shape_font_name", path);
		studio->set_spin("new_shape_nframes", font_frames);
	}

	// The browsers showing the file after the shape changed.
	void shape_made(Shape_chooser* chooser) {
		if (Shape_file_info* file = chooser->get_file_info()) {
			file->set_modified();
		}
		ZorelStudio*    studio = ZorelStudio::get_instance();
		Object_browser* main   = studio ? studio->get_browser() : nullptr;
		for (Object_browser* b : {main, static_cast<Object_browser*>(chooser)}) {
			if (b) {
				b->reset_layout(true);
				b->render();
			}
			// When the browser is also the studio's main one, it comes first in the list, and
			// stopping here keeps it from being laid out and drawn twice.
			if (b == chooser) {
				break;
			}
		}
		update_group_windows();
	}

	// Okay's work; the caller hides the window.
	void make_new_shape(ZorelStudio& studio, Shape_chooser* chooser) {
		Vga_file* vga = chooser->get_vga_file();
		if (!vga) {
			return;
		}
		const int n     = studio.get_spin("new_shape_num");
		// The spin may stand at 0, but a shape is made with at least one frame.
		int       count = std::clamp(studio.get_spin("new_shape_nframes"), 1, max_font_frames);
		// A number past the file's count cannot hold a shape yet, so the question is asked just
		// for numbers inside it. Frame 0 is fetched before the count is read, in the same order as
		// in first_free_shape.
		if (n >= 0 && n < vga->get_num_shapes()) {
			vga->get_shape(n, 0);
			if (vga->get_num_frames(n) > 0 && prompt("Replace existing shape?", "Yes", "No") != 0) {
				return;
			}
		}
		bool flat = false;
		// For other files flat stays false even if the toggle says otherwise, and the placeholder
		// frames are then RLE.
		if (shows_main_shapes(chooser)) {
			flat  = studio.get_toggle("new_shape_flat");
			count = std::min(count, flat ? max_flat_frames : max_font_frames);
		}
		const std::string font      = studio.get_text_entry("new_shape_font_name");
		// A ticked font without a file name counts as no font and leads to placeholder frames.
		const bool        with_font = studio.get_toggle("new_shape_font") && !font.empty();
		// The glyphs are rendered before the old shape is emptied, so a font
		// that fails leaves it as it was.
		Shape glyphs;
		if (with_font) {
			if (flat) {
				alert("Can't load font into a 'flat' shape");
				return;
			}
			if (!gen_font_shape(
			            &glyphs, font.c_str(), count, studio.get_spin("new_shape_font_height"),
			            std::uint8_t(std::clamp(studio.get_spin("new_shape_font_color"), 0, 255)),
			            transparent, -1)) {
				alert("Error loading font file '%s'", font.c_str());
				return;
			}
		}
		Shape* shape = vga->new_shape(n);
		if (!shape) {
			alert("Can't create shape %d", n);
			return;
		}
		if (with_font) {
			*shape = std::move(glyphs);
		} else {
			for (int i = 0; i < count; i++) {
				shape->add_frame(placeholder_frame(flat), i);
			}
		}
		shape->set_modified();
		shape_made(chooser);
	}
} // namespace

int first_free_shape(Vga_file& file, int start) {
	// A number at or past the file's count is free without a look at the file. With 1000 shapes,
	// none of them empty, and start 5, the search returns 1000.
	auto is_free = [&](int n) {
		if (n >= file.get_num_shapes()) {
			return true;
		}
		file.get_shape(n, 0);
		return file.get_num_frames(n) == 0;
	};
	start = std::clamp(start, 0, Vga_file::max_shapes - 1);
	for (int n = start; n < Vga_file::max_shapes; n++) {
		if (is_free(n)) {
			return n;
		}
	}
	// Reached only when the file already has max_shapes numbers, since otherwise the loop above
	// stops at the count at the latest.
	for (int n = start - 1; n >= 0; n--) {
		if (is_free(n)) {
			return n;
		}
	}
	return start;
}

std::unique_ptr<Shape_frame> placeholder_frame(bool flat) {
	std::uint8_t pixels[tile_side * tile_side];
	for (int y = 0; y < tile_side; y++) {
		for (int x = 0; x < tile_side; x++) {
			// The distance to the nearest side picks the ring: (0, 3) gives 0 and colour 1, (1, 4)
			// gives 1 and colour 2, (2, 5) gives 2 and is transparent.
			const int edge            = std::min({x, y, tile_side - 1 - x, tile_side - 1 - y});
			pixels[y * tile_side + x] = edge == 0 ? 1 : edge == 1 ? 2 : transparent;
		}
	}
	if (flat) {
		return std::make_unique<Shape_frame>(pixels, tile_side, tile_side, tile_side, tile_side,
		                                     false);
	}
	return std::make_unique<Shape_frame>(pixels, tile_side, tile_side, tile_side - 1, tile_side - 1,
	                                     true);
}

void open_new_shape_window(Shape_chooser* chooser) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	GtkWidget*   win    = window();
	if (!studio || !win || !chooser || !chooser->get_vga_file()) {
		return;
	}
	gtk_window_set_modal(GTK_WINDOW(win), TRUE);
	// Stored before the widgets are set, so that a handler run by the settings below finds this
	// browser and not the one of an earlier opening.
	g_object_set_data(G_OBJECT(win), "user_data", chooser);
	GtkWidget* swatch = studio->get_widget("new_shape_font_color_draw");
	// The mark on the swatch keeps a second opening from connecting the draw handler again.
	if (swatch && !g_object_get_data(G_OBJECT(swatch), "wired")) {
		g_signal_connect(swatch, "draw", G_CALLBACK(draw_font_colour), nullptr);
		g_object_set_data(G_OBJECT(swatch), "wired", swatch);
	}
	const int start = std::max(chooser->get_selected_id(), 0);
	const int num   = first_free_shape(*chooser->get_vga_file(), start);
	studio->set_spin_with_range("new_shape_num", num, 0, Vga_file::max_shapes - 1);
	studio->set_sensitive("new_shape_font_height", false);
	studio->set_sensitive("new_shape_font_color", false);
	studio->set_toggle("new_shape_font", false);
	// The order matters: apply_flat_rule reads the toggle that this call sets. It is called
	// directly because GTK emits "toggled" only when the state really changes.
	set_flat_for_number(*studio, chooser, num);
	apply_flat_rule(*studio);
	gtk_widget_show(win);
}

// Clears the link only if it points to this browser, so closing one browser does not cut the
// dialog off from another.
void forget_new_shape_chooser(Shape_chooser* chooser) {
	GtkWidget* win = window();
	if (win && g_object_get_data(G_OBJECT(win), "user_data") == chooser) {
		g_object_set_data(G_OBJECT(win), "user_data", nullptr);
	}
}

void on_new_shape_okay_clicked(GtkButton*, gpointer) {
	ZorelStudio*   studio  = ZorelStudio::get_instance();
	Shape_chooser* chooser = window_chooser();
	if (studio && chooser) {
		make_new_shape(*studio, chooser);
	}
	// The window is hidden in each case, also after a refused replacement or a font that failed.
	if (GtkWidget* win = window()) {
		gtk_widget_hide(win);
	}
}

void on_new_shape_font_toggled(GtkToggleButton* button, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	const bool   on     = gtk_toggle_button_get_active(button);
	studio->set_sensitive("new_shape_font_name", on);
	if (!on) {
		return;
	}
	studio->set_sensitive("new_shape_font_color", true);
	studio->set_sensitive("new_shape_font_height", true);
	// The path comes back through font_chosen, which fills in the name and the frame count.
	run_file_chooser("Choose font file", "<PATCH>", "Fonts",
	                 {"*.ttf", "*.ttc", "*.otf", "*.otc", "*.pcf", "*.fnt", "*.fon"},
	                 GTK_FILE_CHOOSER_ACTION_OPEN, font_chosen, nullptr);
}

void on_new_shape_flat_toggled(GtkToggleButton*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (studio && window_chooser()) {
		apply_flat_rule(*studio);
	}
}

// Sets "Flat" anew at each change of the number, which overrides a choice the user made for the
// previous number.
void on_new_shape_num_changed(GtkSpinButton* spin, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (studio && window_chooser()) {
		set_flat_for_number(*studio, window_chooser(), gtk_spin_button_get_value_as_int(spin));
	}
}

void on_new_shape_font_color_changed(GtkSpinButton*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (GtkWidget* swatch = studio ? studio->get_widget("new_shape_font_color_draw") : nullptr) {
		// The colour is not passed on: draw_font_colour reads the spin when the swatch is redrawn.
		gtk_widget_queue_draw(swatch);
	}
}
