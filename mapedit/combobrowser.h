// The browser of "combos.flx" (or of a group of its combo numbers): every
// stored combo as a 128 x 128 picture in the chunk browser's cells, one
// selection with its name on the status line, Find, Move (which reorders
// the archive's entries), Delete, a double click opening the combo editor
// and drags of combos onto the engine's map (message 44).
//
// The list is kept in step with the archive: every change made to it is
// made to the entries of its Flex_file_info, which is marked modified, and
// the groups of combo numbers follow a reordering. A group's browser reads
// the entries again at each layout.
#ifndef ZOREL_MAPEDIT_COMBOBROWSER_H
#define ZOREL_MAPEDIT_COMBOBROWSER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapedit/combo.h"
#include "mapedit/picturebrowser.h"

class Flex_file_info;
class Shapes_vga_file;

class Combo_chooser : public Picture_browser {
public:
	static constexpr int cell_size = 128;

	// shapes: the main shapes file (null or not the game's shapes file:
	// no combo is read); combos_file: the archive's open-file object.
	Combo_chooser(Vga_file* shapes, Flex_file_info* combos_file, const std::uint8_t* palette,
	              int width, int height, Shape_group* group = nullptr);

	// (Re)reads every combo from the archive (after a Revert) and lays
	// them out.
	void load() override {
		load_combos();
		reset_layout(true);
	}
	void load_combos();
	// A combo the editor saved: index -1, or one outside the list, appends
	// it; an index of the list replaces that combo. The combo's index.
	int set_combo(std::unique_ptr<Combo> combo, int index);

	void select(int index) override;
	void reset_layout(bool keep_selection_visible) override;
	void render() override;
	void search(const char* text, int dir) override;
	void move(bool upwards) override;

	// Delete: asks first, refused for the combo open in the shown editor.
	void remove_selected();
	// Opens the selected combo in the combo editor.
	void edit_combo();

	// A mouse button pressed at widget pixels (x, y); double_click: the
	// second press of a double click.
	void button_pressed(int button, double x, double y, bool double_click,
	                    GdkEvent* event) override;
	// A key on the drawing area; true when it was handled (Delete).
	bool key_pressed(unsigned keyval) override;
	// The drag's payload text for the selection, empty without one or for
	// a combo without members.
	std::string drag_payload() override;
	// What drag-begin does: message 44 and the icon.
	bool drag_begun(GdkDragContext* context) override;

	int          combo_count() const { return int(combos.size()); }
	const Combo* get_combo(int i) const {
		return i >= 0 && i < combo_count() ? combos[std::size_t(i)].get() : nullptr;
	}
	GtkWidget* get_move_down() const { return move_down; }
	GtkWidget* get_move_up() const { return move_up; }

private:
	int  shown_count() const;
	void cleared_selection() override { update_controls(); }
	void update_controls();
	void unselect();
	// The list from the archive's entries, the selection kept.
	void read_combos();

	Flex_file_info*                     combos_file;
	Shapes_vga_file*                    shapes_file;
	std::vector<std::unique_ptr<Combo>> combos; // Combo i is archive entry i.
};

#endif
