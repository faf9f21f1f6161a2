// The shape browser on the demo game: layouts, status lines, selection and
// message 19, hit tests, the frame spin, the Frames toggle, font files, and
// the browser painted offscreen against the shapes library's frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/utils.h"
#include "mapedit/link.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "shapes/items.h"
#include "tests/mapedit/browserfixture.h"
#include "tests/support/fake_engine.h"

namespace {
	// One captured send: the message type with its own copy of the payload. The sender installed
	// by make() appends these, so a test can look at the bytes after the call that sent them has
	// returned.
	struct Sent {
		int                        type;
		std::vector<unsigned char> bytes;
	};

	// The pair is passed twice because the format names each number twice, first in decimal and
	// then in hex: 0 and 31 give "Shapes 0 to 31 (0x000 to 0x01f)". Any other format needs the
	// same four int conversions in that order.
	std::string format(const char* fmt, int a, int b) {
		char buf[100];
		std::snprintf(buf, sizeof buf, fmt, a, b, a, b);
		return buf;
	}
} // namespace

class ShapeBrowser : public Demo_browser_test {
protected:
	void TearDown() override {
		// The browser must go before the base teardown, because it was built on plain pointers to
		// the shapes and palette. Left to the destructor it would outlive that teardown, and also
		// the list its sender writes to, since members are destroyed in reverse order of
		// declaration.
		chooser.reset();
		reset_texts();
		Demo_browser_test::TearDown();
	}

	Shape_chooser& make(Vga_file* file, Shape_group* grp = nullptr, bool main_shapes = true,
	                    int width = 600, int height = 400) {
		// Builds the browser, wires it up, puts it in a window and returns once it has entries, so
		// callers can index the layout straight away. The file or group needs at least one shape
		// for the wait at the end to be met; the empty file test therefore builds its browser by
		// hand.
		chooser = std::make_unique<Shape_chooser>(file, palette.data(), 400, 64, grp, nullptr);
		if (main_shapes) {
			chooser->set_shapes_file(shapes.get());
		}
		// Installed before the widget is hosted, so no message can go out ahead of the recorder.
		// Returning len reports the whole payload as sent.
		chooser->set_sender([this](int type, const unsigned char* data, int len) {
			sent.push_back({type, std::vector<unsigned char>(data, data + len)});
			return len;
		});
		host(chooser->get_widget(), width, height);
		wait_until([&] { return chooser->get_layout().entry_count() > 0; });
		return *chooser;
	}
	// The entry showing a shape.
	int entry_of(int shape) const {
		// select() takes an index into the layout, not a shape number, so tests translate through
		// here. The first match wins, which matters in frames mode where a shape has several
		// entries; -1 means the shape is not listed.
		const auto& entries = chooser->get_layout().entries();
		for (std::size_t i = 0; i < entries.size(); i++) {
			if (entries[i].shape == shape) {
				return int(i);
			}
		}
		return -1;
	}
	// A press at a logical point of the view (zoom 100 %).
	void click(int button, int x, int y) {
		// The event is built by hand and given straight to the handler, so GTK does no routing and
		// the point is passed both in the event and as arguments. The browser must already be
		// hosted, as an unrealized drawing area has no window to put in the event.
		GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
		// Freeing the event drops a reference on its window, so it needs one of its own; without
		// it each click would take one away from the drawing area.
		event->button.window =
		        GDK_WINDOW(g_object_ref(gtk_widget_get_window(chooser->get_drawing_area())));
		event->button.button = guint(button);
		event->button.x      = x;
		event->button.y      = y;
		// A right press opens a popup menu, and GTK looks at the triggering event for the pointer
		// device.
		gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
		                                    gdk_display_get_default())));
		chooser->button_pressed(button, x, y, false, event);
		gdk_event_free(event);
	}

	std::unique_ptr<Shape_chooser> chooser;
	std::vector<Sent>              sent;
};

