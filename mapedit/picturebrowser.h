// The base of the browsers that show pictures in rows (shapes, terrain
// chunks, combos, NPCs): the drawer that paints them, their layout and the
// selection outlined on it, the scrolling (in frames mode sideways too),
// what a new size of the drawing area does, drops into a group and the
// engine messages. Messages go through the application's send_to_server,
// or through a sender installed instead (tests without a link).
//
// Also the frame controls of the two browsers that show a shape's frames.
#ifndef ZOREL_MAPEDIT_PICTUREBROWSER_H
#define ZOREL_MAPEDIT_PICTUREBROWSER_H

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "mapedit/browserlayout.h"
#include "mapedit/link.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapedraw.h"

// Sends (message type, payload, length) in place of send_to_server.
using Server_sender = std::function<int(int type, const unsigned char* data, int len)>;

class Picture_browser : public Object_browser, public Shape_draw {
public:
	// shapes: the file the pictures are drawn from; spacing: the layout's,
	// between the pictures.
	Picture_browser(Vga_file* shapes, const std::uint8_t* palette, int spacing, Shape_group* group,
	                Shape_file_info* file_info);
	~Picture_browser() override;

	void set_sender(Server_sender s) { sender = std::move(s); }

	// Paints the pictures of that rectangle and outlines the selection.
	void show(int x, int y, int w, int h) override;
	// The number (shape, chunk, combo, NPC) of the selected entry, -1
	// without a selection.
	int  get_selected_id() override;
	void redraw() override { render(); }
	// The status line from the selection; these pictures show none.
	virtual void show_status() {}
	// A drop on the area: a group browser taking drops of numbers (see
	// take_group_drops) adds the one the drop carries to its group, lays
	// out and renders. True when a number was added.
	bool dropped(const Drop_data& drop) override;

	const Browser_layout& get_layout() const { return layout; }
	bool                  get_frames_mode() const { return frames_mode; }

	// Handlers. A new size lays the pictures out again (keeping the
	// selection in view) and shows the status; each size renders.
	void configured() override;
	void vscrolled(int value);
	void hscrolled(int value);

protected:
	// What the drawing area connects besides configure, draw and the button
	// press and release.
	struct Area_signals {
		Area_signals() = default;
		Area_signals(const char* kind_word, const char* target, int id, GCallback key = nullptr)
		    : kind(kind_word), drag_target(target), drag_id(id), key_handler(key) {}

		// The word of the drag and drop lines on stdout ("Chunk").
		const char* kind = "";
		// The drag targets: the name that motion starts the drag with and
		// the id of the three targets.
		const char* drag_target = nullptr;
		int         drag_id     = 0;
		// Whether the press handler tells a double click.
		bool double_click = true;
		// Whether drag-data-get prints the "Setting selection data" line.
		bool print_selection = true;
		// Whether motion starts a drag only with button 1 held.
		bool drag_needs_button1 = false;
		// Whether key-press-event calls key_pressed.
		bool key_press = false;
		// A key-press-event handler of its own (user data: the browser).
		GCallback key_handler = nullptr;
	};

	// The panel of the browsers that show shapes' frames (shapes, NPCs):
	// key presses on the area, a vertical range of one row per four of
	// count pictures and the frames mode's horizontal scrollbar. The status
	// row is returned.
	GtkWidget* create_frames_panel(int width, int height, int count, const Area_signals& signals);
	// The panel of the browsers of 128 x 128 cells (chunks, combos): a
	// vertical range of 130 per cell.
	GtkWidget* create_cells_panel(int width, int height, int count, const Area_signals& signals,
	                              int extra_events);
	// Lays count cells out in a flow (the group's members, else the
	// numbers from 0), drops a selection past them and scrolls as
	// scroll_after_layout does.
	void lay_out_cells(int count, int cell_size, bool keep_selection_visible);

	// Sends a message through the sender, else to the engine; false when
	// it was not sent.
	bool send(Server_message_type type, const std::uint8_t* data, int len);

	// A selection past the layout's entries is dropped (cleared_selection).
	void drop_lost_selection();
	// After a new layout: the scrollbars set to its range and, when asked,
	// the anchor entry scrolled into view (in frames mode the selected
	// frame too). Nothing before the panel is made.
	void scroll_after_layout(int anchor, bool keep_visible);
	// Scrolls down or up so that the entry index is in the configured view;
	// no move when it is already.
	void scroll_into_view(int index);
	// Scrolls sideways so that the selected entry's frame is in the view's
	// width; nothing without a selection or a shape.
	void scroll_frame_into_view();
	// Frames mode on or off: the horizontal scrollbar shown with it, the
	// selection dropped and a new layout rendered, with the picture that
	// was the anchor kept in view.
	void set_frames_shown(bool on);

