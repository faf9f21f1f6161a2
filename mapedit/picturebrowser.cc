/*
 * Runs a scrolling panel of pictures: it builds the GTK widgets, turns their signals into calls on
 * the browser, and keeps layout, scrollbars and selection in step. Widget coordinates are
 * converted to logical pixels by the zoom before the layout sees them. Scrolling goes through the
 * GTK adjustments, whose value-changed handlers update the layout and redraw. Selection is an
 * index into the current layout with -1 for none, so it is checked again after a new layout.
 * Frame_controls adds the frame number and frames mode controls to the status row.
 */
#include "mapedit/picturebrowser.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "mapedit/gobject_ptr.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/vgafile.h"

namespace {
	// The pointer must have been passed to GTK as a Picture_browser*. With two base classes, a
	// base pointer sent through gpointer could have another address and this cast would not
	// correct it.
	Picture_browser* self(gpointer user) {
		return static_cast<Picture_browser*>(user);
	}

	void on_vscroll(GtkAdjustment* adj, gpointer user) {
		self(user)->vscrolled(int(gtk_adjustment_get_value(adj)));
	}

	void on_hscroll(GtkAdjustment* adj, gpointer user) {
		self(user)->hscrolled(int(gtk_adjustment_get_value(adj)));
	}

	// Outlines a picture's box (logical pixels) on the drawing context at
	// the zoom, half a zoom step wide.
	void outline_box(cairo_t* cr, std::uint32_t rgb, int zoom, int box_x, int box_y, int box_w,
	                 int box_h) {
		// Save and restore keep the colour and line width from leaking into later drawing on the
		// same context.
		cairo_save(cr);
		cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
		                     (rgb & 255) / 255.0);
		cairo_set_line_width(cr, zoom * 0.5);
		// Logical pixels are scaled by zoom / 2 in integers, multiplying first: at zoom 3 an x of
		// 5 becomes 15 / 2 = 7. Dividing first would lose the odd zoom steps.
		cairo_rectangle(cr, zoom * box_x / 2, zoom * box_y / 2, zoom * box_w / 2, zoom * box_h / 2);
		cairo_stroke(cr);
		cairo_restore(cr);
	}

	void set_scroll_range(GtkWidget* bar, const Scroll_range& r) {
		GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(bar));
		// Sets all the values in one call, so the scrollbar does not pass through a half-updated
		// range. If the value changes, the value-changed handler runs from inside this call.
		gtk_adjustment_configure(adj, r.value, r.lower, r.upper, r.step_increment, r.page_increment,
		                         r.page_size);
	}
} // namespace

Picture_browser::Picture_browser(Vga_file* shapes, const std::uint8_t* palette, int spacing,
                                 Shape_group* grp, Shape_file_info* file)
    : Object_browser(grp, file), Shape_draw(shapes, palette, gtk_drawing_area_new()),
      layout(spacing) {}

Picture_browser::~Picture_browser() {
	// The drawing area goes with the widget; the drawer must not paint it.
	drawing_area = nullptr;
	widget.reset();
}

// --- The panel ---------------------------------------------------------------------------

