/*
 * Shows NPCs as pictures, or as rows of frames, and passes the user's edits, searches and drags
 * on. The layout's entries carry the NPC number in their shape field, and shown_shape turns that
 * number into a shape of the shapes file whenever one is laid out, drawn or selected. Names and
 * flags are read from the NPC file object at the time of use, so a re-read NPC shows after a plain
 * render. A change in which NPCs are listed needs reset_layout, because render draws just what the
 * layout holds.
 */
#include "mapedit/npcbrowser.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "mapedit/handlers.h"
#include "mapedit/link.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/vgafile.h"

namespace {
	Npc_chooser* self(gpointer user) {
		return static_cast<Npc_chooser*>(user);
	}

	void on_frame_changed(GtkSpinButton* spin, gpointer user) {
		self(user)->choose_frame(gtk_spin_button_get_value_as_int(spin));
	}

	void on_frames_toggled(GtkToggleButton* button, gpointer user) {
		self(user)->set_frames_mode(gtk_toggle_button_get_active(button));
	}

	void on_edit_activate(GtkMenuItem*, gpointer user) {
		self(user)->request_npc_edit();
	}

	ZorelStudio* studio() {
		return ZorelStudio::get_instance();
	}
} // namespace

Npc_chooser::Npc_chooser(Vga_file* shapes, const std::uint8_t* pal, int width, int height,
                         Shape_group* grp, Shape_file_info* npcs_file)
    : Picture_browser(shapes, pal, 4, grp, npcs_file) {
	const Area_signals signals("Npc", U7_TARGET_NPCNAME, U7_TARGET_NPCID,
	                           G_CALLBACK(on_npc_draw_key_press));
	GtkWidget*         status_row = create_frames_panel(width, height, shown_count(), signals);
	take_group_drops(U7_TARGET_NPCID, accept_npc_drop);
	// The frame controls stand apart by their margins.
	constexpr Frame_controls::Spacing spacing = {{4, 2, 2, 2, 0}, {2, 4, 2, 2, 0}, {4, 4, 2, 2, 0}};
	frame_controls.add_to(status_row, spacing, G_CALLBACK(on_frame_changed),
	                      G_CALLBACK(on_frames_toggled), this);

	gtk_box_pack_start(GTK_BOX(get_widget()), create_controls(browser_find | browser_locate), FALSE,
	                   FALSE, 0);
	gtk_widget_show_all(get_widget());
	// A colour that is not found comes back negative and is replaced by 0, since render narrows
	// the value to a byte.
	if (ZorelStudio* s = studio()) {
		unused_colour = std::max(s->find_palette_color(63, 5, 5), 0);
	}
}

// --- The NPCs shown ------------------------------------------------------------------

Npcs_file_info* Npc_chooser::npcs() const {
	// Gives null when the file object is missing or of another kind, so callers test the result.
	return dynamic_cast<Npcs_file_info*>(file_info);
}

// Null for a number outside the list, which lets callers pass the -1 of an empty selection. The
// result points into the list and is looked up anew for each use.
const Npc_list_entry* Npc_chooser::npc(int n) const {
	const Npcs_file_info* list = npcs();
	return list && n >= 0 && std::size_t(n) < list->size() ? &(*list)[std::size_t(n)] : nullptr;
}

// Gives -1 for an unknown number, a hidden NPC, a missing shapes file or a shape number outside
// that file. NPC 357, for example, gives -1 even if its shape is valid.
int Npc_chooser::shown_shape(int n) const {
	const Npc_list_entry* e = npc(n);
	if (!e || (n >= first_hidden_npc && n <= last_hidden_npc) || !vga_file || e->shape < 0 ||
	    e->shape >= vga_file->get_num_shapes()) {
		return -1;
	}
	return e->shape;
}

// Counts the candidates, not the pictures: NPCs without a shown shape are included here and
// skipped by the layouts, so the layout may have fewer entries.
int Npc_chooser::shown_count() const {
	if (group) {
		return group->size();
	}
	const Npcs_file_info* list = npcs();
	return list ? int(list->size()) : 0;
}

