/*
 * Checks how font glyphs are turned into shape frames, first with a tiny BDF font whose pixels are
 * known in advance, then with the installed DejaVu Sans, whose expected figures are asked of
 * FreeType at run time. The fixture writes the BDF file before each of its tests, and picture()
 * paints a finished frame back into text rows that can be compared with the drawn letter. Where
 * generation must fail, the shape already holds one frame, so a changed count betrays a shape that
 * was touched. The system font tests fail where DejaVu Sans is not installed.
 */
#include "imaging/fonts/fontgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/ibuf8.h"
#include "platform/fontsvc.h"
#include "shapes/vgafile.h"
#include "tests/imaging/fonts/bdf_font.h"
#include "tests/support/testsupport.h"

// The system's font library leaks a few bytes while it parses its own
// configuration; that is not ours to report.
extern "C" const char* __lsan_default_suppressions() {
	// LeakSanitizer finds this hook by its unmangled C name and reads one rule a line; this rule
	// drops leaks whose call stack passes through fontconfig.
	return "leak:libfontconfig.so\n";
}

namespace {

	const std::vector<std::string> letter_a = {".###.", "#...#", "#...#", "#####",
	                                           "#...#", "#...#", "#...#"};

	// 'A' 5 x 7 on the baseline, a space with an advance only, and code 1
	// with neither box nor advance.
	std::string test_font(const char* family = "Zorel Test") {
		// The 8 is the one size this bitmap font offers, so the tests must ask for 8 to get
		// glyphs.
		return bdftest::font_text(
		        {{'A', 6, 5, 7, 0, 0, letter_a}, {' ', 4, 0, 0, 0, 0, {}}, {1, 0, 0, 0, 0, 0, {}}},
		        8, family);
	}

	// The frame's pixels, its top-left corner at (0, 0): '#' fg, 'o' other
	// colours, '.' transparent.
	std::vector<std::string> picture(const Shape_frame* f, std::uint8_t fg) {
		const int     w = f->get_width(), h = f->get_height();
		// A blank glyph's frame can have no rows, but the buffer still gets at least one pixel
		// each way.
		Image_buffer8 buf(std::max(w, 1), std::max(h, 1));
		// 255 marks pixels the frame did not paint, so a colour of 255 inside the frame would also
		// read as transparent.
		buf.fill8(255);
		// The hot spot goes where the frame's top-left corner lands on (0, 0). The shadowed 'A' is
		// painted at (1, 8), and its 7 x 9 box then fills the buffer exactly.
		f->paint_rle(&buf, f->get_xleft(), f->get_yabove());
		std::vector<std::string> rows;
		for (int y = 0; y < h; y++) {
			std::string row;
			for (int x = 0; x < w; x++) {
				const int p = buf.get_pixel8(x, y);
				row += p == 255 ? '.' : p == fg ? '#' : 'o';
			}
			rows.push_back(row);
		}
		return rows;
	}

	class FontFile : public ::testing::Test {
	protected:
		void        SetUp() override { write_whole_file(path(), test_font()); }
		std::string path() const { return dir.file("test.bdf"); }
		Temp_dir    dir;
	};

