/*
 * Draws the whole map as a grid with the engine's view as a rectangle, and turns pointer and scale
 * input into view_pos messages. The view's corner, kept in tiles and in whole chunks, is the
 * shared state: pointer moves, scale moves and engine reports each update it and ask for a redraw,
 * and the first two also send it. Painting records the rectangle in pixels, and the next button
 * press is tested against that record. The exported signal handlers find their object through the
 * toplevel window's "user_data".
 */
#include "mapedit/locator.h"

#include <algorithm>
#include <iostream>

#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/studio.h"

namespace {
	constexpr int map_chunks = 192;      // Chunks each way.
	constexpr int map_tiles  = 192 * 16; // Tiles each way.
	constexpr int last_chunk = 190;      // Highest corner chunk of the view.

	// Exposure, button-1 motion, button press and release.
	constexpr int locator_events = GDK_EXPOSURE_MASK | GDK_BUTTON1_MOTION_MASK |
	                               GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
	// The four masks are 2, 32, 256 and 512. Motion is asked for only while button 1 is held.
	static_assert(locator_events == 802, "the overview's event mask");

	GtkWidget* builder_widget(GtkBuilder* builder, const char* id) {
		GObject* object = gtk_builder_get_object(builder, id);
		if (!object) {
			studio_assertion_failed(id);
		}
		return GTK_WIDGET(object);
	}

	// Upper bound 192, page size 2: values 0 to 190, announced as changed.
	void configure_scale(GtkAdjustment* adj) {
		// The value, lower bound and step increment stay as the builder set them. A page step is
		// 16 chunks, and the page size of 2 is what holds the top value at 192 - 2 = 190.
		gtk_adjustment_configure(adj, gtk_adjustment_get_value(adj), gtk_adjustment_get_lower(adj),
		                         map_chunks, gtk_adjustment_get_step_increment(adj), 16, 2);
	}
} // namespace

Locator::Locator(GtkBuilder* builder, Sender sender) : send(std::move(sender)) {
	window = builder_widget(builder, "loc_window");
	draw   = builder_widget(builder, "loc_draw");
	gtk_widget_set_size_request(window, 400, 400);
	g_object_set_data(G_OBJECT(window), "user_data", this);
	gtk_widget_add_events(draw, locator_events);
	hadj = gtk_range_get_adjustment(GTK_RANGE(builder_widget(builder, "loc_hscale")));
	vadj = gtk_range_get_adjustment(GTK_RANGE(builder_widget(builder, "loc_vscale")));
	// Done before the handlers are connected below, so a change announced here does not reach
	// scale_changed and send a view.
	configure_scale(hadj);
	configure_scale(vadj);
	g_signal_connect(draw, "draw", G_CALLBACK(on_draw), this);
	g_signal_connect(hadj, "value-changed", G_CALLBACK(on_hscale_changed), this);
	g_signal_connect(vadj, "value-changed", G_CALLBACK(on_vscale_changed), this);
}

Locator::~Locator() {
	// The pending timer holds a pointer to this object and would otherwise fire after it is gone.
	if (send_timeout) {
		g_source_remove(send_timeout);
	}
	// The adjustments and the drawing area live on in the builder.
	g_signal_handlers_disconnect_by_data(hadj, this);
	g_signal_handlers_disconnect_by_data(vadj, this);
	g_signal_handlers_disconnect_by_data(draw, this);
	// Cleared before the window is destroyed, so a handler that runs meanwhile gets null from
	// from_widget.
	g_object_set_data(G_OBJECT(window), "user_data", nullptr);
	gtk_widget_destroy(window);
}

Locator* Locator::from_widget(GtkWidget* widget) {
	GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
	return top ? static_cast<Locator*>(g_object_get_data(G_OBJECT(top), "user_data")) : nullptr;
}

