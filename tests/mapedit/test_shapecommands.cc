// The shape browser's commands on the demo game: the popup's items, Insert
// and Delete with the frames they make and remove, flat shapes' limits and
// the Locate request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/ibuf8.h"
#include "mapedit/link.h"
#include "mapedit/shapecommands.h"
#include "shapes/items.h"
#include "tests/mapedit/shapesfixture.h"

namespace {
	// The popup's labels, "-" for a separator.
	std::vector<std::string> labels(GtkMenu* menu) {
		std::vector<std::string> out;
		GList*                   children = gtk_container_get_children(GTK_CONTAINER(menu));
		for (GList* l = children; l; l = l->next) {
			const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
			out.emplace_back(label && *label ? label : "-");
		}
		g_list_free(children);
		return out;
	}

	gboolean press(Shape_chooser& chooser, guint key) {
		GdkEventKey ev{};
		ev.type   = GDK_KEY_PRESS;
		ev.keyval = key;
		return on_draw_key_press(chooser.get_drawing_area(), &ev, &chooser);
	}

	// "Add to group..." needs a group of the file; the demo game has none.
	const std::vector<std::string> common{"File..."};
	std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
		a.insert(a.end(), b.begin(), b.end());
		return a;
	}
} // namespace

class ShapeCommands : public Shapes_file_test {
protected:
	// A shape of the demo game with count frames, made so when needed.
	int shape_with_frames(int shape, int count) {
		Shape* s = vga()->get_shape_all_frames(shape);
		while (s->get_num_frames() > count) {
			s->del_frame(s->get_num_frames() - 1);
		}
		while (s->get_num_frames() < count) {
			s->add_frame(make_new_frame(*s, Is_flat(info.get(), shape)), s->get_num_frames());
		}
		return shape;
	}
};

// The items in their order: an RLE and a flat shape of shapes.vga, nothing
// selected, and a stand-alone shape file, which has no shape items.
TEST_F(ShapeCommands, PopupItemsInOrder) {
	const bool                     edit = !studio->get_image_editor().empty();
	const std::vector<std::string> frames{"-",
	                                      "New frame",
	                                      "Export frame...",
	                                      "Import frame...",
	                                      "-",
	                                      "Export all frames...",
	                                      "Import all frames..."};
	const std::vector<std::string> shapes{"-", "Export shape...", "Import shape..."};
	const std::vector<std::string> new_shape{"-", "New shape"};
	std::vector<std::string>       info_items{"Info..."};
	if (edit) {
		info_items.push_back("Edit...");
	}
	select(150);
	EXPECT_EQ(labels(chooser->create_popup()),
	          with(with(with(with(common, info_items), frames), shapes), new_shape));
	select(5);
	if (edit) {
		info_items.push_back("Edit tiled...");
	}
	EXPECT_EQ(labels(chooser->create_popup()),
	          with(with(with(with(common, info_items), frames), shapes), new_shape));
	chooser->select(-1);
	EXPECT_EQ(labels(chooser->create_popup()), with(common, new_shape));

	// A .shp file: one shape, no Flex.
	Shape*            s150 = vga()->get_shape_all_frames(150);
	const std::string shp  = patch.file("one.shp");
	write_shape_file(shp.c_str(), &s150, 1, true);
	Image_file_info                 one("one.shp", shp, std::make_unique<Vga_file>(shp.c_str()), {},
	                                    std::make_unique<Shape_group_file>(patch.file("one.grp")), nullptr);
	std::unique_ptr<Object_browser> b(one.create_browser(nullptr, palette.data(), nullptr));
	auto*                           c = dynamic_cast<Shape_chooser*>(b.get());
	ASSERT_NE(c, nullptr);
	host(c->get_widget(), 300, 200);
	wait_until([&] { return c->get_layout().entry_count() > 0; });
	c->set_sender([](int, const unsigned char*, int len) { return len; });
	c->select(0);
	if (edit) {
		info_items.pop_back();
	}
	EXPECT_EQ(labels(c->create_popup()), with(with(common, info_items), frames));
	// Its only frame stays.
	Shape* only = one.get_vga_file()->get_shape_all_frames(0);
	only->resize(1);
	c->choose_frame(0);
	EXPECT_TRUE(press(*c, GDK_KEY_Delete));
	EXPECT_EQ(only->get_num_frames(), 1);
}

