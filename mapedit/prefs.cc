// The preferences window: opening fills it from the settings, Apply stores
// them in the configuration (written once) and hands them to the views.
#include <string>

#include "conf/Configuration.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/responder.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapedraw.h"
#include "mapedit/studio.h"

namespace {

	// The one place a swatch keeps its colour: written by set_swatch_colour, read by the draw
	// handler and by apply_preferences.
	constexpr const char* swatch_colour_key = "user_data";

	// The number is packed into the pointer itself, so nothing is allocated or freed. A swatch
	// with no colour set yields a null pointer and so 0, black.
	std::uint32_t swatch_colour(GtkWidget* swatch) {
		return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(swatch), swatch_colour_key));
	}

	void set_swatch_colour(GtkWidget* swatch, std::uint32_t colour) {
		g_object_set_data(G_OBJECT(swatch), swatch_colour_key, GUINT_TO_POINTER(colour));
	}

	const char* yes_no(bool on) {
		return on ? "yes" : "no";
	}

} // namespace

void ZorelStudio::open_preferences() {
	set_entry("prefs_image_editor", image_editor.c_str(), true);
	set_entry("prefs_default_game", default_game.c_str(), true);
	// Index 1 is .SHP; any other stored type shows as index 0, which apply_preferences turns into
	// .PNG.
	set_combo_index("prefs_image_type", edit_filetype == ".SHP" ? 1 : 0, true);
	if (GtkWidget* swatch = get_widget("prefs_background")) {
		set_swatch_colour(swatch, background_color);
		// The window can be opened many times on the same widget, so a mark on the swatch keeps
		// the draw handler from being connected again.
		if (!g_object_get_data(G_OBJECT(swatch), "zorel-swatch-wired")) {
			g_signal_connect(swatch, "draw", G_CALLBACK(draw_background_swatch), nullptr);
			g_object_set_data(G_OBJECT(swatch), "zorel-swatch-wired", GINT_TO_POINTER(1));
		}
		gtk_widget_set_sensitive(swatch, TRUE);
		gtk_widget_queue_draw(swatch);
	}
	set_toggle("prefs_transl", translucent_drawing, true);
	set_toggle("prefs_palcyc", palette_cycling, true);
	set_toggle("prefs_animsh", animating_shapes, true);
	set_visible("prefs_window", true);
	// Presenting also raises a window that was already open behind others.
	if (GtkWidget* window = get_widget("prefs_window")) {
		gtk_window_present(GTK_WINDOW(window));
	}
}

void ZorelStudio::choose_background_color() {
	Question q;
	q.kind              = Question_kind::colour;
	q.text              = "Background color";
	q.colour            = background_color;
	q.parent            = GTK_WINDOW(get_widget("prefs_window"));
	const Answer answer = ask_user(q);
	// Any choice but 0 leaves both the colour and the swatch as they were.
	if (answer.choice != 0) {
		return;
	}
	// Keeps the 24 bits of 0xRRGGBB, so 0xff336699 becomes 0x336699.
	background_color = answer.colour & 0xffffffu;
	if (GtkWidget* swatch = get_widget("prefs_background")) {
		set_swatch_colour(swatch, background_color);
		gtk_widget_queue_draw(swatch);
	}
}

