// Game selection, new mod and new game in a real window: the listed menu
// strings, what OK opens, the new mod's folders and keys, the new game's
// folders, keys and starter files, and the refusals.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "conf/Configuration.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "mapedit/handlers.h"
#include "tests/mapedit/guikit.h"

namespace {

	using Row = std::pair<std::string, int>;

	// Reads each top-level row as its text (column 0) and number (column 1), in the model's order.
	// A view without a model gives an empty list.
	std::vector<Row> rows_of(GtkWidget* view) {
		GtkTreeModel*    model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
		std::vector<Row> rows;
		GtkTreeIter      iter;
		for (bool ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
		     ok      = gtk_tree_model_iter_next(model, &iter)) {
			gchar* text  = nullptr;
			int    index = 0;
			// The text comes back as a copy that the caller owns, hence the g_free below. The -1
			// ends the list of columns.
			gtk_tree_model_get(model, &iter, 0, &text, 1, &index, -1);
			rows.emplace_back(text ? text : "", index);
			g_free(text);
		}
		return rows;
	}

	// Setting the cursor also selects the row, so the dialog sees the same change as from a user's
	// click. The view does not take over the path, so it is freed here.
	void put_cursor(GtkWidget* view, int row) {
		GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
		gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
		gtk_tree_path_free(path);
	}

	// Collects the entries of a folder as a set, because readdir promises no order. A folder that
	// cannot be opened gives an empty set, the same as an empty one, so a test that needs the
	// difference must check for it separately.
	std::set<std::string> names_in(const std::string& dir) {
		std::set<std::string> names;
		if (DIR* d = opendir(dir.c_str())) {
			while (const dirent* e = readdir(d)) {
				if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") {
					names.insert(e->d_name);
				}
			}
			closedir(d);
		}
		return names;
	}

	void set_text(GtkWidget* view, const char* text) {
		gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
	}

	// Fixture for the game selection dialog. Tests that need a listed game with a mod call
	// write_games() before start(); the others start from the configuration they set up
	// themselves.
	class Game_select_test : public Studio_test {
	protected:
		// A game whose title holds a line break, with one mod.
		void write_games() {
			make_directory(home.file("testgame/static").c_str(), 0755, true);
			make_directory(home.file("testgame/mods").c_str(), 0755, true);
			// The line break in the display string is deliberate: the mod list is expected to show
			// it as a space, "Extra mod".
			write_whole_file(home.file("testgame/mods/extra.cfg"),
			                 "<modinfo><display_string>Extra\nmod</display_string>"
			                 "<required_version>1.13.1git</required_version></modinfo>\n");
			write_whole_file(config_path(),
			                 "<config><disk><data_path>" + build_data_dir() +
			                         "</data_path><game><testgame><path>" + home.file("testgame") +
			                         "</path><title>Test\ngame</title><editing>yes</editing>"
			                         "</testgame></game></disk><zstudio><default_game>testgame"
			                         "</default_game></zstudio></config>\n");
			config_written = true;
		}
		int game_of(const char* cfgname) {
			return studio->get_game_list()->find_game_index(cfgname);
		}
		// Needs testgame to be in the list: for an unknown name game_of() gives -1, which the cast
		// would turn into a huge index.
		ModManager& testgame() {
			return studio->get_game_list()->get_game(static_cast<std::size_t>(game_of("testgame")));
		}
		// The click handlers run before this returns, so a test can check their effect on the next
		// line.
		void click_ok() { gtk_button_clicked(GTK_BUTTON(widget("gameselect_ok"))); }
		bool dialog_shown() { return gtk_widget_get_visible(widget("game_selection")); }
		// A folder answer for the new-game chooser.
	};

} // namespace

