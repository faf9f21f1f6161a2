/*
 * Paints shape frames into an 8-bit buffer of colour indices and copies rectangles of it to the
 * screen through a 256-entry palette at the zoom in force. configure makes the buffer at the
 * widget's size; then the draw functions paint into it, and show copies it to the cairo context
 * set for the drawer. Without a buffer these calls paint nothing. anim_tick moves tick and hold,
 * which get_anim_frame turns into a frame number, sometimes setting a new hold itself. Colour 255
 * is the background: centred drawing clears to it, and drag pictures make it transparent.
 */
#include "mapedit/shapedraw.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "imaging/zoompaint.h"
#include "mapedit/browserlayout.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/vgafile.h"

Shape_draw* Shape_draw::drawers = nullptr;

namespace {
	// The 6-bit components land in the top bits of each byte of 0xRRGGBB, so the brightest value
	// 63 becomes 252: (63, 0, 0) gives 0xfc0000. The mask keeps a larger byte from spilling into
	// the neighbouring colour.
	std::uint32_t colour_of(const unsigned char* rgb) {
		return std::uint32_t(rgb[0] & 63) << 18 | std::uint32_t(rgb[1] & 63) << 10 |
		       std::uint32_t(rgb[2] & 63) << 2;
	}

	// An RLE frame without scan lines, or a flat tile whose first two
	// pixels are 0, shows nothing.
	bool frame_is_blank(const Shape_frame* frame) {
		const std::uint8_t* data = frame->get_data();
		return !data || frame->get_data_length() < 2 || (data[0] == 0 && data[1] == 0);
	}

	void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* seldata,
	                           guint, guint, gpointer user) {
		const std::string name =
		        take_text(gdk_atom_name(gtk_selection_data_get_data_type(seldata)));
		std::printf("In DRAG_DATA_RECEIVED of Shape for '%s'\n", name.c_str());
		std::fflush(stdout);
		const Drop_data drop{name, gtk_selection_data_get_format(seldata),
		                     gtk_selection_data_get_data(seldata),
		                     gtk_selection_data_get_length(seldata)};
		static_cast<Shape_draw*>(user)->drop_received(drop);
	}
} // namespace

Shape_draw::Shape_draw(Vga_file* file, const unsigned char* palette768, GtkWidget* area)
    : vga_file(file), drawing_area(area) {
	// The colours are converted and kept here, so the caller's 768 bytes are not needed
	// afterwards; without them every entry stays 0, black.
	if (palette768) {
		for (int i = 0; i < 256; i++) {
			palette[i] = colour_of(palette768 + 3 * i);
		}
	}
	next    = drawers;
	drawers = this;
}

Shape_draw::~Shape_draw() {
	// Walking by the address of each link lets the head and a middle entry be unlinked the same
	// way.
	for (Shape_draw** link = &drawers; *link; link = &(*link)->next) {
		if (*link == this) {
			*link = next;
			break;
		}
	}
}

Draw_settings Shape_draw::settings() {
	Draw_settings s;
	if (const ZorelStudio* studio = ZorelStudio::get_instance()) {
		// show and draw_shape_centered divide by the zoom, so it is kept at 1 or more.
		s.zoom             = std::max(1, studio->get_shape_scale());
		s.bilinear         = studio->get_shape_bilinear();
		s.animating        = studio->get_animating_shapes();
		const auto& tables = studio->get_xforms();
		if (!tables.empty()) {
			s.xforms  = tables.front().data();
			s.nxforms = int(tables.size());
		}
	}
	return s;
}

std::minstd_rand& Shape_draw::random() {
	static std::minstd_rand generator(1);
	return generator;
}

void Shape_draw::draw_shape(Shape_frame* frame, int x, int y, bool translucent) {
	if (!frame || !image_buffer) {
		return;
	}
	const Draw_settings s  = settings();
	// Frames are painted by their hot spot, so the box corner is moved by the distance to it: a
	// frame with xleft 7 and yabove 5 asked for at (10, 20) is painted at (17, 25).
	const int           hx = x + frame->get_xleft(), hy = y + frame->get_yabove();
	if (!translucent || !frame->is_rle() || s.nxforms == 0) {
		frame->paint(image_buffer.get(), hx, hy);
	} else {
		frame->paint_rle_translucent(image_buffer.get(), hx, hy, s.xforms, s.nxforms);
	}
}