GtkWidget* Picture_browser::create_panel(int width, int height, GtkAdjustment* vadj,
                                         const Area_signals& signals, int extra_events) {
	// Stacks a row holding the framed drawing area and the vertical scrollbar above a status row.
	// The status row is returned so that the caller can add its own controls beside the status
	// bar.
	GtkWidget* area = get_drawing_area();
	GtkWidget* top  = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	set_widget(top);
	GtkWidget* hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	gtk_box_pack_start(GTK_BOX(top), hbox, TRUE, TRUE, 0);
	GtkWidget* frame = with_margins(gtk_frame_new(nullptr), 4, 4, 2, 2);
	gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
	gtk_box_pack_start(GTK_BOX(hbox), frame, TRUE, TRUE, 0);

	// GDK delivers just the event kinds asked for, so a handler connected later stays silent
	// unless its mask is here or in extra_events.
	gtk_widget_add_events(area, GDK_EXPOSURE_MASK | GDK_BUTTON1_MOTION_MASK |
	                                    GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
	                                    extra_events);
	// Key events go to the widget with the focus, and a drawing area does not accept the focus by
	// default.
	gtk_widget_set_can_focus(area, TRUE);
	gtk_widget_set_size_request(area, width, height);
	with_margins(area, 4, 4, 2, 2);
	gtk_container_add(GTK_CONTAINER(frame), area);

	vscroll = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, vadj);
	gtk_box_pack_start(GTK_BOX(hbox), vscroll, FALSE, TRUE, 0);
	enable_scroll_controller(area);

	GtkWidget* status_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	gtk_box_pack_start(GTK_BOX(top), status_row, FALSE, FALSE, 0);
	status_bar = with_margins(gtk_statusbar_new(), 4, 4, 2, 2);
	gtk_box_pack_start(GTK_BOX(status_row), status_bar, TRUE, TRUE, 0);
	status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(status_bar), "selection");

	connect_drawing_area(area, signals);
	g_signal_connect(vadj, "value-changed", G_CALLBACK(on_vscroll), this);
	return status_row;
}

void Picture_browser::connect_drawing_area(GtkWidget* area, const Area_signals& signals) {
	// Stored before the handlers are connected, since the press, motion and drag handlers look up
	// their settings here.
	area_signals = signals;
	g_signal_connect(area, "configure-event", G_CALLBACK(on_area_configure), this);
	g_signal_connect(area, "draw", G_CALLBACK(on_area_draw), this);
	// A handler given by the caller replaces the built-in one. With neither set, the area has no
	// key handler.
	if (signals.key_handler) {
		g_signal_connect(area, "key-press-event", signals.key_handler, this);
	} else if (signals.key_press) {
		g_signal_connect(area, "key-press-event", G_CALLBACK(on_area_key_press), this);
	}
	g_signal_connect(area, "button-press-event", G_CALLBACK(on_area_button_press), this);
	g_signal_connect(area, "button-release-event", G_CALLBACK(on_area_button_release), this);
	g_signal_connect(area, "motion-notify-event", G_CALLBACK(on_area_motion), this);
	g_signal_connect(area, "drag-begin", G_CALLBACK(on_area_drag_begin), this);
	g_signal_connect(area, "drag-data-get", G_CALLBACK(on_area_drag_data_get), this);
}

GtkWidget* Picture_browser::create_frames_panel(int width, int height, int count,
                                                const Area_signals& signals) {
	// The upper end is count / 4 rounded up: 5 gives 8 / 4 = 2. It is a starting range, which
	// scroll_after_layout replaces.
	GtkAdjustment* vadj       = gtk_adjustment_new(0, 0, double((count + 3) / 4), 1, 1, 1);
	GtkWidget*     status_row = create_panel(width, height, vadj, signals, GDK_KEY_PRESS_MASK);
	// Under the pictures, hidden until frames mode shows it.
	GtkAdjustment* hadj = gtk_adjustment_new(0, 0, 1600, 8, 16, 16);
	hscroll             = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, hadj);
	g_signal_connect(hadj, "value-changed", G_CALLBACK(on_hscroll), this);
	gtk_box_pack_start(GTK_BOX(get_widget()), hscroll, FALSE, TRUE, 0);
	// Position 1 lies between the picture row at 0 and the status row, which create_panel has
	// already packed.
	gtk_box_reorder_child(GTK_BOX(get_widget()), hscroll, 1);
	// Without this, a gtk_widget_show_all on a parent would reveal the scrollbar outside frames
	// mode.
	gtk_widget_set_no_show_all(hscroll, TRUE);
	return status_row;
}

GtkWidget* Picture_browser::create_cells_panel(int width, int height, int count,
                                               const Area_signals& signals, int extra_events) {
	// A starting range of 130 units per entry, replaced once the cells are laid out.
	GtkAdjustment* vadj = gtk_adjustment_new(0, 0, double(count) * 130, 1, 4, 1);
	return create_panel(width, height, vadj, signals, extra_events);
}

