/*
 * Shows the combos of an archive, or those of one group, as a grid of cells, and carries out
 * edits, moves and removals. A combo's position in the list is its number in the archive, and
 * groups and the combo editor refer to it by that number. So moving or removing one changes the
 * list, the editor's index, the archive and the groups, and only then lays out the cells. selected
 * is a cell position, which in a group's browser can differ from the combo number. A drag
 * describes the combo relative to its hot member.
 */
#include "mapedit/combobrowser.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "files/databuf.h"
#include "mapedit/comboeditor.h"
#include "mapedit/link.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/shapevga.h"

namespace {
	// The tiles from the hot member to the footprint's right and bottom
	// edges; false for a combo without members.
	bool hot_offsets(const Combo& c, int& right, int& below) {
		const auto& ms  = c.get_members();
		const int   hot = c.get_hot_index();
		if (ms.empty() || hot < 0 || hot >= int(ms.size())) {
			return false;
		}
		const Combo_member& h = ms[std::size_t(hot)];
		// With a footprint of 8 tiles from x 98 and the hot member at tx 100, right is 98 + 8 - 1
		// - 100 = 5; a hot member on the edge gives 0.
		right                 = c.get_footprint_x() + c.get_footprint_w() - 1 - h.tx;
		below                 = c.get_footprint_y() + c.get_footprint_h() - 1 - h.ty;
		return true;
	}

	ZorelStudio* studio() {
		return ZorelStudio::get_instance();
	}

	// Groups name combos by their entry numbers, so they follow a swap or
	// a removal of entries. Walked from the end, so that a removal keeps
	// the later positions.
	template <class Change> void renumber_groups(Shape_group_file* groups, Change change) {
		if (!groups) {
			return;
		}
		for (int g = 0; g < groups->size(); g++) {
			Shape_group* grp = groups->get(g);
			for (int i = grp->size() - 1; i >= 0; i--) {
				// Each position is visited once, so change must deal with both numbers of a swap
				// in one call; two passes would turn t into t + 1 and back again.
				change(*grp, i);
			}
		}
		update_group_windows();
	}
} // namespace

Combo_chooser::Combo_chooser(Vga_file* shapes, Flex_file_info* file, const std::uint8_t* pal,
                             int width, int height, Shape_group* grp)
    : Picture_browser(shapes, pal, 2, grp, file), combos_file(file),
      shapes_file(dynamic_cast<Shapes_vga_file*>(shapes)) {
	// The list must be read before the panel is made, as the panel takes its count.
	load_combos();

	Area_signals signals("Combo", U7_TARGET_COMBONAME, U7_TARGET_COMBOID);
	signals.key_press = true;
	// The payload prints the selection line itself.
	signals.print_selection = false;
	create_cells_panel(width, height, combo_count(), signals, GDK_KEY_PRESS_MASK);
	// The controls have a row of their own, where they can wrap.
	gtk_box_pack_start(GTK_BOX(get_widget()), create_controls(browser_find | browser_move), FALSE,
	                   FALSE, 0);
	gtk_widget_show_all(get_widget());
	update_controls();
}

// --- The list ---------------------------------------------------------------------

void Combo_chooser::load_combos() {
	selected = -1;
	read_combos();
}

void Combo_chooser::read_combos() {
	combos.clear();
	// Combos are read on the game's shapes file only: it gives their
	// members' tile counts.
	if (!shapes_file || !combos_file) {
		return;
	}
	if (ZorelStudio* s = studio(); s && shapes_file->read_info(s->get_game_type(), true)) {
		s->shape_info_modified = s->shape_data_modified = true;
	}
	const std::size_t count = combos_file->size();
	combos.reserve(count);
	for (std::size_t i = 0; i < count; i++) {
		std::size_t         len  = 0;
		const std::uint8_t* data = combos_file->get(unsigned(i), len);
		// An entry without data still gets an empty combo, and a cut one keeps what could be read:
		// skipping either would shift the numbers of all later combos.
		auto                c    = std::make_unique<Combo>(shapes_file);
		if (data) {
			c->read(data, len);
		}
		combos.push_back(std::move(c));
	}
}

