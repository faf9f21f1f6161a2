#include "imaging/ibuf8.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"
#include <climits>
#include <cstdint>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

	// Rows of a buffer as text, one character per pixel: '.' for the value
	// the buffer was cleared to, else the pixel's digit (or '#').
	std::string picture(Image_buffer8& buf, std::uint8_t background = 0) {
		std::string out;
		for (int y = 0; y < buf.get_height(); y++) {
			for (int x = 0; x < buf.get_width(); x++) {
				const int p = buf.get_pixel8(x, y);
				out += p == background ? '.' : (p < 10 ? char('0' + p) : '#');
			}
			out += '\n';
		}
		return out;
	}

	std::vector<std::uint8_t> pixels_of(Image_buffer8& buf) {
		const std::uint8_t* p = buf.get_bits();
		return std::vector<std::uint8_t>(p, p + buf.get_line_width() * buf.get_height());
	}

} // namespace

TEST(Image_buffer8, construction_and_clip_rectangle) {
	Image_buffer8 buf(20, 10);
	EXPECT_EQ(buf.get_width(), 20);
	EXPECT_EQ(buf.get_height(), 10);
	EXPECT_EQ(buf.get_line_width(), 20);
	EXPECT_EQ(buf.get_depth(), 8);
	EXPECT_EQ(buf.get_pixel_size(), 1);
	EXPECT_TRUE(buf.owns_bits());
	int x, y, w, h;
	buf.get_clip(x, y, w, h);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(w, 20);
	EXPECT_EQ(h, 10);
	// A clip rectangle reaching outside the buffer is kept inside it, so
	// clipped operations can never write outside the pixels.
	buf.set_clip(-5, 8, 100, 100);
	buf.get_clip(x, y, w, h);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 8);
	EXPECT_EQ(w, 20);
	EXPECT_EQ(h, 2);
	buf.fill8(0);
	buf.fill_rect8(1, 1000, 1000, -500, -500);
	std::string expect;
	for (int row = 0; row < 10; row++) {
		expect += std::string(20, row < 8 ? '.' : '1') + "\n";
	}
	EXPECT_EQ(picture(buf), expect);
}

TEST(Image_buffer8, view_over_caller_pixels_is_never_released) {
	std::vector<std::uint8_t> mem(6 * 4, 9);
	{
		Image_buffer8 view(4, 4, mem.data(), 6);
		EXPECT_FALSE(view.owns_bits());
		EXPECT_EQ(view.get_line_width(), 6);
		view.fill_rect8(1, 2, 2, 1, 1);
	}
	// The memory is still the caller's and holds what the view drew.
	EXPECT_EQ(mem[1 * 6 + 1], 1);
	EXPECT_EQ(mem[2 * 6 + 2], 1);
	EXPECT_EQ(mem[0], 9);
	EXPECT_EQ(mem[1 * 6 + 4], 9);
}

TEST(Image_buffer8, fill_rect8_and_rows_are_clipped) {
	Image_buffer8 buf(8, 4);
	buf.fill8(0);
	buf.set_clip(2, 1, 4, 2);
	buf.fill_rect8(1, 10, 10, 0, 0); // Starts left of and above the clip.
	buf.fill_rect8(2, 0, 5, 3, 1);   // Width 0: nothing.
	buf.fill_rect8(2, 5, -1, 3, 1);  // Negative height: nothing.
	buf.fill_hline8(3, 3, 4, 2);     // Cut at the clip's right end.
	buf.fill_hline8(4, 3, 4, 3);     // Row outside the clip.
	EXPECT_EQ(picture(buf), "........\n"
	                        "..1111..\n"
	                        "..1133..\n"
	                        "........\n");
	buf.clear_clip();
	buf.fill_hline8(5, 3, -1, 0);
	EXPECT_EQ(picture(buf).substr(0, 9), "55......\n");
}

