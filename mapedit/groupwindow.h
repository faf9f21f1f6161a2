// A group window: a browser of one group's members in a window of its own,
// built from its own copy of the window's part of the builder file, with
// buttons that move or remove the selected member, the group's name, and
// Apply, Okay and Cancel. Changes reach the group at once; Cancel puts
// back the members and name of the opening or of the last Apply.
#ifndef ZOREL_MAPEDIT_GROUPWINDOW_H
#define ZOREL_MAPEDIT_GROUPWINDOW_H

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"

class Object_browser;
class Shape_group;

class Group_window {
public:
	// The prefix of the window's title, before the group's name.
	static constexpr const char* title_prefix = "Zorel Group:  ";

	// Loads the window from the builder file and packs browser (owned from
	// now, showing its group) into it; the window is not shown yet. A
	// builder file without the window throws zorel_exception with the
	// loader's message (the browser is deleted).
	Group_window(const std::string& builder_path, std::unique_ptr<Object_browser> browser);
	// Deletes the browser, destroys the window and releases its builder.
	~Group_window();
	Group_window(const Group_window&)            = delete;
	Group_window& operator=(const Group_window&) = delete;

	GtkWidget*      get_window() const { return window; }
	GtkBuilder*     get_builder() const { return xml.get(); }
	Object_browser* get_browser() const { return browser.get(); }
	Shape_group*    get_group() const;
	// Whether the window's focus widget has the keyboard focus.
	bool has_focus() const;

	// The member buttons, on the selected entry's member; each refreshes
	// every window of the group when it changed something.
	void move_up();
	void move_down();
	void remove_member();
	// A non-empty name entry renames the group; the groups file is marked
	// modified and the backups are taken again.
	void apply();
	// Puts the backed-up members (exactly, repeats kept) and name back. The
	// groups file's modified flag is never cleared, since other groups may
	// have changed meanwhile; it is set when the group changed. True when
	// the name changed.
	bool restore();

	const std::vector<int>& get_backup_members() const { return backup_members; }
	const std::string&      get_backup_name() const { return backup_name; }

private:
	GtkWidget* widget(const char* id) const;
	void       take_backups();
	void       set_title();

	Gobject_ptr<GtkBuilder>         xml;
	GtkWidget*                      window = nullptr;
	std::unique_ptr<Object_browser> browser;
	std::vector<int>                backup_members;
	std::string                     backup_name;
};

#endif