TEST_F(Game_select_test, ListsGamesAndModsAndOpensTheChosenOne) {
	write_games();
	start();
	const int game = game_of("testgame");
	ASSERT_GE(game, 0);
	// Opened twice, the dialog still opens the game once per click.
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("open_game1")));
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("open_game1")));
	pump(50);
	EXPECT_TRUE(dialog_shown());
	EXPECT_TRUE(gtk_widget_get_visible(widget("modlist_frame")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("modinfo_frame")));
	const std::vector<Row> games = rows_of(widget("gameselect_gamelist"));
	ASSERT_GT(games.size(), static_cast<std::size_t>(game));
	// The row's number is the game's index in the game list, and the line break in its title is
	// shown as a space.
	EXPECT_EQ(games[static_cast<std::size_t>(game)], Row("Test game", game));
	// The cursor stands on the open game, so its mods are listed.
	const std::vector<Row> mods = {{"(unmodded game -- default if no mod is selected)", -1},
	                               {"Extra mod", 0}};
	EXPECT_EQ(rows_of(widget("gameselect_modlist")), mods);
	pump(100);
	save_screenshot(widget("game_selection"), "game_selection");
	// Blocking returns how many connections matched, which is the only reason for it here: a
	// second connection from opening the dialog twice would give 2. They are unblocked at once, or
	// the click below would do nothing.
	const guint bound = g_signal_handlers_block_matched(
	        widget("gameselect_ok"), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
	        reinterpret_cast<gpointer>(on_gameselect_ok_clicked), nullptr);
	g_signal_handlers_unblock_matched(widget("gameselect_ok"), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
	                                  reinterpret_cast<gpointer>(on_gameselect_ok_clicked),
	                                  nullptr);
	EXPECT_EQ(bound, 1u);

	// Row 1 is the mod with index 0, since the unmodded row comes first. The list row and the mod
	// index therefore differ by one.
	put_cursor(widget("gameselect_modlist"), 1);
	click_ok();
	EXPECT_FALSE(dialog_shown());
	EXPECT_EQ(studio->get_game_index(), game);
	EXPECT_EQ(studio->get_mod_index(), 0);

	// The unmodded row opens no mod.
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("open_game1")));
	// Mod 0 is still open from the step before, so the -1 below shows that this choice really
	// replaced it.
	put_cursor(widget("gameselect_modlist"), 0);
	click_ok();
	EXPECT_EQ(studio->get_game_index(), game);
	EXPECT_EQ(studio->get_mod_index(), -1);
}

// Walks the new-mod form through its refusals, then through one accepted name, and reads the
// written file back both as plain text and through Configuration.
TEST_F(Game_select_test, ANewModGetsItsFoldersAndKeysAndOpens) {
	write_games();
	start();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_mod1")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("modinfo_frame")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("modlist_frame")));
	const std::string mods_dir = home.file("testgame/mods");
	const auto        before   = names_in(mods_dir);
	// Names that cannot name a folder, and an empty menu string, make nothing.
	struct Case {
		const char* name;
		const char* menu;
	} refused[] = {{"", "A mod"},     {".", "A mod"},   {"..", "A mod"}, {"a/b", "A mod"},
	               {"a\\b", "A mod"}, {"<x>", "A mod"}, {"test", ""}};
	// A refusal leaves the dialog open, so each case just fills in the same form again. The last
	// case has a usable name and fails on its menu string alone; the same name must still be free
	// for the real mod below.
	for (const Case& c : refused) {
		SCOPED_TRACE(c.name);
		studio->set_entry("gameselect_cfgname", c.name);
		set_text(widget("gameselect_menustring"), c.menu);
		click_ok();
		EXPECT_TRUE(dialog_shown());
		EXPECT_EQ(names_in(mods_dir), before);
	}
	studio->set_entry("gameselect_cfgname", "test");
	// This line break must survive in the file, as the display_string entry of the table shows;
	// only the list shows such a break as a space.
	set_text(widget("gameselect_menustring"), "Test mod\nby us");
	click_ok();
	EXPECT_FALSE(dialog_shown());
	EXPECT_TRUE(file_exists(mods_dir + "/test/patch"));
	EXPECT_TRUE(file_exists(mods_dir + "/test/gamedat"));
	const std::string text = read_whole_file(mods_dir + "/test.cfg");
	// The file has to begin with its root element, with nothing before it.
	EXPECT_EQ(text.find("<modinfo>"), 0u) << text;
	Configuration cfg("", "modinfo");
	ASSERT_TRUE(cfg.read_abs_config_file(mods_dir + "/test.cfg", "modinfo"));
	const std::pair<const char*, const char*> keys[] = {
	        {"display_string", "Test mod\nby us"},
	        {"required_version", "1.13.1git"},
	        {"game_identity", testgame().get_identity().c_str()},
	        {"patch", "__MOD_PATH__/patch"},
	        {"source", "__MOD_PATH__/patch"},
	        {"skip_splash", "no"},
	        {"menu_endgame", "yes"},
	        {"menu_credits", "yes"},
	        {"menu_quotes", "yes"},
	        {"show_display_string", "yes"},
	        {"force_digital_music", "no"}};
	std::size_t last = 0;
	for (const auto& k : keys) {
		SCOPED_TRACE(k.first);
		std::string value;
		// The default "(none)" equals no value in the table, so a missing key fails the
		// comparison.
		cfg.value(std::string("mod_info/") + k.first, value, "(none)");
		EXPECT_EQ(value, k.second);
		// In the order of the table.
		const auto at = text.find(std::string("<") + k.first + ">");
		ASSERT_NE(at, std::string::npos);
		// Each key must stand further on in the file than the one before. The first passes against
		// 0 because the nine characters of the root tag come before it.
		EXPECT_GT(at, last);
		last = at;
	}
	const int mod = testgame().find_mod_index("test");
	ASSERT_GE(mod, 0);
	EXPECT_EQ(studio->get_mod_index(), mod);
	EXPECT_EQ(studio->get_game_index(), game_of("testgame"));

	// The same name again is not listed twice.
	const std::size_t count = testgame().get_mod_list().size();
	// The count was taken with the mod already made, so it must stay the same after this second
	// round.
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_mod1")));
	studio->set_entry("gameselect_cfgname", "test");
	set_text(widget("gameselect_menustring"), "Test mod");
	click_ok();
	EXPECT_EQ(testgame().get_mod_list().size(), count);
}

