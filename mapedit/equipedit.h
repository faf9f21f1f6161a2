// The monster equipment window (equip_window): one record of the game's
// equipment list at a time, ten rows of shape, name, chance and count with
// a preview of each shape. Records are numbered from 1 in the window;
// Apply writes the shown record back into the list, New appends one.
#ifndef ZOREL_MAPEDIT_EQUIPEDIT_H
#define ZOREL_MAPEDIT_EQUIPEDIT_H

#include <gtk/gtk.h>

#include <array>
#include <memory>

#include "shapes/shapeinf/monstinf.h"

class Shape_single;
class ZorelStudio;

class Equip_editor {
public:
	// New records stop at this count (the list's count byte).
	static constexpr int max_records = 255;

	// Looks up the window and builds the grid of rows in equip_viewport.
	explicit Equip_editor(ZorelStudio& studio);
	~Equip_editor();
	Equip_editor(const Equip_editor&)            = delete;
	Equip_editor& operator=(const Equip_editor&) = delete;

	// Shows record (1 to the count); any other number does nothing.
	void open(int record);
	// Fills the rows from the record the number spin shows.
	void show_record();
	// Stores the ten rows into the shown record.
	void apply();
	// Appends a record of ten empty items and shows it.
	void new_record();
	void hide();
	// The previews draw one game's shapes: a game change drops them, and
	// the next opening builds them on the new game's files.
	void drop_previews();

	GtkWidget* get_window() const { return window; }
	// Row i's widgets, for tests: 0 shape spin, 1 name label, 2 chance
	// spin, 3 count spin, 4 drawing area.
	GtkWidget* row_widget(int row, int column) const;
	bool       has_previews() const { return previews_built; }

private:
	struct Row {
		GtkWidget* draw   = nullptr;
		GtkWidget* shape  = nullptr;
		GtkWidget* name   = nullptr;
		GtkWidget* chance = nullptr;
		GtkWidget* count  = nullptr;
		// What the row was filled with, and which spins the user changed
		// since: a value the spin cannot hold (a count above 100, a shape
		// above 2047) goes back as stored unless the user changed it.
		Equip_element shown;
		bool          shape_changed  = false;
		bool          chance_changed = false;
		bool          count_changed  = false;
	};

	void        build_rows();
	void        build_previews();
	void        set_record_range(int value);
	static void on_row_spin_changed(GtkSpinButton* spin, gpointer self);

	ZorelStudio&                                                          studio;
	GtkWidget*                                                            window   = nullptr;
	GtkWidget*                                                            viewport = nullptr;
	std::array<Row, Equip_record::num_elements>                           rows;
	std::array<std::unique_ptr<Shape_single>, Equip_record::num_elements> previews;
	bool                                                                  previews_built = false;
	bool                                                                  filling        = false;
};

#endif
