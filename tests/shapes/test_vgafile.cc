#include "shapes/vgafile.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "files/U7fileman.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "shape_fixtures.h"
#include "tests/support/testsupport.h"

using fixtures::flex_of;
using fixtures::rle_shape_entry;

namespace {

	std::string flat_shape_entry(int n, int base) {
		Shape shape;
		for (int i = 0; i < n; i++) {
			shape.add_frame(fixtures::flat_frame(static_cast<std::uint8_t>(base + i)), i);
		}
		OBufferDataSource out;
		shape.write(out);
		return out.get_buffer();
	}

	std::string shape_bytes(const Shape& shape) {
		OBufferDataSource out;
		shape.write(out);
		return out.get_buffer();
	}

	// A static folder and a patch folder under <PATCH>.
	class Shape_files : public ::testing::Test {
	protected:
		void SetUp() override {
			make_directory(tmp.file("patch").c_str());
			add_system_path("<PATCH>", tmp.file("patch"));
			U7file_manager::get_ptr()->reset();
		}
		void TearDown() override {
			clear_system_path("<PATCH>");
			U7file_manager::get_ptr()->reset();
		}
		std::string stat(const std::string& name) const { return tmp.file(name); }
		std::string patch(const std::string& name) const { return "<PATCH>/" + name; }
		void        write_patch(const std::string& name, const std::string& bytes) const {
			       write_whole_file(tmp.file("patch/" + name), bytes);
		}

		Temp_dir tmp;
	};

} // namespace

TEST_F(Shape_files, patch_layers_over_static) {
	// Static: 4 shapes. Patch: 6 shapes, shape 1 replaced, shape 2 left
	// empty (the static copy shows), shapes 4 and 5 only in the patch.
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(1, 10), rle_shape_entry(2, 20),
	                                              rle_shape_entry(3, 30), rle_shape_entry(1, 40)}));
	write_patch("shapes.vga", flex_of({"", rle_shape_entry(2, 120), "", "", rle_shape_entry(1, 140),
	                                   rle_shape_entry(4, 150)}));
	Vga_file file(stat("shapes.vga").c_str(), SF_SHAPES_VGA, patch("shapes.vga").c_str());
	EXPECT_TRUE(file.is_flex());
	EXPECT_EQ(file.get_drag_type(), SF_SHAPES_VGA);
	ASSERT_EQ(file.get_num_shapes(), 6);

	struct Expect {
		int  shape, frames, first_colour;
		bool from_patch;
	};
	for (const Expect& e :
	     {Expect{0, 1, 10, false}, Expect{1, 2, 120, true}, Expect{2, 3, 30, false},
	      Expect{4, 1, 140, true}, Expect{5, 4, 150, true}}) {
		Shape_frame* frame = file.get_shape(e.shape, 0);
		ASSERT_NE(frame, nullptr) << e.shape;
		EXPECT_EQ(frame->get_first_pixel(-1), -1); // Hot spot at bottom right.
		Image_buffer8 buf(8, 8);
		buf.fill8(0);
		frame->paint(&buf, 4, 4);
		EXPECT_EQ(buf.get_pixel8(4, 4), e.first_colour) << e.shape;
		EXPECT_EQ(file.get_num_frames(e.shape), e.frames) << e.shape;
		Shape* shape = file.get_shape_all_frames(e.shape);
		EXPECT_EQ(shape->get_from_patch(), e.from_patch) << e.shape;
		// The same frame on every later call.
		EXPECT_EQ(file.get_shape(e.shape, 0), frame);
	}
	// Shape 3: the patch's 0-length entry and a static 1-frame shape.
	EXPECT_NE(file.get_shape(3, 0), nullptr);
	EXPECT_EQ(file.get_shape(6, 0), nullptr);
	EXPECT_EQ(file.get_shape(-1, 0), nullptr);
	EXPECT_EQ(file.get_shape(0, -1), nullptr);
	EXPECT_EQ(file.get_shape(0, 1), nullptr);
}

