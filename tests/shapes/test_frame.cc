#include "shapes/vgafile.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "imaging/ibuf8.h"
#include "shape_fixtures.h"
#include "tests/support/testsupport.h"

using fixtures::bytes;

namespace {

	std::string encode(const std::vector<std::uint8_t>& pix, int w, int h, int xoff = 0,
	                   int yoff = 0) {
		int  len  = 0;
		auto data = Shape_frame::encode_rle(pix.data(), w, h, xoff, yoff, len);
		return std::string(reinterpret_cast<const char*>(data.get()), len);
	}

	// The frame painted with its hot spot at (xoff, yoff) of a w x h buffer
	// cleared to 255.
	std::vector<std::uint8_t> painted(const Shape_frame& frame, int w, int h, int x, int y) {
		Image_buffer8 buf(w, h);
		buf.fill8(255);
		frame.paint(&buf, x, y);
		return std::vector<std::uint8_t>(buf.get_bits(), buf.get_bits() + w * h);
	}

	std::string frame_entry(const Shape_frame& frame) {
		OBufferDataSource out;
		frame.write_rle(out);
		return out.get_buffer();
	}

} // namespace

TEST(Shape_frame_encoder, exact_bytes_of_small_rectangles) {
	std::vector<std::uint8_t> differing(300);
	std::string               differing_line = bytes({0x58, 0x02, 0, 0, 0, 0});
	for (int i = 0; i < 300; i++) {
		differing[i] = static_cast<std::uint8_t>(i % 200);
		differing_line += static_cast<char>(differing[i]);
	}
	differing_line += bytes({0, 0});
	// 130 differing pixels then a pair: raw pieces of 127 and 3, a run.
	std::vector<std::uint8_t> mixed(132);
	std::string mixed_line = bytes({(132 << 1 | 1) & 0xff, (132 << 1 | 1) >> 8, 0, 0, 0, 0});
	mixed_line += static_cast<char>(127 << 1);
	for (int i = 0; i < 130; i++) {
		mixed[i] = static_cast<std::uint8_t>(i);
		if (i == 127) {
			mixed_line += static_cast<char>(3 << 1);
		}
		mixed_line += static_cast<char>(i);
	}
	mixed[130] = mixed[131] = 200;
	mixed_line += bytes({5, 200, 0, 0});

	struct Case {
		const char*               name;
		std::vector<std::uint8_t> pixels;
		int                       w, h, xoff, yoff;
		std::string               expected;
	};
	const std::vector<Case> cases = {
	        {"run then raw",
	         {255, 7, 7, 7, 3, 255},
	         6,
	         1,
	         0,
	         0,
	         bytes({9, 0, 1, 0, 0, 0, 7, 7, 2, 3, 0, 0})},
	        {"two raw stretches",
	         {255, 5, 6, 255, 9, 255},
	         6,
	         1,
	         0,
	         0,
	         bytes({4, 0, 1, 0, 0, 0, 5, 6, 2, 0, 4, 0, 0, 0, 9, 0, 0})},
	        {"pair inside raw",
	         {1, 2, 2, 3},
	         4,
	         1,
	         0,
	         0,
	         bytes({9, 0, 0, 0, 0, 0, 2, 1, 5, 2, 2, 3, 0, 0})},
	        {"all raw", {1, 2, 3}, 3, 1, 0, 0, bytes({6, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0})},
	        {"long run", std::vector<std::uint8_t>(300, 4), 300, 1, 0, 0,
	         bytes({0x59, 0x02, 0, 0, 0, 0, 255, 4, 255, 4, 93, 4, 0, 0})},
	        {"long raw", differing, 300, 1, 0, 0, differing_line},
	        {"raw pieces then run", mixed, 132, 1, 0, 0, mixed_line},
	        {"transparent", {255, 255, 255, 255}, 2, 2, 0, 0, bytes({0, 0})},
	        {"hot spot and empty row",
	         {255, 255, 8, 255, 255, 9},
	         2,
	         3,
	         1,
	         1,
	         bytes({2, 0, 0xff, 0xff, 0, 0, 8, 2, 0, 0, 0, 1, 0, 9, 0, 0})},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(encode(c.pixels, c.w, c.h, c.xoff, c.yoff), c.expected) << c.name;
	}
}

