// The usecode browser in a real window: the file it starts at, the rows it
// lists for each kind, how the modal chooser ends, and sorting.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/utils.h"
#include "tests/mapedit/guikit.h"
#include "usecode/ucsymtbl.h"

namespace {

	// Kinds 1, 4 (with members), 6 and 7, an empty name and a value of
	// more than five hexadecimal digits.
	void write_table(const std::string& path) {
		Usecode_symbol_table table;
		table.add_sym(std::make_unique<Usecode_symbol>("utilfn", 1, 0x80));
		// The class carries the value 0 and a member function. The browser is expected to list the
		// class itself but not the member.
		auto cls = std::make_unique<Usecode_class_symbol>("Chest", 0);
		cls->add_sym(std::make_unique<Usecode_symbol>("open", 1, 0x900));
		table.add_sym(std::move(cls));
		table.add_sym(std::make_unique<Usecode_symbol>("shapefn", 6, 0x401, 0x401));
		// A symbol without a name must not appear in the list, even while the shape functions are
		// shown.
		table.add_sym(std::make_unique<Usecode_symbol>("", 6, 0x402, 0x402));
		// Values are shown with at least five digits, so 0x80 becomes 00080H. This one has seven
		// and must come out in full, as 1234567H.
		table.add_sym(std::make_unique<Usecode_symbol>("objfn", 7, 0x1234567));
		std::ofstream out(path, std::ios::binary);
		table.write(out);
	}

	using Row = std::vector<std::string>;

	// Reads the three text columns from the view's model in the model's own order, so the result
	// also reflects the current sorting.
	std::vector<Row> rows_of(GtkWidget* view) {
		GtkTreeModel*    model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
		std::vector<Row> rows;
		GtkTreeIter      iter;
		for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
		     ok      = gtk_tree_model_iter_next(model, &iter)) {
			Row row;
			for (int col = 0; col < 3; ++col) {
				gchar* text = nullptr;
				gtk_tree_model_get(model, &iter, col, &text, -1);
				// An unset cell yields a null pointer, which a std::string must not be built from.
				row.push_back(text ? text : "");
				// The model hands out a newly allocated copy of each string, which the caller has
				// to free.
				g_free(text);
			}
			rows.push_back(row);
		}
		return rows;
	}

	// Runs action once the chooser waits, from inside its modal loop.
	void while_waiting(std::function<void()> action) {
		// The action lives on the heap because this function returns before the timer fires. The
		// callback deletes it after the single run and then removes the source, so it is neither
		// leaked nor called twice.
		auto* held = new std::function<void()>(std::move(action));
		g_timeout_add(
		        30,
		        [](gpointer data) -> gboolean {
			        auto* f = static_cast<std::function<void()>*>(data);
			        (*f)();
			        delete f;
			        return G_SOURCE_REMOVE;
		        },
		        held);
	}

	class Usecode_browser_test : public Studio_test {
	protected:
		void SetUp() override {
			Studio_test::SetUp();
			// A skip in the base class only leaves its own SetUp, so this one has to check for it
			// before going on.
			if (IsSkipped()) {
				return;
			}
			make_directory(home.file("patch").c_str(), 0755, true);
			make_directory(home.file("static").c_str(), 0755, true);
			// The browser looks for its file through these paths, so they point into the test's
			// own home folder. They are global to the process, and TearDown clears them again for
			// the tests that follow.
			add_system_path("<PATCH>", home.file("patch"));
			add_system_path("<STATIC>", home.file("static"));
		}
		void TearDown() override {
			Studio_test::TearDown();
			clear_system_path("<PATCH>");
			clear_system_path("<STATIC>");
		}
		// The timer must be armed first, because choose_usecode blocks in its modal loop until the
		// dialog ends. The action therefore has to end the dialog itself, or the call does not
		// return.
		std::string choose(std::function<void()> action) {
			while_waiting(std::move(action));
			return studio->choose_usecode(true);
		}
		void select_row(int index) {
			GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
			gtk_tree_selection_select_path(
			        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("usecodes_treeview"))), path);
			gtk_tree_path_free(path);
		}
	};

} // namespace

TEST_F(Usecode_browser_test, WithoutAUsecodeFileTheEntryIsEmptyAndOpeningFails) {
	start();
	const std::string choice =
	        choose([&] { gtk_button_clicked(GTK_BUTTON(widget("usecodes_cancel"))); });
	EXPECT_EQ(choice, "");
	ASSERT_EQ(responder->asked().size(), 1u);
	// The single question came from the attempt to open the empty name; cancelling the chooser
	// adds none.
	EXPECT_EQ(responder->asked()[0].text, "Error opening ''.");
	EXPECT_EQ(responder->asked()[0].detail, "Error opening file ");
	EXPECT_STREQ(studio->get_text_entry("usecodes_file"), "");
	EXPECT_TRUE(rows_of(widget("usecodes_treeview")).empty());
}

