// The shape drawing base: the animation formulas and clock, the drawer
// list, palettes, and painting checked by pixels against the frames the
// shapes library paints.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "mapedit/shapedraw.h"
#include "mapedit/zoom.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/browserfixture.h"

namespace {
	// Fields that are not set here keep the defaults of Animation_info.
	Animation_info record(int type, int count, int delay, int chance, int recycle) {
		Animation_info a;
		a.type                = type;
		a.frame_count         = count;
		a.frame_delay         = delay;
		a.freeze_first_chance = chance;
		a.recycle             = recycle;
		return a;
	}

	// The cases below fill this by position, so the order of the members must match the columns:
	// five go into record(), then come the asked frame, the number of frames in the shape, the
	// clock's tick and the frame to expect.
	struct Anim_case {
		const char* what;
		int         type, count, delay, chance, recycle;
		int         frame, nframes, tick;
		int         expected;
	};

	// A drawer over nothing: only its clock and palette are used.
	struct Bare_drawer : Shape_draw {
		Bare_drawer() : Shape_draw(nullptr, nullptr, nullptr) {}
		int  redraws = 0;
		// Counts instead of painting, so a test can see which ticks of the clock ask for a redraw.
		void redraw() override { redraws++; }
	};
} // namespace

TEST(ShapeDrawAnimation, FormulasAtFixedTicks) {
	// A count of -1 takes in all frames of the shape. Type 0 with delay 2 at tick 5 gives 5 / 2 =
	// 2. In blocks of 4, frame 5 lies at place 1 of block 4 to 7, so tick 2 gives 4 + (1 + 2) % 4
	// = 7. Type 1 at tick 250 moves frame 3 on by 250 / 100 = 2. Type 3 from frame 1 of 5 at tick
	// 10 gives (1 + 10) % 5 = 1.
	const Anim_case cases[] = {
	        {"type 0 steps by delay", 0, -1, 2, 100, 0, 0, 8, 5, 2},
	        {"type 0 in a block of 4", 0, 4, 1, 100, 0, 5, 8, 2, 7},
	        {"type 0 delay 0 is still", 0, -1, 0, 100, 0, 3, 8, 50, 3},
	        {"frame count 0 is still", 3, 0, 1, 100, 0, 2, 8, 7, 2},
	        {"no frames is still", 0, -1, 1, 100, 0, 0, 0, 7, 0},
	        {"one frame is still", 0, 1, 1, 100, 0, 0, 8, 7, 0},
	        {"type 1 by hundreds", 1, -1, 1, 100, 0, 3, 8, 250, 5},
	        {"type 2 runs", 2, -1, 1, 100, 0, 0, 8, 3, 3},
	        {"type 2 rests on last", 2, -1, 1, 100, 0, 0, 8, 20, 7},
	        {"type 3 frame 0 chance 0", 3, -1, 1, 0, 0, 0, 5, 3, 0},
	        {"type 3 cycles", 3, -1, 1, 100, 0, 1, 5, 2, 3},
	        {"type 3 wraps", 3, -1, 1, 100, 0, 1, 5, 10, 1},
	        {"type 3 ran once", 3, -1, 1, 0, 0, 1, 5, 10, 0},
	        {"type 3 recycles", 3, -1, 1, 50, 2, 0, 5, 6, 4},
	        {"type 3 recycle all, ran once", 3, -1, 1, 0, 5, 1, 5, 9, 0},
	};
	for (const Anim_case& c : cases) {
		SCOPED_TRACE(c.what);
		// A new drawer for each case keeps one case's clock from reaching the next.
		Bare_drawer          d;
		const Animation_info a = record(c.type, c.count, c.delay, c.chance, c.recycle);
		d.set_clock(c.tick, 0);
		EXPECT_EQ(d.get_anim_frame(&a, c.frame, c.nframes, false), c.expected);
	}
}

