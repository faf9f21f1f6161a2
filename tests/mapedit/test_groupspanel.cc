// The groups panel and the group windows in a real window, on a game copied
// from the demo game (1024 shapes; groups "Trees" and "Walls" in
// shapes.vga.grp): the list mirrored into the groups file, the commands
// with their questions and reports, export and import byte for byte, the
// built-in groups, and the member buttons, Apply and Cancel of a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/chunkbrowser.h"
#include "mapedit/groupspanel.h"
#include "mapedit/groupwindow.h"
#include "mapedit/handlers.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "tests/mapedit/guikit.h"

namespace {
	// Builds a group's bytes by hand, so the tests check the stored layout apart from the
	// program's own writer: the name, a NUL, a 16-bit count, then 16 bits for each member, low
	// byte first. For "abc" with {5, 300} that is abc, 0, 2 0, 5 0, 0x2c 1: ten bytes. The NUL is
	// added as a character because the literal "\0" would append nothing.
	std::string group_object(const std::string& name, const std::vector<int>& members) {
		std::string s = name + '\0';
		s += char(members.size() & 0xff);
		s += char(members.size() >> 8);
		for (const int m : members) {
			s += char(m & 0xff);
			s += char((m >> 8) & 0xff);
		}
		return s;
	}

	using Members = std::vector<int>;

	class GroupsPanel : public Studio_test {
	protected:
		// A skip in the base SetUp returns only from that function, so this one has to ask
		// IsSkipped itself before it writes the configuration.
		void SetUp() override {
			Studio_test::SetUp();
			if (IsSkipped()) {
				return;
			}
			write_demo_game_copy_config();
		}
		// Starts on the copied game with the shapes file shown.
		void start_on(const char* file = "shapes.vga") {
			// The ASSERT leaves only this helper when it fails, not the calling test; the file is
			// then not shown.
			start();
			ASSERT_TRUE(studio->game_is_open());
			show_file(file);
		}
		// Replaces the copied game's groups for the shapes file. The tests call it before
		// start_on, so that the program reads these objects instead of "Trees" and "Walls".
		void write_groups(const std::vector<std::string>& objects) {
			write_whole_file(home.file("testgame/static/shapes.vga.grp"), make_flex(objects));
		}
		// Puts the file list's cursor on the file's row.
		void show_file(const std::string& name) {
			// The file list is a tree of two levels, folders above files, with the name in column
			// 1. Moving the cursor is what makes the program switch files, and pump then lets the
			// main loop run, so callers can look at the panel at once.
			GtkTreeView*  view  = GTK_TREE_VIEW(widget("file_list"));
			GtkTreeModel* model = gtk_tree_view_get_model(view);
			GtkTreeIter   folder, child;
			for (bool f = gtk_tree_model_get_iter_first(model, &folder); f;
			     f      = gtk_tree_model_iter_next(model, &folder)) {
				for (bool c = gtk_tree_model_iter_children(model, &child, &folder); c;
				     c      = gtk_tree_model_iter_next(model, &child)) {
					gchar* text = nullptr;
					gtk_tree_model_get(model, &child, 1, &text, -1);
					// gtk_tree_model_get hands out a copy of the string, so the comparison is done
					// before the copy is freed, and it is freed on every pass, found or not.
					const bool found = text && name == text;
					g_free(text);
					if (found) {
						GtkTreePath* path = gtk_tree_model_get_path(model, &child);
						gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
						gtk_tree_path_free(path);
						pump(20);
						return;
					}
				}
			}
			ADD_FAILURE() << name << " is not in the file list";
		}
		// Dereferences without a check: the current file must be one that has groups, which a
		// palette file is not.
		Shape_group_file&        groups() { return *studio->get_cur_groups(); }
		// Reads the names from the widget's model, while file_names reads them from the groups
		// file. Comparing both with one expected list shows that the panel and the file agree. A
		// view without a model gives an empty list.
		std::vector<std::string> list_names() {
			std::vector<std::string> names;
			GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget("group_list")));
			GtkTreeIter   it;
			for (bool ok = model && gtk_tree_model_get_iter_first(model, &it); ok;
			     ok      = gtk_tree_model_iter_next(model, &it)) {
				gchar* text = nullptr;
				gtk_tree_model_get(model, &it, 0, &text, -1);
				names.push_back(text ? text : "");
				g_free(text);
			}
			return names;
		}
		std::vector<std::string> file_names() {
			std::vector<std::string> names;
			for (int i = 0; i < groups().size(); i++) {
				names.push_back(groups().get(i)->get_name());
			}
			return names;
		}
		void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
		void select_row(int row) {
			GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
			gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("group_list")), path, nullptr, FALSE);
			gtk_tree_path_free(path);
		}
		// A double click on the row.
		Group_window* open_row(int row) {
			// The window count before and after tells whether the activation opened anything;
			// nullptr means the program refused, as it does for NPC groups. The new window is
			// taken from the back of the list, so this relies on windows being appended.
			const std::size_t before = studio->get_group_windows().size();
			select_row(row);
			GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
			GtkTreeView* view = GTK_TREE_VIEW(widget("group_list"));
			gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
			gtk_tree_path_free(path);
			if (studio->get_group_windows().size() != before + 1) {
				return nullptr;
			}
			Group_window* win = studio->get_group_windows().back().get();
			// The layout is only made once the main loop has run, so callers could otherwise
			// select entries that do not exist yet. The result of the wait is not checked: a
			// window that stays without entries is still returned. A terrain group has no
			// Shape_chooser and could not meet this condition.
			wait_until(
			        [&] { return chooser(win) && chooser(win)->get_layout().entry_count() > 0; });
			return win;
		}
		// Gives nullptr for a window whose browser is of another kind, such as the Chunk_chooser
		// of a terrain group.
		static Shape_chooser* chooser(Group_window* win) {
			return dynamic_cast<Shape_chooser*>(win->get_browser());
		}
		// Widget ids are looked up in the window's own builder, because several group windows can
		// be open at once with the same ids.
		static GtkWidget* part(Group_window* win, const char* id) {
			return GTK_WIDGET(gtk_builder_get_object(win->get_builder(), id));
		}
		static void press(Group_window* win, const char* id) {
			gtk_button_clicked(GTK_BUTTON(part(win, id)));
		}
		// The answer is queued before the click, since the chooser is asked for while the click is
		// being handled.
		void import(const std::string& path) {
			responder->answer_path(path);
			click("groups_import");
		}
	};
} // namespace

