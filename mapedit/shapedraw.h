// The base of every widget that paints shapes: an 8-bit off-screen buffer
// the size of its drawing area, painted by colour index and copied to the
// screen through a 256-colour palette, enlarged by the editor's zoom. It
// also keeps the animation clock, paints translucently, accepts dropped
// shapes, makes drag icons and starts drags. Every drawer is in one list,
// so the application's timer and the preferences reach each of them.
#ifndef ZOREL_MAPEDIT_SHAPEDRAW_H
#define ZOREL_MAPEDIT_SHAPEDRAW_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "imaging/ibuf8.h"
#include "mapedit/combo.h"
#include "mapedit/dragpayload.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/zoom.h"

struct Indexed_picture;
struct Rgb_surface;
struct Target_span;

class Animation_info;
class Frame_rows;
class Shape_frame;
class Vga_file;

// Called when a shape is dropped on a drawer: (file kind, shape, frame).
using Shape_drop_callback = void (*)(int file_kind, int shape, int frame, void* user);

// The application settings a drawer paints with. Read from the
// application object when there is one; without it (tools, benchmarks)
// the defaults hold: 100 %, nearest, animation on, no tables.
struct Draw_settings {
	int                 zoom      = 2; // in halves, 2 = 100 %
	bool                bilinear  = false;
	bool                animating = true;
	const std::uint8_t* xforms    = nullptr; // the game's translucency tables, 256 bytes each
	int                 nxforms   = 0;
};

class Shape_draw : public Combo_painter {
public:
	static constexpr int stopped = 0x7fffffff; // hold: the clock does not run

	// palette768: 6-bit RGB, colour 255 the background; may be null.
	Shape_draw(Vga_file* file, const unsigned char* palette768, GtkWidget* drawing_area);
	~Shape_draw() override;
	Shape_draw(const Shape_draw&)            = delete;
	Shape_draw& operator=(const Shape_draw&) = delete;

	// Paints the frame with its box's top-left corner at (x, y).
	void         draw_shape(Shape_frame* frame, int x, int y, bool translucent) override;
	virtual void redraw();
	virtual void anim_tick();

	// (Re)creates the buffer at the widget's allocated size when realized.
	void configure();
	// Copies that buffer rectangle onto drawing_context, zoomed.
	void show(int x, int y, int w, int h);
	void draw_shape_outline(int shape, int frame, int x, int y, unsigned char colour) override;
	// Clears the buffer and paints the frame centred; false when nothing
	// was painted (no such frame, or the widget was asked to grow).
	bool draw_shape_centered(int shape, int frame, int& x, int& y, bool translucent);
	// The frame to show at this drawer's tick.
	int  get_anim_frame(const Animation_info* info, int frame, int nframes, bool random_hold);
	void set_background_color(std::uint32_t rgb);
	void set_palette(const unsigned char* palette768, int first, int count);
	void enable_drop(Shape_drop_callback callback, void* user);
	void set_drag_icon(GdkDragContext* context, Shape_frame* frame);
	// A new RGBA picture of buf through the palette, colour 255 transparent.
	Gobject_ptr<GdkPixbuf> buffer_pixbuf(Image_buffer8& buf) const;
	void                   start_drag(const char* target, int info, GdkEvent* event);

	// A drop of (data type name, format, bytes): the callback runs when it
	// is a whole shape payload. What "drag-data-received" calls.
	void drop_received(const Drop_data& drop);

	// Clock access for the browsers (the frame spin holds a pick).
	void set_clock(int new_tick, int new_hold) {
		tick = new_tick;
		hold = new_hold;
	}
	int  get_tick() const { return tick; }
	int  get_hold() const { return hold; }
	bool clock_stopped() const { return hold == stopped; }

	Image_buffer8*       get_image_buffer() const { return image_buffer.get(); }
	GtkWidget*           get_drawing_area() const { return drawing_area; }
	std::uint32_t        get_outline_color() const { return outline_color; }
	const std::uint32_t* get_palette_colors() const { return palette; }
	Vga_file*            get_vga_file() const { return vga_file; }
	void                 set_vga_file(Vga_file* f) { vga_file = f; }
	Shape_drop_callback  get_drop_callback() const { return drop_callback; }
	void                 set_drawing_context(cairo_t* cr) { drawing_context = cr; }
	void                 set_dragging(bool d) { dragging = d; }
	bool                 is_dragging() const { return dragging; }

	static Shape_draw* first_drawer() { return drawers; }
	Shape_draw*        next_drawer() const { return next; }
	// The settings now in force.
	static Draw_settings settings();
	// The zoom in force, and the drawing area's allocated size in logical
	// pixels at it: what the browsers lay out and scroll in.
	static int zoom() { return settings().zoom; }
	int        view_width() const;
	int        view_height() const;
	// The random numbers of every drawer: minimal standard, seeded with 1.
	static std::minstd_rand& random();

protected:
	// The frames of a shape of the file (read in for the count), 0 for a
	// shape it does not have or without a file.
	int frame_count(int shape) const;
	// Starts the row of the entry id in the rows and adds every frame of
	// the shape to it; a shape that cannot be read adds no row.
	void add_frame_row(Frame_rows& rows, int id, int shape) const;

	Vga_file*                      vga_file;
	GtkWidget*                     drawing_area;
	cairo_t*                       drawing_context = nullptr;
	std::uint32_t                  outline_color   = 0;
	std::unique_ptr<Image_buffer8> image_buffer;
	std::uint32_t                  palette[256]   = {};
	Shape_drop_callback            drop_callback  = nullptr;
	void*                          drop_user_data = nullptr;
	bool                           dragging       = false;
	int                            tick           = 0;
	int                            hold           = stopped;

private:
	// The RGB surface that show converts into and paints from: a band of
	// rows for nearest scaling, the whole buffer for bilinear. Kept while
	// its size stays. Returns its pixels.
	Rgb_surface ensure_surface(int w, int h);
	void        show_in_bands(const Indexed_picture& picture, int zoom, const Target_span& span);

	// The pattern reads the surface: it is declared after it, so it goes first.
	Cairo_surface_ptr surface;
	Cairo_pattern_ptr pattern;
	Shape_draw*       next = nullptr;

	static Shape_draw* drawers;
};

inline int Shape_draw::view_width() const {
	return to_logical(gtk_widget_get_allocated_width(drawing_area), zoom());
}

inline int Shape_draw::view_height() const {
	return to_logical(gtk_widget_get_allocated_height(drawing_area), zoom());
}

#endif
