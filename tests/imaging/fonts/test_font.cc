#include "imaging/fonts/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/databuf.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"
#include "tests/imaging/fonts/font_fixture.h"
#include "tests/support/testsupport.h"

namespace {

	using fonttest::first_painted;
	using fonttest::make_font;
	using fonttest::row_text;

	// A 64 x 64 buffer of colour 0 that the fonts paint into.
	class FontPainting : public ::testing::Test {
	protected:
		FontPainting() : buf(64, 64) {
			buf.fill8(0);
			set_font_image_buffer(&buf);
		}
		~FontPainting() override { set_font_image_buffer(nullptr); }

		// The glyphs of each line of a box at the top of the buffer.
		std::vector<std::string> box_lines(int lines, int lh = 7) {
			std::vector<std::string> out;
			for (int k = 0; k < lines; k++) {
				out.push_back(row_text(buf, k * lh + 3));
			}
			return out;
		}

		Image_buffer8 buf;
	};

	TEST(FontMetrics, ExtentsFromTheRleFrames) {
		Shape     shape;
		const int aboves[] = {5, 7, 6}, belows[] = {2, 1, 3};
		for (int i = 0; i < 3; i++) {
			const int                 h = aboves[i] + belows[i] + 1;
			std::vector<std::uint8_t> pix(std::size_t(2) * h, 9);
			shape.add_frame(std::make_unique<Shape_frame>(pix.data(), 2, h, 0, aboves[i], true), i);
		}
		OBufferDataSource out;
		shape.write(out);
		// Behind the 8-byte header that starts with "font".
		const std::string bytes = "font\x01\x02\x03\x04" + out.get_buffer();
		IBufferDataSource src(bytes.data(), bytes.size());
		Font              font;
		ASSERT_EQ(font.load(&src, 0, 1), 0);
		EXPECT_EQ(font.get_ascent(), 7);
		EXPECT_EQ(font.get_descent(), 3);
		EXPECT_EQ(font.text_height(), 11);
		EXPECT_EQ(font.baseline(), 7);
		EXPECT_EQ(font.line_height(2), 14);
		EXPECT_EQ(font.text_width("\x01\x02", 2), 4);
	}

	TEST(FontMetrics, SourceThatIsNotGoodEmptiesTheFont) {
		auto              font = make_font(128, 3, 4);
		IBufferDataSource empty(nullptr, 0);
		EXPECT_EQ(font->load(&empty, 5, 6), -1);
		EXPECT_FALSE(font->has_glyphs());
		EXPECT_EQ(font->get_horizontal_lead(), 0);
		EXPECT_EQ(font->get_vertical_lead(), 0);
		EXPECT_EQ(font->get_ascent(), 5); // Kept from the old glyphs.
		EXPECT_EQ(font->text_width("abc"), 0);
		EXPECT_EQ(font->find_x_offset("abc", 3, 1), -1);
		int w = 1, h = 1;
		font->box_size("ab\ncd", w, h, 0);
		EXPECT_EQ(w, 0);
		EXPECT_EQ(h, 0);
	}

	TEST(FontMetrics, BoxSizeCountsTheNewlineOnItsLine) {
		auto font = make_font(); // Frame 10 exists: "\n" is 4 wide.
		int  w = 0, h = 0;
		font->box_size("ab\nabc", w, h, 2);
		EXPECT_EQ(w, 16);
		EXPECT_EQ(h, 2 * font->line_height(2));
		EXPECT_EQ(font->line_height(2), 9);
	}

	TEST(FontMetrics, FindXOffsetOverAdvances) {
		auto font = make_font(128, 1); // 'i' advances 4, 'M' 6.
		for (int cx = -1; cx <= 11; cx++) {
			const int want = cx < 0 ? -1 : cx < 4 ? 0 : cx < 10 ? 1 : -1;
			EXPECT_EQ(font->find_x_offset("iM\xE9", 3, cx), want) << cx;
		}
	}

