// Shape previews; see shapesingle.h.
#include "mapedit/shapesingle.h"

#include <algorithm>
#include <cstring>

#include "imaging/ibuf8.h"
#include "mapedit/codepage.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"

// Turns number widgets into a painted preview. A draw reads the shape and frame from the widgets,
// picks translucency and an animated frame by mode, paints into the image buffer and copies the
// clipped part to the screen. Changed widgets and accepted drops only update widgets or state and
// ask for a redraw, so the next draw reads everything afresh. Signal hooks carry a raw pointer to
// the preview and must be gone before its members are. Zoom counts in halves throughout: image
// pixels times zoom / 2 give widget pixels, so 2 means life size.
int parse_num_entry_text(const char* text, int empty_value);

namespace {
	// The record a preview plays when the shape information names none.
	void set_default_record(Animation_info& a) {
		// These match what update_anim_info stores for a count equal to the shape's frame count
		// (-1), the first freeze choice (100) and a recycle equal to the frame count (0). The
		// fields are written directly, so this does not mark the record edited.
		a.type                = 3;
		a.frame_count         = -1;
		a.frame_delay         = 1;
		a.sfx_delay           = 0;
		a.freeze_first_chance = 100;
		a.recycle             = 0;
	}

	const Animation_info& default_record() {
		// Built on first use and kept for the whole run, so animate can hold a plain pointer to
		// it.
		static const Animation_info record = [] {
			Animation_info a;
			set_default_record(a);
			return a;
		}();
		return record;
	}

	bool is_number_widget(GtkWidget* w) {
		return w && (GTK_IS_SPIN_BUTTON(w) || GTK_IS_ENTRY(w));
	}

	// Active, and sensitive with every parent.
	bool toggle_on(GtkWidget* w) {
		return w && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) &&
		       gtk_widget_is_sensitive(w);
	}

	// Unlike toggle_on this ignores sensitivity: a greyed-out but active button still counts. A
	// missing studio or widget counts as off.
	bool toggle_active(const char* id) {
		ZorelStudio* studio = ZorelStudio::get_instance();
		GtkWidget*   w      = studio ? studio->get_widget(id) : nullptr;
		return w && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
	}

	int scale() {
		return Shape_draw::settings().zoom;
	}

	// GObject sets the slot to null when the widget is disposed of. It remembers the slot's
	// address, so the variable must not move while it is tracked.
	void track(GtkWidget** slot) {
		if (*slot) {
			g_object_add_weak_pointer(G_OBJECT(*slot), reinterpret_cast<gpointer*>(slot));
		}
	}

	// Must run before the slot's memory goes, or GObject would later write null into freed memory.
	// A slot that is already null has no registration left to remove.
	void untrack(GtkWidget** slot) {
		if (*slot) {
			g_object_remove_weak_pointer(G_OBJECT(*slot), reinterpret_cast<gpointer*>(slot));
		}
	}

	void on_drop_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* seldata, guint,
	                  guint, gpointer self) {
		// The drop only views the type's name: the string must outlive it.
		const std::string name =
		        take_text(gdk_atom_name(gtk_selection_data_get_data_type(seldata)));
		const Drop_data drop{name, gtk_selection_data_get_format(seldata),
		                     gtk_selection_data_get_data(seldata),
		                     gtk_selection_data_get_length(seldata)};
		// The hook was given a Shape_single pointer, so the untyped pointer has to go back to that
		// type before it is converted to the base class.
		static_cast<Shape_draw*>(static_cast<Shape_single*>(self))->drop_received(drop);
	}

	// Changing the widget's text emits "changed", and through that signal the preview learns of a
	// dropped shape or frame. A spin button also clamps the value to its range.
	void set_number(GtkWidget* w, int value) {
		if (GTK_IS_SPIN_BUTTON(w)) {
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), value);
		} else if (GTK_IS_ENTRY(w)) {
			char text[32];
			std::snprintf(text, sizeof text, "%d", value);
			gtk_entry_set_text(GTK_ENTRY(w), text);
		}
	}
} // namespace

int get_widget_number(GtkWidget* widget) {
	if (!widget) {
		return -1;
	}
	// In GTK 3 a spin button is an entry too, so this test has to come before the entry test.
	if (GTK_IS_SPIN_BUTTON(widget)) {
		return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget));
	}
	if (GTK_IS_ENTRY(widget)) {
		return parse_num_entry_text(gtk_entry_get_text(GTK_ENTRY(widget)), 0);
	}
	if (GTK_IS_FRAME(widget)) {
		// A frame with no data stored yet reads as 0, since the null pointer converts to 0.
		return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "user_data"));
	}
	return -1;
}