void Shape_draw::redraw() {
	if (drawing_area) {
		gtk_widget_queue_draw(drawing_area);
	}
}

void Shape_draw::anim_tick() {
	// A positive hold is counted down, and the call that brings it to 0 already advances the
	// clock: hold 3 delays it by two calls. At stopped it is not counted down, so tick stands
	// still.
	if (hold > 0 && hold < stopped) {
		hold--;
	}
	if (hold == 0) {
		tick = tick == stopped ? 0 : tick + 1;
		redraw();
	}
}

void Shape_draw::configure() {
	if (!drawing_area || !gtk_widget_get_realized(drawing_area)) {
		return;
	}
	const int w = gtk_widget_get_allocated_width(drawing_area);
	const int h = gtk_widget_get_allocated_height(drawing_area);
	if (image_buffer && image_buffer->get_width() == w && image_buffer->get_height() == h) {
		return;
	}
	// Taken only when the first buffer is made; later palette changes leave the outline colour as
	// it is.
	if (!image_buffer) {
		outline_color = palette[50];
	}
	image_buffer = std::make_unique<Image_buffer8>(std::max(w, 1), std::max(h, 1));
}

namespace {
	// The rows of a band for a surface w pixels wide: about 128 KiB, so that
	// a band converted and then composited is still in the core's cache.
	int band_rows(int w) {
		// Four bytes a pixel: 1024 pixels wide gives 131072 / 4096 = 32 rows, while 8192 wide
		// would give 4 and is raised to 8.
		return std::max(8, (128 << 10) / (std::max(w, 1) * 4));
	}
} // namespace

Rgb_surface Shape_draw::ensure_surface(int w, int h) {
	if (!surface || cairo_image_surface_get_width(surface.get()) != w ||
	    cairo_image_surface_get_height(surface.get()) != h) {
		// The pattern refers to the surface, so both are replaced together; the new pixels hold
		// nothing useful until a caller converts into them.
		pattern.reset();
		surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
		pattern.reset(cairo_pattern_create_for_surface(surface.get()));
	}
	return Rgb_surface{
	        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get())),
	        cairo_image_surface_get_stride(surface.get()) / 4};
}

void Shape_draw::show(int x, int y, int w, int h) {
	if (!drawing_context || !image_buffer) {
		return;
	}
	const Draw_settings s  = settings();
	const int           z  = s.zoom;
	const int           bw = image_buffer->get_width(), bh = image_buffer->get_height();
	// Nearest scaling maps each screen pixel to buffer pixel (X x 2 / z,
	// Y x 2 / z) while converting; bilinear scaling converts one to one and
	// lets cairo filter.
	const bool       direct = z == 2 || !s.bilinear;
	const Pixel_rect r      = to_widget(Pixel_rect{x, y, w, h}, z);
	const Pixel_rect src    = direct ? r : Pixel_rect{x, y, w, h};
	// configure gives the buffer as many pixels as the widget, so bw and bh bound widget pixels in
	// the direct case as well as buffer pixels in the other.
	const int        x0 = std::clamp(src.x, 0, bw), y0 = std::clamp(src.y, 0, bh);
	const int        x1 = std::clamp(src.x + src.w, 0, bw), y1 = std::clamp(src.y + src.h, 0, bh);
	if (x0 >= x1 || y0 >= y1) {
		return;
	}
	const Indexed_picture picture{image_buffer->get_bits(), image_buffer->get_line_width(), bw, bh};
	if (direct) {
		show_in_bands(picture, z, Target_span{x0, y0, x1, y1});
		return;
	}
	// Cairo's filter reads the neighbours of each pixel: the whole rectangle
	// is converted first.
	const Rgb_surface out = ensure_surface(bw, bh);
	// Cairo needs the flush before its pixels are written directly and the dirty mark after, or it
	// may draw stale contents.
	cairo_surface_flush(surface.get());
	paint_zoomed(picture, palette, 2, out, Target_span{x0, y0, x1, y1});
	cairo_surface_mark_dirty_rectangle(surface.get(), x0, y0, x1 - x0, y1 - y0);
	cairo_matrix_t m;
	// A pattern matrix maps the target to the source: at zoom 4 (200 %) the scale is 0.5, so
	// widget column 100 reads buffer column 50.
	cairo_matrix_init_scale(&m, 2.0 / z, 2.0 / z);
	cairo_pattern_set_matrix(pattern.get(), &m);
	cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
	cairo_save(drawing_context);
	cairo_set_source(drawing_context, pattern.get());
	cairo_rectangle(drawing_context, r.x, r.y, r.w, r.h);
	cairo_fill(drawing_context);
	cairo_restore(drawing_context);
}

