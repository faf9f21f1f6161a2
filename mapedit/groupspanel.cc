/*
 * Lets the tree store drive the groups file: a command adds or removes a row, and the store's row
 * signals then insert, replace or remove the group at the same position. The file owns the groups
 * while the rows carry bare pointers, so row i must show group i. When the list is cleared or
 * refilled as a whole, those signals are blocked, or showing another file would delete groups.
 * Built-in groups are opened or copied from a combo box, saving walks all open files, and the
 * widget callbacks at the end forward to the application object.
 */
#include "mapedit/groupspanel.h"

#include <cstdint>
#include <memory>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/groupwindow.h"
#include "mapedit/handlers.h"
#include "mapedit/responder.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

// --- The list and its store --------------------------------------------------------

namespace {
	enum { name_column, group_column };

	constexpr const char* inserted_key = "row-inserted";
	constexpr const char* deleted_key  = "row-deleted";
	constexpr const char* changed_key  = "row-changed";

	// Only the first index counts, as the groups are top-level rows: path 3 gives 3. A null or
	// empty path gives -1, which the handlers for changed and deleted rows refuse.
	int top_position(GtkTreePath* path) {
		return path && gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
	}

	// The column holds a bare pointer, so reading it passes no ownership. It is null for a row
	// whose values are not set yet.
	Shape_group* row_group(GtkTreeModel* model, GtkTreeIter* iter) {
		gpointer grp = nullptr;
		gtk_tree_model_get(model, iter, group_column, &grp, -1);
		return static_cast<Shape_group*>(grp);
	}

	// Compares addresses, not names: the question is whether the file already owns this very
	// object. The row handlers ask it before they wrap a pointer in a unique_ptr, since a second
	// owner would delete the group twice.
	int position_in(const Shape_group_file& file, const Shape_group* grp) {
		for (int i = 0; i < file.size(); i++) {
			if (file.get(i) == grp) {
				return i;
			}
		}
		return -1;
	}

	void on_store_row_inserted(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter,
	                           gpointer user) {
		static_cast<ZorelStudio*>(user)->groups_row_inserted(model, path, iter);
	}
	void on_store_row_changed(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter,
	                          gpointer user) {
		static_cast<ZorelStudio*>(user)->groups_row_changed(model, path, iter);
	}
	void on_store_row_deleted(GtkTreeModel*, GtkTreePath* path, gpointer user) {
		static_cast<ZorelStudio*>(user)->groups_row_deleted(path);
	}

	// The three handlers of the store, blocked while it lives.
	class Blocked_store_handlers {
	public:
		// GLib counts blocks per handler, so these objects may nest; a handler runs again only
		// when the last one is gone.
		explicit Blocked_store_handlers(GtkTreeStore* s) : store(s) {
			for (const char* key : {inserted_key, deleted_key, changed_key}) {
				g_signal_handler_block(store, id(key));
			}
		}
		~Blocked_store_handlers() {
			for (const char* key : {inserted_key, deleted_key, changed_key}) {
				g_signal_handler_unblock(store, id(key));
			}
		}
		Blocked_store_handlers(const Blocked_store_handlers&)            = delete;
		Blocked_store_handlers& operator=(const Blocked_store_handlers&) = delete;

	private:
		// Reads back the id that store_handler_id put on the store, turning the pointer-sized
		// value into a number again.
		gulong id(const char* key) const {
			return static_cast<gulong>(
			        reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(store), key)));
		}
		GtkTreeStore* store;
	};

	// Keeps the handler id on the store itself, as a number in a pointer, so that it can be
	// blocked later without a field for it.
	void store_handler_id(GtkTreeStore* store, const char* key, gulong id) {
		g_object_set_data(G_OBJECT(store), key,
		                  reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(id)));
	}

	const char* const group_buttons[] = {"groups_duplicate", "groups_del", "groups_export",
	                                     "groups_import"};
} // namespace

