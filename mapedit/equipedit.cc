/*
 * Edits the equipment list held by Monster_info through a grid of spins that is built once and
 * refilled for each record. open and new_record set the number spin and then call show_record,
 * which copies the record into the rows; apply carries the rows back and marks the game's shape
 * data as modified. Each row keeps the stored values beside its spins, with flags for what the
 * user changed, so untouched fields survive unaltered. The handlers at the end reach the editor
 * through the ZorelStudio instance and do nothing until open_equip_window has created it.
 */
#include "mapedit/equipedit.h"

#include <string>

#include "mapedit/codepage.h"
#include "mapedit/handlers.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"

namespace {
	// Equipment names shapes 1 to 2047; 0 is an empty item.
	bool valid_shape_number(int shape) {
		// Also handed to each Shape_single as its check, so the previews and show_record agree on
		// which numbers name a shape.
		return shape >= 1 && shape <= 2047;
	}

	GtkWidget* make_spin(int upper, int page, int start) {
		GtkWidget* spin = gtk_spin_button_new_with_range(0, upper, 1);
		gtk_spin_button_set_increments(GTK_SPIN_BUTTON(spin), 1, page);
		gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 0);
		gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), start);
		gtk_widget_set_margin_top(spin, 2);
		gtk_widget_set_margin_bottom(spin, 2);
		gtk_widget_set_hexpand(spin, TRUE);
		return spin;
	}

	// The spin's value with any typed text taken in first.
	int spin_value(GtkWidget* spin) {
		// The update can emit "value-changed" before it returns, so on_row_spin_changed may set a
		// row's flag during this call.
		gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
		return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
	}

	GtkWidget* vertical_separator() {
		GtkWidget* sep = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
		gtk_widget_set_margin_start(sep, 2);
		gtk_widget_set_margin_end(sep, 2);
		gtk_widget_set_halign(sep, GTK_ALIGN_CENTER);
		return sep;
	}

	GtkWidget* header(const char* text) {
		GtkWidget* label = gtk_label_new(text);
		gtk_widget_set_hexpand(label, TRUE);
		return label;
	}
} // namespace

Equip_editor::Equip_editor(ZorelStudio& s) : studio(s) {
	window   = studio.get_widget("equip_window");
	viewport = studio.get_widget("equip_viewport");
	build_rows();
}

Equip_editor::~Equip_editor() {
	drop_previews();
}

void Equip_editor::build_rows() {
	if (!viewport) {
		return;
	}
	// Columns 0 to 2 hold the preview, shape and name, 4 the chance and 6 the count, with
	// separators in 3 and 5. The headings take row 0 and the line row 1, so ten items fill rows 2
	// to 11 and the separators span 12 rows. A change in the number of items has to change that
	// span too.
	GtkWidget* grid = gtk_grid_new();
	GtkGrid*   g    = GTK_GRID(grid);
	gtk_grid_attach(g, header("Shape"), 0, 0, 3, 1);
	gtk_grid_attach(g, header("Chance (%)"), 4, 0, 1, 1);
	gtk_grid_attach(g, header("Count"), 6, 0, 1, 1);
	gtk_grid_attach(g, vertical_separator(), 3, 0, 1, 12);
	gtk_grid_attach(g, vertical_separator(), 5, 0, 1, 12);
	GtkWidget* line = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
	gtk_widget_set_hexpand(line, TRUE);
	gtk_grid_attach(g, line, 0, 1, 7, 1);
	for (int i = 0; i < Equip_record::num_elements; i++) {
		Row&       row   = rows[static_cast<std::size_t>(i)];
		GtkWidget* frame = gtk_frame_new(nullptr);
		gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
		gtk_widget_set_margin_start(frame, 3);
		gtk_widget_set_margin_end(frame, 3);
		gtk_widget_set_margin_top(frame, 2);
		gtk_widget_set_margin_bottom(frame, 2);
		gtk_widget_set_hexpand(frame, TRUE);
		row.draw = gtk_drawing_area_new();
		gtk_widget_set_size_request(row.draw, 20, 40);
		gtk_container_add(GTK_CONTAINER(frame), row.draw);
		row.shape = make_spin(2047, 50, 1);
		row.name  = gtk_label_new("label1");
		gtk_label_set_xalign(GTK_LABEL(row.name), 0.2f);
		gtk_label_set_yalign(GTK_LABEL(row.name), 0.5f);
		gtk_label_set_justify(GTK_LABEL(row.name), GTK_JUSTIFY_LEFT);
		gtk_widget_set_hexpand(row.name, TRUE);
		row.chance = make_spin(100, 10, 1);
		row.count  = make_spin(100, 10, 1);
		gtk_widget_set_margin_end(row.count, 2);
		const int y = i + 2;
		gtk_grid_attach(g, frame, 0, y, 1, 1);
		gtk_grid_attach(g, row.shape, 1, y, 1, 1);
		gtk_grid_attach(g, row.name, 2, y, 1, 1);
		gtk_grid_attach(g, row.chance, 4, y, 1, 1);
		gtk_grid_attach(g, row.count, 6, y, 1, 1);
		// Connected after make_spin has set the starting values, so those do not count as the
		// user's changes.
		for (GtkWidget* spin : {row.shape, row.chance, row.count}) {
			g_signal_connect(spin, "value-changed", G_CALLBACK(on_row_spin_changed), this);
		}
	}
	gtk_container_add(GTK_CONTAINER(viewport), grid);
	gtk_widget_show_all(grid);
}