TEST_F(ShapeBrowser, StatusLinesAndMessage19) {
	Shape_chooser& b = make(shapes.get());
	EXPECT_EQ(b.get_status_text(),
	          format("Shapes %d to %d (0x%03x to 0x%03x)", 0, b.get_last_shape()));
	EXPECT_GT(b.get_last_shape(), 0);

	set_item_name(150, "torch");
	const int i = entry_of(150);
	ASSERT_GE(i, 0);
	b.select(i);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type, int(Server_message_type::set_edit_shape));
	// Shape 150 is 0x96, sent low byte first as 96 00, followed by frame 0 as 00 00.
	EXPECT_EQ(sent[0].bytes, (std::vector<unsigned char>{0x96, 0x00, 0x00, 0x00}));
	char head[80];
	std::snprintf(head, sizeof head, "Shape 150 (0x096, %d frames):  'torch'",
	              shapes->get_num_frames(150));
	EXPECT_EQ(b.get_status_text(), head);

	// Every form of frame name.
	set_misc_name(5, "lit");
	set_misc_name(6, "brass ");
	Shape_info& info = shapes->create_info(150);
	// Name 5 is "lit", name 6 "brass " and the shape itself "torch". Type 0 shows the name alone,
	// type 1 puts the other name in front and type 2 puts it behind. As the other name, -255 means
	// the shape's own, giving "torchlit", while -1 and the unset 999 add nothing. Types 3 and 4
	// put the NPC placeholder in front or behind and ignore the 6. Type -1 gives no tail at all.
	const struct {
		int         type, other;
		std::string tail;
	} names[] = {
	        {0, 0, "  -  'lit'"},           {1, -255, "  -  'torchlit'"},   {1, -1, "  -  'lit'"},
	        {2, 6, "  -  'litbrass '"},     {1, 6, "  -  'brass lit'"},     {2, 999, "  -  'lit'"},
	        {3, 6, "  -  '<NPC Name>lit'"}, {4, 6, "  -  'lit<NPC Name>'"}, {-1, 0, ""}};
	for (const auto& n : names) {
		SCOPED_TRACE(n.type);
		// Records are added, not replaced, so the last round's must go first or it could be the
		// one that matches.
		info.clear_frame_name_info();
		info.add_frame_name_info(Frame_name_info(0, -1, n.type, 5, n.other));
		b.show_status();
		EXPECT_EQ(b.get_status_text(), head + n.tail);
	}
	info.clear_frame_name_info();
	info.add_frame_name_info(Frame_name_info(0, -1, 0, 5000, 0)); // past the names
	b.show_status();
	EXPECT_EQ(b.get_status_text(), head);

	// A long name is cut to 149 bytes.
	set_item_name(150, std::string(300, 'x').c_str());
	b.show_status();
	EXPECT_EQ(b.get_status_text().size(), 149u);

	// Nothing selected (a left click on empty space): shape -1, frame 0.
	b.select(-1);
	// The shape -1 becomes 0xffff in 16 bits. The last message is checked because the earlier
	// selection is still in the list.
	EXPECT_EQ(sent.back().bytes, (std::vector<unsigned char>{0xff, 0xff, 0x00, 0x00}));
	save_picture(window, "shape_browser_status");
}

TEST_F(ShapeBrowser, GroupBrowserShowsNoStatusUntilSomethingIsSelected) {
	Temp_dir         dir;
	Shape_group_file groups(dir.file("groups"));
	Shape_group      grp("Some", &groups);
	for (int s : {300, 151, 152}) {
		grp.add(s);
	}
	Shape_chooser& b = make(shapes.get(), &grp);
	ASSERT_EQ(b.get_layout().entry_count(), 3);
	// The group was filled as 300, 151, 152, so finding 300 first shows that the browser keeps the
	// group's order and does not sort by number.
	EXPECT_EQ(b.get_layout().entries()[0].shape, 300);
	EXPECT_EQ(b.get_status_text(), "");
	b.select(0);
	// Searching backwards from position 0 can match only at the start, so this is a prefix test.
	// It stops before the frame count, which depends on the game's data.
	EXPECT_EQ(b.get_status_text().rfind("Shape 300 (0x12c, ", 0), 0u);
}