// Builds the store, its column and its signal handlers on the first call; later calls find the
// model in the view and return it, so the handlers are connected once. Null means there is no list
// widget.
GtkTreeStore* ZorelStudio::groups_store() {
	GtkWidget* w = get_widget("group_list");
	if (!w) {
		return nullptr;
	}
	GtkTreeView* view = GTK_TREE_VIEW(w);
	if (GtkTreeModel* model = gtk_tree_view_get_model(view)) {
		return GTK_TREE_STORE(model);
	}
	// Ours until the view takes its own reference.
	const Gobject_ptr<GtkTreeStore> owned(gtk_tree_store_new(2, G_TYPE_STRING, G_TYPE_POINTER));
	// Still valid after owned drops its reference at the return, because the view holds one by
	// then.
	GtkTreeStore*                   store = owned.get();
	gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
	GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
	g_object_set(renderer, "xalign", 0.0, nullptr);
	GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("Names", renderer, "text",
	                                                                     name_column, nullptr);
	gtk_tree_view_column_set_clickable(column, TRUE);
	gtk_tree_view_column_set_reorderable(column, FALSE);
	gtk_tree_view_append_column(view, column);
	store_handler_id(
	        store, inserted_key,
	        g_signal_connect(store, "row-inserted", G_CALLBACK(on_store_row_inserted), this));
	store_handler_id(
	        store, deleted_key,
	        g_signal_connect(store, "row-deleted", G_CALLBACK(on_store_row_deleted), this));
	store_handler_id(
	        store, changed_key,
	        g_signal_connect(store, "row-changed", G_CALLBACK(on_store_row_changed), this));
	return store;
}

void ZorelStudio::clear_groups_list() {
	GtkWidget* view = get_widget("group_list");
	// Looked up here before groups_store() is called, which would otherwise create a store just to
	// empty it.
	if (!view || !gtk_tree_view_get_model(GTK_TREE_VIEW(view))) {
		return;
	}
	GtkTreeStore*          store = groups_store();
	// Without the block each removed row would reach groups_row_deleted and take a group out of
	// the current file.
	Blocked_store_handlers blocked(store);
	// An empty path names no row, so the cursor is not set on a row that is about to go.
	gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), Tree_path_ptr(gtk_tree_path_new()).get(), nullptr,
	                         FALSE);
	gtk_tree_store_clear(store);
}

void ZorelStudio::setup_groups() {
	Shape_group_file* groups = get_cur_groups();
	if (!groups) {
		// The rows would name another file's groups.
		clear_groups_list();
		set_visible("groups_frame", false);
		return;
	}
	GtkTreeStore* store = groups_store();
	if (!store) {
		return;
	}
	{
		// The block inside clear_groups_list nests in this one: the count goes 1, 2, 1, and the
		// handlers stay silent until this scope ends.
		Blocked_store_handlers blocked(store);
		clear_groups_list();
		set_visible("groups_frame", true);
		// The built-in groups are offered only while the main shapes file is the current one.
		set_visible("builtin_groups", current_file == shapes_file);
		gtk_tree_view_set_reorderable(GTK_TREE_VIEW(get_widget("group_list")), FALSE);
		// Rows are appended in file order, which sets up the match of row i and group i that the
		// row handlers depend on.
		for (int i = 0; i < groups->size(); i++) {
			Shape_group* grp = groups->get(i);
			// The first -1 is the position and means append; the last one ends the list of column
			// and value pairs. The group still belongs to the file.
			gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, name_column,
			                                  grp->get_name().c_str(), group_column, grp, -1);
		}
	}
	set_visible("groups_frame", true);
	for (const char* id : group_buttons) {
		set_sensitive(id, true);
	}
}

// A row added by gtk_tree_store_insert_with_values already has its values when this signal comes,
// so a new group enters the file here and the file becomes its owner. A group the file already
// holds is left alone.
void ZorelStudio::groups_row_inserted(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter) {
	Shape_group_file* groups = get_cur_groups();
	Shape_group*      grp    = row_group(model, iter);
	// A row appended empty joins the file when its values are set.
	if (!groups || !grp || position_in(*groups, grp) >= 0) {
		return;
	}
	groups->insert(top_position(path), std::unique_ptr<Shape_group>(grp));
}

