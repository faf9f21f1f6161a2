// Opening a game in a real window: the patch folder, the palette and the
// translucency tables, the standard files, the file list and its cursor
// handler, a game that is not found, and the renumbering of terrain groups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "mapedit/palettebrowser.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapefile.h"
#include "shapes/vgafile.h"
#include "tests/gamemgr/gamefixture.h"
#include "tests/mapedit/guikit.h"
#include "tests/support/fake_engine.h"

namespace {

	// Writes count shapes of one 8 by 8 frame each, every pixel holding the shape's number, so the
	// shapes differ in content. From number 150 on the frames are built with the last flag set,
	// the same border at which is_object_shape changes its answer.
	void write_shapes(const std::string& path, int count) {
		// The first vector owns the shapes and the second lends plain pointers to the writer. Both
		// must live until the file is written.
		std::vector<std::unique_ptr<Shape>> shapes;
		std::vector<Shape*>                 list;
		for (int i = 0; i < count; i++) {
			std::vector<std::uint8_t> pix(64, static_cast<std::uint8_t>(i));
			auto frame = std::make_unique<Shape_frame>(pix.data(), 8, 8, 0, 0, i >= 150);
			shapes.push_back(std::make_unique<Shape>(std::move(frame)));
			shapes.back()->set_modified();
			list.push_back(shapes.back().get());
		}
		write_shape_file(path.c_str(), list.data(), count, false);
	}

	// count tables, table t filled with the byte 100 + t.
	std::string xform_archive(int count) {
		std::vector<std::string> tables;
		for (int t = 0; t < count; t++) {
			// With 20 tables the bytes run from 100 to 119, which a signed char still holds. The
			// fill byte tells which object a loaded table came from.
			tables.emplace_back(256, static_cast<char>(100 + t));
		}
		return make_flex(tables);
	}

	// The rows of the file list: folder label -> file names in order.
	std::vector<std::pair<std::string, std::vector<std::string>>> file_rows(GtkWidget* view) {
		// The list is a tree of two levels: a folder keeps its label in column 0, a file its name
		// in column 1.
		std::vector<std::pair<std::string, std::vector<std::string>>> rows;
		GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
		GtkTreeIter   folder;
		for (bool ok = model && gtk_tree_model_get_iter_first(model, &folder); ok;
		     ok      = gtk_tree_model_iter_next(model, &folder)) {
			gchar* label = nullptr;
			// The model hands out a copy of the string, which the caller has to free. The closing
			// -1 ends the list of columns.
			gtk_tree_model_get(model, &folder, 0, &label, -1);
			rows.push_back({label ? label : "", {}});
			g_free(label);
			GtkTreeIter child;
			for (bool c = gtk_tree_model_iter_children(model, &child, &folder); c;
			     c      = gtk_tree_model_iter_next(model, &child)) {
				gchar* name = nullptr;
				gtk_tree_model_get(model, &child, 1, &name, -1);
				rows.back().second.push_back(name ? name : "");
				g_free(name);
			}
		}
		return rows;
	}

	// Compares with case, so "GUMPS.VGA" and "gumps.vga" count as different names.
	bool has(const std::vector<std::string>& v, const std::string& s) {
		return std::find(v.begin(), v.end(), s) != v.end();
	}

	// Lays out a small game under the test's home folder and drives the file list. The game's
	// files must be written before start(), which opens the configured default game.
	class Opening : public Studio_test {
	protected:
		std::string game_file(const std::string& name) const {
			return home.file("testgame/static/" + name);
		}
		std::string patch_file(const std::string& name) const {
			return home.file("testgame/patch/" + name);
		}
		// A game with every standard file but faces.vga.
		void write_game(int xform_objects = 20) {
			write_config("<default_game>testgame</default_game>");
			// 200 shapes reach past number 150, so the file holds shapes on both sides of the
			// border.
			write_shapes(game_file("shapes.vga"), 200);
			write_shapes(game_file("fonts.vga"), 3);
			// The name is in capitals on purpose, so that a lower-case file in the patch folder
			// can be matched with it.
			write_shapes(game_file("GUMPS.VGA"), 3);
			write_shapes(game_file("sprites.vga"), 3);
			write_shapes(game_file("font0000.vga"), 2);
			// With 0 no table archive is written.
			if (xform_objects > 0) {
				write_whole_file(game_file("xform.tbl"), xform_archive(xform_objects));
			}
		}
		void make_patch_folder() {
			make_directory(home.file("testgame/patch").c_str(), 0755, false);
		}
		// A path such as "1:0" means the first row of the second folder. The pump afterwards lets
		// pending GTK events run before the test looks at the result.
		void set_cursor(const char* path) {
			GtkTreePath* p = gtk_tree_path_new_from_string(path);
			gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("file_list")), p, nullptr, FALSE);
			gtk_tree_path_free(p);
			pump(20);
		}
		std::string cursor() {
			// GTK leaves the pointer null when no row has the cursor, and that gives an empty
			// string. Otherwise the path and its text are copies to be freed here.
			GtkTreePath* p = nullptr;
			gtk_tree_view_get_cursor(GTK_TREE_VIEW(widget("file_list")), &p, nullptr);
			if (!p) {
				return "";
			}
			gchar*      text = gtk_tree_path_to_string(p);
			std::string s    = text;
			g_free(text);
			gtk_tree_path_free(p);
			return s;
		}
	};

} // namespace