TEST(Shape_frame_encoder, refuses_rectangles_beyond_the_16_bit_fields) {
	std::vector<std::uint8_t> pix(40000, 1);
	EXPECT_THROW(Shape_frame(pix.data(), 40000, 1, 0, 0, true), zorel_exception);
	EXPECT_THROW(Shape_frame(pix.data(), 10, 10, 40000, 0, true), zorel_exception);
	EXPECT_THROW(Shape_frame(pix.data(), 10, 10, 0, -40000, true), zorel_exception);
	// The largest width that fits is accepted.
	Shape_frame wide(pix.data(), 32767, 1, 0, 0, true);
	EXPECT_EQ(wide.get_width(), 32767);
	// create_rle keeps the frame as it was when it refuses.
	auto              frame  = fixtures::solid_frame(3, 3, 5);
	const std::string before = frame_entry(*frame);
	EXPECT_THROW(frame->create_rle(pix.data(), 40000, 1), zorel_exception);
	EXPECT_EQ(frame_entry(*frame), before);
}

// Encoding and painting give back every pixel, over rectangles that mix
// runs, raw pixels and holes; reading the written entry gives the same.
TEST(Shape_frame_encoder, round_trip_of_random_rectangles) {
	std::mt19937 rng(77);
	for (int iter = 0; iter < 300; iter++) {
		const int                 w = 1 + rng() % 300, h = 1 + rng() % 12;
		std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h);
		std::uint8_t              c = 0;
		for (auto& p : pix) {
			const unsigned r = rng() % 10;
			if (r < 3) {
				c = 255;
			} else if (r < 7) {
				c = static_cast<std::uint8_t>(rng() % 256);
			} // Else repeat: runs.
			p = c;
		}
		const int   xoff = static_cast<int>(rng() % (w + 4)) - 2;
		const int   yoff = static_cast<int>(rng() % (h + 4)) - 2;
		Shape_frame frame(pix.data(), w, h, xoff, yoff, true);
		EXPECT_EQ(frame.get_width(), w);
		EXPECT_EQ(frame.get_height(), h);
		// Pixels of colour 255 in the rectangle are transparent, and those
		// of the buffer are 255: the picture must come back unchanged.
		ASSERT_EQ(painted(frame, w, h, xoff, yoff), pix) << "iteration " << iter;

		const std::string entry = frame_entry(frame);
		IBufferDataView   in(entry.data(), entry.size());
		Shape_frame       back;
		back.get_rle_shape(&in, 0, entry.size());
		ASSERT_EQ(frame_entry(back), entry);
	}
}

TEST(Shape_frame_reading, entry_of_only_a_header_is_an_empty_frame) {
	const std::string entry = bytes({3, 0, 2, 0, 1, 0, 0, 0});
	IBufferDataView   in(entry.data(), entry.size());
	Shape_frame       frame;
	Cerr_capture      err;
	frame.get_rle_shape(&in, 0, 8);
	EXPECT_TRUE(err.text.str().empty());
	EXPECT_TRUE(frame.is_rle());
	EXPECT_EQ(frame.get_xright(), 3);
	EXPECT_EQ(frame.get_xleft(), 2);
	EXPECT_EQ(frame.get_yabove(), 1);
	EXPECT_EQ(frame.get_ybelow(), 0);
	ASSERT_EQ(frame.get_data_length(), 2);
	EXPECT_TRUE(frame.is_empty());
}

TEST(Shape_frame_reading, damaged_scan_lines_give_an_empty_frame) {
	const std::string header = bytes({5, 0, 5, 0, 5, 0, 5, 0});
	struct Case {
		const char* name;
		std::string scans;
	};
	const std::vector<Case> cases = {
	        {"more pixels than blocks", bytes({9, 0, 0, 0, 0, 0, 5, 2, 0, 0})},
	        {"block longer than the line", bytes({5, 0, 0, 0, 0, 0, 7, 2, 0, 0})},
	        {"raw bytes missing", bytes({8, 0, 0, 0, 0, 0, 1, 2, 3})},
	        {"no terminator", bytes({2, 0, 0, 0, 0, 0, 1})},
	        {"header cut", bytes({2, 0, 0, 0})},
	        {"single byte", bytes({0})},
	};
	for (const auto& c : cases) {
		const std::string entry = bytes({1, 2, 3}) + header + c.scans;
		IBufferDataView   in(entry.data(), entry.size());
		Shape_frame       frame;
		Cerr_capture      err;
		frame.get_rle_shape(&in, 3, entry.size() - 3);
		EXPECT_EQ(err.text.str(), "Shape_frame::get_rle_shape: bad RLE data at 3\n") << c.name;
		EXPECT_EQ(frame.get_width(), 1) << c.name;
		EXPECT_EQ(frame.get_height(), 1) << c.name;
		EXPECT_EQ(frame.get_xleft(), 0) << c.name;
		EXPECT_EQ(frame.get_data_length(), 2) << c.name;
		EXPECT_TRUE(frame.is_empty()) << c.name;
	}
}