TEST_F(Shape_files, missing_files_throw_with_the_expanded_path) {
	try {
		Vga_file file(patch("nothing.vga").c_str());
		FAIL();
	} catch (const file_open_exception& e) {
		EXPECT_EQ(std::string(e.what()),
		          "Error opening file " + tmp.file("patch") + "/nothing.vga");
	}
	// Only the patch copy present: the file opens, but load() tells that
	// the first path is missing.
	write_patch("gumps.vga", flex_of({rle_shape_entry(1, 5)}));
	Vga_file file;
	EXPECT_FALSE(file.load(stat("gumps.vga").c_str(), patch("gumps.vga").c_str()));
	EXPECT_EQ(file.get_num_shapes(), 1);
	EXPECT_NE(file.get_shape(0, 0), nullptr);
}

TEST_F(Shape_files, a_count_beyond_the_file_gives_fewer_shapes) {
	std::string bytes = flex_of({rle_shape_entry(1, 10), rle_shape_entry(1, 20)});
	// Claim four billion entries: the table of the file holds far fewer.
	bytes[84] = bytes[85] = bytes[86] = bytes[87] = '\xff';
	write_whole_file(stat("big.vga"), bytes);
	Cerr_capture err;
	Vga_file     file(stat("big.vga").c_str());
	const int    room = static_cast<int>((bytes.size() - 128) / 8);
	EXPECT_EQ(file.get_num_shapes(), room);
	EXPECT_FALSE(err.text.str().empty());
	ASSERT_NE(file.get_shape(1, 0), nullptr);
	// Entries read from the data are not the table's: they are refused.
	for (int i = 2; i < room; i++) {
		Shape_frame* frame = file.get_shape(i, 0);
		EXPECT_TRUE(frame == nullptr || frame->is_empty()) << i;
	}
}

// An entry that points past its file holds nothing to trust: no frames,
// no message, and no shape made until one is asked for, which can then be
// edited.
TEST_F(Shape_files, an_entry_past_the_file_is_a_shape_without_frames) {
	std::string bytes = flex_of({rle_shape_entry(1, 10), rle_shape_entry(1, 20), ""});
	const auto  put32 = [&](std::size_t at, std::uint32_t v) {
		 for (int i = 0; i < 4; i++) {
			 bytes[at + i] = static_cast<char>(v >> (8 * i));
		 }
	};
	put32(128 + 8 * 2, static_cast<std::uint32_t>(bytes.size()) - 50);
	put32(128 + 8 * 2 + 4, 100);
	write_whole_file(stat("damaged.vga"), bytes);
	Cerr_capture err;
	Vga_file     file(stat("damaged.vga").c_str());
	ASSERT_EQ(file.get_num_shapes(), 3);
	EXPECT_EQ(file.get_shape(2, 0), nullptr);
	EXPECT_EQ(file.get_num_frames(2), 0);
	Shape* past = file.get_shape_all_frames(2);
	ASSERT_NE(past, nullptr);
	EXPECT_EQ(past->get_num_frames(), 0);
	EXPECT_EQ(file.get_shape(2, 0), nullptr);
	past->add_frame(fixtures::flat_frame(3), 0);
	EXPECT_NE(file.get_shape(2, 0), nullptr);
	EXPECT_EQ(err.text.str(), "");
}

TEST_F(Shape_files, a_file_without_shapes_answers_null) {
	write_whole_file(stat("empty.vga"), flex_of({}));
	Vga_file file(stat("empty.vga").c_str());
	EXPECT_EQ(file.get_num_shapes(), 0);
	EXPECT_EQ(file.get_shape(0, 0), nullptr);
	EXPECT_EQ(file.get_shape_all_frames(0), nullptr);
	EXPECT_EQ(file.get_num_frames(0), 0);
	// New shapes can still be made in it.
	EXPECT_NE(file.new_shape(3), nullptr);
	EXPECT_EQ(file.get_num_shapes(), 4);
}

