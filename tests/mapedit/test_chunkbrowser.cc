// The chunk browser: the terrain file's two forms, the layout, and every
// terrain-editing message byte for byte (through an installed sender, and
// once through the link to the fake engine).
#include "mapedit/chunkbrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "tests/mapedit/browserfixture.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/fake_engine.h"

namespace {
	std::string header_file(int chunks) {
		std::string s("\xff\xff\xff\xffzorl\0\0", 10);
		for (int i = 0; i < chunks; i++) {
			s += std::string(768, char(i));
		}
		return s;
	}

	struct Sent {
		int   type;
		Bytes payload;
	};
} // namespace

class ChunkBrowser : public Demo_browser_test {
protected:
	void TearDown() override {
		chooser.reset();
		Demo_browser_test::TearDown();
	}

	Chunk_chooser& make(const std::string& file, bool with_sender = true) {
		stream  = std::make_unique<std::istringstream>(file);
		chooser = std::make_unique<Chunk_chooser>(shapes.get(), stream.get(), palette.data(), 400,
		                                          64);
		if (with_sender) {
			chooser->set_sender([this](int type, const unsigned char* data, int len) {
				sent.push_back({type, Bytes(data, data + len)});
				return sender_result;
			});
		}
		host(chooser->get_widget(), 700, 400);
		wait_until([&] { return chooser->get_layout().entry_count() > 0; });
		return *chooser;
	}

	std::unique_ptr<std::istringstream> stream;
	std::unique_ptr<Chunk_chooser>      chooser;
	std::vector<Sent>                   sent;
	int                                 sender_result = 0;
};

TEST_F(ChunkBrowser, TheFileFormsAndTheirCounts) {
	struct Case {
		std::string file;
		int         count, size, header;
	} cases[] = {{header_file(2), 2, 768, 10},
	             {std::string(1000, '\1'), 1, 512, 0},
	             {header_file(2) + std::string(700, '\0'), 2, 768, 10},
	             {std::string(10, '\0'), 0, 512, 0}};
	for (const Case& c : cases) {
		std::istringstream in(c.file);
		Chunk_chooser      b(shapes.get(), &in, palette.data(), 400, 64);
		EXPECT_EQ(b.get_chunk_count(), c.count);
		EXPECT_EQ(b.get_chunk_size(), c.size);
		EXPECT_EQ(b.get_header_size(), c.header);
		// Numbers outside the list (stale group members) read nothing.
		EXPECT_EQ(b.get_chunk(c.count), nullptr);
		EXPECT_EQ(b.get_chunk(-1), nullptr);
	}
	std::istringstream in(header_file(2));
	Chunk_chooser      b(shapes.get(), &in, palette.data(), 400, 64);
	ASSERT_NE(b.get_chunk(1), nullptr);
	EXPECT_EQ(b.get_chunk(1)[767], 1);
}

TEST_F(ChunkBrowser, EntriesAre128WithSpacingTwo) {
	Chunk_chooser& b = make(std::string(512 * 6, '\0'));
	const auto&    e = b.get_layout().entries();
	ASSERT_EQ(e.size(), 6u);
	EXPECT_EQ(e[0].x, 0);
	EXPECT_EQ(e[0].y, 2);
	EXPECT_EQ(e[1].x, 130);
	EXPECT_EQ(e[0].width, 128);
}

