// The NPC presets of the open game: the file <PATCH>/npcs.pre read at game
// opening and written by the save commands, the list in the NPC window
// with a picture of each preset's face and shape, and the buttons that
// make, apply, clone, rename, delete, export and import presets.
#include <cstdio>
#include <iostream>
#include <string>

#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/npcedit.h"
#include "mapedit/presetcommands.h"
#include "mapedit/presetfile.h"
#include "mapedit/responder.h"
#include "mapedit/studio.h"

namespace {

	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}

	GtkWindow* npc_window() {
		return preset_commands::window("npc_window");
	}

	bool npc_window_shown() {
		return preset_commands::window_shown("npc_window");
	}

	std::string selected_name() {
		return preset_commands::selected_name("npc_presets_list");
	}

	// The preset's number under key, when present and at least minimum.
	bool preset_number(const Npc_preset& p, const char* key, int minimum, int& value) {
		if (!p.has(key)) {
			return false;
		}
		// Text without a leading number parses as 0: a minimum of 1 refuses it, a minimum of 0
		// lets it pass as number 0. The value is stored before the check, so a caller may use it
		// only after true.
		value = static_cast<int>(std::strtol(p.get(key).c_str(), nullptr, 10));
		return value >= minimum;
	}

	// Frame 0 of the shape, at scale of its size; null when there is none.
	Gobject_ptr<GdkPixbuf> preset_picture(Shape_file_info* file, int shape, double scale) {
		if (!file || !file->get_vga_file()) {
			return nullptr;
		}
		const Gobject_ptr<GdkPixbuf> full =
		        studio().get_shape_pixbuf(file->get_vga_file(), shape, 0, true, false);
		if (!full) {
			return nullptr;
		}
		// The product is cut to whole pixels: a picture 64 wide at scale 0.3 becomes 19 wide, and
		// one 3 wide becomes 0. A zero side gives a null result below, since GdkPixbuf can't scale
		// to an empty size.
		const int w = static_cast<int>(gdk_pixbuf_get_width(full.get()) * scale);
		const int h = static_cast<int>(gdk_pixbuf_get_height(full.get()) * scale);
		return Gobject_ptr<GdkPixbuf>(
		        w > 0 && h > 0 ? gdk_pixbuf_scale_simple(full.get(), w, h, GDK_INTERP_BILINEAR)
		                       : nullptr);
	}

	// Widget names pad the number to two digits, npc_prop_07 for 7, while the preset's own key for
	// the same property is the unpadded prop_7.
	std::string prop_id(int i) {
		char id[32];
		std::snprintf(id, sizeof id, "npc_prop_%02d", i);
		return id;
	}

	std::string sched_id(int i) {
		char id[32];
		std::snprintf(id, sizeof id, "npc_sched%d", i);
		return id;
	}

	// The dialog asking for a preset's name, with old as its text; empty
	// when cancelled.
	std::string ask_name(const char* message, const std::string& old) {
		return preset_commands::ask_name(message, old, npc_window(), {"OK", "Cancel"});
	}

	// What the shared preset commands need to work on NPC presets. The presets come through a
	// function and not as a pointer, so a command that asks for them gets the object
	// load_npc_presets() put in place last.
	const Preset_commands<Npc_preset_file> commands = {
	        "npc_presets_list",
	        [] { return studio().get_npc_presets(); },
	        [] { studio().update_npc_presets_list(); },
	        ask_name,
	        npc_window,
	        nullptr,
	        true,
	        "NPC Preset files (*.pre)",
	        "Export NPC Preset to File",
	        "NPC preset exported successfully",
	        "Failed to export NPC preset",
	        "Import NPC Presets File",
	        "This is not an NPC preset. Import aborted.",
	        "NPC presets imported successfully",
	};

} // namespace

// --- The presets file ----------------------------------------------------------------

void ZorelStudio::load_npc_presets() {
	// The old presets go before the new file is opened, so if opening throws, none of those loaded
	// earlier stay behind.
	npc_presets.reset();
	npc_presets = Npc_preset_file::open(get_system_path("<PATCH>") + "/npcs.pre");
}

bool ZorelStudio::save_npc_presets() {
	return preset_commands::save_changed(npc_presets.get(), "Could not write the NPC presets");
}