void Locator::show() {
	gtk_window_present(GTK_WINDOW(window));
	// With -1 in every field the message asks for the view instead of setting one; the engine's
	// report is taken in by view_changed.
	const View_pos_payload ask = encode_view_pos_message(-1, -1, -1, -1, -1);
	send(Server_message_type::view_pos, ask.data(), view_pos_payload_size);
}

void Locator::hide() {
	gtk_widget_hide(window);
}

gboolean Locator::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
	auto*        loc = static_cast<Locator*>(self);
	GdkRectangle clip;
	if (!gdk_cairo_get_clip_rectangle(cr, &clip)) {
		return TRUE;
	}
	// The context is lent for this one draw. While it is set, render paints; once it is null
	// again, render only queues a redraw, which leads back here.
	loc->cr = cr;
	loc->render(&clip);
	loc->cr = nullptr;
	return TRUE;
}

void Locator::render(const GdkRectangle* area) {
	if (!cr) {
		gtk_widget_queue_draw(draw);
		return;
	}
	const int          width  = gtk_widget_get_allocated_width(draw);
	const int          height = gtk_widget_get_allocated_height(draw);
	const GdkRectangle all{0, 0, width, height};
	paint(width, height, area ? *area : all);
}

void Locator::paint(int width, int height, const GdkRectangle& area) {
	cairo_save(cr);
	cairo_rectangle(cr, area.x, area.y, area.width, area.height);
	cairo_clip(cr);
	cairo_set_source_rgb(cr, 0, 0, 64 / 255.0);
	cairo_paint(cr);
	// Lines on whole pixels: cairo centres a 1-pixel line on the coordinate.
	cairo_set_line_width(cr, 1);
	cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
	auto hline = [&](int y) {
		cairo_move_to(cr, 0, y + 0.5);
		cairo_line_to(cr, width, y + 0.5);
	};
	auto vline = [&](int x) {
		cairo_move_to(cr, x + 0.5, 0);
		cairo_line_to(cr, x + 0.5, height);
	};
	// 12 x 12 cells of 16 chunks; the middle lines three pixels wide.
	for (int s = 0, n = 12; n >= 2; n--) {
		// Dividing what is left by the cells left spreads the rounding. For 400 pixels the steps
		// are 33 eight times, then 34, so the lines fall at 33, 66, 99 and so on up to 366. The
		// sixth line, at n == 7, is the middle one, here at 198.
		s += (height - s) / n;
		hline(s);
		if (n == 7) {
			hline(s - 1);
			hline(s + 1);
		}
	}
	for (int s = 0, n = 12; n >= 2; n--) {
		s += (width - s) / n;
		vline(s);
		if (n == 7) {
			vline(s - 1);
			vline(s + 1);
		}
	}
	cairo_stroke(cr);
	// The view; x multiplied first and y divided first, as the engine does.
	rect_x = width * (view_x / 16) / map_chunks;
	// With a height of 400, tile 800 is chunk 50 and lands at 50 * 400 / 192 = 104.
	rect_y = (view_y / 16) * height / map_chunks;
	// A view 40 tiles wide on 400 pixels gives 16000 / 3072 = 5. The minimum of 1 keeps a
	// rectangle when the division yields 0.
	rect_w = std::max(width * view_w / map_tiles, 1);
	rect_h = std::max(height * view_h / map_tiles, 1);
	cairo_set_source_rgb(cr, 1, 1, 0);
	cairo_rectangle(cr, rect_x + 0.5, rect_y + 0.5, rect_w, rect_h);
	cairo_stroke(cr);
	cairo_set_source_rgb(cr, 1, 128 / 255.0, 128 / 255.0);
	// The second frame lies 3 pixels outside the first; button_press accepts a grab from this
	// margin too.
	cairo_rectangle(cr, rect_x - 3 + 0.5, rect_y - 3 + 0.5, rect_w + 6, rect_h + 6);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void Locator::set_scales() {
	// A changed value runs scale_changed at once, before this returns. Callers must therefore
	// store view_x and view_y first; for values within 0 to 190 the handler then finds no
	// difference and sends nothing.
	gtk_adjustment_set_value(hadj, view_x / 16);
	gtk_adjustment_set_value(vadj, view_y / 16);
}

void Locator::move_view(int px, int py, bool delayed) {
	const int width  = gtk_widget_get_allocated_width(draw);
	const int height = gtk_widget_get_allocated_height(draw);
	// A widget without a size would make the divisions below divide by zero.
	if (width < 1 || height < 1) {
		return;
	}
	// On 400 pixels, px 105 is tile 806 and so chunk 50. A drag can leave the widget: px 400 would
	// be chunk 192 and becomes 190, and a negative chunk becomes 0.
	const int cx    = std::clamp((px * map_tiles / width) / 16, 0, last_chunk);
	const int cy    = std::clamp((py * map_tiles / height) / 16, 0, last_chunk);
	const int old_x = view_x;
	const int old_y = view_y;
	// Stored before the scales move, so their handlers do not send again.
	view_x = cx * 16;
	view_y = cy * 16;
	set_scales();
	// Motion within one chunk stops here, so it neither sends nor restarts a timer that is already
	// running.
	if (view_x == old_x && view_y == old_y) {
		return;
	}
	// Each change of chunk restarts the delay, so a steady drag sends once it has paused for 333
	// ms. An immediate send also drops the pending one, which would repeat the same view.
	if (send_timeout) {
		g_source_remove(send_timeout);
		send_timeout = 0;
	}
	if (delayed) {
		send_timeout = g_timeout_add(send_delay_ms, on_delayed_send, this);
	} else {
		send_location();
	}
	render();
}

gboolean Locator::on_delayed_send(gpointer self) {
	auto* loc         = static_cast<Locator*>(self);
	// The source ends when this returns, so its id is forgotten first; otherwise move_view or the
	// destructor would try to remove a source that no longer exists.
	loc->send_timeout = 0;
	loc->send_location();
	return G_SOURCE_REMOVE;
}

void Locator::send_location() {
	std::cout << "Locator::send_location" << std::endl;
	// The fields are read at the time of sending, so a delayed message carries the latest view.
	const View_pos_payload msg = encode_view_pos_message(view_x, view_y, view_w, view_h, -1);
	send(Server_message_type::view_pos, msg.data(), view_pos_payload_size);
}

void Locator::view_changed(const std::uint8_t* data, int len) {
	int x = 0, y = 0, w = 0, h = 0;
	// A report during a drag would pull the rectangle away from the pointer. The locals keep the
	// view unchanged when the message cannot be read.
	if (dragging || !read_view_pos_message(data, len, x, y, w, h)) {
		return;
	}
	view_w = w;
	view_h = h;
	// Rounds down to the chunk corner, 807 to 800, because the scales count whole chunks. With 807
	// stored, scale_changed would see 800 as a new position and send it back to the engine.
	view_x = (x / 16) * 16;
	view_y = (y / 16) * 16;
	set_scales();
	render();
}

// Serves both axes: view_pos refers to view_x or view_y. The scale's value is fractional and is
// cut to a whole chunk, so 50.7 gives tile 800 and sliding within a chunk sends nothing.
void Locator::scale_changed(GtkAdjustment* adj, int& view_pos) {
	const int pos = static_cast<int>(gtk_adjustment_get_value(adj)) * 16;
	if (pos != view_pos) {
		view_pos = pos;
		render();
		send_location();
	}
}

void Locator::on_hscale_changed(GtkAdjustment* adj, gpointer self) {
	auto* loc = static_cast<Locator*>(self);
	loc->scale_changed(adj, loc->view_x);
}

void Locator::on_vscale_changed(GtkAdjustment* adj, gpointer self) {
	auto* loc = static_cast<Locator*>(self);
	loc->scale_changed(adj, loc->view_y);
}

gboolean Locator::button_press(GdkEventButton* event) {
	dragging = false;
	if (event->button != 1) {
		return FALSE;
	}
	const int px = static_cast<int>(event->x);
	const int py = static_cast<int>(event->y);
	// GDK delivers the ordinary presses of a double-click first, and they may have begun a drag;
	// the reset at the top has already ended it.
	if (event->type == GDK_2BUTTON_PRESS) {
		move_view(px, py, false);
		return TRUE;
	}
	if (px >= rect_x - 3 && px <= rect_x + rect_w + 6 && py >= rect_y - 3 &&
	    py <= rect_y + rect_h + 6) {
		dragging = true;
		// The grab point is kept relative to the corner so that the rectangle does not jump to the
		// pointer. Pressed at 106 with rect_x at 104, the offset is 2, and a motion to 125 moves
		// the corner to pixel 123.
		drag_dx  = px - rect_x;
		drag_dy  = py - rect_y;
		return TRUE;
	}
	return FALSE;
}

gboolean Locator::button_release(GdkEventButton*) {
	// A delayed send still pending is left to fire, so the last position of the drag reaches the
	// sender.
	dragging = false;
	return TRUE;
}

gboolean Locator::motion(GdkEventMotion* event) {
	// The button state is tested as well, so if a release never arrived, motion without the button
	// does not drag.
	if (!dragging || !(event->state & GDK_BUTTON1_MASK)) {
		return FALSE;
	}
	move_view(static_cast<int>(event->x) - drag_dx, static_cast<int>(event->y) - drag_dy, true);
	return TRUE;
}

// --- The application object's locator --------------------------------------

void ZorelStudio::open_locator() {
	// Built on first use and then kept; closing the window only hides it, so later calls show the
	// same object with its last view.
	if (!locator) {
		locator = std::make_unique<Locator>(
		        app_xml.get(), [this](Server_message_type type, const std::uint8_t* data, int len) {
			        return send_to_server(type, data, len);
		        });
	}
	locator->show();
}

// --- Handlers -----------------------------------------------------------------

extern "C" G_MODULE_EXPORT void on_locator1_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->open_locator();
}

