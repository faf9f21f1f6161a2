// The browser base: popup menu (File... > Save and Revert, "Add to
// group..."), the controls row, the text match, the file chooser and the
// status-text cut.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "tests/mapedit/guikit.h"

namespace {
	// Stands in for a shape file under the popup's File menu: it counts the saves and reverts
	// asked of it, and its flags decide how they end. The group file behind it is a real one, so
	// group items can be tried on it.
	struct Fake_file : Shape_file_info {
		explicit Fake_file(const std::string& groups_path)
		    : Shape_file_info("shapes.vga", "<STATIC>/shapes.vga",
		                      std::make_unique<Shape_group_file>(groups_path), nullptr) {}
		// The count goes up before the throw, so a failed save is counted too.
		void flush() override {
			flushes++;
			if (fail_flush) {
				throw zorel_exception("Error writing 'shapes.vga'");
			}
		}
		// False means that the file has no way to revert. The browser then tells the user so and
		// does not reload.
		bool revert() override {
			reverts++;
			return can_revert;
		}
		bool fail_flush = false, can_revert = false;
		int  flushes = 0, reverts = 0;
	};

	// Makes the abstract browser usable and records which of its virtual methods the menu and the
	// controls call, with their arguments, so that the tests need no drawing.
	struct Test_browser : Object_browser {
		using Object_browser::Object_browser;
		void render() override { renders++; }
		void show(int, int, int, int) override {}
		void load() override { loads++; }
		// The id is the selected index plus 100, so a test can tell which of the two was stored:
		// index 0 gives 100. With a negative index nothing is selected and the id is -1.
		int  get_selected_id() override { return selected >= 0 ? 100 + selected : -1; }
		// Text and direction are joined into one string: "wall" gives "wall1" forwards and
		// "wall-1" backwards.
		void search(const char* text, int dir) override {
			searches.push_back(text + std::to_string(dir));
		}
		void locate(bool up) override { locates.push_back(up); }
		void move(bool up) override { moves.push_back(up); }
		void set_selected(int s) { selected = s; }

		int                      renders = 0, loads = 0;
		std::vector<std::string> searches;
		std::vector<bool>        locates, moves;
	};

	// The labels of a menu's items, in order.
	std::vector<std::string> labels(GtkWidget* menu) {
		// GTK allocates a new list for the children but keeps the widgets, so only the list is
		// freed. An item without a label gives an empty string, as a std::string cannot be built
		// from null.
		std::vector<std::string> out;
		GList*                   kids = gtk_container_get_children(GTK_CONTAINER(menu));
		for (GList* k = kids; k; k = k->next) {
			out.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(k->data)) ?: "");
		}
		g_list_free(kids);
		return out;
	}

	// Gives null when no item has the label, and the last one when several do.
	GtkWidget* item(GtkWidget* menu, const std::string& label) {
		GList*     kids  = gtk_container_get_children(GTK_CONTAINER(menu));
		GtkWidget* found = nullptr;
		for (GList* k = kids; k; k = k->next) {
			const char* l = gtk_menu_item_get_label(GTK_MENU_ITEM(k->data));
			if (l && label == l) {
				found = GTK_WIDGET(k->data);
			}
		}
		g_list_free(kids);
		return found;
	}

	// Null stands both for a missing item and for an item without a submenu, so callers that go on
	// to use the result assert it first.
	GtkWidget* submenu(GtkWidget* menu, const std::string& label) {
		GtkWidget* i = item(menu, label);
		return i ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(i)) : nullptr;
	}
} // namespace

class ObjectBrowser : public Studio_test {
protected:
	void SetUp() override {
		Studio_test::SetUp();
		// A skip in the base SetUp only returns from that function, so without this test start()
		// would still run.
		if (!IsSkipped()) {
			start();
		}
	}
	// The order of these three members matters: the file is built from a path in the folder and
	// the reference is taken from the file. Destruction runs the other way, so the folder goes
	// last.
	Temp_dir          dir;
	Fake_file         file{dir.file("groups")};
	Shape_group_file& groups = *file.get_groups();
};

