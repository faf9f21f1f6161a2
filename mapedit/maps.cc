// The map menu: "Main" from the builder file, then one radio item per map
// the game has; choosing one sends the engine there.
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"

namespace {
	void goto_map(int map) {
		// The low byte goes first: map 0x0102 is sent as 02 01.
		const std::uint8_t payload[2] = {std::uint8_t(map & 0xff), std::uint8_t((map >> 8) & 0xff)};
		ZorelStudio::get_instance()->send_to_server(Server_message_type::goto_map, payload, 2);
	}

	// GTK also activates the item a choice leaves and items made active by
	// code: only the item becoming active is a choice.
	void on_map_activate(GtkMenuItem* item, gpointer map) {
		if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) &&
		    !g_object_get_data(G_OBJECT(item), "rebuilding")) {
			goto_map(GPOINTER_TO_INT(map));
		}
	}

	int map_of(GtkWidget* item) {
		return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "user_data"));
	}

	void set_quiet_active(GtkWidget* item) {
		// GTK emits "activate" inside the set_active call, so the mark is needed only around it.
		// Without it, on_map_activate() would take a rebuilt menu for a user's choice and move the
		// engine.
		g_object_set_data(G_OBJECT(item), "rebuilding", GINT_TO_POINTER(1));
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
		g_object_set_data(G_OBJECT(item), "rebuilding", nullptr);
	}
} // namespace

void ZorelStudio::setup_maps_list() {
	// Can be called again at any time after the menu exists: the items after "Main" are removed
	// and made anew, and the map that was active among them is made active again.
	GtkWidget* map_item = get_widget("map1");
	GtkWidget* menu     = map_item ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(map_item)) : nullptr;
	if (!menu) {
		return;
	}
	const Glist_ptr children(gtk_container_get_children(GTK_CONTAINER(menu)));
	GtkWidget*      main_map = nullptr;
	int             current  = -1; // the map of a removed active item
	// Walking from the end removes the added items and stops at "Main", leaving it and whatever
	// stands before it. The list is GTK's copy of the children, so destroying a child does not
	// break the links being followed.
	for (GList* l = g_list_last(children.get()); l; l = l->prev) {
		GtkWidget*  child = GTK_WIDGET(l->data);
		const char* label =
		        GTK_IS_MENU_ITEM(child) ? gtk_menu_item_get_label(GTK_MENU_ITEM(child)) : nullptr;
		if (label && std::strcmp(label, "Main") == 0) {
			main_map = child;
			break;
		}
		if (GTK_IS_CHECK_MENU_ITEM(child) &&
		    gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(child))) {
			current = map_of(child);
		}
		gtk_widget_destroy(child);
	}
	if (!main_map || !GTK_IS_RADIO_MENU_ITEM(main_map)) {
		return;
	}
	g_object_set_data(G_OBJECT(main_map), "user_data", GINT_TO_POINTER(0));
	// The added items have numbers from 1 up, so -1 means that none of them was active and the
	// mark belongs on "Main".
	if (current < 0) {
		set_quiet_active(main_map);
	}
	GtkRadioMenuItem* group = GTK_RADIO_MENU_ITEM(main_map);
	for (int n = find_next_map(1, 10); n != -1; n = find_next_map(n + 1, 10)) {
		char label[32];
		// The number is shown in hexadecimal: map 10 reads "Map #0a".
		std::snprintf(label, sizeof label, "Map #%02x", n);
		GtkWidget* item = gtk_radio_menu_item_new_with_label_from_widget(group, label);
		g_object_set_data(G_OBJECT(item), "user_data", GINT_TO_POINTER(n));
		gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
		// Done before the signal is connected, so restoring the mark sends nothing to the engine.
		if (n == current) {
			set_quiet_active(item);
		}
		g_signal_connect(item, "activate", G_CALLBACK(on_map_activate), GINT_TO_POINTER(n));
		gtk_widget_show(item);
	}
}

extern "C" G_MODULE_EXPORT void on_main_map_activate(GtkMenuItem* item, gpointer) {
	on_map_activate(item, GINT_TO_POINTER(0));
}

// --- New map -------------------------------------------------------------------

namespace {
	GtkWidget* widget(const char* id) {
		return ZorelStudio::get_instance()->get_widget(id);
	}

	bool is_active(const char* id) {
		GtkWidget* w = widget(id);
		return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
	}

	std::string map_path(const std::string& name, int map) {
		return Get_mapped_name(name, map);
	}