	TEST_F(FontPainting, LinesAndFixedCells) {
		auto font = make_font();
		EXPECT_EQ(font->paint_text("abc", 2, 0), 12);
		EXPECT_EQ(row_text(buf, 3), "abc");
		EXPECT_EQ(first_painted(buf, 3), 3);
		buf.fill8(0);
		EXPECT_EQ(font->center_text(40, 10, "iii"), 9);
		EXPECT_EQ(first_painted(buf, 13), 36 + 1); // Starts at 40 - 9 / 2.
		buf.fill8(0);
		EXPECT_EQ(font->paint_fixed("M", 10, 0, 8), 8);
		EXPECT_EQ(first_painted(buf, 3), 11 + 1);
		buf.fill8(0);
		EXPECT_EQ(font->paint_fixed("W", 10, 0, 8), 8);
		EXPECT_EQ(first_painted(buf, 3), 9 + 1);
	}

	TEST_F(FontPainting, MissingGlyphIsReportedAndTakesNoRoom) {
		auto         font = make_font(60); // No 'A' (65), no 0xE9.
		Cerr_capture err;
		EXPECT_EQ(font->paint_text("1A2\xE9", 0, 0), 8);
		std::cerr << 42;
		EXPECT_EQ(err.text.str(),
		          " unable to find rle frame for character 'A' 0x41 in font\n"
		          " unable to find rle frame for character '\xE9' 0xffffffe9 in font\n42");
		EXPECT_EQ(row_text(buf, 3), "12");
		EXPECT_EQ(first_painted(buf, 3), 1);
		buf.fill8(0);
		font->paint_text("2", 4, 0);
		EXPECT_EQ(first_painted(buf, 3), 5); // Where '2' stood after '1'.
	}

	struct Box_case {
		const char*              text;
		int                      w, h;
		bool                     paragraph_break, center;
		int                      result;
		std::vector<std::string> lines; // Glyphs painted on the lines.
	};

	TEST_F(FontPainting, BoxLayout) {
		// Line height 7; letters 4 wide, '.' and ' ' 2.
		const Box_case cases[] = {
		        // Two lines of three fit; the result points at the third.
		        {"ab\ncd\nef", 40, 14, false, false, -6, {"ab", "cd", ""}},
		        {"ab\ncd", 40, 14, false, false, 14, {"ab", "cd", ""}},
		        // The second line overflows: cut at the sentence's end.
		        {"ab. cd efgh ijkl", 24, 14, true, false, -4, {"ab.", "", ""}},
		        {"ab. cd efgh ijkl", 24, 14, false, false, -12, {"ab.cd", "efgh", ""}},
		        // Capitals, also for a word moved to the next line.
		        {"^hello", 24, 14, false, false, 7, {"Hello", ""}},
		        {"abcd ^hello", 24, 14, false, false, 14, {"abcd", "Hello"}},
		        // A page break on the second line; skipped on the first.
		        {"ab\n*cd ef", 40, 21, false, false, -4, {"ab", "", ""}},
		        {"*ab cd", 40, 21, false, false, 7, {"abcd", ""}},
		        // A word wider than the box moves down to stand alone, clipped.
		        {"abcdefghij kl", 16, 21, false, false, 21, {"", "abcd", "kl"}},
		        // A "^" before no word is dropped.
		        {"a^ b^", 40, 14, false, false, 7, {"ab", ""}},
		        {"^", 40, 14, false, false, 7, {""}},
		        // Carriage returns at a token start are skipped; inside a word
		        // one is a glyph like any other.
		        {"\rab\r\ncd", 40, 14, false, false, 14, {"ab\r", "cd"}},
		        // A box too low for one line lays out nothing.
		        {"ab", 40, 6, false, false, 0, {""}},
		};
		auto font = make_font();
		for (const Box_case& c : cases) {
			SCOPED_TRACE(c.text);
			buf.fill8(0);
			EXPECT_EQ(font->paint_box(&buf, c.text, 0, 0, c.w, c.h, 0, c.paragraph_break, c.center),
			          c.result);
			EXPECT_EQ(box_lines(static_cast<int>(c.lines.size())), c.lines);
		}
	}