TEST_F(Opening, OpensTheGameAndFillsTheFileList) {
	write_game();
	// GUMPS.VGA in the static folder, gumps.vga in the patch folder: one row.
	make_patch_folder();
	write_shapes(patch_file("gumps.vga"), 3);
	write_shapes(patch_file("font0000.vga"), 2);
	start();
	ASSERT_TRUE(studio->game_is_open());
	EXPECT_GE(studio->get_game_index(), 0);
	// The missing faces file is reported once, and so is the shape data the
	// game lacks; opening goes on.
	int faces = 0, info = 0;
	// A comparison adds 1 when it holds and 0 when not, so each sum counts how often that message
	// came.
	for (const Question& q : responder->asked()) {
		faces += q.text == "'faces.vga' not found in static or patch directories";
		info += q.text == "Error opening file <STATIC>/shape_info.txt";
	}
	EXPECT_EQ(faces, 1);
	EXPECT_EQ(info, 1);
	// With one of each counted above, a total of two means that opening asked nothing else.
	EXPECT_EQ(responder->asked().size(), 2u);
	ASSERT_NE(studio->get_shapes_file(), nullptr);
	EXPECT_TRUE(studio->is_object_shape(150));
	EXPECT_FALSE(studio->is_object_shape(149));

	const auto rows = file_rows(widget("file_list"));
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(rows[0].first, "Shape Files");
	EXPECT_EQ(rows[1].first, "Map Files");
	EXPECT_EQ(rows[2].first, "Palette Files");
	const auto& shapes = rows[0].second;
	// The two spellings in the two folders end in one row, shown in lower case.
	EXPECT_EQ(std::count(shapes.begin(), shapes.end(), "gumps.vga"), 1);
	EXPECT_FALSE(has(shapes, "GUMPS.VGA"));
	// A static font0000.vga is never listed, a patch one is.
	EXPECT_EQ(std::count(shapes.begin(), shapes.end(), "font0000.vga"), 1);
	// write_game makes neither combos.flx nor SHORTCUTBAR.VGA, so these rows do not depend on the
	// game's own files.
	EXPECT_EQ(shapes[shapes.size() - 4], "combos.flx");
	EXPECT_EQ(shapes.back(), "SHORTCUTBAR.VGA");
	EXPECT_FALSE(has(shapes, "BG_PAPERDOL.VGA"));
	// There is no terrain file in this game, which leaves the NPCs row alone in its folder.
	EXPECT_EQ(rows[1].second, (std::vector<std::string>{"NPCs"}));
	save_screenshot(widget("main_window"), "opened_game");
}