// --- Signal_hook -------------------------------------------------------------

Signal_hook::Signal_hook(GtkWidget* w, const char* signal, GCallback callback, gpointer data)
    : widget(w), id(g_signal_connect(w, signal, callback, data)) {
	track(&widget);
}

Signal_hook::~Signal_hook() {
	// The handler goes first, while the slot still tells whether the widget is alive; only then is
	// the weak pointer dropped.
	disconnect();
	untrack(&widget);
}

void Signal_hook::disconnect() {
	if (widget && id) {
		g_signal_handler_disconnect(widget, id);
	}
	// Clearing the id makes a second call do nothing, so the destructor may follow an explicit
	// disconnect.
	id = 0;
}

// --- Shape_single ------------------------------------------------------------

Shape_single::Shape_single(GtkWidget* shape_w, GtkWidget* label, Shape_test test,
                           GtkWidget* frame_w, int kind, Vga_file* file,
                           const unsigned char* palette768, GtkWidget* area, bool hide, int transl,
                           int anim)
    : Shape_draw(file, palette768, area), shape_widget(shape_w), name_label(label),
      shape_ok(std::move(test)), frame_widget(frame_w), file_kind(kind), hide_when_empty(hide),
      transl_mode(transl), anim_mode(anim) {
	track(&shape_widget);
	track(&name_label);
	track(&frame_widget);
	track(&drawing_area);
	// A GtkFrame can also serve as the shape widget, but it has no "changed" signal, so it gets no
	// hook.
	if (is_number_widget(shape_widget)) {
		shape_changed = std::make_unique<Signal_hook>(shape_widget, "changed",
		                                              G_CALLBACK(on_shape_changed), this);
	}
	if (is_number_widget(frame_widget)) {
		frame_changed = std::make_unique<Signal_hook>(frame_widget, "changed",
		                                              G_CALLBACK(on_frame_changed), this);
	}
	draw_handler = std::make_unique<Signal_hook>(drawing_area, "draw", G_CALLBACK(on_draw), this);
	if (file_kind >= 0) {
		enable_drop(dropped, this);
		// The drawer's own receiver: kept as a hook so that it goes with
		// the preview.
		const gulong id = g_signal_handler_find(
		        drawing_area, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
		        g_signal_lookup("drag-data-received", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
		        static_cast<Shape_draw*>(this));
		// Only one receiver may stay connected, or a single drop would be handled twice. The
		// search matches handler data by address, which is why it passes the Shape_draw pointer
		// and not the derived one.
		if (id) {
			g_signal_handler_disconnect(drawing_area, id);
		}
		drop_handler = std::make_unique<Signal_hook>(drawing_area, "drag-data-received",
		                                             G_CALLBACK(on_drop_data), this);
	}
	// The frame widget decides visibility when there is one, otherwise the shape widget. For a
	// spin button its sensitivity is watched here; a plain entry is judged by its text in
	// entry_visibility.
	GtkWidget* state_widget = frame_widget ? frame_widget : shape_widget;
	if (hide_when_empty && state_widget && GTK_IS_SPIN_BUTTON(state_widget)) {
		state_handler = std::make_unique<Signal_hook>(state_widget, "state-flags-changed",
		                                              G_CALLBACK(on_state_changed), this);
	}
}

Shape_single::~Shape_single() {
	// All handlers go before the weak pointers, because each handler holds this object's address
	// and could otherwise be called on a half-destroyed preview.
	extra.clear();
	state_handler.reset();
	drop_handler.reset();
	draw_handler.reset();
	frame_changed.reset();
	shape_changed.reset();
	untrack(&drawing_area);
	untrack(&frame_widget);
	untrack(&name_label);
	untrack(&shape_widget);
}

void Shape_single::reopen(const unsigned char* palette768) {
	set_palette(palette768, 0, 256);
	// The clock stays stopped until animate finds a record to play and starts it.
	set_clock(0, stopped);
	set_dragging(false);
}

GtkWidget* Shape_single::lookup(const char* id) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	return studio ? studio->get_widget(id) : nullptr;
}

void Shape_single::hook(GtkWidget* widget, const char* signal, GCallback callback) {
	// A widget the builder lacks is passed over, so callers can hook a whole table of ids without
	// checking each.
	if (widget) {
		extra.push_back(std::make_unique<Signal_hook>(widget, signal, callback, this));
	}
}