// Handles rows whose group pointer is set after the row was made. A change that leaves the row
// with a group the file knows, such as new text in the name column, ends at the first test.
void ZorelStudio::groups_row_changed(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter) {
	Shape_group_file* groups = get_cur_groups();
	Shape_group*      grp    = row_group(model, iter);
	const int         pos    = top_position(path);
	if (!groups || !grp || pos < 0 || position_in(*groups, grp) >= 0) {
		return;
	}
	// With 4 rows and 3 groups the row was inserted empty and its group is still to be added. With
	// 3 and 3 the row has been given another group, which takes the old one's place.
	if (groups->size() < gtk_tree_model_iter_n_children(model, nullptr)) {
		groups->insert(pos, std::unique_ptr<Shape_group>(grp));
	} else if (pos < groups->size()) {
		// The group the row held goes, with its windows.
		close_group_windows(groups->get(pos));
		groups->replace(pos, std::unique_ptr<Shape_group>(grp));
	}
}

// The row is already gone when this signal comes, so its group can be found only by the position
// in the path.
void ZorelStudio::groups_row_deleted(GtkTreePath* path) {
	Shape_group_file* groups = get_cur_groups();
	const int         pos    = top_position(path);
	if (!groups || pos < 0 || pos >= groups->size()) {
		return;
	}
	// Windows reach the group through their browsers, so they must close before it is removed.
	// After delete_group there are none left to close.
	close_group_windows(groups->get(pos));
	groups->remove(pos, true);
}

// Takes over grp in every case: it ends up in the file by way of the row-inserted handler, or it
// is deleted.
void ZorelStudio::append_group_row(std::unique_ptr<Shape_group> grp) {
	GtkTreeStore*     store  = groups_store();
	Shape_group_file* groups = get_cur_groups();
	if (!store || !groups) {
		return;
	}
	// Released before the row is made, because the handler puts the same pointer into a unique_ptr
	// of its own during the insert call.
	Shape_group* raw = grp.release();
	gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, name_column,
	                                  raw->get_name().c_str(), group_column, raw, -1);
	if (position_in(*groups, raw) < 0) {
		delete raw; // the row did not reach the file
	}
}

// Null when the list is missing or nothing is selected; iter, which may be null, is filled only
// when a row is selected.
Shape_group* ZorelStudio::selected_group(GtkTreeIter* iter) const {
	GtkWidget* view = get_widget("group_list");
	if (!view) {
		return nullptr;
	}
	GtkTreeModel* model = nullptr;
	GtkTreeIter   it;
	if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model,
	                                     &it)) {
		return nullptr;
	}
	if (iter) {
		*iter = it;
	}
	return row_group(model, &it);
}

// --- Commands ---------------------------------------------------------------------

namespace {
	Question file_question(Question_kind kind, const char* title, GtkWidget* parent) {
		Question q;
		q.kind = kind;
		q.text = title;
		// The dialog gets a start folder only when the path is defined; otherwise the field keeps
		// its default.
		if (is_system_path_defined("<PATCH>")) {
			q.start_folder = get_system_path("<PATCH>");
		}
		q.filter_name    = "Group files (*.grp)";
		q.filter_pattern = "*.grp";
		q.all_files      = true;
		q.parent         = parent ? GTK_WINDOW(parent) : nullptr;
		return q;
	}
} // namespace

void ZorelStudio::add_group() {
	if (!current_file) {
		return;
	}
	Shape_group_file* groups = get_cur_groups();
	const char*       text   = get_text_entry("groups_new_name");
	const std::string name   = text ? text : "";
	// A name already in use is refused here, whereas imported groups and copies of built-in ones
	// get a number added.
	if (groups && !name.empty() && groups->find(name) < 0) {
		append_group_row(std::make_unique<Shape_group>(name, groups));
	}
	// The entry is emptied even when the name was refused.
	set_entry("groups_new_name", "", true);
}