extern "C" G_MODULE_EXPORT void on_loc_close_clicked(GtkButton* button, gpointer) {
	if (Locator* loc = Locator::from_widget(GTK_WIDGET(button))) {
		loc->hide();
	}
}

extern "C" G_MODULE_EXPORT gboolean on_loc_window_delete_event(GtkWidget* widget, GdkEvent*,
                                                               gpointer) {
	gtk_widget_hide(widget);
	// TRUE stops GTK's default of destroying the window, which the Locator still points to and
	// presents again in show.
	return TRUE;
}

extern "C" G_MODULE_EXPORT gboolean on_loc_draw_configure_event(GtkWidget*, GdkEventConfigure*,
                                                                gpointer) {
	// Nothing to recompute on a resize, since render reads the widget's size at every draw.
	return TRUE;
}

extern "C" G_MODULE_EXPORT gboolean on_loc_draw_button_press_event(GtkWidget*      widget,
                                                                   GdkEventButton* event,
                                                                   gpointer) {
	Locator* loc = Locator::from_widget(widget);
	// Without a locator, FALSE lets the event travel on to other handlers.
	return loc ? loc->button_press(event) : FALSE;
}

extern "C" G_MODULE_EXPORT gboolean on_loc_draw_button_release_event(GtkWidget*      widget,
                                                                     GdkEventButton* event,
                                                                     gpointer) {
	Locator* loc = Locator::from_widget(widget);
	return loc ? loc->button_release(event) : FALSE;
}

extern "C" G_MODULE_EXPORT gboolean on_loc_draw_motion_notify_event(GtkWidget*      widget,
                                                                    GdkEventMotion* event,
                                                                    gpointer) {
	Locator* loc = Locator::from_widget(widget);
	return loc ? loc->motion(event) : FALSE;
}