TEST_F(Opening, ThePatchFolderIsMadeAndThePaletteIsWhiteWithoutPalettes) {
	write_game();
	start();
	struct stat st {};
	ASSERT_EQ(stat(home.file("testgame/patch").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	// The mask takes away the file type bits and leaves the permissions.
	EXPECT_EQ(st.st_mode & 0777, 0755u);
	const auto& pal = studio->get_palette();
	// 256 colours of three bytes make 768. Colour 255 starts at 255 * 3 = 765, so byte 764 is the
	// end of the last white colour and the three after it are grey.
	ASSERT_EQ(pal.size(), 768u);
	EXPECT_EQ(pal[0], 63);
	EXPECT_EQ(pal[764], 63);
	EXPECT_EQ(pal[765], 32);
	EXPECT_EQ(pal[766], 32);
	EXPECT_EQ(pal[767], 32);
}

TEST_F(Opening, AShortPaletteIsPaddedWithWhite) {
	write_game();
	// 30 bytes fill colours 0 to 9, so byte 29 is the last from the file and byte 30 the first of
	// the padding.
	write_whole_file(game_file("palettes.flx"), make_flex({std::string(30, '\x07')}));
	start();
	const auto& pal = studio->get_palette();
	ASSERT_EQ(pal.size(), 768u);
	EXPECT_EQ(pal[29], 7);
	EXPECT_EQ(pal[30], 63);
	EXPECT_EQ(pal[764], 63);
}

TEST_F(Opening, TranslucencyTablesLastObjectFirst) {
	struct Case {
		int objects;
		// With fewer than 17 objects the set is still filled up to 17 tables; more objects give a
		// table each.
		int tables;
	} cases[] = {{20, 20}, {3, 17}};
	for (const Case& c : cases) {
		write_game(c.objects);
		start();
		const auto& xforms = studio->get_xforms();
		ASSERT_EQ(static_cast<int>(xforms.size()), c.tables);
		// Object 0 is the last table.
		EXPECT_EQ(xforms[static_cast<std::size_t>(c.tables - 1)][0], 100);
		// Object k ends in table tables - 1 - k, so object 2 is at tables - 3 and holds 102. With
		// 3 objects and 17 tables the objects take 16, 15 and 14.
		EXPECT_EQ(xforms[static_cast<std::size_t>(c.tables - 3)][0], 102);
		// Tables 0 to 13 have no object in the second case, so the first and the last of them are
		// tried.
		if (c.tables > c.objects) {
			// The tables without an object are identity tables but for 255.
			EXPECT_EQ(xforms[0][17], 17);
			EXPECT_EQ(xforms[13][200], 200);
		}
		// The studio goes before the next round, so that start() opens the rewritten game in a new
		// one and no table of the last round is left over.
		studio.reset();
		pump(10);
	}
	// Applying the preferences with translucent drawing off drops them.
	start();
	// The files of the last round, with 3 objects, are still there and give tables to drop.
	ASSERT_FALSE(studio->get_xforms().empty());
	studio->open_preferences();
	studio->set_toggle("prefs_transl", false);
	gtk_button_clicked(GTK_BUTTON(widget("prefs_apply")));
	EXPECT_TRUE(studio->get_xforms().empty());
}

TEST_F(Opening, TheNpcsRowWarnsUntilToldNeverAgain) {
	write_game();
	start();
	// Opening the game has already asked its own questions, so the test counts from here.
	const std::size_t before = responder->asked().size();
	// Choice 0 is the button that also turns the warning off for good.
	responder->answer_choice(0);
	set_cursor("1:0"); // no terrain file: NPCs is the first row
	ASSERT_EQ(responder->asked().size(), before + 1);
	const Question& q = responder->asked().back();
	EXPECT_EQ(q.text, "To view NPCs Zorel Studio must be connected to Zorel.");
	EXPECT_EQ(q.buttons, (std::vector<std::string>{"Ok, never warn again", "Ok"}));
	// Without an engine the row cannot be shown, and the cursor is put back on its folder.
	EXPECT_EQ(cursor(), "1");
	// The choice is in the configuration file at once, without any further step to save it.
	EXPECT_NE(config_text().find("<npcs_listview>no</npcs_listview>"), std::string::npos);
	// The cursor visits another folder first, so that coming back is a real change of row. The
	// second visit puts it back on the folder as before but asks nothing.
	set_cursor("0:0");
	set_cursor("1:0");
	EXPECT_EQ(responder->asked().size(), before + 1);
	EXPECT_EQ(cursor(), "1");
}

TEST_F(Opening, ChoosingAFileMakesItCurrentWithItsGroups) {
	write_game();
	// The length is given because the text holds zero bytes, at which a plain literal would end.
	// The last two bytes, 2c 01, are read low byte first: 0x012c is 300, the member checked below.
	write_whole_file(game_file("shapes.vga.grp"),
	                 make_flex({std::string("Trees\0\1\0\x2c\x01", 10)}));
	start();
	EXPECT_EQ(studio->get_cur_groups(), nullptr);
	const auto rows = file_rows(widget("file_list"));
	// The row is looked up by name, as its number depends on which other files are listed.
	const auto at   = std::find(rows[0].second.begin(), rows[0].second.end(), "shapes.vga");
	ASSERT_NE(at, rows[0].second.end());
	set_cursor(("0:" + std::to_string(at - rows[0].second.begin())).c_str());
	ASSERT_EQ(studio->get_current_file(), studio->get_shapes_file());
	ASSERT_NE(studio->get_cur_groups(), nullptr);
	ASSERT_EQ(studio->get_cur_groups()->size(), 1);
	EXPECT_EQ((*studio->get_cur_groups()->get(0))[0], 300);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("browser_frame"))), "Shape Browser");
	EXPECT_TRUE(gtk_widget_get_visible(widget("browser_box")));
	// The shown browser is the file's shape browser, with its information.
	auto* chooser = dynamic_cast<Shape_chooser*>(studio->get_browser());
	ASSERT_NE(chooser, nullptr);
	EXPECT_NE(chooser->get_shapes_file(), nullptr);
	// It is not enough that the browser exists: its panel must also have been put into the box of
	// the main window.
	EXPECT_TRUE(gtk_widget_is_ancestor(chooser->get_widget(), widget("browser_box")));
}