// The failure goes up to main, whose one catch ends the program with it.
TEST(GroupWindow, ABuilderFileWithoutTheWindowThrowsTheLoadersMessage) {
	try {
		Group_window("/nonexistent/zorel_studio.glade", nullptr);
		ADD_FAILURE() << "the window was built";
	} catch (const zorel_exception& e) {
		const std::string text = e.what();
		// rfind with position 0 can match only at the very start, so this is a test for a prefix.
		// The tests below use the same form where the rest of a message depends on the system.
		EXPECT_EQ(text.rfind("Couldn't load group window: ", 0), 0u) << text;
		EXPECT_NE(text.find("/nonexistent/zorel_studio.glade"), std::string::npos) << text;
	}
}

TEST_F(GroupsPanel, TheListShowsTheCurrentFilesGroupsAndRefillingChangesNothing) {
	start_on();
	GtkTreeView* view = GTK_TREE_VIEW(widget("group_list"));
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Trees", "Walls"}));
	EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 0)), "Names");
	EXPECT_FALSE(gtk_tree_view_get_reorderable(view));
	EXPECT_TRUE(gtk_widget_get_visible(widget("groups_frame")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("builtin_groups")));
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("groups_del")));
	GtkTreeModel* builtins = gtk_combo_box_get_model(GTK_COMBO_BOX(widget("builtin_group")));
	// The rows are numbered 0 to 34. The tests below pick row 22 for class 0 and row 34 for class
	// 14, so a row is not simply its class plus 22.
	EXPECT_EQ(gtk_tree_model_iter_n_children(builtins, nullptr), 35);
	// One store, made once, with its handlers' ids kept on it.
	GtkTreeModel* store = gtk_tree_view_get_model(view);
	// GLib's handler ids are above zero, so a null under one of these keys means that no id was
	// stored for that signal.
	for (const char* key : {"row-inserted", "row-deleted", "row-changed"}) {
		EXPECT_NE(g_object_get_data(G_OBJECT(store), key), nullptr) << key;
	}
	save_screenshot(widget("main_window"), "groups_panel");

	// Another file, then the shapes again: no flag changes, the terrain
	// file has no built-in list, a palette file no groups at all.
	Shape_group_file* shapes_groups = studio->get_cur_groups();
	show_file("u7chunks");
	EXPECT_TRUE(list_names().empty());
	EXPECT_FALSE(gtk_widget_get_visible(widget("builtin_groups")));
	Shape_group_file* chunk_groups = studio->get_cur_groups();
	show_file("demo.pal");
	EXPECT_FALSE(gtk_widget_get_visible(widget("groups_frame")));
	EXPECT_TRUE(list_names().empty());
	show_file("shapes.vga");
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Trees", "Walls"}));
	EXPECT_EQ(gtk_tree_view_get_model(view), store);
	// Refilling the list inserts and deletes rows, which emits the same signals as a user's edit.
	// Clean flags here show that none of those signals was taken for a change to a groups file.
	EXPECT_FALSE(shapes_groups->is_modified());
	EXPECT_FALSE(chunk_groups->is_modified());
	EXPECT_FALSE(studio->groups_modified());
}