int Shape_single::frame_count(int shape) const {
	// A negative or too large shape, or no file, gives 0, so callers may pass the -1 that
	// shown_shape returns for no shape.
	if (!vga_file || shape < 0 || shape >= vga_file->get_num_shapes()) {
		return 0;
	}
	vga_file->get_shape(shape, 0);
	return vga_file->get_num_frames(shape);
}

int Shape_single::shown_shape() const {
	int shape = shape_widget ? get_widget_number(shape_widget) : 0;
	// A blank entry also reads as 0, so 0 counts as a shape only if the test accepts it. With no
	// test, or one that refuses 0, the result is -1.
	if (shape == 0) {
		shape = shape_ok && shape_ok(0) ? 0 : -1;
	}
	return shape;
}

int Shape_single::shown_frame(int shape) const {
	if (frame_widget) {
		return get_widget_number(frame_widget);
	}
	// With no frame widget, a sprite shows its middle frame: 9 frames give frame 4. Other files
	// show frame 0.
	return shape >= 0 && file_kind == SF_SPRITES_VGA ? frame_count(shape) / 2 : 0;
}

bool Shape_single::translucent_for(int shape) const {
	switch (transl_mode) {
	case 1:
		return true;
	case 2: {
		// Only a Shapes_vga_file carries shape information; for another kind of file the cast
		// gives null and the shape is drawn opaque.
		auto* shapes = dynamic_cast<Shapes_vga_file*>(vga_file);
		return shapes && shape >= 0 && shapes->info_for_shape(shape).is_translucent();
	}
	case 3:
		return toggle_active("shinfo_transl_check");
	default:
		return false;
	}
}

int Shape_single::animate(int shape, int frame) {
	if (!settings().animating) {
		return frame;
	}
	// A null record means the frame is shown as it stands. Mode 1 falls back on the default
	// record, mode 2 does so only for a shape marked animated, and mode 3 needs a record set by
	// set_anim_info even when its toggle is on.
	const Animation_info* record = nullptr;
	switch (anim_mode) {
	case 1:
		record = anim_info ? anim_info : &default_record();
		break;
	case 2:
		if (anim_info) {
			record = anim_info;
		} else if (auto* shapes = dynamic_cast<Shapes_vga_file*>(vga_file); shapes && shape >= 0) {
			const Shape_info& info = shapes->info_for_shape(shape);
			if (info.is_animated()) {
				record = info.aniinf ? info.aniinf.get() : &default_record();
			}
		}
		break;
	case 3:
		if (toggle_active("shinfo_animated_check")) {
			record = anim_info;
		}
		break;
	default:
		break;
	}
	if (!record) {
		return frame;
	}
	// The first draw after a stop only starts the clock and shows the widget's own frame; later
	// draws advance from there.
	if (clock_stopped()) {
		set_clock(0, 0);
		return frame;
	}
	return get_anim_frame(record, frame, shape > 0 ? frame_count(shape) : 0, true);
}

void Shape_single::begin_draw(cairo_t* cr, GdkRectangle& clip) {
	// The clip is taken before painting and handed to end_draw, so that only the exposed part is
	// copied. Each begin_draw needs one end_draw, which also drops the context.
	gdk_cairo_get_clip_rectangle(cr, &clip);
	set_drawing_context(cr);
	configure();
}

void Shape_single::end_draw(const GdkRectangle& clip) {
	const int z = scale();
	// The clip is in widget pixels and show is given image pixels: at zoom 3 a clip 30 wide
	// becomes 20.
	show(clip.x * 2 / z, clip.y * 2 / z, clip.width * 2 / z, clip.height * 2 / z);
	// GTK lends the context only for the length of the draw signal, so the pointer must not be
	// kept.
	set_drawing_context(nullptr);
}

gboolean Shape_single::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
	auto*        p = static_cast<Shape_single*>(self);
	GdkRectangle clip;
	p->begin_draw(cr, clip);
	const int shape = p->shown_shape();
	int       frame = p->shown_frame(shape);
	frame           = p->animate(shape, frame);
	int x = 0, y = 0;
	p->draw_shape_centered(shape, frame, x, y, p->translucent_for(shape));
	p->end_draw(clip);
	// TRUE ends the signal here, so no later draw handler paints over the preview.
	return TRUE;
}