TEST_F(Opening, ChoosingThePaletteArchiveShowsThePaletteBrowser) {
	write_game();
	// Two colours of three bytes, red and green, each component up to 63. Colour 1 is shown as
	// 0x00FC00 because a component is multiplied by 4: 63 * 4 = 252, or 0xFC.
	write_whole_file(game_file("palettes.flx"),
	                 make_flex({std::string("\x3f\x00\x00\x00\x3f\x00", 6)}));
	start();
	const auto  rows = file_rows(widget("file_list"));
	std::string path;
	// All folders are searched, and the loop stops at the first that has the file.
	for (std::size_t r = 0; r < rows.size() && path.empty(); r++) {
		const auto& kids = rows[r].second;
		const auto  at   = std::find(kids.begin(), kids.end(), "palettes.flx");
		if (at != kids.end()) {
			path = std::to_string(r) + ":" + std::to_string(at - kids.begin());
		}
	}
	ASSERT_FALSE(path.empty());
	set_cursor(path.c_str());
	auto* palettes = dynamic_cast<Palette_edit*>(studio->get_browser());
	ASSERT_NE(palettes, nullptr);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("browser_frame"))), "Palette Browser");
	EXPECT_TRUE(gtk_widget_is_ancestor(palettes->get_widget(), widget("browser_box")));
	EXPECT_EQ(palettes->get_model().current()[1], 0x00FC00u);
	pump(100);
	save_screenshot(studio->get_main_window(), "main_window_palettes");
}

TEST_F(Opening, OpeningAGameForgetsTheOldGamesChangesAndAwaitedReply) {
	write_game();
	start();
	studio->shape_info_modified = studio->shape_data_modified = true;
	studio->texts_modified = studio->npcs_modified = true;
	// Only the address of this variable matters: it is the data handed over with the callback,
	// which does nothing.
	int owner                                      = 0;
	studio->set_reply_callback([](int, const std::uint8_t*, int, void*) {}, &owner);
	// Opening the same game again counts as a new opening, so the flags are cleared here too.
	studio->set_game("testgame", "");
	EXPECT_FALSE(studio->shape_info_modified);
	EXPECT_FALSE(studio->shape_data_modified);
	EXPECT_FALSE(studio->texts_modified);
	EXPECT_FALSE(studio->npcs_modified);
	EXPECT_FALSE(Studio_test_access::reply_awaited(*studio));
}