// Insert on frame 3 of ten: frame 4 is as large as the largest frame, its
// hot spot at the bottom-right, colour 1 around colour 2; the later
// frames move up. Delete takes it out again.
TEST_F(ShapeCommands, InsertAndDeleteFrames) {
	const int s = shape_with_frames(200, 10);
	select(s, 3);
	Shape* shape = vga()->get_shape_all_frames(s);
	int    w = 0, h = 0;
	for (int i = 0; i < 10; i++) {
		w = std::max(w, shape->get_frame(i)->get_width());
		h = std::max(h, shape->get_frame(i)->get_height());
	}
	const Shape_frame* old4 = shape->get_frame(4);
	EXPECT_TRUE(press(*chooser, GDK_KEY_Insert));
	ASSERT_EQ(shape->get_num_frames(), 11);
	EXPECT_EQ(shape->get_frame(5), old4);
	const Shape_frame* f = shape->get_frame(4);
	EXPECT_TRUE(f->is_rle());
	EXPECT_EQ(f->get_width(), w);
	EXPECT_EQ(f->get_height(), h);
	EXPECT_EQ(f->get_xleft(), w - 1);
	EXPECT_EQ(f->get_yabove(), h - 1);
	Image_buffer8 img(w, h);
	img.fill8(0);
	f->paint_rle(&img, w - 1, h - 1);
	EXPECT_EQ(img.get_bits()[0], 1);
	EXPECT_EQ(img.get_bits()[img.get_line_width() + 1], w > 2 && h > 2 ? 2 : 1);
	EXPECT_TRUE(info->is_modified());
	// The written shape holds the new frame.
	const std::string bytes = shape_bytes(s);
	Shape_file        back(patch.file("bytes.shp").c_str());
	EXPECT_EQ(back.get_num_frames(), 11);

	EXPECT_FALSE(press(*chooser, GDK_KEY_a));
	// Delete on the last frame clamps the selection to the new last one.
	chooser->choose_frame(10);
	EXPECT_TRUE(press(*chooser, GDK_KEY_Delete));
	EXPECT_EQ(shape->get_num_frames(), 10);
	EXPECT_EQ(chooser->get_layout().entries()[std::size_t(chooser->get_selected())].frame, 9);
	// A Flex shape may lose its last frame; the selection goes.
	shape_with_frames(s, 1);
	chooser->choose_frame(0);
	EXPECT_TRUE(press(*chooser, GDK_KEY_Delete));
	EXPECT_EQ(shape->get_num_frames(), 0);
	EXPECT_EQ(chooser->get_selected(), -1);
}

// The status line counts the selected shape's frames after each change,
// not as they were when it was selected.
TEST_F(ShapeCommands, StatusLineFollowsInsertAndDelete) {
	const int s = shape_with_frames(200, 4);
	select(s, 1);
	ASSERT_EQ(chooser->get_status_text().rfind(status_head(s), 0), 0u);
	for (guint key : {GDK_KEY_Insert, GDK_KEY_Insert, GDK_KEY_Delete}) {
		SCOPED_TRACE(key);
		EXPECT_TRUE(press(*chooser, key));
		EXPECT_EQ(chooser->get_status_text().rfind(status_head(s), 0), 0u)
		        << chooser->get_status_text();
	}
	EXPECT_EQ(vga()->get_num_frames(s), 5);
}

// A flat with 31 frames gets its 32nd, an 8 x 8 tile; at 32 the message
// comes and nothing is added.
TEST_F(ShapeCommands, FlatFramesStopAt32) {
	const int s = shape_with_frames(5, 31);
	select(s, 30);
	chooser->new_frame();
	Shape* shape = vga()->get_shape_all_frames(s);
	ASSERT_EQ(shape->get_num_frames(), 32);
	EXPECT_FALSE(shape->get_frame(31)->is_rle());
	EXPECT_EQ(shape->get_frame(31)->get_data()[0], 1);
	EXPECT_EQ(shape->get_frame(31)->get_data()[9], 2);
	EXPECT_TRUE(responder->asked().empty());
	chooser->new_frame();
	EXPECT_EQ(shape->get_num_frames(), 32);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "A flat can't have more than 32 frames.");
}