// --- Layout, scrolling and drawing ---------------------------------------------------------

void Picture_browser::lay_out_cells(int count, int cell_size, bool keep_selection_visible) {
	// Taken before the flow lays the entries out again, because it depends on the old arrangement
	// and selection.
	const int    anchor = layout.anchor(selected);
	Picture_flow flow(layout, view_width());
	for (int i = 0; i < count; i++) {
		// With a group, i is a position and the group supplies the picture number: a group holding
		// 7 and 3 shows 7 first. Without one, i is the picture number itself. The count must not
		// exceed the group's size.
		flow.add(group ? (*group)[i] : i, 0, cell_size, cell_size);
	}
	flow.finish();
	drop_lost_selection();
	scroll_after_layout(anchor, keep_selection_visible);
}

void Picture_browser::drop_lost_selection() {
	// Runs after a layout, when the entry count is new: with 5 entries left, a selection of 5 or
	// more is dropped. It is set to -1 before cleared_selection, so that code already sees no
	// selection.
	if (selected >= layout.entry_count()) {
		selected = -1;
		cleared_selection();
	}
}

void Picture_browser::scroll_after_layout(int anchor, bool keep_visible) {
	// A layout may happen before create_panel has made the scrollbar; then there is nothing to
	// adjust.
	if (!vscroll) {
		return;
	}
	const int z = zoom();
	// The ranges are set before any scrolling into view, because an adjustment clamps its value to
	// the range it has at that moment.
	set_scroll_range(vscroll, layout.vertical_range(to_logical(config_height, z), z));
	if (frames_mode) {
		// Its upper end is kept while the layout has no width.
		const double upper = gtk_adjustment_get_upper(gtk_range_get_adjustment(GTK_RANGE(hscroll)));
		set_scroll_range(hscroll, layout.horizontal_range(view_width(), z, int(upper)));
	}
	if (keep_visible) {
		scroll_into_view(anchor);
		if (frames_mode) {
			scroll_frame_into_view();
		}
	}
}

void Picture_browser::scroll_into_view(int index) {
	const int z = zoom();
	// An empty result means that no scrolling is called for. Otherwise the new value goes to the
	// adjustment, and vscrolled carries it to the layout and redraws.
	if (const auto top = layout.scroll_into_view(index, to_logical(config_width, z),
	                                             to_logical(config_height, z))) {
		gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(vscroll)), *top);
	}
}

// The frames stand side by side, spaced as the layout spaces the pictures.
void Picture_browser::scroll_frame_into_view() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry& e     = layout.entries()[std::size_t(selected)];
	const Shape*       shape = vga_file->get_shape_all_frames(shape_of(e.shape));
	if (!shape) {
		return;
	}
	const int n  = shape->get_num_frames();
	int       x0 = 0;
	// Adds up the widths and gaps left of the chosen frame: widths 10 and 20 with spacing 4 put
	// frame 2 at 14 + 24 = 38. The bound stops at the last frame if the entry's number is too
	// high, and a missing frame still counts its gap.
	for (int j = 0; j < std::min(e.frame, n - 1); j++) {
		const Shape_frame* fr = shape->get_frame(j);
		x0 += (fr ? fr->get_width() : 0) + layout.spacing();
	}
	// The inner max keeps the upper bound at 0 or more for a shape without frames, since
	// std::clamp requires its bounds in order.
	const Shape_frame* fr = shape->get_frame(std::clamp(e.frame, 0, std::max(n - 1, 0)));
	const int          hs = layout.hscroll_for_frame(x0, fr ? fr->get_width() : 0, view_width());
	// Set directly as well as through the adjustment, which sends no signal when its value is
	// already hs.
	layout.set_hscroll(hs);
	gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(hscroll)), hs);
}