	TEST_F(FontFile, GlyphBecomesFrameOfItsBitmap) {
		Shape shape;
		// 66 frames cover codes 0 to 65, which makes 'A' (65) the last one.
		ASSERT_TRUE(gen_font_shape(&shape, path().c_str(), 66, 8, 7, 255, -1));
		ASSERT_EQ(shape.get_num_frames(), 66);
		const Shape_frame* a = shape.get_frame('A');
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->get_width(), 5);
		EXPECT_EQ(a->get_height(), 7);
		EXPECT_EQ(a->get_xleft(), 0);
		EXPECT_EQ(a->get_yabove(), 7);
		EXPECT_EQ(picture(a, 7), letter_a);
	}

	TEST_F(FontFile, ShadowAddsOneOutlinePixelAllRound) {
		Shape shape;
		ASSERT_TRUE(gen_font_shape(&shape, path().c_str(), 66, 8, 7, 255, 12));
		const Shape_frame* a = shape.get_frame('A');
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->get_width(), 7);
		EXPECT_EQ(a->get_height(), 9);
		EXPECT_EQ(a->get_xleft(), 1);
		EXPECT_EQ(a->get_yabove(), 8);
		// The outline reaches all eight neighbours of a glyph pixel. The hole above the crossbar
		// is two rows high, so the bars above and below fill its middle. Under the crossbar the
		// middle column stays clear from the second row down, being two pixels from either leg.
		const std::vector<std::string> outlined = {".ooooo.", "oo###oo", "o#ooo#o",
		                                           "o#ooo#o", "o#####o", "o#ooo#o",
		                                           "o#o.o#o", "o#o.o#o", "ooo.ooo"};
		EXPECT_EQ(picture(a, 7), outlined);
	}

	TEST(GlyphShadow, OutlineInTheGlyphColourNeverSpreads) {
		std::vector<std::uint8_t> block = {0, 0, 0, 0, //
		                                   0, 5, 0, 0, //
		                                   0, 0, 0, 0, //
		                                   0, 0, 0, 0};
		// With glyph and outline both 5, a pass that took its own fresh pixels for glyph pixels
		// would flood the block. The single pixel at (1, 1) must give just the 3 x 3 square around
		// it.
		draw_glyph_shadow(block.data(), 4, 4, 5, 5);
		EXPECT_EQ(block,
		          (std::vector<std::uint8_t>{5, 5, 5, 0, 5, 5, 5, 0, 5, 5, 5, 0, 0, 0, 0, 0}));
	}

	TEST_F(FontFile, BlankAndEmptyGlyphs) {
		for (int shadow : {-1, 3}) {
			SCOPED_TRACE(shadow);
			Shape shape;
			ASSERT_TRUE(gen_font_shape(&shape, path().c_str(), 66, 8, 7, 9, shadow));
			const int          m     = shadow == -1 ? 0 : 1;
			const Shape_frame* space = shape.get_frame(' ');
			ASSERT_NE(space, nullptr);
			// The space has an advance of 4 and no rows: 4 x 0 without a shadow, 6 x 2 with the
			// margin of one on each side.
			EXPECT_EQ(space->get_width(), 4 + 2 * m);
			EXPECT_EQ(space->get_height(), 2 * m);
			const Shape_frame* none = shape.get_frame(1);
			ASSERT_NE(none, nullptr);
			// With neither box nor advance the frame is one background pixel, and the shadow adds
			// no margin to it. The background is 9 here because picture() would show 255 as
			// transparent.
			EXPECT_EQ(none->get_width(), 1);
			EXPECT_EQ(none->get_height(), 1);
			EXPECT_EQ(picture(none, 7), std::vector<std::string>{"o"}); // bg 9.
		}
	}

	TEST_F(FontFile, SizeTheFontLacksLeavesShapeUnchanged) {
		Shape shape;
		shape.add_frame(std::make_unique<Shape_frame>(), 0);
		EXPECT_FALSE(gen_font_shape(&shape, path().c_str(), 66, 13, 7, 255, -1));
		EXPECT_EQ(shape.get_num_frames(), 1);
	}

	// A frame count outside 1 .. 256 renders nothing, allocates nothing and
	// leaves the shape as it was; the bounds themselves are rendered.
	TEST_F(FontFile, FrameCountOutsideItsBoundLeavesShapeUnchanged) {
		for (const int count : {INT_MAX, -1, 0, 257, INT_MIN}) {
			SCOPED_TRACE(count);
			Shape shape;
			shape.add_frame(std::make_unique<Shape_frame>(), 0);
			// Cleared after the setup, so that a flag found set below can come only from the
			// generator.
			shape.set_modified(false);
			EXPECT_FALSE(gen_font_shape(&shape, path().c_str(), count, 8, 7, 255, -1));
			const std::string bytes = test_font();
			EXPECT_FALSE(gen_font_shape_data(&shape,
			                                 reinterpret_cast<const std::uint8_t*>(bytes.data()),
			                                 bytes.size(), count, 8, 7, 255, -1));
			EXPECT_EQ(shape.get_num_frames(), 1);
			EXPECT_NE(shape.get_frame(0), nullptr);
			EXPECT_FALSE(shape.get_modified());
		}
		for (const int count : {1, 256}) {
			Shape shape;
			EXPECT_TRUE(gen_font_shape(&shape, path().c_str(), count, 8, 7, 255, -1));
			// The font defines just codes 1, 32 and 65, yet the number of frames follows the count
			// asked for.
			EXPECT_EQ(shape.get_num_frames(), count);
		}
	}

	TEST(FaceMatch, WantedNameAgainstFullOrStyleName) {
		// As with strcmp, 0 means a match. A null name accepts any face; otherwise the full name
		// or the style alone must be equal, ignoring case.
		EXPECT_EQ(match_font_face("DejaVu Sans Bold", "Bold", nullptr), 0);
		EXPECT_EQ(match_font_face("DejaVu Sans Bold", "Bold", "bold"), 0);
		EXPECT_EQ(match_font_face("DejaVu Sans Bold", "Bold", "dejavu sans BOLD"), 0);
		EXPECT_EQ(match_font_face("DejaVu Sans Bold", "Bold", "Oblique"), 1);
	}

	// Returns null when no entry has exactly this family and style. The static string keeps the
	// returned pointer valid after the list is gone, until a later call assigns it again.
	const char* dejavu_file() {
		static std::string file;
		for (const auto& f : platform::rank_system_fonts("DejaVu Sans")) {
			if (f.family == "DejaVu Sans" && f.style == "Book") {
				return (file = f.file).c_str();
			}
		}
		return nullptr;
	}

	TEST(SystemFonts, DejaVuByFileAndByFamilyName) {
		const char* file = dejavu_file();
		ASSERT_NE(file, nullptr) << "fonts-dejavu-core is not installed";
		// The list holds the file pointer itself, so the comparison of addresses below can tell
		// the file case from the family names.
		for (const char* name : {file, "DejaVu Sans", "dejavu SANS"}) {
			SCOPED_TRACE(name);
			Shape shape;
			ASSERT_TRUE(gen_font_shape(&shape, name, 128, 16, 1, 255, -1));
			ASSERT_EQ(shape.get_num_frames(), 128);
			const Shape_frame* a = shape.get_frame('A');
			ASSERT_NE(a, nullptr);
			EXPECT_GT(a->get_width(), 5);
			EXPECT_GT(a->get_height(), 8);
			EXPECT_FALSE(a->is_empty());
			EXPECT_TRUE(shape.get_frame(' ')->is_empty()); // All bg 255.
			// The file's space is a blank 1 x 1 bitmap; an installed font's
			// box is at least its advance.
			if (name != file) {
				EXPECT_GT(shape.get_frame(' ')->get_width(), 3);
			}
		}
		Shape bold;
		EXPECT_TRUE(gen_font_shape_system(&bold, "DejaVu Sans", "Bold", 66, 16, 1, 255, -1));
	}

	// FreeType's own figures for a glyph, rendered as the generator does.
	struct Glyph_metrics {
		int width, rows, left, top, advance, line;
	};

	Glyph_metrics freetype_metrics(const char* file, int code, int pixels) {
		FT_Library lib  = nullptr;
		FT_Face    face = nullptr;
		EXPECT_EQ(FT_Init_FreeType(&lib), 0);
		EXPECT_EQ(FT_New_Face(lib, file, 0, &face), 0);
		FT_Set_Pixel_Sizes(face, 0, pixels);
		// The glyph must be rendered in monochrome here as well, since an antialiased bitmap may
		// have another box.
		FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO);
		const FT_GlyphSlot  g = face->glyph;
		// The glyph slot belongs to the face, so its figures are copied before the face is freed.
		// Advance and line metrics are in 1/64 pixel: 640 is 10 pixels. The descender is negative
		// below the baseline, so subtracting it adds its depth to the ascender.
		const Glyph_metrics m{
		        int(g->bitmap.width),
		        int(g->bitmap.rows),
		        g->bitmap_left,
		        g->bitmap_top,
		        int(g->advance.x / 64),
		        int((face->size->metrics.ascender - face->size->metrics.descender) / 64)};
		// The face goes first, because closing the library would destroy the faces still open in
		// it.
		FT_Done_Face(face);
		FT_Done_FreeType(lib);
		return m;
	}

	TEST(SystemFonts, FileAndFamilyPlaceGlyphsByTheirOwnRules) {
		const char* file = dejavu_file();
		ASSERT_NE(file, nullptr);
		const Glyph_metrics a  = freetype_metrics(file, 'A', 16);
		const Glyph_metrics sp = freetype_metrics(file, ' ', 16);
		Shape               by_file, by_family;
		// Shadow colour 4 adds one pixel on each side, hence the + 2 in sizes. The two rules part
		// when the left bearing is not 0: with a bearing of 2 the file gives xleft 3, the family
		// -1.
		ASSERT_TRUE(gen_font_shape(&by_file, file, 66, 16, 1, 255, 4));
		ASSERT_TRUE(gen_font_shape_system(&by_family, "DejaVu Sans", "Book", 66, 16, 1, 255, 4));
		// The file's rules: the bitmap's box, hot spot at left + 1, top + 1.
		const Shape_frame* fa = by_file.get_frame('A');
		ASSERT_NE(fa, nullptr);
		EXPECT_EQ(fa->get_width(), a.width + 2);
		EXPECT_EQ(fa->get_height(), a.rows + 2);
		EXPECT_EQ(fa->get_xleft(), a.left + 1);
		EXPECT_EQ(fa->get_yabove(), a.top + 1);
		const Shape_frame* ya = by_family.get_frame('A');
		ASSERT_NE(ya, nullptr);
		// The family's rules: the larger of bitmap and advance, hot spot at
		// 1 - left, top + 1; a blank glyph is its advance by the line.
		EXPECT_EQ(ya->get_width(), std::max(a.width, a.advance) + 2);
		EXPECT_EQ(ya->get_height(), a.rows + 2);
		EXPECT_EQ(ya->get_xleft(), 1 - a.left);
		EXPECT_EQ(ya->get_yabove(), a.top + 1);
		const Shape_frame* ys = by_family.get_frame(' ');
		EXPECT_EQ(ys->get_width(), sp.advance + 2);
		EXPECT_EQ(ys->get_height(), sp.line + 2);
		EXPECT_EQ(ys->get_xleft(), 1);
		EXPECT_EQ(ys->get_yabove(), 1);
	}

	TEST(SystemFonts, UnknownFamilyIsFalseNotAFallback) {
		Shape shape;
		shape.add_frame(std::make_unique<Shape_frame>(), 0);
		EXPECT_FALSE(gen_font_shape(&shape, "No Such Family Zorel", 66, 16, 1, 255, -1));
		// A known family does not help when the style is missing: the call fails instead of
		// picking another style.
		EXPECT_FALSE(
		        gen_font_shape_system(&shape, "DejaVu Sans", "NoSuchStyle", 66, 16, 1, 255, -1));
		EXPECT_EQ(shape.get_num_frames(), 1);
	}

} // namespace
