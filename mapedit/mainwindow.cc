// The main window's own events (resize, close, Quit, focus), the
// unsaved-changes test every closing path asks first, and the settings
// written at shut-down.
#include <string>

#include "conf/Configuration.h"
#include "mapedit/externaledit.h"
#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"

bool ZorelStudio::need_to_save() {
	if (groups_modified() || shape_presets_modified() || npc_presets_modified()) {
		return true;
	}
	if (files && files->is_modified()) {
		return true;
	}
	// The shape data flag is never set without the shape information one.
	if (shape_info_modified || texts_modified || npcs_modified) {
		return true;
	}
	if (poll_timer < 0) {
		return false;
	}
	// The engine knows whether its map changed; the user interface waits
	// for its answer.
	std::uint8_t reply[server_max_payload];
	int          reply_type = 0;
	const int    length = request_server_reply(Server_message_type::info, nullptr, 0, reply_type,
	                                           reply, server_max_payload);
	if (length < 0 || reply_type != static_cast<int>(Server_message_type::info)) {
		return false;
	}
	int  version      = 0;
	int  edit_lift    = 0;
	int  hide_lift    = 0;
	bool map_editing  = false;
	bool tile_grid    = false;
	bool map_modified = false;
	int  edit_mode    = 0;
	return read_info_message(reply, length, version, edit_lift, hide_lift, map_editing, tile_grid,
	                         map_modified, edit_mode) &&
	       map_modified;
}

void ZorelStudio::remember_window_size() {
	if (app) {
		window_width  = gtk_widget_get_allocated_width(app);
		window_height = gtk_widget_get_allocated_height(app);
	}
}

bool ZorelStudio::may_close() {
	if (!need_to_save()) {
		return true;
	}
	const int answer = prompt("File(s) modified.  Save?", "Yes", "No", "Cancel");
	if (answer == 2) {
		return false;
	}
	// A save that failed keeps the program running, so that nothing unsaved
	// is lost; closing again and answering No quits.
	return answer != 0 || save_all();
}

void ZorelStudio::write_shutdown_keys() {
	if (!config_file) {
		return;
	}
	config_file->set("config/zstudio/main/width", window_width, true);
	config_file->set("config/zstudio/main/height", window_height, true);
	config_file->set("config/zstudio/shape_scale", shape_scale, true);
	config_file->set("config/zstudio/shape_bilinear", shape_bilinear ? "yes" : "no", true);
}

extern "C" G_MODULE_EXPORT gboolean on_main_window_configure_event(GtkWidget*, GdkEvent*,
                                                                   gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	GtkWidget*   spin   = studio->get_widget("hide_lift_spin");
	if (!spin) {
		studio_assertion_failed("btn");
	}
	// Re-ranging is no user change: the engine is not told.
	g_signal_handlers_block_by_func(spin, (gpointer)on_hide_lift_spin_changed, nullptr);
	studio->set_spin_with_range("hide_lift_spin", studio->get_spin("hide_lift_spin"), 1, 255);
	g_signal_handlers_unblock_by_func(spin, (gpointer)on_hide_lift_spin_changed, nullptr);
	return FALSE;
}

extern "C" G_MODULE_EXPORT gboolean on_main_window_delete_event(GtkWidget*, GdkEvent*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	studio->remember_window_size();
	return studio->may_close() ? FALSE : TRUE;
}

extern "C" G_MODULE_EXPORT void on_main_window_quit(GtkMenuItem*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	studio->remember_window_size();
	if (studio->may_close() && gtk_main_level() > 0) {
		gtk_main_quit();
	}
}

extern "C" G_MODULE_EXPORT gboolean on_main_window_focus_in_event(GtkWidget*, GdkEvent*, gpointer) {
	check_editing_files();
	return FALSE;
}