TEST_F(GroupsPanel, AddingMirrorsIntoTheFileAndAUsedOrEmptyNameAddsNothing) {
	start_on();
	// The cases build on each other: the second "Rocks" is refused only because the first one was
	// added. After the table the list holds Trees, Walls, Rocks and Doors.
	struct Case {
		const char* name;
		bool        by_return;
		bool        added;
	} cases[]                         = {{"Rocks", false, true},
	                                     {"Walls", false, false},
	                                     {"", false, false},
	                                     {"Doors", true, true},
	                                     {"Rocks", true, false}};
	std::vector<std::string> expected = {"Trees", "Walls"};
	for (const Case& c : cases) {
		gtk_entry_set_text(GTK_ENTRY(widget("groups_new_name")), c.name);
		if (c.by_return) {
			// The handler is called directly with a zeroed event that has just the type and key
			// set. TRUE means the key was consumed and goes no further to the entry.
			GdkEventKey key{};
			key.type   = GDK_KEY_PRESS;
			key.keyval = GDK_KEY_Return;
			EXPECT_TRUE(on_groups_new_name_key_press(widget("groups_new_name"), &key, nullptr));
		} else {
			click("groups_add");
		}
		if (c.added) {
			expected.push_back(c.name);
		}
		EXPECT_EQ(file_names(), expected) << c.name;
		EXPECT_EQ(list_names(), expected) << c.name;
		// The entry is emptied after a refused name as well as after an added one.
		EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("groups_new_name"))), "") << c.name;
	}
	// Other keys go to the entry.
	GdkEventKey key{};
	key.type   = GDK_KEY_PRESS;
	key.keyval = GDK_KEY_a;
	EXPECT_FALSE(on_groups_new_name_key_press(widget("groups_new_name"), &key, nullptr));
	EXPECT_TRUE(groups().is_modified());
	// Saved: the new groups are in the patch file, in list order.
	ASSERT_TRUE(studio->save_groups());
	// A second object reads the archive from disk, so the check covers what was saved and not what
	// is in memory. Index 3 is the last of the four groups.
	Shape_group_file again("shapes.vga.grp");
	ASSERT_EQ(again.size(), 4);
	EXPECT_EQ(again.get(3)->get_name(), "Doors");
}

TEST_F(GroupsPanel, DuplicatingAsksForTheNameAndDropsRepeatedMembers) {
	write_groups({group_object("Mixed", {300, 301, 300, 302})});
	start_on();
	select_row(0);
	// Choice 0 confirms the question and -1 cancels it. The source's own name, an empty name and a
	// cancelled question add nothing, so the count stays at 1 for three cases and then goes to 2
	// and 3.
	struct Case {
		int         choice;
		std::string text;
		bool        added;
	} cases[] = {{0, "Mixed", false},
	             {0, "", false},
	             {-1, "Other", false},
	             {0, "Copy", true},
	             {0, "Copy", true}};
	int count = 1;
	for (const Case& c : cases) {
		responder->answer_text(c.text, c.choice);
		click("groups_duplicate");
		count += c.added;
		ASSERT_EQ(groups().size(), count) << c.text;
		const Question& q = responder->asked().back();
		EXPECT_EQ(q.kind, Question_kind::text);
		EXPECT_EQ(q.text, "Enter name for cloned group:");
		// The offered text is "Mixed" in every round, which also shows that the cursor stays on
		// the source after a clone has been appended.
		EXPECT_EQ(q.initial_text, "Mixed");
	}
	// A clone may take a name another group already has: duplicates are not
	// refused.
	EXPECT_EQ(file_names(), (std::vector<std::string>{"Mixed", "Copy", "Copy"}));
	// Cloning keeps the first 300 and drops the second, so four members become three. The source
	// keeps its repeated member.
	EXPECT_EQ(groups().get(1)->get_members(), (Members{300, 301, 302}));
	EXPECT_EQ(groups().get(0)->get_members(), (Members{300, 301, 300, 302}));
}