void ZorelStudio::update_npc_presets_list() {
	GtkWidget* list = get_widget("npc_presets_list");
	if (!npc_presets || !list) {
		return;
	}
	GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list)));
	gtk_list_store_clear(store);
	for (const auto& p : npc_presets->get_presets()) {
		int                          face = 0, shape = 0;
		// Face 0 counts as a picture, shape 0 doesn't: the minimum is 0 here and 1 for the shape
		// below. A preset without the key gets a null picture and an empty cell.
		const Gobject_ptr<GdkPixbuf> face_picture = preset_number(*p, "face", 0, face)
		                                                    ? preset_picture(faces_file, face, 0.3)
		                                                    : nullptr;
		const Gobject_ptr<GdkPixbuf> shape_picture =
		        preset_number(*p, "shape", 1, shape) ? preset_picture(shapes_file, shape, 0.4)
		                                             : nullptr;
		GtkTreeIter iter;
		gtk_list_store_append(store, &iter);
		// The store copies the name and takes its own references to the pictures, so both smart
		// pointers can let go at the end of the pass. The -1 ends the column list.
		gtk_list_store_set(store, &iter, 0, p->get_name().c_str(), 1, face_picture.get(), 2,
		                   shape_picture.get(), -1);
	}
}

// --- The buttons ------------------------------------------------------------------------

namespace {

	// Reads the NPC window's widgets into a preset under the typed name. A preset that already has
	// this name is reused and overwritten without a question, so no second one of the same name
	// appears.
	void new_preset() {
		ZorelStudio& s    = studio();
		const char*  text = s.get_text_entry("npc_preset_name_entry");
		if (!text || !*text) {
			alert("Please enter a preset name");
			return;
		}
		const std::string name = text;
		Npc_preset_file*  file = s.get_npc_presets();
		if (file && !npc_window_shown()) {
			alert("Please open the NPC info window first");
		} else if (file) {
			Npc_preset* p = file->find(name);
			if (!p) {
				p = file->create(name);
			}
			// Old values go first, because a property whose widget is missing is skipped below and
			// would otherwise keep the number from before.
			p->clear();
			p->set("face", std::to_string(s.get_spin("npc_face")));
			p->set("shape", std::to_string(s.get_spin("npc_shape")));
			for (int i = 0; i < 10; i++) {
				// No widget, no key: apply_preset() tests has() for each property and leaves the
				// field alone when the key is absent.
				if (s.get_widget(prop_id(i).c_str())) {
					p->set("prop_" + std::to_string(i),
					       std::to_string(s.get_spin(prop_id(i).c_str())));
				}
			}
			Npc_editor* editor = s.get_npc_editor();
			const auto  combo  = [&](const char* id) {
                return editor ? editor->get_combo_value(id) : s.get_combo_index(id);
			};
			p->set("alignment", std::to_string(combo("npc_alignment")));
			p->set("attack_mode", std::to_string(combo("npc_attack_mode")));
			// The words stay 0 when the flags table is missing, and are written out all the same.
			// Their order, oflags, xflags, type_flags, must match the keys array in
			// apply_preset().
			std::uint32_t words[3] = {0, 0, 0};
			if (GtkWidget* table = studio().get_widget("npc_flags_table")) {
				read_npc_flag_toggles(table, words);
			}
			p->set("oflags", std::to_string(words[0]));
			p->set("xflags", std::to_string(words[1]));
			p->set("type_flags", std::to_string(words[2]));
			for (int i = 0; i < 8; i++) {
				GtkWidget* label = s.get_widget(sched_id(i).c_str());
				// The schedule's number sits in the label's data, not in its text. A label without
				// data reads as 0, since a null pointer converts to 0; a missing label gives -1.
				const int  type =
                        label ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(label), "user_data"))
				               : -1;
				p->set("sched_" + std::to_string(i), std::to_string(type));
			}
			s.update_npc_presets_list();
		}
		s.set_entry("npc_preset_name_entry", "", true);
	}

	// Copies the selected preset into the widgets of the open NPC window and marks the NPC as
	// changed; writing it out isn't done here. The checks come before the question, so the user
	// isn't asked in vain.
	void apply_preset() {
		ZorelStudio&      s    = studio();
		const std::string name = selected_name();
		if (name.empty()) {
			alert("Please select a preset to apply");
			return;
		}
		if (!npc_window_shown()) {
			alert("Please open the NPC info window first");
			return;
		}
		Npc_preset_file* file   = s.get_npc_presets();
		Npc_preset*      p      = file ? file->find(name) : nullptr;
		Npc_editor*      editor = s.get_npc_editor();
		if (!p || !editor) {
			return;
		}
		if (s.prompt("Apply this preset to the current NPC?", "Yes", "No") != 0) {
			return;
		}
		int value = 0;
		for (const char* key : {"face", "shape"}) {
			const std::string id = std::string("npc_") + key;
			if (preset_number(*p, key, 0, value)) {
				editor->set_spin_value(id.c_str(), value, false);
			}
		}
		for (int i = 0; i < 10; i++) {
			const std::string key = "prop_" + std::to_string(i);
			if (p->has(key)) {
				editor->set_spin_value(
				        prop_id(i).c_str(),
				        static_cast<int>(std::strtol(p->get(key).c_str(), nullptr, 10)), false);
			}
		}
		for (const char* key : {"alignment", "attack_mode"}) {
			const std::string id = std::string("npc_") + key;
			if (p->has(key)) {
				editor->set_combo_value(id.c_str(), static_cast<int>(std::strtol(
				                                            p->get(key).c_str(), nullptr, 10)));
				s.set_sensitive(id.c_str(), false);
			}
		}
		// A key the preset lacks leaves its word at 0, and the toggles are set from all three
		// words: absent flags are thus passed on as cleared, where an absent property leaves its
		// field alone.
		std::uint32_t words[3] = {0, 0, 0};
		const char*   keys[3]  = {"oflags", "xflags", "type_flags"};
		for (int i = 0; i < 3; i++) {
			if (p->has(keys[i])) {
				// Unsigned parsing, because the words are stored as unsigned decimals: 4294967295,
				// with each of the 32 bits set, would be clamped to 2147483647 by strtol where
				// long has 32 bits.
				words[i] = static_cast<std::uint32_t>(
				        std::strtoul(p->get(keys[i]).c_str(), nullptr, 10));
			}
		}
		if (GtkWidget* table = studio().get_widget("npc_flags_table")) {
			set_npc_flag_toggles(table, words);
		}
		for (int i = 0; i < 8; i++) {
			const std::string key = "sched_" + std::to_string(i);
			const int         type =
                    p->has(key) ? static_cast<int>(std::strtol(p->get(key).c_str(), nullptr, 10))
			                            : -1;
			if (GtkWidget* label = s.get_widget(sched_id(i).c_str())) {
				// Number and text must change together: new_preset() reads the data, the user sees
				// the text. A preset without the key stores -1 and shows the name for -1.
				g_object_set_data(G_OBJECT(label), "user_data", GINT_TO_POINTER(type));
				gtk_label_set_text(GTK_LABEL(label), npc_schedule_name(type));
			}
		}
		s.npcs_modified = true;
		editor->set_modified(true);
	}

} // namespace