// Maps a position to an NPC number: in a group of 12 and 40, position 1 is NPC 40, and without a
// group it is NPC 1.
int Npc_chooser::shown_npc(int i) const {
	return group ? (*group)[i] : i;
}

// --- Layout ---------------------------------------------------------------------------

void Npc_chooser::list_layout(int selected_npc, int selected_frame) {
	Picture_flow flow(layout, view_width());
	for (int i = 0, n = shown_count(); i < n; i++) {
		const int npc_num = shown_npc(i);
		const int shape   = shown_shape(npc_num);
		if (shape < 0) {
			continue;
		}
		// Just the selected NPC keeps the frame chosen for it; the others are shown with frame 0.
		const int    frame = npc_num == selected_npc ? selected_frame : 0;
		Shape_frame* f     = vga_file->get_shape(shape, frame);
		// An NPC without this frame gets no entry, so an entry's index must not be taken for an
		// NPC number.
		if (f) {
			flow.add(npc_num, frame, f->get_width(), f->get_height());
		}
	}
	flow.finish();
}

void Npc_chooser::frames_layout() {
	Frame_rows rows(layout);
	for (int i = 0, n = shown_count(); i < n; i++) {
		const int npc_num = shown_npc(i);
		const int shape   = shown_shape(npc_num);
		if (shape < 0) {
			continue;
		}
		add_frame_row(rows, npc_num, shape);
	}
	rows.finish();
}

void Npc_chooser::reset_layout(bool keep_selection_visible) {
	// The anchor and the selected NPC with its frame are read first, because they come from the
	// old layout that is about to be replaced.
	const int anchor         = layout.anchor(selected);
	int       selected_npc   = -1;
	int       selected_frame = 0;
	if (selected >= 0 && selected < layout.entry_count()) {
		selected_npc   = layout.entries()[std::size_t(selected)].shape;
		selected_frame = layout.entries()[std::size_t(selected)].frame;
	}
	// An empty list is fetched again, once per connection.
	Npcs_file_info* list = npcs();
	ZorelStudio*    s    = studio();
	if (list && list->size() == 0 && s && s->server_connected() &&
	    fetched_on != s->get_poll_timer()) {
		// The id is noted before the fetch, so a layout started from within setup() would not
		// fetch a second time.
		fetched_on = s->get_poll_timer();
		list->setup();
	}
	if (!vga_file) {
		layout = Browser_layout(4);
	} else if (frames_mode) {
		frames_layout();
	} else {
		list_layout(selected_npc, selected_frame);
	}
	// The old value belongs to the previous layout; the next render sets it again.
	last_npc = 0;
	drop_lost_selection();
	scroll_after_layout(anchor, keep_selection_visible);
}

// --- Drawing ----------------------------------------------------------------------------

void Npc_chooser::render() {
	if (!image_buffer || !vga_file) {
		return;
	}
	image_buffer->fill8(255);
	const Entry_range range = layout.visible_entries(view_height());
	const int         xoff = layout.hscroll_offset(), yoff = layout.scroll_offset();
	for (int i = range.begin; i < range.end; i++) {
		const Shape_entry& e     = layout.entries()[std::size_t(i)];
		const int          shape = shown_shape(e.shape);
		Shape_frame*       f     = shape >= 0 ? vga_file->get_shape(shape, e.frame) : nullptr;
		if (!f) {
			continue;
		}
		// paint takes the hot spot's position, while the entry holds the picture's top left
		// corner. With the entry at x 100, a scroll offset of 20 and 30 pixels left of the hot
		// spot, hx is 110 and the picture starts at 80.
		const int hx = e.x - xoff + f->get_xleft(), hy = e.y - yoff + f->get_yabove();
		f->paint(image_buffer.get(), hx, hy);
		// The lookup cannot be null here, since a shape of 0 or more from shown_shape means that
		// the NPC was found.
		if (npc(e.shape)->unused && f->is_rle()) {
			f->paint_rle_outline(image_buffer.get(), hx, hy, std::uint8_t(unused_colour));
		}
		// Ends up as the last NPC really painted, which show_status uses as the end of its range.
		last_npc = e.shape;
	}
	if (GtkWidget* area = get_drawing_area()) {
		gtk_widget_queue_draw(area);
	}
}