TEST_F(ObjectBrowser, AddToGroupFollowsTheOneGroupRule) {
	Test_browser main_browser(nullptr, &file);
	main_browser.set_selected(2);
	EXPECT_EQ(labels(GTK_WIDGET(main_browser.create_popup())),
	          (std::vector<std::string>{"File..."}));
	// Inserting at -1 appends, which is why "Doors" later follows "Walls" and is group 1.
	groups.insert(-1, std::make_unique<Shape_group>("Walls", &groups));
	EXPECT_EQ(labels(GTK_WIDGET(main_browser.create_popup())),
	          (std::vector<std::string>{"File...", "Add to group..."}));
	Shape_group* walls = groups.get(0);
	// This browser shows the group "Walls" itself. A group is no target for its own members, so
	// while it is the only group the item is left out.
	Test_browser in_walls(walls, &file);
	in_walls.set_selected(0);
	EXPECT_EQ(labels(GTK_WIDGET(in_walls.create_popup())), (std::vector<std::string>{"File..."}));

	groups.insert(-1, std::make_unique<Shape_group>("Doors", &groups));
	EXPECT_EQ(labels(submenu(GTK_WIDGET(main_browser.create_popup()), "Add to group...")),
	          (std::vector<std::string>{"Walls", "Doors"}));
	// The submenu belongs to the latest popup of in_walls and would die with it, so no other popup
	// of that browser is made before the clicks below.
	GtkWidget* sub = submenu(GTK_WIDGET(in_walls.create_popup()), "Add to group...");
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(labels(sub), (std::vector<std::string>{"Doors"}));

	// Adding the selected id; a second add of the same id changes nothing.
	gtk_menu_item_activate(GTK_MENU_ITEM(item(sub, "Doors")));
	gtk_menu_item_activate(GTK_MENU_ITEM(item(sub, "Doors")));
	Shape_group* doors = groups.get(1);
	ASSERT_EQ(doors->size(), 1);
	// What is stored is the id, 100, and not the selected index 0.
	EXPECT_EQ((*doors)[0], 100);

	// Nothing selected: no group item.
	main_browser.set_selected(-1);
	EXPECT_EQ(labels(GTK_WIDGET(main_browser.create_popup())),
	          (std::vector<std::string>{"File..."}));
}

TEST_F(ObjectBrowser, PopupIsRebuiltAndTheOldOneDestroyed) {
	Test_browser b(nullptr, &file);
	GtkMenu*     first = b.create_popup();
	gpointer     watch = first;
	// GObject sets the watched pointer to null when the menu is disposed. The check can thus see
	// the destruction without reading through the old pointer.
	g_object_add_weak_pointer(G_OBJECT(first), &watch);
	GtkMenu* second = b.create_popup();
	EXPECT_EQ(watch, nullptr);
	EXPECT_EQ(b.get_popup(), second);
}

// Destroyed is not enough: the browser's own references go too, so that
// its panel and popup are freed with it.
TEST_F(ObjectBrowser, PanelAndPopupAreFreedWithTheBrowser) {
	// Static, so that the lambdas can use it without a capture, which the C callback could not
	// take. It is set again on the next line because the initializer runs just once, even when the
	// test is repeated in one process.
	static int freed = 0;
	freed            = 0;
	// The data's destroy function runs when the object is finalized, that is when its last
	// reference goes. A weak pointer would already be cleared at disposal and would miss a leaked
	// reference.
	const auto count = [](GObject* object) {
		g_object_set_data_full(object, "zorel-test-freed", &freed,
		                       [](gpointer n) { ++*static_cast<int*>(n); });
	};
	{
		Test_browser b(nullptr, &file);
		b.set_widget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
		count(G_OBJECT(b.get_widget()));
		count(G_OBJECT(b.create_popup()));
		// A rebuilt popup frees the one before.
		count(G_OBJECT(b.create_popup()));
		// Just the first popup is gone by now; the panel and the second popup still live with the
		// browser.
		EXPECT_EQ(freed, 1);
	}
	// Leaving the block destroys the browser, which adds the panel and the second popup to the one
	// counted before.
	EXPECT_EQ(freed, 3);
}