TEST_F(ShapeCommands, IsFlat) {
	EXPECT_TRUE(Is_flat(info.get(), 5));
	EXPECT_FALSE(Is_flat(info.get(), 150));
	EXPECT_FALSE(Is_flat(info.get(), -1));
	EXPECT_TRUE(Is_flat(info.get(), 149) == !vga()->get_shape(149, 0)->is_rle());
	EXPECT_TRUE(Is_flat(info.get(), 3000) == false);
	shape_with_frames(160, 0);
	shape_with_frames(140, 0);
	EXPECT_FALSE(Is_flat(info.get(), 160));
	EXPECT_TRUE(Is_flat(info.get(), 140));
}

// Message 27: 7 bytes; empty " F:" and " Q:" send 0xFE99, else their
// numbers, and the direction.
TEST_F(ShapeCommands, LocateSendsMessage27) {
	std::vector<std::pair<int, std::vector<unsigned char>>> sent;
	chooser->set_sender([&](int type, const unsigned char* d, int len) {
		sent.push_back({type, std::vector<unsigned char>(d, d + len)});
		return len;
	});
	select(300);
	sent.clear();
	chooser->locate(false);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].first, int(Server_message_type::locate_shape));
	EXPECT_EQ(sent[0].second, (std::vector<unsigned char>{0x2C, 0x01, 0x99, 0xFE, 0x99, 0xFE, 0}));
	gtk_entry_set_text(GTK_ENTRY(chooser->get_loc_f()), "0x1F");
	gtk_entry_set_text(GTK_ENTRY(chooser->get_loc_q()), " 7");
	chooser->locate(true);
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[1].second, (std::vector<unsigned char>{0x2C, 0x01, 0x1F, 0x00, 0x07, 0x00, 1}));
}

// Find: item names and the misc names of frame names, forwards and back,
// from the selection or the first visible entry, never wrapping.
TEST_F(ShapeCommands, FindStepsThroughNamesWithoutWrapping) {
	auto* shapes = dynamic_cast<Shapes_vga_file*>(vga());
	ASSERT_NE(shapes, nullptr);
	shapes->read_info(DEVEL_GAME, true);
	for (int s = 0; s < get_num_item_names(); s++) {
		set_item_name(unsigned(s), "");
	}
	set_item_name(0, "Golden tile");
	set_item_name(300, "golden sword");
	set_item_name(310, "GOLDEN apple");
	const int ring = get_num_misc_names();
	set_misc_name(unsigned(ring), "a golden ring");
	Shape_info& with_name = shapes->info_for_shape(320);
	with_name.clear_frame_name_info();
	with_name.add_frame_name_info(Frame_name_info(0, -1, 0, ring, -1));
	// A record without a name does not count, whatever its message.
	Shape_info& unnamed = shapes->info_for_shape(330);
	unnamed.clear_frame_name_info();
	unnamed.add_frame_name_info(Frame_name_info(0, -1, -1, ring, -1));

	auto selected_shape = [&] {
		const int sel = chooser->get_selected();
		return sel < 0 ? -1 : chooser->get_layout().entries()[std::size_t(sel)].shape;
	};
	chooser->select(-1);
	chooser->search("golden", 1);
	EXPECT_EQ(selected_shape(), 0);
	for (int want : {300, 310, 320, 320}) {
		chooser->search("golden", 1);
		EXPECT_EQ(selected_shape(), want);
	}
	chooser->search("golden", -1);
	EXPECT_EQ(selected_shape(), 310);
	chooser->search("no such name", -1);
	EXPECT_EQ(selected_shape(), 310);
	// Backwards with nothing selected tests the first visible entry, then
	// stops at the start.
	chooser->select(-1);
	chooser->search("golden", -1);
	EXPECT_EQ(selected_shape(), 0);
	chooser->search("golden", -1);
	EXPECT_EQ(selected_shape(), 0);
}

namespace {
	struct Sent {
		int                        type;
		std::vector<unsigned char> bytes;
	};
} // namespace

