/*
 * Flows the pictures of an image file or a shape group into layout entries, draws the ones in view
 * and keeps one of them selected. The layout is the shared state: selection, hit test, drawing and
 * status line all use entry indices, which are good only until the next reset_layout. A selection
 * goes to the engine and sets the frame spin; a frame picked in the spin is written back into the
 * entry, so later drawing and dragging use it. Lay out before rendering, and render before asking
 * for the status of an unselected view, since rendering records the last shape drawn.
 */
#include "mapedit/shapebrowser.h"

#include <algorithm>
#include <cstdio>

#include "mapedit/codepage.h"
#include "mapedit/externaledit.h"
#include "mapedit/link.h"
#include "mapedit/newshape.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"

namespace {
	void on_frame_changed(GtkSpinButton* spin, gpointer user) {
		static_cast<Shape_chooser*>(user)->choose_frame(gtk_spin_button_get_value_as_int(spin));
	}

	void on_frames_toggled(GtkToggleButton* button, gpointer user) {
		static_cast<Shape_chooser*>(user)->set_frames_mode(gtk_toggle_button_get_active(button));
	}

	const char* codepage() {
		const ZorelStudio* studio = ZorelStudio::get_instance();
		return studio ? studio->get_codepage().c_str() : "ASCII";
	}

	// A null name becomes empty text, so status_for_selection can pass on lookups that found
	// nothing.
	std::string to_utf8(const char* text) {
		return codepage_to_utf8(text ? text : "", codepage());
	}

	// An index outside the misc names gives null instead of reaching the unsigned lookup, where -1
	// would turn into a huge number.
	const char* misc_name(int i) {
		return i >= 0 && i < get_num_misc_names() ? get_misc_name(unsigned(i)) : nullptr;
	}
} // namespace

Shape_chooser::Shape_chooser(Vga_file* file, const std::uint8_t* pal, int width, int height,
                             Shape_group* grp, Shape_file_info* info)
    : Picture_browser(file, pal, 4, grp, info) {
	Area_signals signals("Shape", U7_TARGET_SHAPENAME, U7_TARGET_SHAPEID,
	                     G_CALLBACK(on_draw_key_press));
	signals.drag_needs_button1 = true;
	// shown_count reads the group and the file, which the base constructor has already been given
	// by now.
	GtkWidget* status_row      = create_frames_panel(width, height, shown_count(), signals);
	// The label and the toggle stand apart by their packing.
	constexpr Frame_controls::Spacing spacing = {{0, 0, 0, 0, 4}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 4}};
	frame_controls.add_to(status_row, spacing, G_CALLBACK(on_frame_changed),
	                      G_CALLBACK(on_frames_toggled), this);

	gtk_box_pack_start(GTK_BOX(get_widget()),
	                   create_controls(browser_find | browser_locate | browser_locate_quality |
	                                   browser_locate_frame),
	                   FALSE, FALSE, 0);
	gtk_widget_show_all(get_widget());
}

// The windows opened from the popup are handed this chooser's pointer, so both must drop it before
// the object is gone.
Shape_chooser::~Shape_chooser() {
	forget_export_tiles_chooser(this);
	forget_new_shape_chooser(this);
}

// Without a file or a group the count is 0, and the loops over the shown shapes do nothing.
int Shape_chooser::shown_count() const {
	if (group) {
		return group->size();
	}
	return vga_file ? vga_file->get_num_shapes() : 0;
}

// i must lie in 0 to shown_count() - 1. In a group the same shape may come back for several values
// of i.
int Shape_chooser::shown_shape(int i) const {
	return group ? (*group)[i] : i;
}

bool Shape_chooser::starts_member(int index) const {
	if (!frames_mode) {
		return true;
	}
	const int row = layout.row_of_entry(index);
	return row >= 0 && layout.rows()[std::size_t(row)].index == index;
}