void Shape_single::replace_draw_handler(GCallback handler) {
	// The new hook is connected before the assignment destroys the old one. Each disconnects by
	// its own id, so the shared data pointer causes no mix-up.
	draw_handler = std::make_unique<Signal_hook>(drawing_area, "draw", handler, this);
}

void Shape_single::entry_visibility(GtkWidget* widget) {
	// A spin button passes the entry test as well, so the state handler is checked to leave
	// visibility to on_state_changed where that is in charge.
	if (hide_when_empty && !state_handler && widget && GTK_IS_ENTRY(widget) && drawing_area) {
		gtk_widget_set_visible(drawing_area, *gtk_entry_get_text(GTK_ENTRY(widget)) != 0);
	}
}

void Shape_single::restart_clock() {
	// A running clock is reset so that the new shape or frame plays from its beginning; a stopped
	// one stays stopped.
	if (!clock_stopped()) {
		set_clock(0, 20);
	}
}

void Shape_single::on_shape_changed(GtkWidget*, gpointer self) {
	auto* p = static_cast<Shape_single*>(self);
	// The name is written only beside a spin button. A shape of -1, or one without a name, empties
	// the label instead of leaving the previous name there.
	if (p->name_label && GTK_IS_LABEL(p->name_label) && GTK_IS_SPIN_BUTTON(p->shape_widget)) {
		const int    shape  = p->shown_shape();
		ZorelStudio* studio = ZorelStudio::get_instance();
		const char*  name   = studio && shape >= 0 ? studio->get_shape_name(shape) : nullptr;
		// Item names are stored in the game's code page.
		const std::string text =
		        name && studio ? codepage_to_utf8(name, studio->get_codepage().c_str()) : "";
		gtk_label_set_text(GTK_LABEL(p->name_label), text.c_str());
	}
	// With a frame widget present, visibility follows that widget and is settled in
	// on_frame_changed.
	if (!p->frame_widget) {
		p->entry_visibility(p->shape_widget);
	}
	p->restart_clock();
	p->redraw();
}

void Shape_single::on_frame_changed(GtkWidget*, gpointer self) {
	auto* p = static_cast<Shape_single*>(self);
	p->entry_visibility(p->frame_widget);
	p->restart_clock();
	p->redraw();
}

void Shape_single::on_state_changed(GtkWidget* widget, GtkStateFlags, gpointer self) {
	auto* p = static_cast<Shape_single*>(self);
	if (p->drawing_area) {
		// The flags also show insensitivity inherited from a parent, so disabling a whole group
		// hides the preview too.
		gtk_widget_set_visible(p->drawing_area,
		                       !(gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_INSENSITIVE));
	}
	p->redraw();
}

void Shape_single::dropped(int kind, int shape, int frame, void* self) {
	static_cast<Shape_single*>(self)->on_shape_dropped(kind, shape, frame);
}

void Shape_single::on_shape_dropped(int kind, int shape, int frame) {
	if (kind != file_kind) {
		return;
	}
	if (shape_widget && shape_ok && shape_ok(shape)) {
		if (GTK_IS_FRAME(shape_widget)) {
			// This is the same slot get_widget_number reads for a GtkFrame, so the next draw finds
			// the new number there.
			g_object_set_data(G_OBJECT(shape_widget), "user_data", GINT_TO_POINTER(shape));
			char text[32];
			std::snprintf(text, sizeof text, "Face #%d", shape);
			gtk_frame_set_label(GTK_FRAME(shape_widget), text);
		} else {
			set_number(shape_widget, shape);
		}
	}
	if (frame_widget) {
		const int n = frame_count(shape);
		// Shapes of up to 32 frames also accept their frames offset by 32. With 6 frames, 0 to 5
		// and 32 to 37 are taken and 6 to 31 refused; with 40, only 0 to 39. A shape with no
		// frames accepts nothing.
		if ((frame >= 0 && frame < n) || (n <= 32 && frame >= 32 && frame < n + 32)) {
			set_number(frame_widget, frame);
		}
	}
}

