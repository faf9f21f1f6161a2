// The map menu: "Main" from the builder file, then one radio item per map
// the game has; choosing one sends the engine there.
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/utils.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"

namespace {
	void goto_map(int map) {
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
		g_object_set_data(G_OBJECT(item), "rebuilding", GINT_TO_POINTER(1));
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
		g_object_set_data(G_OBJECT(item), "rebuilding", nullptr);
	}
} // namespace

void ZorelStudio::setup_maps_list() {
	GtkWidget* map_item = get_widget("map1");
	GtkWidget* menu     = map_item ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(map_item)) : nullptr;
	if (!menu) {
		return;
	}
	GList*     children = gtk_container_get_children(GTK_CONTAINER(menu));
	GtkWidget* main_map = nullptr;
	int        current  = -1; // the map of a removed active item
	for (GList* l = g_list_last(children); l; l = l->prev) {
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
	g_list_free(children);
	if (!main_map || !GTK_IS_RADIO_MENU_ITEM(main_map)) {
		return;
	}
	g_object_set_data(G_OBJECT(main_map), "user_data", GINT_TO_POINTER(0));
	if (current < 0) {
		set_quiet_active(main_map);
	}
	GtkRadioMenuItem* group = GTK_RADIO_MENU_ITEM(main_map);
	for (int n = find_next_map(1, 10); n != -1; n = find_next_map(n + 1, 10)) {
		char label[32];
		std::snprintf(label, sizeof label, "Map #%02x", n);
		GtkWidget* item = gtk_radio_menu_item_new_with_label_from_widget(group, label);
		g_object_set_data(G_OBJECT(item), "user_data", GINT_TO_POINTER(n));
		gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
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