// Turns the selected entry into a position in the group; without a group the entry index itself is
// returned. Example for one frame per shape: members 5, 9, 5 with entry 2 selected. One earlier
// entry shows shape 5, so occurrence is 1; member 0 uses that up, member 1 is another shape, and
// member 2 is returned.
int Shape_chooser::selected_member() {
	if (!group || selected < 0 || selected >= layout.entry_count()) {
		return group ? -1 : selected;
	}
	// Every member with this shape shows alike, so the k-th picture of the
	// shape is its k-th member.
	const int shape = layout.entries()[std::size_t(selected)].shape;
	// Counting stops at the start of the selected row. Going on to the selected frame would count
	// its own row as an earlier occurrence.
	int       first = selected;
	if (frames_mode) {
		first = layout.rows()[std::size_t(layout.row_of_entry(selected))].index;
	}
	int occurrence = 0;
	for (int i = 0; i < first; i++) {
		occurrence += starts_member(i) && layout.entries()[std::size_t(i)].shape == shape;
	}
	for (int m = 0; m < group->size(); m++) {
		// The decrement runs only when the shape matches, because && stops at the first false
		// operand; other members leave the count alone.
		if ((*group)[m] == shape && occurrence-- == 0) {
			return m;
		}
	}
	return -1;
}

// The reverse of selected_member: counts how many members before pos have the same shape, then
// looks for the entry that starts that same occurrence. A position outside the group clears the
// selection.
void Shape_chooser::select_member(int pos) {
	if (!group) {
		select(pos);
		return;
	}
	if (pos < 0 || pos >= group->size()) {
		select(-1);
		return;
	}
	const int shape      = (*group)[pos];
	int       occurrence = 0;
	for (int m = 0; m < pos; m++) {
		occurrence += (*group)[m] == shape;
	}
	// The frame has to be read before reset_layout below, which rebuilds the entries that the
	// selected index refers to.
	const int frame = selected >= 0 && selected < layout.entry_count()
	                          ? layout.entries()[std::size_t(selected)].frame
	                          : default_frame;
	// The members may have moved since the last layout.
	reset_layout(false);
	const auto& entries = layout.entries();
	for (int i = 0; i < layout.entry_count(); i++) {
		// The order of the tests matters: occurrence goes down only at a member start with the
		// right shape, and the search ends at the one that finds it at 0.
		if (!starts_member(i) || entries[std::size_t(i)].shape != shape || occurrence-- != 0) {
			continue;
		}
		// If the row lacks the earlier frame, its first entry stays chosen. The loop ends at the
		// next member start, so a neighbouring row of the same shape is not entered.
		int chosen = i;
		// In frames mode the same frame of the moved shape stays selected.
		for (int j = i; frames_mode && j < layout.entry_count() &&
		                entries[std::size_t(j)].shape == shape && (j == i || !starts_member(j));
		     j++) {
			if (entries[std::size_t(j)].frame == frame) {
				chosen = j;
			}
		}
		select(chosen);
		return;
	}
	// Reached when the member has no entry in the new layout, so there is nothing to select.
	select(-1);
}

void Shape_chooser::enable_drops() {
	// Registers the drop handler once; further calls find it already in place.
	if (get_drop_callback() != ::shape_dropped) {
		enable_drop(::shape_dropped, this);
	}
}

void Shape_chooser::one_frame_layout() {
	const bool   animating = settings().animating;
	Picture_flow flow(layout, view_width());
	for (int i = 0, n = shown_count(); i < n; i++) {
		const int    s = shown_shape(i);
		Shape_frame* f = vga_file->get_shape(s, default_frame);
		int          w = f ? f->get_width() : 0, h = f ? f->get_height() : 0;
		// An animated shape gets room for its widest and its tallest frame, taken separately:
		// frames of 10x20 and 16x12 reserve 16x20. Otherwise a larger frame could run into the
		// neighbouring picture while the animation plays.
		if (shapes_file && animating && shapes_file->info_for_shape(s).is_animated()) {
			if (const Shape* shape = vga_file->get_shape_all_frames(s)) {
				for (int j = 0; j < shape->get_num_frames(); j++) {
					if (const Shape_frame* fr = shape->get_frame(j)) {
						w = std::max(w, fr->get_width());
						h = std::max(h, fr->get_height());
					}
				}
			}
		}
		flow.add(s, default_frame, w, h);
	}
	flow.finish();
}

void Shape_chooser::frames_layout() {
	Frame_rows rows(layout);
	// Members are added in group order with repeats kept, which is the order selected_member and
	// select_member count in.
	for (int i = 0, n = shown_count(); i < n; i++) {
		const int s = shown_shape(i);
		add_frame_row(rows, s, s);
	}
	rows.finish();
}

void Shape_chooser::reset_layout(bool keep_selection_visible) {
	if (!vga_file) {
		return;
	}
	// The anchor comes from the old layout and is used after the new one is built, so it must be
	// taken first.
	const int anchor = layout.anchor(selected);
	if (frames_mode) {
		frames_layout();
	} else {
		one_frame_layout();
	}
	// The old value belongs to the previous layout; the next render sets it again.
	last_shape = 0;
	scroll_after_layout(anchor, keep_selection_visible);
}