TEST_F(ShapeBrowser, ClicksHitWithinTwoPixelsAndEmptySpaceClears) {
	Shape_chooser&     b = make(shapes.get());
	const Shape_entry& e = b.get_layout().entries()[0];
	// The points below rely on this value: with the picture's top at 4, a press at y 1 is three
	// pixels above it and misses, one at y 2 is two above and hits, and y 0 is empty space.
	ASSERT_EQ(e.y, 4);
	click(1, e.x + 1, e.y - 3);
	EXPECT_EQ(b.get_selected(), -1);
	click(1, e.x + 1, e.y - 2);
	EXPECT_EQ(b.get_selected(), 0);
	EXPECT_TRUE(gtk_widget_get_sensitive(b.get_frame_spin()));
	save_picture(window, "shape_browser_selected");
	// The right button on empty space keeps the selection (and shows the
	// popup for it); the left one clears it.
	click(3, e.x + 1, 0);
	EXPECT_EQ(b.get_selected(), 0);
	ASSERT_NE(b.get_popup(), nullptr);
	gtk_menu_popdown(b.get_popup());
	click(1, e.x + 1, 0);
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_frame_spin()));
	// The "Frame:" label greys with its spin.
	GList* labels = gtk_widget_list_mnemonic_labels(b.get_frame_spin());
	ASSERT_EQ(g_list_length(labels), 1u);
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(labels->data)), "Frame:");
	EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(labels->data)));
	g_list_free(labels);
}

TEST_F(ShapeBrowser, WheelButtonsMoveTheScrollbarByRows) {
	Shape_chooser& b    = make(shapes.get());
	const auto&    rows = b.get_layout().rows();
	ASSERT_GT(rows.size(), 3u);
	// Button 5 is the wheel turned down and button 4 up. One step must land exactly on the next
	// row's top, in the layout and in the scrollbar alike.
	click(5, 0, 0);
	EXPECT_EQ(b.get_layout().scroll_offset(), rows[1].y);
	EXPECT_EQ(int(gtk_adjustment_get_value(gtk_range_get_adjustment(GTK_RANGE(b.get_vscroll())))),
	          rows[1].y);
	// The hit test follows the view: the first picture of row 1 is at the top.
	const Shape_entry& e = b.get_layout().entries()[rows[1].index];
	// Entries are placed in the whole list, but a press is given in the view, so the scroll offset
	// is taken off. With a row at 100 and its picture at 104, the press goes to y 5.
	click(1, e.x + 1, e.y - rows[1].y + 1);
	EXPECT_EQ(b.get_selected(), rows[1].index);
	click(4, 0, 0);
	EXPECT_EQ(b.get_layout().scroll_offset(), 0);
	// A second step up, already at the top, must stay at 0 and not go negative.
	click(4, 0, 0);
	EXPECT_EQ(b.get_layout().scroll_offset(), 0);
}

