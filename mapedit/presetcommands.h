// The buttons every presets list has, written once for each kind of
// presets file: clone, rename, delete, export of one preset and import of
// a presets file. Each kind gives its texts, its list, its file and the
// windows its dialogs belong to. Also the save of a game's presets file.
#ifndef ZOREL_MAPEDIT_PRESETCOMMANDS_H
#define ZOREL_MAPEDIT_PRESETCOMMANDS_H

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/presetfile.h"
#include "mapedit/responder.h"
#include "mapedit/studio.h"

template <class File> struct Preset_commands {
	// The tree view whose selected row (its column 0) names the preset.
	const char* list_id;
	// The open game's presets; may be null.
	File* (*file)();
	// Fills the list again from the file.
	void (*refresh)();
	// The modal question for a preset's name; empty when cancelled.
	std::string (*ask_name)(const char* question, const std::string& start);
	// The window of the file choosers and of the delete prompt; a null
	// function gives a null parent (the active window).
	GtkWindow* (*chooser_parent)();
	GtkWindow* (*prompt_parent)();
	// Rename finds the preset before asking for the new name (and asks
	// nothing without one) instead of after.
	bool find_before_renaming;

	const char* filter_name;
	const char* export_title;
	const char* exported;
	const char* export_failed;
	const char* import_title;
	const char* not_a_preset;
	const char* imported;
};

namespace preset_commands {

	// The window of the builder id the presets belong to, null without
	// one; whether it is shown.
	inline GtkWindow* window(const char* id) {
		GtkWidget* w = ZorelStudio::get_instance()->get_widget(id);
		return w ? GTK_WINDOW(w) : nullptr;
	}
	inline bool window_shown(const char* id) {
		GtkWidget* w = ZorelStudio::get_instance()->get_widget(id);
		return w && gtk_widget_get_visible(w);
	}

	// The modal question for a preset's name, start its first text, over
	// parent, with the buttons given (none: the default ones); empty when
	// cancelled.
	inline std::string ask_name(const char* question, const std::string& start, GtkWindow* parent,
	                            std::vector<std::string> buttons = {}) {
		Question q;
		q.kind         = Question_kind::text;
		q.text         = question;
		q.buttons      = std::move(buttons);
		q.initial_text = start;
		q.parent       = parent;
		const Answer a = ask_user(q);
		return a.choice == 0 ? a.text : std::string();
	}

	// The name in column 0 of the list's selected row; empty without a
	// selection (or for a row without a name).
	inline std::string selected_name(const char* list_id) {
		GtkWidget* view = ZorelStudio::get_instance()->get_widget(list_id);
		if (!view) {
			return {};
		}
		GtkTreeSelection* sel   = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
		GtkTreeModel*     model = nullptr;
		GtkTreeIter       iter;
		if (!gtk_tree_selection_get_selected(sel, &model, &iter)) {
			return {};
		}
		gchar* name = nullptr;
		gtk_tree_model_get(model, &iter, 0, &name, -1);
		return take_text(name);
	}

	// The selected name; empty, after the alert "Please select a preset to
	// <action>", without one.
	template <class File>
	std::string selected_or_alert(const Preset_commands<File>& c, const char* action) {
		std::string name = selected_name(c.list_id);
		if (name.empty()) {
			alert("Please select a preset to %s", action);
		}
		return name;
	}

	template <class File>
	Question file_question(const Preset_commands<File>& c, Question_kind kind, const char* title) {
		Question q;
		q.kind           = kind;
		q.text           = title;
		q.filter_name    = c.filter_name;
		q.filter_pattern = "*.pre";
		q.start_folder =
		        is_system_path_defined("<PATCH>") ? get_system_path("<PATCH>") : std::string();
		q.parent = c.chooser_parent ? c.chooser_parent() : nullptr;
		return q;
	}

	template <class File> void clone(const Preset_commands<File>& c) {
		const std::string name = selected_or_alert(c, "clone");
		if (name.empty()) {
			return;
		}
		File* file = c.file();
		if (!file || !file->find(name)) {
			return;
		}
		const std::string new_name = c.ask_name("Enter name for cloned preset:", name);
		if (new_name.empty() || new_name == name) {
			return;
		}
		file->create(new_name)->copy_data(*file->find(name));
		c.refresh();
	}

	template <class File> void rename(const Preset_commands<File>& c) {
		const std::string name = selected_or_alert(c, "rename");
		if (name.empty()) {
			return;
		}
		if (c.find_before_renaming) {
			File* file = c.file();
			if (!file || !file->find(name)) {
				return;
			}
		}
		const std::string new_name = c.ask_name("Enter new name for preset:", name);
		if (new_name.empty() || new_name == name) {
			return;
		}
		File* file = c.file();
		if (auto* preset = file ? file->find(name) : nullptr) {
			preset->set_name(new_name);
			c.refresh();
		}
	}

	template <class File> void remove(const Preset_commands<File>& c) {
		const std::string name = selected_or_alert(c, "delete");
		if (name.empty()) {
			return;
		}
		const std::string question = "Are you sure you want to delete preset '" + name + "'?";
		GtkWindow*        parent   = c.prompt_parent ? c.prompt_parent() : nullptr;
		if (ZorelStudio::get_instance()->prompt(question.c_str(), "Yes", "No", nullptr, parent) !=
		    0) {
			return;
		}
		File* file = c.file();
		if (auto* preset = file ? file->find(name) : nullptr) {
			file->remove(preset);
			c.refresh();
		}
	}

	// Writes the selected preset alone to a file the user names; the
	// game's presets stay as they are.
	template <class File> void export_one(const Preset_commands<File>& c) {
		const std::string name = selected_or_alert(c, "export");
		if (name.empty()) {
			return;
		}
		File*       file   = c.file();
		const auto* preset = file ? file->find(name) : nullptr;
		if (!preset) {
			return;
		}
		const Answer a = ask_user(file_question(c, Question_kind::save_file, c.export_title));
		if (a.choice != 0 || a.path.empty()) {
			return;
		}
		File one(a.path);
		one.create(preset->get_name())->copy_data(*preset);
		std::string reason;
		if (one.write(&reason)) {
			alert("%s", c.exported);
		} else {
			alert_failure(c.export_failed, reason);
		}
	}

	// Adds every preset of a file the user chooses to the game's presets.
	template <class File> void import_file(const Preset_commands<File>& c) {
		const Answer a = ask_user(file_question(c, Question_kind::open_file, c.import_title));
		if (a.choice != 0 || a.path.empty()) {
			return;
		}
		File        other(a.path);
		std::string reason;
		if (!other.read(a.path, &reason)) {
			alert_failure(c.not_a_preset, reason);
			return;
		}
		if (File* file = c.file()) {
			file->import_from(other);
		}
		c.refresh();
		alert("%s", c.imported);
	}

	// Writes the game's presets when they changed. A failed write keeps
	// them marked unsaved and is shown as what " to '<path>'." and the file
	// layer's reason; false then, true otherwise.
	template <class File> bool save_changed(File* file, const std::string& what) {
		if (!file || !file->is_modified()) {
			return true;
		}
		std::string reason;
		if (!file->write(&reason)) {
			alert_failure(what + " to '" + file->get_path() + "'.", reason);
			return false;
		}
		return true;
	}

} // namespace preset_commands

#endif