TEST(ShapeDrawAnimation, RandomTypeAndHoldUseTheSharedGenerator) {
	Bare_drawer          d;
	const Animation_info random = record(4, -1, 1, 100, 0);
	// The copy starts from the same state as the shared generator, so it foretells the numbers the
	// drawer will draw. Each call for type 4 takes exactly one number; another draw in between
	// would put the two out of step.
	std::minstd_rand     copy   = Shape_draw::random();
	EXPECT_EQ(d.get_anim_frame(&random, 0, 6, false), int(copy() % 6));
	EXPECT_EQ(d.get_anim_frame(&random, 0, 6, false), int(copy() % 6));

	// Type 3 resting on frame 0 with a 30 % chance draws until one passes.
	const Animation_info freeze = record(3, -1, 1, 30, 0);
	d.set_clock(0, 0);
	copy      = Shape_draw::random();
	// Counts the passing draw too. Numbers ending in 71, 45 and 12 (mod 100) make three draws and
	// a hold of 3; a first number below 30 makes one draw, and the hold stays 0.
	int draws = 1;
	while (int(copy() % 100) >= 30) {
		draws++;
	}
	EXPECT_EQ(d.get_anim_frame(&freeze, 0, 4, true), 0);
	EXPECT_EQ(d.get_hold(), draws > 1 ? draws : 0);
}

TEST(ShapeDrawClock, HoldDelaysAndStoppedNeverAdvances) {
	Bare_drawer d;
	// With a hold of 20, the first 19 calls leave the tick alone and the 20th moves it to 1 with
	// the only redraw so far. The hold is then used up, so the next call advances at once.
	d.set_clock(0, 20);
	for (int i = 0; i < 19; i++) {
		d.anim_tick();
	}
	EXPECT_EQ(d.get_tick(), 0);
	d.anim_tick();
	EXPECT_EQ(d.get_tick(), 1);
	EXPECT_EQ(d.redraws, 1);
	d.anim_tick();
	EXPECT_EQ(d.get_tick(), 2);

	d.set_clock(5, Shape_draw::stopped);
	for (int i = 0; i < 100; i++) {
		d.anim_tick();
	}
	EXPECT_EQ(d.get_tick(), 5);
	// The tick wraps to 0 at the top of its range, since adding 1 to INT_MAX would overflow a
	// signed int.
	d.set_clock(INT_MAX, 0);
	d.anim_tick();
	EXPECT_EQ(d.get_tick(), 0);
}

// The list is shared by all drawers and a new one goes in at its head. The last check expects an
// empty list, so this test relies on no other drawer being alive.
TEST(ShapeDrawList, DrawersAreLinkedHeadFirstAndUnlinked) {
	auto a = std::make_unique<Bare_drawer>();
	auto b = std::make_unique<Bare_drawer>();
	EXPECT_EQ(Shape_draw::first_drawer(), b.get());
	EXPECT_EQ(b->next_drawer(), a.get());
	b.reset();
	EXPECT_EQ(Shape_draw::first_drawer(), a.get());
	a.reset();
	EXPECT_EQ(Shape_draw::first_drawer(), nullptr);
}

TEST(ShapeDrawPalette, ConversionAndGuards) {
	std::vector<std::uint8_t> pal(768, 0);
	// Palette components run from 0 to 63 and are multiplied by 4: 63, 1 and 32 become 0xfc, 0x04
	// and 0x80.
	pal[3 * 7] = 63, pal[3 * 7 + 1] = 1, pal[3 * 7 + 2] = 32;
	Shape_draw d(nullptr, pal.data(), nullptr);
	EXPECT_EQ(d.get_palette_colors()[7], 0xfc0480u);
	std::vector<std::uint8_t> other(768, 10);
	// A count of 0, a range ending at 250 + 7 = 257, past the 256 entries, and a null source each
	// leave entry 7 as it was.
	d.set_palette(other.data(), 0, 0);
	d.set_palette(other.data(), 250, 7);
	d.set_palette(nullptr, 0, 10);
	EXPECT_EQ(d.get_palette_colors()[7], 0xfc0480u);
	d.set_palette(other.data(), 7, 1);
	EXPECT_EQ(d.get_palette_colors()[7], 0x282828u);
	EXPECT_EQ(d.get_palette_colors()[8], 0u);
	// The background colour takes the place of palette entry 255.
	d.set_background_color(0x123456);
	EXPECT_EQ(d.get_palette_colors()[255], 0x123456u);
}