TEST_F(ShapeBrowser, FrameSpinRefusesTheFrameCountAndHoldsAPick) {
	Shape_chooser& b = make(shapes.get());
	int            i = -1;
	// Finds the first shape with three frames or more, so that frame 2, picked below, exists.
	for (int k = 0; k < b.get_layout().entry_count() && i < 0; k++) {
		if (shapes->get_num_frames(b.get_layout().entries()[k].shape) >= 3) {
			i = k;
		}
	}
	ASSERT_GE(i, 0);
	// The clock starts away from 0, so the tick of 0 checked at the end shows that picking a frame
	// restarts it.
	b.set_clock(7, 0);
	b.select(i);
	EXPECT_EQ(b.get_hold(), 0); // selecting moves the spin without holding
	const int n = shapes->get_num_frames(b.get_layout().entries()[i].shape);
	// Frames count from 0, so n is one past the last: with 3 frames, 3 is refused and the entry
	// stays at frame 0.
	b.choose_frame(n);
	EXPECT_EQ(b.get_layout().entries()[i].frame, 0);
	// Set through the widget, so the change arrives by its signal as a user's pick would, and this
	// one does start the hold.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(b.get_frame_spin()), 2);
	EXPECT_EQ(b.get_layout().entries()[i].frame, 2);
	EXPECT_EQ(b.get_hold(), 20);
	EXPECT_EQ(b.get_tick(), 0);
	EXPECT_EQ(b.get_status_text().rfind("Shape ", 0), 0u);
}

TEST_F(ShapeBrowser, FramesToggleKeepsTheAnchorInViewAndClearsTheSelection) {
	Shape_chooser& b      = make(shapes.get());
	const int      target = entry_of(700);
	ASSERT_GE(target, 0);
	b.select(target);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.get_frames_toggle()), TRUE);
	EXPECT_TRUE(b.get_frames_mode());
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_TRUE(gtk_widget_get_visible(b.get_hscroll()));
	EXPECT_TRUE(b.clock_stopped());
	// A reference, so after the toggle is switched back it reads the rebuilt layout. Entry indices
	// differ between the two modes, which is why shape 700 is looked up again each time and the
	// old index is not reused.
	const Browser_layout& l   = b.get_layout();
	const int             row = l.row_of_entry(l.find_entry(700, true));
	ASSERT_GE(row, 0);
	const int top = l.scroll_offset();
	const int h   = gtk_widget_get_allocated_height(b.get_drawing_area());
	// In view means that the middle of the row lies from the view's top up to, but not including,
	// its bottom. A row at 500 with height 60 has its middle at 530, which a view of height 300
	// scrolled to 400 covers.
	EXPECT_LE(top, l.rows()[row].y + l.rows()[row].height / 2);
	EXPECT_LT(l.rows()[row].y + l.rows()[row].height / 2, top + h);
	// Every frame of a row is there: frames mode lists frame 1 of shape 700.
	EXPECT_EQ(l.entries()[l.rows()[row].index + 1].frame, 1);
	save_picture(window, "shape_browser_frames");

	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.get_frames_toggle()), FALSE);
	EXPECT_FALSE(b.get_frames_mode());
	EXPECT_FALSE(b.clock_stopped());
	const int e = l.find_entry(700, true);
	EXPECT_EQ(l.entries()[e].shape, 700);
	EXPECT_LE(l.scroll_offset(), l.entries()[e].y + l.entries()[e].height / 2);
	EXPECT_LT(l.entries()[e].y + l.entries()[e].height / 2, l.scroll_offset() + h);
}

TEST_F(ShapeBrowser, FontFilesShowFrame65) {
	EXPECT_TRUE(is_font_file_name("fonts.vga"));
	EXPECT_TRUE(is_font_file_name("FONTS.VGA"));
	EXPECT_TRUE(is_font_file_name("Fonts_Serif.vga"));
	EXPECT_TRUE(is_font_file_name("fonts_original.vga"));
	EXPECT_FALSE(is_font_file_name("shapes.vga"));
	// The name has to begin with "fonts"; containing it is not enough.
	EXPECT_FALSE(is_font_file_name("myfonts.vga"));

	Vga_file fonts((demo_static() + "/fonts.vga").c_str());
	chooser = std::make_unique<Shape_chooser>(&fonts, palette.data(), 400, 64);
	// Set before hosting, so the first layout already uses this frame.
	chooser->set_default_frame(65);
	host(chooser->get_widget(), 600, 400);
	wait_until([&] { return chooser->get_layout().entry_count() > 0; });
	const auto& entries = chooser->get_layout().entries();
	ASSERT_EQ(int(entries.size()), fonts.get_num_shapes());
	for (const Shape_entry& e : entries) {
		EXPECT_EQ(e.frame, 65);
		EXPECT_EQ(e.width, fonts.get_shape(e.shape, 65)->get_width());
	}
	save_picture(window, "shape_browser_fonts");
}

