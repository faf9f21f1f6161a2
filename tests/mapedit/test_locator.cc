// The locator in a real window against the fake engine: the view requests
// and view_pos frames byte for byte, the engine's reports, double clicks,
// drags with their one delayed send, the scales, the grid's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "files/utils.h"
#include "mapedit/link.h"
#include "mapedit/locator.h"
#include "mapedit/payloads.h"
#include "tests/mapedit/guikit.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/fake_engine.h"

namespace {
	// The studio's request, the view it sends and the engine's reports share this type, so the
	// tests tell them apart by payload and direction.
	constexpr int view_pos = 20;

	// Copies the encoder's array into Bytes so that it compares with a received payload. The first
	// 16 bytes are enough for x, y, w and h; extra fills the last four of the 20.
	Bytes view_payload(int x, int y, int w, int h, int extra = -1) {
		const View_pos_payload p = encode_view_pos_message(x, y, w, h, extra);
		return Bytes(p.begin(), p.end());
	}

	class LocatorWindow : public Engine_studio_test {
	protected:
		void SetUp() override {
			Engine_studio_test::SetUp();
			// A skip in the base SetUp returns from that function alone, so it has to be checked
			// again here before the engine and the widgets are used.
			if (IsSkipped()) {
				return;
			}
			start_engine();
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("connect1")));
			ASSERT_TRUE(studio->server_connected());
			// The state request opens every connection.
			ASSERT_TRUE(engine->wait_for_type(6, 0, 3000));
		}
		// The view_pos frames the engine received from index from on.
		std::vector<Engine_frame> view_frames(std::size_t from = 0) {
			std::vector<Engine_frame> out;
			// One snapshot serves the whole loop, so frames that arrive meanwhile change neither
			// its bound nor its elements.
			const auto                all = engine->frames();
			for (std::size_t i = from; i < all.size(); i++) {
				if (all[i].type == view_pos) {
					out.push_back(all[i]);
				}
			}
			return out;
		}

		// Opens the locator through its menu item and waits for its frame
		// (the request) and its drawing area's size.
		Locator& open() {
			// Taken before the menu item, so that the wait below is met by this opening's request
			// and not by an earlier one.
			const std::size_t from = engine->frame_count();
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("locator1")));
			Locator* loc = studio->get_locator();
			EXPECT_TRUE(loc);
			EXPECT_TRUE(engine->wait_for_type(view_pos, from, 2000));
			// GTK reports a width of 1 until a widget has been allocated, and the pixel arithmetic
			// of the tests needs the real size.
			wait_until([&] { return gtk_widget_get_allocated_width(loc->get_draw()) > 1; });
			pump(50);
			return *loc;
		}
		int    width(Locator& loc) { return gtk_widget_get_allocated_width(loc.get_draw()); }
		int    height(Locator& loc) { return gtk_widget_get_allocated_height(loc.get_draw()); }
		double scale(const char* id) { return gtk_range_get_value(GTK_RANGE(widget(id))); }

		gboolean press(Locator& loc, double x, double y, GdkEventType type = GDK_BUTTON_PRESS,
		               guint button = 1) {
			return emit_button(loc.get_draw(), x, y, type, button);
		}
		gboolean release(Locator& loc) {
			return emit_button(loc.get_draw(), 0, 0, GDK_BUTTON_RELEASE);
		}
		// The button mask stands for the button held down during the motion; whether a drag is on
		// depends on an earlier press.
		gboolean drag_to(Locator& loc, double x, double y, guint state = GDK_BUTTON1_MASK) {
			return emit_motion(loc.get_draw(), x, y, state);
		}
		// The chunk corner move_view gives for a pixel.
		static int tile_at(int p, int size) {
			// The map is 3072 tiles or 192 chunks wide. On 400 pixels, 238 gives tile 1827, chunk
			// 114 and corner 1824; 399 gives chunk 191, which is held to 190, corner 3040.
			// Negative pixels end at 0.
			return std::clamp((p * 3072 / size) / 16, 0, 190) * 16;
		}
	};

} // namespace