void ZorelStudio::apply_preferences() {
	const char* editor = get_text_entry("prefs_image_editor");
	// A null text is stored as an empty string, since a std::string can't be assigned from null.
	image_editor       = editor ? editor : "";
	config->set("config/zstudio/image_editor", image_editor, false);
	edit_filetype = get_combo_index("prefs_image_type") == 1 ? ".SHP" : ".PNG";
	config->set("config/zstudio/edit_filetype", edit_filetype, false);
	const char* game = get_text_entry("prefs_default_game");
	default_game     = game ? game : "";
	config->set("config/zstudio/default_game", default_game, false);
	if (GtkWidget* swatch = get_widget("prefs_background")) {
		background_color = swatch_colour(swatch);
	}
	config->set("config/zstudio/background_color", static_cast<int>(background_color), false);
	// Without an open game there is no palette to set.
	if (palette.size() >= 768) {
		// Entry 255 takes the background colour, in bytes 765 to 767, hence the size check.
		// Components shrink from 8 to 6 bits: 0xff8040 gives 63, 32, 16.
		palette[3 * 255]     = static_cast<std::uint8_t>(((background_color >> 16) & 0xff) >> 2);
		palette[3 * 255 + 1] = static_cast<std::uint8_t>(((background_color >> 8) & 0xff) >> 2);
		palette[3 * 255 + 2] = static_cast<std::uint8_t>((background_color & 0xff) >> 2);
	}
	translucent_drawing      = get_toggle("prefs_transl");
	palette_cycling          = get_toggle("prefs_palcyc");
	// Read before the toggle overwrites it, so that the loop below can tell whether the mode
	// changed.
	const bool was_animating = animating_shapes;
	animating_shapes         = get_toggle("prefs_animsh");
	config->set("config/zstudio/translucent_drawing", yes_no(translucent_drawing), false);
	config->set("config/zstudio/palette_cycling", yes_no(palette_cycling), false);
	config->set("config/zstudio/animating_shapes", yes_no(animating_shapes), false);
	// Must follow every set above: they pass false, and this single call writes them all.
	config->write_back();
	if (game_is_open()) {
		load_translucency_tables();
	}
	if (browser) {
		browser->set_background_color(background_color);
	}
	// Walks the linked list of drawers, so views other than the current browser get the colour
	// too. Shape choosers are laid out again only when the animation setting changed.
	for (Shape_draw* d = Shape_draw::first_drawer(); d; d = d->next_drawer()) {
		d->set_background_color(background_color);
		if (animating_shapes != was_animating) {
			if (auto* shapes = dynamic_cast<Shape_chooser*>(d)) {
				shapes->reset_layout(true);
			}
		}
	}
}

// Answers "yes" for each listed prompt. Here set gets true, and no write_back follows.
void ZorelStudio::reset_prompts() {
	static const char* const keys[] = {
	        "config/zstudio/prompt/terrain_warning", "config/zstudio/prompt/npcs_listview",
	        "config/zstudio/prompt/barge_discard",   "config/zstudio/prompt/combo_discard",
	        "config/zstudio/prompt/egg_discard",     "config/zstudio/prompt/container_discard",
	        "config/zstudio/prompt/npc_discard",     "config/zstudio/prompt/object_discard",
	        "config/zstudio/prompt/shape_discard"};
	for (const char* key : keys) {
		config->set(key, "yes", true);
	}
}

// C linkage and export keep the plain name visible, so that GTK can look the handler up by its
// name at run time.
extern "C" G_MODULE_EXPORT void on_preferences_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->open_preferences();
}

extern "C" G_MODULE_EXPORT void on_prefs_apply_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->apply_preferences();
}

extern "C" G_MODULE_EXPORT void on_prefs_okay_clicked(GtkButton*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	studio->apply_preferences();
	studio->set_visible("prefs_window", false);
}

// Edited text and toggles stay in the hidden widgets until open_preferences fills them again from
// the settings.
extern "C" G_MODULE_EXPORT void on_prefs_cancel_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->set_visible("prefs_window", false);
}

extern "C" G_MODULE_EXPORT gboolean on_prefs_window_delete_event(GtkWidget* widget, GdkEvent*,
                                                                 gpointer) {
	// Hiding and returning TRUE stops GTK from destroying the window, which the next opening needs
	// again.
	gtk_widget_hide(widget);
	return TRUE;
}

extern "C" G_MODULE_EXPORT void on_prefs_prompts_reset_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->reset_prompts();
}

extern "C" G_MODULE_EXPORT void on_prefs_background_choose_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->choose_background_color();
}

gboolean draw_background_swatch(GtkWidget* widget, cairo_t* cr, gpointer) {
	const std::uint32_t colour = swatch_colour(widget);
	// Cairo takes components from 0 to 1: 0x336699 becomes 0.2, 0.4, 0.6.
	cairo_set_source_rgb(cr, ((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
	                     (colour & 0xff) / 255.0);
	double x1, y1, x2, y2;
	// The clip may be only the part needing a repaint; with one flat colour, filling just that is
	// enough.
	cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
	cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
	cairo_fill(cr);
	return TRUE;
}