// Takes ownership of the combo. An index outside the list, such as -1, appends it, and the number
// it got is returned. The archive is not written here, so an append can leave the list longer than
// the archive; move() and remove_selected() do nothing while the sizes differ.
int Combo_chooser::set_combo(std::unique_ptr<Combo> combo, int index) {
	if (!combo) {
		return -1;
	}
	if (index >= 0 && index < combo_count()) {
		combos[std::size_t(index)] = std::move(combo);
	} else {
		index = combo_count();
		combos.push_back(std::move(combo));
	}
	reset_layout(true);
	render();
	return index;
}

int Combo_chooser::shown_count() const {
	return group ? group->size() : combo_count();
}

// --- Layout and drawing -------------------------------------------------------------

void Combo_chooser::reset_layout(bool keep_selection_visible) {
	// A group's browser shows the archive as it is now: the file's own
	// browser, the editor and the other groups' browsers change it.
	if (group) {
		read_combos();
	}
	lay_out_cells(shown_count(), cell_size, keep_selection_visible);
}

void Combo_chooser::render() {
	if (!image_buffer) {
		return;
	}
	const int W = view_width(), H = view_height();
	image_buffer->fill8(255);
	const Entry_range range = layout.visible_entries(H);
	for (int i = range.begin; i < range.end; i++) {
		const Shape_entry& e  = layout.entries()[std::size_t(i)];
		const Combo*       c  = get_combo(e.shape);
		const int          sy = e.y - layout.scroll_offset();
		// The clip is the visible part of the cell: a cell 100 high starting at -20 gives cy 0 and
		// ch 80. The combo is still drawn from the unclipped corner, so its picture is cut and not
		// shifted.
		const int          cx = std::max(e.x, 0), cy = std::max(sy, 0);
		const int          cw = std::min(e.x + cell_size, W) - cx;
		const int          ch = std::min(sy + cell_size, H) - cy;
		// A stale group member names no combo: an empty cell.
		if (c && cw > 0 && ch > 0) {
			image_buffer->set_clip(cx, cy, cw, ch);
			c->draw(*this, -1, e.x, sy);
			image_buffer->clear_clip();
		}
	}
	if (GtkWidget* area = get_drawing_area()) {
		gtk_widget_queue_draw(area);
	}
}

// --- Selection, controls and the mouse --------------------------------------------

void Combo_chooser::update_controls() {
	// A group's numbers would not follow a reordered archive: only the
	// whole file's browser moves.
	const int id = get_selected_id();
	// With three combos, number 0 can only move down and number 2 only up; a negative id disables
	// both buttons.
	if (move_down) {
		gtk_widget_set_sensitive(move_down, !group && id >= 0 && id < combo_count() - 1);
		gtk_widget_set_sensitive(move_up, !group && id > 0 && id < combo_count());
	}
}

// The index is a cell position, not a combo number. The cells are not redrawn here, so callers
// follow with render().
void Combo_chooser::select(int index) {
	if (index < 0 || index >= layout.entry_count()) {
		return;
	}
	selected     = index;
	const int id = get_selected_id();
	update_controls();
	std::string text = "Combo " + std::to_string(id);
	if (const Combo* c = get_combo(id); c && !c->get_name().empty()) {
		text += ":  '" + c->get_name() + "'";
	}
	set_status(text);
}

void Combo_chooser::unselect() {
	if (selected >= 0) {
		selected = -1;
		render();
	}
	update_controls();
	if (layout.entry_count() == 0) {
		set_status("No combos");
	} else {
		char buf[60];
		std::snprintf(buf, sizeof buf, "Combos %d to %d", layout.entries().front().shape,
		              layout.entries().back().shape);
		set_status(buf);
	}
}

void Combo_chooser::button_pressed(int button, double x, double y, bool double_click,
                                   GdkEvent* event) {
	gtk_widget_grab_focus(get_drawing_area());
	// select() overwrites the selection, so the earlier one is kept to tell a press on an already
	// selected cell, where a double click opens the editor, from one that selects another cell.
	const int before = selected;
	const int hit    = entry_at_pointer(x, y, view_height());
	if (hit >= 0) {
		select(hit);
		render();
	}
	if (hit < 0 && button == 1) {
		unselect();
	} else if (before >= 0 && before == selected) {
		if (double_click) {
			edit_combo();
		}
	} else if (button == 3) {
		GtkMenu* menu = create_popup();
		if (event) {
			gtk_menu_popup_at_pointer(menu, event);
		}
	}
}