void ZorelStudio::duplicate_group() {
	Shape_group_file* groups = get_cur_groups();
	Shape_group*      grp    = selected_group();
	if (!current_file || !groups || !grp) {
		return;
	}
	Question q;
	q.kind         = Question_kind::text;
	q.text         = "Enter name for cloned group:";
	q.initial_text = grp->get_name();
	q.parent       = app ? GTK_WINDOW(app) : nullptr;
	const Answer a = ask_user(q);
	// Leaving the suggested name unchanged counts as a cancel, just like an empty one.
	if (a.choice != 0 || a.text.empty() || a.text == grp->get_name()) {
		return;
	}
	// The copy is a separate group with its own member list, so later edits to one do not show in
	// the other.
	auto copy = std::make_unique<Shape_group>(a.text, groups);
	for (const int m : grp->get_members()) {
		copy->add(m);
	}
	append_group_row(std::move(copy));
}

void ZorelStudio::delete_group() {
	GtkTreeIter  iter;
	// The iterator is kept along with the group, since removing the row needs it after the
	// question.
	Shape_group* grp = selected_group(&iter);
	if (!current_file || !grp) {
		return;
	}
	const std::string question = "Delete group '" + grp->get_name() + "'?";
	// Only answer 0, the "Yes" button, goes on to the deletion.
	if (prompt(question.c_str(), "Yes", "No") != 0) {
		return;
	}
	close_group_windows(grp);
	// The row's handler takes the group out of its file and deletes it.
	gtk_tree_store_remove(groups_store(), &iter);
}

void ZorelStudio::export_group() {
	Shape_group* grp = selected_group();
	if (!current_file || !grp) {
		return;
	}
	Question q     = file_question(Question_kind::save_file, "Export Group to File", app);
	// A group named "trees" is offered as "trees.grp".
	q.initial_text = grp->get_name() + ".grp";
	const Answer a = ask_user(q);
	if (a.choice != 0 || a.path.empty()) {
		return;
	}
	try {
		write_exported_group(*grp, a.path);
	} catch (const zorel_exception& e) {
		// The text goes through "%s" so that a percent sign in a path or message is not taken for
		// a format.
		alert("%s", ("Error exporting group: " + std::string(e.what())).c_str());
		return;
	}
	alert("Group '%s' exported successfully.", grp->get_name().c_str());
}

void ZorelStudio::import_groups() {
	Shape_group_file* groups = get_cur_groups();
	if (!current_file || !groups) {
		return;
	}
	const Answer a = ask_user(file_question(Question_kind::open_file, "Import Groups File", app));
	if (a.choice != 0 || a.path.empty()) {
		return;
	}
	Vga_file*    vga   = current_file->get_vga_file();
	// The highest valid entry number: 100 shapes give 99. Without a shape file the limit is -1,
	// which turns the check off.
	const int    limit = vga ? vga->get_num_shapes() - 1 : -1;
	Group_import found;
	try {
		found = read_group_archive(a.path, limit);
	} catch (const zorel_exception& e) {
		alert("%s", ("Error importing groups: " + std::string(e.what())).c_str());
		return;
	}
	for (const Shape_group::Parsed& parsed : found.groups) {
		// Each group joins the file before the next name is chosen. Two groups called "trees" in
		// one archive thus become "trees imported" and "trees imported 2".
		auto grp = std::make_unique<Shape_group>(
		        free_group_name(*groups, parsed.name + " imported"), groups);
		for (const int m : parsed.members) {
			grp->add(m);
		}
		append_group_row(std::move(grp));
	}
	alert("%s", import_report(int(found.groups.size()), found.skipped, limit).c_str());
}

namespace {
	// The built-in group the combo box names; null when none is chosen or
	// it cannot be made (reported).
	Shape_group* chosen_builtin(ZorelStudio& studio) {
		Shape_group_file* groups = studio.get_cur_groups();
		GtkWidget*        combo  = studio.get_widget("builtin_group");
		if (!studio.get_current_file() || !groups || !studio.get_shapes_file() ||
		    studio.get_palette().empty() || !combo) {
			return nullptr;
		}
		// GTK gives -1 when no entry is active.
		const int pos = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
		if (pos < 0) {
			return nullptr;
		}
		const std::string name =
		        take_text(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo)));
		try {
			return groups->get_builtin(pos, name);
		} catch (const zorel_exception& e) {
			alert_failure(e);
			return nullptr;
		}
	}
} // namespace

