// The locator: an overview of the whole game map (192 x 192 chunks of
// 16 x 16 tiles) with a rectangle for the part the running engine shows.
// Dragging the rectangle, double-clicking a point or moving the two scales
// moves the engine's view; the engine's view reports move the rectangle.
// It speaks only the view_pos message of the engine link.
#ifndef ZOREL_MAPEDIT_LOCATOR_H
#define ZOREL_MAPEDIT_LOCATOR_H

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

#include "mapedit/link.h"

class Locator {
public:
	// Sends one message to the engine (type, payload, length); true when it
	// went. The application object passes its way to the engine link.
	using Sender = std::function<bool(Server_message_type, const std::uint8_t*, int)>;

	// Binds the builder's "loc_window", "loc_draw" and the two scales.
	Locator(GtkBuilder* builder, Sender send);
	// Removes a pending delayed send and destroys the window.
	~Locator();
	Locator(const Locator&)            = delete;
	Locator& operator=(const Locator&) = delete;

	GtkWidget* get_window() const { return window; }
	GtkWidget* get_draw() const { return draw; }
	// Shows the window and asks the engine for its view.
	void show();
	void hide();

	// The engine's view_pos report; ignored below 16 bytes or while dragging.
	void view_changed(const std::uint8_t* data, int len);
	// Sends the view (view_pos, 20 bytes) and says so on standard output.
	void send_location();
	// Moves the view's corner to the chunk under pixel (px, py) of the
	// overview, chunks 0 to 190; with delayed one send 333 ms later.
	void move_view(int px, int py, bool delayed);
	// Inside a draw: paints area (or all of it). Outside: queues a redraw.
	void render(const GdkRectangle* area = nullptr);

	// Pointer events of the overview.
	gboolean button_press(GdkEventButton* event);
	gboolean button_release(GdkEventButton* event);
	gboolean motion(GdkEventMotion* event);

	// --- State, for the window's handlers and tests -----------------------
	int  get_view_x() const { return view_x; }
	int  get_view_y() const { return view_y; }
	int  get_view_w() const { return view_w; }
	int  get_view_h() const { return view_h; }
	bool is_dragging() const { return dragging; }
	bool send_pending() const { return send_timeout != 0; }
	// The view rectangle as last drawn, in pixels.
	GdkRectangle get_rect() const { return {rect_x, rect_y, rect_w, rect_h}; }

	// The locator of a widget's toplevel window ("user_data"), or null.
	static Locator* from_widget(GtkWidget* widget);

	// Send delay after the pointer last changed the chunk, in ms.
	static constexpr int send_delay_ms = 333;

private:
	static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
	static void     on_hscale_changed(GtkAdjustment* adj, gpointer self);
	static void     on_vscale_changed(GtkAdjustment* adj, gpointer self);
	static gboolean on_delayed_send(gpointer self);
	void            scale_changed(GtkAdjustment* adj, int& view_pos);
	void            set_scales();
	void            paint(int width, int height, const GdkRectangle& area);

	Sender         send;
	GtkWidget*     window = nullptr;
	GtkWidget*     draw   = nullptr;
	cairo_t*       cr     = nullptr;
	GtkAdjustment* hadj   = nullptr;
	GtkAdjustment* vadj   = nullptr;
	int            view_x = 0, view_y = 0;
	int            view_w = 40, view_h = 25;
	int            rect_x = 0, rect_y = 0, rect_w = 0, rect_h = 0;
	bool           dragging = false;
	int            drag_dx = 0, drag_dy = 0;
	guint          send_timeout = 0; // 0: none pending.
};

#endif