void Picture_browser::set_frames_shown(bool on) {
	// Must be set before reset_layout, since scroll_after_layout reads it to decide whether the
	// horizontal scrollbar takes part.
	frames_mode = on;
	gtk_widget_set_visible(hscroll, on);
	// The picture's id is remembered because its index may differ in the other mode's layout.
	// After the new layout the id is looked up again and scrolled into view, though the selection
	// itself is given up.
	const int anchor_id = layout.id_at(layout.anchor(selected));
	selected            = -1;
	reset_layout(true);
	render();
	if (anchor_id >= 0) {
		const int found = layout.find_entry(anchor_id, group == nullptr);
		if (found >= 0) {
			scroll_into_view(found);
		}
	}
}

void Picture_browser::vscrolled(int value) {
	// Reached from the scrollbar and from code that sets its value, so both take the same path to
	// the layout.
	layout.scroll_to(value);
	render();
	show_status();
}

void Picture_browser::hscrolled(int value) {
	layout.set_hscroll(value);
	render();
}

void Picture_browser::configured() {
	Shape_draw::configure();
	GtkWidget* area    = get_drawing_area();
	const int  w       = gtk_widget_get_allocated_width(area);
	const int  h       = gtk_widget_get_allocated_height(area);
	// The layout depends on the area's size, so it is rebuilt when that changes. A configure event
	// with the same size just redraws.
	const bool resized = w != config_width || h != config_height;
	config_width       = w;
	config_height      = h;
	if (resized) {
		reset_layout(true);
	}
	render();
	if (resized) {
		show_status();
	}
	enable_drops();
}

void Picture_browser::show(int x, int y, int w, int h) {
	Shape_draw::show(x, y, w, h);
	// The outline comes after the pictures so that it lies on top. Layout positions ignore
	// scrolling, so the offsets are taken off: an entry at y 130 scrolled by 100 is outlined at
	// 30.
	if (drawing_context && selected >= 0 && selected < layout.entry_count()) {
		const Shape_entry& e = layout.entries()[std::size_t(selected)];
		outline_box(drawing_context, outline_color, zoom(), e.x - layout.hscroll_offset(),
		            e.y - layout.scroll_offset(), e.width, e.height);
	}
}

// --- Selection, drops and messages -----------------------------------------------------

int Picture_browser::get_selected_id() {
	return layout.id_at(selected);
}

int Picture_browser::entry_at_pointer(double x, double y, int view_height) const {
	// The pointer's fractions are cut off before the conversion to logical pixels, the unit in
	// which the layout keeps its entries.
	const int z = zoom();
	return layout.entry_at(to_logical(int(x), z), to_logical(int(y), z), view_height);
}

int Picture_browser::press_select(int button, double x, double y, int view_height) {
	// A hit selects with any button. A miss clears the selection for button 1 alone, so a press of
	// another button on empty space keeps it. The hit is returned so that the caller can go on,
	// for instance to a menu or a drag.
	const int hit = entry_at_pointer(x, y, view_height);
	if (hit >= 0) {
		select(hit);
		render();
	} else if (button == 1) {
		if (selected >= 0) {
			selected = -1;
			cleared_selection();
			render();
		}
		show_status();
	}
	return hit;
}

void Picture_browser::take_group_drops(Drag_target_info kind,
                                       std::optional<int> (*accept)(const Drop_data&)) {
	// Takes effect at the next enable_drops, which runs on each configure, and is ignored while
	// there is no group.
	group_drop_kind   = kind;
	accept_group_drop = accept;
}

void Picture_browser::enable_drop_target(GtkWidget* area, int kind) {
	// Configure events repeat, and connecting the signal again would handle one drop several
	// times.
	if (drop_enabled) {
		return;
	}
	drop_enabled            = true;
	const auto     t        = drag_targets(Drag_target_info(kind));
	GtkTargetEntry tents[3] = {};
	for (std::size_t i = 0; i < 3; i++) {
		// The entries borrow the target strings from t, which therefore has to live until
		// gtk_drag_dest_set returns. The cast is there because GtkTargetEntry holds a non-const
		// pointer.
		tents[i] = {const_cast<gchar*>(t[i].target), t[i].flags, t[i].info};
	}
	// With the default behaviour for all stages, GTK also finishes the drag, so the receiving
	// handler has no need to.
	gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, tents, 3,
	                  GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
	g_signal_connect(area, "drag-data-received", G_CALLBACK(on_area_drag_data_received), this);
}

