// The combo editor window (combo_win): the combo's picture on combo_draw,
// its name, and the selected member's place, lift and drawing order. The
// members come from objects picked in the running engine's map (messages
// 22 and 23); Apply stores the combo as one entry of "combos.flx".
#ifndef ZOREL_MAPEDIT_COMBOEDITOR_H
#define ZOREL_MAPEDIT_COMBOEDITOR_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "mapedit/combo.h"
#include "mapedit/shapedraw.h"

class Shapes_vga_file;

class Combo_editor : public Shape_draw {
public:
	// On the builder's combo_draw; the window's "user_data" points back.
	Combo_editor(Shapes_vga_file* shapes_file, const std::uint8_t* palette);
	~Combo_editor() override;

	// Takes the combo to edit; file_index is its entry, -1 for a new one.
	void set_combo(std::unique_ptr<Combo> combo, int file_index);
	// Fills the member controls from the selection.
	void set_controls();
	// An object payload picked in the engine; toggle (message 23) takes
	// out an identical member.
	void add_object(const std::uint8_t* data, int len, bool toggle);
	// Stores the combo in "combos.flx"; false when there is no such file.
	bool save();
	void redraw() override;

	// Handlers' work.
	void position_changed();
	void order_changed();
	void remove_selected();
	void name_changed();
	void pick(int button, double x, double y);
	void render(cairo_t* cr);
	// Cancel and closing: hides unless the discard prompt refuses.
	void cancel();
	void ok();

	GtkWidget* get_window() const { return window; }
	Combo*     get_combo() const { return combo.get(); }
	int        get_selected() const { return selected; }
	bool       is_modified() const { return modified; }
	bool&      modified_flag() { return modified; }
	int        get_file_index() const { return file_index; }
	void       set_file_index(int i) { file_index = i; }

private:
	GtkWidget* widget(const char* id) const;
	void       set_spin(const char* id, int upper, int value, bool sensitive);
	int        spin_value(const char* id) const;

	GtkWidget*             window;
	std::unique_ptr<Combo> combo;
	Shapes_vga_file*       shapes;
	int                    selected         = -1;
	bool                   setting_controls = false;
	bool                   modified         = false;
	int                    file_index       = -1;
};

#endif