class ShapeDrawPaint : public Demo_browser_test {
protected:
	// A drawer over a drawing area of that size in a window.
	std::unique_ptr<Shape_draw> make(int w, int h) {
		area = gtk_drawing_area_new();
		gtk_widget_set_size_request(area, w, h);
		auto d = std::make_unique<Shape_draw>(shapes.get(), palette.data(), area);
		// The handler keeps a bare pointer to the drawer, so the area must not be painted once the
		// returned drawer is gone. The plus sign turns the lambda into the plain function pointer
		// that G_CALLBACK can cast.
		g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer u) {
			                 auto*        drawer = static_cast<Shape_draw*>(u);
			                 const int    z      = Shape_draw::settings().zoom;
			                 GdkRectangle clip;
			                 gdk_cairo_get_clip_rectangle(cr, &clip);
			                 // The clip is in screen pixels while show() takes buffer pixels. The
			                 // zoom counts in halves: 2 is 100 %, 3 is 150 % and 4 is 200 %.
			                 const Pixel_rect r = to_logical(
			                         Pixel_rect{clip.x, clip.y, clip.width, clip.height}, z);
			                 drawer->set_drawing_context(cr);
			                 drawer->show(r.x, r.y, r.w, r.h);
			                 // The cairo context is valid only during this signal, so the drawer
			                 // must not keep it.
			                 drawer->set_drawing_context(nullptr);
			                 return TRUE;
		                 }),
		                 d.get());
		host(area, w, h);
		d->configure();
		return d;
	}
	// A shape with a drawable frame 0 and that many frames or more.
	int shape_with_frames(int at_least, int at_most) {
		for (int s = 0; s < shapes->get_num_shapes(); s++) {
			Shape_frame* f = shapes->get_shape(s, 0);
			const int    n = shapes->get_num_frames(s);
			// RLE frames are needed by the outline and translucent painters, and the limit of 60
			// pixels lets the frame fit the larger areas at the offsets used. The result is -1
			// when no shape qualifies, so callers check it or rely on the demo game having one.
			if (n >= at_least && n <= at_most && f && f->is_rle() && f->get_width() < 60 &&
			    f->get_height() < 60) {
				return s;
			}
		}
		return -1;
	}

	GtkWidget* area = nullptr;
};

TEST_F(ShapeDrawPaint, FrameThroughThePaletteAt100And200Percent) {
	const int s = shape_with_frames(1, 64);
	ASSERT_GE(s, 0);
	Shape_frame* frame = shapes->get_shape(s, 0);
	// The reference: the shapes library paints the same frame.
	Image_buffer8 ref(200, 150);
	ref.fill8(255);
	// The library's paint() takes the position of the hot spot, draw_shape() the top-left corner.
	// Adding the left and upper extents puts both pictures at 10, 20.
	frame->paint(&ref, 10 + frame->get_xleft(), 20 + frame->get_yabove());
	for (int zoom : {2, 4}) {
		SCOPED_TRACE(zoom);
		if (zoom == 4) {
			studio->zoom_up();
			studio->zoom_up();
		}
		ASSERT_EQ(Shape_draw::settings().zoom, zoom);
		auto d = make(400, 300);
		ASSERT_NE(d->get_image_buffer(), nullptr);
		EXPECT_EQ(d->get_outline_color(), rgb(50));
		// The same background as the reference, so pixels the frame leaves transparent compare
		// equal too.
		d->get_image_buffer()->fill8(255);
		d->draw_shape(frame, 10, 20, false);
		cairo_surface_t* shot       = paint_offscreen(area);
		int              mismatches = 0;
		for (int y = 0; y < 150 && y * zoom / 2 < 300; y++) {
			for (int x = 0; x < 200; x++) {
				const std::uint32_t want = rgb(ref.get_pixel8(x, y));
				// Each buffer pixel covers a square of zoom / 2 screen pixels a side. At zoom 4, k
				// runs from 0 to 3, and for x = 5, y = 7 the last one checks pixel 11, 15.
				for (int k = 0; k < zoom / 2 * zoom / 2; k++) {
					const int px = x * zoom / 2 + k % (zoom / 2),
					          py = y * zoom / 2 + k / (zoom / 2);
					mismatches += pixel(shot, px, py) != want;
				}
			}
		}
		EXPECT_EQ(mismatches, 0);
		cairo_surface_destroy(shot);
		save_picture(window, "shape_draw_" + std::to_string(zoom * 50));
		// The window goes before the drawer does at the end of the round, as its draw handler
		// still points to the drawer. The next round hosts a new area.
		gtk_widget_destroy(window);
		window = nullptr;
	}
}

