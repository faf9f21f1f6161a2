/*
 * Shows one shape group per window and edits it in place: a button callback finds its Group_window
 * through the top-level widget, changes the group, and redraws every window showing that group.
 * Each window keeps a copy of the name and members, so Cancel can undo the edits made since it
 * opened or since the last Apply. The application's list owns the windows, and taking one out
 * destroys it, so a callback must not use its window after closing it.
 */
#include "mapedit/groupwindow.h"

#include <exception>
#include <memory>
#include <utility>

#include "files/exceptions.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"

namespace {
	// Only these objects of the builder file make a group window.
	const char* const window_objects[] = {"group_window_goup_img", "group_window_godown_img",
	                                      "group_window_remove_img", "group_window", nullptr};

	// Works for any widget inside the window. The result is null when the top-level widget is not
	// in the application's list, and the callbacks then do nothing.
	Group_window* window_of(GtkWidget* widget) {
		ZorelStudio* studio = ZorelStudio::get_instance();
		return studio && widget ? studio->find_group_window(gtk_widget_get_toplevel(widget))
		                        : nullptr;
	}

	void refresh(Shape_group* grp) {
		if (ZorelStudio* studio = ZorelStudio::get_instance()) {
			studio->update_group_windows(grp);
		}
	}
} // namespace

Group_window::Group_window(const std::string& builder_path, std::unique_ptr<Object_browser> b)
    : xml(gtk_builder_new()), browser(std::move(b)) {
	Gerror_slot error;
	// The null-ended name list keeps the builder from making the other objects in the file. The
	// cast is needed because GTK takes the list as non-const.
	if (!gtk_builder_add_objects_from_file(xml.get(), builder_path.c_str(),
	                                       const_cast<gchar**>(window_objects), error.out()) ||
	    !gtk_builder_get_object(xml.get(), "group_window")) {
		// Loading can also succeed without yielding the window; the error is then unset and a text
		// of our own is used.
		const std::string reason = error ? error.message() : "the builder file has no group_window";
		g_warning("Couldn't load group window: %s", reason.c_str());
		// The browser handed over goes with the window that failed.
		throw zorel_exception("Couldn't load group window: " + reason, "mapedit/groupwindow",
		                      __LINE__);
	}
	gtk_builder_connect_signals(xml.get(), nullptr);
	window = widget("group_window");
	// Both entries are bare pointers without a reference; builder and browser still belong to this
	// object.
	g_object_set_data(G_OBJECT(window), "xml", xml.get());
	g_object_set_data(G_OBJECT(window), "browser", browser.get());
	take_backups();
	set_title();
	if (GtkWidget* name = widget("group_name")) {
		gtk_entry_set_text(GTK_ENTRY(name), get_group() ? get_group()->get_name().c_str() : "");
	}
	if (GtkWidget* box = widget("group_shapes")) {
		gtk_widget_show(box);
		if (browser && browser->get_widget()) {
			gtk_box_pack_start(GTK_BOX(box), browser->get_widget(), TRUE, TRUE, 0);
		}
	}
	g_signal_connect(window, "delete-event", G_CALLBACK(on_group_window_delete_event), nullptr);
}

Group_window::~Group_window() {
	// The browser lets go of its widget before the window goes.
	browser.reset();
	// The builder is a member and is released only after this body, so the window pointer is still
	// good here.
	gtk_widget_destroy(window);
}

GtkWidget* Group_window::widget(const char* id) const {
	GObject* object = gtk_builder_get_object(xml.get(), id);
	return object ? GTK_WIDGET(object) : nullptr;
}

// The group is known only through the browser. Without one this is null, and the editing methods
// return early.
Shape_group* Group_window::get_group() const {
	return browser ? browser->get_group() : nullptr;
}

// GTK names a focus widget even for an inactive window, so the widget itself is asked whether it
// really has the focus.
bool Group_window::has_focus() const {
	GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
	return focus && gtk_widget_has_focus(focus);
}

// Runs at construction and after each apply, which moves the point that restore goes back to.
void Group_window::take_backups() {
	Shape_group* grp = get_group();
	backup_members   = grp ? grp->get_members() : std::vector<int>();
	backup_name      = grp ? grp->get_name() : std::string();
}

void Group_window::set_title() {
	const std::string name = get_group() ? get_group()->get_name() : std::string();
	gtk_window_set_title(GTK_WINDOW(window), (title_prefix + name).c_str());
}

void Group_window::move_up() {
	Shape_group* grp = get_group();
	const int    i   = browser ? browser->selected_member() : -1;
	if (!grp || i >= grp->size() || i <= 0) {
		return;
	}
	// swap takes the upper index of the pair: member 2 moves up with swap(1), and the selection
	// follows it to 1. Member 0 was turned away above.
	grp->swap(i - 1);
	browser->select_member(i - 1);
	refresh(grp);
}

void Group_window::move_down() {
	Shape_group* grp = get_group();
	const int    i   = browser ? browser->selected_member() : -1;
	// In a group of 3 the last index is 2, which has nothing below it; an index of -1 means no
	// selection.
	if (!grp || i < 0 || i >= grp->size() - 1) {
		return;
	}
	grp->swap(i);
	browser->select_member(i + 1);
	refresh(grp);
}

void Group_window::remove_member() {
	Shape_group* grp = get_group();
	const int    i   = browser ? browser->selected_member() : -1;
	if (!grp || i < 0 || i >= grp->size()) {
		return;
	}
	// Cleared first, so the browser does not keep an index that the deletion removes or gives to
	// the next member.
	browser->select(-1);
	grp->del(i);
	refresh(grp);
}