TEST_F(GroupsPanel, DeletingAsksAndClosesEveryWindowOfTheGroup) {
	start_on();
	// The windows are opened as Trees, Walls, Trees, so the two to be closed are not neighbours
	// and closing must carry on past the one that stays.
	ASSERT_NE(open_row(0), nullptr);
	ASSERT_NE(open_row(1), nullptr);
	ASSERT_NE(open_row(0), nullptr);
	select_row(0);
	// An answer is an index into the question's buttons, here {"Yes", "No"}, so 1 refuses and 0
	// below confirms.
	responder->answer_choice(1); // No
	click("groups_del");
	EXPECT_EQ(responder->last_question(), "Delete group 'Trees'?");
	EXPECT_EQ(responder->asked().back().buttons, (std::vector<std::string>{"Yes", "No"}));
	EXPECT_EQ(file_names(), (std::vector<std::string>{"Trees", "Walls"}));
	EXPECT_EQ(studio->get_group_windows().size(), 3u);
	responder->answer_choice(0);
	click("groups_del");
	EXPECT_EQ(file_names(), (std::vector<std::string>{"Walls"}));
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Walls"}));
	ASSERT_EQ(studio->get_group_windows().size(), 1u);
	EXPECT_EQ(studio->get_group_windows()[0]->get_group()->get_name(), "Walls");
	EXPECT_TRUE(groups().is_modified());
}

TEST_F(GroupsPanel, ExportWritesOneGroupAndReportsOnlyACommittedFile) {
	write_groups({group_object("abc", {5, 300})});
	start_on();
	select_row(0);
	const std::string path = home.file("abc.grp");
	responder->answer_path(path);
	click("groups_export");
	ASSERT_GE(responder->asked().size(), 2u);
	// A successful export asks twice, first for the path and then with the report, so the chooser
	// is the last question but one.
	const Question& chooser = responder->asked()[responder->asked().size() - 2];
	EXPECT_EQ(chooser.kind, Question_kind::save_file);
	EXPECT_EQ(chooser.text, "Export Group to File");
	EXPECT_EQ(chooser.initial_text, "abc.grp");
	EXPECT_EQ(chooser.filter_name, "Group files (*.grp)");
	EXPECT_EQ(chooser.filter_pattern, "*.grp");
	EXPECT_TRUE(chooser.all_files);
	EXPECT_EQ(chooser.start_folder, get_system_path("<PATCH>"));
	EXPECT_EQ(responder->last_question(), "Group 'abc' exported successfully.");
	// The length 10 is given because the text holds NULs and would otherwise end after "abc".
	// Member 300 is 0x12c, stored as 0x2c 1.
	std::string       expected = make_flex({std::string("abc\0\2\0\5\0\x2c\1", 10)});
	const std::string title    = "Zorel Studio exported group";
	// The exported archive differs from make_flex's only in the title at its start. Replacing as
	// many bytes as the title has, 27, leaves the length and all later offsets as they were.
	expected.replace(0, title.size(), title);
	EXPECT_EQ(read_whole_file(path), expected);

	// A target the writer cannot replace: the error, and the old one stays.
	const std::string blocked = home.file("blocked.grp");
	make_directory(blocked.c_str(), 0755, false);
	// The file inside makes the directory non-empty, so it cannot be replaced by renaming a file
	// over it. Its content is read again afterwards to show that the failed export left it alone.
	write_whole_file(blocked + "/keep", "old");
	responder->answer_path(blocked);
	click("groups_export");
	EXPECT_EQ(responder->last_question().rfind("Error exporting group: ", 0), 0u)
	        << responder->last_question();
	EXPECT_EQ(read_whole_file(blocked + "/keep"), "old");
	responder->answer_path(home.file("no/such/folder/x.grp"));
	click("groups_export");
	EXPECT_EQ(responder->last_question().rfind("Error exporting group: Error opening file", 0), 0u)
	        << responder->last_question();
	// Cancelled: nothing asked beyond the chooser.
	const std::size_t asked = responder->asked().size();
	// No path is queued for this click, so the chooser comes back cancelled.
	click("groups_export");
	EXPECT_EQ(responder->asked().size(), asked + 1);
}