void draw_outline_rect(cairo_t* cr, const int rect[4], int x0, int y0, std::uint32_t colour) {
	if (!cr || rect[0] == -1 || rect[1] == -1 || rect[2] == -1 || rect[3] == -1) {
		return;
	}
	const int z = scale();
	cairo_save(cr);
	// Half the zoom is one image pixel, so the outline thickens with the picture. At zoom 4 the
	// line is 2 wide and an image x of 10 lands on 20.
	cairo_set_line_width(cr, z * 0.5);
	// The colour is packed as 0xRRGGBB: 0xFF8000 gives red 1.0, green about 0.5 and blue 0.
	cairo_set_source_rgb(cr, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0,
	                     (colour & 255) / 255.0);
	cairo_rectangle(cr, (x0 + rect[0]) * z / 2, (y0 + rect[1]) * z / 2, rect[2] * z / 2,
	                rect[3] * z / 2);
	cairo_stroke(cr);
	cairo_restore(cr);
}

// --- Shape_gump_single -------------------------------------------------------

namespace {
	const char* const gump_changed[] = {
	        "shinfo_gumpobj_container_x",    "shinfo_gumpobj_container_y",
	        "shinfo_gumpobj_container_w",    "shinfo_gumpobj_container_h",
	        "shinfo_gumpobj_checkmark_x",    "shinfo_gumpobj_checkmark_y",
	        "shinfo_gumpobj_checkmark_shape"};
	const char* const gump_toggles[] = {"shinfo_gumpobj_container_preview",
	                                    "shinfo_gumpobj_checkmark_preview"};

	void queue_redraw(GtkWidget*, gpointer self) {
		static_cast<Shape_single*>(self)->redraw();
	}
	// This signal passes the flags between the widget and the data, so it needs its own signature;
	// queue_redraw would take the flags for the preview pointer.
	void queue_redraw_state(GtkWidget*, GtkStateFlags, gpointer self) {
		static_cast<Shape_single*>(self)->redraw();
	}
} // namespace

Shape_gump_single::Shape_gump_single(GtkWidget* shape_w, GtkWidget* label, Shape_test test,
                                     GtkWidget* frame_w, int kind, Vga_file* file,
                                     const unsigned char* palette768, GtkWidget* area, bool hide,
                                     int transl)
    : Shape_single(shape_w, label, std::move(test), frame_w, kind, file, palette768, area, hide,
                   transl, 2) {
	// The base constructor has already connected its own draw handler, which would not draw the
	// overlays.
	replace_draw_handler(G_CALLBACK(on_gump_draw));
	for (const char* id : gump_changed) {
		hook(lookup(id), "changed", G_CALLBACK(queue_redraw));
	}
	for (const char* id : gump_toggles) {
		GtkWidget* w = lookup(id);
		hook(w, "toggled", G_CALLBACK(queue_redraw));
		// toggle_on treats an insensitive button as off, so a change of sensitivity alone can add
		// or remove an overlay.
		hook(w, "state-flags-changed", G_CALLBACK(queue_redraw_state));
	}
}

gboolean Shape_gump_single::on_gump_draw(GtkWidget*, cairo_t* cr, gpointer self) {
	auto*        p = static_cast<Shape_gump_single*>(self);
	GdkRectangle clip;
	p->begin_draw(cr, clip);
	const int shape = p->shown_shape();
	const int frame = p->shown_frame(shape);
	int       x = 0, y = 0;
	// Either branch calls end_draw exactly once, since draw_overlays does so itself between the
	// checkmark and the outlines. The frame is drawn as the widgets name it, without animate.
	if (p->draw_shape_centered(shape, frame, x, y, p->transl_mode == 1)) {
		p->draw_overlays(shape, frame, x, y);
	} else {
		p->end_draw(clip);
	}
	return TRUE;
}