TEST_F(LocatorWindow, MenuItemShowsTheWindowAndAsksForTheViewEachTime) {
	Fd_capture out(1);
	Locator&   loc = open();
	EXPECT_TRUE(gtk_widget_get_visible(loc.get_window()));
	EXPECT_EQ(Locator::from_widget(loc.get_draw()), &loc);
	int w = 0, h = 0;
	gtk_widget_get_size_request(loc.get_window(), &w, &h);
	EXPECT_EQ(w, 400);
	EXPECT_EQ(h, 400);
	// Scales run 0 to 190.
	GtkAdjustment* hadj = gtk_range_get_adjustment(GTK_RANGE(widget("loc_hscale")));
	// A GTK range stops at its upper bound less the page size, so 192 and 2 give the last value
	// 190.
	EXPECT_EQ(gtk_adjustment_get_upper(hadj), 192);
	EXPECT_EQ(gtk_adjustment_get_page_size(hadj), 2);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("locator1")));
	ASSERT_TRUE(wait_until([&] { return view_frames().size() == 2; }));
	// Leaves time for a surplus third frame to arrive before the frames are counted.
	pump(100);
	const auto frames = view_frames();
	ASSERT_EQ(frames.size(), 2u);
	for (const Engine_frame& f : frames) {
		EXPECT_EQ(f.type, view_pos);
		// A request carries -1 in all five of its four-byte values, which makes 20 bytes of 0xFF.
		EXPECT_EQ(f.payload, Bytes(20, 0xFF));
	}
	EXPECT_EQ(studio->get_locator(), &loc);
	// A request is not a send of the view.
	EXPECT_EQ(out.text().find("Locator::send_location"), std::string::npos);
	save_screenshot(loc.get_window(), "locator");

	// Closing hides; the locator stays.
	gtk_button_clicked(GTK_BUTTON(widget("loc_close")));
	EXPECT_FALSE(gtk_widget_get_visible(loc.get_window()));
	gtk_window_present(GTK_WINDOW(loc.get_window()));
	GdkEvent* del   = gdk_event_new(GDK_DELETE);
	// gdk_event_free drops a reference to the event's window, so the event needs one of its own.
	del->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(loc.get_window())));
	// GTK destroys a window whose delete event nobody handles. Being hidden with the same locator
	// still in place shows that the handler took the event.
	gtk_main_do_event(del);
	gdk_event_free(del);
	EXPECT_FALSE(gtk_widget_get_visible(loc.get_window()));
	EXPECT_EQ(studio->get_locator(), &loc);
}

TEST_F(LocatorWindow, EngineReportsMoveTheViewUnlessShortOrDragging) {
	Fd_capture  out(1);
	Locator&    loc    = open();
	const auto  sent   = engine->frame_count();
	const Bytes report = view_payload(100, 50, 40, 25);
	// Positions go down to the chunk corner: 100 / 16 is 6, giving tile 96, and 50 / 16 is 3,
	// giving tile 48. The scales hold the chunk numbers.
	loc.view_changed(report.data(), 16);
	EXPECT_EQ(loc.get_view_x(), 96);
	EXPECT_EQ(loc.get_view_y(), 48);
	EXPECT_EQ(scale("loc_hscale"), 6);
	EXPECT_EQ(scale("loc_vscale"), 3);

	// Shorter than 16 bytes, or while dragging: nothing changes.
	const Bytes other = view_payload(800, 800, 10, 10);
	loc.view_changed(other.data(), 15);
	EXPECT_EQ(loc.get_view_x(), 96);
	pump(50);
	const GdkRectangle r = loc.get_rect();
	ASSERT_TRUE(press(loc, r.x + 1, r.y + 1));
	EXPECT_TRUE(loc.is_dragging());
	// This report has its full 20 bytes, so the drag is the one reason left for ignoring it.
	loc.view_changed(other.data(), 20);
	EXPECT_EQ(loc.get_view_x(), 96);
	EXPECT_EQ(loc.get_view_w(), 40);
	EXPECT_TRUE(release(loc));
	EXPECT_FALSE(loc.is_dragging());
	// The same report counts once the drag is over. 800 is 50 chunks exactly and so stays as it
	// is.
	loc.view_changed(other.data(), 20);
	EXPECT_EQ(loc.get_view_x(), 800);
	EXPECT_EQ(loc.get_view_w(), 10);

	// Reports are never echoed back.
	pump(450);
	EXPECT_EQ(engine->frame_count(), sent);
	EXPECT_EQ(out.text().find("Locator::send_location"), std::string::npos);
}

