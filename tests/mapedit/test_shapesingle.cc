// Shape previews in a real window: the number widgets they follow, drops,
// the sprite and shape-0 rules, the tile box and gump overlays by pixels,
// widgets destroyed before the preview, and frames as pixbufs.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/shapeinf/shapeinf.h"
#include "tests/mapedit/browserfixture.h"

namespace {
	// Tests the shape previews by painting them off screen and comparing pixels with a reference
	// picture that the shapes library paints itself. The fixture looks up shapes by frame count,
	// so a test states what it needs of a shape instead of fixing a number. A typical test makes
	// the number widgets, puts a drawing area in a window, builds a preview over both, then
	// changes a widget or drops a shape and looks at the picture, the size request or the numbers.
	// Number widgets outside a container are held by a reference of the test's own, which it must
	// release.
	class Shape_single_test : public Demo_browser_test {
	protected:
		// The first shape with frames frame counts in [lo, hi] whose frame
		// 0 paints something.
		int find_shape(int lo, int hi) {
			// Shape 0 is left out, since previews treat it by a rule of its own. The lowest match
			// wins, so calls with overlapping ranges may return the same shape.
			for (int s = 1; s < shapes->get_num_shapes(); s++) {
				// Fetched for its effect alone, before the frame count is read; frames() keeps the
				// same order.
				shapes->get_shape(s, 0);
				const int n = shapes->get_num_frames(s);
				if (n >= lo && n <= hi && shapes->get_shape(s, 0) &&
				    shapes->get_shape(s, 0)->get_width() > 2) {
					return s;
				}
			}
			// No shape number is negative, so a test can assert on the result before using it.
			return -1;
		}
		int frames(int s) {
			shapes->get_shape(s, 0);
			return shapes->get_num_frames(s);
		}
		// The range starts at -1 so that a number below the first shape or frame can be set too.
		// The spin button clamps to its range, so high must cover the largest number a test
		// expects to read back.
		GtkWidget* spin(int value, int high = 4095) {
			GtkWidget* w = gtk_spin_button_new_with_range(-1, high, 1);
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), value);
			// A new widget carries a floating reference that a container would take over. Sinking
			// it makes it the caller's, so the widget lives without a parent until the caller
			// unreferences it.
			return g_object_ref_sink(w);
		}
		// A widget of the shape-information window, which the previews watch.
		GtkWidget* window_widget(const char* id) {
			// The check is EXPECT because gtest's fatal ASSERT can't be used in a function that
			// returns a value. With a wrong id the test is marked failed but runs on with a null
			// widget.
			GtkWidget* w = studio->get_widget(id);
			EXPECT_NE(w, nullptr) << id;
			return w;
		}
		// The frame painted by the shapes library, centred as a preview
		// centres it, compared pixel by pixel with the painted surface.
		void expect_frame_at_centre(cairo_surface_t* s, int shape, int frame) {
			Shape_frame* f = shapes->get_shape(shape, frame);
			ASSERT_NE(f, nullptr);
			expect_painted_at_centre(
			        s, *f, [&](Image_buffer8& ref, int x, int y) { f->paint(&ref, x, y); });
		}
		// The same for any painter of f with its hot spot at (x, y).
		template <class Painter>
		void expect_painted_at_centre(cairo_surface_t* s, const Shape_frame& f, Painter paint) {
			const int W = cairo_image_surface_get_width(s), H = cairo_image_surface_get_height(s);
			// Integer division puts an odd leftover pixel on the right or bottom: a frame 31 wide
			// in a surface of 200 starts at (200 - 31) / 2 = 84 and leaves 85 on the other side. A
			// preview that rounds the other way is one pixel off and fails.
			const int x = (W - f.get_width()) / 2, y = (H - f.get_height()) / 2;
			Image_buffer8 ref(W, H);
			// Pixels the frame leaves open stay at 255, so the comparison also requires the
			// preview's background to be palette colour 255.
			ref.fill8(255);
			// Painters take the hot spot, not the corner. Adding the frame's extent to the left
			// and above moves its top left corner to (x, y).
			paint(ref, x + f.get_xleft(), y + f.get_yabove());
			int differ = 0;
			for (int py = 0; py < H; py++) {
				for (int px = 0; px < W; px++) {
					// Rows of the buffer are a line width apart, which need not equal W, so the
					// index must use get_line_width(). The comparison yields 0 or 1, which makes
					// the sum a count of wrong pixels.
					differ +=
					        pixel(s, px, py) != rgb(ref.get_bits()[py * ref.get_line_width() + px]);
				}
			}
			// One check on the total gives one failure for a wrong picture instead of up to 40000
			// for a 200 by 200 area.
			EXPECT_EQ(differ, 0);
		}
	};

	// The shape test for previews that should accept all real numbers, shape 0 included; just
	// negative ones are refused.
	bool any_shape(int s) {
		return s >= 0;
	}
} // namespace

