// A small BDF bitmap font written by the tests, for FreeType to read.
#ifndef ZOREL_TESTS_IMAGING_FONTS_BDF_FONT_H
#define ZOREL_TESTS_IMAGING_FONTS_BDF_FONT_H

#include <string>
#include <vector>

namespace bdftest {

	struct Glyph {
		int                      code;
		int                      dwidth;
		int                      w, h, xoff, yoff; // BBX
		std::vector<std::string> rows;             // '#' set, '.' clear.
	};

	// The text of a BDF font of the given pixel size; the family name is
	// given as FAMILY_NAME (without it FreeType knows no family).
	inline std::string font_text(const std::vector<Glyph>& glyphs, int pixel_size = 8,
	                             const char* family = "Zorel Test") {
		std::string out = "STARTFONT 2.1\nFONT -zorel-test-medium-r-normal--" +
		                  std::to_string(pixel_size) + "-80-75-75-c-60-iso10646-1\n";
		out += "SIZE " + std::to_string(pixel_size) + " 75 75\n";
		out += "FONTBOUNDINGBOX 6 " + std::to_string(pixel_size) + " 0 -1\n";
		out += "STARTPROPERTIES 4\nFAMILY_NAME \"" + std::string(family) + "\"\n";
		out += "PIXEL_SIZE " + std::to_string(pixel_size) + "\n";
		out += "FONT_ASCENT " + std::to_string(pixel_size - 1) + "\nFONT_DESCENT 1\n";
		out += "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
		for (const Glyph& g : glyphs) {
			out += "STARTCHAR c" + std::to_string(g.code) + "\nENCODING " + std::to_string(g.code) +
			       "\nSWIDTH 500 0\nDWIDTH " + std::to_string(g.dwidth) + " 0\nBBX " +
			       std::to_string(g.w) + " " + std::to_string(g.h) + " " + std::to_string(g.xoff) +
			       " " + std::to_string(g.yoff) + "\nBITMAP\n";
			for (const std::string& row : g.rows) {
				unsigned bits = 0;
				for (std::size_t i = 0; i < row.size(); i++) {
					bits |= row[i] == '#' ? 0x80u >> i : 0u;
				}
				const char* hex = "0123456789ABCDEF";
				out += hex[bits >> 4];
				out += hex[bits & 15];
				out += '\n';
			}
			out += "ENDCHAR\n";
		}
		return out + "ENDFONT\n";
	}

} // namespace bdftest

#endif