	std::string hex_suffix(const std::string& name, int i) {
		// Two lower-case hex digits are added: 143 turns "u7ifix" into "u7ifix8f".
		char text[8];
		std::snprintf(text, sizeof text, "%02x", i);
		return name + text;
	}
} // namespace

bool copy_map_file(const std::string& static_name, const std::string& patch_name, int from_map,
                   int to_map) {
	// Both names are checked before any path is built; 107 characters still pass.
	if (static_name.size() >= 108 || patch_name.size() >= 108) {
		std::fprintf(stderr, "Name too long for Get_mapped_name: %s\n",
		             (static_name.size() >= 108 ? static_name : patch_name).c_str());
		return false;
	}
	const std::string dest  = map_path(patch_name, to_map);
	const std::string patch = map_path(patch_name, from_map);
	// The patch file takes precedence. When it is absent or its copy fails, the static file of the
	// same map is tried.
	if (file_exists(patch.c_str()) && copy_file_with_alert(patch.c_str(), dest.c_str())) {
		return true;
	}
	const std::string stat = map_path(static_name, from_map);
	// A file found in neither place counts as success, so a caller's loop goes on past gaps; false
	// means that a copy failed or a name was too long.
	return !file_exists(stat.c_str()) || copy_file_with_alert(stat.c_str(), dest.c_str());
}

extern "C" G_MODULE_EXPORT void on_newmap_activate(GtkMenuItem*, gpointer) {
	GtkWidget* dialog = widget("newmap_dialog");
	if (!dialog) {
		return;
	}
	gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
	// Ends as the last map number found, or 0 when there is only the main map. With maps 1 and 2
	// present the dialog offers 3 as the new number and 0 to 2 as the source.
	int last = 0;
	for (int n = find_next_map(last + 1, 10); n != -1; n = find_next_map(last + 1, 10)) {
		last = n;
	}
	ZorelStudio* studio = ZorelStudio::get_instance();
	studio->set_spin_with_range("newmap_num", last + 1, 1, 100);
	studio->set_entry("newmap_name", "", false);
	studio->set_spin_with_range("newmap_copy_num", 0, 0, last);
	for (const char* id : {"newmap_copy_flats", "newmap_copy_fixed", "newmap_copy_ireg"}) {
		studio->set_toggle(id, false);
	}
	gtk_widget_show(dialog);
}

extern "C" G_MODULE_EXPORT void on_newmap_ok_clicked(GtkButton*, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	const int    n      = studio->get_spin("newmap_num");
	// Either directory is enough to refuse the number. Nothing has been created yet, and the
	// dialog stays open for another try.
	if (file_exists(map_path("<PATCH>/", n).c_str()) ||
	    file_exists(map_path("<STATIC>/", n).c_str())) {
		alert("Map %02x already exists", n);
		return;
	}
	// The directory has to exist before the copies below write into it.
	make_directory(map_path("<PATCH>/", n).c_str(), 0755, false);
	const int m = studio->get_spin("newmap_copy_num");
	if (is_active("newmap_copy_flats")) {
		copy_map_file("<STATIC>/u7map", "<PATCH>/u7map", m, n);
	}
	if (is_active("newmap_copy_fixed")) {
		// The suffixes run from 00 to 8f. The first failed copy ends the loop, so one cause does
		// not raise an alert for each remaining file.
		for (int i = 0; i < 144; i++) {
			if (!copy_map_file(hex_suffix("<STATIC>/u7ifix", i), hex_suffix("<PATCH>/u7ifix", i), m,
			                   n)) {
				break;
			}
		}
	}
	make_directory(map_path("<GAMEDAT>/", n).c_str(), 0755, false);
	if (is_active("newmap_copy_ireg")) {
		for (int j = 0; j < 144; j++) {
			// These files have a single source, with no static fallback, so copy_map_file() is not
			// used; the map's path is built first and the hex digits are added to it. A missing
			// source is skipped.
			const std::string src  = hex_suffix(map_path("<GAMEDAT>/u7ireg", m), j);
			const std::string dest = hex_suffix(map_path("<GAMEDAT>/u7ireg", n), j);
			if (file_exists(src.c_str()) && !copy_file_with_alert(src.c_str(), dest.c_str())) {
				break;
			}
		}
	}
	// Adds the new map to the menu; the engine stays on the map it was showing.
	studio->setup_maps_list();
	gtk_widget_hide(widget("newmap_dialog"));
}