TEST_F(Game_select_test, ANewGameGetsItsFoldersKeysAndStarterFiles) {
	start();
	const std::string dir = home.file("ng") + "/";
	// The answer is queued first because the folder question is asked while the menu item is being
	// activated.
	responder->answer_path(dir);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_game1")));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].kind, Question_kind::folder);
	EXPECT_EQ(responder->asked()[0].text, "Choose new game directory");
	EXPECT_EQ(responder->asked()[0].start_folder, get_system_path("<SAVEHOME>"));
	std::string value;
	studio->get_config()->value("config/disk/game/ng/path", value);
	// The path is stored as answered, with its closing slash, while the key and the title use the
	// bare folder name "ng".
	EXPECT_EQ(value, dir);
	studio->get_config()->value("config/disk/game/ng/editing", value);
	EXPECT_EQ(value, "yes");
	studio->get_config()->value("config/disk/game/ng/title", value);
	EXPECT_EQ(value, "ng");
	// Written to the file as well.
	EXPECT_NE(config_text().find("<ng>"), std::string::npos);
	std::set<std::string> expected = names_in(build_data_dir() + "/zstudio/new");
	// An unreadable starter folder would also give an empty set, and the comparison below would
	// then check no more than the four text names.
	ASSERT_FALSE(expected.empty());
	expected.insert({"gump_info.txt", "paperdol_info.txt", "bodies.txt", "shape_info.txt"});
	EXPECT_EQ(names_in(home.file("ng/static")), expected);
	EXPECT_TRUE(file_exists(home.file("ng/patch")));
	// The shape information and the texts are written into the new patch.
	const std::set<std::string> patch = names_in(home.file("ng/patch"));
	// Only these four names are required; the patch folder may hold other files as well.
	for (const char* name : {"tfa.dat", "wgtvol.dat", "occlude.dat", "textmsg.txt"}) {
		EXPECT_TRUE(patch.count(name)) << name;
	}
	EXPECT_EQ(studio->get_game_index(), game_of("ng"));
	// Both sides above would be -1 if the game were neither listed nor open, so equality alone
	// proves nothing.
	EXPECT_GE(studio->get_game_index(), 0);
}