TEST_F(Shape_files, mirrors_and_flat_frame_numbers) {
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(10, 1), rle_shape_entry(40, 1),
	                                              flat_shape_entry(3, 50)}));
	Vga_file     file(stat("shapes.vga").c_str());
	Shape_frame* f3 = file.get_shape(0, 3);
	ASSERT_NE(f3, nullptr);
	Shape_frame* m = file.get_shape(0, 35);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->get_width(), f3->get_height());
	EXPECT_EQ(m->get_height(), f3->get_width());
	EXPECT_EQ(file.get_shape(0, 35), m); // Kept in slot 35.
	EXPECT_EQ(file.get_num_frames(0), 10);
	EXPECT_EQ(file.get_shape(0, 20), nullptr);
	// With 40 frames, frame 35 is a frame of its own.
	Shape_frame* real = file.get_shape(1, 35);
	ASSERT_NE(real, nullptr);
	EXPECT_EQ(real->get_width(), 2 + 35);
	// Frame 99 names the mirror slot 35 too, which here is a frame of the
	// shape: it must stay, or the shape would be saved with a mirror in it.
	EXPECT_EQ(file.get_shape(1, 99), nullptr);
	EXPECT_EQ(file.get_shape(1, 35), real);
	EXPECT_EQ(file.get_shape_all_frames(1)->get_frame(35), real);
	EXPECT_EQ(real->get_width(), 2 + 35);
	// Flat frames are numbered modulo 32, and stay the same object.
	Shape_frame* flat1 = file.get_shape(2, 1);
	ASSERT_NE(flat1, nullptr);
	EXPECT_FALSE(flat1->is_rle());
	EXPECT_EQ(flat1->get_first_pixel(0), 51);
	EXPECT_EQ(file.get_shape(2, 33), flat1);
	EXPECT_EQ(file.get_shape(2, 1), flat1);
	EXPECT_EQ(file.get_shape(2, 3), nullptr);
}

TEST_F(Shape_files, frame_edits_drop_cached_mirrors) {
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(4, 1)}));
	Vga_file file(stat("shapes.vga").c_str());
	Shape*   shape = file.get_shape_all_frames(0);
	ASSERT_EQ(shape->get_num_frames(), 4);
	auto mirror_width = [&]() {
		Shape_frame* m = file.get_shape(0, 32 + 1);
		return m ? m->get_width() : -1;
	};
	EXPECT_EQ(mirror_width(), 3); // Frame 1 is 3 wide, 3 tall.

	shape->set_frame(fixtures::solid_frame(5, 7, 9), 1);
	EXPECT_TRUE(shape->get_modified());
	EXPECT_EQ(mirror_width(), 7);

	shape->add_frame(fixtures::solid_frame(6, 2, 9), 1);
	EXPECT_EQ(shape->get_num_frames(), 5);
	EXPECT_EQ(mirror_width(), 2);

	shape->del_frame(1);
	EXPECT_EQ(mirror_width(), 7);

	// Growing the shape must not turn the cached mirror into a frame.
	shape->resize(40);
	EXPECT_EQ(shape->get_frame(33), nullptr);
	shape->resize(2);
	EXPECT_EQ(shape->get_num_frames(), 2);
	EXPECT_EQ(mirror_width(), 7);
}

TEST_F(Shape_files, single_shape_file) {
	Shape shape;
	for (int i = 0; i < 3; i++) {
		shape.add_frame(fixtures::pattern_frame(4 + i, 3, i), i);
	}
	write_whole_file(stat("face.shp"), shape_bytes(shape));
	Vga_file file(stat("face.shp").c_str(), SF_FACES_VGA);
	EXPECT_FALSE(file.is_flex());
	EXPECT_EQ(file.get_num_shapes(), 1);
	EXPECT_EQ(file.get_num_frames(0), 3);
	ASSERT_NE(file.get_shape(0, 2), nullptr);
	EXPECT_EQ(file.get_shape(0, 2)->get_width(), 6);
	EXPECT_EQ(file.get_shape(0, 3), nullptr);
	Shape_frame* m = file.get_shape(0, 34);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->get_height(), 6);
	EXPECT_EQ(file.new_shape(1), nullptr);
	EXPECT_TRUE(file.load(stat("face.shp").c_str()));

	Shape_file loaded(stat("face.shp").c_str());
	EXPECT_EQ(loaded.get_num_frames(), 3);
	EXPECT_EQ(shape_bytes(loaded), shape_bytes(shape));

	// A bare shape of flat tiles numbers its frames modulo 32 too.
	write_whole_file(stat("tile.shp"), flat_shape_entry(3, 50));
	Vga_file tiles(stat("tile.shp").c_str());
	EXPECT_FALSE(tiles.is_flex());
	ASSERT_NE(tiles.get_shape(0, 1), nullptr);
	EXPECT_EQ(tiles.get_shape(0, 33), tiles.get_shape(0, 1));
	EXPECT_EQ(tiles.get_shape(0, 35), nullptr);
}