void Shape_chooser::render() {
	if (!image_buffer || !vga_file) {
		return;
	}
	image_buffer->fill8(255);
	const bool        animating = settings().animating;
	const Entry_range range     = layout.visible_entries(view_height());
	const int         xoff = layout.hscroll_offset(), yoff = layout.scroll_offset();
	for (int i = range.begin; i < range.end; i++) {
		const Shape_entry& e           = layout.entries()[i];
		int                f           = e.frame;
		// Without shape information every picture is drawn as translucent; with it, the shape's
		// own flag decides.
		bool               translucent = true;
		if (shapes_file) {
			const Shape_info& info = shapes_file->info_for_shape(e.shape);
			translucent            = info.is_translucent();
			if (!frames_mode && animating && info.is_animated()) {
				// A stopped clock is set going again, and this entry keeps its own frame for this
				// pass.
				if (clock_stopped()) {
					set_clock(0, 0);
				} else {
					const int n = frame_count(e.shape);
					if (info.aniinf) {
						f = get_anim_frame(info.aniinf.get(), f, n, false);
					} else {
						// An animated shape without an animation record gets a temporary one
						// spanning all n of its frames.
						Animation_info plain;
						plain.type                = 3;
						plain.frame_count         = n;
						plain.frame_delay         = 1;
						plain.freeze_first_chance = 100;
						plain.recycle             = 0;
						f                         = get_anim_frame(&plain, f, n, false);
					}
				}
			}
		}
		// A frame that can't be had is skipped, so last_shape is the last shape really drawn,
		// which show_status gives as the end of its range.
		if (Shape_frame* frame = vga_file->get_shape(e.shape, f)) {
			draw_shape(frame, e.x - xoff, e.y - yoff, translucent);
			last_shape = e.shape;
		}
	}
	if (GtkWidget* area = get_drawing_area()) {
		gtk_widget_queue_draw(area);
	}
}

// Both numbers go low byte first: shape 0x123 with frame 2 is sent as 23 01 02 00. A shape of -1,
// for a cleared selection, becomes ff ff.
void Shape_chooser::send_selection(int shape, int frame) {
	const unsigned char msg[4] = {static_cast<unsigned char>(shape & 0xff),
	                              static_cast<unsigned char>((shape >> 8) & 0xff),
	                              static_cast<unsigned char>(frame & 0xff),
	                              static_cast<unsigned char>((frame >> 8) & 0xff)};
	send(Server_message_type::set_edit_shape, msg, 4);
}

// An index past the last entry counts as no selection, so a stale index can't read outside the
// entries. The spin's upper limit is n - 1, as frames count from 0.
void Shape_chooser::select(int index) {
	if (index >= layout.entry_count()) {
		index = -1;
	}
	selected = index;
	if (index < 0) {
		send_selection(-1, 0);
	} else {
		const Shape_entry& e = layout.entries()[index];
		send_selection(e.shape, e.frame);
		const int n = frame_count(e.shape);
		frame_controls.set_spin(n - 1, e.frame, true);
	}
	show_status();
}

void Shape_chooser::choose_frame(int frame) {
	// The setting() test turns away changes made by set_spin itself, so that only the user's picks
	// go further.
	if (frame_controls.setting() || selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	Shape_entry& e = layout.entry(selected);
	if (frame < 0 || frame >= frame_count(e.shape)) {
		return;
	}
	e.frame = frame;
	if (frames_mode) {
		scroll_frame_into_view();
	}
	// The clock is set before drawing; otherwise render could show an animated shape's clock frame
	// instead of the one just picked.
	set_clock(0, 20);
	render();
	show_status();
}

void Shape_chooser::set_frames_mode(bool on) {
	set_clock(0, on ? stopped : 0);
	set_frames_shown(on);
}

void Shape_chooser::button_pressed(int button, double x, double y, bool double_click,
                                   GdkEvent* event) {
	GtkWidget* area = get_drawing_area();
	// The drawing area needs the keyboard focus for Insert and Delete to reach on_draw_key_press.
	gtk_widget_grab_focus(area);
	if (button == 4 || button == 5) {
		// The wheel's buttons move the scrollbar by one row, so the view and
		// the hit test keep one offset.
		if (const auto top = layout.row_step(button == 5)) {
			gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(vscroll)), *top);
		}
		return;
	}
	// press_select may move the selection, so the old one is saved for the double-click test: the
	// information opens only when the second press hits the entry that was already selected.
	const int was = selected;
	press_select(button, x, y, to_logical(config_height, zoom()));
	if (double_click && was >= 0 && was == selected) {
		open_info();
	}
	// Comes after press_select, so the menu is built for the selection this press left.
	if (button == 3) {
		GtkMenu* menu = create_popup();
		gtk_menu_popup_at_pointer(menu, event);
	}
}