TEST_F(ShapeBrowser, AnimatedShapesTakeTheirLargestFrameAndOddRecordsStayStill) {
	// Shape 160 animated without a record, 161 with a delay of 0, 162 with
	// a frame count of 0.
	int widest[3] = {0, 0, 0};
	// The records are changed before the browser is made, because its layout takes its sizes from
	// them. Shape 161 gets frame count -1 with delay 0, and 162 gets count 0 with delay 1.
	for (int k = 0; k < 3; k++) {
		Shape_info& info = shapes->create_info(160 + k);
		info.tfa[0] |= 4;
		if (k > 0) {
			info.aniinf              = std::make_unique<Animation_info>();
			info.aniinf->type        = 0;
			info.aniinf->frame_count = k == 1 ? -1 : 0;
			info.aniinf->frame_delay = k == 1 ? 0 : 1;
		}
		const Shape* shape = shapes->get_shape_all_frames(160 + k);
		for (int j = 0; j < shape->get_num_frames(); j++) {
			widest[k] = std::max(widest[k], shape->get_frame(j)->get_width());
		}
	}
	Shape_chooser& b = make(shapes.get());
	for (int k = 0; k < 3; k++) {
		// The box is as wide as the widest frame, so any frame of the animation fits without
		// moving its neighbours.
		EXPECT_EQ(b.get_layout().entries()[entry_of(160 + k)].width, widest[k]);
	}
	EXPECT_FALSE(b.clock_stopped());
	for (int t = 0; t < 30; t++) {
		b.anim_tick();
	}
	pump(20);
	EXPECT_EQ(b.get_tick(), 30);
	// Starts at 1 because 161 and 162 are the ones given a record above. Both must still answer
	// frame 0 although the clock stands at 30.
	for (int k = 1; k < 3; k++) {
		const Shape_info& info = shapes->info_for_shape(160 + k);
		EXPECT_EQ(b.get_anim_frame(info.aniinf.get(), 0, shapes->get_num_frames(160 + k), false),
		          0);
	}
}

TEST_F(ShapeBrowser, EmptyFileHasOneEmptyRow) {
	Vga_file       none;
	Shape_chooser& b = *(chooser = std::make_unique<Shape_chooser>(&none, palette.data(), 400, 64));
	host(b.get_widget(), 600, 400);
	// Waiting for an entry would never succeed here, so the main loop just runs for a while.
	pump(50);
	EXPECT_EQ(b.get_layout().entry_count(), 0);
	EXPECT_EQ(b.get_layout().total_height(), 8);
	EXPECT_EQ(b.get_status_text(), "");
}