void Picture_browser::enable_drops() {
	if (group && accept_group_drop) {
		enable_drop_target(get_drawing_area(), group_drop_kind);
	}
}

bool Picture_browser::dropped(const Drop_data& drop) {
	if (!group || !accept_group_drop) {
		return false;
	}
	// The callback decides whether the data is acceptable and which id it stands for; an empty
	// result leaves the group unchanged.
	const std::optional<int> id = accept_group_drop(drop);
	if (!id) {
		return false;
	}
	group->add(*id);
	reset_layout(true);
	render();
	return true;
}

bool Picture_browser::send(Server_message_type type, const std::uint8_t* data, int len) {
	// A sender set on the browser takes precedence over the studio and reports success by a result
	// of 0 or more. With neither a sender nor a studio, the result is false.
	if (sender) {
		return sender(int(type), data, len) >= 0;
	}
	ZorelStudio* studio = ZorelStudio::get_instance();
	return studio && studio->send_to_server(type, data, len);
}

// --- The drawing area's signals --------------------------------------------------------------

gboolean Picture_browser::on_area_configure(GtkWidget*, GdkEventConfigure*, gpointer user) {
	self(user)->configured();
	return FALSE;
}

gboolean Picture_browser::on_area_draw(GtkWidget*, cairo_t* cr, gpointer user) {
	Picture_browser* b = self(user);
	GdkRectangle     clip;
	// An empty clip means there is nothing to paint.
	if (!gdk_cairo_get_clip_rectangle(cr, &clip)) {
		return TRUE;
	}
	const Pixel_rect r = clip_to_logical({clip.x, clip.y, clip.width, clip.height}, zoom());
	// The cairo context is valid during this signal only, so it is taken back after show(), which
	// tests for null before outlining.
	b->set_drawing_context(cr);
	b->show(r.x, r.y, r.w, r.h);
	b->set_drawing_context(nullptr);
	return TRUE;
}

gboolean Picture_browser::on_area_key_press(GtkWidget*, GdkEventKey* event, gpointer user) {
	// The result tells GTK whether the key was used; FALSE lets it travel on to other handlers.
	return self(user)->key_pressed(event->keyval);
}

gboolean Picture_browser::on_area_button_press(GtkWidget*, GdkEventButton* event, gpointer user) {
	Picture_browser* b = self(user);
	// GDK sends two ordinary presses before the double-click event, so a double click makes three
	// calls. When double_click is off, the third arrives as a plain press.
	b->button_pressed(int(event->button), event->x, event->y,
	                  b->area_signals.double_click && event->type == GDK_2BUTTON_PRESS,
	                  reinterpret_cast<GdkEvent*>(event));
	return TRUE;
}

gboolean Picture_browser::on_area_button_release(GtkWidget*, GdkEventButton*, gpointer user) {
	// Clears the mark that stops on_area_motion from starting a second drag.
	self(user)->set_dragging(false);
	return FALSE;
}

gboolean Picture_browser::on_area_motion(GtkWidget*, GdkEventMotion* event, gpointer user) {
	Picture_browser*    b = self(user);
	const Area_signals& s = b->area_signals;
	// A drag starts from motion when something is selected and none is running; drag_needs_button1
	// adds the condition that the button is held.
	if ((!s.drag_needs_button1 || (event->state & GDK_BUTTON1_MASK)) && !b->is_dragging() &&
	    b->get_selected() >= 0) {
		b->start_drag(s.drag_target, s.drag_id, reinterpret_cast<GdkEvent*>(event));
	}
	return FALSE;
}

void Picture_browser::on_area_drag_begin(GtkWidget*, GdkDragContext* context, gpointer user) {
	self(user)->drag_begun(context);
}

