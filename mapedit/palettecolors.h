// The colours of one palette, without widgets: an entry's bytes to
// colours and back, the GIMP palette text both ways, and the 16 x 16 cells
// the palette browser shows them in.
#ifndef ZOREL_MAPEDIT_PALETTECOLORS_H
#define ZOREL_MAPEDIT_PALETTECOLORS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// 256 colours 0x00RRGGBB, each component 0 to 255 (the file's 6-bit value
// shifted left by 2 when read).
using Palette_colors = std::array<std::uint32_t, 256>;

// Bytes of a palette entry: 256 triples of 6-bit red, green, blue.
constexpr int palette_entry_size = 768;

// The first min(len / 3, 256) triples; the colours past them black.
Palette_colors palette_from_bytes(const std::uint8_t* data, std::size_t len);
// Red, green and blue in colours 0 to 2, the rest black.
Palette_colors default_palette();
// 768 bytes, each component stored as (component >> 2) & 0x3F.
std::vector<std::uint8_t> palette_to_bytes(const Palette_colors& colors);

// The text export: "GIMP Palette", a comment line, then "%3d %3d %3d" for
// colours 0 to the highest colour that is not black (colour 0 always).
std::string palette_export_text(const Palette_colors& colors);
// Reads a text palette into colors from colour 0 on: the first line is
// skipped, "#" lines and lines without three numbers are ignored, at most
// 256 colours are read, each component clamped to 0 to 255. False (colors
// untouched) when the first line cannot be read: an empty stream, or a
// first line longer than 255 characters or without its end.
bool read_palette_text(std::istream& in, Palette_colors& colors);

// The colour cells of an area of width x height pixels: column c starts at
// c * (width / 16) + min(c, width % 16), one pixel wider for c below
// width % 16; rows likewise.
struct Palette_cell {
	int x, y, w, h;
};
Palette_cell palette_cell(int color, int width, int height);
// The colour under pixel (x, y), column and row clamped to 0 to 15; -1
// for an area below 16 pixels either way.
int palette_color_at(int x, int y, int width, int height);

#endif
