// Shape presets in the editor: the game's presets file (read when a game
// opens, written by save-all and the save-presets command), the list of the
// shape-information window and its buttons. A preset names a template
// shape; copying it replaces the edited shape's whole information, with a
// backup that the window's Cancel restores.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/presetcommands.h"
#include "mapedit/presetfile.h"
#include "mapedit/responder.h"
#include "mapedit/shapeedit.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"

namespace {
	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}

	enum Presets_column { name_column = 0, picture_column = 1, number_column = 2 };

	GtkWindow* shape_window() {
		return preset_commands::window("shape_window");
	}

	bool shape_window_shown() {
		return preset_commands::window_shown("shape_window");
	}

	std::string selected_preset_name() {
		return preset_commands::selected_name("presets_list");
	}

	// The selected preset's number as the shown shape window takes it in;
	// nothing without a selection (said with no_selection when given),
	// without the shown window (said) or without a number.
	std::optional<int> chosen_shape_number(const char* no_selection) {
		const std::string name = selected_preset_name();
		if (name.empty()) {
			if (no_selection) {
				alert("%s", no_selection);
			}
			return std::nullopt;
		}
		if (!shape_window_shown()) {
			alert("Please open the shape info window first");
			return std::nullopt;
		}
		const Shape_preset_file* file   = studio().get_shape_presets();
		const Shape_preset*      preset = file ? file->find(name) : nullptr;
		if (!preset || !preset->has("shape_number")) {
			return std::nullopt;
		}
		return parse_num_entry_text(preset->get("shape_number").c_str(), -1);
	}

	// The preset's template shape, or -1 without one.
	int preset_shape(const Shape_preset& preset) {
		if (!preset.has("shape_number")) {
			return -1;
		}
		const int n = parse_num_entry_text(preset.get("shape_number").c_str(), -1);
		return n < 0 ? -1 : n;
	}

	Shapes_vga_file* main_shapes() {
		Shape_file_info* info = studio().get_shapes_file();
		return info ? dynamic_cast<Shapes_vga_file*>(info->get_vga_file()) : nullptr;
	}

	// Frame 0 of the template at half size, translucent as its information
	// says; null when there is nothing to show.
	Gobject_ptr<GdkPixbuf> preset_picture(int shape) {
		Shapes_vga_file* shapes = main_shapes();
		if (shape < 0 || !shapes) {
			return nullptr;
		}
		const bool                   translucent = shapes->info_for_shape(shape).is_translucent();
		const Gobject_ptr<GdkPixbuf> full =
		        studio().get_shape_pixbuf(shapes, shape, 0, true, translucent);
		if (!full) {
			return nullptr;
		}
		// At least one pixel each way: a 1-pixel frame halves to nothing.
		const int w = std::max(1, gdk_pixbuf_get_width(full.get()) / 2);
		const int h = std::max(1, gdk_pixbuf_get_height(full.get()) / 2);
		return Gobject_ptr<GdkPixbuf>(
		        gdk_pixbuf_scale_simple(full.get(), w, h, GDK_INTERP_BILINEAR));
	}

	// The modal question for a preset's name; empty when cancelled.
	std::string ask_preset_name(const char* question, const std::string& start) {
		return preset_commands::ask_name(question, start, shape_window());
	}

	const Preset_commands<Shape_preset_file> commands = {
	        "presets_list",
	        [] { return studio().get_shape_presets(); },
	        [] { studio().fill_presets_list(); },
	        ask_preset_name,
	        shape_window,
	        shape_window,
	        false,
	        "Preset files (*.pre)",
	        "Export Preset to File",
	        "Preset exported successfully",
	        "Failed to export preset",
	        "Import Presets File",
	        "This is not a Shape preset. Import aborted.",
	        "Presets imported successfully",
	};
} // namespace

// --- The game's presets file -------------------------------------------------------

void ZorelStudio::load_shape_presets() {
	shape_presets.reset();
	shape_presets = Shape_preset_file::open(get_system_path("<PATCH>") + "/shapes.vga.pre");
}

bool ZorelStudio::save_shape_presets() {
	// A failed write keeps the presets unsaved: the close prompt will not
	// close on it.
	return preset_commands::save_changed(shape_presets.get(), "Couldn't write the shape presets");
}

bool ZorelStudio::shape_presets_modified() const {
	return shape_presets && shape_presets->is_modified();
}

void ZorelStudio::fill_presets_list() {
	GtkWidget* view = get_widget("presets_list");
	if (!shape_presets || !view) {
		return;
	}
	GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
	if (!store) {
		return;
	}
	gtk_list_store_clear(store);
	for (const auto& preset : shape_presets->get_presets()) {
		const int                    shape      = preset_shape(*preset);
		const Gobject_ptr<GdkPixbuf> picture    = preset_picture(shape);
		char                         number[16] = "";
		if (preset->has("shape_number")) {
			std::snprintf(number, sizeof number, "%d",
			              parse_num_entry_text(preset->get("shape_number").c_str(), -1));
		}
		GtkTreeIter iter;
		gtk_list_store_append(store, &iter);
		gtk_list_store_set(store, &iter, name_column, preset->get_name().c_str(), picture_column,
		                   picture.get(), number_column, number, -1);
	}
}