	// The entry at widget pixels (x, y) on a view view_height logical
	// pixels tall, -1 for none.
	int entry_at_pointer(double x, double y, int view_height) const;
	// A press there: the picture under it selected and rendered; a left
	// press beside every picture drops a selection (cleared_selection, then
	// a render) and shows the status. The entry hit, -1 for none.
	int          press_select(int button, double x, double y, int view_height);
	virtual void cleared_selection() {}

	// A group browser takes drops of the kind's numbers, read by accept.
	void take_group_drops(Drag_target_info kind, std::optional<int> (*accept)(const Drop_data&));

	// The shape of the file that shows the entry numbered id.
	virtual int shape_of(int id) const { return id; }
	// Makes the area accept drops, at each new size: a group browser's
	// the numbers of take_group_drops.
	virtual void enable_drops();

	Browser_layout layout;
	bool           frames_mode = false;
	Server_sender  sender;

private:
	// Makes the browser's widget: a vertical box whose first, expanding
	// child is a row holding the drawing area in a frame (inward shadow;
	// both with margins 4, 4, 2, 2; size request width x height; focusable;
	// exposure, button-1 motion, press and release events plus extra) and
	// the vertical scrollbar on vadj; the mouse wheel scrolls it. Then a
	// row with the status bar (context "selection"), returned for the
	// controls a browser adds to it. The area's signals come to this
	// browser.
	GtkWidget* create_panel(int width, int height, GtkAdjustment* vadj, const Area_signals& signals,
	                        int extra_events);
	void       connect_drawing_area(GtkWidget* area, const Area_signals& signals);
	// Makes area a drop destination for the kind's three targets (copy and
	// move), once; a drop calls dropped.
	void enable_drop_target(GtkWidget* area, int kind);

	static gboolean on_area_configure(GtkWidget*, GdkEventConfigure*, gpointer user);
	static gboolean on_area_draw(GtkWidget*, cairo_t* cr, gpointer user);
	static gboolean on_area_key_press(GtkWidget*, GdkEventKey* event, gpointer user);
	static gboolean on_area_button_press(GtkWidget*, GdkEventButton* event, gpointer user);
	static gboolean on_area_button_release(GtkWidget*, GdkEventButton*, gpointer user);
	static gboolean on_area_motion(GtkWidget*, GdkEventMotion* event, gpointer user);
	static void     on_area_drag_begin(GtkWidget*, GdkDragContext* context, gpointer user);
	static void     on_area_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* seldata,
	                                      guint info, guint, gpointer user);
	static void     on_area_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint,
	                                           GtkSelectionData* seldata, guint, guint, gpointer user);

	Area_signals     area_signals;
	bool             drop_enabled                             = false;
	Drag_target_info group_drop_kind                          = Drag_target_info(0);
	std::optional<int> (*accept_group_drop)(const Drop_data&) = nullptr;
};

// The "Frame:" spin and the "Frames" toggle of the browsers that show a
// shape's frames; the spin is insensitive until a picture is selected.
class Frame_controls {
public:
	// Where a control stands in the status row: its margins (start, end,
	// top, bottom) and its packing padding.
	struct Place {
		int start, end, top, bottom, padding;
	};
	struct Spacing {
		Place label, spin, toggle;
	};

	// Makes the controls and packs them into the row; the spin's
	// "value-changed" calls on_frame, the toggle's "toggled" on_toggle,
	// each with user.
	void add_to(GtkWidget* row, const Spacing& spacing, GCallback on_frame, GCallback on_toggle,
	            gpointer user);
	// Sets the spin's upper end, value and sensitivity.
	void set_spin(int upper, int value, bool sensitive);
	// Sets the toggle back to a mode.
	void set_toggle(bool active);
	// True while set_spin or set_toggle moves a control: what it calls is
	// no user's choice.
	bool setting() const { return busy; }
	int  spin_upper() const { return int(gtk_adjustment_get_upper(adjustment)); }

	GtkWidget* spin() const { return frame_spin; }
	GtkWidget* toggle() const { return frames_toggle; }

private:
	GtkWidget*     frame_spin    = nullptr;
	GtkAdjustment* adjustment    = nullptr;
	GtkWidget*     frames_toggle = nullptr;
	bool           busy          = false;
};

#endif