TEST_F(GroupsPanel, ImportSkipsGroupsBeyondTheFileAndNamesEveryCopyFreshly) {
	start_on();
	const std::string file = home.file("three.grp");
	// Four objects, three of them groups: A repeats a member, "broken" has no NUL and is not
	// counted at all, B uses 1023, the highest number allowed for 1024 shapes, and C goes beyond
	// it. That gives two imported and one skipped.
	write_whole_file(file, make_flex({group_object("A", {1, 2, 1}), std::string("broken"),
	                                  group_object("B", {1023}), group_object("C", {5, 2000})}));
	import(file);
	EXPECT_EQ(responder->asked()[responder->asked().size() - 2].text, "Import Groups File");
	EXPECT_EQ(responder->last_question(),
	          "Imported 2 group(s).\nSkipped 1 group(s) with invalid entry "
	          "numbers.\nMaximum entry number for this file is 1023.");
	import(file);
	import(file);
	// The suffix " imported" is added even when the plain name is free; only then does a number
	// follow, starting at 2. The second and third import therefore give "A imported 2" and "A
	// imported 3".
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Trees", "Walls", "A imported", "B imported",
	                                                  "A imported 2", "B imported 2",
	                                                  "A imported 3", "B imported 3"}));
	EXPECT_EQ(groups().get(2)->get_members(), (Members{1, 2}));

	const std::string empty = home.file("empty.grp");
	// A valid archive whose one object is too short to be a group: this is reported as finding
	// nothing, whereas the file below, which is no archive, is an error.
	write_whole_file(empty, make_flex({std::string("xy")}));
	import(empty);
	EXPECT_EQ(responder->last_question(), "No groups found in file.");
	const std::string text = home.file("text.grp");
	write_whole_file(text, "not an archive at all");
	const int before = groups().size();
	import(text);
	EXPECT_EQ(responder->last_question().rfind("Error importing groups: ", 0), 0u)
	        << responder->last_question();
	EXPECT_NE(responder->last_question().find("FLEX"), std::string::npos)
	        << responder->last_question();
	EXPECT_EQ(groups().size(), before);

	// The terrain file has no image file: no limit, so nothing is skipped.
	show_file("u7chunks");
	import(file);
	// C with its member 2000 is now taken too. The names need no number because this file has a
	// groups list of its own, empty until now.
	EXPECT_EQ(responder->last_question(), "Imported 3 group(s).");
	EXPECT_EQ(list_names(), (std::vector<std::string>{"A imported", "B imported", "C imported"}));
}

TEST_F(GroupsPanel, BuiltinGroupsOpenAndCopyUnderFreeNames) {
	start_on();
	// Nothing chosen: nothing happens.
	click("open_builtin_group");
	// Both buttons must cope with a combo box that has no active row, which is its state after the
	// start.
	click("duplicate_builtin_group");
	EXPECT_TRUE(studio->get_group_windows().empty());
	EXPECT_EQ(groups().size(), 2);
	// The last entry: shape class 14.
	gtk_combo_box_set_active(GTK_COMBO_BOX(widget("builtin_group")), 34);
	gchar* label_text =
	        gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget("builtin_group")));
	// The active text is a newly allocated string; it is copied here so that it can be freed and
	// still be used in the names expected below.
	const std::string label = label_text;
	g_free(label_text);
	click("open_builtin_group");
	ASSERT_EQ(studio->get_group_windows().size(), 1u);
	Group_window* win = studio->get_group_windows()[0].get();
	EXPECT_EQ(win->get_group()->get_type(), 14);
	EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(win->get_window())),
	          std::string("Zorel Group:  ") + label);
	click("duplicate_builtin_group");
	click("duplicate_builtin_group");
	// Opening a built-in group adds nothing to the file; only the two copies appear. The second
	// finds "copy" taken and becomes "copy 2".
	EXPECT_EQ(file_names(),
	          (std::vector<std::string>{"Trees", "Walls", label + " copy", label + " copy 2"}));
	EXPECT_EQ(groups().get(2)->get_members(), win->get_group()->get_members());
	EXPECT_EQ(studio->get_group_windows().size(), 1u);
}

TEST_F(GroupsPanel, NpcGroupsNeedTheEngine) {
	start_on();
	Shape_file_info* npcs = studio->get_files()->create("npcs");
	ASSERT_NE(npcs, nullptr);
	Studio_test_access::set_current_file(*studio, npcs);
	// Setting the current file through the test access goes round the file list, so the panel has
	// to be told to fill itself from the new file's groups.
	studio->setup_groups();
	gtk_entry_set_text(GTK_ENTRY(widget("groups_new_name")), "Guards");
	click("groups_add");
	// Adding an NPC group works without the engine; only opening it is refused, with a message and
	// no window.
	ASSERT_EQ(npcs->get_groups()->size(), 1);
	EXPECT_EQ(open_row(0), nullptr);
	EXPECT_EQ(responder->last_question(), "Cannot open NPC groups when not connected to Zorel.");
}