// The browser painted offscreen equals the shapes library's frames at the
// entries' boxes, at 100 % and at 200 %.
TEST_F(ShapeBrowser, PaintsTheFramesAtTheirBoxes) {
	// Zoom counts in steps of 50 %, so 2 is 100 % and 4 is 200 %, reached by two steps up.
	for (int zoom : {2, 4}) {
		SCOPED_TRACE(zoom);
		if (zoom == 4) {
			studio->zoom_up();
			studio->zoom_up();
		}
		// Not the main shapes file: no animation, every frame as it is.
		Shape_chooser& b    = make(shapes.get(), nullptr, false, 700, 500);
		GtkWidget*     area = b.get_drawing_area();
		const int      w    = gtk_widget_get_allocated_width(area),
		          h         = gtk_widget_get_allocated_height(area);
		Image_buffer8 ref(w, h);
		// Index 255 is the background colour, so places without a picture have to match as well.
		ref.fill8(255);
		int painted = 0;
		// Whole rows from the top of the view down to its bottom.
		const Entry_range visible = b.get_layout().visible_entries(h * 2 / zoom);
		for (int i = visible.begin; i < visible.end; i++) {
			const Shape_entry& e = b.get_layout().entries()[i];
			Shape_frame*       f = shapes->get_shape(e.shape, e.frame);
			// A frame is painted around its origin, not from its corner. Adding xleft and yabove
			// puts its top left corner on the entry's box: with x 4 and xleft 10 the origin goes
			// to 14 and the left edge falls back on 4.
			f->paint(&ref, e.x + f->get_xleft(), e.y + f->get_yabove());
			painted++;
		}
		// Guards against an empty view, where two blank pictures would agree.
		EXPECT_GT(painted, 10);
		cairo_surface_t* shot       = paint_offscreen(area);
		int              mismatches = 0;
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				// Each screen pixel is traced back to its logical one, so at 200 % the pixels 300
				// and 301 both compare with 150. Counting the differences gives one result instead
				// of a failure for each pixel.
				mismatches += pixel(shot, x, y) != rgb(ref.get_pixel8(x * 2 / zoom, y * 2 / zoom));
			}
		}
		EXPECT_EQ(mismatches, 0);
		cairo_surface_destroy(shot);
		save_picture(window, "shape_browser_" + std::to_string(zoom * 50));
		// Each round needs a fresh browser and window at its own zoom. The pointer is cleared so
		// that nothing later reaches the destroyed window.
		chooser.reset();
		gtk_widget_destroy(window);
		window = nullptr;
	}
}

// The demo game's showcase shapes: animated of every type (one without a
// record, one with a frame delay of 0), translucent ones and a frame name
// of each type.
TEST_F(ShapeBrowser, DemoGameShowcaseAnimatesAndNamesFrames) {
	for (int s = 160; s <= 166; s++) {
		EXPECT_TRUE(shapes->info_for_shape(s).is_animated()) << s;
	}
	EXPECT_EQ(shapes->info_for_shape(165).aniinf, nullptr);
	ASSERT_NE(shapes->info_for_shape(166).aniinf, nullptr);
	EXPECT_EQ(shapes->info_for_shape(166).aniinf->frame_delay, 0);
	EXPECT_TRUE(shapes->info_for_shape(167).is_translucent());

	Shape_chooser& b = make(shapes.get());
	// Running the main loop between ticks lets the browser redraw while it animates, not just once
	// at the end.
	for (int t = 0; t < 40; t++) {
		b.anim_tick();
		pump(1);
	}
	EXPECT_EQ(b.get_tick(), 40);
	const int n166 = shapes->get_num_frames(166);
	EXPECT_EQ(b.get_anim_frame(shapes->info_for_shape(166).aniinf.get(), 0, n166, false), 0);

	set_item_name(171, "lamp");
	for (int m = 10; m <= 20; m++) {
		set_misc_name(unsigned(m), ("m" + std::to_string(m)).c_str());
	}
	const char* tails[] = {"  -  'm10'", "  -  'lampm11'", "  -  'm12m20'", "  -  '<NPC Name>m13'",
	                       "  -  'm14<NPC Name>'"};
	// Shapes 170 to 174 carry frame names of types 0 to 4. Shape 171 joins its own name "lamp" to
	// m11, and 172 joins m12 to m20.
	for (int s = 170; s <= 174; s++) {
		b.select(entry_of(s));
		const std::string& text = b.get_status_text();
		// Compares just the end of the line, since the start holds the frame count. The line must
		// be at least as long as the tail, or the position would wrap round and substr would
		// throw.
		EXPECT_EQ(text.substr(text.size() - std::strlen(tails[s - 170])), tails[s - 170]) << s;
	}
}