TEST_F(ObjectBrowser, SaveReportsItsErrorAndRevertAsksFirst) {
	Test_browser b(nullptr, &file);
	// The same submenu serves the whole test, since no later step builds another popup.
	GtkWidget*   files = submenu(GTK_WIDGET(b.create_popup()), "File...");
	ASSERT_NE(files, nullptr);
	file.fail_flush = true;
	// The exception from flush has to end in a message to the user and must not leave the signal
	// handler, as GTK's C code cannot pass it on.
	gtk_menu_item_activate(GTK_MENU_ITEM(item(files, "Save")));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Error writing 'shapes.vga'");

	// Answers are queued before the click, because the prompt is opened and answered while the
	// item is being activated.
	responder->answer_choice(1); // No
	gtk_menu_item_activate(GTK_MENU_ITEM(item(files, "Revert")));
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[1].text, "Okay to throw away any changes to 'shapes.vga'?");
	EXPECT_EQ(responder->asked()[1].buttons, (std::vector<std::string>{"Yes", "No"}));
	EXPECT_EQ(file.reverts, 0);

	responder->answer_choice(0);
	gtk_menu_item_activate(GTK_MENU_ITEM(item(files, "Revert")));
	EXPECT_EQ(file.reverts, 1);
	// The four are the save error, the prompt answered No, the prompt answered Yes and the message
	// that follows the failed revert.
	ASSERT_EQ(responder->asked().size(), 4u);
	EXPECT_EQ(responder->asked()[3].text, "Revert not yet implemented for this file");
	EXPECT_EQ(b.loads, 0);

	file.can_revert = true;
	responder->answer_choice(0);
	gtk_menu_item_activate(GTK_MENU_ITEM(item(files, "Revert")));
	// After a revert that worked the browser loads again and draws once, so that it does not go on
	// showing the old data.
	EXPECT_EQ(b.loads, 1);
	EXPECT_EQ(b.renders, 1);
}

TEST_F(ObjectBrowser, ControlsCallTheBrowser) {
	Test_browser b(nullptr, &file);
	GtkWidget*   row    = b.create_controls(browser_find | browser_locate | browser_locate_quality |
	                                        browser_locate_frame | browser_move);
	GtkWidget*   window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	// The key event below needs the entry's GDK window, which exists only once the entry is
	// realized inside a shown toplevel.
	gtk_container_add(GTK_CONTAINER(window), row);
	gtk_widget_show_all(window);
	pump(50);
	ASSERT_NE(b.get_find_text(), nullptr);
	ASSERT_NE(b.get_loc_q(), nullptr);
	ASSERT_NE(b.get_loc_f(), nullptr);
	gtk_entry_set_text(GTK_ENTRY(b.get_find_text()), "wall");
	GdkEvent* key    = gdk_event_new(GDK_KEY_PRESS);
	key->key.keyval  = GDK_KEY_Return;
	// gdk_event_free drops a reference to the event's window, so the event must be given one of
	// its own.
	key->key.window  = GDK_WINDOW(g_object_ref(gtk_widget_get_window(b.get_find_text())));
	gboolean handled = FALSE;
	g_signal_emit_by_name(b.get_find_text(), "key-press-event", key, &handled);
	EXPECT_TRUE(handled);
	key->key.keyval = GDK_KEY_a;
	g_signal_emit_by_name(b.get_find_text(), "key-press-event", key, &handled);
	gdk_event_free(key);
	// The letter key may have changed the entry, so the text is set again for the button clicks
	// below. The letter itself started no search: the list holds just the one from Return.
	gtk_entry_set_text(GTK_ENTRY(b.get_find_text()), "wall");
	EXPECT_EQ(b.searches, (std::vector<std::string>{"wall1"}));

	// Every arrow button, in the order they are packed.
	std::vector<GtkWidget*>         buttons;
	// A std::function, because the lambda calls itself. Buttons are tested first, since a
	// GtkButton is a container too and would otherwise be walked into.
	std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
		if (GTK_IS_BUTTON(w)) {
			buttons.push_back(w);
		} else if (GTK_IS_CONTAINER(w)) {
			GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
			for (GList* k = kids; k; k = k->next) {
				walk(GTK_WIDGET(k->data));
			}
			g_list_free(kids);
		}
	};
	walk(row);
	// Find, locate and move bring two buttons each. The quality and frame flags add none.
	ASSERT_EQ(buttons.size(), 6u);
	for (GtkWidget* button : buttons) {
		gtk_button_clicked(GTK_BUTTON(button));
	}
	// The first entry is still the search from the Return key; the buttons add one forwards and
	// one backwards.
	EXPECT_EQ(b.searches, (std::vector<std::string>{"wall1", "wall1", "wall-1"}));
	EXPECT_EQ(b.locates, (std::vector<bool>{false, true}));
	EXPECT_EQ(b.moves, (std::vector<bool>{false, true}));
	gtk_widget_destroy(window);
}