TEST_F(Opening, AGameNotFoundKeepsTheOpenGame) {
	write_game();
	start();
	const int index = studio->get_game_index();
	ASSERT_GE(index, 0);
	responder->answer_choice(0); // Browse
	// The capture must be in place before the call, since the message goes to the standard error
	// stream.
	Fd_capture err(2);
	studio->set_game("nosuch", "");
	EXPECT_EQ(studio->get_game_index(), index);
	// The failed name comes without a mod, and none is in use afterwards; the game and its shapes
	// stay as they were.
	EXPECT_EQ(studio->get_mod_index(), -1);
	EXPECT_NE(studio->get_shapes_file(), nullptr);
	const Question& q = responder->asked().back();
	EXPECT_EQ(q.text, "Zorel Studio could not find the specified game: 'nosuch'.\n\nDo you wish "
	                  "to browse for a different game, create a new game or exit?");
	EXPECT_EQ(q.buttons, (std::vector<std::string>{"Browse", "Create New", "Quit"}));
	EXPECT_NE(err.text().find("Game 'nosuch' not found.\n"), std::string::npos);
	// A slot key names its own message.
	responder->answer_choice(0);
	// The keys of the standard games are reported by the game's title, where an unknown name is
	// quoted as given.
	studio->set_game("forgeofvirtue", "");
	EXPECT_NE(err.text().find("Forge of Virtue not found.\n"), std::string::npos);
	EXPECT_EQ(studio->get_game_index(), index);
}

TEST_F(Opening, QuitAtTheNotFoundPromptEndsWithStatus1) {
	// In this style the test program is started anew for the child process. A plain fork copies
	// only the calling thread, which is risky once a library has started others.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	write_game();
	// The block runs in the child, so its exit does not end the other tests. The answer has to be
	// queued first, because start() does not return after Quit. The last argument is matched
	// against the child's error output.
	EXPECT_EXIT(
	        {
		        responder->answer_choice(2);
		        start({"-g", "nosuch"});
	        },
	        ::testing::ExitedWithCode(1), "Game 'nosuch' not found.");
}

TEST_F(Opening, TerrainGroupsAreRenumbered) {
	write_game();
	write_whole_file(game_file("u7chunks"), std::string(512 * 16, '\0'));
	start();
	// Each case starts from the members 5, 10 and 12 and changes terrain 10. An insertion keeps 10
	// and moves 12 to 13; a deletion drops 10 and moves 12 to 11; a swap exchanges 10 with 11 and
	// leaves 12 alone.
	struct Case {
		void (ZorelStudio::*change)(int);
		std::vector<int> expect;
	} cases[]               = {{&ZorelStudio::renumber_groups_insert, {5, 10, 13}},
	                           {&ZorelStudio::renumber_groups_delete, {5, 11}},
	                           {&ZorelStudio::renumber_groups_swap, {5, 11, 12}}};
	Shape_file_info* chunks = studio->get_shape_file_info("u7chunks");
	Shape_file_info* shapes = studio->get_shapes_file();
	ASSERT_NE(chunks, nullptr);
	Shape_group_file* groups = chunks->get_groups();
	for (const Case& c : cases) {
		// Every round starts from an empty group file, so no members of the case before are left.
		while (groups->size() > 0) {
			groups->remove(0);
		}
		auto grp = std::make_unique<Shape_group>("g", groups);
		for (int m : {5, 10, 12}) {
			grp->add(m);
		}
		groups->insert(0, std::move(grp));
		// A group without members is there to show that the renumbering gets past it.
		groups->insert(1, std::make_unique<Shape_group>("empty", groups));
		// Filling the groups may have set the flag, so it is cleared to show that the renumbering
		// sets it.
		groups->set_modified(false);
		auto shape_grp = std::make_unique<Shape_group>("s", shapes->get_groups());
		// The same number in a group of the shapes file would become 13 or 11 in the first two
		// cases if that file were renumbered too.
		shape_grp->add(12);
		shapes->get_groups()->insert(0, std::move(shape_grp));
		(studio.get()->*c.change)(10);
		EXPECT_EQ(groups->get(0)->get_members(), c.expect);
		EXPECT_TRUE(groups->is_modified());
		// Only the terrain file's groups hold terrain numbers.
		EXPECT_EQ((*shapes->get_groups()->get(0))[0], 12);
		shapes->get_groups()->remove(0);
	}
}

// --- The standard games' slots ------------------------------------------------------

namespace {

	// One installed game: the key names both its entry in the configuration and its folder, and
	// the other two fields give the contents by which it is recognised.
	struct Installed {
		const char*   key;
		const char*   identity;
		std::uint32_t crc;
	};