void Shape_gump_single::draw_overlays(int gump_shape, int gump_frame, int x, int y) {
	Shape_frame* gump = vga_file->get_shape(gump_shape, gump_frame);
	// These lead from the gump's top left corner, which is at (x, y), to its hot spot.
	const int    gl = gump->get_xleft(), ga = gump->get_yabove();
	// The checkmark's hot spot sits at the gump's hot spot plus (x, y).
	Shape_frame* check     = nullptr;
	const int    check_num = get_widget_number(lookup("shinfo_gumpobj_checkmark_shape"));
	if (toggle_on(lookup("shinfo_gumpobj_checkmark_preview")) && check_num >= 0 &&
	    check_num < vga_file->get_num_shapes()) {
		check = vga_file->get_shape(check_num, 0);
	}
	const int cx            = get_widget_number(lookup("shinfo_gumpobj_checkmark_x"));
	const int cy            = get_widget_number(lookup("shinfo_gumpobj_checkmark_y"));
	int       check_rect[4] = {-1, -1, -1, -1};
	if (check) {
		// Gives the checkmark's corner relative to the gump's corner. With gl 20, cx 5 and a
		// checkmark xleft of 3 the result is 22.
		check_rect[0] = cx + gl - check->get_xleft();
		check_rect[1] = cy + ga - check->get_yabove();
		check_rect[2] = check->get_width();
		check_rect[3] = check->get_height();
		draw_shape(check, x + check_rect[0], y + check_rect[1], transl_mode == 1);
	}
	GdkRectangle clip;
	gdk_cairo_get_clip_rectangle(drawing_context, &clip);
	// end_draw clears drawing_context, so the pointer is saved first for the outlines. Those go
	// straight to the screen and must follow end_draw, or the copied buffer would cover them; the
	// checkmark is painted into the buffer and must come before.
	cairo_t* cr = drawing_context;
	end_draw(clip);
	if (toggle_on(lookup("shinfo_gumpobj_container_preview"))) {
		// The container position is measured from the hot spot, so it is shifted by gl and ga;
		// width and height need no shift.
		const int area[4] = {get_widget_number(lookup("shinfo_gumpobj_container_x")) + gl,
		                     get_widget_number(lookup("shinfo_gumpobj_container_y")) + ga,
		                     get_widget_number(lookup("shinfo_gumpobj_container_w")),
		                     get_widget_number(lookup("shinfo_gumpobj_container_h"))};
		draw_outline_rect(cr, area, x, y, outline_color);
	}
	if (check) {
		draw_outline_rect(cr, check_rect, x, y, outline_color);
	}
}

// --- Shape_shape_single ------------------------------------------------------

namespace {
	struct Shape_widget_signal {
		const char* id;
		const char* signal;
	};
	const Shape_widget_signal shape_widgets[] = {
	        {"shinfo_xtiles", "changed"},
	        {"shinfo_ytiles", "changed"},
	        {"shinfo_ztiles", "changed"},
	        {"shinfo_tiles_preview", "toggled"},
	        {"shinfo_transl_check", "toggled"},
	        {"shinfo_animated_check", "toggled"},
	        {"shinfo_animation_check", "toggled"},
	        {"shinfo_animation_frcount", "changed"},
	        {"shinfo_animation_frtype", "toggled"},
	        {"shinfo_animation_type", "changed"},
	        {"shinfo_animation_ticks", "changed"},
	        {"shinfo_animation_freezefirst", "changed"},
	        {"shinfo_animation_rectype", "toggled"},
	        {"shinfo_animation_recycle", "changed"},
	        {"shinfo_animation_freezechance", "changed"},
	};

	void shape_widget_changed(GtkWidget* widget, gpointer self) {
		static_cast<Shape_shape_single*>(self)->on_widget_changed(widget);
	}

	int combo_index(const char* id) {
		GtkWidget* w =
		        ZorelStudio::get_instance() ? ZorelStudio::get_instance()->get_widget(id) : nullptr;
		// -1 stands for no selection as well as for a missing widget.
		return w && GTK_IS_COMBO_BOX(w) ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
	}

	int number_of(const char* id) {
		ZorelStudio* studio = ZorelStudio::get_instance();
		return get_widget_number(studio ? studio->get_widget(id) : nullptr);
	}

	// Marks the record edited only when a value really differs, so rereading an unchanged page
	// leaves the flag alone. Both arguments must deduce the same type, hence the casts at the
	// calls.
	template <class T> void store(Animation_info& a, T& field, T value) {
		if (field != value) {
			field = value;
			a.set_edited(true);
		}
	}
} // namespace

Shape_shape_single::Shape_shape_single(GtkWidget* shape_w, GtkWidget* label, Shape_test test,
                                       GtkWidget* frame_w, int kind, Vga_file* file,
                                       const unsigned char* palette768, GtkWidget* area, bool hide)
    : Shape_single(shape_w, label, std::move(test), frame_w, kind, file, palette768, area, hide, 0,
                   0) {
	for (const Shape_widget_signal& s : shape_widgets) {
		hook(lookup(s.id), s.signal, G_CALLBACK(shape_widget_changed));
	}
	// Comes last because it sets the mode, clock and record from the page, replacing the zeros
	// given to the base class.
	update_anim_info();
}

void Shape_shape_single::reopen(const unsigned char* palette768) {
	Shape_single::reopen(palette768);
	// As the constructor leaves it: not translucent, no record of its own.
	transl_mode = 0;
	anim_mode   = 0;
	// anim_info may point into own_anim, so it is cleared before the record is freed.
	anim_info   = nullptr;
	own_anim.reset();
	update_anim_info();
}