extern "C" {

// The handlers have C linkage and are exported, so that they can be found by their plain names at
// run time.
G_MODULE_EXPORT void on_npc_preset_new_clicked(GtkButton*, gpointer) {
	new_preset();
}
G_MODULE_EXPORT void on_npc_preset_apply_clicked(GtkButton*, gpointer) {
	apply_preset();
}
G_MODULE_EXPORT void on_npc_preset_clone_clicked(GtkButton*, gpointer) {
	preset_commands::clone(commands);
}
G_MODULE_EXPORT void on_npc_preset_rename_clicked(GtkButton*, gpointer) {
	preset_commands::rename(commands);
}
G_MODULE_EXPORT void on_npc_preset_delete_clicked(GtkButton*, gpointer) {
	preset_commands::remove(commands);
}
G_MODULE_EXPORT void on_npc_preset_export_clicked(GtkButton*, gpointer) {
	preset_commands::export_one(commands);
}
G_MODULE_EXPORT void on_npc_preset_import_clicked(GtkButton*, gpointer) {
	preset_commands::import_file(commands);
}
G_MODULE_EXPORT void on_npc_presets_list_row_activated(GtkTreeView*, GtkTreePath*,
                                                       GtkTreeViewColumn*, gpointer) {}
G_MODULE_EXPORT void on_npc_presets_list_cursor_changed(GtkTreeView*, gpointer) {}

} // extern "C"