void Equip_editor::build_previews() {
	Shape_file_info* shapes_info = studio.get_shapes_file();
	Vga_file*        shapes      = shapes_info ? shapes_info->get_vga_file() : nullptr;
	auto&            palette     = studio.get_palette();
	// Does nothing while the shapes or the palette are not loaded. previews_built then stays false
	// and the next open tries again.
	if (previews_built || !shapes || palette.empty() || !viewport) {
		return;
	}
	for (std::size_t i = 0; i < rows.size(); i++) {
		previews[i] = std::make_unique<Shape_single>(rows[i].shape, rows[i].name,
		                                             valid_shape_number, nullptr, 0, shapes,
		                                             palette.data(), rows[i].draw, false, 2, 2);
	}
	previews_built = true;
}

// Leaves the rows and their widgets in place; clearing previews_built lets build_previews make new
// previews on the same widgets.
void Equip_editor::drop_previews() {
	for (auto& p : previews) {
		p.reset();
	}
	previews_built = false;
}

GtkWidget* Equip_editor::row_widget(int row, int column) const {
	if (row < 0 || row >= Equip_record::num_elements) {
		return nullptr;
	}
	const Row& r = rows[static_cast<std::size_t>(row)];
	switch (column) {
	case 0:
		return r.shape;
	case 1:
		return r.name;
	case 2:
		return r.chance;
	case 3:
		return r.count;
	case 4:
		return r.draw;
	default:
		return nullptr;
	}
}

void Equip_editor::set_record_range(int value) {
	// The spin runs from 1 to the count, so a record just added has to be in the list before this
	// is called. New is greyed once the list holds 255 records.
	const int count = Monster_info::get_equip_cnt();
	studio.set_spin_with_range("equip_recnum", value, 1, count);
	studio.set_sensitive("equip_new", count < max_records);
}

void Equip_editor::open(int record) {
	if (record < 1 || record > Monster_info::get_equip_cnt() || !window) {
		return;
	}
	build_previews();
	set_record_range(record);
	// The spin may have held that number already: no change signal then.
	show_record();
	gtk_widget_show(window);
}

void Equip_editor::show_record() {
	// The window counts from 1 and the list from 0: record 3 is index 2.
	const Equip_record* rec = Monster_info::get_equip(studio.get_spin("equip_recnum") - 1);
	if (!rec) {
		return;
	}
	// Setting a spin emits "value-changed" at once. Without this flag the fill itself would mark
	// rows as changed, and apply would then store the spins' clamped values.
	filling = true;
	for (std::size_t i = 0; i < rows.size(); i++) {
		Row&                 row = rows[i];
		const Equip_element& el  = rec->elements[i];
		// A copy, taken before the spins can clamp anything: for a stored count of 150 the spin
		// shows 100 while shown keeps 150. Holding no pointer into the list also means a row does
		// not depend on where the record lies.
		row.shown                = el;
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(row.shape), el.shape);
		// An empty item (shape 0) shows no name, as its preview shows none;
		// item names are stored in the game's code page.
		const char* name = valid_shape_number(el.shape) ? studio.get_shape_name(el.shape) : nullptr;
		const std::string text =
		        name ? codepage_to_utf8(name, studio.get_codepage().c_str()) : std::string();
		gtk_label_set_text(GTK_LABEL(row.name), text.c_str());
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(row.chance), el.probability);
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(row.count), el.quantity);
		// Edits not yet applied end here, so moving to another record without Apply discards them.
		row.shape_changed = row.chance_changed = row.count_changed = false;
	}
	filling = false;
}