TEST(ShapeSingleNumbers, EveryWidgetKind) {
	// This test has no fixture to bring up GTK, so it does so itself and skips where widgets can't
	// be made.
	if (!gtk_init_check(nullptr, nullptr)) {
		GTEST_SKIP() << "no display";
	}
	GtkWidget* s = g_object_ref_sink(gtk_spin_button_new_with_range(0, 100, 1));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), 42);
	EXPECT_EQ(get_widget_number(s), 42);
	// Blank text counts as 0, not as "no number", and a 0x prefix selects hexadecimal: 0x1f is 1 *
	// 16 + 15 = 31.
	struct {
		const char* text;
		int         expected;
	} entries[]  = {{"", 0}, {"  ", 0}, {"17", 17}, {"0x1f", 31}, {"-3", -3}};
	GtkWidget* e = g_object_ref_sink(gtk_entry_new());
	for (const auto& c : entries) {
		gtk_entry_set_text(GTK_ENTRY(e), c.text);
		EXPECT_EQ(get_widget_number(e), c.expected) << '"' << c.text << '"';
	}
	GtkWidget* f = g_object_ref_sink(gtk_frame_new("Face"));
	// A frame widget carries its number as object data packed into a pointer. The label "Face"
	// holds no digits, so 293 can come from the data alone.
	g_object_set_data(G_OBJECT(f), "user_data", GINT_TO_POINTER(293));
	EXPECT_EQ(get_widget_number(f), 293);
	// A label is not a number widget: its text "9" is not read, and the answer is -1, the same as
	// for a null pointer.
	GtkWidget* l = g_object_ref_sink(gtk_label_new("9"));
	EXPECT_EQ(get_widget_number(l), -1);
	EXPECT_EQ(get_widget_number(nullptr), -1);
	for (GtkWidget* w : {s, e, f, l}) {
		g_object_unref(w);
	}
}

TEST_F(Shape_single_test, PlainPreviewPaintsTheFrameCentredAndFollowsTheSpin) {
	const int shape = find_shape(2, 32);
	ASSERT_GE(shape, 0);
	GtkWidget*   shape_spin = spin(shape);
	GtkWidget*   frame_spin = spin(0);
	GtkWidget*   area       = gtk_drawing_area_new();
	// The preview may be built before its area is in a window, as here, or after, as in the
	// animation test.
	Shape_single preview(shape_spin, nullptr, any_shape, frame_spin, SF_SHAPES_VGA, shapes.get(),
	                     palette.data(), area, false);
	host(area, 200, 200);
	cairo_surface_t* s = paint_offscreen(area);
	expect_frame_at_centre(s, shape, 0);
	cairo_surface_destroy(s);

	// Nothing but the spin button changes, and the same preview must now paint the other frame.
	// Asking for at least 2 frames guarantees that frame 1 exists.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(frame_spin), 1);
	s = paint_offscreen(area);
	expect_frame_at_centre(s, shape, 1);
	cairo_surface_destroy(s);
	save_picture(window, "shapesingle_plain");
	// The preview is a local of this test, so its destructor runs after these references are
	// dropped and has to cope with number widgets that may be gone.
	g_object_unref(shape_spin);
	g_object_unref(frame_spin);
}