TEST_F(Shape_files, new_shape_limits) {
	std::vector<std::string> entries(1024, rle_shape_entry(1, 3));
	write_whole_file(stat("shapes.vga"), flex_of(entries));
	Vga_file file(stat("shapes.vga").c_str());
	EXPECT_EQ(file.get_num_shapes(), 1024);
	EXPECT_EQ(file.new_shape(2048), nullptr);
	EXPECT_EQ(file.new_shape(-1), nullptr);
	Shape* keep = file.get_shape_all_frames(5);
	Shape* made = file.new_shape(2047);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(file.get_num_shapes(), 2048);
	EXPECT_FALSE(made->get_modified());
	EXPECT_EQ(made->get_num_frames(), 0);
	EXPECT_EQ(file.get_shape_all_frames(5), keep); // Shapes do not move.
	Shape* reused = file.new_shape(5);
	EXPECT_EQ(reused, keep);
	EXPECT_TRUE(reused->get_modified());
	EXPECT_EQ(reused->get_num_frames(), 0);
}

TEST(Shape, write_and_read_back) {
	Shape shape;
	for (int i = 0; i < 5; i++) {
		shape.add_frame(fixtures::pattern_frame(3 + 7 * i, 2 + i, i), i);
	}
	const std::string bytes = shape_bytes(shape);
	// The stored total size is the shape's RLE size.
	const std::uint32_t stored = static_cast<std::uint8_t>(bytes[0]) |
	                             static_cast<std::uint8_t>(bytes[1]) << 8 |
	                             static_cast<std::uint8_t>(bytes[2]) << 16;
	EXPECT_EQ(stored, bytes.size());
	EXPECT_EQ(static_cast<int>(stored), shape.get_size());
	OBufferDataSource rle;
	shape.write_rle(rle);
	EXPECT_EQ(rle.get_buffer(), bytes);

	IBufferDataView in(bytes.data(), bytes.size());
	Shape_file      back(&in);
	ASSERT_EQ(back.get_num_frames(), 5);
	EXPECT_FALSE(back.get_modified());
	EXPECT_EQ(shape_bytes(back), bytes);

	// Flat shapes: 64 bytes per frame and no header.
	const std::string flat = flat_shape_entry(3, 7);
	EXPECT_EQ(flat.size(), 3u * 64);
	IBufferDataView in2(flat.data(), flat.size());
	Shape_file      tiles(&in2);
	EXPECT_EQ(tiles.get_num_frames(), 3);
	EXPECT_EQ(shape_bytes(tiles), flat);
}

TEST(Shape, store_frame_refuses_missing_slots) {
	Shape        shape(2);
	auto         frame = fixtures::solid_frame(2, 2, 1);
	Cerr_capture err;
	EXPECT_EQ(shape.store_frame(frame, 2), nullptr);
	EXPECT_EQ(shape.store_frame(frame, -1), nullptr);
	EXPECT_EQ(err.text.str(), "Shape::store_frame:  framenum >= frames.size() (2 >= 2)\n"
	                          "Shape::store_frame:  framenum < 0 (-1)\n");
	ASSERT_NE(frame, nullptr); // Still the caller's.
	Shape_frame* stored = shape.store_frame(frame, 1);
	EXPECT_NE(stored, nullptr);
	EXPECT_EQ(stored, shape.get_frame(1));
	EXPECT_FALSE(shape.get_modified());
}