// A 512-byte tile 96 0D is shape 406, frame 3, a run-length frame with its
// hot spot one pixel inside the tile's lower-right corner; a 768-byte tile
// names shape and frame in three bytes, a flat frame filling its 8 x 8.
// Tiles naming no frame leave the background.
TEST_F(ChunkBrowser, TilesAreDrawnAsTheirShapesPaintThem) {
	Shape_frame* rle  = shapes->get_shape(406, 3);
	Shape_frame* flat = shapes->get_shape(5, 0);
	ASSERT_TRUE(rle && rle->is_rle());
	ASSERT_TRUE(flat && !flat->is_rle());
	std::string small(512, '\xff'); // shape 1023, frame 63: none
	small[2 * 17] = '\x96', small[2 * 17 + 1] = '\x0d';
	std::string wide = header_file(1);
	for (int t = 0; t < 256; t++) {
		wide[10 + 3 * t] = wide[10 + 3 * t + 1] = '\xff';
	}
	wide[10 + 3 * 18] = 5, wide[10 + 3 * 18 + 1] = 0, wide[10 + 3 * 18 + 2] = 0;
	wide[10 + 3 * 17] = char(406 & 0xff), wide[10 + 3 * 17 + 1] = char(406 >> 8);
	wide[10 + 3 * 17 + 2] = 3;
	struct Case {
		std::string file;
		bool        with_flat;
	} cases[] = {{small, false}, {wide, true}};
	for (const Case& c : cases) {
		std::istringstream in(c.file);
		Chunk_chooser      b(shapes.get(), &in, palette.data(), 400, 64);
		Image_buffer8      got(128, 128), want(128, 128);
		got.fill8(255);
		want.fill8(255);
		b.draw_chunk(&got, 0, 0, 0);
		if (c.with_flat) { // tile 18: column 2, row 1
			flat->paint(&want, 8 + 16, 8 + 8);
		}
		rle->paint(&want, 7 + 8, 7 + 8); // tile 17: column 1, row 1
		int differing = 0, painted = 0;
		for (int y = 0; y < 128; y++) {
			for (int x = 0; x < 128; x++) {
				differing += got.get_pixel8(x, y) != want.get_pixel8(x, y);
				painted += got.get_pixel8(x, y) != 255;
			}
		}
		EXPECT_EQ(differing, 0) << c.file.size();
		EXPECT_GT(painted, c.with_flat ? 64 : 0);
	}
}

// Rows break at the view's width in logical pixels: at 200 % an area of
// about 680 pixels holds two cells a row, the third starting the next
// row 130 lower; at 100 % five.
TEST_F(ChunkBrowser, RowsBreakAtTheLogicalWidth) {
	Chunk_chooser& b = make(std::string(512 * 6, '\0'));
	const int      w = gtk_widget_get_allocated_width(b.get_drawing_area());
	ASSERT_GE(w, 650);
	ASSERT_LT(w, 776);
	EXPECT_EQ(b.get_layout().entries()[4].x, 520);
	studio->zoom_up();
	studio->zoom_up();
	ASSERT_EQ(studio->get_shape_scale(), 4);
	b.reset_layout(true);
	const auto& e = b.get_layout().entries();
	EXPECT_EQ(e[1].x, 130);
	EXPECT_EQ(e[2].x, 0);
	EXPECT_EQ(e[2].y, 132);
	EXPECT_EQ(b.get_layout().rows()[1].y, 130);
}

TEST_F(ChunkBrowser, SelectLocateAndDeleteMessages) {
	Chunk_chooser& b = make(std::string(512 * 8, '\0'));
	b.select(5);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type, 33);
	EXPECT_EQ(sent[0].payload, (Bytes{0x05, 0x00}));
	EXPECT_EQ(b.get_status_text(), "Chunk 5");
	b.locate(false);
	EXPECT_EQ(sent.back().type, 13);
	EXPECT_EQ(sent.back().payload, (Bytes{0x05, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00}));
	const unsigned char found[8] = {5, 0, 100, 0, 200, 0, 0, 1};
	EXPECT_TRUE(b.handle_reply(13, found, 8));
	b.locate(false);
	EXPECT_EQ(sent.back().payload, (Bytes{0x05, 0x00, 0x64, 0x00, 0xc8, 0x00, 0x00}));
	// A short reply is ignored.
	const unsigned char elsewhere[8] = {5, 0, 1, 0, 1, 0, 0, 1};
	EXPECT_TRUE(b.handle_reply(13, elsewhere, 7));
	EXPECT_EQ(b.get_locate_x(), 100);

	// Delete of a chunk in use: the message, no delete.
	b.delete_terrain();
	EXPECT_EQ(sent.back().payload, (Bytes{0x05, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00}));
	const std::size_t before = sent.size();
	b.handle_reply(13, found, 8);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Terrain 5 is still in use");
	EXPECT_EQ(sent.size(), before);
	EXPECT_EQ(b.get_pending_delete(), -1);

	// Not found: the delete goes out.
	b.delete_terrain();
	const unsigned char missing[8] = {5, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
	b.handle_reply(13, missing, 8);
	EXPECT_EQ(sent.back().type, 16);
	EXPECT_EQ(sent.back().payload, (Bytes{0x05, 0x00}));
	const unsigned char deleted[3] = {5, 0, 1};
	b.handle_reply(16, deleted, 2); // short: ignored
	EXPECT_EQ(b.get_chunk_count(), 8);
	b.handle_reply(16, deleted, 3);
	EXPECT_EQ(b.get_chunk_count(), 7);
	EXPECT_EQ(b.get_layout().entry_count(), 7);
	EXPECT_FALSE(b.handle_reply(19, deleted, 3));
}