TEST_F(GroupsPanel, AWindowShowsItsGroupAndApplyRenames) {
	start_on();
	Group_window* win = open_row(0);
	ASSERT_NE(win, nullptr);
	EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(win->get_window())),
	          std::string("Zorel Group:  Trees"));
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(part(win, "group_name"))), "Trees");
	EXPECT_TRUE(
	        gtk_widget_is_ancestor(win->get_browser()->get_widget(), part(win, "group_shapes")));
	EXPECT_EQ(chooser(win)->get_layout().entry_count(), 4);
	wait_until([&] { return gtk_widget_get_mapped(win->get_window()); });
	// Being mapped does not mean being drawn, so the main loop gets some time before the picture
	// is taken.
	pump(200);
	save_screenshot(win->get_window(), "group_window");

	gtk_entry_set_text(GTK_ENTRY(part(win, "group_name")), "Forest");
	press(win, "group_apply");
	EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(win->get_window())),
	          std::string("Zorel Group:  Forest"));
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Forest", "Walls"}));
	EXPECT_TRUE(groups().is_modified());
	// An empty name keeps the one there.
	gtk_entry_set_text(GTK_ENTRY(part(win, "group_name")), "");
	// Okay closes the window as well as applying it, and the empty name is passed over, leaving
	// "Forest" from the Apply before.
	press(win, "group_okay");
	EXPECT_TRUE(studio->get_group_windows().empty());
	EXPECT_EQ(file_names(), (std::vector<std::string>{"Forest", "Walls"}));
	ASSERT_TRUE(studio->save_groups());
	Shape_group_file saved("shapes.vga.grp");
	EXPECT_EQ(saved.get(0)->get_name(), "Forest");
}

TEST_F(GroupsPanel, MemberButtonsMoveAndRemoveTheSelectedMember) {
	start_on();
	Group_window* win = open_row(0); // Trees: 300, 301, 302, 310
	ASSERT_NE(win, nullptr);
	Shape_group* grp = win->get_group();
	// The cases run on one group in order. The first five change nothing: a member at either end,
	// or no selection. Then 302 moves up from 2 to 1 and back down to 2, the selection following
	// it, and removing 310 at 3 leaves nothing selected.
	struct Case {
		int         select;
		const char* button;
		Members     members;
		int         selected_after;
	} cases[] = {
	        {0, "group_up", {300, 301, 302, 310}, 0},
	        {3, "group_down", {300, 301, 302, 310}, 3},
	        {-1, "group_up", {300, 301, 302, 310}, -1},
	        {-1, "group_down", {300, 301, 302, 310}, -1},
	        {-1, "group_shape_remove", {300, 301, 302, 310}, -1},
	        {2, "group_up", {300, 302, 301, 310}, 1},
	        {1, "group_down", {300, 301, 302, 310}, 2},
	        {3, "group_shape_remove", {300, 301, 302}, -1},
	};
	for (const Case& c : cases) {
		win->get_browser()->select(c.select);
		press(win, c.button);
		EXPECT_EQ(grp->get_members(), c.members) << c.button << " at " << c.select;
		EXPECT_EQ(win->get_browser()->get_selected(), c.selected_after)
		        << c.button << " at " << c.select;
	}
	// The window was laid out again.
	EXPECT_EQ(chooser(win)->get_layout().entry_count(), 3);
}

TEST_F(GroupsPanel, MemberButtonsFindTheMemberOfAnEntryInEveryLayout) {
	// 2000 is beyond the file and has no picture; 300 is there twice.
	write_groups({group_object("Odd", {2000, 300, 301, 300})});
	start_on();
	Group_window* win = open_row(0);
	ASSERT_NE(win, nullptr);
	Shape_chooser* b   = chooser(win);
	Shape_group*   grp = win->get_group();
	ASSERT_EQ(b->get_layout().entry_count(), 3);
	// The first picture is the second member.
	b->select(0);
	EXPECT_EQ(b->selected_member(), 1);
	// The move is by member, not by picture: 300 changes places with 2000, which has no entry, so
	// the order on screen stays the same while the members change.
	press(win, "group_up");
	EXPECT_EQ(grp->get_members(), (Members{300, 2000, 301, 300}));
	EXPECT_EQ(b->selected_member(), 0);

	// Frames mode: one row of frames per member; the last frame of the
	// second 300 is member 3.
	b->set_frames_mode(true);
	wait_until([&] { return b->get_layout().rows().size() == 3; });
	const auto& rows = b->get_layout().rows();
	ASSERT_EQ(rows.size(), 3u);
	const int last_of_row = b->get_layout().entry_count() - 1;
	b->select(last_of_row);
	EXPECT_EQ(b->selected_member(), 3);
	// The frame number is copied before the move because the group's change lays the window out
	// again and replaces the entries.
	const int frame = b->get_layout().entries()[std::size_t(last_of_row)].frame;
	press(win, "group_up");
	EXPECT_EQ(grp->get_members(), (Members{300, 2000, 300, 301}));
	EXPECT_EQ(b->selected_member(), 2);
	// The same frame of the moved shape stays selected.
	EXPECT_EQ(b->get_layout().entries()[std::size_t(b->get_selected())].frame, frame);
	press(win, "group_shape_remove");
	// The second 300, at position 2, is gone and the first is still there: removal goes by
	// position, not by shape number.
	EXPECT_EQ(grp->get_members(), (Members{300, 2000, 301}));
}