void Npc_chooser::set_background_color(std::uint32_t rgb) {
	Shape_draw::set_background_color(rgb);
}

// --- Selection, status and the frame controls -----------------------------------------

void Npc_chooser::show_status() {
	const int n = get_selected_id();
	if (const Npc_list_entry* e = npc(n)) {
		char buf[200];
		// A long name is cut to fit the buffer instead of running past it.
		std::snprintf(buf, sizeof buf, "Npc %d:  '%s'%s", n, e->name.c_str(),
		              e->unused ? " (unused)" : "");
		set_status(buf);
	} else if (n < 0 && layout.entry_count() > 0 && !group) {
		const int first =
		        layout.entries()[std::size_t(layout.rows()[std::size_t(layout.first_row())].index)]
		                .shape;
		char buf[60];
		std::snprintf(buf, sizeof buf, "NPCs %d to %d", first, last_npc);
		set_status(buf);
	} else {
		set_status("");
	}
}

void Npc_chooser::select(int index) {
	if (index < 0 || index >= layout.entry_count()) {
		return;
	}
	selected             = index;
	const Shape_entry& e = layout.entries()[std::size_t(index)];
	// Setting the spin can call choose_frame, which turns back while the controls report that they
	// are being set.
	frame_controls.set_spin(std::max(frame_count(shown_shape(e.shape)) - 1, 0), e.frame, true);
	show_status();
}