TEST_F(ChunkBrowser, InsertAndMoveMessagesAndReplies) {
	Chunk_chooser& b = make(std::string(512 * 5, '\0'));
	b.insert_terrain(false);
	EXPECT_EQ(sent.back().type, 15);
	EXPECT_EQ(sent.back().payload, (Bytes{0xfe, 0xff, 0x00}));
	b.insert_terrain(true);
	EXPECT_EQ(sent.back().payload, (Bytes{0xfe, 0xff, 0x01}));
	const unsigned char failed[4] = {0xfe, 0xff, 0, 0};
	b.handle_reply(15, failed, 4);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Terrain insert failed.");
	const unsigned char added[4] = {0xfe, 0xff, 0, 1};
	b.handle_reply(15, added, 3); // short: ignored
	EXPECT_EQ(b.get_chunk_count(), 5);
	b.handle_reply(15, added, 4);
	EXPECT_EQ(b.get_chunk_count(), 6);
	EXPECT_EQ(b.get_layout().entry_count(), 6);

	// Move: chunk 0 up and the last down send nothing.
	b.select(0);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_move_up()));
	sent.clear();
	b.move(true);
	b.select(5);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_move_down()));
	b.move(false);
	ASSERT_EQ(sent.size(), 1u); // only the select
	b.select(3);
	b.move(false);
	EXPECT_EQ(sent.back().type, 14);
	EXPECT_EQ(sent.back().payload, (Bytes{0x03, 0x00}));
	const unsigned char swapped[3] = {3, 0, 1};
	b.handle_reply(14, swapped, 3);
	EXPECT_EQ(b.get_selected_id(), 4);
	EXPECT_EQ(sent.back().type, 33);
	EXPECT_EQ(sent.back().payload, (Bytes{0x04, 0x00}));
	const unsigned char beyond[3] = {5, 0, 1};
	b.handle_reply(14, beyond, 3);
	EXPECT_EQ(b.get_selected_id(), 4);
}

TEST_F(ChunkBrowser, TerrainRepliesAreCheckedBeforeUse) {
	Chunk_chooser&             b = make(std::string(512 * 2, '\x01'));
	std::vector<unsigned char> reply(4 + 512, 7);
	reply[0] = 1, reply[1] = 0, reply[2] = 3, reply[3] = 0;
	b.handle_reply(17, reply.data(), 4 + 511);
	EXPECT_FALSE(b.is_cached(1) && b.get_chunk(1)[0] == 7);
	reply[0] = 3; // chunk 3 of 3
	b.handle_reply(17, reply.data(), int(reply.size()));
	EXPECT_EQ(b.get_chunk_count(), 2);
	reply[0] = 2; // a larger total grows the list at once
	b.handle_reply(17, reply.data(), int(reply.size()));
	EXPECT_EQ(b.get_chunk_count(), 3);
	EXPECT_EQ(b.get_layout().entry_count(), 3);
	EXPECT_EQ(b.get_chunk(2)[0], 7);
	b.terrain_edit_off();
	EXPECT_EQ(b.get_chunk(2)[0], 0); // past the file's end: zero-filled
	EXPECT_EQ(b.get_chunk(1)[0], 1);
}