void ZorelStudio::open_builtin_group() {
	if (Shape_group* grp = chosen_builtin(*this)) {
		open_group_window(grp);
	}
}

// Turns a built-in group into a user group of the current file. A group "trees" becomes "trees
// copy", and the next copy "trees copy 2".
void ZorelStudio::duplicate_builtin_group() {
	Shape_group* builtin = chosen_builtin(*this);
	if (!builtin) {
		return;
	}
	Shape_group_file* groups = get_cur_groups();
	auto              grp    = std::make_unique<Shape_group>(
            free_group_name(*groups, builtin->get_name() + " copy"), groups);
	for (const int m : builtin->get_members()) {
		grp->add(m);
	}
	append_group_row(std::move(grp));
}

void ZorelStudio::open_group() {
	Shape_group* grp = selected_group();
	if (!grp || !current_file || !shapes_file || palette.empty()) {
		return;
	}
	// The cast picks out NPC files, whose groups are opened only while the server is connected.
	if (dynamic_cast<Npcs_file_info*>(current_file) && !server_connected()) {
		alert("Cannot open NPC groups when not connected to Zorel.");
		return;
	}
	open_group_window(grp);
}

// --- Saving -------------------------------------------------------------------------

bool ZorelStudio::groups_modified() const {
	// No file list means nothing to save, so this gives false and save_groups reports success.
	if (!files) {
		return false;
	}
	for (const auto& file : *files) {
		const Shape_group_file* groups = file->get_groups();
		if (groups && groups->is_modified()) {
			return true;
		}
	}
	return false;
}

bool ZorelStudio::save_groups() {
	if (!files) {
		return true;
	}
	// One failed write does not stop the loop: the remaining files are still saved, and the result
	// is false if any of them failed.
	bool ok = true;
	for (const auto& file : *files) {
		Shape_group_file* groups = file->get_groups();
		if (groups && groups->is_modified() && !groups->write()) {
			ok = false; // Reported by the groups file; it stays modified.
		}
	}
	return ok;
}

// --- Handlers -------------------------------------------------------------------------

namespace {
	// The command is a template argument, so each callback below names just the member to run.
	// Nothing happens when there is no application object.
	template <void (ZorelStudio::*Command)()> void run() {
		if (ZorelStudio* studio = ZorelStudio::get_instance()) {
			(studio->*Command)();
		}
	}
} // namespace

void on_groups_add_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::add_group>();
}

// Return adds the group as the button does, and TRUE ends the handling of that key. Other keys get
// FALSE and go on to the entry.
gboolean on_groups_new_name_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
	if (event->keyval != GDK_KEY_Return) {
		return FALSE;
	}
	run<&ZorelStudio::add_group>();
	return TRUE;
}

void on_groups_duplicate_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::duplicate_group>();
}

void on_groups_del_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::delete_group>();
}

void on_groups_export_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::export_group>();
}

void on_groups_import_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::import_groups>();
}

void on_open_builtin_group_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::open_builtin_group>();
}

void on_duplicate_builtin_group_clicked(GtkButton*, gpointer) {
	run<&ZorelStudio::duplicate_builtin_group>();
}

void on_group_list_cursor_changed(GtkTreeView* view, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	// The signal can come with no row under the cursor, for which cursor_path gives null. The path
	// is freed as soon as the test is done.
	if (!studio || !cursor_path(view)) {
		return;
	}
	studio->set_visible("groups_frame", true);
	for (const char* id : group_buttons) {
		studio->set_sensitive(id, true);
	}
}

// Opens the selected group; the activated path is not looked at.
void on_group_list_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer) {
	run<&ZorelStudio::open_group>();
}