TEST_F(Shape_single_test, DropsSetShapeAndFrameByTheRules) {
	// With 10 to 20 frames, frame 3 exists and n + 3 is at most 23. That stays below 32, so 32 + n
	// + 3 falls inside the mirrored half but past its last real frame.
	const int target = find_shape(10, 20); // the dropped shape
	ASSERT_GE(target, 0);
	const int n = frames(target);
	// Each case starts from shape 1 and frame 0, so those values in the want fields mean
	// "unchanged". For a target with 12 frames the mirrored case drops 32 + 12 - 2 = 42, the
	// mirror of frame 10, and is accepted, while 32 + 12 + 3 = 47 would mirror frame 15, which
	// doesn't exist, and frame 0 stays.
	struct Case {
		const char* what;
		int         kind, shape, frame;
		bool        passes_test;
		int         want_shape, want_frame;
	} cases[] = {
	        {"a frame of the shape", SF_SHAPES_VGA, target, 3, true, target, 3},
	        {"a mirrored frame", SF_SHAPES_VGA, target, 32 + n - 2, true, target, 32 + n - 2},
	        {"past the mirrored set keeps the frame", SF_SHAPES_VGA, target, 32 + n + 3, true,
	         target, 0},
	        {"past the frames keeps the frame", SF_SHAPES_VGA, target, n, true, target, 0},
	        {"another kind changes nothing", SF_GUMPS_VGA, target, 3, true, 1, 0},
	        {"failing the test still sets the frame", SF_SHAPES_VGA, target, 3, false, 1, 3},
	};
	GtkWidget* area = gtk_drawing_area_new();
	host(area, 50, 50);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		GtkWidget* shape_spin = spin(1);
		// The range reaches 255, well above the largest dropped frame of 32 + 20 + 3 = 55, so a
		// refused frame is refused by the preview and not clamped by the widget.
		GtkWidget* frame_spin = spin(0, 255);
		const bool ok         = c.passes_test;
		{
			// The block destroys the preview before its widgets are released, and before the next
			// case puts a new preview on the same area.
			Shape_single preview(
			        shape_spin, nullptr, [ok](int) { return ok; }, frame_spin, SF_SHAPES_VGA,
			        shapes.get(), palette.data(), area, false);
			// The drop handler is called directly, so no drag has to be simulated.
			preview.on_shape_dropped(c.kind, c.shape, c.frame);
		}
		EXPECT_EQ(get_widget_number(shape_spin), c.want_shape);
		EXPECT_EQ(get_widget_number(frame_spin), c.want_frame);
		for (GtkWidget* w : {shape_spin, frame_spin}) {
			g_object_unref(w);
		}
	}
	// An entry gets the text, a face frame the number and its label.
	GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
	GtkWidget* face  = g_object_ref_sink(gtk_frame_new(""));
	{
		// These two have no frame widget, so the drop has just the shape number to store.
		Shape_single by_entry(entry, nullptr, any_shape, nullptr, SF_FACES_VGA, shapes.get(),
		                      palette.data(), area, false);
		by_entry.on_shape_dropped(SF_FACES_VGA, 12, 0);
		Shape_single by_face(face, nullptr, any_shape, nullptr, SF_FACES_VGA, shapes.get(),
		                     palette.data(), area, false);
		by_face.on_shape_dropped(SF_FACES_VGA, 7, 0);
	}
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "12");
	EXPECT_EQ(get_widget_number(face), 7);
	// A drop on a frame widget must update both the stored number and the visible label, or the
	// window would show a face other than the one it saves.
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(face)), "Face #7");
	for (GtkWidget* w : {entry, face}) {
		g_object_unref(w);
	}
}

TEST_F(Shape_single_test, SpriteShowsItsMiddleFrameAndShapeZeroNeedsTheTest) {
	// The lower bound of 5 frames makes the middle frame differ from frame 0: 5 / 2 = 2.
	const int  shape = find_shape(5, 32);
	GtkWidget* area  = gtk_drawing_area_new();
	host(area, 50, 50);
	GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
	char       text[16];
	std::snprintf(text, sizeof text, "%d", shape);
	gtk_entry_set_text(GTK_ENTRY(entry), text);
	{
		Shape_single sprite(entry, nullptr, any_shape, nullptr, SF_SPRITES_VGA, shapes.get(),
		                    palette.data(), area, false);
		// Sprite and plain preview read the same entry and have no frame widget, so the file kind
		// alone decides between the middle frame and frame 0.
		EXPECT_EQ(sprite.shown_frame(shape), frames(shape) / 2);
		Shape_single plain(entry, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
		                   palette.data(), area, false);
		EXPECT_EQ(plain.shown_frame(shape), 0);
		// Without a number widget the shape falls back to 0, and the shape test then decides:
		// accepted it is 0, refused it is -1.
		Shape_single zero_ok(nullptr, nullptr, any_shape, nullptr, -1, shapes.get(), palette.data(),
		                     area, false);
		EXPECT_EQ(zero_ok.shown_shape(), 0);
		Shape_single zero_refused(
		        nullptr, nullptr, [](int s) { return s >= 1; }, nullptr, -1, shapes.get(),
		        palette.data(), area, false);
		EXPECT_EQ(zero_refused.shown_shape(), -1);
	}
	g_object_unref(entry);
}