TEST(ShapeDeathTest, frame_edits_outside_the_shape_end_the_program) {
	Shape shape;
	shape.add_frame(fixtures::solid_frame(2, 2, 1), 0);
	shape.add_frame(fixtures::solid_frame(2, 2, 1), 1); // At num_frames: appends.
	EXPECT_EQ(shape.get_num_frames(), 2);
	EXPECT_DEATH(shape.add_frame(fixtures::solid_frame(2, 2, 1), 3),
	             "framenum >= 0 && static_cast<unsigned>\\(framenum\\) <= num_frames");
	EXPECT_DEATH(shape.del_frame(2),
	             "framenum >= 0 && static_cast<unsigned>\\(framenum\\) < num_frames");
	EXPECT_DEATH(shape.set_frame(fixtures::solid_frame(2, 2, 1), -1), "framenum >= 0");
}

TEST_F(Shape_files, write_shape_file_keeps_only_changed_shapes) {
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(1, 10), rle_shape_entry(2, 20),
	                                              rle_shape_entry(1, 30)}));
	{
		Vga_file file(stat("shapes.vga").c_str(), SF_SHAPES_VGA, patch("shapes.vga").c_str());
		std::vector<Shape*> shapes;
		for (int i = 0; i < file.get_num_shapes(); i++) {
			shapes.push_back(file.get_shape_all_frames(i));
		}
		shapes[1]->set_frame(fixtures::solid_frame(4, 4, 99), 0);
		Shape* added = file.new_shape(3);
		added->add_frame(fixtures::solid_frame(3, 3, 77), 0);
		added->set_modified();
		shapes.push_back(added);
		write_shape_file(patch("shapes.vga").c_str(), shapes.data(),
		                 static_cast<int>(shapes.size()), false);
	}
	const std::string written = read_whole_file(tmp.file("patch/shapes.vga"));
	ASSERT_GT(written.size(), 128u);
	EXPECT_EQ(written.substr(0, 22), "Written by ZorelStudio");
	EXPECT_EQ(written[84], 4);
	// Entries 0 and 2 stay empty: offset and length 0 after finish_object
	// is {offset, 0}; their length is what matters to the readers.
	auto entry_len = [&](int i) {
		const std::size_t p = 128 + 8 * i + 4;
		return static_cast<std::uint8_t>(written[p]) | static_cast<std::uint8_t>(written[p + 1])
		                                                       << 8;
	};
	EXPECT_EQ(entry_len(0), 0);
	EXPECT_NE(entry_len(1), 0);
	EXPECT_EQ(entry_len(2), 0);
	EXPECT_NE(entry_len(3), 0);

	U7file_manager::get_ptr()->reset();
	Vga_file again(stat("shapes.vga").c_str(), SF_SHAPES_VGA, patch("shapes.vga").c_str());
	ASSERT_EQ(again.get_num_shapes(), 4);
	EXPECT_EQ(again.get_shape(0, 0)->get_width(), 2);
	EXPECT_EQ(again.get_shape(1, 0)->get_width(), 4);
	EXPECT_EQ(again.get_num_frames(1), 2);
	EXPECT_EQ(again.get_shape(3, 0)->get_width(), 3);
	EXPECT_TRUE(again.get_shape_all_frames(1)->get_from_patch());
	EXPECT_FALSE(again.get_shape_all_frames(2)->get_from_patch());

	// A one-shape file is the bare shape; count 0 gives an empty file.
	Shape  single(fixtures::solid_frame(2, 5, 3));
	Shape* list[] = {&single};
	write_shape_file(patch("one.shp").c_str(), list, 1, true);
	EXPECT_EQ(read_whole_file(tmp.file("patch/one.shp")), shape_bytes(single));
	write_shape_file(patch("none.shp").c_str(), list, 0, true);
	EXPECT_TRUE(path_exists(tmp.file("patch/none.shp")));
	EXPECT_EQ(read_whole_file(tmp.file("patch/none.shp")), "");
	// A path that cannot be opened throws and writes nothing.
	EXPECT_THROW(write_shape_file((tmp.file("no/such/dir") + "/x.vga").c_str(), list, 1, false),
	             file_exception);
}