// Blocks of no pixels are sound data: they are stepped over, and the
// blocks and scan lines after them are painted.
TEST(Shape_frame_reading, zero_pixel_blocks_are_stepped_over) {
	const std::string entry = bytes({2, 0, 0, 0, 0, 0, 1, 0, // Right 2, below 1.
	                                 7, 0, 0, 0, 0, 0,       // Encoded, 3 pixels.
	                                 1, 9, 0, 5, 4, 2, 6,    // Empty run and raw.
	                                 4, 0, 0, 0, 1, 0, 7, 8, // Unencoded, row 1.
	                                 0, 0});
	IBufferDataView   in(entry.data(), entry.size());
	Shape_frame       frame;
	Cerr_capture      err;
	frame.get_rle_shape(&in, 0, entry.size());
	EXPECT_TRUE(err.text.str().empty());
	EXPECT_EQ(painted(frame, 3, 2, 0, 0), (std::vector<std::uint8_t>{4, 4, 6, 7, 8, 255}));
}

TEST(Shape_frame_reading, an_entry_cut_at_any_length_is_refused_cleanly) {
	const std::string entry = frame_entry(*fixtures::pattern_frame(9, 5, 3));
	for (std::size_t len = 0; len < entry.size(); len++) {
		IBufferDataView in(entry.data(), entry.size());
		Shape_frame     frame;
		Cerr_capture    err;
		frame.get_rle_shape(&in, 0, len);
		EXPECT_TRUE(frame.is_empty()) << len;
		EXPECT_EQ(err.text.str().empty(), len == 8) << len;
	}
}

namespace {
	// An RLE shape entry from its parts: stored size, offsets, frame bytes.
	std::string raw_shape(std::uint32_t stored, const std::vector<std::uint32_t>& offsets,
	                      const std::string& body) {
		std::string s;
		fixtures::put32(s, stored);
		for (auto o : offsets) {
			fixtures::put32(s, o);
		}
		return s + body;
	}
} // namespace

TEST(Shape_frame_reading, damaged_shape_headers_give_an_empty_frame) {
	const std::string f0 = frame_entry(*fixtures::solid_frame(2, 2, 9));
	const auto        n  = static_cast<std::uint32_t>(f0.size());
	struct Case {
		const char* name;
		std::string shape;
		int         framenum;
		int         count; // Expected result of read.
		bool        bad;
	};
	const std::vector<Case> cases = {
	        {"sound", raw_shape(12 + 2 * n, {12, 12 + n}, f0 + f0), 1, 2, false},
	        {"frame 0 offset below 4", raw_shape(8 + n, {2}, f0), 0, 1, true},
	        {"frame 0 offset beyond the shape", raw_shape(8 + n, {9000}, f0), 0, 1, true},
	        {"offsets out of order", raw_shape(16 + 3 * n, {16, 16 + 2 * n, 16 + n}, f0 + f0 + f0),
	         1, 3, true},
	        {"offset inside the table", raw_shape(12 + 2 * n, {12, 4}, f0 + f0), 1, 2, true},
	        {"frame past the shape", raw_shape(12 + n, {12, 12 + n + 4}, f0), 0, 2, true},
	        {"frame beyond the count", raw_shape(8 + n, {8}, f0), 3, 1, false},
	};
	for (const auto& c : cases) {
		const std::string file = bytes({7, 7, 7, 7}) + c.shape;
		IBufferDataView   in(file.data(), file.size());
		Shape_frame       frame;
		Cerr_capture      err;
		EXPECT_EQ(frame.read(&in, 4, static_cast<std::uint32_t>(c.shape.size()), c.framenum),
		          c.count)
		        << c.name;
		EXPECT_EQ(!err.text.str().empty(), c.bad) << c.name << err.text.str();
		if (c.bad) {
			EXPECT_TRUE(frame.is_empty()) << c.name;
			EXPECT_EQ(frame.get_width(), 1) << c.name;
		}
	}
	// An entry reaching past the end of its source reads nothing of it.
	const std::string shape = raw_shape(8 + n, {8}, f0);
	IBufferDataView   in(shape.data(), shape.size());
	Shape_frame       frame;
	Cerr_capture      err;
	EXPECT_EQ(frame.read(&in, 1, static_cast<std::uint32_t>(shape.size()), 0), 1);
	EXPECT_FALSE(err.text.str().empty());
	EXPECT_TRUE(frame.is_empty());
}

