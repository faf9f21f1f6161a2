// The game-information window: the open game's (or mod's) menu string and
// code page, with the chart of the chosen code page.
#include <memory>
#include <string>

#include "conf/Configuration.h"
#include "conf/XMLEntity.h"
#include "gamemgr/modmgr.h"
#include "mapedit/codepage.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"

namespace {

	// An index outside the table, such as the -1 of a combo box without a choice, falls back to
	// the first code page, so callers get a usable name.
	const char* selected_codepage(int index) {
		return index >= 0 && index < codepage_count ? codepage_names[index] : codepage_names[0];
	}

	// Null for a missing widget or one of another kind; callers test for it and then leave the
	// text alone.
	GtkTextBuffer* text_view_buffer(GtkWidget* view) {
		return view && GTK_IS_TEXT_VIEW(view) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(view))
		                                      : nullptr;
	}

	// Tab stops five characters of the chart's font apart: the row label
	// and the sixteen columns of the chart fit side by side.
	void set_chart_tabs(GtkWidget* view) {
		constexpr int columns = 17;
		PangoLayout*  layout  = gtk_widget_create_pango_layout(view, "00000");
		int           width   = 0;
		pango_layout_get_pixel_size(layout, &width, nullptr);
		g_object_unref(layout);
		PangoTabArray* tabs = pango_tab_array_new(columns, TRUE);
		for (int i = 0; i < columns; i++) {
			// The stops are in pixels, as the TRUE above asks: with a width of 40 they stand at
			// 40, 80 and so on up to 680.
			pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, (i + 1) * width);
		}
		gtk_text_view_set_tabs(GTK_TEXT_VIEW(view), tabs);
		// GTK keeps its own copy of the tabs, so the array is released here.
		pango_tab_array_free(tabs);
	}

} // namespace

// Follows the choice in the combo box, not the code page in force, so the user sees a chart before
// applying it.
void ZorelStudio::show_codepage_sample() {
	const char*       name  = selected_codepage(get_combo_index("gameinfo_charset"));
	const std::string chart = codepage_to_utf8(codepage_chart(name).c_str(), name);
	if (GtkTextBuffer* buffer = text_view_buffer(get_widget("gameinfo_codepage_display"))) {
		gtk_text_buffer_set_text(buffer, chart.c_str(), static_cast<int>(chart.size()));
	}
}

void ZorelStudio::open_game_information() {
	BaseGameInfo* info   = game_is_open() && game_index >= 0 ? get_game_info_object() : nullptr;
	GtkWidget*    window = get_widget("game_information");
	if (!info || !window) {
		return;
	}
	// Done on the first opening only: connecting the button again each time would make one click
	// apply several times.
	if (!gameinfo_wired) {
		gtk_window_set_modal(GTK_WINDOW(window), TRUE);
		g_signal_connect(get_widget("gameinfo_apply"), "clicked",
		                 G_CALLBACK(on_gameinfo_apply_clicked), this);
		if (GtkWidget* chart = get_widget("gameinfo_codepage_display")) {
			set_chart_tabs(chart);
		}
		gameinfo_wired = true;
	}
	const int index = codepage_index(codepage);
	// A code page that is not in the table shows as the first entry; the chart is then drawn from
	// the combo box, so this must come first.
	set_combo_index("gameinfo_charset", index < 0 ? 0 : index, true);
	show_codepage_sample();
	const std::string menu = codepage_to_utf8(info->get_menu_string().c_str(), "ASCII");
	if (GtkTextBuffer* buffer = text_view_buffer(get_widget("gameinfo_menustring"))) {
		gtk_text_buffer_set_text(buffer, menu.c_str(), static_cast<int>(menu.size()));
	}
	gtk_widget_show(window);
	gtk_window_present(GTK_WINDOW(window));
}

void ZorelStudio::apply_game_information() {
	BaseGameInfo* info = game_is_open() && game_index >= 0 ? get_game_info_object() : nullptr;
	if (!info) {
		return;
	}
	const char* name = selected_codepage(get_combo_index("gameinfo_charset"));
	std::string text;
	if (GtkTextBuffer* buffer = text_view_buffer(get_widget("gameinfo_menustring"))) {
		GtkTextIter start, end;
		gtk_text_buffer_get_bounds(buffer, &start, &end);
		const Gchar_ptr utf8(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
		text = utf8_to_codepage(utf8.get(), "ASCII");
	}
	// The menu string is kept in the games' own code; what it cannot hold
	// is marked, and so are the game's control-range letters, which the
	// configuration file (XML) cannot hold.
	for (char& c : text) {
		// Runs after the conversion, on single bytes: a byte of 0xE9 becomes '?', and so the text
		// kept in memory and the one in the configuration are the same.
		if (static_cast<unsigned char>(c) >= 128 || xml_forbids(c)) {
			c = '?';
		}
	}
	// The running studio and the game's object take the new values first, so they hold even when
	// no configuration file is found.
	codepage = name;
	info->set_codepage(name);
	info->set_menu_string(text);
	Configuration*                 cfg = nullptr;
	std::string                    prefix;
	// The kind of object picks the key: a mod keeps its menu string under "display_string", a game
	// under "title".
	const bool                     is_mod = dynamic_cast<ModInfo*>(info) != nullptr;
	const bool                     owned  = info->get_config_file(cfg, prefix);
	// A true result from get_config_file means the configuration is ours to delete, which this
	// does on return. Otherwise owner stays null and cfg is merely used.
	std::unique_ptr<Configuration> owner(owned ? cfg : nullptr);
	if (cfg) {
		cfg->set(prefix + (is_mod ? "display_string" : "title"), text, true);
		cfg->set(prefix + "codepage", std::string(name), true);
	}
	set_visible("game_information", false);
}

extern "C" G_MODULE_EXPORT void on_set_game_information_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->open_game_information();
}

extern "C" G_MODULE_EXPORT void on_gameinfo_charset_changed(GtkComboBox*, gpointer) {
	ZorelStudio::get_instance()->show_codepage_sample();
}

void on_gameinfo_apply_clicked(GtkButton*, gpointer user) {
	static_cast<ZorelStudio*>(user)->apply_game_information();
}