TEST_F(ShapeDrawPaint, At150PercentABufferRectangleMapsToItsIntegerScreenRectangle) {
	studio->zoom_up();
	ASSERT_EQ(Shape_draw::settings().zoom, 3);
	auto d = make(60, 60);
	d->get_image_buffer()->fill8(9);
	cairo_surface_t* s  = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 60, 60);
	cairo_t*         cr = cairo_create(s);
	d->set_drawing_context(cr);
	// Origin and size are scaled separately and rounded down: 1 * 3 / 2 = 1 and 3 * 3 / 2 = 4, so
	// screen pixels 1 to 4 are painted. Pixels outside stay 0, as a new image surface starts out
	// cleared.
	d->show(1, 1, 3, 3);
	d->set_drawing_context(nullptr);
	cairo_destroy(cr);
	cairo_surface_flush(s);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
			EXPECT_EQ(pixel(s, x, y), inside ? rgb(9) : 0u) << x << "," << y;
		}
	}
	cairo_surface_destroy(s);
}

TEST_F(ShapeDrawPaint, CentredPreviewMirrorsFrame33OfShortShapesOnly) {
	auto      d           = make(400, 400);
	const int short_shape = shape_with_frames(2, 32);
	ASSERT_GE(short_shape, 0);
	int x = -1, y = -1;
	// Frame 33 is 32 + 1, frame 1 with its axes exchanged, hence the swapped width and height. The
	// call also returns the top-left corner of the centred frame in x and y.
	EXPECT_TRUE(d->draw_shape_centered(short_shape, 33, x, y, false));
	Shape_frame* mirrored = shapes->get_shape(short_shape, 33);
	Shape_frame* one      = shapes->get_shape(short_shape, 1);
	ASSERT_NE(mirrored, nullptr);
	EXPECT_EQ(mirrored->get_width(), one->get_height());
	EXPECT_EQ(x, (400 - mirrored->get_width()) / 2);
	EXPECT_EQ(y, (400 - mirrored->get_height()) / 2);
	// The frame to mirror would be the one just past the last: with 4 frames, 36 asks for a
	// mirrored frame 4, which does not exist.
	EXPECT_FALSE(d->draw_shape_centered(short_shape, shapes->get_num_frames(short_shape) + 32, x, y,
	                                    false));
	EXPECT_FALSE(d->draw_shape_centered(-1, 0, x, y, false));

	// A font shape has 128 frames: 33 is its own frame, not a mirror.
	Vga_file fonts((demo_static() + "/fonts.vga").c_str());
	d->set_vga_file(&fonts);
	EXPECT_TRUE(d->draw_shape_centered(0, 33, x, y, false));
	EXPECT_EQ(fonts.get_num_frames(0), 128);
	Shape_frame* own = fonts.get_shape(0, 33);
	EXPECT_EQ(x, (400 - own->get_width()) / 2);
	// The font file is a local that is destroyed before the drawer, so the drawer is pointed back
	// at the fixture's shapes first.
	d->set_vga_file(shapes.get());
}