TEST_F(Game_select_test, NewGameRefusals) {
	start();
	// An existing static folder is asked about; No writes nothing.
	make_directory(home.file("old/static").c_str(), 0755, true);
	// Choices are answered by button index: with the buttons "Yes" and "No", 1 is No.
	responder->answer_choice(1);
	studio->create_game(home.file("old").c_str());
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Directory '" + home.file("old/static") +
	                                              "' already exists.\nFiles within may be "
	                                              "overwritten.\nProceed?");
	EXPECT_EQ(responder->asked()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
	// The static folder was made above, so an empty set here means that no starter file was
	// written into it.
	EXPECT_TRUE(names_in(home.file("old/static")).empty());
	EXPECT_FALSE(file_exists(home.file("old/patch")));
	EXPECT_EQ(game_of("old"), -1);
	// Paths without a base name.
	for (const char* path : {"ng", "/", ""}) {
		SCOPED_TRACE(path);
		// The recorded questions pile up over the whole test, so each round counts from its own
		// start and expects exactly one more.
		const std::size_t n = responder->asked().size();
		studio->create_game(path);
		ASSERT_EQ(responder->asked().size(), n + 1);
		EXPECT_EQ(responder->asked().back().text,
		          std::string("Can't find base game name in '") + path + "'");
		EXPECT_EQ(game_of("ng"), -1);
	}
	// A folder name that cannot be a configuration element makes nothing,
	// and the configuration still reads back.
	for (const char* name : {"my game", "a<b", "x&y"}) {
		SCOPED_TRACE(name);
		const std::size_t n = responder->asked().size();
		studio->create_game(home.file(name).c_str());
		ASSERT_EQ(responder->asked().size(), n + 1);
		EXPECT_EQ(responder->asked().back().text,
		          std::string("Can't name a game '") + name +
		                  "': use only letters, digits, '_', '-' and '.'");
		// The refusal has to come before any folder is made.
		EXPECT_FALSE(file_exists(home.file(name)));
	}
	// A missing starter folder is reported; the game is still made.
	studio->get_config()->set("config/disk/data_path", home.file("nodata"), false);
	const std::size_t n = responder->asked().size();
	studio->create_game(home.file("bare").c_str());
	// Opening the bare game then reports its missing files.
	ASSERT_GT(responder->asked().size(), n);
	// The message is looked up at index n rather than at the end, because the reports from opening
	// the game follow it.
	EXPECT_EQ(responder->asked()[n].text,
	          "'" + home.file("nodata") + "/zstudio/new' for initial data files not found");
	// Only the four texts are there: unlike the starter files, they do not depend on the data
	// folder.
	EXPECT_EQ(names_in(home.file("bare/static")),
	          (std::set<std::string>{"gump_info.txt", "paperdol_info.txt", "bodies.txt",
	                                 "shape_info.txt"}));
	EXPECT_GE(game_of("bare"), 0);
}

TEST_F(Game_select_test, NoGamesAtStartYesAndAFolderMakeAndOpenOne) {
	write_config("", false);
	// Both answers must be queued before start(), which asks the questions itself: 0 is Yes, then
	// comes the folder for the new game.
	responder->answer_choice(0);
	responder->answer_path(home.file("first"));
	start();
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[0].text, "Zorel Studio could not find any games to edit.\n\n"
	                                      "Do you wish to create a new game to edit?");
	EXPECT_EQ(responder->asked()[1].kind, Question_kind::folder);
	EXPECT_TRUE(file_exists(home.file("first/static/shape_info.txt")));
	EXPECT_GE(game_of("first"), 0);
	EXPECT_EQ(studio->get_game_index(), game_of("first"));
}

TEST_F(Game_select_test, TheNotFoundPromptBrowsesOrCreates) {
	// The answer is the index of the pressed button: 0, Browse, must show the selection dialog,
	// and 1, Create New, must ask for a folder. Quit is not tried here.
	struct Case {
		int  answer;
		bool dialog;
		bool folder_asked;
	} cases[] = {{0, true, false}, {1, false, true}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.answer);
		studio.reset();
		// The old responder puts the default back as it goes.
		responder.reset();
		// The old responder has to be gone before this one is made. In a plain assignment the new
		// one would be built first, and the old one's end would then put the default back over it.
		responder = std::make_unique<Recording_responder>();
		// The default game names an entry that does not exist, which is what brings up the prompt
		// at start.
		write_config("<default_game>nosuch</default_game>");
		responder->answer_choice(c.answer);
		start();
		ASSERT_GE(responder->asked().size(), 1u);
		EXPECT_EQ(responder->asked()[0].buttons,
		          (std::vector<std::string>{"Browse", "Create New", "Quit"}));
		EXPECT_EQ(dialog_shown(), c.dialog);
		// A folder question counts only as the second and last one, directly after the prompt.
		const bool folder = responder->asked().size() == 2 &&
		                    responder->asked()[1].kind == Question_kind::folder;
		EXPECT_EQ(folder, c.folder_asked);
	}
}