// Screen pixels [x0, x1) x [y0, y1), converted and composited a band of rows
// at a time through a surface a band high: the converted pixels are still in
// cache when cairo copies them, where a whole-window surface would be
// written out to memory and read back.
void Shape_draw::show_in_bands(const Indexed_picture& picture, int zoom, const Target_span& span) {
	const int         bw   = image_buffer->get_width();
	const int         rows = band_rows(bw);
	const Rgb_surface band = ensure_surface(bw, rows);
	// The pixels are already at screen size; the kept pattern may still have the bilinear filter
	// set by show.
	cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
	cairo_save(drawing_context);
	for (int top = span.y0; top < span.y1; top += rows) {
		const int bottom = std::min(top + rows, span.y1);
		cairo_surface_flush(surface.get());
		paint_zoomed(picture, palette, zoom, Rgb_surface{band.pixels, band.stride, top},
		             Target_span{span.x0, top, span.x1, bottom});
		cairo_surface_mark_dirty_rectangle(surface.get(), span.x0, 0, span.x1 - span.x0,
		                                   bottom - top);
		cairo_matrix_t m;
		// Row top of the widget lies in row 0 of the band: with top 64, widget row 70 is read from
		// band row 6.
		cairo_matrix_init_translate(&m, 0, -top);
		cairo_pattern_set_matrix(pattern.get(), &m);
		cairo_set_source(drawing_context, pattern.get());
		cairo_rectangle(drawing_context, span.x0, top, span.x1 - span.x0, bottom - top);
		cairo_fill(drawing_context);
	}
	cairo_restore(drawing_context);
}

void Shape_draw::draw_shape_outline(int shape, int frame, int x, int y, unsigned char colour) {
	if (!vga_file || !image_buffer || shape < 0 || shape >= vga_file->get_num_shapes()) {
		return;
	}
	Shape_frame* f = vga_file->get_shape(shape, frame);
	if (!f) {
		return;
	}
	const int left = f->get_xleft(), above = f->get_yabove();
	if (f->is_rle()) {
		f->paint_rle_outline(image_buffer.get(), x + left, y + above, colour);
		return;
	}
	// The hot-spot pixel counts in neither distance, hence the + 1: left 7 and right 0 make a
	// width of 8.
	const int      w = left + f->get_xright() + 1, h = above + f->get_ybelow() + 1;
	Image_buffer8* buf = image_buffer.get();
	buf->fill_hline8(colour, w, x, y);
	buf->fill_hline8(colour, w, x, y + h - 1);
	buf->fill_rect8(colour, 1, h, x, y);
	buf->fill_rect8(colour, 1, h, x + w - 1, y);
}

bool Shape_draw::draw_shape_centered(int shape, int frame, int& x, int& y, bool translucent) {
	if (!image_buffer) {
		return false;
	}
	image_buffer->fill8(255);
	if (!vga_file || shape < 0 || shape >= vga_file->get_num_shapes()) {
		return false;
	}
	vga_file->get_shape(shape, 0); // reads the shape's frame count
	const int n = vga_file->get_num_frames(shape);
	// With 32 frames or fewer, a number with 32 added is accepted as well: a shape of 4 frames
	// takes 0 to 3 and 32 to 35.
	if (!((frame >= 0 && frame < n) || (n <= 32 && frame >= 32 && frame < n + 32))) {
		return false;
	}
	Shape_frame* f = vga_file->get_shape(shape, frame);
	if (!f || frame_is_blank(f)) {
		return false;
	}
	const int z  = settings().zoom;
	const int W  = gtk_widget_get_allocated_width(drawing_area);
	const int H  = gtk_widget_get_allocated_height(drawing_area);
	const int fw = f->get_width(), fh = f->get_height();
	// Room for the frame plus 8 logical pixels, in widget pixels: a frame 24 wide at zoom 4 needs
	// (24 + 8) * 4 / 2 = 64.
	const int need_w = (fw + 8) * z / 2, need_h = (fh + 8) * z / 2;
	if (W >= need_w && H >= need_h) {
		x = (W * 2 / z - fw) / 2;
		y = (H * 2 / z - fh) / 2;
		draw_shape(f, x, y, translucent);
		return true;
	}
	// Too small: the widget asks for more room and another draw, and x and y stay as they were
	// until a later call finds enough space.
	gtk_widget_set_size_request(drawing_area, W >= need_w ? W : need_w, std::max(H, need_h));
	if (drawing_context) {
		cairo_reset_clip(drawing_context);
	}
	gtk_widget_queue_draw(drawing_area);
	return false;
}