void ZorelStudio::copy_shape_info_from(int source) {
	// The shape the window was opened for: a preset row may have put
	// another number into "shinfo_shape".
	const Shape_window_state& st   = get_shape_window_state();
	Shape_info*               info = st.info;
	if (!info) {
		return;
	}
	Shapes_vga_file* shapes = main_shapes();
	if (!shapes) {
		alert("Cannot access shape information");
		return;
	}
	// A copy first: the source may be the edited information itself.
	const Shape_info from = shapes->info_for_shape(source);
	// The oldest backup stays, so that Cancel undoes every copy made since
	// the window was opened or applied.
	if (!shape_info_backup) {
		shape_info_backup = std::make_unique<Shape_info>(*info);
	}
	*info                 = from;
	shape_info_modified   = true;
	shape_window_modified = true;
	const int frame       = get_spin("shinfo_frame");
	if (st.shape >= 0 && frame >= 0) {
		fill_shape_info(info, get_widget("shinfo_notebook"), st.shape, frame);
	}
}

// --- Handlers --------------------------------------------------------------------

G_MODULE_EXPORT void on_preset_new_clicked(GtkButton*, gpointer) {
	ZorelStudio& s = studio();
	const char*  typed =
            s.get_widget("preset_name_entry") ? s.get_text_entry("preset_name_entry") : nullptr;
	const std::string name = typed ? typed : "";
	if (name.empty()) {
		alert("Please enter a preset name");
		return;
	}
	Shape_preset_file* presets = s.get_shape_presets();
	if (presets && !shape_window_shown()) {
		alert("Please open the shape info window first");
	} else if (presets) {
		Shape_preset* preset = presets->find(name);
		if (!preset) {
			preset = presets->create(name);
		}
		preset->clear();
		const int shape = s.get_num_entry("shinfo_shape");
		if (shape < 0) {
			alert("Invalid shape number");
		} else {
			preset->set("shape_number", std::to_string(shape));
			s.fill_presets_list();
		}
	}
	s.set_entry("preset_name_entry", "", true);
}

G_MODULE_EXPORT void on_preset_apply_clicked(GtkButton*, gpointer) {
	ZorelStudio&             s      = studio();
	const std::optional<int> source = chosen_shape_number("Please select a preset to apply");
	if (!source || *source == s.get_num_entry("shinfo_shape")) {
		return;
	}
	if (s.prompt("Apply this preset to the current shape?", "Yes", "No", nullptr, shape_window()) !=
	    0) {
		return;
	}
	s.copy_shape_info_from(*source);
}

G_MODULE_EXPORT void on_preset_apply_from_shape_clicked(GtkButton*, gpointer) {
	ZorelStudio& s = studio();
	if (!shape_window_shown()) {
		alert("Please open the shape info window first");
		return;
	}
	const int source  = s.get_spin("preset_apply_shape_spin");
	const int current = s.get_num_entry("shinfo_shape");
	if (source == current) {
		return;
	}
	char question[128];
	std::snprintf(question, sizeof question, "Apply shape #%d properties to the current shape #%d?",
	              source, current);
	if (s.prompt(question, "Yes", "No", nullptr, shape_window()) != 0) {
		return;
	}
	s.copy_shape_info_from(source);
}

G_MODULE_EXPORT void on_presets_list_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*,
                                                   gpointer) {
	ZorelStudio&             s      = studio();
	const std::optional<int> number = chosen_shape_number(nullptr);
	GtkWidget*               spin   = s.get_widget("shinfo_shape");
	if (!number || !spin) {
		return;
	}
	// Only what is bound to the number follows (the main preview); the
	// pages keep the information of the shape the window was opened for.
	s.set_spin("shinfo_shape", *number, gtk_widget_get_sensitive(spin));
	gtk_widget_activate(spin);
}

G_MODULE_EXPORT void on_presets_list_cursor_changed(GtkTreeView*, gpointer) {}

G_MODULE_EXPORT void on_preset_clone_clicked(GtkButton*, gpointer) {
	preset_commands::clone(commands);
}

G_MODULE_EXPORT void on_preset_rename_clicked(GtkButton*, gpointer) {
	preset_commands::rename(commands);
}

G_MODULE_EXPORT void on_preset_delete_clicked(GtkButton*, gpointer) {
	preset_commands::remove(commands);
}

G_MODULE_EXPORT void on_preset_export_clicked(GtkButton*, gpointer) {
	preset_commands::export_one(commands);
}

G_MODULE_EXPORT void on_preset_import_clicked(GtkButton*, gpointer) {
	preset_commands::import_file(commands);
}
