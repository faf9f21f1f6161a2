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
	void on_vscroll(GtkAdjustment* adj, gpointer user) {
		static_cast<Shape_chooser*>(user)->vscrolled(int(gtk_adjustment_get_value(adj)));
	}

	void on_hscroll(GtkAdjustment* adj, gpointer user) {
		static_cast<Shape_chooser*>(user)->hscrolled(int(gtk_adjustment_get_value(adj)));
	}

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

	std::string to_utf8(const char* text) {
		return codepage_to_utf8(text ? text : "", codepage());
	}

	const char* misc_name(int i) {
		return i >= 0 && i < get_num_misc_names() ? get_misc_name(unsigned(i)) : nullptr;
	}
} // namespace

Shape_chooser::Shape_chooser(Vga_file* file, const std::uint8_t* pal, int width, int height,
                             Shape_group* grp, Shape_file_info* info)
    : Object_browser(grp, info), Shape_draw(file, pal, gtk_drawing_area_new()) {
	GtkWidget*     area       = get_drawing_area();
	const double   rows       = double((shown_count() + 3) / 4);
	GtkAdjustment* vadj       = gtk_adjustment_new(0, 0, rows, 1, 1, 1);
	GtkWidget*     status_row = create_drawing_panel(area, width, height, vadj, GDK_KEY_PRESS_MASK);
	Area_signals   signals;
	signals.kind               = "Shape";
	signals.drag_target        = U7_TARGET_SHAPENAME;
	signals.drag_id            = U7_TARGET_SHAPEID;
	signals.print_selection    = true;
	signals.drag_needs_button1 = true;
	signals.key_handler        = G_CALLBACK(on_draw_key_press);
	connect_drawing_area(area, this, signals);
	g_signal_connect(vadj, "value-changed", G_CALLBACK(on_vscroll), this);

	add_frames_scrollbar(G_CALLBACK(on_hscroll), this);

	GtkWidget* frame_label = gtk_label_new("Frame:");
	gtk_box_pack_start(GTK_BOX(status_row), frame_label, FALSE, FALSE, 4);
	frame_adjustment = gtk_adjustment_new(0, 0, 16, 1, 0, 0);
	frame_spin       = gtk_spin_button_new(frame_adjustment, 1, 0);
	name_control(frame_label, frame_spin);
	gtk_widget_set_sensitive(frame_spin, FALSE);
	g_signal_connect(frame_spin, "value-changed", G_CALLBACK(on_frame_changed), this);
	gtk_box_pack_start(GTK_BOX(status_row), frame_spin, FALSE, FALSE, 0);
	frames_toggle = gtk_toggle_button_new_with_label("Frames");
	g_signal_connect(frames_toggle, "toggled", G_CALLBACK(on_frames_toggled), this);
	gtk_box_pack_start(GTK_BOX(status_row), frames_toggle, FALSE, FALSE, 4);

	gtk_box_pack_start(GTK_BOX(get_widget()),
	                   create_controls(browser_find | browser_locate | browser_locate_quality |
	                                   browser_locate_frame),
	                   FALSE, FALSE, 0);
	gtk_widget_show_all(get_widget());
}

Shape_chooser::~Shape_chooser() {
	forget_export_tiles_chooser(this);
	forget_new_shape_chooser(this);
	// The drawing area goes with the widget; the drawer must not paint it.
	drawing_area = nullptr;
	widget.reset();
}

int Shape_chooser::shown_count() const {
	if (group) {
		return group->size();
	}
	return vga_file ? vga_file->get_num_shapes() : 0;
}

int Shape_chooser::shown_shape(int i) const {
	return group ? (*group)[i] : i;
}

int Shape_chooser::get_selected_id() {
	return selected >= 0 && selected < layout.entry_count() ? layout.entries()[selected].shape : -1;
}

bool Shape_chooser::starts_member(int index) const {
	if (!frames_mode) {
		return true;
	}
	const int row = layout.row_of_entry(index);
	return row >= 0 && layout.rows()[std::size_t(row)].index == index;
}

int Shape_chooser::selected_member() {
	if (!group || selected < 0 || selected >= layout.entry_count()) {
		return group ? -1 : selected;
	}
	// Every member with this shape shows alike, so the k-th picture of the
	// shape is its k-th member.
	const int shape = layout.entries()[std::size_t(selected)].shape;
	int       first = selected;
	if (frames_mode) {
		first = layout.rows()[std::size_t(layout.row_of_entry(selected))].index;
	}
	int occurrence = 0;
	for (int i = 0; i < first; i++) {
		occurrence += starts_member(i) && layout.entries()[std::size_t(i)].shape == shape;
	}
	for (int m = 0; m < group->size(); m++) {
		if ((*group)[m] == shape && occurrence-- == 0) {
			return m;
		}
	}
	return -1;
}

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
	const int frame = selected >= 0 && selected < layout.entry_count()
	                          ? layout.entries()[std::size_t(selected)].frame
	                          : default_frame;
	// The members may have moved since the last layout.
	reset_layout(false);
	const auto& entries = layout.entries();
	for (int i = 0; i < layout.entry_count(); i++) {
		if (!starts_member(i) || entries[std::size_t(i)].shape != shape || occurrence-- != 0) {
			continue;
		}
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
	select(-1);
}