TEST(Image_buffer8, copies_skip_cut_source_rows_and_columns) {
	const std::uint8_t src[] = {1, 2, 3, //
	                            4, 5, 6, //
	                            7, 8, 9};
	Image_buffer8      buf(4, 3);
	buf.fill8(0);
	buf.copy8(src, 3, 3, -1, -1); // Shows the lower right 2x2.
	buf.copy8(src, 3, 3, 3, 2);   // Only the source's top-left pixel.
	EXPECT_EQ(picture(buf), "56..\n"
	                        "89..\n"
	                        "...1\n");
	buf.fill8(0);
	buf.copy_hline8(src, 3, 2, 1);
	EXPECT_EQ(picture(buf), "....\n..12\n....\n");

	// copy_transparent8 skips colour 0 and copies 255 like any other.
	const std::uint8_t holes[] = {0, 255, 0, 3};
	buf.fill8(7);
	buf.copy_transparent8(holes, 2, 2, 1, 1);
	EXPECT_EQ(buf.get_pixel8(1, 1), 7);
	EXPECT_EQ(buf.get_pixel8(2, 1), 255);
	EXPECT_EQ(buf.get_pixel8(1, 2), 7);
	EXPECT_EQ(buf.get_pixel8(2, 2), 3);
}

TEST(Image_buffer8, copy8_of_null_source_reports_and_changes_nothing) {
	Image_buffer8 buf(4, 4);
	buf.fill8(6);
	const auto   before = pixels_of(buf);
	Cerr_capture err;
	buf.copy8(nullptr, 2, 2, 0, 0);
	EXPECT_EQ(err.text.str(), "WTF! src_pixels in Image_buffer8::copy8 was 0!\n");
	EXPECT_EQ(pixels_of(buf), before);
}

TEST(Image_buffer8, translucent_operations_use_the_tables) {
	// Two tables: table 0 adds 1 to the background, table 1 adds 2.
	std::vector<std::uint8_t> xforms(2 * 256);
	for (int i = 0; i < 256; i++) {
		xforms[i]       = static_cast<std::uint8_t>(i + 1);
		xforms[256 + i] = static_cast<std::uint8_t>(i + 2);
	}
	Image_buffer8 buf(6, 2);
	buf.fill8(3);
	const std::uint8_t src[] = {9, 253, 254, 255, 1};
	buf.copy_hline_translucent8(src, 5, -1, 0, 253, 254, xforms.data());
	// 9 is cut; 253 -> table 0 over 3; 254 -> table 1 over 3; 255 and 1
	// are outside first..last and are written as they are.
	EXPECT_EQ(buf.get_pixel8(0, 0), 4);
	EXPECT_EQ(buf.get_pixel8(1, 0), 5);
	EXPECT_EQ(buf.get_pixel8(2, 0), 255);
	EXPECT_EQ(buf.get_pixel8(3, 0), 1);
	EXPECT_EQ(buf.get_pixel8(4, 0), 3);

	buf.fill8(3);
	buf.fill_rect_translucent8(0, 3, 5, 4, -1, xforms.data() + 256);
	buf.fill_hline_translucent8(0, 2, 0, 1, xforms.data());
	EXPECT_EQ(picture(buf, 3), "....55\n44..55\n");
}

TEST(Image_buffer8, horizontal_line_is_clipped_to_the_buffer) {
	Image_buffer8 buf(20, 6);
	buf.fill8(0);
	buf.draw_line8(1, -5, 3, 50, 3);
	const std::string row(20, '1');
	EXPECT_EQ(picture(buf), std::string(20, '.') + "\n" + std::string(20, '.') + "\n" +
	                                std::string(20, '.') + "\n" + row + "\n" +
	                                std::string(20, '.') + "\n" + std::string(20, '.') + "\n");
}

TEST(Image_buffer8, lines_plot_the_expected_pixels) {
	Image_buffer8 buf(6, 4);
	buf.fill8(0);
	buf.draw_line8(1, 0, 0, 3, 3);
	buf.draw_line8(2, 5, 0, 5, 3);
	buf.draw_line8(3, 4, 3, 0, 3); // Drawn right to left.
	EXPECT_EQ(picture(buf), "1....2\n"
	                        ".1...2\n"
	                        "..1..2\n"
	                        "333332\n");
}