// A shape whose frames were all deleted, or that new_shape emptied, stays
// empty: reading it again must not bring the archive's frames back, and
// saving writes it without frames. A trimmed shape keeps its one frame.
TEST_F(Shape_files, emptied_shapes_stay_empty) {
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(5, 10), rle_shape_entry(3, 20),
	                                              rle_shape_entry(5, 30)}));
	Vga_file file(stat("shapes.vga").c_str(), SF_SHAPES_VGA);
	Shape*   deleted = file.get_shape_all_frames(0);
	ASSERT_EQ(deleted->get_num_frames(), 5);
	while (deleted->get_num_frames() > 0) {
		deleted->del_frame(0);
	}
	EXPECT_EQ(file.get_shape(0, 0), nullptr);
	EXPECT_EQ(file.get_shape_all_frames(0)->get_num_frames(), 0);
	Shape* emptied = file.new_shape(1); // never read before
	EXPECT_EQ(file.get_shape(1, 0), nullptr);
	EXPECT_EQ(file.get_num_frames(1), 0);
	Shape* trimmed = file.get_shape_all_frames(2);
	trimmed->resize(1);
	EXPECT_EQ(file.get_shape_all_frames(2)->get_num_frames(), 1);

	Shape* list[] = {deleted, emptied, trimmed};
	write_shape_file(patch("one.shp").c_str(), &trimmed, 1, true);
	EXPECT_EQ(Shape_file(patch("one.shp").c_str()).get_num_frames(), 1);
	write_shape_file(patch("shapes.vga").c_str(), list, 3, false);
	U7file_manager::get_ptr()->reset();
	Vga_file again(patch("shapes.vga").c_str(), SF_SHAPES_VGA);
	for (int i = 0; i < 3; i++) {
		again.get_shape(i, 0);
	}
	EXPECT_EQ(again.get_num_frames(0), 0);
	EXPECT_EQ(again.get_num_frames(1), 0);
	EXPECT_EQ(again.get_num_frames(2), 1);
}

TEST_F(Shape_files, nested_source_from_an_archive_object) {
	const std::string inner = flex_of({rle_shape_entry(2, 60)});
	write_whole_file(stat("outer.flx"), flex_of({"x", inner}));
	std::vector<File_locator> locs = {File_locator(stat("outer.flx"), 1)};
	Vga_file                  file(locs, SF_FONTS_VGA);
	EXPECT_EQ(file.get_num_shapes(), 1);
	EXPECT_EQ(file.get_num_frames(0), 0);
	ASSERT_NE(file.get_shape(0, 1), nullptr);
	EXPECT_EQ(file.get_num_frames(0), 2);
	EXPECT_FALSE(file.get_shape_all_frames(0)->get_from_patch());
}

TEST(Vga_file_services, usecode_lookup_is_a_stub) {
	EXPECT_EQ(find_usecode_function("%Bootes/"), -1);
	EXPECT_EQ(find_usecode_function(""), -1);
}