TEST_F(GroupsPanel, CancelRestoresTheMembersExactlyAndKeepsOtherChangesUnsaved) {
	write_groups({group_object("Odd", {300, 301, 300}), group_object("Other", {5})});
	start_on();
	Group_window* win = open_row(0);
	ASSERT_NE(win, nullptr);
	Shape_group* grp = win->get_group();
	EXPECT_FALSE(groups().is_modified());
	// Another group changes while the window is open.
	gtk_entry_set_text(GTK_ENTRY(widget("groups_new_name")), "New");
	// This sets the file's modified flag for a reason that has nothing to do with the open window,
	// so Cancel must not clear it.
	click("groups_add");
	win->get_browser()->select(0);
	press(win, "group_shape_remove");
	gtk_entry_set_text(GTK_ENTRY(part(win, "group_name")), "Renamed");
	press(win, "group_cancel");
	EXPECT_TRUE(studio->get_group_windows().empty());
	// The repeated 300 has to come back as well, so the members cannot be restored by a way that
	// drops duplicates.
	EXPECT_EQ(grp->get_members(), (Members{300, 301, 300}));
	EXPECT_EQ(grp->get_name(), "Odd");
	EXPECT_TRUE(groups().is_modified());
	EXPECT_TRUE(studio->groups_modified());

	// Cancel goes back to the last Apply.
	win = open_row(0);
	ASSERT_NE(win, nullptr);
	win->get_browser()->select(0);
	press(win, "group_down");
	gtk_entry_set_text(GTK_ENTRY(part(win, "group_name")), "Applied");
	press(win, "group_apply");
	win->get_browser()->select(2);
	press(win, "group_shape_remove");
	press(win, "group_cancel");
	// From {300, 301, 300}, moving the first member down gives {301, 300, 300}, which Apply keeps.
	// The removal after it leaves {301, 300} until Cancel brings back the applied three.
	EXPECT_EQ(grp->get_members(), (Members{301, 300, 300}));
	EXPECT_EQ(grp->get_name(), "Applied");
	EXPECT_EQ(list_names()[0], "Applied");

	// Closing through the frame keeps the changes.
	win = open_row(0);
	ASSERT_NE(win, nullptr);
	win->get_browser()->select(0);
	press(win, "group_shape_remove");
	GdkEvent* event = gdk_event_new(GDK_DELETE);
	// TRUE stops GTK from destroying the window itself; the handler has already closed it through
	// the studio. Removing entry 0 of {301, 300, 300} leaves {300, 300}.
	EXPECT_TRUE(on_group_window_delete_event(win->get_window(), event, nullptr));
	gdk_event_free(event);
	EXPECT_TRUE(studio->get_group_windows().empty());
	EXPECT_EQ(grp->get_members(), (Members{300, 300}));
}

TEST_F(GroupsPanel, EveryWindowOfAGroupFollowsItsChangesAndTheFocusCounts) {
	start_on();
	Group_window* first  = open_row(0);
	Group_window* second = open_row(0);
	Group_window* walls  = open_row(1);
	ASSERT_TRUE(first && second && walls);
	// "Add to group..." of the main browser adds the selected shape.
	auto* main = dynamic_cast<Shape_chooser*>(studio->get_browser());
	ASSERT_NE(main, nullptr);
	wait_until([&] { return main->get_layout().entry_count() > 0; });
	main->select(main->get_layout().find_entry(400, true));
	GtkMenu*   menu     = main->create_popup();
	GtkWidget* add_item = nullptr;
	GList*     items    = gtk_container_get_children(GTK_CONTAINER(menu));
	for (GList* it = items; it; it = it->next) {
		const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(it->data));
		if (label && std::string(label) == "Add to group...") {
			add_item = GTK_WIDGET(it->data);
		}
	}
	// The list cells belong to the caller but the menu items belong to the menu, so only the list
	// is freed and add_item stays usable.
	g_list_free(items);
	ASSERT_NE(add_item, nullptr);
	GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(add_item));
	GList*     targets = gtk_container_get_children(GTK_CONTAINER(submenu));
	gtk_menu_item_activate(GTK_MENU_ITEM(targets->data)); // Trees
	g_list_free(targets);
	// Both windows on Trees go from four entries to five without any waiting, so the change lays
	// them out at once; Walls keeps its three.
	EXPECT_EQ(chooser(first)->get_layout().entry_count(), 5);
	EXPECT_EQ(chooser(second)->get_layout().entry_count(), 5);
	EXPECT_EQ(chooser(walls)->get_layout().entry_count(), 3);

	// The keyboard focus in a group window counts as the editor's focus.
	GtkWidget* entry = part(walls, "group_name");
	gtk_widget_grab_focus(entry);
	GdkEvent* focus        = gdk_event_new(GDK_FOCUS_CHANGE);
	focus->focus_change.in = TRUE;
	// Freeing the event also drops a reference on its window, so the event must be given one of
	// its own. Sending the event by hand makes the test independent of whether the window manager
	// grants the focus.
	focus->focus_change.window =
	        GDK_WINDOW(g_object_ref(gtk_widget_get_window(walls->get_window())));
	gtk_widget_send_focus_change(walls->get_window(), focus);
	gdk_event_free(focus);
	EXPECT_TRUE(walls->has_focus());
	EXPECT_TRUE(studio->has_focus());
}