int Shape_draw::get_anim_frame(const Animation_info* info, int frame, int nframes,
                               bool random_hold) {
	// Records that would divide by zero, and shapes without frames, show
	// the frame as it is.
	if (!settings().animating || !info || nframes <= 0 || info->frame_count == 0) {
		return frame;
	}
	// A negative count makes the whole shape one cycle. Otherwise frames run in groups: with 6
	// frames and a cycle of 4, frame 5 gives first 4 and n 2, the short last group.
	const int cycle = info->frame_count >= 0 ? info->frame_count : nframes;
	const int f     = frame & ~32;
	const int first = cycle == nframes ? 0 : f - f % cycle;
	const int n     = first + cycle < nframes ? cycle : nframes - first;
	if (n <= 1) {
		return frame;
	}
	const long long t = tick;
	switch (info->type) {
	case 0:
		if (info->frame_delay <= 0) {
			return frame;
		}
		return first + int((frame + t / info->frame_delay) % 65536 % n);
	case 1:
		return int((frame + t / 100) % n);
	case 2: {
		// From frame 0 this runs through once and then stays on the last frame, until the low 16
		// bits of the sum start again from 0.
		const int v = int((frame + t % 65536) % 65536);
		return v < n ? first + v : first + n - 1;
	}
	case 4:
		return first + int(random()() % unsigned(n));
	default:
		break;
	}
	const int chance = info->freeze_first_chance;
	const int r      = std::clamp(info->recycle, 0, n);
	if (frame == 0 && chance == 0) {
		return 0;
	}
	const int v = int((frame + t % 65536) % 65536);
	int       k;
	// The cycle is played to its end, then only its last r frames repeat: with n 6 and r 2, v from
	// 0 to 7 gives 0, 1, 2, 3, 4, 5, 4, 5.
	if (r == 0 || v <= n - r) {
		k = v % n;
		// With chance 0 a cycle without recycling plays once and then shows frame 0.
		if (v >= n && chance == 0) {
			return 0;
		}
	} else {
		k = (n - r) + (v - (n - r)) % r;
		if (n == r && v - (n - r) >= r && chance == 0) {
			return 0;
		}
	}
	// Each failed draw of chance in 100 adds a tick of waiting on the first frame; a chance of 100
	// never waits. Chance 0 must stay out, since the loop would not end, and a stopped clock,
	// whose hold is not below 1, is left alone.
	if (random_hold && chance > 0 && k == 0 && hold < 1) {
		int draws = 1;
		while (int(random()() % 100) >= chance) {
			draws++;
		}
		if (draws > 1) {
			hold = draws;
		}
	}
	return first + k;
}

void Shape_draw::set_background_color(std::uint32_t rgb) {
	palette[255] = rgb & 0xffffff;
	redraw();
}

void Shape_draw::set_palette(const unsigned char* palette768, int first, int count) {
	if (!palette768 || count <= 0 || first < 0 || first + count > 256) {
		return;
	}
	bool changed = false;
	for (int i = first; i < first + count; i++) {
		// palette768 is a whole palette even when a part is set: first 224 reads from byte 672.
		const std::uint32_t c = colour_of(palette768 + 3 * i);
		changed               = changed || c != palette[i];
		palette[i]            = c;
	}
	if (changed && drawing_area) {
		gtk_widget_queue_draw(drawing_area);
	}
}