	class Standard_games : public Opening {
	protected:
		// A configuration naming the installations, none opened at start-up.
		void install(const std::vector<Installed>& games) {
			// Collects one path entry per game for the configuration written after the loop.
			std::string keys;
			for (const Installed& g : games) {
				const std::string path = home.file(g.key);
				make_directory((path + "/static").c_str(), 0755, true);
				write_whole_file(path + "/static/initgame.dat",
				                 make_flex({identity_entry(g.identity)}));
				write_whole_file(path + "/static/mainshp.flx", forge_crc(g.crc));
				keys += std::string("<") + g.key + "><path>" + path + "</path></" + g.key + ">";
			}
			// The default game is left empty, so start() opens none and each test chooses its own
			// with set_game.
			write_whole_file(config_path(), "<config><disk><data_path>" + build_data_dir() +
			                                        "</data_path><game>" + keys +
			                                        "</game></disk><zstudio><default_game>"
			                                        "</default_game></zstudio></config>\n");
			config_written = true;
		}
		static constexpr Installed black_gate{"blackgate", "ULTIMA7", 0xafc35523};
		static constexpr Installed forge{"forgeofvirtue", "FORGE", 0x8a74c26b};
	};

} // namespace

TEST_F(Standard_games, BlackGateTakesTheForgeWhenAloneAndItsRowsFollow) {
	install({forge});
	start();
	// Only the Forge is installed, yet the request for Black Gate succeeds: the index is the
	// Forge's, while the game type is still BLACK_GATE.
	studio->set_game("blackgate", "");
	ASSERT_TRUE(studio->game_is_open());
	EXPECT_EQ(studio->get_game_index(), studio->get_game_list()->find_game_index("forgeofvirtue"));
	EXPECT_EQ(studio->get_game_type(), BLACK_GATE);
	const auto rows = file_rows(widget("file_list"));
	EXPECT_TRUE(has(rows[0].second, "BG_PAPERDOL.VGA"));
	EXPECT_TRUE(has(rows[0].second, "BG_MR_FACES.VGA"));
	// Without the Serpent Isle paperdolls the game has none.
	EXPECT_FALSE(has(rows[0].second, "PAPERDOL.VGA"));
}

TEST_F(Standard_games, TheForgeIsNotTakenForBlackGate) {
	install({black_gate});
	start();
	studio->set_game("blackgate", "");
	const int index = studio->get_game_index();
	ASSERT_EQ(index, studio->get_game_list()->find_game_index("blackgate"));
	responder->answer_choice(0); // Browse
	Fd_capture err(2);
	// The substitution does not work in this direction: with Black Gate alone the Forge is
	// reported as not found, and the open game stays.
	studio->set_game("forgeofvirtue", "");
	EXPECT_NE(err.text().find("Forge of Virtue not found.\n"), std::string::npos);
	EXPECT_EQ(studio->get_game_index(), index);
	EXPECT_EQ(responder->asked().back().buttons,
	          (std::vector<std::string>{"Browse", "Create New", "Quit"}));
}

TEST_F(Opening, AFileThatCannotBeReadIsReportedAndShowsNoBrowser) {
	write_game();
	// The text is no valid archive, but starting gets past it: the file is read only when its row
	// is chosen, so the error comes after the count below is taken.
	write_whole_file(game_file("combos.flx"), "this is no archive at all, only some text");
	start();
	const std::size_t before = responder->asked().size();
	const auto        rows   = file_rows(widget("file_list"));
	const auto        at = std::find(rows[0].second.begin(), rows[0].second.end(), "combos.flx");
	ASSERT_NE(at, rows[0].second.end());
	set_cursor(("0:" + std::to_string(at - rows[0].second.begin())).c_str());
	ASSERT_EQ(responder->asked().size(), before + 1);
	EXPECT_NE(responder->asked().back().text.find("combos.flx"), std::string::npos);
	// Neither a file nor a browser is current after the failure, although the frame already
	// carries the label for this kind of file.
	EXPECT_EQ(studio->get_current_file(), nullptr);
	EXPECT_EQ(studio->get_browser(), nullptr);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("browser_frame"))), "Combo Browser");
}