TEST_F(GroupsPanel, OpeningAGameClosesTheWindowsAndEmptiesTheList) {
	start_on();
	ASSERT_NE(open_row(0), nullptr);
	ASSERT_NE(open_row(1), nullptr);
	// The open windows show groups of the game being closed, so they have to go with it, even when
	// the same game is opened again.
	studio->set_game("testgame", "");
	EXPECT_TRUE(studio->get_group_windows().empty());
	EXPECT_TRUE(list_names().empty());
	EXPECT_FALSE(gtk_widget_get_visible(widget("groups_frame")));
	// The new game's groups, fresh from the file.
	show_file("shapes.vga");
	EXPECT_EQ(list_names(), (std::vector<std::string>{"Trees", "Walls"}));
}

TEST_F(GroupsPanel, TerrainGroupWindowsFollowRenumbering) {
	start_on("u7chunks");
	gtk_entry_set_text(GTK_ENTRY(widget("groups_new_name")), "Fields");
	click("groups_add");
	Shape_group* grp = groups().get(0);
	grp->add(0);
	grp->add(1);
	select_row(0);
	// The row is activated by hand because open_row waits for a Shape_chooser, and a terrain
	// group's window has a Chunk_chooser.
	GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
	GtkTreeView* view = GTK_TREE_VIEW(widget("group_list"));
	gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
	gtk_tree_path_free(path);
	ASSERT_EQ(studio->get_group_windows().size(), 1u);
	auto* chunks = dynamic_cast<Chunk_chooser*>(studio->get_group_windows()[0]->get_browser());
	ASSERT_NE(chunks, nullptr);
	ASSERT_TRUE(wait_until([&] { return chunks->get_layout().entry_count() == 2; }));
	// Deleting terrain 0 drops member 0 and moves member 1 down to 0, so {0, 1} becomes {0}, and
	// the open window must show one entry instead of two.
	studio->renumber_groups_delete(0);
	EXPECT_EQ(grp->get_members(), (Members{0}));
	EXPECT_EQ(chunks->get_layout().entry_count(), 1);
}

TEST_F(GroupsPanel, ZoomingLaysOutTheShownBrowserAndEveryGroupWindow) {
	start_on();
	gtk_combo_box_set_active(GTK_COMBO_BOX(widget("builtin_group")), 22); // class 0
	click("open_builtin_group");
	ASSERT_EQ(studio->get_group_windows().size(), 1u);
	Shape_chooser* window_browser = chooser(studio->get_group_windows()[0].get());
	auto*          main           = dynamic_cast<Shape_chooser*>(studio->get_browser());
	ASSERT_TRUE(window_browser && main);
	// Both laid out at their window's width: rows of several pictures.
	const auto shared_rows = [](Shape_chooser* b) {
		// More than 20 entries with over two to a row on average: 30 entries in 14 rows pass, in
		// 15 they do not. A view that has not got its width yet would fail this.
		const auto& layout = b->get_layout();
		return layout.entry_count() > 20 && int(layout.rows().size()) * 2 < layout.entry_count();
	};
	ASSERT_TRUE(
	        wait_until([&] { return shared_rows(window_browser) && shared_rows(main); }, 10000));
	// The heights are taken only after both layouts have settled; otherwise a later change of
	// width could alter them without any zooming.
	const int window_height = window_browser->get_layout().total_height();
	const int main_height   = main->get_layout().total_height();
	// At 200 % the views are half as wide in layout pixels: more rows.
	studio->zoom_up();
	studio->zoom_up();
	EXPECT_GT(window_browser->get_layout().total_height(), window_height);
	EXPECT_GT(main->get_layout().total_height(), main_height);
}