TEST(Image_buffer8, line_past_a_corner_draws_nothing) {
	Image_buffer8 buf(10, 10);
	buf.fill8(0);
	const auto before = pixels_of(buf);
	// Ends on opposite sides (left and above), the line misses the corner.
	buf.draw_line8(1, -10, 2, 3, -12);
	// Below and right; the line passes just outside the bottom-right pixel.
	buf.draw_line8(1, 8, 12, 12, 8);
	EXPECT_EQ(pixels_of(buf), before);
}

TEST(Image_buffer8, line_with_xform_raises_each_pixel_once) {
	std::vector<std::uint8_t> up(256);
	for (int i = 0; i < 256; i++) {
		up[i] = static_cast<std::uint8_t>(i + 1);
	}
	Image_buffer8 buf(5, 5);
	buf.fill8(4);
	buf.draw_line8(9, 0, 4, 4, 0, up.data());
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(buf.get_pixel8(i, 4 - i), 5);
	}
	EXPECT_EQ(buf.get_pixel8(0, 0), 4);
}

// Lines between arbitrary points, extreme ones included, never touch a
// pixel outside the clip rectangle, and a line with both ends inside
// reaches both ends.
TEST(Image_buffer8, lines_stay_inside_the_clip_rectangle) {
	std::mt19937                       rng(1234);
	std::uniform_int_distribution<int> near(-40, 80);
	std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
	Image_buffer8                      buf(40, 30);
	for (int i = 0; i < 4000; i++) {
		buf.clear_clip();
		buf.fill8(0);
		buf.set_clip(5, 4, 25, 17);
		const bool wide = i % 4 == 0;
		const int  x0 = wide ? any(rng) : near(rng), y0 = wide ? any(rng) : near(rng);
		const int  x1 = wide ? any(rng) : near(rng), y1 = wide ? any(rng) : near(rng);
		buf.draw_line8(1, x0, y0, x1, y1);
		for (int y = 0; y < 30; y++) {
			for (int x = 0; x < 40; x++) {
				const bool inside = x >= 5 && x < 30 && y >= 4 && y < 21;
				if (!inside) {
					ASSERT_EQ(buf.get_pixel8(x, y), 0)
					        << x0 << "," << y0 << " - " << x1 << "," << y1;
				}
			}
		}
		auto in_clip = [](int x, int y) { return x >= 5 && x < 30 && y >= 4 && y < 21; };
		if (in_clip(x0, y0) && in_clip(x1, y1)) {
			ASSERT_EQ(buf.get_pixel8(x0, y0), 1);
			ASSERT_EQ(buf.get_pixel8(x1, y1), 1);
		}
	}
}

TEST(Image_buffer8, draw_box_colours_exactly_the_border) {
	Image_buffer8 buf(6, 5);
	buf.fill8(0);
	buf.draw_box(1, 1, 4, 3, 1, 255, 7);
	EXPECT_EQ(picture(buf), "......\n"
	                        ".7777.\n"
	                        ".7..7.\n"
	                        ".7777.\n"
	                        "......\n");
	buf.fill8(0);
	buf.draw_box(0, 0, 6, 5, 1, 2, 255); // Fill only, inside the ring.
	EXPECT_EQ(picture(buf), "......\n"
	                        ".2222.\n"
	                        ".2222.\n"
	                        ".2222.\n"
	                        "......\n");
}

TEST(Image_buffer8, beveled_box_corners_and_edges) {
	Image_buffer8 buf(5, 4);
	buf.fill8(0);
	// Corner word without bit 8: the fill colour marks the two corners.
	buf.draw_beveled_box(0, 0, 5, 4, 1, 9, 1, 2, 3, 4, 0);
	EXPECT_EQ(picture(buf), "91112\n"
	                        "3999"
	                        "1\n"
	                        "3999"
	                        "1\n"
	                        "43339\n");
	buf.fill8(0);
	buf.draw_beveled_box(0, 0, 5, 4, 1, 255, 255, 255, 255, 255, 256 + 6);
	EXPECT_EQ(picture(buf), "6....\n"
	                        ".....\n"
	                        ".....\n"
	                        "....6\n");
}