TEST(Shape_frame_reading, padded_length_decides_rle_or_flat) {
	const std::string f0 = frame_entry(*fixtures::solid_frame(2, 2, 9));
	// A shape whose stored size has the wanted parity (the validator
	// ignores bytes after a frame's terminator).
	auto shape_with_parity = [&](unsigned parity) {
		std::string body = f0;
		if ((8 + body.size()) % 2 != parity) {
			body += bytes({0});
		}
		return raw_shape(static_cast<std::uint32_t>(8 + body.size()), {8}, body);
	};
	// Stored size + 1 and even: an RLE shape padded to an even length.
	const std::string even = shape_with_parity(1) + bytes({0});
	IBufferDataView   in(even.data(), even.size());
	Shape_frame       frame;
	EXPECT_EQ(frame.read(&in, 0, static_cast<std::uint32_t>(even.size()), 0), 1);
	EXPECT_TRUE(frame.is_rle());
	EXPECT_EQ(frame.get_width(), 2);
	// Stored size + 1 but odd: a flat shape of (length / 64) tiles.
	std::string odd = shape_with_parity(0);
	odd += std::string(64 * 2 - odd.size() + 1, '\x05');
	{
		// Keep "stored + 1": rewrite the stored size to the length - 1.
		const auto stored = static_cast<std::uint32_t>(odd.size() - 1);
		for (int i = 0; i < 4; i++) {
			odd[i] = static_cast<char>((stored >> (8 * i)) & 0xff);
		}
	}
	ASSERT_EQ(odd.size() % 2, 1u);
	IBufferDataView in2(odd.data(), odd.size());
	Shape_frame     tile;
	EXPECT_EQ(tile.read(&in2, 0, static_cast<std::uint32_t>(odd.size()), 1), 2);
	EXPECT_FALSE(tile.is_rle());
	EXPECT_EQ(tile.get_xleft(), 8);
	EXPECT_EQ(tile.get_xright(), -1);
	EXPECT_EQ(tile.get_first_pixel(0), 5); // Bytes 64.. of the entry.
}

TEST(Shape_frame_painting, flat_tile_lies_above_and_left_of_the_hot_spot) {
	auto tile = fixtures::flat_frame(10);
	EXPECT_FALSE(tile->is_rle());
	EXPECT_EQ(tile->get_width(), 8);
	Image_buffer8 buf(10, 10);
	buf.fill8(0);
	tile->paint(&buf, 9, 9);
	EXPECT_EQ(buf.get_pixel8(1, 1), 10);
	EXPECT_EQ(buf.get_pixel8(8, 8), 10 + 63);
	EXPECT_EQ(buf.get_pixel8(9, 9), 0);
	EXPECT_EQ(buf.get_pixel8(0, 0), 0);
	EXPECT_TRUE(tile->has_point(-1, -1));
	EXPECT_TRUE(tile->has_point(-8, -8));
	EXPECT_FALSE(tile->has_point(0, -1));
	EXPECT_FALSE(tile->has_point(-1, 0));
	EXPECT_EQ(tile->get_first_pixel(99), 10);
	// Only RLE frames are painted by the RLE painters and mirrored.
	buf.fill8(0);
	tile->paint_rle(&buf, 9, 9);
	EXPECT_EQ(buf.get_pixel8(1, 1), 0);
	EXPECT_EQ(tile->reflect(), nullptr);
}

