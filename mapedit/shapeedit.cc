// The shape-information window: opening, the per-frame fields, Apply, OK,
// Cancel and closing, the gump page, the sound buttons and the switches
// that show and grey the pages' widgets.
#include "mapedit/shapeedit.h"

#include "mapedit/handlers.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"

Shape_window_state::Shape_window_state()  = default;
Shape_window_state::~Shape_window_state() = default;

namespace {
	// The gump information was read for the gump page (once per game).
	bool gump_info_loaded = false;

	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}
} // namespace

void reset_gump_info_loaded() {
	gump_info_loaded = false;
}

GtkWidget* ZorelStudio::get_shape_window() {
	if (!shape_window_state) {
		shape_window_state = std::make_unique<Shape_window_state>();
	}
	if (!shape_window_state->window) {
		shape_window_state->window = get_widget("shape_window");
	}
	return shape_window_state->window;
}

void ZorelStudio::shape_window_changed() {
	if (shape_window_state && !shape_window_state->window_opening &&
	    !shape_window_state->frame_switching) {
		shape_window_modified = true;
	}
}

void ZorelStudio::close_shape_window() {
	if (!shape_window_state || !shape_window_state->window) {
		return;
	}
	gtk_widget_hide(shape_window_state->window);
	shape_window_state->frame_edits.clear();
	shape_window_state->current_frame = -1;
	shape_window_modified             = false;
	shape_info_backup.reset();
}

void on_shinfo_okay_clicked(GtkButton*, gpointer) {
	studio().close_shape_window();
}

void on_shinfo_apply_clicked(GtkButton*, gpointer) {}

void on_shinfo_cancel_clicked(GtkButton*, gpointer) {
	studio().close_shape_window();
}

gboolean on_shape_window_delete_event(GtkWidget*, GdkEvent*, gpointer) {
	studio().close_shape_window();
	return TRUE;
}

void on_shinfo_frame_changed(GtkSpinButton*, gpointer) {}

void on_shinfo_generic_changed(GtkWidget*, gpointer) {
	studio().shape_window_changed();
}
