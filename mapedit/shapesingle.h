// Shape previews: a drawing area that shows the shape (and frame) named by
// the number widgets beside it, redraws when they change and accepts shapes
// dropped from the browsers. Shape_gump_single adds a gump's container area
// and checkmark; Shape_shape_single adds the 3D tile footprint and plays the
// animation set on the shape-information window's animation page.
//
// A preview may outlive its widgets: every widget it watches is held by a
// weak pointer, and a handler whose widget is gone is never disconnected.
#ifndef ZOREL_MAPEDIT_SHAPESINGLE_H
#define ZOREL_MAPEDIT_SHAPESINGLE_H

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "mapedit/shapedraw.h"

class Animation_info;
class Shape_gump_single;
class Shape_shape_single;

// The number a widget holds: a spin button's value, an entry's text by the
// number-entry rule (blank 0, "0x" hexadecimal), a GtkFrame's "user_data";
// -1 for anything else and for no widget.
int get_widget_number(GtkWidget* widget);

// One signal handler on a widget; disconnected when the hook dies, unless
// the widget went first.
class Signal_hook {
public:
	Signal_hook(GtkWidget* widget, const char* signal, GCallback callback, gpointer data);
	~Signal_hook();
	Signal_hook(const Signal_hook&)            = delete;
	Signal_hook& operator=(const Signal_hook&) = delete;

	void       disconnect();
	GtkWidget* get_widget() const { return widget; }
	gulong     get_id() const { return id; }

private:
	GtkWidget* widget;
	gulong     id;
};

class Shape_single : public Shape_draw {
public:
	using Shape_test = std::function<bool(int shape)>;

	// transl_mode: 0 never, 1 always, 2 as the shape information says, 3 as
	// "shinfo_transl_check" says. anim_mode: 0 none, 1 always, 2 as the
	// shape information says, 3 while "shinfo_animated_check" is active.
	// file_kind -1: no drop target.
	Shape_single(GtkWidget* shape_widget, GtkWidget* name_label, Shape_test shape_ok,
	             GtkWidget* frame_widget, int file_kind, Vga_file* file,
	             const unsigned char* palette768, GtkWidget* drawing_area, bool hide_when_empty,
	             int transl_mode = 0, int anim_mode = 0);
	~Shape_single() override;

	// Back to the state a new preview starts in, for the next opening of
	// its window: the palette read again, the clock stopped.
	virtual void reopen(const unsigned char* palette768);

	virtual Shape_shape_single* as_shape_shape_single() { return nullptr; }
	virtual Shape_gump_single*  as_shape_gump_single() { return nullptr; }

	// The shape and frame the widgets name, as the draw handler uses them.
	int shown_shape() const;
	int shown_frame(int shape) const;
	// A shape of file_kind was dropped here.
	void on_shape_dropped(int kind, int shape, int frame);

	void                  set_anim_info(const Animation_info* info) { anim_info = info; }
	const Animation_info* get_anim_info() const { return anim_info; }
	int                   get_transl_mode() const { return transl_mode; }
	int                   get_anim_mode() const { return anim_mode; }

protected:
	// The draw handler's steps before painting: buffer sized, clip kept.
	void begin_draw(cairo_t* cr, GdkRectangle& clip);
	void end_draw(const GdkRectangle& clip);
	bool translucent_for(int shape) const;
	// Applies the animation record, if any, to the frame.
	int animate(int shape, int frame);
	// Replaces the base draw handler (the gump preview draws its own).
	void replace_draw_handler(GCallback handler);
	// A watched widget by builder id, or null when the builder lacks it.
	static GtkWidget* lookup(const char* id);
	void              hook(GtkWidget* widget, const char* signal, GCallback callback);
	int               frame_count(int shape) const;

	GtkWidget* shape_widget;
	GtkWidget* name_label;
	Shape_test shape_ok;
	GtkWidget* frame_widget;
	int        file_kind;
	bool       hide_when_empty;
	int        transl_mode;
	int        anim_mode;

	const Animation_info* anim_info = nullptr;

	std::unique_ptr<Signal_hook>              shape_changed;
	std::unique_ptr<Signal_hook>              frame_changed;
	std::unique_ptr<Signal_hook>              draw_handler;
	std::unique_ptr<Signal_hook>              drop_handler;
	std::unique_ptr<Signal_hook>              state_handler;
	std::vector<std::unique_ptr<Signal_hook>> extra; // the subclasses' widgets

private:
	static void     on_shape_changed(GtkWidget* widget, gpointer self);
	static void     on_frame_changed(GtkWidget* widget, gpointer self);
	static void     on_state_changed(GtkWidget* widget, GtkStateFlags, gpointer self);
	static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
	static void     dropped(int kind, int shape, int frame, void* self);
	void            entry_visibility(GtkWidget* widget);
	void            restart_clock();
};

// A gump with its container area and checkmark drawn over it.
class Shape_gump_single : public Shape_single {
public:
	Shape_gump_single(GtkWidget* shape_widget, GtkWidget* name_label, Shape_test shape_ok,
	                  GtkWidget* frame_widget, int file_kind, Vga_file* file,
	                  const unsigned char* palette768, GtkWidget* drawing_area,
	                  bool hide_when_empty, int transl_mode = 0);

	Shape_gump_single* as_shape_gump_single() override { return this; }

private:
	static gboolean on_gump_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
	void            draw_overlays(int gump_shape, int gump_frame, int x, int y);
};

// A shape with its tile footprint, animated from the animation page.
class Shape_shape_single : public Shape_single {
public:
	Shape_shape_single(GtkWidget* shape_widget, GtkWidget* name_label, Shape_test shape_ok,
	                   GtkWidget* frame_widget, int file_kind, Vga_file* file,
	                   const unsigned char* palette768, GtkWidget* drawing_area,
	                   bool hide_when_empty);
	~Shape_shape_single() override;

	Shape_shape_single* as_shape_shape_single() override { return this; }
	void                reopen(const unsigned char* palette768) override;
	void                draw_shape(Shape_frame* frame, int x, int y, bool translucent) override;
	// Rebuilds the animation record from the animation page.
	void update_anim_info();
	void on_widget_changed(GtkWidget* widget);

private:
	void paint_frame(Shape_frame* frame, int x, int y, bool translucent);

	std::unique_ptr<Animation_info> own_anim;
};

// Outlines rect (x, y, w, h in image pixels; nothing when any is -1) placed
// at (x0, y0), at the studio's zoom.
void draw_outline_rect(cairo_t* cr, const int rect[4], int x0, int y0, std::uint32_t colour);

#endif