TEST_F(ShapeDrawPaint, CentredPreviewTooSmallGrowsTheWidgetAndDrawsNothing) {
	auto      d = make(10, 10);
	const int s = shape_with_frames(1, 64);
	int       x = -1, y = -1;
	// Colour 3 makes the clearing visible: the refused preview still leaves the buffer filled with
	// 255.
	d->get_image_buffer()->fill8(3);
	EXPECT_FALSE(d->draw_shape_centered(s, 0, x, y, false));
	int w = 0, h = 0;
	gtk_widget_get_size_request(area, &w, &h);
	Shape_frame* f = shapes->get_shape(s, 0);
	EXPECT_EQ(w, f->get_width() + 8);
	EXPECT_EQ(h, f->get_height() + 8);
	EXPECT_EQ(d->get_image_buffer()->get_pixel8(0, 0), 255);
}

TEST_F(ShapeDrawPaint, DropsReachTheCallbackOnlyForShapePayloads) {
	auto       d = make(50, 50);
	// Static because the callback is a plain function pointer and its lambda can capture nothing.
	static int calls, kind, shape, frame;
	calls = 0;
	d->enable_drop([](int k, int s, int f, void*) { calls++, kind = k, shape = s, frame = f; },
	               nullptr);
	char      buf[64];
	const int len = encode_chunk_drag_uri(buf, 12);
	// The target name is that of a shape drag but the payload is a chunk's, so the text itself
	// must be decoded before the callback runs.
	d->drop_received({"U7SHAPEID", 8, reinterpret_cast<unsigned char*>(buf), len});
	EXPECT_EQ(calls, 0);
	const int slen = encode_shape_drag_uri(buf, 2, 150, 3);
	d->drop_received({"U7SHAPEID", 8, reinterpret_cast<unsigned char*>(buf), slen});
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(shape, 150);
	EXPECT_EQ(frame, 3);
	EXPECT_EQ(kind, 2);
	// The same payload in units of 16 bits instead of 8 is ignored.
	d->drop_received({"U7SHAPEID", 16, reinterpret_cast<unsigned char*>(buf), slen});
	EXPECT_EQ(calls, 1);
}

TEST_F(ShapeDrawPaint, OutlinesAndTranslucentPainting) {
	auto          d = make(200, 200);
	const int     s = shape_with_frames(1, 64);
	Shape_frame*  f = shapes->get_shape(s, 0);
	Image_buffer8 ref(200, 200);
	ref.fill8(255);
	f->paint_rle_outline(&ref, 5 + f->get_xleft(), 6 + f->get_yabove(), 7);
	d->get_image_buffer()->fill8(255);
	d->draw_shape_outline(s, 0, 5, 6, 7);
	// Comparing 200 * 200 bytes in one go needs both buffers to have rows of exactly 200 bytes,
	// which is why the area has the reference's size.
	EXPECT_EQ(std::memcmp(ref.get_bits(), d->get_image_buffer()->get_bits(), 200 * 200), 0);
	d->draw_shape_outline(shapes->get_num_shapes(), 0, 5, 6, 7); // out of range: nothing

	// With one table colour 254 blends with what lies below.
	std::array<std::uint8_t, 256> table;
	// Every entry gives 42, so a blended pixel comes out as 42 whatever lay below it.
	table.fill(42);
	Studio_test_access::set_xforms(*studio, {table});
	ref.fill8(255);
	f->paint_rle_translucent(&ref, 5 + f->get_xleft(), 6 + f->get_yabove(), table.data(), 1);
	d->get_image_buffer()->fill8(255);
	d->draw_shape(f, 5, 6, true);
	EXPECT_EQ(std::memcmp(ref.get_bits(), d->get_image_buffer()->get_bits(), 200 * 200), 0);
	// The studio holds the tables, not the drawer, so they are emptied again here.
	Studio_test_access::set_xforms(*studio, {});
}
