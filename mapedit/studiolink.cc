// The application's side of the engine link: connecting through the
// engine's port file, the 50 ms poll and its dispatch table, the reconnect
// timer, sending with one error report per connection, the one pending
// reply callback, the engine state and the Connect and Play toggles.
#include <iostream>

#include "files/utils.h"
#include "mapedit/handlers.h"
#include "mapedit/locator.h"
#include "mapedit/objbrowser.h"
#include "mapedit/payloads.h"
#include "mapedit/studio.h"

namespace {

	constexpr guint poll_interval_ms      = 50;
	// A lost link is retried every 4 seconds, and each try opens the port file afresh.
	constexpr guint reconnect_interval_ms = 4000;

	using Handler = void (*)(ZorelStudio& studio, const std::uint8_t* payload, int length);

	// This and the handlers below fit the studio's methods to the one Handler signature, so that
	// the table can hold plain function pointers. The payload lies in read_from_server's stack
	// buffer, so the pointer must not be kept after the call returns.
	void object(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.open_obj_window(payload, length);
	}

	void container(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.open_cont_window(payload, length);
	}

	void barge(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.open_barge_window(payload, length);
	}

	void npc(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.open_npc_window(payload, length);
	}

	void egg(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.open_egg_window(payload, length);
	}

	void info(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.info_received(payload, length);
	}

	// The engine's view, for the locator while it exists.
	void view_pos(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		if (Locator* loc = studio.get_locator()) {
			loc->view_changed(payload, length);
		}
	}

	void combo_pick(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.combo_picked(payload, length, false);
	}

	// Differs from combo_pick only in the last argument, which tells combo_picked that this is a
	// toggle.
	void combo_toggle(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.combo_picked(payload, length, true);
	}

	void select_status(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		// Both flags start false, so a value the reader leaves unset disables the menu items
		// instead of being indeterminate.
		bool has_selection  = false;
		bool clipboard_full = false;
		read_select_status(payload, length, has_selection, clipboard_full);
		studio.set_selection_status(has_selection, clipboard_full);
	}

	void play_audio(ZorelStudio&, const std::uint8_t* payload, int length) {
		std::string text;
		if (read_play_audio_text(payload, length, text)) {
			// The text goes through "%s" so that a percent sign in it is not taken as a format
			// directive.
			alert("%s", text.c_str());
		}
	}

	void unused_shapes(ZorelStudio& studio, const std::uint8_t* payload, int length) {
		studio.show_unused_shapes(payload, length);
	}

	// Having an entry of its own keeps this type out of the unhandled-message warning; the payload
	// is dropped.
	void usecode_debug(ZorelStudio&, const std::uint8_t*, int) {
		std::cerr << "Warning: got a usecode debugging message! (ignored)" << std::endl;
	}

	struct Dispatch_entry {
		Server_message_type type;
		Handler             handle;
	};

	// What each incoming type does; the replies are routed apart (below),
	// every other type is warned about and ignored.
	const Dispatch_entry dispatch_table[] = {
	        {Server_message_type::object, object},
	        {Server_message_type::egg, egg},
	        {Server_message_type::npc, npc},
	        {Server_message_type::barge, barge},
	        {Server_message_type::container, container},
	        {Server_message_type::info, info},
	        {Server_message_type::view_pos, view_pos},
	        {Server_message_type::combo_pick, combo_pick},
	        {Server_message_type::combo_toggle, combo_toggle},
	        {Server_message_type::unused_shapes, unused_shapes},
	        {Server_message_type::select_status, select_status},
	        {Server_message_type::play_audio, play_audio},
	        {Server_message_type::usecode_debug, usecode_debug},
	};

	// Tested before the dispatch table, so a type listed in both places would never reach its
	// table entry. The comparison is made on integers because the received type may match no
	// enumerator.
	bool is_reply_type(int type) {
		using T = Server_message_type;
		for (T t :
		     {T::object_inserted, T::cancel, T::locate_terrain, T::swap_terrain, T::insert_terrain,
		      T::delete_terrain, T::locate_shape, T::game_position, T::pick_position}) {
			if (type == static_cast<int>(t)) {
				return true;
			}
		}
		return false;
	}

	void remove_source(guint id) {
		// GLib source ids are greater than zero, so 0 can stand for "no timer" and callers need
		// not check first.
		if (id != 0) {
			g_source_remove(id);
		}
	}

