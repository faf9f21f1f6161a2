// The preferences window: opening, Apply (keys, written once, the palette
// only with a game), the colour chooser, resetting the prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mapedit/guikit.h"

namespace {
	bool contains(const std::string& text, const std::string& part) {
		return text.find(part) != std::string::npos;
	}
} // namespace

using Preferences = Studio_test;

TEST_F(Preferences, OpenFillsTheWindowFromTheSettings) {
	// The settings are written before start(), so the studio comes up with them in place. The
	// animation toggle has no key here, and its check below shows that it is on by default.
	write_config("<image_editor>mypaint</image_editor><edit_filetype>.SHP</edit_filetype>"
	             "<default_game>testgame</default_game><palette_cycling>no</palette_cycling>");
	start();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("preferences")));
	pump(100);
	EXPECT_TRUE(gtk_widget_get_visible(widget("prefs_window")));
	EXPECT_STREQ(studio->get_text_entry("prefs_image_editor"), "mypaint");
	EXPECT_STREQ(studio->get_text_entry("prefs_default_game"), "testgame");
	// Index 1 of the combo stands for .SHP; the Apply test sets the same index and finds that type
	// in the file.
	EXPECT_EQ(studio->get_combo_index("prefs_image_type"), 1);
	EXPECT_FALSE(studio->get_toggle("prefs_palcyc"));
	EXPECT_TRUE(studio->get_toggle("prefs_animsh"));
	save_screenshot(widget("prefs_window"), "prefs_window");
	gtk_button_clicked(GTK_BUTTON(widget("prefs_cancel")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("prefs_window")));
}

// The window is changed through its widgets, and the result is read from the configuration text
// rather than from the studio's own state.
TEST_F(Preferences, ApplyStoresEveryKeyAndLeavesThePaletteAloneWithoutAGame) {
	start();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("preferences")));
	studio->set_entry("prefs_image_editor", "krita");
	studio->set_combo_index("prefs_image_type", 1);
	studio->set_toggle("prefs_transl", false);
	// The answer is queued before the click, because the chooser asks the responder while the
	// click is handled. The question starts from the current colour, 0x808080, and the choice
	// counts at once, before OK is pressed.
	Answer colour;
	colour.choice = 0;
	colour.colour = 0x102030;
	responder->answer(colour);
	gtk_button_clicked(GTK_BUTTON(widget("prefs_background_choose")));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].kind, Question_kind::colour);
	EXPECT_EQ(responder->asked()[0].text, "Background color");
	EXPECT_EQ(responder->asked()[0].colour, 0x808080u);
	EXPECT_EQ(studio->get_background_color(), 0x102030u);
	Fd_capture err(2);
	gtk_button_clicked(GTK_BUTTON(widget("prefs_okay")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("prefs_window")));
	const std::string cfg = config_text();
	EXPECT_TRUE(contains(cfg, "<image_editor>krita</image_editor>"));
	EXPECT_TRUE(contains(cfg, "<edit_filetype>.SHP</edit_filetype>"));
	// The colour is stored in decimal: 0x102030 = 16 * 65536 + 32 * 256 + 48 = 1056816.
	EXPECT_TRUE(contains(cfg, "<background_color>1056816</background_color>"));
	EXPECT_TRUE(contains(cfg, "<translucent_drawing>no</translucent_drawing>"));
	EXPECT_TRUE(contains(cfg, "<palette_cycling>yes</palette_cycling>"));
	// No game is open, so there is no palette to change. OK must neither create one nor report
	// anything on stderr about the translucency tables, and it asks no further question.
	EXPECT_TRUE(studio->get_palette().empty());
	EXPECT_FALSE(contains(err.text(), "load_translucency_tables"));
	EXPECT_TRUE(responder->asked().size() == 1u);
}

TEST_F(Preferences, ApplyWithAGameSetsPaletteEntry255) {
	start();
	Studio_test_access::open_game(*studio, 0, -1, "ASCII");
	// 256 entries of three bytes, all 1, so any byte that Apply changes stands out.
	Studio_test_access::set_palette(*studio, std::vector<std::uint8_t>(768, 1));
	studio->open_preferences();
	Fd_capture err(2);
	gtk_button_clicked(GTK_BUTTON(widget("prefs_apply")));
	const std::vector<std::uint8_t>& pal = studio->get_palette();
	// Entry 255 begins at 255 * 3 = 765. Each channel of the default 0x808080 is 128 and is stored
	// as a quarter of that, 32. Byte 764 belongs to entry 254 and must keep its 1.
	EXPECT_EQ(pal[765], 32);
	EXPECT_EQ(pal[766], 32);
	EXPECT_EQ(pal[767], 32);
	EXPECT_EQ(pal[764], 1);
	// The translucency tables are rebuilt (none: the game has no xform.tbl).
	EXPECT_FALSE(contains(err.text(), "load_translucency_tables"));
	EXPECT_TRUE(studio->get_xforms().empty());
	// Unlike OK, Apply leaves the window open.
	EXPECT_TRUE(gtk_widget_get_visible(widget("prefs_window")));
}

TEST_F(Preferences, CancelledColourChooserKeepsTheColour) {
	start();
	studio->open_preferences();
	responder->answer(Answer{}); // cancelled
	gtk_button_clicked(GTK_BUTTON(widget("prefs_background_choose")));
	EXPECT_EQ(studio->get_background_color(), 0x808080u);
}

TEST_F(Preferences, ResetMakesEveryWarningAppearAgain) {
	// Three prompts are switched off and the others have no key at all. The reset has to write yes
	// for both kinds, which the loop over the keys checks.
	write_config("<prompt><terrain_warning>no</terrain_warning><npc_discard>no</npc_discard>"
	             "<shape_discard>no</shape_discard></prompt>");
	start();
	gtk_button_clicked(GTK_BUTTON(widget("prefs_prompts_reset")));
	const std::string cfg = config_text();
	for (const char* key :
	     {"terrain_warning", "npcs_listview", "barge_discard", "combo_discard", "egg_discard",
	      "container_discard", "npc_discard", "object_discard", "shape_discard"}) {
		EXPECT_TRUE(contains(cfg, std::string("<") + key + ">yes</" + key + ">")) << key;
	}
	// The file alone does not show that a prompt is back, so one is triggered: shape_discard was
	// off, yet the question is asked once. Choice 2 makes ask_discard return false.
	bool modified = true;
	responder->answer_choice(2);
	EXPECT_FALSE(studio->ask_discard(modified, "Shape"));
	EXPECT_EQ(responder->asked().size(), 1u);
}