TEST_F(Shape_files, imported_shapes_come_from_their_own_file) {
	write_whole_file(stat("shapes.vga"), flex_of({rle_shape_entry(1, 10), rle_shape_entry(1, 20)}));
	write_whole_file(stat("extra.vga"), flex_of({rle_shape_entry(3, 70), rle_shape_entry(2, 80)}));
	Vga_file file(stat("shapes.vga").c_str());
	EXPECT_FALSE(file.is_shape_imported(1));
	ASSERT_TRUE(file.load_imports(File_locator(stat("extra.vga")), {{1, 1}, {5, 0}}));
	EXPECT_TRUE(file.is_shape_imported(5));
	Image_buffer8 buf(8, 8);
	buf.fill8(0);
	ASSERT_NE(file.get_shape(1, 0), nullptr);
	file.get_shape(1, 0)->paint(&buf, 4, 4);
	EXPECT_EQ(buf.get_pixel8(4, 4), 80);
	EXPECT_EQ(file.get_num_frames(1), 2);
	ASSERT_NE(file.get_shape_all_frames(5), nullptr);
	EXPECT_EQ(file.get_num_frames(5), 3);
	EXPECT_EQ(file.get_shape(0, 0)->get_width(), 2); // Not imported.
	// A file that does not open leaves the shapes without frames.
	EXPECT_FALSE(file.load_imports(File_locator(stat("missing.vga")), {{1, 1}}));
	EXPECT_EQ(file.get_shape(1, 0), nullptr);
	EXPECT_EQ(file.get_num_frames(1), 0);
	Imported_shape_data data;
	ASSERT_TRUE(file.get_imported_shape_data(1, data));
	EXPECT_EQ(data.shape_index, -1);
	file.reset_imports();
	EXPECT_NE(file.get_shape(1, 0), nullptr);
}

TEST_F(Shape_files, an_existing_empty_file_is_one_shape_without_frames) {
	write_whole_file(stat("empty.shp"), "");
	Cerr_capture cerr;
	Vga_file     file(stat("empty.shp").c_str(), SF_FACES_VGA);
	EXPECT_FALSE(file.is_flex());
	EXPECT_EQ(file.get_num_shapes(), 1);
	EXPECT_EQ(file.get_num_frames(0), 0);
	EXPECT_EQ(file.get_shape(0, 0), nullptr);
	EXPECT_TRUE(file.load(stat("empty.shp").c_str()));
	EXPECT_NE(cerr.text.str().find("Shape::store_frame:  framenum >= frames.size() (0 >= 0)"),
	          std::string::npos);
	// As the older copy under a patch, and as a stand-alone shape.
	Shape_file shape(stat("empty.shp").c_str());
	EXPECT_EQ(shape.get_num_frames(), 0);
	EXPECT_THROW(Vga_file(stat("missing.shp").c_str()), file_open_exception);
}

// Frames read from a file refer to the file's bytes: none of the ways a
// file is used again may change them or leave a frame pointing at freed
// bytes (the sanitizer build catches the latter).
TEST_F(Shape_files, frames_sharing_file_bytes_are_never_written_through) {
	const std::string path = stat("shapes.vga");
	write_whole_file(path, flex_of({rle_shape_entry(3, 10), rle_shape_entry(2, 40)}));
	Vga_file file(path.c_str());
	Shape*   shp = file.get_shape_all_frames(0);
	ASSERT_NE(shp, nullptr);
	const std::string before = shape_bytes(*shp);

	// Editing a frame gives it bytes of its own: reading the same frame
	// again from the file gives the stored one.
	Shape kept = std::move(*shp);
	kept.get_frame(1)->set_offset(1, 1);
	const std::string edited = shape_bytes(kept);
	EXPECT_NE(edited, before);
	Vga_file fresh(path.c_str());
	EXPECT_EQ(shape_bytes(*fresh.get_shape_all_frames(0)), before);
	file.new_shape(0); // Emptied: it stays so, the file's frames are not read again.
	EXPECT_EQ(file.get_shape_all_frames(0)->get_num_frames(), 0);

	// Reloading, then writing the file over from the kept frames, and
	// reverting: the kept frames stay whole throughout.
	Shape other = std::move(*file.get_shape_all_frames(1));
	file.load(path.c_str());
	Shape* shapes[] = {&kept, &other};
	kept.set_modified(true);
	other.set_modified(true);
	write_shape_file(path.c_str(), shapes, 2, false);
	file.load(path.c_str());
	EXPECT_EQ(shape_bytes(*file.get_shape_all_frames(0)), edited);
	EXPECT_EQ(shape_bytes(*file.get_shape_all_frames(1)), shape_bytes(other));
	EXPECT_EQ(shape_bytes(kept), edited);
	Image_buffer8 buf(8, 8);
	buf.fill8(0);
	other.get_frame(1)->paint(&buf, 4, 4);
	EXPECT_EQ(buf.get_pixel8(4, 4), 41);
}
