// The colours of a palette: entries read and written back, the default
// palette, the GIMP text format both ways with its exact texts, the cell
// geometry.
#include "mapedit/palettecolors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {
	using Bytes = std::vector<std::uint8_t>;
} // namespace

TEST(PaletteData, EntriesGiveTheirTriplesAndTheRestIsBlack) {
	Bytes three_hundred(300);
	for (std::size_t i = 0; i < three_hundred.size(); i++) {
		three_hundred[i] = static_cast<std::uint8_t>(i % 64);
	}
	Palette_colors c = palette_from_bytes(three_hundred.data(), three_hundred.size());
	EXPECT_EQ(c[0], (0u << 18) | (1u << 10) | (2u << 2));
	EXPECT_EQ(c[99], (41u << 18) | (42u << 10) | (43u << 2)); // bytes 297..299
	EXPECT_EQ(c[100], 0u);
	EXPECT_EQ(c[255], 0u);
	// 1000 bytes: the first 768 only.
	Bytes big(1000, 0x3F);
	c = palette_from_bytes(big.data(), big.size());
	EXPECT_EQ(c[255], 0xFCFCFCu);
	// A damaged entry's bytes above 63 keep to their own component.
	const Bytes damaged = {0xFF, 0x40, 0x41};
	EXPECT_EQ(palette_from_bytes(damaged.data(), 3)[0], (63u << 18) | (0u << 10) | (1u << 2));
	// Shorter than a triple, or none: all black.
	Bytes two = {0x3F, 0x3F};
	EXPECT_EQ(palette_from_bytes(two.data(), 2), Palette_colors{});
	EXPECT_EQ(palette_from_bytes(nullptr, 0), Palette_colors{});
	// Back to bytes: 6 bits of each component; 8-bit colours lose bits 0-1.
	c                = Palette_colors{};
	c[0]             = 0xFF8000;
	c[255]           = 0x0103FF;
	const Bytes back = palette_to_bytes(c);
	ASSERT_EQ(back.size(), 768u);
	EXPECT_EQ(Bytes(back.begin(), back.begin() + 3), (Bytes{63, 32, 0}));
	EXPECT_EQ(Bytes(back.end() - 3, back.end()), (Bytes{0, 0, 63}));
}

TEST(PaletteData, ExportWritesColoursUpToTheLastThatIsNotBlack) {
	EXPECT_EQ(palette_export_text(default_palette()), "GIMP Palette\n# Exported from ZorelStudio\n"
	                                                  "255   0   0\n  0 255   0\n  0   0 255\n");
	EXPECT_EQ(palette_export_text(Palette_colors{}),
	          "GIMP Palette\n# Exported from ZorelStudio\n  0   0   0\n");
	// Colours 17 to 255 black: lines for 0 to 16, black ones inside kept.
	Palette_colors c{};
	c[16]                  = 0x0A0B0C;
	const std::string text = palette_export_text(c);
	EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 17);
	EXPECT_NE(text.find("\n 10  11  12\n"), std::string::npos);
}

TEST(PaletteData, ImportSkipsHeadersCommentsAndClampsComponents) {
	std::istringstream gimp("GIMP Palette\nName: Sunset\nColumns: 16\n#\n  # a comment 1 2 3\n"
	                        "255 128   0 Orange\n300 -5 7\n\n10 20 30");
	Palette_colors     c = default_palette();
	c[3]                 = 0x123456;
	ASSERT_TRUE(read_palette_text(gimp, c));
	EXPECT_EQ(c[0], 0xFF8000u);
	EXPECT_EQ(c[1], 0xFF0007u); // 300 and -5 stay in their own component.
	EXPECT_EQ(c[2], 0x0A141Eu); // The last line needs no end.
	EXPECT_EQ(c[3], 0x123456u); // Not reached: kept.
	const Bytes stored = palette_to_bytes(c);
	EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 3), (Bytes{63, 32, 0}));

	// Ten colour lines change colours 0 to 9 only; more than 256 stop there.
	std::string ten = "GIMP Palette\n", many = "GIMP Palette\n";
	for (int i = 0; i < 10; i++) {
		ten += "1 1 1\n";
	}
	for (int i = 0; i < 300; i++) {
		many += std::to_string(i % 256) + " 0 0\n";
	}
	Palette_colors d = default_palette();
	d[10]            = 0x777777;
	std::istringstream ten_in(ten);
	ASSERT_TRUE(read_palette_text(ten_in, d));
	EXPECT_EQ(d[9], 0x010101u);
	EXPECT_EQ(d[10], 0x777777u);
	std::istringstream many_in(many);
	ASSERT_TRUE(read_palette_text(many_in, d));
	EXPECT_EQ(d[255], 0xFF0000u);

	// No readable first line: nothing changes.
	const struct {
		const char* what;
		std::string text;
	} bad[] = {{"empty", ""},
	           {"first line not ended", "GIMP Palette"},
	           {"first line too long", std::string(256, 'x') + "\n1 2 3\n"}};
	for (const auto& b : bad) {
		Palette_colors     e = default_palette();
		std::istringstream in(b.text);
		EXPECT_FALSE(read_palette_text(in, e)) << b.what;
		EXPECT_EQ(e, default_palette()) << b.what;
	}
}

TEST(PaletteData, CellsSpreadTheRemainderOverTheFirstColumns) {
	// 100 pixels: 4 columns of 7, then 12 of 6.
	EXPECT_EQ(palette_cell(3, 100, 100).x, 21);
	EXPECT_EQ(palette_cell(3, 100, 100).w, 7);
	EXPECT_EQ(palette_cell(4, 100, 100).x, 28);
	EXPECT_EQ(palette_cell(4, 100, 100).w, 6);
	EXPECT_EQ(palette_cell(255, 100, 100).x + palette_cell(255, 100, 100).w, 100);
	EXPECT_EQ(palette_color_at(27, 0, 100, 100), 3);
	EXPECT_EQ(palette_color_at(28, 0, 100, 100), 4);
	EXPECT_EQ(palette_color_at(99, 99, 100, 100), 255);
	// Every pixel maps back to the cell that covers it.
	for (int x = 0; x < 100; x++) {
		const int  c = palette_color_at(x, 40, 100, 64);
		const auto r = palette_cell(c, 100, 64);
		EXPECT_TRUE(x >= r.x && x < r.x + r.w && 40 >= r.y && 40 < r.y + r.h) << x;
	}
	// Beyond the area, or an area too small: clamped, or no colour.
	EXPECT_EQ(palette_color_at(500, 500, 100, 100), 255);
	EXPECT_EQ(palette_color_at(-3, -3, 100, 100), 0);
	EXPECT_EQ(palette_color_at(5, 5, 15, 100), -1);
	EXPECT_EQ(palette_color_at(5, 5, 100, 0), -1);
}