void Picture_browser::on_area_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* seldata,
                                            guint info, guint, gpointer user) {
	Picture_browser*  b    = self(user);
	const std::string name = take_text(gdk_atom_name(gtk_selection_data_get_target(seldata)));
	std::cout << "In DRAG_DATA_GET of " << b->area_signals.kind << " for " << info << " and '"
	          << name << "'" << std::endl;
	// When the requested format is not one this browser offers, the selection stays unset and the
	// receiver gets no data.
	if (!is_drag_target_info(Drag_target_info(b->area_signals.drag_id), int(info))) {
		return;
	}
	const std::string text = b->drag_payload();
	if (text.empty()) {
		return;
	}
	if (b->area_signals.print_selection) {
		std::cout << "Setting selection data (" << b->selection_label() << ")"
		          << " (" << text.size() << ") '" << text << "'" << std::endl;
	}
	// The 8 is the bits per unit, so the length counts bytes. GTK copies them, and the local
	// string may go afterwards.
	gtk_selection_data_set(seldata, gtk_selection_data_get_target(seldata), 8,
	                       reinterpret_cast<const guchar*>(text.data()), int(text.size()));
}

void Picture_browser::on_area_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint,
                                                 GtkSelectionData* seldata, guint, guint,
                                                 gpointer          user) {
	Picture_browser*  b    = self(user);
	const std::string name = take_text(gdk_atom_name(gtk_selection_data_get_data_type(seldata)));
	std::cout << "In DRAG_DATA_RECEIVED of " << b->area_signals.kind << " for '" << name << "'"
	          << std::endl;
	// The data pointer belongs to the GtkSelectionData, so the drop must be dealt with before this
	// handler returns.
	const Drop_data drop{name, gtk_selection_data_get_format(seldata),
	                     gtk_selection_data_get_data(seldata),
	                     gtk_selection_data_get_length(seldata)};
	b->dropped(drop);
}

// --- The frame controls --------------------------------------------------------------------

namespace {
	// Returns the widget, so creating and packing can stand in one expression. It keeps its
	// natural size when the row grows.
	GtkWidget* pack(GtkWidget* row, GtkWidget* w, const Frame_controls::Place& p) {
		with_margins(w, p.start, p.end, p.top, p.bottom);
		gtk_box_pack_start(GTK_BOX(row), w, FALSE, FALSE, guint(p.padding));
		return w;
	}
} // namespace

void Frame_controls::add_to(GtkWidget* row, const Spacing& spacing, GCallback on_frame,
                            GCallback on_toggle, gpointer user) {
	// The spin button starts insensitive with a provisional upper end of 16; set_spin supplies the
	// real range and enables it.
	GtkWidget* label = pack(row, gtk_label_new("Frame:"), spacing.label);
	adjustment       = gtk_adjustment_new(0, 0, 16, 1, 0, 0);
	frame_spin       = gtk_spin_button_new(adjustment, 1, 0);
	name_control(label, frame_spin);
	gtk_widget_set_sensitive(frame_spin, FALSE);
	g_signal_connect(frame_spin, "value-changed", on_frame, user);
	pack(row, frame_spin, spacing.spin);
	frames_toggle = gtk_toggle_button_new_with_label("Frames");
	g_signal_connect(frames_toggle, "toggled", on_toggle, user);
	pack(row, frames_toggle, spacing.toggle);
}

void Frame_controls::set_spin(int upper, int value, bool sensitive) {
	// GTK runs the value-changed handler inside the set call, so busy lets that handler tell a
	// change made here from one made by the user. The upper end goes first: with an old upper of
	// 3, a value of 7 would be clamped to 3.
	busy = true;
	gtk_adjustment_set_upper(adjustment, upper);
	gtk_adjustment_set_value(adjustment, value);
	gtk_widget_set_sensitive(frame_spin, sensitive);
	busy = false;
}

void Frame_controls::set_toggle(bool active) {
	// Guards the toggled signal in the same way, as it fires at once when the state changes.
	busy = true;
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(frames_toggle), active);
	busy = false;
}
