// The game-information window: only with an open game; the code page and
// menu string stored in the game's configuration.
#include <gtest/gtest.h>

#include <string>

#include "gamemgr/modmgr.h"
#include "tests/mapedit/guikit.h"

namespace {

	void set_text(GtkWidget* view, const char* text) {
		gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
	}

	int count_lines(const std::string& s) {
		int n = 0;
		for (char c : s) {
			n += c == '\n';
		}
		return n;
	}

} // namespace

using GameInformation = Studio_test;

TEST_F(GameInformation, DoesNotOpenWithoutAGame) {
	start();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("set_game_information")));
	pump(50);
	EXPECT_FALSE(gtk_widget_get_visible(widget("game_information")));
	Studio_test_access::open_game(*studio, -1, -1, "ASCII");
	studio->open_game_information();
	EXPECT_FALSE(gtk_widget_get_visible(widget("game_information")));
}

TEST_F(GameInformation, ShowsTheCodePageAndItsChart) {
	start();
	const int index = studio->get_game_list()->find_game_index("testgame");
	ASSERT_GE(index, 0);
	Studio_test_access::open_game(*studio, index, -1, "CP1252");
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("set_game_information")));
	pump(100);
	EXPECT_TRUE(gtk_widget_get_visible(widget("game_information")));
	EXPECT_EQ(studio->get_combo_index("gameinfo_charset"), 4);
	EXPECT_EQ(count_lines(text_view_text(widget("gameinfo_codepage_display"))), 17);
	EXPECT_EQ(text_view_text(widget("gameinfo_menustring")), "Test game");
	// All sixteen columns show: the header's last column, 0F, ends inside
	// the view, which has nothing to scroll sideways.
	GtkTextView*   chart  = GTK_TEXT_VIEW(widget("gameinfo_codepage_display"));
	GtkTextBuffer* buffer = gtk_text_view_get_buffer(chart);
	GtkTextIter    line_end;
	gtk_text_buffer_get_start_iter(buffer, &line_end);
	gtk_text_iter_forward_to_line_end(&line_end);
	GdkRectangle last, visible;
	gtk_text_view_get_iter_location(chart, &line_end, &last);
	gtk_text_view_get_visible_rect(chart, &visible);
	EXPECT_LE(last.x, visible.x + visible.width);
	GtkAdjustment* sideways = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(chart));
	EXPECT_LE(gtk_adjustment_get_upper(sideways), gtk_adjustment_get_page_size(sideways));
	EXPECT_EQ(text_view_text(widget("gameinfo_codepage_display")).substr(0, 8), " \t00\t01\t");
	save_screenshot(widget("game_information"), "game_information");
	studio->set_combo_index("gameinfo_charset", 0);
	EXPECT_EQ(count_lines(text_view_text(widget("gameinfo_codepage_display"))), 9);
	gtk_widget_hide(widget("game_information"));
	// A code page the editor does not offer opens as "ASCII".
	Studio_test_access::open_game(*studio, index, -1, "CP9999");
	studio->open_game_information();
	EXPECT_EQ(studio->get_combo_index("gameinfo_charset"), 0);
}

TEST_F(GameInformation, ApplyStoresTheMenuStringInTheGamesOwnCode) {
	start();
	const int index = studio->get_game_list()->find_game_index("testgame");
	ASSERT_GE(index, 0);
	Studio_test_access::open_game(*studio, index, -1, "ASCII");
	studio->open_game_information();
	set_text(widget("gameinfo_menustring"), "Caf\xC3\xA9 Espa\xC3\xB1"
	                                        "a");
	studio->set_combo_index("gameinfo_charset", 3);
	gtk_button_clicked(GTK_BUTTON(widget("gameinfo_apply")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("game_information")));
	EXPECT_EQ(studio->get_codepage(), "ISO-8859-1");
	BaseGameInfo* game = studio->get_game_info_object();
	ASSERT_NE(game, nullptr);
	// ñ has no game byte and becomes "?"; é is the game's byte 3, a control
	// byte that XML forbids in the configuration file: "?" as well.
	EXPECT_EQ(game->get_menu_string(), "Caf? Espa?a");
	EXPECT_EQ(game->get_codepage(), "ISO-8859-1");
	const std::string cfg = config_text();
	EXPECT_NE(cfg.find("<codepage>ISO-8859-1</codepage>"), std::string::npos);
	EXPECT_NE(cfg.find("<title>Caf? Espa?a</title>"), std::string::npos);
	for (const char c : cfg) {
		const auto b = static_cast<unsigned char>(c);
		EXPECT_TRUE(b >= 0x20 || b == '\n' || b == '\t' || b == '\r') << int(b);
	}
}