TEST(Shape_frame_painting, translucent_colours_blend_through_their_tables) {
	// Row 0: a run of 254 (3 px) and a raw 253, 10; row 1 unencoded 254, 5;
	// row 2: a run of 5 (below the translucent colours).
	const std::vector<std::uint8_t> pix = {254, 254, 254, 253, 10,  //
	                                       254, 5,   255, 255, 255, //
	                                       5,   5,   255, 255, 255};
	Shape_frame                     frame(pix.data(), 5, 3, 0, 0, true);
	std::vector<std::uint8_t>       xforms(2 * 256);
	for (int i = 0; i < 256; i++) {
		xforms[i]       = static_cast<std::uint8_t>(i + 1); // Colour 253.
		xforms[256 + i] = static_cast<std::uint8_t>(i + 2); // Colour 254.
	}
	Image_buffer8 buf(5, 3);
	buf.fill8(20);
	frame.paint_rle_translucent(&buf, 0, 0, xforms.data(), 2);
	const std::vector<int> expect = {22, 22, 22, 21, 10, 22, 5, 20, 20, 20, 5, 5, 20, 20, 20};
	for (int i = 0; i < 15; i++) {
		EXPECT_EQ(buf.get_bits()[i], expect[i]) << i;
	}
	// Transformed: every covered pixel through one table, colours unused.
	buf.fill8(20);
	frame.paint_rle_transformed(&buf, 0, 0, xforms.data());
	const std::vector<int> covered = {21, 21, 21, 21, 21, 21, 21, 20, 20, 20, 21, 21, 20, 20, 20};
	for (int i = 0; i < 15; i++) {
		EXPECT_EQ(buf.get_bits()[i], covered[i]) << i;
	}
}

TEST(Shape_frame_painting, outline_closes_top_and_bottom) {
	auto          frame = fixtures::solid_frame(4, 4, 3);
	Image_buffer8 buf(6, 6);
	buf.fill8(0);
	frame->paint_rle_outline(&buf, 4, 4, 9);
	std::string pic;
	for (int y = 0; y < 6; y++) {
		for (int x = 0; x < 6; x++) {
			pic += buf.get_pixel8(x, y) ? '#' : '.';
		}
		pic += '\n';
	}
	EXPECT_EQ(pic, "......\n"
	               ".####.\n"
	               ".#..#.\n"
	               ".#..#.\n"
	               ".####.\n"
	               "......\n");
}

TEST(Shape_frame_painting, has_point_allows_one_pixel_each_side) {
	const std::vector<std::uint8_t> pix = {255, 4, 4, 255, 255, 255};
	Shape_frame                     frame(pix.data(), 3, 2, 1, 0, true);
	// The stretch covers x 0..1 of row 0 (relative to the hot spot).
	EXPECT_TRUE(frame.has_point(-1, 0));
	EXPECT_TRUE(frame.has_point(2, 0));
	EXPECT_FALSE(frame.has_point(3, 0));
	EXPECT_FALSE(frame.has_point(-2, 0));
	EXPECT_FALSE(frame.has_point(0, 1));
	EXPECT_EQ(frame.get_first_pixel(77), 4);
	auto other = fixtures::solid_frame(3, 3, 6); // Starts at (-2, -2).
	EXPECT_EQ(other->get_first_pixel(77), 77);
}

TEST(Shape_frame_painting, set_offset_moves_the_hot_spot_not_the_pixels) {
	auto       frame = fixtures::pattern_frame(6, 4, 1); // Hot spot (3, 2).
	const int  l = frame->get_xleft(), a = frame->get_yabove();
	const auto before = painted(*frame, 6, 4, l, a);
	frame->set_offset(1, 0);
	EXPECT_EQ(frame->get_xright(), 1);
	EXPECT_EQ(frame->get_ybelow(), 0);
	EXPECT_EQ(frame->get_xleft(), 4);
	EXPECT_EQ(frame->get_yabove(), 3);
	EXPECT_EQ(painted(*frame, 6, 4, frame->get_xleft(), frame->get_yabove()), before);
	// A new right beyond the width is taken as the width.
	frame->set_offset(100, 2);
	EXPECT_EQ(frame->get_xright(), 6);
	EXPECT_EQ(frame->get_xleft(), -1);
	EXPECT_EQ(painted(*frame, 6, 4, frame->get_xleft(), frame->get_yabove()), before);
}