	// Sets the button's state without running its own handler. GTK emits "toggled" whenever the
	// state changes, so without the block set_connect_button(false) would call
	// disconnect_from_server as if the user had clicked. A handler id of 0 means the signal is not
	// connected yet.
	void set_toggle_blocked(GtkWidget* button, gulong handler, bool active) {
		if (handler != 0) {
			g_signal_handler_block(button, handler);
		}
		gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
		if (handler != 0) {
			g_signal_handler_unblock(button, handler);
		}
	}

} // namespace

// --- Connecting ---------------------------------------------------------------

void ZorelStudio::connect_engine_toggles() {
	if (GtkWidget* b = get_widget("connect_button")) {
		connect_toggled_id =
		        g_signal_connect(b, "toggled", G_CALLBACK(on_connect_button_toggled), this);
	}
	if (GtkWidget* b = get_widget("play_button")) {
		play_toggled_id = g_signal_connect(b, "toggled", G_CALLBACK(on_play_button_toggled), this);
	}
	// The initial states are set after the handler ids are stored, so that these calls can block
	// the handlers.
	set_connect_button(false);
	set_play_button(false);
}

bool ZorelStudio::connect_to_server() {
	if (game_is_open()) {
		// An existing link is dropped first, so calling this while connected starts a new
		// connection.
		if (server_connected()) {
			close_server_link();
			set_connect_button(false);
		}
		// The old timer must go before poll_timer is overwritten below; otherwise its id would be
		// lost and two timers would poll.
		stop_poll_timer();
		const std::string port_file = get_system_path("<GAMEDAT>/zorelserver");
		if (open_server_link(port_file.c_str())) {
			// A link made by hand or by a retry ends the retries.
			stop_reconnect_timer();
			poll_timer = static_cast<int>(g_timeout_add(poll_interval_ms, poll_tick, this));
			std::cout << "Connected to server" << std::endl;
			// Cleared before the first send, so that a failure on the new connection is reported
			// again.
			send_error_reported = false;
			// The info message that comes back reaches info_received through the poll, and that
			// sets the Play toggle, the lifts and the edit mode.
			send_to_server(Server_message_type::info);
			// Nothing is known of the engine's selection yet, so cut, copy and paste stay disabled
			// until a select_status message arrives.
			set_selection_status(false, false);
			set_connect_button(true);
			set_engine_controls_sensitive(true);
			return true;
		}
	}
	// Reached when no game is open or the link could not be opened. A Connect button the user has
	// just pressed springs back, and a running retry timer is left to try again.
	set_connect_button(false);
	set_play_button(false);
	return false;
}

// The deliberate disconnect: it stops the retries too, whereas a link lost in read_from_server
// starts them.
void ZorelStudio::disconnect_from_server() {
	stop_poll_timer();
	stop_reconnect_timer();
	close_server_link();
	set_connect_button(false);
	set_play_button(false);
	set_engine_controls_sensitive(false);
}

void ZorelStudio::stop_poll_timer() {
	// Here -1 means no timer, unlike reconnect_timer, which uses 0.
	if (poll_timer >= 0) {
		remove_source(static_cast<guint>(poll_timer));
		poll_timer = -1;
	}
}

// One retry timer at most: a link lost while it runs starts no second one.
void ZorelStudio::start_reconnect_timer() {
	if (reconnect_timer == 0) {
		reconnect_timer = g_timeout_add(reconnect_interval_ms, reconnect_tick, this);
	}
}

void ZorelStudio::stop_reconnect_timer() {
	remove_source(reconnect_timer);
	reconnect_timer = 0;
}

// Both timers carry a pointer to this object, so they must be removed before it is destroyed.
// Unlike disconnect_from_server, this touches no widgets, and it also drops the pending reply
// callback.
void ZorelStudio::shut_down_server_link() {
	stop_poll_timer();
	stop_reconnect_timer();
	close_server_link();
	reply_callback    = nullptr;
	reply_client_data = nullptr;
}

// Each tick receives at most one message, so at 50 ms no more than about 20 a second are handled.
// Returning G_SOURCE_CONTINUE is harmless even if the read has just removed this timer, since GLib
// does not revive a destroyed source.
gboolean ZorelStudio::poll_tick(gpointer user) {
	static_cast<ZorelStudio*>(user)->read_from_server();
	return G_SOURCE_CONTINUE;
}