bool Combo_chooser::key_pressed(unsigned keyval) {
	if (keyval == GDK_KEY_Delete) {
		remove_selected();
		return true;
	}
	return false;
}

// --- Commands -------------------------------------------------------------------------

void Combo_chooser::move(bool upwards) {
	const int b = get_selected_id();
	// The list and the archive must have the same size, or one index could name different combos
	// in them.
	if (group || b < 0 || b >= combo_count() || !combos_file ||
	    combo_count() != int(combos_file->size())) {
		return;
	}
	if ((upwards && b == 0) || (!upwards && b == combo_count() - 1)) {
		return;
	}
	// t is the smaller number of the pair, so both directions become a swap of t and t + 1: moving
	// 4 upwards gives t = 3, moving it down gives t = 4.
	const int t = upwards ? b - 1 : b;
	std::swap(combos[std::size_t(t)], combos[std::size_t(t + 1)]);
	const int now = selected + (upwards ? -1 : 1);
	if (ZorelStudio* s = studio()) {
		Combo_editor* ed = s->get_combo_editor();
		if (ed && ed->get_window() && gtk_widget_get_visible(ed->get_window())) {
			if (ed->get_file_index() == t) {
				ed->set_file_index(t + 1);
			} else if (ed->get_file_index() == t + 1) {
				ed->set_file_index(t);
			}
		}
	}
	combos_file->set_modified();
	combos_file->swap(unsigned(t));
	renumber_groups(combos_file->get_groups(), [t](Shape_group& grp, int i) {
		if (grp[i] == t) {
			grp.set_member(i, t + 1);
		} else if (grp[i] == t + 1) {
			grp.set_member(i, t);
		}
	});
	// Set before the layout, so that the moved combo's new cell is the selection to keep visible;
	// select() then puts its new number in the status line.
	selected = now >= 0 && now < layout.entry_count() ? now : -1;
	reset_layout(true);
	if (selected >= 0) {
		select(selected);
	}
	update_controls();
	render();
}

void Combo_chooser::search(const char* text, int dir) {
	const int n = layout.entry_count();
	if (n == 0 || !text) {
		return;
	}
	// Starts beside the selection, so repeating a search goes on to the next match; without a
	// selection it starts at the layout's first row. dir must be 1 or -1, and the search ends at
	// either end of the list without wrapping. With no match the selection and the scroll position
	// stay.
	int i = selected >= 0 ? selected + dir
	                      : (layout.rows().empty()
	                                 ? 0
	                                 : layout.rows()[std::size_t(layout.first_row())].index);
	for (; i >= 0 && i < n; i += dir) {
		const Combo* c = get_combo(layout.entries()[std::size_t(i)].shape);
		if (c && !c->get_name().empty() && contains_ignore_case(c->get_name().c_str(), text)) {
			break;
		}
	}
	if (i < 0 || i >= n) {
		return;
	}
	const int row = layout.row_of_entry(i);
	gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(vscroll)),
	                         layout.rows()[std::size_t(row)].y);
	select(i);
	render();
}

void Combo_chooser::remove_selected() {
	const int i = get_selected_id();
	if (i < 0 || i >= combo_count() || !combos_file || combo_count() != int(combos_file->size())) {
		return;
	}
	ZorelStudio*  s  = studio();
	Combo_editor* ed = s ? s->get_combo_editor() : nullptr;
	if (ed && ed->get_window() && gtk_widget_get_visible(ed->get_window()) &&
	    ed->get_file_index() == i) {
		alert("Can't remove the combo you're editing");
		return;
	}
	// The answer 0 stands for "Yes". Nothing has been changed up to here, so any other answer can
	// simply return.
	if (prompt("Okay to remove selected combo?", "Yes", "no") != 0) {
		return;
	}
	selected = -1;
	combos.erase(combos.begin() + i);
	// The editor's entry moves with the ones after the removed combo; a
	// hidden editor of the removed combo would save it as a new one.
	if (ed) {
		if (ed->get_file_index() > i) {
			ed->set_file_index(ed->get_file_index() - 1);
		} else if (ed->get_file_index() == i) {
			ed->set_file_index(-1);
		}
	}
	combos_file->set_modified();
	combos_file->remove(unsigned(i));
	// Here m is a place in the group and grp[m] a combo number: with combo 2 removed, a group of
	// 1, 2, 5 becomes 1, 4.
	renumber_groups(combos_file->get_groups(), [i](Shape_group& grp, int m) {
		if (grp[m] == i) {
			grp.del(m);
		} else if (grp[m] > i) {
			grp.set_member(m, grp[m] - 1);
		}
	});
	// The archive must have lost the entry by now, as a group's browser reads the combos from it
	// again here.
	reset_layout(true);
	render();
}