	TEST_F(FontPainting, BoxCentresAndRestoresTheClip) {
		auto font = make_font();
		buf.set_clip(2, 1, 50, 60);
		EXPECT_EQ(font->paint_box(&buf, "iii", 0, 0, 24, 14, 0, false, true), 7);
		EXPECT_EQ(first_painted(buf, 3), 8 + 1); // 0 + 24 / 2 - 9 / 2.
		int x, y, w, h;
		buf.get_clip(x, y, w, h);
		EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{2, 1, 50, 60}));
		// Painting outside the box is clipped away.
		buf.fill8(0);
		font->paint_box(&buf, "abcdefghij", 0, 0, 8, 14, 0, false, false);
		EXPECT_EQ(row_text(buf, 10), "ab");
		// The fixed box leaves the whole buffer as the clip.
		font->paint_fixed_box(&buf, "ab", 0, 0, 8, 7, 6, 0, false);
		buf.get_clip(x, y, w, h);
		EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 64, 64}));
	}

	TEST_F(FontPainting, FixedBoxUsesCells) {
		auto font = make_font();
		EXPECT_EQ(font->paint_fixed_box(&buf, "ab cd\nef", 0, 0, 40, 14, 8, 0, false), 14);
		EXPECT_EQ(box_lines(2), (std::vector<std::string>{"abcd", "ef"}));
		EXPECT_EQ(first_painted(buf, 3), 2 + 1);
		EXPECT_EQ(font->paint_fixed_box(&buf, "ab cd ef", 0, 0, 24, 7, 8, 0, false), -3);
	}

	TEST_F(FontPainting, CursorInBlankRunAndAtTheEnd) {
		auto font = make_font(); // Space advance 2.
		struct Case {
			int offset, x, line;
		} cases[] = {{3, 10, 0}, {4, 12, 0}, {0, 0, 0}, {1, 4, 0}, {6, 18, 0}, {7, 22, 0}};
		for (const Case& c : cases) {
			Text_cursor cur;
			cur.offset = c.offset;
			font->paint_box(&buf, "ab   cd", 0, 0, 40, 14, 0, false, false, &cur);
			EXPECT_EQ(cur.x, c.x) << c.offset;
			EXPECT_EQ(cur.line, c.line) << c.offset;
			EXPECT_EQ(cur.line_count, 1) << c.offset;
		}
		Text_cursor moved;
		moved.offset = 6; // In "cd", which moves to the second line.
		font->paint_box(&buf, "abcd cd", 0, 0, 24, 14, 0, false, false, &moved);
		EXPECT_EQ(moved.x, 4);
		EXPECT_EQ(moved.y, 7);
		EXPECT_EQ(moved.line, 1);
		EXPECT_EQ(moved.line_count, 2);
	}

	TEST_F(FontPainting, BlanksWithoutSpaceAdvanceAndTinyLines) {
		auto         font = make_font(128, -2); // Space advance 0, letters 2.
		Cerr_capture err;
		EXPECT_EQ(font->paint_box(&buf, "a  b\tc", 0, 0, 40, 14, 0, false, false), 7);
		EXPECT_EQ(row_text(buf, 3), "abc");
		EXPECT_EQ(font->find_box_offset("a  b", 0, 0, 40, 14, 3, 3, 0), 3);
		// A line height below 1 counts as 1.
		EXPECT_EQ(font->paint_box(&buf, "a\nb\nc", 0, 0, 40, 2, -100, false, false), -4);
		EXPECT_EQ(font->paint_box(&buf, "a b", 0, 0, 40, -5, -100, false, false), 0);
		auto no_space = make_font(32); // No frame 32 (and no letters).
		EXPECT_EQ(no_space->paint_box(&buf, "a  b", 0, 0, 40, 14, 0, false, false), 7);
	}

	TEST(FontSearch, FindBoxOffset) {
		auto font = make_font();
		struct Case {
			const char* text;
			int         cx, cy, want;
		} cases[] = {
		        {"ab cd", 5, 2, 1},    // In 'b'.
		        {"ab cd", 9, 2, 2},    // On the blank.
		        {"ab cd", 22, 2, 5},   // Right of the end, on its line.
		        {"ab cd", 30, 2, -5},  // Right of the box.
		        {"ab cd", 5, 10, -5},  // Below the text.
		        {"ab\ncd", 12, 2, 2},  // Right of the line: its "\n".
		        {"ab\ncd", 5, 9, 4},   // In 'd' on the second line.
		        {"abcd ef", 21, 3, 4}, // "ef" moves down: the blank before it.
		        {"abcd ef", 5, 8, 6},  // 'f' on the second line.
		        {"^ab", 1, 3, 1},      // The capital's span.
		};
		for (const Case& c : cases) {
			EXPECT_EQ(font->find_box_offset(c.text, 0, 0, 24, 14, c.cx, c.cy, 0), c.want)
			        << c.text << " " << c.cx << "," << c.cy;
		}
	}

} // namespace