TEST_F(LocatorWindow, EngineReportThroughTheLinkReachesTheLocator) {
	Locator& loc = open();
	// The view starts at 40 by 25, so 41 by 26 cannot be mistaken for the state before the report
	// arrived.
	ASSERT_TRUE(engine->send_frame(view_pos, view_payload(100, 50, 41, 26)));
	ASSERT_TRUE(wait_until([&] { return loc.get_view_w() == 41; }));
	EXPECT_EQ(loc.get_view_h(), 26);
	EXPECT_EQ(scale("loc_hscale"), 6);
	EXPECT_EQ(scale("loc_vscale"), 3);
	EXPECT_TRUE(studio->server_connected());
}

TEST_F(LocatorWindow, TheEnginesAnswerToTheRequestPlacesTheView) {
	// Set up before the locator opens, because the request it answers goes out on opening. 1000 /
	// 16 is 62, corner 992; 2000 is chunk 125 exactly.
	engine->serve_view(1000, 2000, 40, 25);
	Locator& loc = open();
	ASSERT_TRUE(wait_until([&] { return loc.get_view_x() == 992; }));
	EXPECT_EQ(loc.get_view_y(), 2000);
	EXPECT_EQ(scale("loc_hscale"), 62);
	EXPECT_EQ(scale("loc_vscale"), 125);
}

TEST_F(LocatorWindow, DoubleClickAtTheFarEdgeSendsChunk190AtOnce) {
	Fd_capture out(1);
	Locator&   loc  = open();
	const auto from = engine->frame_count();
	EXPECT_TRUE(press(loc, width(loc) - 0.5, height(loc) - 0.5, GDK_2BUTTON_PRESS));
	auto f = engine->wait_for_type(view_pos, from, 2000);
	ASSERT_TRUE(f);
	EXPECT_EQ(f->payload, view_payload(3040, 3040, 40, 25));
	EXPECT_EQ(scale("loc_hscale"), 190);
	EXPECT_EQ(scale("loc_vscale"), 190);
	EXPECT_FALSE(loc.send_pending());
	// The same chunk again sends nothing; another button does nothing.
	EXPECT_TRUE(press(loc, width(loc) - 1, height(loc) - 1, GDK_2BUTTON_PRESS));
	EXPECT_FALSE(press(loc, 1, 1, GDK_2BUTTON_PRESS, 3));
	pump(100);
	EXPECT_EQ(engine->frame_count(), from + 1);
	EXPECT_EQ(count_of(out.text(), "Locator::send_location\n"), 1u);
	// A press away from the rectangle starts no drag.
	EXPECT_FALSE(press(loc, 1, 1));
	EXPECT_FALSE(loc.is_dragging());
}

TEST_F(LocatorWindow, DragAcrossChunksSendsOnceAfterTheLastChange) {
	Locator& loc = open();
	// The view starts at tile 0, 0, so its rectangle covers this pixel. The grip stays 2 pixels
	// inside the rectangle for the whole drag.
	ASSERT_TRUE(press(loc, 2, 2));
	const auto from = engine->frame_count();
	auto       last = std::chrono::steady_clock::now();
	for (int x = 20; x <= 200; x += 20) {
		EXPECT_TRUE(drag_to(loc, x, x / 2));
		last = std::chrono::steady_clock::now();
		// Ten such pauses add up to about the send delay, so a delay counted from the first move
		// instead of the last would run out too early.
		pump(30);
	}
	// Beyond the top-left corner clamps to chunk 0 on that axis.
	EXPECT_TRUE(drag_to(loc, 240, -50));
	last = std::chrono::steady_clock::now();
	EXPECT_TRUE(loc.send_pending());
	EXPECT_EQ(engine->frame_count(), from);
	// The send is a timeout of the main loop.
	ASSERT_TRUE(wait_until([&] { return engine->frame_count() > from; }));
	auto f = engine->wait_for_type(view_pos, from, 2000);
	ASSERT_TRUE(f);
	const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(f->when - last);
	EXPECT_GE(waited.count(), 300);
	// The pointer at 240 less the 2 pixels of the grip puts the rectangle at 238; the negative y
	// ends at chunk 0.
	EXPECT_EQ(f->payload, view_payload(tile_at(238, width(loc)), 0, 40, 25));
	// Releasing sends nothing; motion without a drag does nothing.
	EXPECT_TRUE(release(loc));
	EXPECT_FALSE(drag_to(loc, 300, 300));
	pump(450);
	EXPECT_EQ(engine->frame_count(), from + 1);
}

