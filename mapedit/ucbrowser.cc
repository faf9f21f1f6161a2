/*
 * Lets the user pick a usecode function from the symbol table of a usecode file. choose_usecode()
 * builds the browser on first use, shows its dialog and runs the GTK main loop until the dialog is
 * hidden. Meanwhile the signal handlers find the browser through the "user_data" of their toplevel
 * widget and pass events on to fill(), accept() or cancel(). The last two store the result and
 * hide the dialog, which lets choose_usecode() return the name; get_chosen_usecode_number() gives
 * the number that goes with it.
 */
#include "mapedit/ucbrowser.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"
#include "usecode/ucsymtbl.h"

namespace {

	// The order is shared with the column types of the store and with the titles in the
	// constructor; column_count must stay last.
	enum { name_column, number_column, type_column, column_count };

	// The type text of a listed kind, null for a kind not listed (or not
	// wanted by the toggles).
	const char* listed_type(int kind, const bool wanted[4]) {
		// The slots of wanted go by position: functions, classes, shapes, objects. fill() builds
		// its array in the same order.
		switch (kind) {
		case Usecode_symbol::utility_function:
			return wanted[0] ? "Utility" : nullptr;
		case Usecode_symbol::class_symbol:
			return wanted[1] ? "Class" : nullptr;
		case Usecode_symbol::shape_function:
			return wanted[2] ? "Shape" : nullptr;
		case Usecode_symbol::object_function:
			return wanted[3] ? "Object" : nullptr;
		default:
			return nullptr;
		}
	}

	std::string default_usecode_file() {
		for (const char* alias : {"<PATCH>/usecode", "<STATIC>/usecode"}) {
			const std::string path = get_system_path(alias);
			if (file_exists(path)) {
				return path;
			}
		}
		return std::string();
	}

	// Null until the constructor has set "user_data" and again once the destructor has cleared it,
	// so callers must test the result.
	Usecode_browser* browser_of(GtkWidget* widget) {
		GtkWidget* top = gtk_widget_get_toplevel(widget);
		return static_cast<Usecode_browser*>(g_object_get_data(G_OBJECT(top), "user_data"));
	}

} // namespace

Usecode_browser::Usecode_browser(ZorelStudio& s)
    : studio(s),
      // Held, so that they outlive a destroyed dialog until this browser goes.
      dialog(GTK_WIDGET(g_object_ref(s.get_widget("usecodes_dialog")))),
      view(GTK_WIDGET(g_object_ref(s.get_widget("usecodes_treeview")))),
      store(gtk_tree_store_new(column_count, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING)) {
	g_object_set_data(G_OBJECT(dialog.get()), "user_data", this);
	studio.set_entry("usecodes_file", default_usecode_file().c_str(), true);
	gtk_tree_view_set_model(GTK_TREE_VIEW(view.get()), GTK_TREE_MODEL(store.get()));
	static const char* const titles[column_count] = {"Name", "Number", "Type"};
	for (int col = 0; col < column_count; ++col) {
		GtkCellRenderer*   renderer = gtk_cell_renderer_text_new();
		GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(titles[col], renderer,
		                                                                     "text", col, nullptr);
		// Makes a click on the header sort by this column.
		gtk_tree_view_column_set_sort_column_id(column, col);
		gtk_tree_view_append_column(GTK_TREE_VIEW(view.get()), column);
		// One function serves all columns, since each holds text; the column number travels to it
		// inside the user pointer.
		gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store.get()), col, usecode_sort_func,
		                                GINT_TO_POINTER(col), nullptr);
	}
	gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view.get()), TRUE);
	gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store.get()), name_column,
	                                     GTK_SORT_ASCENDING);
	gtk_widget_show(view.get());
}

Usecode_browser::~Usecode_browser() {
	// The view is detached and the back pointer cleared before the dialog goes, so a signal sent
	// during the destruction finds no browser. The held references keep both widgets valid until
	// the members are released.
	gtk_tree_view_set_model(GTK_TREE_VIEW(view.get()), nullptr);
	g_object_set_data(G_OBJECT(dialog.get()), "user_data", nullptr);
	gtk_widget_destroy(dialog.get());
}

void Usecode_browser::fill() {
	const std::string             path = studio.get_text_entry("usecodes_file");
	std::unique_ptr<std::istream> in;
	try {
		in = open_input_stream(path.c_str());
	} catch (const file_exception& e) {
		alert_failure("Error opening '" + path + "'.", e);
		return;
	}
	if (!in->good()) {
		alert("Error reading '%s'.", path.c_str());
		return;
	}
	Usecode_symbol_table table;
	// A file of another format leaves the old list standing, without a message.
	if (!Usecode_symbol_table::is_symbol_table(*in)) {
		return;
	}
	// A damaged table lists what was read before the fault.
	table.read(*in);
	// The old rows go only now, after every early return, so a failed attempt does not empty the
	// list.
	gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(view.get())));
	gtk_tree_store_clear(store.get());
	const bool wanted[4] = {
	        studio.get_toggle("view_uc_functions"), studio.get_toggle("view_uc_classes"),
	        studio.get_toggle("view_uc_shapes"), studio.get_toggle("view_uc_objects")};
	for (const auto& sym : table.get_symbols()) {
		const char* type = listed_type(sym->get_kind(), wanted);
		// Symbols without a name are left out, as are kinds that are not listed or are switched
		// off.
		if (sym->get_name().empty() || !type) {
			continue;
		}
		char number[20];
		// At least five hex digits, so 0x401 reads "00401H". The leading zeros give numbers of up
		// to five digits the same length, which matters because this column is sorted as text.
		std::snprintf(number, sizeof number, "%05xH", static_cast<unsigned>(sym->get_val()));
		GtkTreeIter iter;
		gtk_tree_store_append(store.get(), &iter, nullptr);
		// The store copies the strings, so the local buffer and the symbol table may go
		// afterwards. The -1 ends the argument list.
		gtk_tree_store_set(store.get(), &iter, name_column, sym->get_name().c_str(), number_column,
		                   number, type_column, type, -1);
	}
}