TEST_F(Shape_single_test, APreviewOutlivesItsWidgets) {
	GtkWidget* shape_spin = gtk_spin_button_new_with_range(0, 100, 1);
	GtkWidget* frame_spin = gtk_spin_button_new_with_range(0, 100, 1);
	GtkWidget* label      = gtk_label_new("");
	GtkWidget* area       = gtk_drawing_area_new();
	GtkWidget* box        = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	// The box takes over the floating references, so the widgets have no other owner here and die
	// with the window.
	for (GtkWidget* w : {shape_spin, frame_spin, label, area}) {
		gtk_container_add(GTK_CONTAINER(box), w);
	}
	host(box, 200, 300);
	// Held by a pointer so that the test can choose the moment of destruction, after the widgets
	// are gone.
	auto preview =
	        std::make_unique<Shape_single>(shape_spin, label, any_shape, frame_spin, SF_SHAPES_VGA,
	                                       shapes.get(), palette.data(), area, true);
	gtk_widget_destroy(window); // every widget goes first
	// The fixture's pointer would otherwise still name the destroyed window.
	window = nullptr;
	// Lets pending events run while the preview is alive without its widgets, which would expose a
	// handler that still uses them.
	pump(50);
	preview.reset(); // and the preview disconnects nothing that is gone
	// There is no value to compare; getting this far without a crash is the result.
	SUCCEED();
}

TEST_F(Shape_single_test, HiddenWhileTheNumberIsInsensitive) {
	GtkWidget* shape_spin = gtk_spin_button_new_with_range(0, 100, 1);
	GtkWidget* area       = gtk_drawing_area_new();
	GtkWidget* box        = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	gtk_container_add(GTK_CONTAINER(box), shape_spin);
	gtk_container_add(GTK_CONTAINER(box), area);
	host(box, 100, 100);
	// Built with a last argument of true, unlike the previews in the drawing tests. The area must
	// follow the number widget's sensitivity at once, since no events are pumped between the
	// change and the check.
	Shape_single preview(shape_spin, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
	                     palette.data(), area, true);
	gtk_widget_set_sensitive(shape_spin, FALSE);
	EXPECT_FALSE(gtk_widget_get_visible(area));
	gtk_widget_set_sensitive(shape_spin, TRUE);
	EXPECT_TRUE(gtk_widget_get_visible(area));
}

TEST_F(Shape_single_test, TileBoxFirstEnlargesTheAreaThenDrawsTheBox) {
	const int  shape          = find_shape(1, 32);
	GtkWidget* preview_toggle = window_widget("shinfo_tiles_preview");
	GtkWidget* xt             = window_widget("shinfo_xtiles");
	GtkWidget* yt             = window_widget("shinfo_ytiles");
	GtkWidget* zt             = window_widget("shinfo_ztiles");
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(xt), 4);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(yt), 4);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(zt), 2);
	GtkWidget* shape_spin = spin(shape);
	GtkWidget* area       = gtk_drawing_area_new();
	// A tiny request, packed without expanding, gives the area no spare room. Later growth must
	// therefore come from the preview raising the request itself.
	gtk_widget_set_size_request(area, 1, 1);
	GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	gtk_box_pack_start(GTK_BOX(box), area, FALSE, FALSE, 0);
	host(box, 10, 10);
	Shape_shape_single preview(shape_spin, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
	                           palette.data(), area, false);
	pump(100); // the frame alone fits after the first draws
	// Switched on after the area has settled around the frame, so that w0 and h0 measure the frame
	// alone and the later growth is the box's.
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(preview_toggle), TRUE);
	int w0 = 0, h0 = 0;
	gtk_widget_get_size_request(area, &w0, &h0);
	// Drawing asks for room once per missing size, then the box fits.
	int w1 = 0, h1 = 0;
	for (int round = 0; round < 4; round++) {
		// The picture is thrown away; drawing is what makes the preview ask for more room. The
		// pump then lets GTK allocate it before the next round draws.
		cairo_surface_destroy(paint_offscreen(area));
		pump(100);
	}
	gtk_widget_get_size_request(area, &w1, &h1);
	EXPECT_GT(w1, w0);
	EXPECT_GT(h1, h0);
	cairo_surface_t* s = paint_offscreen(area);
	// The box's edges use colour 50.
	int edge = 0;
	for (int y = 0; y < cairo_image_surface_get_height(s); y++) {
		for (int x = 0; x < cairo_image_surface_get_width(s); x++) {
			edge += pixel(s, x, y) == rgb(50);
		}
	}
	cairo_surface_destroy(s);
	// More than 32 pixels of the edge colour are required, so a few stray ones in the frame do not
	// pass for a box.
	EXPECT_GT(edge, 8 * 4);
	int w2 = 0, h2 = 0;
	gtk_widget_get_size_request(area, &w2, &h2);
	EXPECT_EQ(w2, w1); // a drawn box asks nothing more
	EXPECT_EQ(h2, h1);
	save_picture(window, "shapesingle_tiles");
	g_object_unref(shape_spin);
}