// Selecting a picture tells the running engine: message 19 with the shape
// and frame as two little-endian 16-bit numbers.
TEST_F(ShapeBrowser, SelectSendsMessage19ToTheEngine) {
	make_directory(home.file("gamedat").c_str(), 0755, true);
	// The engine's socket lies in this folder, so the folder and its path come first, then the
	// listening engine, then the connection.
	add_system_path("<GAMEDAT>", home.file("gamedat"));
	Studio_test_access::open_game(*studio, 0, -1, "ASCII");
	Fake_engine engine(home.file("gamedat/zorelserver"));
	ASSERT_TRUE(studio->connect_to_server());

	// No sender is installed here, so the message takes the studio's own connection.
	chooser = std::make_unique<Shape_chooser>(shapes.get(), palette.data(), 400, 64);
	host(chooser->get_widget(), 600, 400);
	wait_until([&] { return chooser->get_layout().entry_count() > 0; });
	// Taken before selecting, so messages from connecting are passed over. The second wait starts
	// one later to skip the first selection's message.
	const std::size_t from = engine.frame_count();
	chooser->select(entry_of(150));
	auto frame = engine.wait_for_type(19, from, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_EQ(frame->payload, (Bytes{0x96, 0x00, 0x00, 0x00}));
	chooser->select(-1);
	frame = engine.wait_for_type(19, from + 1, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_EQ(frame->payload, (Bytes{0xff, 0xff, 0x00, 0x00}));
	studio->disconnect_from_server();
}

// The open-file object makes the browser: frame 65 for a font file, also
// when its name is in capitals; the shape information only for the main
// shapes file.
TEST_F(ShapeBrowser, ImageFileInfoMakesTheBrowser) {
	Temp_dir          dir;
	const std::string path = demo_static() + "/fonts.vga";
	Image_file_info   fonts("FONTS.VGA", path, std::make_unique<Vga_file>(path.c_str()), {},
	                        std::make_unique<Shape_group_file>(dir.file("fonts.grp")), nullptr);
	// The caller owns the browser it gets back. Declared after the file object, it is destroyed
	// before the file it points to.
	std::unique_ptr<Object_browser> made(fonts.create_browser(nullptr, palette.data(), nullptr));
	auto*                           chooser = dynamic_cast<Shape_chooser*>(made.get());
	ASSERT_NE(chooser, nullptr);
	EXPECT_EQ(chooser->get_default_frame(), 65);
	EXPECT_EQ(chooser->get_shapes_file(), nullptr);
	EXPECT_EQ(chooser->get_file_info(), &fonts);

	const std::string               main_path = demo_static() + "/shapes.vga";
	Image_file_info                 main_file("shapes.vga", main_path,
	                                          std::make_unique<Shapes_vga_file>(main_path.c_str()), {},
	                                          std::make_unique<Shape_group_file>(dir.file("shapes.grp")), nullptr);
	std::unique_ptr<Object_browser> main_browser(
	        main_file.create_browser(&main_file, palette.data(), nullptr));
	auto* shapes_chooser = dynamic_cast<Shape_chooser*>(main_browser.get());
	ASSERT_NE(shapes_chooser, nullptr);
	EXPECT_EQ(shapes_chooser->get_default_frame(), 0);
	// The same object and not a second load, so both see the same shape information.
	EXPECT_EQ(shapes_chooser->get_shapes_file(), main_file.get_vga_file());
}

TEST_F(ShapeBrowser, NewBackgroundColourReachesEveryDrawer) {
	Shape_chooser& b = make(shapes.get());
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("preferences")));
	Answer colour;
	colour.choice = 0;
	colour.colour = 0x102030;
	// Queued before the click, because the colour is asked for while the click is being handled.
	responder->answer(colour);
	gtk_button_clicked(GTK_BUTTON(widget("prefs_background_choose")));
	gtk_button_clicked(GTK_BUTTON(widget("prefs_okay")));
	// The browser was made before the change, so this shows that an open one takes the new colour
	// once Okay is pressed.
	EXPECT_EQ(b.get_palette_colors()[255], 0x102030u);
}