TEST(Shape_frame_painting, set_offset_refuses_extents_beyond_16_bits_and_keeps_the_frame) {
	auto       frame = fixtures::pattern_frame(4, 3, 1);
	const int  l = frame->get_xleft(), r = frame->get_xright();
	const int  a = frame->get_yabove(), b = frame->get_ybelow();
	const auto before = painted(*frame, 4, 3, l, a);
	// Below the hot spot by -40000 puts 40002 rows above it.
	const std::pair<int, int> refused[] = {{2, -40000}, {-40000, 1}, {2, -32767}};
	for (const auto& [right, below] : refused) {
		EXPECT_THROW(frame->set_offset(right, below), zorel_exception) << right << ", " << below;
		EXPECT_EQ(frame->get_xleft(), l);
		EXPECT_EQ(frame->get_xright(), r);
		EXPECT_EQ(frame->get_yabove(), a);
		EXPECT_EQ(frame->get_ybelow(), b);
		EXPECT_EQ(painted(*frame, 4, 3, l, a), before);
	}
	// The largest extent that still fits is taken.
	frame->set_offset(2, -32765);
	EXPECT_EQ(frame->get_yabove(), 32767);
	EXPECT_EQ(painted(*frame, 4, 3, frame->get_xleft(), frame->get_yabove()), before);
}

TEST(Shape_frame_painting, reflection_transposes_and_twice_restores) {
	auto frame  = fixtures::pattern_frame(5, 3, 4);
	auto mirror = frame->reflect();
	ASSERT_NE(mirror, nullptr);
	EXPECT_EQ(mirror->get_xleft(), frame->get_yabove());
	EXPECT_EQ(mirror->get_xright(), frame->get_ybelow());
	EXPECT_EQ(mirror->get_yabove(), frame->get_xleft());
	EXPECT_EQ(mirror->get_ybelow(), frame->get_xright());
	Image_buffer8 a(20, 20), b(20, 20);
	a.fill8(255);
	b.fill8(255);
	frame->paint(&a, 10, 10);
	mirror->paint(&b, 10, 10);
	for (int y = 0; y < 20; y++) {
		for (int x = 0; x < 20; x++) {
			ASSERT_EQ(a.get_pixel8(x, y), b.get_pixel8(y, x)) << x << "," << y;
		}
	}
	auto again = mirror->reflect();
	EXPECT_EQ(again->get_xleft(), frame->get_xleft());
	EXPECT_EQ(again->get_ybelow(), frame->get_ybelow());
	EXPECT_EQ(frame_entry(*again), frame_entry(*frame));
}

TEST(Shape_frame_painting, painters_clip_and_reject_outside_frames) {
	auto          frame = fixtures::solid_frame(20, 20, 4);
	Image_buffer8 buf(10, 10);
	buf.fill8(0);
	buf.set_clip(2, 2, 4, 4);
	frame->paint(&buf, 30, 30); // Box from (11, 11): wholly outside.
	frame->paint(&buf, 22, 22); // Box from (3, 3): clipped to (3..5).
	int count = 0;
	for (int i = 0; i < 100; i++) {
		count += buf.get_bits()[i] == 4;
	}
	EXPECT_EQ(count, 9);
	EXPECT_EQ(buf.get_pixel8(3, 3), 4);
	EXPECT_EQ(buf.get_pixel8(6, 6), 0);
}

namespace {
	// Random pictures with runs, raw stretches and holes of every length
	// the painters treat differently (up to past 128 pixels).
	std::vector<std::uint8_t> random_picture(std::mt19937& rng, int w, int h) {
		std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h);
		for (std::size_t i = 0; i < pix.size();) {
			const int kind = static_cast<int>(rng() % 3);
			const int len  = 1 + static_cast<int>(rng() % (rng() % 8 == 0 ? 160 : 20));
			const int c    = static_cast<int>(rng() % 255);
			for (int k = 0; k < len && i < pix.size(); k++, i++) {
				pix[i] = static_cast<std::uint8_t>(kind == 0   ? 255
				                                   : kind == 1 ? c
				                                               : static_cast<int>(rng() % 255));
			}
		}
		return pix;
	}
} // namespace