gboolean ZorelStudio::reconnect_tick(gpointer user) {
	auto* studio = static_cast<ZorelStudio*>(user);
	// A successful connect has already removed this timer.
	return studio->connect_to_server() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// --- Sending and receiving ------------------------------------------------------

bool ZorelStudio::send_to_server(Server_message_type type, const void* payload, int length) {
	if (send_server_message(type, static_cast<const std::uint8_t*>(payload), length) == 0) {
		return true;
	}
	// The flag is reset only by a new connection: ten failed sends on one link print one line. The
	// link itself is left open here; the poll decides when it is lost.
	if (!send_error_reported) {
		std::cerr << "Error sending to server" << std::endl;
		send_error_reported = true;
	}
	return false;
}

void ZorelStudio::read_from_server() {
	const int ready = poll_server();
	if (ready < 0) {
		std::cout << "Disconnected from server" << std::endl;
		stop_poll_timer();
		close_server_link();
		start_reconnect_timer();
		return;
	}
	// Zero means no message is waiting, which ends this tick.
	if (ready == 0) {
		return;
	}
	std::uint8_t buffer[server_max_payload];
	int          type   = 0;
	const int    length = receive_server_message(type, buffer, server_max_payload);
	// Only a negative length is an error; a message with an empty payload is still dispatched.
	if (length < 0) {
		std::cout << "Error reading from server" << std::endl;
		stop_poll_timer();
		close_server_link();
		set_connect_button(false);
		set_play_button(false);
		start_reconnect_timer();
		return;
	}
	std::cout << "Read " << length << " bytes from server" << std::endl;
	std::cout << "ID = " << type << std::endl;
	dispatch_server_message(type, buffer, length);
}

void ZorelStudio::dispatch_server_message(int type, const std::uint8_t* payload, int length) {
	if (is_reply_type(type)) {
		dispatch_reply(type, payload, length);
		return;
	}
	for (const Dispatch_entry& entry : dispatch_table) {
		if (static_cast<int>(entry.type) == type) {
			entry.handle(*this, payload, length);
			return;
		}
	}
	std::cerr << "Warning: received unhandled message " << type
	          << "; this message is being ignored." << std::endl;
}

void ZorelStudio::dispatch_reply(int type, const std::uint8_t* payload, int length) {
	if (reply_callback) {
		// Copied to locals so that the call is unaffected if the callback changes these fields
		// while it runs. Any reply type uses up the callback, cancel included.
		const Server_reply_callback callback = reply_callback;
		void* const                 client   = reply_client_data;
		callback(type, payload, length, client);
		// Cleared after the call, so that a callback leaves no successor.
		reply_callback    = nullptr;
		reply_client_data = nullptr;
		return;
	}
	// With no callback pending, the reply goes to the object browser, if one is open.
	if (browser) {
		browser->handle_reply(type, payload, length);
	}
}

// There is one slot, so a new callback silently replaces a pending one. The client data must stay
// valid until the reply arrives or forget_reply_callback is called.
void ZorelStudio::set_reply_callback(Server_reply_callback callback, void* client_data) {
	reply_callback    = callback;
	reply_client_data = client_data;
}

void ZorelStudio::forget_reply_callback(void* client_data) {
	// Clears the slot only if it still belongs to this client. If A registered and B then replaced
	// it, A's call leaves B's callback in place.
	if (reply_callback && reply_client_data == client_data) {
		clear_reply_callback();
	}
}

void ZorelStudio::clear_reply_callback() {
	reply_callback    = nullptr;
	reply_client_data = nullptr;
}

// --- The engine state and the controls -----------------------------------------

void ZorelStudio::info_received(const std::uint8_t* payload, int length) {
	int  version      = 0;
	int  edit_lift    = 0;
	int  hide_lift    = 0;
	int  edit_mode    = 0;
	bool map_editing  = false;
	bool tile_grid    = false;
	bool map_modified = false;
	// A payload the reader rejects changes no control and leaves the link open.
	if (!read_info_message(payload, length, version, edit_lift, hide_lift, map_editing, tile_grid,
	                       map_modified, edit_mode)) {
		std::cout << "Ignored an engine state of " << length << " bytes (19 expected)" << std::endl;
		return;
	}
	// Only version 0 is accepted. On a mismatch the link is closed and no retry is started.
	if (version != 0) {
		alert("Expected ZorelServer version %d, but got %d", 0, version);
		stop_poll_timer();
		close_server_link();
		set_connect_button(false);
		set_play_button(false);
		set_engine_controls_sensitive(false);
		return;
	}
	set_spin("edit_lift_spin", edit_lift, true);
	set_spin("hide_lift_spin", hide_lift, true);
	// Playing is the opposite of map editing, so an engine in editing mode shows the Play button
	// released.
	set_play_button(!map_editing);
	set_connect_button(true);
	set_toggle("tile_grid_button", tile_grid, true);
	static const char* const mode_items[] = {
	        "move1",           "paint1",         "paint_with_chunks1",
	        "pick_for_combo1", "select_chunks1", "pick_for_edit1"};
	// The cast turns a negative mode into a huge number, -1 into 4294967295 with a 32-bit int, so
	// one test rejects both ends. The 6 must match the number of entries in mode_items.
	if (static_cast<unsigned>(edit_mode) < 6) {
		if (GtkWidget* item = get_widget(mode_items[edit_mode])) {
			gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
		}
	}
}

void ZorelStudio::set_connect_button(bool connected) {
	GtkWidget* button = get_widget("connect_button");
	if (!button) {
		return;
	}
	// The label names what the next click will do, while the pressed state shows what holds now.
	gtk_button_set_label(GTK_BUTTON(button), connected ? "Disconnect" : "Connect");
	set_toggle_blocked(button, connect_toggled_id, connected);
}

void ZorelStudio::set_play_button(bool playing) {
	GtkWidget* button = get_widget("play_button");
	GtkWidget* image  = get_widget("play_button_image");
	if (!button || !image) {
		return;
	}
	// As with Connect, the label offers the other mode: while playing, the button is pressed and
	// reads "Edit".
	gtk_button_set_label(GTK_BUTTON(button), playing ? "Edit" : "Play");
	gtk_image_set_from_icon_name(GTK_IMAGE(image),
	                             playing ? "media-playback-pause-symbolic"
	                                     : "media-playback-start-symbolic",
	                             GTK_ICON_SIZE_BUTTON);
	set_toggle_blocked(button, play_toggled_id, playing);
}

void ZorelStudio::set_selection_status(bool has_selection, bool clipboard_full) {
	for (const char* id : {"cut1", "copy1", "properties1", "basic_properties1"}) {
		set_sensitive(id, has_selection);
	}
	// Paste depends on the clipboard alone, so it can be enabled with nothing selected.
	set_sensitive("paste1", clipboard_full);
}

// --- The toggles and the menu item -----------------------------------------------

void ZorelStudio::connect_button_toggled(bool active) {
	// Runs for the user's clicks but not for set_connect_button, which blocks the handler.
	if (active) {
		connect_to_server();
	} else {
		disconnect_from_server();
	}
}

void ZorelStudio::play_button_toggled(GtkToggleButton* button) {
	const bool playing = gtk_toggle_button_get_active(button);
	if (!server_connected()) {
		// GTK has already flipped the button when this handler runs, so without a link the old
		// state is put back: a click on Play gives active true, and false is restored.
		set_toggle_blocked(GTK_WIDGET(button), play_toggled_id, !playing);
		return;
	}
	// The first byte carries the map editing flag, the inverse of playing: starting play sends 0,
	// 0 and returning to editing sends 1, 0.
	const std::uint8_t value[2] = {static_cast<std::uint8_t>(playing ? 0 : 1), 0};
	send_to_server(Server_message_type::map_editing, value, 2);
	// Updates the label and icon at once, without waiting for the engine; a later info message
	// sets them again from its real state.
	set_play_button(playing);
}

void on_connect_button_toggled(GtkToggleButton* button, gpointer user) {
	static_cast<ZorelStudio*>(user)->connect_button_toggled(gtk_toggle_button_get_active(button));
}

void on_play_button_toggled(GtkToggleButton* button, gpointer user) {
	static_cast<ZorelStudio*>(user)->play_button_toggled(button);
}

// C linkage and the export let GtkBuilder find this handler by its name when it connects signals
// from the interface file.
extern "C" G_MODULE_EXPORT void on_connect_activate(GtkMenuItem*, gpointer) {
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->connect_to_server();
	}
}