void Group_window::apply() {
	Shape_group* grp = get_group();
	if (!grp) {
		return;
	}
	if (GtkWidget* entry = widget("group_name")) {
		const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
		// An empty entry keeps the old name, but the file is still marked as modified.
		if (text && *text) {
			grp->set_name(text);
			set_title();
		}
	}
	if (Shape_group_file* file = grp->get_file()) {
		file->set_modified();
	}
	take_backups();
}

// Puts back members and name, and returns true only if the name had changed, which tells the
// caller to refill the groups list.
bool Group_window::restore() {
	Shape_group* grp = get_group();
	if (!grp) {
		return false;
	}
	grp->restore_members(backup_members);
	const bool renamed = grp->get_name() != backup_name;
	if (renamed) {
		grp->set_name(backup_name);
		if (Shape_group_file* file = grp->get_file()) {
			file->set_modified();
		}
	}
	return renamed;
}

// --- Handlers -------------------------------------------------------------------

void on_group_up_clicked(GtkButton* button, gpointer) {
	if (Group_window* win = window_of(GTK_WIDGET(button))) {
		win->move_up();
	}
}

void on_group_down_clicked(GtkButton* button, gpointer) {
	if (Group_window* win = window_of(GTK_WIDGET(button))) {
		win->move_down();
	}
}

void on_group_shape_remove_clicked(GtkButton* button, gpointer) {
	if (Group_window* win = window_of(GTK_WIDGET(button))) {
		win->remove_member();
	}
}

void on_group_apply_clicked(GtkButton* button, gpointer) {
	if (Group_window* win = window_of(GTK_WIDGET(button))) {
		win->apply();
		// Refills the panel's list, which may show the old name.
		ZorelStudio::get_instance()->setup_groups();
	}
}

void on_group_okay_clicked(GtkButton* button, gpointer) {
	if (Group_window* win = window_of(GTK_WIDGET(button))) {
		win->apply();
		ZorelStudio* studio = ZorelStudio::get_instance();
		studio->setup_groups();
		// Must come last, as it destroys win.
		studio->close_group_window(win);
	}
}

void on_group_cancel_clicked(GtkButton* button, gpointer) {
	Group_window* win = window_of(GTK_WIDGET(button));
	if (!win) {
		return;
	}
	ZorelStudio* studio  = ZorelStudio::get_instance();
	// Fetched while the window exists. Other windows may show the same group and have to be
	// redrawn with the restored members.
	Shape_group* grp     = win->get_group();
	const bool   renamed = win->restore();
	if (grp) {
		studio->update_group_windows(grp);
	}
	if (renamed) {
		studio->setup_groups();
	}
	studio->close_group_window(win);
}

gboolean on_group_window_delete_event(GtkWidget* window, GdkEvent*, gpointer) {
	if (Group_window* win = window_of(window)) {
		ZorelStudio::get_instance()->close_group_window(win);
	}
	// TRUE stops GTK from destroying the window by itself; closing it has already done so through
	// the destructor.
	return TRUE;
}

// --- The application's list of windows ---------------------------------------------

Group_window* ZorelStudio::open_group_window(Shape_group* grp) {
	if (!grp || !current_file) {
		return nullptr;
	}
	std::unique_ptr<Object_browser> browser(current_file->create_browser(
	        shapes_file, palette.empty() ? nullptr : palette.data(), grp));
	if (!browser) {
		return nullptr;
	}
	try {
		// The window is built before it joins the list, so a throwing constructor leaves no entry
		// behind.
		group_windows.push_back(std::make_unique<Group_window>(builder_path, std::move(browser)));
	} catch (const zorel_exception&) {
		// A builder file without the window: the program cannot go on.
		end_with(std::current_exception());
		return nullptr;
	}
	Group_window* win = group_windows.back().get();
	gtk_widget_show(win->get_window());
	return win;
}

void ZorelStudio::close_group_window(Group_window* win) {
	for (auto it = group_windows.begin(); it != group_windows.end(); ++it) {
		if (it->get() == win) {
			// Out of the list first: closing may run handlers that walk it.
			std::unique_ptr<Group_window> closing = std::move(*it);
			// This makes the iterator invalid, hence the return right after it, where closing goes
			// out of scope and destroys the window.
			group_windows.erase(it);
			return;
		}
	}
}

void ZorelStudio::close_group_windows(Shape_group* grp) {
	// Runs from the end, so a removal does not shift the entries still to visit. The bound is
	// tested again because closing a window may run handlers that shorten the list. A null group
	// closes all windows.
	for (std::size_t i = group_windows.size(); i-- > 0;) {
		if (i < group_windows.size() && (!grp || group_windows[i]->get_group() == grp)) {
			close_group_window(group_windows[i].get());
		}
	}
}

// A null group redraws every window that has a browser.
void ZorelStudio::update_group_windows(Shape_group* grp) {
	for (const auto& win : group_windows) {
		Object_browser* browser = win->get_browser();
		if (browser && (!grp || browser->get_group() == grp)) {
			browser->reset_layout(true);
			browser->render();
		}
	}
}

Group_window* ZorelStudio::find_group_window(GtkWidget* window) const {
	for (const auto& win : group_windows) {
		if (win->get_window() == window) {
			return win.get();
		}
	}
	return nullptr;
}