TEST_F(ChunkBrowser, DragPayloadAndGroupDrop) {
	Chunk_chooser& b = make(std::string(512 * 9, '\0'));
	b.select(7);
	const std::string text = b.drag_payload();
	EXPECT_EQ(text, "file:///U7CHUNKID.7");
	b.drag_begun(nullptr);
	EXPECT_EQ(sent.back().type, 46);
	EXPECT_EQ(sent.back().payload, (Bytes{0x07, 0x00}));
	EXPECT_FALSE(b.dropped({"U7CHUNKID", 8, reinterpret_cast<const unsigned char*>(text.data()),
	                        int(text.size())})); // the file's own browser has no group

	// Dropped into a group browser: only a whole chunk payload is taken.
	Shape_group_file groups("u7chunks.grp");
	Shape_group      grp("g", &groups);
	grp.add(1);
	std::istringstream in(std::string(512 * 9, '\0'));
	Chunk_chooser      g(shapes.get(), &in, palette.data(), 400, 64, &grp);
	const auto*        bytes     = reinterpret_cast<const unsigned char*>(text.data());
	const std::string  shape     = "file:///U7SHAPEID.0.7.0";
	const Drop_data    refused[] = {{"U7CHUNKID", 16, bytes, int(text.size())},
	                                {"U7SHAPEID", 8, bytes, int(text.size())},
	                                {"U7CHUNKID", 8,
	                                 reinterpret_cast<const unsigned char*>(shape.data()),
	                                 int(shape.size())},
	                                {"U7CHUNKID", 8, bytes, 0}};
	for (const Drop_data& d : refused) {
		EXPECT_FALSE(g.dropped(d));
	}
	EXPECT_EQ(grp.size(), 1);
	EXPECT_TRUE(g.dropped({"UTF8_STRING", 8, bytes, int(text.size())}));
	ASSERT_EQ(grp.size(), 2);
	EXPECT_EQ(grp[1], 7);
	EXPECT_EQ(g.get_layout().entry_count(), 2);
	EXPECT_TRUE(groups.is_modified());
}