TEST_F(Usecode_browser_test, TheFirstCallListsShapeAndObjectFunctions) {
	write_table(home.file("static/usecode"));
	start();
	bool             toggles[4]   = {};
	bool             sensitive[3] = {};
	std::vector<Row> rows;
	std::string      printed;
	std::string      choice;
	{
		// Only the chooser's own output is captured: failures print outside.
		Fd_capture out(1);
		// Inside the modal loop the state is only recorded and the checks follow after it. A
		// failed check would otherwise print into the captured output.
		choice  = choose([&] {
            toggles[0]   = studio->get_toggle("view_uc_functions");
            toggles[1]   = studio->get_toggle("view_uc_classes");
            toggles[2]   = studio->get_toggle("view_uc_shapes");
            toggles[3]   = studio->get_toggle("view_uc_objects");
            sensitive[0] = gtk_widget_get_sensitive(widget("view_uc_functions"));
            sensitive[1] = gtk_widget_get_sensitive(widget("view_uc_classes"));
            sensitive[2] = gtk_widget_get_sensitive(widget("view_uc_shapes"));
            rows         = rows_of(widget("usecodes_treeview"));
            // Laid out before it paints itself.
            wait_until([&] { return gtk_widget_get_mapped(widget("usecodes_dialog")); });
            pump(100);
            save_screenshot(widget("usecodes_dialog"), "usecodes_dialog");
            // Activating the row under the cursor (a double click) chooses it.
            GtkTreeView* view = GTK_TREE_VIEW(widget("usecodes_treeview"));
            // Row 1 is shapefn, the second of the two rows listed, and so differs from the first
            // row that a wrong default might choose.
            GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
            gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
            gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
            gtk_tree_path_free(path);
        });
		printed = out.text();
	}
	EXPECT_FALSE(toggles[0]);
	EXPECT_FALSE(toggles[1]);
	EXPECT_TRUE(toggles[2]);
	EXPECT_TRUE(toggles[3]);
	EXPECT_FALSE(sensitive[0]);
	EXPECT_FALSE(sensitive[1]);
	EXPECT_TRUE(sensitive[2]);
	// Only kinds 6 and 7 are switched on, so utilfn and Chest are missing, and the rows come
	// sorted by name.
	const std::vector<Row> expected = {{"objfn", "1234567H", "Object"},
	                                   {"shapefn", "00401H", "Shape"}};
	EXPECT_EQ(rows, expected);
	EXPECT_EQ(choice, "shapefn");
	EXPECT_NE(printed.find("selected row is: shapefn\n"), std::string::npos) << printed;
	EXPECT_STREQ(studio->get_text_entry("usecodes_file"), home.file("static/usecode").c_str());
	EXPECT_TRUE(responder->asked().empty());
	// Later calls keep the list.
	select_row(0);
	// The second call neither refills the list nor clears the selection, so the row selected
	// beforehand is the one that OK returns.
	EXPECT_EQ(choose([&] { gtk_button_clicked(GTK_BUTTON(widget("usecodes_ok"))); }), "objfn");
}

TEST_F(Usecode_browser_test, OkWithoutARowCancelAndClosingChooseNothing) {
	write_table(home.file("patch/usecode"));
	start();
	struct Case {
		const char*           name;
		std::function<void()> end;
	} cases[] = {
	        {"OK without a row", [&] { gtk_button_clicked(GTK_BUTTON(widget("usecodes_ok"))); }},
	        {"Cancel after a selection",
	         [&] {
		         select_row(0);
		         gtk_button_clicked(GTK_BUTTON(widget("usecodes_cancel")));
	         }},
	        {"closed by the window manager",
	         [&] {
		         select_row(0);
		         // A close request from the window manager reaches GTK as a delete event, so one
		         // is built by hand and dispatched from inside the modal loop.
		         GdkEvent* event = gdk_event_new(GDK_DELETE);
		         // Freeing the event also releases its window, so the event needs a reference of
		         // its own or the dialog's window would lose one too many.
		         event->any.window =
		                 GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget("usecodes_dialog"))));
		         gtk_main_do_event(event);
		         gdk_event_free(event);
	         }},
	};
	for (Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The selection outlives a call, so it is cleared before each case. A row left over would
		// make the case of OK without a row return its name.
		gtk_tree_selection_unselect_all(
		        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("usecodes_treeview"))));
		EXPECT_EQ(choose(c.end), "");
		EXPECT_FALSE(gtk_widget_get_visible(widget("usecodes_dialog")));
	}
	EXPECT_TRUE(responder->asked().empty());
}

TEST_F(Usecode_browser_test, TogglesRefillAndColumnsSort) {
	write_table(home.file("patch/usecode"));
	start();
	std::vector<Row> by_name, by_number;
	choose([&] {
		// The greyed toggles still work when set; they refill the list.
		studio->set_toggle("view_uc_functions", true);
		// With this all four kinds are listed. Setting a toggle refills the list before the call
		// returns, so the rows can be read straight away.
		studio->set_toggle("view_uc_classes", true);
		by_name = rows_of(widget("usecodes_treeview"));
		// Clicking the header of column 1 sorts by the value, which moves utilfn with 00080H from
		// the last place to the second.
		gtk_tree_view_column_clicked(
		        gtk_tree_view_get_column(GTK_TREE_VIEW(widget("usecodes_treeview")), 1));
		by_number = rows_of(widget("usecodes_treeview"));
		gtk_button_clicked(GTK_BUTTON(widget("usecodes_cancel")));
	});
	const std::vector<Row> names = {{"Chest", "00000H", "Class"},
	                                {"objfn", "1234567H", "Object"},
	                                {"shapefn", "00401H", "Shape"},
	                                {"utilfn", "00080H", "Utility"}};
	EXPECT_EQ(by_name, names);
	const std::vector<Row> numbers = {{"Chest", "00000H", "Class"},
	                                  {"utilfn", "00080H", "Utility"},
	                                  {"shapefn", "00401H", "Shape"},
	                                  {"objfn", "1234567H", "Object"}};
	EXPECT_EQ(by_number, numbers);
}