void Usecode_browser::accept() {
	// Cleared first, so that accepting without a selected row gives an empty choice and -1 rather
	// than the previous result.
	choice.clear();
	choice_number       = -1;
	GtkTreeModel* model = nullptr;
	GtkTreeIter   iter;
	if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view.get())),
	                                    &model, &iter)) {
		gchar* name_text   = nullptr;
		gchar* number_text = nullptr;
		gtk_tree_model_get(model, &iter, name_column, &name_text, number_column, &number_text, -1);
		const std::string name   = take_text(name_text);
		const std::string number = take_text(number_text);
		choice                   = !name.empty() ? name : number;
		// The number column reads "%05xH".
		choice_number =
		        !number.empty() ? static_cast<int>(std::strtoul(number.c_str(), nullptr, 16)) : -1;
		std::cout << "selected row is: " << choice << std::endl;
	}
	// Hiding the dialog is what ends the loop in choose_usecode().
	gtk_widget_hide(dialog.get());
}

void Usecode_browser::cancel() {
	choice.clear();
	choice_number = -1;
	gtk_widget_hide(dialog.get());
}

gint usecode_sort_func(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer user) {
	const int column = GPOINTER_TO_INT(user);
	gchar*    got_a  = nullptr;
	gchar*    got_b  = nullptr;
	gtk_tree_model_get(model, a, column, &got_a, -1);
	gtk_tree_model_get(model, b, column, &got_b, -1);
	// gtk_tree_model_get() hands out new copies of the text, hence the owning pointers.
	const Gchar_ptr text_a(got_a), text_b(got_b);
	if (text_a && text_b) {
		return g_utf8_collate(text_a.get(), text_b.get());
	}
	return text_a ? 1 : text_b ? -1 : 0;
}

// Runs like a modal call although it returns to the main loop in between. The returned text
// belongs to the browser and holds only until the next accept() or cancel(), so a caller that
// keeps it must copy it.
const char* ZorelStudio::choose_usecode(bool restrict_kinds) {
	if (!usecode_browser) {
		// The toggles are set before the dialog knows its browser, so that
		// their signals do not fill the list three times.
		set_toggle("view_uc_functions", !restrict_kinds, !restrict_kinds);
		set_toggle("view_uc_classes", !restrict_kinds, !restrict_kinds);
		set_toggle("view_uc_shapes", true, true);
		set_toggle("view_uc_objects", true, true);
		usecode_browser = std::make_unique<Usecode_browser>(*this);
		// The toggles sent their signals before there was a browser to hear them, so the first
		// listing is asked for here.
		usecode_browser->fill();
	}
	// A destroyed dialog is hidden as well, which ends the wait.
	GtkWidget* dialog = usecode_browser->get_dialog();
	gtk_widget_show(dialog);
	// Each pass blocks until there is an event to handle, so the wait does not spin.
	while (gtk_widget_get_visible(dialog)) {
		gtk_main_iteration_do(TRUE);
	}
	return usecode_browser->get_choice().c_str();
}

int ZorelStudio::get_chosen_usecode_number() const {
	return usecode_browser ? usecode_browser->get_choice_number() : -1;
}

// Exported with C linkage so that GtkBuilder can find the handler by its name, like the handlers
// below.
extern "C" G_MODULE_EXPORT void on_usecodes_ok_clicked(GtkButton* button, gpointer) {
	if (Usecode_browser* b = browser_of(GTK_WIDGET(button))) {
		b->accept();
	}
}

// Activating a row, as by a double click, counts as pressing OK.
extern "C" G_MODULE_EXPORT void on_usecodes_treeview_row_activated(GtkTreeView* view, GtkTreePath*,
                                                                   GtkTreeViewColumn*, gpointer) {
	if (Usecode_browser* b = browser_of(GTK_WIDGET(view))) {
		b->accept();
	}
}

extern "C" G_MODULE_EXPORT void on_usecodes_cancel_clicked(GtkButton* button, gpointer) {
	if (Usecode_browser* b = browser_of(GTK_WIDGET(button))) {
		b->cancel();
	}
}

extern "C" G_MODULE_EXPORT gboolean on_usecodes_dialog_delete_event(GtkWidget* dialog, GdkEvent*,
                                                                    gpointer) {
	if (Usecode_browser* b = browser_of(dialog)) {
		b->cancel();
	} else {
		gtk_widget_hide(dialog);
	}
	// TRUE stops GTK from destroying the dialog, which is needed again on the next
	// choose_usecode().
	return TRUE;
}

namespace {
	// Reads the whole file again with the new toggle states; does nothing while the browser is not
	// yet made.
	void refill(GtkToggleButton* button) {
		if (Usecode_browser* b = browser_of(GTK_WIDGET(button))) {
			b->fill();
		}
	}
} // namespace

extern "C" G_MODULE_EXPORT void on_view_uc_functions_toggled(GtkToggleButton* b, gpointer) {
	refill(b);
}
extern "C" G_MODULE_EXPORT void on_view_uc_classes_toggled(GtkToggleButton* b, gpointer) {
	refill(b);
}
extern "C" G_MODULE_EXPORT void on_view_uc_shapes_toggled(GtkToggleButton* b, gpointer) {
	refill(b);
}
extern "C" G_MODULE_EXPORT void on_view_uc_objects_toggled(GtkToggleButton* b, gpointer) {
	refill(b);
}
