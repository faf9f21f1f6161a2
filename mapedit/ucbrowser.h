// The usecode browser: a modal chooser of the usecode functions named in
// the symbol table of a compiled usecode file, filtered by kind and
// sortable by every column. One instance, kept by the application object.
#ifndef ZOREL_MAPEDIT_UCBROWSER_H
#define ZOREL_MAPEDIT_UCBROWSER_H

#include <gtk/gtk.h>

#include <string>

#include "mapedit/gobject_ptr.h"

class ZorelStudio;

class Usecode_browser {
public:
	// Takes "usecodes_dialog" and "usecodes_treeview" of the studio's
	// builder; the file entry starts at <PATCH>/usecode, else
	// <STATIC>/usecode, else empty.
	explicit Usecode_browser(ZorelStudio& studio);
	// Releases the store and destroys the dialog.
	~Usecode_browser();
	Usecode_browser(const Usecode_browser&)            = delete;
	Usecode_browser& operator=(const Usecode_browser&) = delete;

	// Lists the top-level symbols of the file the entry names, as the four
	// view toggles allow; a file that cannot be opened keeps the list.
	void fill();
	// The selected row's name (its number text when unnamed), or empty;
	// hides the dialog.
	void accept();
	// Empty choice; hides the dialog.
	void cancel();

	GtkWidget*         get_dialog() const { return dialog.get(); }
	const std::string& get_choice() const { return choice; }
	// The chosen row's function number; -1 without a choice.
	int get_choice_number() const { return choice_number; }

private:
	ZorelStudio&              studio;
	Gobject_ptr<GtkWidget>    dialog;
	Gobject_ptr<GtkWidget>    view;
	Gobject_ptr<GtkTreeStore> store;
	std::string               choice;
	int                       choice_number = -1;
};

// Orders two rows by the text of the column in user (g_utf8_collate); a
// missing text sorts first.
gint usecode_sort_func(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer user);

#endif