TEST_F(Shape_single_test, GumpOverlaysNeedActiveAndSensitiveToggles) {
	const int  gump = find_shape(1, 32);
	GtkWidget* cx   = window_widget("shinfo_gumpobj_container_x");
	GtkWidget* cy   = window_widget("shinfo_gumpobj_container_y");
	GtkWidget* cw   = window_widget("shinfo_gumpobj_container_w");
	GtkWidget* ch   = window_widget("shinfo_gumpobj_container_h");
	GtkWidget* on   = window_widget("shinfo_gumpobj_container_preview");
	for (GtkWidget* w : {cx, cy}) {
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), 0);
	}
	for (GtkWidget* w : {cw, ch}) {
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), 2);
	}
	GtkWidget* gump_spin = spin(gump);
	GtkWidget* area      = gtk_drawing_area_new();
	GtkWidget* box       = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	gtk_box_pack_start(GTK_BOX(box), area, TRUE, TRUE, 0);
	host(box, 200, 200);
	Shape_gump_single preview(gump_spin, nullptr, any_shape, nullptr, SF_GUMPS_VGA, shapes.get(),
	                          palette.data(), area, false);
	// Painted before the toggle goes on, as the baseline for the counts below. The lambda reads it
	// by reference, so it must live until the last count.
	cairo_surface_t*  plain = paint_offscreen(area);
	expect_frame_at_centre(plain, gump, 0);
	// Pixels that differ from the gump alone: the outline's.
	auto outlined = [&] {
		cairo_surface_t* s = paint_offscreen(area);
		int              n = 0;
		for (int y = 0; y < cairo_image_surface_get_height(s); y++) {
			for (int x = 0; x < cairo_image_surface_get_width(s); x++) {
				// Reading both surfaces at the same coordinates relies on the area keeping its
				// size between paints.
				n += pixel(s, x, y) != pixel(plain, x, y);
			}
		}
		cairo_surface_destroy(s);
		return n;
	};
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(on), TRUE);
	EXPECT_GT(outlined(), 0);
	gtk_widget_set_sensitive(on, FALSE); // active but not sensitive: no outline
	EXPECT_EQ(outlined(), 0);
	// Sensitivity comes back first, so the unset width is the one thing left that can suppress the
	// outline.
	gtk_widget_set_sensitive(on, TRUE);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(cw), -1); // an unset size draws none
	EXPECT_EQ(outlined(), 0);
	cairo_surface_destroy(plain);
	save_picture(window, "shapesingle_gump");
	g_object_unref(gump_spin);
}