Shape_shape_single::~Shape_shape_single() {
	anim_info = nullptr;
	own_anim.reset();
}

void Shape_shape_single::update_anim_info() {
	if (!toggle_active("shinfo_animated_check") || !settings().animating) {
		anim_mode = 0;
		set_clock(0, stopped);
		anim_info = nullptr;
		return;
	}
	anim_mode = 1;
	set_clock(0, 20);
	// The record is reused between calls, which lets store compare new values with old ones and
	// keeps its address steady.
	if (!own_anim) {
		own_anim = std::make_unique<Animation_info>();
	}
	anim_info         = own_anim.get();
	Animation_info& a = *own_anim;
	// Animated but with no record of its own: the preview plays the default one and the rest of
	// the page is not read.
	if (!toggle_active("shinfo_animation_check")) {
		set_default_record(a);
		return;
	}
	const int shape   = get_widget_number(shape_widget);
	// An invalid shape counts as having one frame.
	const int nframes = shape >= 1 && shape_ok && shape_ok(shape) ? frame_count(shape) : 1;
	store(a, a.type, std::int32_t(combo_index("shinfo_animation_type")));
	const int count = number_of("shinfo_animation_frcount");
	// -1 stands for all frames. For a shape of 8 frames a count of 8 is stored as -1 and a count
	// of 5 stays 5.
	store(a, a.frame_count,
	      std::int32_t(toggle_active("shinfo_animation_frtype") || count == nframes ? -1 : count));
	// For type 2 only the type and count are taken from the page; the other fields keep what they
	// held.
	if (a.type == 2) {
		return;
	}
	store(a, a.frame_delay, std::int32_t(number_of("shinfo_animation_ticks")));
	if (a.type != 3) {
		return;
	}
	const int freeze = combo_index("shinfo_animation_freezefirst");
	// The first choice stores 100 and the second 0; another choice, or none selected, takes the
	// number beside it.
	store(a, a.freeze_first_chance,
	      std::int32_t(freeze == 0   ? 100
	                   : freeze == 1 ? 0
	                                 : number_of("shinfo_animation_freezechance")));
	int recycle = toggle_active("shinfo_animation_rectype") ? nframes
	                                                        : number_of("shinfo_animation_recycle");
	// Recycling all frames is stored as 0, so with 8 frames both the toggle and a typed 8 give 0.
	if (recycle == nframes) {
		recycle = 0;
	}
	store(a, a.recycle, std::int32_t(recycle));
}

void Shape_shape_single::on_widget_changed(GtkWidget* widget) {
	if (widget == lookup("shinfo_animated_check")) {
		const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
		anim_mode     = on ? 1 : 0;
		set_clock(0, on ? 0 : stopped);
	} else {
		if (!clock_stopped()) {
			set_clock(0, 20);
		}
		// Apart from reopen, which clears it, this is where the mode follows the check box after
		// construction.
		if (widget == lookup("shinfo_transl_check")) {
			transl_mode = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
		}
	}
	// Runs for every watched widget and has the last word on the mode and the clock, whatever the
	// branches above set.
	update_anim_info();
	if (drawing_area) {
		gtk_widget_queue_draw(drawing_area);
	}
}

void Shape_shape_single::paint_frame(Shape_frame* frame, int x, int y, bool translucent) {
	// The qualified name calls the base version; a plain call would come back to the override
	// below and recurse without end.
	Shape_draw::draw_shape(frame, x, y, translucent);
}