// The caller must have checked that selected is a valid entry, as show_status does. Shape 150 with
// 4 frames starts the line as "Shape 150 (0x096, 4 frames)".
std::string Shape_chooser::status_for_selection() {
	const Shape_entry& e = layout.entries()[selected];
	const int          s = e.shape;
	const int          n = frame_count(s);
	char               buf[64];
	std::snprintf(buf, sizeof buf, "Shape %d (0x%03x, %d frames)", s, s, n);
	std::string text = buf;
	if (!shapes_file) {
		return text;
	}
	const char* item = s < get_num_item_names() ? get_item_name(unsigned(s)) : nullptr;
	if (item) {
		text += ":  '" + to_utf8(item) + "'";
	}
	// Makes sure the information is there; a converting load changed it.
	if (shapes_file->read_info(game_type, true)) {
		if (ZorelStudio* studio = ZorelStudio::get_instance()) {
			studio->shape_info_modified = studio->shape_data_modified = true;
		}
	}
	const Shape_info& info = shapes_file->info_for_shape(s);
	if (!info.has_frame_name_info()) {
		return text;
	}
	const Frame_name_info* name = info.get_frame_name(e.frame, -1);
	// A negative msgid passes this test, but misc_name turns it into null and so into empty text.
	if (!name || name->type < 0 || name->msgid >= get_num_misc_names()) {
		return text;
	}
	const std::string msg = to_utf8(misc_name(name->msgid));
	if (name->type == 0) {
		return text + "  -  '" + msg + "'";
	}
	std::string other;
	if (name->type >= 3) {
		other = "<NPC Name>";
	} else if (name->othermsg == -255) {
		other = to_utf8(item);
	} else if (name->othermsg != -1) {
		other = to_utf8(misc_name(name->othermsg));
	}
	// Odd types put the other text first, even ones put it last. With msg "'s key", type 3 gives
	// "<NPC Name>'s key"; with msg "oak " and the item name "keg" as other, type 2 gives "oak
	// keg".
	return text + "  -  '" + (name->type % 2 ? other + msg : msg + other) + "'";
}

void Shape_chooser::show_status() {
	if (selected >= 0 && selected < layout.entry_count()) {
		// A group shows no range, because its members need not be consecutive shapes. Otherwise
		// the range runs from the first row in view to the last shape drawn.
		set_status(status_for_selection());
	} else if (layout.entries().empty() || group) {
		set_status("");
	} else {
		const int first = layout.entries()[layout.rows()[layout.first_row()].index].shape;
		char      buf[80];
		std::snprintf(buf, sizeof buf, "Shapes %d to %d (0x%03x to 0x%03x)", first, last_shape,
		              first, last_shape);
		set_status(buf);
	}
}

bool is_font_file_name(const std::string& name) {
	for (const char* font : {"fonts.vga", "fonts_original.vga", "fonts_serif.vga"}) {
		if (g_ascii_strcasecmp(name.c_str(), font) == 0) {
			return true;
		}
	}
	return false;
}

Object_browser* make_shape_browser(Image_file_info& file, Shape_file_info* shapes_file,
                                   const std::uint8_t* palette, Shape_group* group) {
	auto* chooser = new Shape_chooser(file.get_vga_file(), palette, 400, 64, group, &file);
	if (is_font_file_name(file.get_basename())) {
		chooser->set_default_frame(65);
	}
	// Names, animation and search need shape information, which only this file carries. If the
	// cast fails the chooser gets null and works as for any other image file.
	if (shapes_file == &file) {
		chooser->set_shapes_file(dynamic_cast<Shapes_vga_file*>(file.get_vga_file()));
	}
	if (const ZorelStudio* studio = ZorelStudio::get_instance()) {
		chooser->set_game_type(studio->get_game_type());
	}
	return chooser;
}