// Through the link: selecting tells the engine, a missing chunk is asked
// for with message 17 and a wrong-length answer leaves the file's copy.
TEST_F(ChunkBrowser, ThroughTheFakeEngine) {
	make_directory(home.file("gamedat").c_str(), 0755, true);
	add_system_path("<GAMEDAT>", home.file("gamedat"));
	Studio_test_access::open_game(*studio, 0, -1, "ASCII");
	Fake_engine engine(home.file("gamedat/zorelserver"));
	ASSERT_TRUE(studio->connect_to_server());
	Chunk_chooser&    b    = make(std::string(512 * 6, '\x02'), false);
	const std::size_t from = engine.frame_count();
	b.select(5);
	auto frame = engine.wait_for_type(33, from, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_EQ(frame->payload, (Bytes{0x05, 0x00}));
	b.terrain_edit_off();
	frame = engine.wait_for_type(17, from, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_EQ(frame->payload, (Bytes{0x00, 0x00}));
	EXPECT_EQ(b.get_chunk(0)[0], 2);

	// The engine's chunks replace the file's, but a reply of the wrong
	// length is refused and the file's copy shown.
	engine.reply_by(17, [](const Bytes& request) {
		Bytes reply(4 + 512, 9);
		reply[0] = request[0], reply[1] = request[1], reply[2] = 6, reply[3] = 0;
		if (request[0] == 3) {
			reply.pop_back();
		}
		return Engine_reply{Fake_engine::frame(17, reply)};
	});
	std::string printed;
	{
		Fd_capture out(1);
		b.terrain_edit_off();
		printed = out.text();
	}
	EXPECT_EQ(count_of(printed, "Set_chunk:  Wrong data length\n"), 1u);
	EXPECT_EQ(b.get_chunk(3)[0], 2);
	EXPECT_EQ(b.get_chunk(2)[0], 9);
	EXPECT_EQ(b.get_chunk(4)[0], 9);

	// A reply announcing more chunks lays the list out again in the middle
	// of a render, which starts over on the new layout.
	engine.reply_by(17, [](const Bytes& request) {
		Bytes reply(4 + 512, 5);
		reply[0] = request[0], reply[1] = request[1], reply[2] = 8, reply[3] = 0;
		return Engine_reply{Fake_engine::frame(17, reply)};
	});
	b.terrain_edit_off();
	EXPECT_EQ(b.get_chunk_count(), 8);
	EXPECT_EQ(b.get_layout().entry_count(), 8);
	EXPECT_TRUE(b.is_cached(7));
	EXPECT_EQ(b.get_chunk(7)[0], 5);
	studio->disconnect_from_server();
}

// A group browser never reorders the file under its group; a selection
// past a shrunk list is cleared; a short swap reply changes nothing.
TEST_F(ChunkBrowser, GroupsDoNotMoveAndShrinkingClearsTheSelection) {
	Shape_group_file groups("u7chunks.grp");
	Shape_group      grp("g", &groups);
	grp.add(1);
	grp.add(40); // stale: no such chunk, an empty cell
	stream = std::make_unique<std::istringstream>(std::string(512 * 4, '\0'));
	Chunk_chooser g(shapes.get(), stream.get(), palette.data(), 400, 64, &grp);
	g.set_sender([this](int type, const unsigned char* data, int len) {
		sent.push_back({type, Bytes(data, data + len)});
		return 0;
	});
	g.reset_layout(false);
	g.select(0);
	g.move(false);
	EXPECT_EQ(sent.back().type, 33);
	EXPECT_EQ(g.get_move_down(), nullptr); // no Move arrows at all
	EXPECT_EQ(g.get_chunk(40), nullptr);

	Chunk_chooser& b = make(std::string(512 * 3, '\0'));
	b.select(2);
	const unsigned char swap_short[3] = {1, 0, 1};
	b.handle_reply(14, swap_short, 2);
	EXPECT_EQ(b.get_selected_id(), 2);
	const unsigned char deleted[3] = {2, 0, 1};
	b.handle_reply(16, deleted, 3);
	EXPECT_EQ(b.get_selected(), -1);
}

// On the opened demo game: a delete, an insert after a chunk and a swap
// renumber the terrain file's groups, and Save > Groups writes them so.
class ChunkGroupsInAGame : public Studio_test {};

TEST_F(ChunkGroupsInAGame, TerrainRepliesRenumberTheSavedGroups) {
	write_demo_game_config();
	start();
	ASSERT_TRUE(studio->game_is_open());
	Shape_file_info* chunks = studio->get_shape_file_info("u7chunks");
	ASSERT_NE(chunks, nullptr);
	Shape_group_file* groups = chunks->get_groups();
	groups->insert(-1, std::make_unique<Shape_group>("ground", groups));
	Shape_group& grp = *groups->get(groups->size() - 1);
	for (int m : {2, 5, 9, 6}) {
		grp.add(m);
	}
	std::unique_ptr<Object_browser> made(chunks->create_browser(
	        studio->get_shapes_file(), studio->get_palette().data(), nullptr));
	auto*                           b = dynamic_cast<Chunk_chooser*>(made.get());
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_chunk_size(), 768); // the demo's terrain has the header
	EXPECT_EQ(b->get_chunk_count(), 64);
	std::vector<Sent> sent;
	b->set_sender([&](int type, const unsigned char* data, int len) {
		sent.push_back({type, Bytes(data, data + len)});
		return 0;
	});
	b->reset_layout(false);
	b->select(5);
	b->delete_terrain();
	const unsigned char missing[8] = {5, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
	b->handle_reply(13, missing, 8);
	ASSERT_EQ(sent.back().type, 16);
	EXPECT_EQ(sent.back().payload, (Bytes{0x05, 0x00}));
	struct Step {
		int                        type;
		std::vector<unsigned char> reply;
		std::vector<int>           members;
	} steps[] = {{16, {5, 0, 1}, {2, 8, 5}},    // 5 leaves, the greater shrink
	             {15, {2, 0, 0, 1}, {2, 9, 6}}, // a chunk after 2: the greater grow
	             {14, {5, 0, 1}, {2, 9, 5}}};   // 5 and 6 exchange
	for (const Step& s : steps) {
		b->handle_reply(s.type, s.reply.data(), int(s.reply.size()));
		std::vector<int> now;
		for (int i = 0; i < grp.size(); i++) {
			now.push_back(grp[i]);
		}
		EXPECT_EQ(now, s.members) << "reply " << s.type;
	}
	EXPECT_EQ(b->get_chunk_count(), 64);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("save_groups1")));
	Shape_group_file saved("u7chunks.grp");
	const int        at = saved.find("ground");
	ASSERT_GE(at, 0);
	std::vector<int> members;
	for (int i = 0; i < saved.get(at)->size(); i++) {
		members.push_back((*saved.get(at))[i]);
	}
	EXPECT_EQ(members, (std::vector<int>{2, 9, 5}));
}