void Shape_draw::enable_drop(Shape_drop_callback callback, void* user) {
	// Not realized here: a drop target needs no window of its own yet, and
	// realizing a widget of a hidden window lays the whole window out once
	// more before it is filled and shown.
	if (!drop_callback) {
		// Target and signal are set up once; later calls only replace the callback and its
		// argument, so a drop is not handled twice.
		const auto     targets = drag_targets(U7_TARGET_SHAPEID);
		GtkTargetEntry entries[3];
		for (int i = 0; i < 3; i++) {
			entries[i] = {const_cast<gchar*>(targets[i].target), targets[i].flags, targets[i].info};
		}
		gtk_drag_dest_set(drawing_area, GTK_DEST_DEFAULT_ALL, entries, 3,
		                  GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
		g_signal_connect(drawing_area, "drag-data-received", G_CALLBACK(on_drag_data_received),
		                 this);
	}
	drop_callback  = callback;
	drop_user_data = user;
}

void Shape_draw::drop_received(const Drop_data& drop) {
	if (!drop_callback) {
		return;
	}
	if (const auto shape = accept_shape_drop(drop)) {
		drop_callback(shape->file_kind, shape->shape, shape->frame, drop_user_data);
	}
}

void Shape_draw::set_drag_icon(GdkDragContext* context, Shape_frame* frame) {
	if (!frame) {
		return;
	}
	const int     w = frame->get_width(), h = frame->get_height();
	Image_buffer8 tbuf(w, h);
	// Pixels the frame does not paint keep 255 and turn transparent in the icon.
	tbuf.fill8(255);
	frame->paint(&tbuf, frame->get_xleft(), frame->get_yabove());
	gtk_drag_set_icon_pixbuf(context, buffer_pixbuf(tbuf).get(), frame->get_xleft() - 1,
	                         frame->get_yabove() - 1);
}

Gobject_ptr<GdkPixbuf> Shape_draw::buffer_pixbuf(Image_buffer8& buf) const {
	const int              w = buf.get_width(), h = buf.get_height();
	Gobject_ptr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h));
	guchar*                pixels = gdk_pixbuf_get_pixels(pixbuf.get());
	const int              stride = gdk_pixbuf_get_rowstride(pixbuf.get());
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const std::uint8_t  c   = buf.get_pixel8(x, y);
			const std::uint32_t rgb = palette[c];
			guchar*             p   = pixels + y * stride + 4 * x;
			p[0]                    = guchar(rgb >> 16);
			p[1]                    = guchar(rgb >> 8);
			p[2]                    = guchar(rgb);
			p[3]                    = c == 255 ? 0 : 255;
		}
	}
	return pixbuf;
}

void Shape_draw::start_drag(const char* target, int info, GdkEvent* event) {
	// A second start is ignored until set_dragging(false) clears the flag.
	if (dragging) {
		return;
	}
	dragging                = true;
	GtkTargetEntry tents[3] = {
	        {const_cast<gchar*>(target), 0, guint(info)},
	        {const_cast<gchar*>(U7_TARGET_TEXTNAME), 0, guint(info + U7_TARGET_TEXT_OFFSET)},
	        {const_cast<gchar*>(U7_TARGET_UTF8NAME), 0, guint(info + U7_TARGET_UTF8_OFFSET)}};
	GtkTargetList* list = gtk_target_list_new(tents, 3);
	gdouble        ex = 0, ey = 0;
	if (event) {
		gdk_event_get_coords(event, &ex, &ey);
	}
	gtk_drag_begin_with_coordinates(drawing_area, list,
	                                GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE), 1, event,
	                                int(ex), int(ey));
	// Gives up the reference from gtk_target_list_new; GTK holds its own for the drag.
	gtk_target_list_unref(list);
}

int Shape_draw::frame_count(int shape) const {
	if (!vga_file || shape < 0 || shape >= vga_file->get_num_shapes()) {
		return 0;
	}
	vga_file->get_shape(shape, 0); // the count is known once the shape is read
	return vga_file->get_num_frames(shape);
}

void Shape_draw::add_frame_row(Frame_rows& rows, int id, int shape) const {
	const Shape* all = vga_file->get_shape_all_frames(shape);
	if (!all) {
		return;
	}
	rows.start_row(id);
	for (int j = 0; j < all->get_num_frames(); j++) {
		if (const Shape_frame* fr = all->get_frame(j)) {
			rows.add(j, fr->get_width(), fr->get_height());
		} else {
			rows.skip();
		}
	}
}