// The painters against the plain rule, pixel by pixel: every visible
// non-transparent pixel of the picture lands where it belongs (through
// the table for the remapped and translucent painters), nothing else
// changes, whatever the clip rectangle and position, and also where a
// line ends at the last bytes of the buffer.
TEST(Shape_frame_painting, painters_match_the_pixels_they_encode) {
	std::mt19937         rng(9);
	std::vector<uint8_t> tables(3 * 256), trans(256);
	for (std::size_t i = 0; i < tables.size(); i++) {
		tables[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
	}
	for (int i = 0; i < 256; i++) {
		trans[i] = static_cast<std::uint8_t>(255 - i);
	}
	for (int round = 0; round < 300; round++) {
		const int   w = 1 + static_cast<int>(rng() % 190), h = 1 + static_cast<int>(rng() % 12);
		const auto  pix = random_picture(rng, w, h);
		Shape_frame frame(pix.data(), w, h, w / 3, h / 2, true);
		const int   bw = 1 + static_cast<int>(rng() % 200), bh = 1 + static_cast<int>(rng() % 16);
		const int   x  = static_cast<int>(rng() % (bw + 2 * w)) - w + w / 3;
		const int   y  = static_cast<int>(rng() % (bh + 2 * h)) - h + h / 2;
		const int   cx = static_cast<int>(rng() % 4), cy = static_cast<int>(rng() % 3);
		const int   cw = round % 3 ? bw : bw - 2 * cx, ch = round % 3 ? bh : bh - 2 * cy;
		for (int kind = 0; kind < 3; kind++) {
			Image_buffer8 buf(bw, bh), want(bw, bh);
			for (int i = 0; i < bw * bh; i++) {
				buf.get_bits()[i] = want.get_bits()[i] = static_cast<std::uint8_t>(i * 13 % 251);
			}
			buf.set_clip(cx, cy, cw, ch);
			if (kind == 0) {
				frame.paint(&buf, x, y);
			} else if (kind == 1) {
				frame.paint_rle_remapped(&buf, x, y, trans.data());
			} else {
				frame.paint_rle_translucent(&buf, x, y, tables.data(), 3);
			}
			for (int j = 0; j < h; j++) {
				for (int i = 0; i < w; i++) {
					const int c = pix[j * w + i], px = x - w / 3 + i, py = y - h / 2 + j;
					if (c == 255 || px < buf.get_clip_x() ||
					    px >= buf.get_clip_x() + buf.get_clip_w() || py < buf.get_clip_y() ||
					    py >= buf.get_clip_y() + buf.get_clip_h()) {
						continue;
					}
					std::uint8_t& p = want.get_bits()[py * bw + px];
					p               = kind == 1               ? trans[c]
					                  : kind == 2 && c >= 252 ? tables[(c - 252) * 256 + p]
					                                          : static_cast<std::uint8_t>(c);
				}
			}
			ASSERT_EQ(std::vector<std::uint8_t>(buf.get_bits(), buf.get_bits() + bw * bh),
			          std::vector<std::uint8_t>(want.get_bits(), want.get_bits() + bw * bh))
			        << "round " << round << " painter " << kind;
		}
	}
}

namespace {

	// A frame's scan-line bytes made by hand, with what the encoder never
	// writes: blocks of no pixels, blocks up to 127 pixels, unencoded lines
	// up to 300 pixels, lines starting anywhere in a 320 x 40 box (with
	// in_rows, mostly row by row from the top, as a painter may divide them).
	struct Random_scan_lines {
		std::string bytes;
		// Every pixel the lines paint, in order: (x, y, colour).
		std::vector<std::array<int, 3>> pixels;
	};

	void put16(std::string& to, int v) {
		to += static_cast<char>(v & 0xff);
		to += static_cast<char>((v >> 8) & 0xff);
	}

	Random_scan_lines random_scan_lines(std::mt19937& rng, bool in_rows = false) {
		Random_scan_lines out;
		const int         lines = 1 + static_cast<int>(rng() % 40);
		for (int l = 0; l < lines; l++) {
			const int x        = static_cast<int>(rng() % 320) - 20,
			          random_y = static_cast<int>(rng() % 40);
			// In rows, or in one frame in three twice over the same rows,
			// which must be painted in order all the same.
			const int row = lines % 3 == 1 ? l % ((lines + 1) / 2) : l;
			const int y   = in_rows ? row * 2 / 3 : random_y;
			if (rng() % 4 == 0) {
				const int count = 1 + static_cast<int>(rng() % (rng() % 4 ? 40 : 300));
				put16(out.bytes, count << 1);
				put16(out.bytes, x);
				put16(out.bytes, y);
				for (int i = 0; i < count; i++) {
					const int c = static_cast<int>(rng() % 256);
					out.bytes += static_cast<char>(c);
					out.pixels.push_back({x + i, y, c});
				}
				continue;
			}
			std::string blocks;
			int         count = 0;
			for (int b = 1 + static_cast<int>(rng() % 6); b > 0; b--) {
				// Lines in rows have blocks of no pixels in one frame in three.
				const bool empty = rng() % 6 == 0 && (!in_rows || lines % 3 == 0);
				const int  m     = empty ? 0 : 1 + static_cast<int>(rng() % (rng() % 4 ? 20 : 127));
				const bool run   = rng() % 2;
				blocks += static_cast<char>((m << 1) | run);
				for (int i = 0, c = static_cast<int>(rng() % 256); i < (run ? 1 : m); i++) {
					if (!run) {
						c = static_cast<int>(rng() % 256);
					}
					blocks += static_cast<char>(c);
					for (int k = 0; k < (run ? m : 1); k++) {
						out.pixels.push_back({x + count + (run ? k : i), y, c});
					}
				}
				if (run && m == 0) {
					continue;
				}
				count += m;
			}
			// A line ends after its last pixel: an empty block can only
			// come before a block with pixels.
			const int c = static_cast<int>(rng() % 256);
			blocks += bytes({3, c});
			out.pixels.push_back({x + count, y, c});
			count++;
			put16(out.bytes, (count << 1) | 1);
			put16(out.bytes, x);
			put16(out.bytes, y);
			out.bytes += blocks;
		}
		put16(out.bytes, 0);
		return out;
	}

	// Paints rounds of random scan lines read as frames and compares each
	// with the plain decoding.
	void expect_painted_as_decoded(std::mt19937& rng, int rounds, bool in_rows) {
		for (int round = 0; round < rounds; round++) {
			const Random_scan_lines lines = random_scan_lines(rng, in_rows);
			// The extents hold every line: the frame is never passed over whole.
			std::string entry = bytes({620 & 0xff, 620 >> 8, 20, 0, 0, 0, 40, 0});
			entry += lines.bytes;
			IBufferDataView in(entry.data(), entry.size());
			Shape_frame     frame;
			frame.get_rle_shape(&in, 0, entry.size());
			ASSERT_FALSE(frame.is_empty()) << "round " << round;
			const int bw = 1 + static_cast<int>(rng() % 340), bh = 1 + static_cast<int>(rng() % 44);
			const int x = static_cast<int>(rng() % 40) - 10, y = static_cast<int>(rng() % 10) - 5;
			const int cx = static_cast<int>(rng() % 8), cy = static_cast<int>(rng() % 4);
			const int cw = round % 2 ? bw : bw - cx - static_cast<int>(rng() % 8);
			const int ch = round % 2 ? bh : bh - cy;
			Image_buffer8             buf(bw, bh);
			std::vector<std::uint8_t> want(static_cast<std::size_t>(bw) * bh);
			for (int i = 0; i < bw * bh; i++) {
				buf.get_bits()[i] = want[i] = static_cast<std::uint8_t>(i * 13 % 251);
			}
			buf.set_clip(cx, cy, cw, ch);
			frame.paint(&buf, x, y);
			for (const auto& [px0, py0, c] : lines.pixels) {
				const int px = x + px0, py = y + py0;
				if (px >= buf.get_clip_x() && px < buf.get_clip_x() + buf.get_clip_w() &&
				    py >= buf.get_clip_y() && py < buf.get_clip_y() + buf.get_clip_h()) {
					want[static_cast<std::size_t>(py) * bw + px] = static_cast<std::uint8_t>(c);
				}
			}
			ASSERT_EQ(std::vector<std::uint8_t>(buf.get_bits(), buf.get_bits() + bw * bh), want)
			        << "round " << round;
		}
	}

} // namespace

// The painter takes wide stores where a line lies well inside the buffer
// and the frame's bytes: every pixel must still be the plain decoding's,
// and no pixel outside the lines may change, whatever the clip.
TEST(Shape_frame_painting, hand_made_scan_lines_paint_as_decoded_pixel_by_pixel) {
	std::mt19937 rng(31);
	expect_painted_as_decoded(rng, 400, false);
}

// Lines that come row by row are painted in two parts side by side where
// the frame reader finds a row to divide them at (not where a block has no
// pixels): the same pixels.
TEST(Shape_frame_painting, scan_lines_in_rows_paint_as_decoded_pixel_by_pixel) {
	std::mt19937 rng(32);
	expect_painted_as_decoded(rng, 400, true);
}
