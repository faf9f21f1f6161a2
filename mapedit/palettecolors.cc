/*
 * Converts palettes between the file's bytes, 0xRRGGBB values and GIMP text, and maps colours to
 * cells of a 16 x 16 grid and back. File bytes hold 6 bits per component, while memory and text
 * use 8. palette_cell and palette_color_at must share one rule for spreading leftover pixels, or a
 * click would pick a different colour from the one drawn there.
 */
#include "mapedit/palettecolors.h"

#include <algorithm>
#include <cstdio>
#include <istream>

namespace {
	constexpr std::size_t palette_line_limit = 255;

	int clamp_component(int v) {
		return std::clamp(v, 0, 255);
	}

	// Column (or row) of a coordinate in an extent of size pixels.
	int cell_index(int pos, int size) {
		const int step  = size / 16;
		const int extra = size % 16;
		const int wide  = extra * (step + 1);
		const int index = pos < wide ? pos / (step + 1) : extra + (pos - wide) / step;
		return std::clamp(index, 0, 15);
	}

	bool is_comment(const std::string& line) {
		const auto first = line.find_first_not_of(" \t");
		return first != std::string::npos && line[first] == '#';
	}
} // namespace

Palette_colors palette_from_bytes(const std::uint8_t* data, std::size_t len) {
	Palette_colors    colors{};
	// Null data gives an all-black palette, an incomplete last triple is ignored, and surplus
	// bytes are not read.
	const std::size_t triples = data ? std::min<std::size_t>(len / 3, colors.size()) : 0;
	for (std::size_t i = 0; i < triples; i++) {
		const std::uint8_t* c = data + 3 * i;
		// 6-bit values; a damaged entry's high bits would spill into the
		// next component.
		colors[i] = ((c[0] & 0x3Fu) << 18) | ((c[1] & 0x3Fu) << 10) | ((c[2] & 0x3Fu) << 2);
	}
	return colors;
}

Palette_colors default_palette() {
	Palette_colors colors{};
	colors[0] = 0xFF0000;
	colors[1] = 0x00FF00;
	colors[2] = 0x0000FF;
	return colors;
}

std::vector<std::uint8_t> palette_to_bytes(const Palette_colors& colors) {
	std::vector<std::uint8_t> bytes(palette_entry_size);
	for (std::size_t i = 0; i < colors.size(); i++) {
		// The low two bits of each component are dropped: 0xFF is stored as 63 and reads back as
		// 0xFC.
		bytes[3 * i]     = (colors[i] >> 18) & 0x3F;
		bytes[3 * i + 1] = (colors[i] >> 10) & 0x3F;
		bytes[3 * i + 2] = (colors[i] >> 2) & 0x3F;
	}
	return bytes;
}

std::string palette_export_text(const Palette_colors& colors) {
	// Finds the last colour that isn't black, so trailing black is left out. Colour 0 is written
	// even when the whole palette is black.
	int last = 0;
	for (int n = 255; n >= 1; n--) {
		if ((colors[n] & 0xFFFFFF) != 0) {
			last = n;
			break;
		}
	}
	std::string text = "GIMP Palette\n# Exported from ZorelStudio\n";
	for (int n = 0; n <= last; n++) {
		char line[32];
		std::snprintf(line, sizeof line, "%3d %3d %3d\n", int((colors[n] >> 16) & 0xFF),
		              int((colors[n] >> 8) & 0xFF), int(colors[n] & 0xFF));
		text += line;
	}
	return text;
}

bool read_palette_text(std::istream& in, Palette_colors& colors) {
	std::string line;
	// The first line names the format; it must be there and ended.
	if (!std::getline(in, line) || !in.good() || line.size() > palette_line_limit) {
		return false;
	}
	// Works on a copy: a short text replaces only the first colours and the rest keep their
	// values.
	Palette_colors read = colors;
	for (int n = 0; n < 256 && std::getline(in, line);) {
		line.resize(std::min(line.size(), palette_line_limit));
		int r = 0, g = 0, b = 0;
		// Comments and lines without three numbers are skipped without using up a colour index.
		if (is_comment(line) || std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b) != 3) {
			continue;
		}
		read[n++] = (clamp_component(r) << 16) | (clamp_component(g) << 8) | clamp_component(b);
	}
	colors = read;
	return true;
}

Palette_cell palette_cell(int color, int width, int height) {
	const int col = color % 16, row = color / 16;
	const int cw = width / 16, cx = width % 16;
	const int ch = height / 16, cy = height % 16;
	// At width 100, column 5 starts at 5 * 6 + 4 = 34 and is 6 wide, which agrees with cell_index.
	return {col * cw + std::min(col, cx), row * ch + std::min(row, cy), cw + (col < cx ? 1 : 0),
	        ch + (row < cy ? 1 : 0)};
}

int palette_color_at(int x, int y, int width, int height) {
	if (width < 16 || height < 16) {
		return -1;
	}
	return cell_index(x, width) + 16 * cell_index(y, height);
}