void Npc_chooser::choose_frame(int frame) {
	if (frame_controls.setting() || selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	Shape_entry& e = layout.entry(selected);
	if (frame < 0 || frame >= frame_count(shown_shape(e.shape))) {
		return;
	}
	// The frame is stored in the layout entry itself, where reset_layout finds it again and
	// carries it over to the next layout.
	e.frame = frame;
	if (frames_mode) {
		scroll_frame_into_view();
	}
	render();
	show_status();
}

void Npc_chooser::set_frames_mode(bool on) {
	// A change made by the controls' own setters is ignored, so updating the toggle from code does
	// not start another switch.
	if (frame_controls.setting()) {
		return;
	}
	if (layout.entry_count() == 0) {
		// Nothing shown: the toggle stays as the mode is.
		frame_controls.set_toggle(frames_mode);
		return;
	}
	frame_controls.set_spin(0, 0, false);
	set_frames_shown(on);
	show_status();
}

// --- The mouse and the commands ---------------------------------------------------------

void Npc_chooser::button_pressed(int button, double x, double y, bool double_click,
                                 GdkEvent* event) {
	gtk_widget_grab_focus(get_drawing_area());
	const int before = selected;
	const int hit    = press_select(button, x, y, view_height());
	// A double click opens the editor only if its entry was selected before this press. The first
	// press selects the entry and the second finds it still selected.
	if (hit >= 0 && before >= 0 && before == selected && double_click) {
		request_npc_edit();
	}
	if (button == 3) {
		GtkMenu* menu = create_popup();
		if (event) {
			gtk_menu_popup_at_pointer(menu, event);
		}
	}
}

GtkMenu* Npc_chooser::create_popup() {
	GtkMenu* menu = create_popup_menu(false);
	if (get_selected_id() >= 0) {
		add_menu_item(menu, "Edit...", G_CALLBACK(on_edit_activate), this);
	}
	gtk_widget_show_all(GTK_WIDGET(menu));
	return menu;
}

// Sends the number as two bytes, low byte first: NPC 300 goes out as 0x2C, 0x01.
bool Npc_chooser::send(Server_message_type type, int n) {
	const std::uint8_t msg[2] = {std::uint8_t(n & 0xff), std::uint8_t((n >> 8) & 0xff)};
	return Picture_browser::send(type, msg, 2);
}

void Npc_chooser::request_npc_edit() {
	const int n = get_selected_id();
	if (n < 0) {
		return;
	}
	if (!send(Server_message_type::edit_npc, n)) {
		std::cerr << "Error sending data to server." << std::endl;
	}
}

// The direction is ignored, and an unused NPC is reported to the user instead of being sent to the
// engine.
void Npc_chooser::locate(bool) {
	const int             n = get_selected_id();
	const Npc_list_entry* e = npc(n);
	if (!e) {
		return;
	}
	if (e->unused) {
		alert("Npc %d is unused.", n);
		return;
	}
	send(Server_message_type::locate_npc, n);
}

void Npc_chooser::search(const char* text, int dir) {
	const int n = layout.entry_count();
	if (n == 0 || !text) {
		return;
	}
	// Starting beside the selection makes a repeated search move on to the next match. Without a
	// selection the first row in view is included. dir is the loop's step and so must not be 0.
	int i = selected >= 0 ? selected + dir : layout.rows()[std::size_t(layout.first_row())].index;
	for (; i >= 0 && i < n; i += dir) {
		const Npc_list_entry* e = npc(layout.entries()[std::size_t(i)].shape);
		if (e && contains_ignore_case(e->name.c_str(), text)) {
			break;
		}
	}
	// The search does not wrap around; without a match the selection and the view stay as they
	// are.
	if (i < 0 || i >= n) {
		return;
	}
	scroll_into_view(i);
	select(i);
	render();
}

void Npc_chooser::update_npc(int n) {
	Npcs_file_info* list = npcs();
	if (!list || n < 0) {
		return;
	}
	// Just the data is read again: the layout keeps its entries and their positions.
	list->read_npc(unsigned(n));
	render();
	show_status();
}

// --- Drag and drop ------------------------------------------------------------------------

std::string Npc_chooser::drag_payload() {
	const int n = get_selected_id();
	return n < 0 ? std::string() : npc_drag_text(n);
}

bool Npc_chooser::drag_begun(GdkDragContext* context) {
	std::cout << "In DRAG_BEGIN of Npc" << std::endl;
	const int    n     = get_selected_id();
	const int    shape = shown_shape(n);
	// The icon shows frame 0, whatever frame is selected. Without it the drag is refused before
	// the engine is told of it.
	Shape_frame* f     = shape >= 0 ? vga_file->get_shape(shape, 0) : nullptr;
	if (!f) {
		return false;
	}
	send(Server_message_type::drag_npc, n);
	if (context) {
		set_drag_icon(context, f);
	}
	return true;
}

// --- The application's and the file object's parts ----------------------------------------

Object_browser* make_npc_browser(Npcs_file_info& file, Shape_file_info* shapes_file,
                                 const std::uint8_t* palette, Shape_group* group) {
	// Without a shapes file the browser is still made, but its layout stays empty and render does
	// nothing.
	Vga_file* shapes = shapes_file ? shapes_file->get_vga_file() : nullptr;
	return new Npc_chooser(shapes, palette, 400, 64, group, &file);
}

void ZorelStudio::update_npc(int num) {
	if (!files) {
		return;
	}
	for (const auto& file : *files) {
		auto* list = dynamic_cast<Npcs_file_info*>(file.get());
		if (!list) {
			continue;
		}
		// An open browser re-reads the NPC and redraws itself; otherwise the list is read
		// directly. The test for a negative number is needed there because read_npc takes an
		// unsigned one.
		if (auto* chooser = dynamic_cast<Npc_chooser*>(list->get_main_browser())) {
			chooser->update_npc(num);
		} else if (num >= 0) {
			list->read_npc(unsigned(num));
		}
	}
}

extern "C" G_MODULE_EXPORT gboolean on_npc_draw_key_press(GtkWidget*, GdkEventKey*, gpointer) {
	// FALSE lets GTK go on handling the key.
	return FALSE;
}