TEST_F(Opening, AModOpensWithItsOwnFoldersAndAMissingModOpensTheGame) {
	write_game();
	make_directory(home.file("testgame/mods").c_str(), 0755, false);
	write_whole_file(home.file("testgame/mods/Beta.cfg"),
	                 "<modinfo>\n<mod_title>Beta</mod_title><codepage>CP1252</codepage>"
	                 "</modinfo>\n");
	// The mod is named on the command line, beside the default game from the configuration.
	start({"-m", "Beta"});
	ASSERT_GE(studio->get_mod_index(), 0);
	EXPECT_EQ(studio->get_codepage(), "CP1252");
	EXPECT_TRUE(path_exists(home.file("testgame/mods/Beta/patch")));
	// Game information stores its keys in the mod's own file.
	studio->open_game_information();
	// Entry 3 of the character set list is the one stored as ISO-8859-1. It replaces the CP1252
	// that the mod's file began with.
	studio->set_combo_index("gameinfo_charset", 3);
	gtk_button_clicked(GTK_BUTTON(widget("gameinfo_apply")));
	EXPECT_NE(read_whole_file(home.file("testgame/mods/Beta.cfg")).find("ISO-8859-1"),
	          std::string::npos);

	const std::size_t before = responder->asked().size();
	Fd_capture        err(2);
	studio->set_game("testgame", "Nope");
	EXPECT_EQ(studio->get_mod_index(), -1);
	EXPECT_GE(studio->get_game_index(), 0);
	// Unlike a missing game, a missing mod is not named on the error stream; the game opens
	// without it.
	EXPECT_EQ(err.text().find("Nope"), std::string::npos);
	// The same questions as any opening of this game, and no more.
	EXPECT_EQ(responder->asked().size(), 2 * before);
}

// --- With a running engine ----------------------------------------------------------

TEST_F(Opening, ConnectsToARunningEngineAndReadsItsNpcs) {
	write_game();
	start();
	EXPECT_FALSE(studio->server_connected());
	// The path is asked for only after start(), when the game is open and its alias can be
	// resolved.
	const std::string port_file = get_system_path("<GAMEDAT>/zorelserver");
	make_directory(get_system_path("<GAMEDAT>").c_str(), 0755, true);
	Fake_engine engine(port_file);
	// Two NPCs; the second has no shape.
	engine.reply_always(31, {Fake_engine::frame(31, {2, 0})});
	// The request starts with the NPC's number, which the reply repeats. NPC 0 gets shape 0xc8,
	// which is 200, and a name ended by a zero byte; for the other both shape bytes are 0xff,
	// which marks it as unused.
	engine.reply_by(37, [](const Bytes& request) {
		Bytes payload = {request[0], request[1], 0, 0, 0};
		if (request[0] == 0) {
			payload = {0, 0, 0xc8, 0, 0, 'I', 'o', 'l', 'o', 0};
		} else {
			payload[2] = payload[3] = 0xff;
		}
		return Engine_reply{Fake_engine::frame(37, payload)};
	});
	// The engine was not there at the first opening, so the game is opened again, and this time
	// the studio connects.
	studio->set_game("testgame", "");
	ASSERT_TRUE(studio->server_connected());
	ASSERT_TRUE(engine.wait_for_type(6, 0, 3000));

	const std::size_t before = responder->asked().size();
	set_cursor("1:0");
	// With a connection the row gives no warning and becomes the current file.
	EXPECT_EQ(responder->asked().size(), before);
	auto* npcs = dynamic_cast<Npcs_file_info*>(studio->get_current_file());
	ASSERT_NE(npcs, nullptr);
	ASSERT_EQ(npcs->size(), 2u);
	EXPECT_EQ((*npcs)[0].name, "Iolo");
	EXPECT_EQ((*npcs)[0].shape, 200);
	EXPECT_TRUE((*npcs)[1].unused);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("browser_frame"))), "NPC Browser");

	// A saved image file tells the engine to reload it, by its kind.
	Shape_file_info* sprites = studio->get_shape_file_info("sprites.vga");
	ASSERT_NE(sprites, nullptr);
	// Both the shape and its file are marked as changed, so that the flush has something to write.
	sprites->get_vga_file()->get_shape_all_frames(0)->set_modified();
	sprites->set_modified();
	// Frames from before the save are left out, so the one found must come from the flush.
	const std::size_t from = engine.frame_count();
	sprites->flush();
	const auto reload = engine.wait_for_type(25, from, 3000);
	ASSERT_TRUE(reload);
	// The kind of the file is sent as two bytes, the low one first.
	EXPECT_EQ(reload->payload, (Bytes{SF_SPRITES_VGA, 0}));
	// The engine is a local variable and goes before the fixture's studio, so the link is closed
	// while both ends still exist.
	studio->disconnect_from_server();
}