TEST_F(Shape_single_test, PixbufsAtTheStudioZoom) {
	// At most seven frames: frame 999 of a flat, taken modulo 32, is missing.
	const int shape = find_shape(1, 7);
	// Pixbufs are coloured by the studio's own palette, not by one passed in as for the previews.
	// The last check empties it and gets null.
	Studio_test_access::set_palette(*studio, palette);
	Shape_frame*           f = shapes->get_shape(shape, 0);
	Gobject_ptr<GdkPixbuf> p = studio->get_shape_pixbuf(shapes.get(), shape, 0, true, false);
	ASSERT_NE(p, nullptr);
	// The scale counts halves, and it is 2 here, so the pixbuf has the frame's own size.
	EXPECT_EQ(gdk_pixbuf_get_width(p.get()), f->get_width());
	EXPECT_EQ(gdk_pixbuf_get_height(p.get()), f->get_height());
	EXPECT_TRUE(gdk_pixbuf_get_has_alpha(p.get()));
	// 999 is 31 * 32 + 7, and with at most seven frames the last one is number 6.
	EXPECT_EQ(studio->get_shape_pixbuf(shapes.get(), shape, 999, true, false), nullptr);
	EXPECT_EQ(studio->get_shape_pixbuf(shapes.get(), -1, 0, true, false), nullptr);

	studio->zoom_up();
	ASSERT_EQ(studio->get_shape_scale(), 3);
	p = studio->get_shape_pixbuf(shapes.get(), shape, 0, false, false);
	ASSERT_NE(p, nullptr);
	// At scale 3 a side grows by 3 / 2, rounded down: 31 becomes 93 / 2 = 46.
	EXPECT_EQ(gdk_pixbuf_get_width(p.get()), f->get_width() * 3 / 2);
	EXPECT_EQ(gdk_pixbuf_get_height(p.get()), f->get_height() * 3 / 2);
	EXPECT_FALSE(gdk_pixbuf_get_has_alpha(p.get()));
	// Restores the scale, so the final call repeats the first one with nothing but the palette
	// changed.
	studio->zoom_down();

	Studio_test_access::set_palette(*studio, {});
	EXPECT_EQ(studio->get_shape_pixbuf(shapes.get(), shape, 0, true, false), nullptr);
}

// Translucent previews blend the frame's translucent colours through the
// game's tables, as the shapes library does; mode 0 paints them plainly.
TEST_F(Shape_single_test, TranslucentPixelsGoThroughTheTables) {
	// Tables that turn everything under a translucent colour into one
	// colour of their own, so a plain paint cannot pass for them.
	std::vector<std::array<std::uint8_t, 256>> tables(17);
	for (std::size_t i = 0; i < tables.size(); i++) {
		tables[i].fill(static_cast<std::uint8_t>(10 + i));
	}
	Studio_test_access::set_xforms(*studio, tables);
	int shape = -1;
	for (int s = 150; s < shapes->get_num_shapes() && shape < 0; s++) {
		Shape_frame* f = shapes->get_shape(s, 0);
		// The translucent painter used for the reference works on run-length frames, so others
		// can't serve.
		if (!f || !f->is_rle()) {
			continue;
		}
		Image_buffer8 buf(f->get_width(), f->get_height());
		// The fill must lie outside the translucent colours; with 0 a hit in the scan can come
		// from the frame alone.
		buf.fill8(0);
		f->paint(&buf, f->get_xleft(), f->get_yabove());
		const std::uint8_t* bits = buf.get_bits();
		for (int i = 0; i < f->get_width() * f->get_height(); i++) {
			// Seventeen colours, 238 to 254, as many as there are tables; 255 is excluded. The
			// break leaves this scan, and the outer loop then ends because shape is set.
			if (bits[i] >= 255 - 17 && bits[i] < 255) {
				shape = s;
				break;
			}
		}
	}
	ASSERT_GE(shape, 0) << "no frame with translucent colours";
	GtkWidget* shape_spin = spin(shape);
	GtkWidget* area       = gtk_drawing_area_new();
	host(area, 200, 200);
	Shape_frame* f = shapes->get_shape(shape, 0);
	{
		SCOPED_TRACE("translucent");
		Shape_single preview(shape_spin, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
		                     palette.data(), area, false, 1);
		cairo_surface_t* s = paint_offscreen(area);
		expect_painted_at_centre(s, *f, [&](Image_buffer8& ref, int x, int y) {
			// The tables lie one after another in the vector, so a pointer to the first and their
			// count describe the whole set.
			f->paint_rle_translucent(&ref, x, y, tables.front().data(), int(tables.size()));
		});
		cairo_surface_destroy(s);
	}
	SCOPED_TRACE("plain");
	// The translucent preview ended with its block, so this one alone paints the shared area.
	Shape_single     plain(shape_spin, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
	                       palette.data(), area, false, 0);
	cairo_surface_t* s = paint_offscreen(area);
	expect_frame_at_centre(s, shape, 0);
	cairo_surface_destroy(s);
	g_object_unref(shape_spin);
}