// A drag announces itself with message 43 (file kind, shape, frame) and
// carries the shape payload; a file of no known kind sends kind 0.
TEST_F(ShapeCommands, DragAnnouncesShapeAndCarriesPayload) {
	std::vector<Sent> sent;
	auto              record = [&](int type, const unsigned char* d, int len) {
        sent.push_back({type, std::vector<unsigned char>(d, d + len)});
        return len;
	};
	chooser->set_sender(record);
	Fd_capture out(1);
	EXPECT_FALSE(chooser->drag_begun(nullptr)); // nothing selected
	EXPECT_TRUE(chooser->drag_payload().empty());
	select(150, 3);
	sent.clear();
	EXPECT_TRUE(chooser->drag_begun(nullptr));
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type, int(Server_message_type::drag_shape));
	EXPECT_EQ(sent[0].bytes, (std::vector<unsigned char>{0x00, 0x00, 0x96, 0x00, 0x03, 0x00}));
	EXPECT_EQ(chooser->drag_payload(), "file:///U7SHAPEID.0.150.3");
	EXPECT_NE(out.text().find("In DRAG_BEGIN of Shape"), std::string::npos);

	struct Kind {
		int         drag_type;
		int         sent_kind;
		std::string payload;
	};
	const std::string path = demo_static() + "/shapes.vga";
	for (const Kind& k : {Kind{SF_GUMPS_VGA, 1, "file:///U7SHAPEID.1.2.0"},
	                      Kind{SF_OTHER, 0, "file:///U7SHAPEID.0.2.0"}}) {
		Image_file_info                 other("other.vga", path,
		                                      std::make_unique<Vga_file>(path.c_str(), k.drag_type), {},
		                                      std::make_unique<Shape_group_file>(patch.file("o.grp")), nullptr);
		std::unique_ptr<Object_browser> b(other.create_browser(nullptr, palette.data(), nullptr));
		auto*                           c = dynamic_cast<Shape_chooser*>(b.get());
		c->set_sender(record);
		host(c->get_widget(), 300, 200);
		wait_until([&] { return c->get_layout().entry_count() > 2; });
		c->select(2);
		sent.clear();
		EXPECT_TRUE(c->drag_begun(nullptr));
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0].bytes,
		          (std::vector<unsigned char>{std::uint8_t(k.sent_kind), 0, 2, 0, 0, 0}));
		EXPECT_EQ(c->drag_payload(), k.payload);
	}
}

// Drops on a group browser: a user group takes a shape of the same kind
// once; another kind and the main browser ignore it; a built-in group
// says so; a group of a file of no known kind takes no drop at all.
TEST_F(ShapeCommands, DropsIntoGroupBrowsers) {
	Shape_group_file groups(patch.file("drop.grp"));
	Shape_group      mine("mine", &groups);
	Shape_group      builtin("builtin", &groups, 5);
	auto             browse = [&](Vga_file* file, Shape_group* g) {
        auto c = std::make_unique<Shape_chooser>(file, palette.data(), 300, 200, g, info.get());
        c->set_sender([](int, const unsigned char*, int len) { return len; });
        host(c->get_widget(), 300, 200);
        wait_until([&] { return c->get_drop_callback() != nullptr; });
        return c;
	};
	auto drop = [](Shape_chooser& c, const std::string& text) {
		c.drop_received(Drop_data{"U7SHAPEID", 8,
		                          reinterpret_cast<const unsigned char*>(text.data()),
		                          int(text.size())});
	};
	auto user = browse(vga(), &mine);
	drop(*user, "file:///U7SHAPEID.0.300.4");
	drop(*user, "file:///U7SHAPEID.0.300.0");
	drop(*user, "file:///U7SHAPEID.1.301.0"); // a gump
	EXPECT_EQ(mine.get_members(), std::vector<int>{300});
	EXPECT_TRUE(groups.is_modified());
	EXPECT_EQ(user->get_layout().entry_count(), 1);
	EXPECT_TRUE(responder->asked().empty());

	drop(*chooser, "file:///U7SHAPEID.0.302.0"); // the file's own browser
	auto fixed = browse(vga(), &builtin);
	drop(*fixed, "file:///U7SHAPEID.0.303.0");
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Can't modify builtin group.");
	EXPECT_TRUE(builtin.get_members().empty());

	const std::string path = demo_static() + "/shapes.vga";
	Vga_file          plain(path.c_str(), SF_OTHER);
	Shape_group       theirs("theirs", &groups);
	auto              other = browse(&plain, &theirs);
	drop(*other, "file:///U7SHAPEID.0.304.0");
	EXPECT_TRUE(theirs.get_members().empty());
	EXPECT_EQ(mine.get_members(), std::vector<int>{300});
}
