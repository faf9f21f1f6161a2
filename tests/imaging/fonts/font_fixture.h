// Fonts built in memory for the layout tests. Glyph c is a w x 7 block
// (5 pixels above the baseline, 1 below) of colour c whose first column is
// transparent, so that neighbouring glyphs stay apart in a painted row;
// the space glyph is all transparent.
#ifndef ZOREL_TESTS_IMAGING_FONTS_FONT_FIXTURE_H
#define ZOREL_TESTS_IMAGING_FONTS_FONT_FIXTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "imaging/fonts/font.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace fonttest {

	// Letters 4 wide, 'i' 3, '.' and ' ' 2, 'M' 5, 'W' 11.
	inline int glyph_width(int c) {
		switch (c) {
		case 'i':
			return 3;
		case '.':
		case ' ':
			return 2;
		case 'M':
			return 5;
		case 'W':
			return 11;
		default:
			return 4;
		}
	}

	inline std::string shape_bytes(int frames) {
		Shape shape;
		for (int c = 0; c < frames; c++) {
			const int                 w = glyph_width(c);
			std::vector<std::uint8_t> pix(std::size_t(w) * 7, 255);
			for (int y = 0; y < 7 && c != ' '; y++) {
				for (int x = 1; x < w; x++) {
					pix[std::size_t(y) * w + x] = static_cast<std::uint8_t>(c == 0 ? 1 : c);
				}
			}
			shape.add_frame(std::make_unique<Shape_frame>(pix.data(), w, 7, 0, 5, true), c);
		}
		OBufferDataSource out;
		shape.write(out);
		return out.get_buffer();
	}

	inline std::unique_ptr<Font> make_font(int frames = 128, int hlead = 0, int vlead = 0) {
		auto              font  = std::make_unique<Font>();
		const std::string bytes = shape_bytes(frames);
		IBufferDataSource src(bytes.data(), bytes.size());
		font->load(&src, hlead, vlead);
		return font;
	}

	// Row y of buf as the glyphs painted there: one character per glyph
	// (a glyph's transparent first column parts two equal ones).
	inline std::string row_text(Image_buffer8& buf, int y) {
		std::string out;
		int         prev = 0;
		for (int x = 0; x < buf.get_width(); x++) {
			const int p = buf.get_pixel8(x, y);
			if (p != 0 && p != prev) {
				out += static_cast<char>(p);
			}
			prev = p;
		}
		return out;
	}

	// The first painted column of row y; -1 when nothing is there.
	inline int first_painted(Image_buffer8& buf, int y) {
		for (int x = 0; x < buf.get_width(); x++) {
			if (buf.get_pixel8(x, y) != 0) {
				return x;
			}
		}
		return -1;
	}

} // namespace fonttest

#endif