// Frame 32 + f of a shape of at most 32 frames is frame f mirrored about
// its diagonal.
TEST_F(Shape_single_test, MirroredFramesShowTheReflection) {
	int shape = -1;
	for (int s = 150; s < shapes->get_num_shapes() && shape < 0; s++) {
		Shape_frame* f = shapes->get_shape(s, 1);
		// Frame 1 must exist, and unequal sides make the mirrored frame differ in size from the
		// plain one, so showing the unmirrored frame can't pass.
		if (f && f->is_rle() && shapes->get_num_frames(s) <= 32 &&
		    f->get_width() != f->get_height()) {
			shape = s;
		}
	}
	ASSERT_GE(shape, 0);
	GtkWidget*   shape_spin = spin(shape);
	// 33 is 32 + 1, the mirror of frame 1, and 63 is the highest mirrored number.
	GtkWidget*   frame_spin = spin(33, 63);
	GtkWidget*   area       = gtk_drawing_area_new();
	Shape_single preview(shape_spin, nullptr, any_shape, frame_spin, SF_SHAPES_VGA, shapes.get(),
	                     palette.data(), area, false);
	host(area, 200, 200);
	const auto       mirror = shapes->get_shape(shape, 1)->reflect();
	cairo_surface_t* s      = paint_offscreen(area);
	ASSERT_NE(mirror, nullptr);
	// Mirroring about the diagonal swaps the sides; this confirms the reference itself before the
	// preview is measured against it.
	EXPECT_EQ(mirror->get_width(), shapes->get_shape(shape, 1)->get_height());
	expect_painted_at_centre(s, *mirror,
	                         [&](Image_buffer8& ref, int x, int y) { mirror->paint(&ref, x, y); });
	cairo_surface_destroy(s);
	g_object_unref(shape_spin);
	g_object_unref(frame_spin);
}

// The shape window's preview animates while "shinfo_animated_check" is
// active, by the record its animation page shows; else it holds the frame.
TEST_F(Shape_single_test, TheWindowsAnimationCheckStartsAndStopsTheAnimation) {
	// At least 4 frames, so that frame 2, expected below, is neither missing nor the last before a
	// wrap.
	const int shape = find_shape(4, 32);
	ASSERT_GE(shape, 0);
	// Time is to advance through this test's own calls to anim_tick(), which makes the expected
	// frame exact.
	Studio_test_access::stop_palette_timer(*studio);
	GtkWidget* animated = window_widget("shinfo_animated_check");
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(window_widget("shinfo_animation_check")), TRUE);
	gtk_combo_box_set_active(GTK_COMBO_BOX(window_widget("shinfo_animation_type")), 0);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(window_widget("shinfo_animation_frtype")), TRUE);
	// The range goes first, because a spin button clamps a new value to the range it has at that
	// moment.
	gtk_spin_button_set_range(GTK_SPIN_BUTTON(window_widget("shinfo_animation_ticks")), 0, 255);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(window_widget("shinfo_animation_ticks")), 1);
	GtkWidget* shape_spin = spin(shape);
	GtkWidget* area       = gtk_drawing_area_new();
	host(area, 200, 200);
	Shape_shape_single preview(shape_spin, nullptr, any_shape, nullptr, SF_SHAPES_VGA, shapes.get(),
	                           palette.data(), area, false);
	auto               frame_after_ticks = [&](int ticks) {
        cairo_surface_destroy(paint_offscreen(area)); // starts a stopped clock
        for (int i = 0; i < ticks; i++) {
            preview.anim_tick();
        }
        return paint_offscreen(area);
	};
	SCOPED_TRACE("held");
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(animated), FALSE);
	cairo_surface_t* s = frame_after_ticks(2);
	expect_frame_at_centre(s, shape, 0);
	cairo_surface_destroy(s);
	SCOPED_TRACE("animated");
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(animated), TRUE);
	s = frame_after_ticks(20 + 1); // it starts after a hold of 20 ticks
	expect_frame_at_centre(s, shape, 2);
	cairo_surface_destroy(s);
	// Switching off must return to the held frame 0, not freeze the picture at frame 2.
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(animated), FALSE);
	s = frame_after_ticks(3);
	expect_frame_at_centre(s, shape, 0);
	cairo_surface_destroy(s);
	g_object_unref(shape_spin);
}