void Shape_chooser::configured() {
	Shape_draw::configure();
	const bool resized = keep_area_size(get_drawing_area());
	if (resized) {
		reset_layout(true);
	}
	render();
	if (resized) {
		show_status();
	}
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
	const int anchor = layout.anchor(selected);
	if (frames_mode) {
		frames_layout();
	} else {
		one_frame_layout();
	}
	last_shape = 0;
	set_scroll_ranges(layout, zoom(), frames_mode, view_width());
	if (keep_selection_visible) {
		scroll_into_view(anchor);
		if (frames_mode) {
			scroll_frame_into_view();
		}
	}
}

void Shape_chooser::scroll_into_view(int index) {
	scroll_to_entry(layout, index, zoom());
}

void Shape_chooser::scroll_frame_into_view() {
	if (selected >= 0 && selected < layout.entry_count()) {
		scroll_to_frame(layout, vga_file->get_shape_all_frames(layout.entries()[selected].shape),
		                view_width());
	}
}

void Shape_chooser::vscrolled(int value) {
	layout.scroll_to(value);
	render();
	show_status();
}

void Shape_chooser::hscrolled(int value) {
	layout.set_hscroll(value);
	render();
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
		bool               translucent = true;
		if (shapes_file) {
			const Shape_info& info = shapes_file->info_for_shape(e.shape);
			translucent            = info.is_translucent();
			if (!frames_mode && animating && info.is_animated()) {
				if (clock_stopped()) {
					set_clock(0, 0);
				} else {
					const int n = frame_count(e.shape);
					if (info.aniinf) {
						f = get_anim_frame(info.aniinf.get(), f, n, false);
					} else {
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
		if (Shape_frame* frame = vga_file->get_shape(e.shape, f)) {
			draw_shape(frame, e.x - xoff, e.y - yoff, translucent);
			last_shape = e.shape;
		}
	}
	if (GtkWidget* area = get_drawing_area()) {
		gtk_widget_queue_draw(area);
	}
}

void Shape_chooser::show(int x, int y, int w, int h) {
	Shape_draw::show(x, y, w, h);
	outline_selection(drawing_context, outline_color, zoom(), layout);
}

void Shape_chooser::send_selection(int shape, int frame) {
	const unsigned char msg[4] = {static_cast<unsigned char>(shape & 0xff),
	                              static_cast<unsigned char>((shape >> 8) & 0xff),
	                              static_cast<unsigned char>(frame & 0xff),
	                              static_cast<unsigned char>((frame >> 8) & 0xff)};
	if (sender) {
		sender(int(Server_message_type::set_edit_shape), msg, 4);
	} else if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->send_to_server(Server_message_type::set_edit_shape, msg, 4);
	}
}

void Shape_chooser::set_spin(int upper, int value, bool sensitive) {
	setting_spin = true;
	gtk_adjustment_set_upper(frame_adjustment, upper);
	gtk_adjustment_set_value(frame_adjustment, value);
	gtk_widget_set_sensitive(frame_spin, sensitive);
	setting_spin = false;
}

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
		set_spin(n - 1, e.frame, true);
	}
	show_status();
}

void Shape_chooser::choose_frame(int frame) {
	if (setting_spin || selected < 0 || selected >= layout.entry_count()) {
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
	set_clock(0, 20);
	render();
	show_status();
}

void Shape_chooser::set_frames_mode(bool on) {
	frames_mode = on;
	gtk_widget_set_visible(hscroll, on);
	set_clock(0, on ? stopped : 0);
	const int anchor_entry = layout.anchor(selected);
	const int anchor_shape =
	        anchor_entry < layout.entry_count() ? layout.entries()[anchor_entry].shape : -1;
	selected = -1;
	reset_layout(true);
	render();
	if (anchor_shape >= 0) {
		const int found = layout.find_entry(anchor_shape, group == nullptr);
		if (found >= 0) {
			scroll_into_view(found);
		}
	}
}

void Shape_chooser::button_pressed(int button, double x, double y, bool double_click,
                                   GdkEvent* event) {
	GtkWidget* area = get_drawing_area();
	gtk_widget_grab_focus(area);
	if (button == 4 || button == 5) {
		// The wheel's buttons move the scrollbar by one row, so the view and
		// the hit test keep one offset.
		if (const auto top = layout.row_step(button == 5)) {
			gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(vscroll)), *top);
		}
		return;
	}
	const int z   = zoom();
	const int was = selected;
	const int hit = layout.entry_at(int(x) * 2 / z, int(y) * 2 / z, to_logical(config_height, z));
	if (hit >= 0) {
		select(hit);
		render();
	} else if (button == 1) {
		if (selected >= 0) {
			selected = -1;
			set_spin(int(gtk_adjustment_get_upper(frame_adjustment)), 0, false);
			render();
		}
		show_status();
	}
	if (double_click && was >= 0 && was == selected) {
		open_info();
	}
	if (button == 3) {
		GtkMenu* menu = create_popup();
		gtk_menu_popup_at_pointer(menu, event);
	}
}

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
	return text + "  -  '" + (name->type % 2 ? other + msg : msg + other) + "'";
}

void Shape_chooser::show_status() {
	if (selected >= 0 && selected < layout.entry_count()) {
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
	if (shapes_file == &file) {
		chooser->set_shapes_file(dynamic_cast<Shapes_vga_file*>(file.get_vga_file()));
	}
	if (const ZorelStudio* studio = ZorelStudio::get_instance()) {
		chooser->set_game_type(studio->get_game_type());
	}
	return chooser;
}