TEST(ContainsIgnoreCase, Table) {
	const struct {
		const char *hay, *needle;
		bool        found;
	} cases[] = {{"Stone Wall", "wall", true}, {"Stone Wall", "STONE W", true},
	             {"Stone Wall", "", false},    {"", "a", false},
	             {"Stone", "stones", false},   {"caf\xc3\xa9", "CAF", true}};
	// An empty needle is found nowhere, unlike with std::string::find, and a letter outside ASCII
	// in the text does not disturb the match before it.
	for (const auto& c : cases) {
		EXPECT_EQ(contains_ignore_case(c.hay, c.needle), c.found) << c.hay << " / " << c.needle;
	}
}

TEST(StatusText, CutAt149BytesOnACharacterBoundary) {
	const std::string e_acute = "\xc3\xa9";
	const struct {
		std::string text;
		std::size_t length;
	} cases[] = {{std::string(149, 'a'), 149},
	             {std::string(150, 'a'), 149},
	             {std::string(148, 'a') + e_acute, 148}, // the two-byte letter would end at 150
	             {std::string(147, 'a') + e_acute + "b", 149},
	             {std::string(146, 'a') + "\xe2\x82\xac" + "b", 149},
	             {std::string(147, 'a') + "\xe2\x82\xac", 147}};
	// A character that would pass byte 149 is dropped whole: 147 letters and a three-byte sign
	// would need 150 bytes, so 147 are left. With 146 letters the sign ends exactly at 149 and
	// stays.
	for (const auto& c : cases) {
		const std::string cut = cut_status_text(c.text);
		EXPECT_EQ(cut.size(), c.length);
		// The length alone would not show a character cut in half.
		EXPECT_TRUE(g_utf8_validate(cut.data(), gssize(cut.size()), nullptr));
	}
}

TEST_F(ObjectBrowser, FileChooserGoesThroughTheResponder) {
	add_system_path("<PATCH>", dir.path());
	static std::string chosen;
	chosen.clear();
	Answer yes;
	yes.choice = 0;
	yes.path   = dir.file("out.shp");
	responder->answer(yes);
	run_file_chooser(
	        "Export frame", "<PATCH>", "Shape files", {"*.shp", "*.SHP"},
	        GTK_FILE_CHOOSER_ACTION_SAVE, [](const char* name, void*) { chosen = name; }, nullptr);
	ASSERT_EQ(responder->asked().size(), 1u);
	const Question& q = responder->asked()[0];
	EXPECT_EQ(q.kind, Question_kind::save_file);
	EXPECT_EQ(q.text, "Export frame");
	EXPECT_EQ(q.start_folder, dir.path());
	EXPECT_EQ(q.filter_name, "Shape files");
	// The patterns are joined with a semicolon in the order given.
	EXPECT_EQ(q.filter_pattern, "*.shp;*.SHP");
	EXPECT_EQ(chosen, dir.file("out.shp"));

	chosen.clear();
	// No answer is queued this time. The callback is then not called, an unknown alias gives an
	// empty start folder, and an empty pattern list gives an empty filter.
	run_file_chooser(
	        "Import", "<NOSUCHALIAS>", nullptr, {}, GTK_FILE_CHOOSER_ACTION_OPEN,
	        [](const char* name, void*) { chosen = name; }, nullptr);
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[1].kind, Question_kind::open_file);
	EXPECT_EQ(responder->asked()[1].start_folder, "");
	EXPECT_EQ(responder->asked()[1].filter_pattern, "");
	EXPECT_EQ(chosen, ""); // cancelled
}