void Combo_chooser::edit_combo() {
	const int    i = get_selected_id();
	const Combo* c = get_combo(i);
	ZorelStudio* s = studio();
	if (!c || !s) {
		return;
	}
	Combo_editor* ed = s->get_combo_editor();
	if (ed && ed->get_window() && gtk_widget_get_visible(ed->get_window())) {
		if (!s->ask_discard(ed->modified_flag(), "Combo", GTK_WINDOW(ed->get_window()))) {
			return;
		}
	} else {
		s->create_combo_editor();
		ed = s->get_combo_editor();
		if (!ed || !ed->get_window() || !gtk_widget_get_visible(ed->get_window())) {
			return;
		}
	}
	// The editor gets a copy, so its edits do not reach the combo in the list.
	ed->set_combo(std::make_unique<Combo>(*c), i);
}

// --- Dragging ---------------------------------------------------------------------------

std::string Combo_chooser::drag_payload() {
	const Combo* c     = get_combo(get_selected_id());
	int          right = 0, below = 0;
	if (!c || !hot_offsets(*c, right, below)) {
		return {};
	}
	const auto&         ms  = c->get_members();
	const Combo_member& hot = ms[std::size_t(c->get_hot_index())];
	std::vector<int>    rel;
	rel.reserve(ms.size() * combo_drag_member_ints);
	for (const Combo_member& m : ms) {
		// Positions are relative to the hot member: one at (98, 50, 2) with the hot one at (100,
		// 50, 0) gives -2, 0, 2, then its shape and frame. The hot member itself gives three zeros
		// first.
		for (int v : {m.tx - hot.tx, m.ty - hot.ty, m.tz - hot.tz, int(m.shape), int(m.frame)}) {
			rel.push_back(v);
		}
	}
	const int         count = int(ms.size());
	const std::size_t size  = combo_drag_uri_size(count);
	std::cout << "Buflen = " << size << std::endl;
	std::vector<char> buf(size);
	const int   n = encode_combo_drag_uri(buf.data(), c->get_footprint_w(), c->get_footprint_h(),
	                                      right, below, count, rel.data());
	std::string text(buf.data(), std::size_t(std::max(n, 0)));
	std::cout << "Setting selection data (" << get_selected_id() << ")"
	          << " (" << text.size() << ") '" << text << "'" << std::endl;
	return text;
}

bool Combo_chooser::drag_begun(GdkDragContext* context) {
	std::cout << "In DRAG_BEGIN of Combo" << std::endl;
	const Combo* c     = get_combo(get_selected_id());
	int          right = 0, below = 0;
	if (!c || !hot_offsets(*c, right, below)) {
		return false;
	}
	std::uint8_t msg[10];
	// Five 16-bit fields: the member count, the footprint's width and height, and the tiles from
	// the hot member to its right and bottom edges. The length given to send() must match.
	put_u16_le(msg, int(c->get_members().size()));
	put_u16_le(msg + 2, c->get_footprint_w());
	put_u16_le(msg + 4, c->get_footprint_h());
	put_u16_le(msg + 6, right);
	put_u16_le(msg + 8, below);
	send(Server_message_type::drag_combo, msg, 10);
	const Combo_member& hot = c->get_members()[std::size_t(c->get_hot_index())];
	// Members are read from signed 16-bit fields, so a shape may be negative or beyond the file;
	// the drag then goes on without setting an icon.
	if (context && vga_file && hot.shape >= 0 && hot.shape < vga_file->get_num_shapes()) {
		set_drag_icon(context, vga_file->get_shape(hot.shape, hot.frame));
	}
	return true;
}