void Shape_shape_single::draw_shape(Shape_frame* frame, int x, int y, bool translucent) {
	if (!frame || !image_buffer) {
		return;
	}
	if (!toggle_active("shinfo_tiles_preview")) {
		paint_frame(frame, x, y, translucent);
		return;
	}
	const int xt = number_of("shinfo_xtiles"), yt = number_of("shinfo_ytiles");
	const int zt     = number_of("shinfo_ztiles");
	// The room the box needs left of the frame, at 8 pixels a tile and 4 a level of height. With
	// xt 2, zt 3 and xleft 10 it is 16 + 12 + 1 - 10 = 19.
	const int need_x = 8 * xt + 4 * zt + 1 - frame->get_xleft();
	const int need_y = 8 * yt + 4 * zt + 1 - frame->get_yabove();
	if (need_x > x || need_y > y) {
		// The area is centred: each missing pixel costs two. One request
		// per missing size; the redraw that follows finds the room.
		const int z  = scale();
		const int W  = gtk_widget_get_allocated_width(drawing_area);
		const int H  = gtk_widget_get_allocated_height(drawing_area);
		// If 19 is needed and x is 15, the 4 missing pixels add 8 to the width: at zoom 2 an area
		// 100 wide asks for 108. A side with enough room keeps its present size.
		const int w  = need_x > x ? (W * 2 / z + 2 * (need_x - x)) * z / 2 : W;
		const int h  = need_y > y ? (H * 2 / z + 2 * (need_y - y)) * z / 2 : H;
		int       rw = 0, rh = 0;
		gtk_widget_get_size_request(drawing_area, &rw, &rh);
		// Without this test each draw that still lacks room would queue another, and redrawing
		// would never end.
		if (rw != w || rh != h) {
			gtk_widget_set_size_request(drawing_area, w, h);
			if (drawing_context) {
				cairo_reset_clip(drawing_context);
			}
			gtk_widget_queue_draw(drawing_area);
		}
		return;
	}
	if (xt == 0 && yt == 0 && zt == 0) {
		paint_frame(frame, x, y, translucent);
		return;
	}
	Shape_info box;
	box.set_3d(xt, yt, zt);
	const int hx = x + frame->get_xleft(), hy = y + frame->get_yabove();
	// The box is painted in two passes around the frame: what this one draws may be covered by the
	// shape, while the pass after it lies on top.
	box.paint_bbox(hx, hy, 0, image_buffer.get(), 50, 2);
	paint_frame(frame, x, y, translucent);
	box.paint_bbox(hx, hy, 0, image_buffer.get(), 50, 1);
}

// --- ZorelStudio::get_shape_pixbuf --------------------------------------------

Gobject_ptr<GdkPixbuf> ZorelStudio::get_shape_pixbuf(Vga_file* file, int shape, int frame,
                                                     bool with_alpha, bool translucent) {
	// 768 palette entries are three for each of the 256 indices, so the pixel loop can look up any
	// byte without a check.
	if (!file || shape < 0 || frame < 0 || shape >= file->get_num_shapes() ||
	    palette.size() < 768) {
		return nullptr;
	}
	Shape_frame* f = file->get_shape(shape, frame);
	if (!f) {
		return nullptr;
	}
	const int     w = f->get_width(), h = f->get_height();
	Image_buffer8 buf(w, h);
	// Index 255 marks pixels the frame does not paint; with alpha they become transparent below.
	buf.fill8(255);
	if (translucent && f->is_rle() && !xforms.empty()) {
		f->paint_rle_translucent(&buf, f->get_xleft(), f->get_yabove(), xforms.front().data(),
		                         int(xforms.size()));
	} else {
		f->paint(&buf, f->get_xleft(), f->get_yabove());
	}
	Gobject_ptr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, with_alpha, 8, w, h));
	guchar*                pixels = gdk_pixbuf_get_pixels(pixbuf.get());
	const int              stride = gdk_pixbuf_get_rowstride(pixbuf.get());
	const int              bpp    = with_alpha ? 4 : 3;
	for (int y = 0; y < h; y++) {
		// Rows are stepped by the buffer's own line width, which need not equal w; the pixbuf
		// likewise uses its rowstride.
		const auto* line = buf.get_bits() + y * buf.get_line_width();
		for (int x = 0; x < w; x++) {
			guchar*   px = pixels + y * stride + x * bpp;
			const int c  = line[x];
			for (int k = 0; k < 3; k++) {
				// Palette values are 6 bits wide and are widened to 8: 63 becomes 252.
				px[k] = guchar(palette[3 * c + k] << 2);
			}
			if (with_alpha) {
				px[3] = c == 255 ? 0 : 255;
				if (c == 255) {
					px[0] = px[1] = px[2] = 0;
				}
			}
		}
	}
	const int z = std::max(1, shape_scale);
	// Zoom 1 and 2 both return the picture unscaled; at 3, a width of 40 becomes 60.
	if (z > 2) {
		// The scaled copy is made from the old pixbuf before reset releases it. If GTK cannot
		// allocate the copy, the result is null.
		pixbuf.reset(
		        gdk_pixbuf_scale_simple(pixbuf.get(), w * z / 2, h * z / 2,
		                                shape_bilinear ? GDK_INTERP_BILINEAR : GDK_INTERP_NEAREST));
	}
	return pixbuf;
}