TEST(Image_buffer8, move_block_handles_overlap_both_ways) {
	Image_buffer8 buf(4, 4);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			buf.put_pixel8(static_cast<std::uint8_t>(y * 4 + x), x, y);
		}
	}
	buf.move_block(0, 0, 3, 3, 1, 1); // Down and right, overlapping.
	EXPECT_EQ(buf.get_pixel8(1, 1), 0);
	EXPECT_EQ(buf.get_pixel8(3, 3), 10);
	EXPECT_EQ(buf.get_pixel8(2, 2), 5);
	buf.move_block(1, 1, 3, 3, 0, 0); // And back.
	EXPECT_EQ(buf.get_pixel8(0, 0), 0);
	EXPECT_EQ(buf.get_pixel8(2, 2), 10);
	EXPECT_EQ(buf.get_pixel8(1, 0), 1);
}

TEST(Image_buffer8, get_and_put_exchange_areas) {
	Image_buffer8 big(6, 4);
	big.fill8(0);
	big.fill_rect8(5, 6, 4, 0, 0);
	big.put_pixel8(8, 0, 0);
	Image_buffer8 small(3, 3);
	small.fill8(1);
	big.set_clip(0, 0, 6, 2);
	// Area at (-1, -1): only the part inside the clip lands, each pixel at
	// its own offset from (-1, -1); the rest of small stays.
	big.get(&small, -1, -1);
	EXPECT_EQ(picture(small, 1), "...\n.85\n.55\n");
	big.clear_clip();
	big.fill8(0);
	big.put(&small, 4, 2);
	EXPECT_EQ(picture(big), "......\n"
	                        "......\n"
	                        "....11\n"
	                        "....18\n");
}

TEST(Image_buffer8, create_another_and_fill_static) {
	Image_buffer8 buf(3, 3);
	auto          other = buf.create_another(7, 2);
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->get_width(), 7);
	EXPECT_EQ(other->get_depth(), 8);
	buf.fill_static(1, 2, 3);
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 3; x++) {
			const int p = buf.get_pixel8(x, y);
			EXPECT_TRUE(p >= 1 && p <= 3);
		}
	}
}

// Frame data: an unencoded scan line of 4 pixels at (-2, 0) and an encoded
// one at (0, 1): a run of 3 pixels of colour 7 and a raw block 1, 2.
static const std::uint8_t rle_data[] = {
        8,  0, 0xfe, 0xff, 0, 0, 1, 2, 3, 4,    // Unencoded, x -2, y 0.
        11, 0, 0,    0,    1, 0, 7, 7, 4, 1, 2, // Encoded, 5 pixels, x 0, y 1.
        0,  0};

TEST(Image_buffer8, paint_rle8_clips_every_block) {
	Image_buffer8 buf(6, 3);
	buf.fill8(0);
	buf.paint_rle8(2, 1, rle_data);
	EXPECT_EQ(picture(buf), "......\n"
	                        "1234..\n"
	                        "..7771\n");
	// Clip through the middle of both lines.
	buf.fill8(0);
	buf.set_clip(1, 0, 3, 3);
	buf.paint_rle8(2, 1, rle_data);
	EXPECT_EQ(picture(buf), "......\n"
	                        ".234..\n"
	                        "..77..\n");
	// Starting left of the buffer: the raw block is cut on its left.
	buf.clear_clip();
	buf.fill8(0);
	buf.paint_rle8(-2, 0, rle_data);
	EXPECT_EQ(picture(buf), "......\n"
	                        "712...\n"
	                        "......\n");
	std::vector<std::uint8_t> trans(256);
	for (int i = 0; i < 256; i++) {
		trans[i] = static_cast<std::uint8_t>(i == 7 ? 5 : i + 1);
	}
	buf.fill8(0);
	buf.paint_rle_remapped8(2, 1, rle_data, trans.data());
	EXPECT_EQ(picture(buf), "......\n"
	                        "2345..\n"
	                        "..5552\n");
}