TEST_F(LocatorWindow, ScaleMovedByHandSendsAtOnce) {
	Locator&   loc  = open();
	const auto from = engine->frame_count();
	// Setting the value from code raises the same value-changed signal as moving the scale by
	// hand.
	gtk_range_set_value(GTK_RANGE(widget("loc_hscale")), 10);
	auto f = engine->wait_for_type(view_pos, from, 2000);
	ASSERT_TRUE(f);
	EXPECT_EQ(f->payload, view_payload(160, 0, 40, 25));
	gtk_range_set_value(GTK_RANGE(widget("loc_vscale")), 190);
	// Starting at from + 1 passes over the frame of the horizontal scale.
	f = engine->wait_for_type(view_pos, from + 1, 2000);
	ASSERT_TRUE(f);
	EXPECT_EQ(f->payload, view_payload(160, 3040, 40, 25));
	EXPECT_EQ(loc.get_view_y(), 3040);
}

TEST_F(LocatorWindow, GridLinesAndTheViewRectangleInPixels) {
	Locator& loc = open();
	gtk_widget_set_size_request(loc.get_draw(), 400, 400);
	ASSERT_TRUE(wait_until([&] { return width(loc) == 400 && height(loc) == 400; }));
	// A view too small for a pixel is drawn one pixel wide and high.
	const Bytes report = view_payload(96 * 16, 48 * 16, 1, 1);
	loc.view_changed(report.data(), 16);
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 400);
	cairo_t*         cr      = cairo_create(surface);
	// Draws into an image of the test's own, so that the pixels do not depend on the screen.
	gtk_widget_draw(loc.get_draw(), cr);
	cairo_destroy(cr);
	cairo_surface_flush(surface);
	const unsigned char* data   = cairo_image_surface_get_data(surface);
	const int            stride = cairo_image_surface_get_stride(surface);
	// RGB24 keeps a pixel in a native 32-bit word whose top byte is unused, hence the mask. Rows
	// are stride bytes apart.
	auto                 pixel  = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, data + y * stride + x * 4, 4);
        return v & 0xFFFFFF;
	};
	// Twelve cells fill the 400 pixels: eight of 33 reach 264 and four of 34 the rest. The middle
	// line at 198 is three pixels thick.
	const int   lines[] = {33, 66, 99, 132, 165, 197, 198, 199, 231, 264, 298, 332, 366};
	std::string rows, cols;
	for (int i = 0; i < 400; i++) {
		// Row and column 10 lie before the first line at 33 and away from the view at 200, 100, so
		// the scan meets the crossing lines alone.
		if (pixel(10, i) == 0xC0C0C0) {
			rows += std::to_string(i) + " ";
		}
		if (pixel(i, 10) == 0xC0C0C0) {
			cols += std::to_string(i) + " ";
		}
	}
	std::string want;
	for (int l : lines) {
		want += std::to_string(l) + " ";
	}
	EXPECT_EQ(rows, want);
	EXPECT_EQ(cols, want);
	EXPECT_EQ(pixel(10, 20), 0x000040u);
	const GdkRectangle r = loc.get_rect();
	// Tile 1536 of 3072 falls on pixel 200 of 400, and tile 768 on pixel 100.
	EXPECT_EQ(r.x, 200);
	EXPECT_EQ(r.y, 100);
	EXPECT_EQ(r.width, 1);
	EXPECT_EQ(r.height, 1);
	EXPECT_EQ(pixel(200, 100), 0xFFFF00u);
	// Column 197 also belongs to the thick middle line, so the outline has to be painted over the
	// grid.
	EXPECT_EQ(pixel(197, 101), 0xFF8080u); // The second outline, 3 pixels out.
	cairo_surface_destroy(surface);
	pump(100);
	save_screenshot(loc.get_window(), "locator_grid");
}

TEST_F(LocatorWindow, PendingSendDiesWithTheLocator) {
	Locator& loc = open();
	ASSERT_TRUE(press(loc, 2, 2));
	ASSERT_TRUE(drag_to(loc, 150, 150));
	ASSERT_TRUE(loc.send_pending());
	const auto from = engine->frame_count();
	// Destroys the locator while its send is still waiting; loc must not be used from here on.
	studio.reset();
	// Outlasts the send delay, so a timeout left behind would fire here, on a locator that is
	// gone.
	pump(500);
	EXPECT_EQ(engine->frame_count(), from);
}