void Equip_editor::on_row_spin_changed(GtkSpinButton* spin, gpointer self) {
	auto* ed = static_cast<Equip_editor*>(self);
	if (ed->filling) {
		return;
	}
	GtkWidget* w = GTK_WIDGET(spin);
	// A flag once set stays set until the next fill or apply, even if the user returns the spin to
	// its former value.
	for (Row& row : ed->rows) {
		row.shape_changed  = row.shape_changed || w == row.shape;
		row.chance_changed = row.chance_changed || w == row.chance;
		row.count_changed  = row.count_changed || w == row.count;
	}
}

// Changes the record in memory and sets the studio's two modified flags. With a stored count of
// 150, changing only the shape writes 150 back; typing 20 as the count writes 20.
void Equip_editor::apply() {
	Equip_record* rec = Monster_info::get_equip(studio.get_spin("equip_recnum") - 1);
	if (!rec) {
		return;
	}
	for (std::size_t i = 0; i < rows.size(); i++) {
		Row& row = rows[i];
		// Reading a spin takes in its typed text, which may mark it changed.
		const int      shape  = spin_value(row.shape);
		const int      chance = spin_value(row.chance);
		const int      count  = spin_value(row.count);
		Equip_element& el     = rec->elements[i];
		el.shape = row.shape_changed ? static_cast<std::uint16_t>(shape) : row.shown.shape;
		el.probability =
		        row.chance_changed ? static_cast<std::uint8_t>(chance) : row.shown.probability;
		el.quantity = row.count_changed ? static_cast<std::uint8_t>(count) : row.shown.quantity;
		// The stored values become the new baseline, so a second Apply without edits writes the
		// same record again.
		row.shown   = el;
		row.shape_changed = row.chance_changed = row.count_changed = false;
	}
	studio.shape_info_modified = true;
	studio.shape_data_modified = true;
}

void Equip_editor::new_record() {
	if (Monster_info::get_equip_cnt() >= max_records) {
		return;
	}
	// The new record goes to the end, so the count after adding is also its number in the window.
	Monster_info::add_equip(Equip_record{});
	set_record_range(Monster_info::get_equip_cnt());
	// New rows replace the shown ones even when the number stayed.
	show_record();
	studio.shape_info_modified = true;
	studio.shape_data_modified = true;
}

void Equip_editor::hide() {
	if (window) {
		gtk_widget_hide(window);
	}
}

// --- The application's equipment commands ----------------------------------------

void ZorelStudio::open_equip_window(int record) {
	// Checked before the editor is created, so a bad number does not build the grid for nothing.
	if (record < 1 || record > Monster_info::get_equip_cnt()) {
		return;
	}
	if (!equip_editor) {
		equip_editor = std::make_unique<Equip_editor>(*this);
	}
	equip_editor->open(record);
}

void ZorelStudio::close_equip_window() {
	if (equip_editor) {
		// The editor and its grid stay for the next opening; only the previews are released.
		equip_editor->hide();
		equip_editor->drop_previews();
	}
}

// --- Handlers ---------------------------------------------------------------------

namespace {
	Equip_editor* editor() {
		ZorelStudio* s = ZorelStudio::get_instance();
		return s ? s->get_equip_editor() : nullptr;
	}
} // namespace

G_MODULE_EXPORT void on_equip_recnum_changed(GtkSpinButton*, gpointer) {
	if (Equip_editor* ed = editor()) {
		ed->show_record();
	}
}

G_MODULE_EXPORT void on_equip_apply_clicked(GtkButton*, gpointer) {
	if (Equip_editor* ed = editor()) {
		ed->apply();
	}
}

G_MODULE_EXPORT void on_equip_okay_clicked(GtkButton*, gpointer) {
	if (Equip_editor* ed = editor()) {
		// apply comes first so that text still being typed in a spin is stored before the window
		// goes.
		ed->apply();
		ed->hide();
	}
}

G_MODULE_EXPORT void on_equip_cancel_clicked(GtkButton*, gpointer) {
	if (Equip_editor* ed = editor()) {
		// Nothing has to be undone: the edits live only in the rows, and the next open refills
		// them.
		ed->hide();
	}
}

G_MODULE_EXPORT gboolean on_equip_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	// Returning TRUE keeps GTK from destroying the window, whose pointer the editor goes on using.
	gtk_widget_hide(widget);
	return TRUE;
}

G_MODULE_EXPORT void on_equip_new_clicked(GtkButton*, gpointer) {
	if (Equip_editor* ed = editor()) {
		ed->new_record();
	}
}
