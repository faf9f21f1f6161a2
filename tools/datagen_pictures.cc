// The pictures of the data archives: glyphs, buttons and figures drawn
// here from small tables, and the warning icon.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "shapes/vgafile.h"
#include "tools/datagen.h"

namespace {

	using Pixels = std::vector<std::uint8_t>;

	// Pixel buffers start filled with this palette index, so a figure drawn in colour 255 could
	// not be told from its background.
	constexpr std::uint8_t transparent = 255;

	// A 3 x 5 glyph: five rows of three pixels, left to right, top down.
	struct Glyph {
		char        code;
		// Must hold 15 digits, since make_glyph_frame reads position row * 3 + column without
		// checking the length.
		const char* rows;
	};

	// Searched from the start for each character, so the order is free. Read T as 111 over four
	// rows of 010. Letters are listed as capitals only.
	const Glyph glyphs[] = {
	        {'0', "111101101101111"},  {'1', "010110010010111"}, {'2', "111001111100111"},
	        {'3', "111001111001111"},  {'4', "101101111001001"}, {'5', "111100111001111"},
	        {'6', "111100111101111"},  {'7', "111001001001001"}, {'8', "111101111101111"},
	        {'9', "111101111001111"},  {'A', "010101111101101"}, {'B', "110101110101110"},
	        {'C', "011100100100011"},  {'D', "110101101101110"}, {'E', "111100110100111"},
	        {'F', "111100110100100"},  {'G', "011100101101011"}, {'H', "101101111101101"},
	        {'I', "111010010010111"},  {'J', "001001001101010"}, {'K', "101101110101101"},
	        {'L', "100100100100111"},  {'M', "101111111101101"}, {'N', "110101101101101"},
	        {'O', "010101101101010"},  {'P', "110101110100100"}, {'Q', "010101101110011"},
	        {'R', "110101110101101"},  {'S', "011100010001110"}, {'T', "111010010010010"},
	        {'U', "101101101101111"},  {'V', "101101101101010"}, {'W', "101101111111101"},
	        {'X', "101101010101101"},  {'Y', "101101010010010"}, {'Z', "111001010100111"},
	        {'.', "000000000000010"},  {',', "000000000010100"}, {'!', "010010010000010"},
	        {'?', "111001010000010"},  {':', "000010000010000"}, {'-', "000000111000000"},
	        {'\'', "010010000000000"}, {'(', "001010010010001"}, {')', "100010010010100"},
	        {'/', "001001010100100"},  {'+', "000010111010000"}, {'"', "101101000000000"},
	};

	// Small letters borrow the capital's glyph: 'a' is 97 and becomes 65. Null means the table has
	// nothing for the code, which includes space and the control codes.
	const char* glyph_rows(int code) {
		if (code >= 'a' && code <= 'z') {
			code -= 'a' - 'A';
		}
		for (const Glyph& g : glyphs) {
			if (g.code == code) {
				return g.rows;
			}
		}
		return nullptr;
	}

	// pix must hold w * h bytes, row after row.
	std::unique_ptr<Shape_frame> frame_from(const Pixels& pix, int w, int h, int xoff, int yoff) {
		return std::make_unique<Shape_frame>(pix.data(), w, h, xoff, yoff, true);
	}

	// One character: each glyph pixel a 2 x 2 block (serif: with a shadow
	// to the lower right and a foot under the lowest row).
	std::unique_ptr<Shape_frame> make_glyph_frame(int code, bool serif, std::uint8_t ink) {
		// The doubled glyph fills columns 1 to 6 and rows 1 to 10. Column 7 and row 11 stay free
		// for the shadow, so x + 1 and y + 1 below remain inside the buffer.
		constexpr int w = 8, h = 12;
		Pixels        pix(w * h, transparent);
		const char*   rows = glyph_rows(code);
		// Space, control codes and 127 keep null rows and end up as blank frames; '#', for one,
		// gets the box.
		if (!rows && code > ' ' && code < 127) {
			rows = "111101101101111"; // a box for what the table lacks
		}
		const std::uint8_t shade = 7;
		for (int gy = 0; rows && gy < 5; ++gy) {
			for (int gx = 0; gx < 3; ++gx) {
				if (rows[gy * 3 + gx] != '1') {
					continue;
				}
				for (int dy = 0; dy < 2; ++dy) {
					for (int dx = 0; dx < 2; ++dx) {
						const int x = 1 + gx * 2 + dx, y = 1 + gy * 2 + dy;
						pix[y * w + x] = ink;
						// The shadow goes only onto background, so it doesn't cover ink already
						// drawn. Ink is written without that test and replaces a shadow left by an
						// earlier block.
						if (serif && pix[(y + 1) * w + x + 1] == transparent) {
							pix[(y + 1) * w + x + 1] = shade;
						}
					}
				}
			}
		}
		if (serif && rows) {
			// Stops one column early because x + 1 is looked at too. The foot therefore sticks out
			// one pixel to the left: the stem of T stands in columns 3 and 4, its foot in 2 to 4.
			// Glyphs with an empty lowest row get none.
			for (int x = 0; x < w - 1; ++x) {
				if (pix[10 * w + x] == ink || pix[10 * w + x + 1] == ink) {
					pix[11 * w + x] = ink;
				}
			}
		}
		// Fonts stand on the top-left corner.
		return frame_from(pix, w, h, 0, 0);
	}

	// There is no range check; x must be below w and y inside the picture.
	void set_pixel(Pixels& pix, int w, int x, int y, std::uint8_t c) {
		pix[static_cast<std::size_t>(y) * w + x] = c;
	}

	// Button frames of the shortcut bar: a frame and a simple sign.
	std::unique_ptr<Shape_frame> make_button_frame(int index) {
		constexpr int s = 16;
		Pixels        pix(s * s, transparent);
		for (int i = 0; i < s; ++i) {
			set_pixel(pix, s, i, 0, 15);
			set_pixel(pix, s, i, s - 1, 15);
			set_pixel(pix, s, 0, i, 15);
			set_pixel(pix, s, s - 1, i, 15);
		}
		// Colours run from 32 to 144 in steps of 16 and start again at frame 8. The sign changes
		// with index % 3, so frames 0 and 8 share a colour but not a sign.
		const std::uint8_t c = static_cast<std::uint8_t>(32 + 16 * (index % 8));
		for (int y = 3; y < s - 3; ++y) {
			for (int x = 3; x < s - 3; ++x) {
				const int  dx = x - s / 2, dy = y - s / 2;
				// A disc, a diamond or a square around pixel (8, 8). The square, for example,
				// takes distances up to 3 each way and so is 7 pixels wide.
				const bool inside = (index % 3 == 0)   ? dx * dx + dy * dy < 20
				                    : (index % 3 == 1) ? std::abs(dx) + std::abs(dy) < 5
				                                       : std::abs(dx) < 4 && std::abs(dy) < 4;
				if (inside) {
					set_pixel(pix, s, x, y, c);
				}
			}
		}
		return frame_from(pix, s, s, 0, 0);
	}

} // namespace

std::unique_ptr<Shape> make_font_shape(bool serif, int ink) {
	auto shape = std::make_unique<Shape>();
	// The frame number is the character code, which lets a reader ask for a letter as
	// get_shape(font, 'A').
	for (int code = 0; code < 128; ++code) {
		shape->add_frame(make_glyph_frame(code, serif, static_cast<std::uint8_t>(ink)), code);
	}
	shape->set_modified();
	return shape;
}

std::unique_ptr<Shape> make_shortcut_bar_shape() {
	auto shape = std::make_unique<Shape>();
	for (int i = 0; i < 12; ++i) {
		shape->add_frame(make_button_frame(i), i);
	}
	shape->set_modified();
	return shape;
}

// Frames differ only slightly: odd ones have a body one pixel wider on each side, and the colour
// moves up with f % 4.
std::unique_ptr<Shape> make_figure_shape(int frames, int width, int height, int colour) {
	auto shape = std::make_unique<Shape>();
	for (int f = 0; f < frames; ++f) {
		Pixels       pix(static_cast<std::size_t>(width) * height, transparent);
		// The head's centre lies a fifth of the way down. A figure of 24 x 40 has it at (12, 8).
		const double cx = width / 2.0, head = height / 5.0;
		for (int y = 0; y < height; ++y) {
			for (int x = 0; x < width; ++x) {
				// Half a pixel is added to measure from pixel centres, which keeps left and right
				// alike.
				const double dx      = x + 0.5 - cx;
				const double dy      = y + 0.5 - head;
				const bool   in_head = dx * dx + dy * dy < head * head * 0.8;
				// Widens downwards: at 24 x 40, row 20 gives 24 * 0.275 = 6.6 on each side, or 7.6
				// in an odd frame.
				const double half    = width * (0.15 + 0.25 * y / height) + f % 2;
				// At height 40 the body begins in row 15, right below the head's last row, 14.
				const bool   in_body = y > head * 1.8 && std::abs(dx) < half;
				if (in_head || in_body) {
					set_pixel(pix, width, x, y,
					          static_cast<std::uint8_t>(colour + (in_head ? 2 : 0) + f % 4));
				}
			}
		}
		// Offsets of the last column and row, unlike the 0, 0 of the fonts.
		shape->add_frame(frame_from(pix, width, height, width - 1, height - 1), f);
	}
	shape->set_modified();
	return shape;
}

std::string shape_archive_bytes(const std::vector<Shape*>& shapes) {
	OBufferDataSource out;
	{
		// The object count is fixed here, so the loop must finish exactly one object for each
		// entry of shapes.
		Flex_writer writer(out, "Written by ZorelStudio", shapes.size());
		for (Shape* shape : shapes) {
			// A null entry still finishes its object, which stays empty and keeps the later shapes
			// at their numbers.
			if (shape) {
				shape->write(out);
			}
			writer.finish_object();
		}
		if (!writer.close()) {
			throw file_write_exception("shape archive");
		}
	}
	// Taken after the block, when the writer has been closed and destroyed.
	return out.get_buffer();
}

void write_warning_icon(const std::string& path) {
	constexpr int             size = 48;
	// All zero means alpha 0, so whatever is not drawn stays see-through.
	std::vector<std::uint8_t> rgba(size * size * 4, 0);
	const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
		std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
		p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
	};
	// A yellow triangle with a dark rim and an exclamation mark.
	for (int y = 4; y < 44; ++y) {
		// Half the triangle's width in this row: 0 at the top, where nothing is drawn, 0.55 in row
		// 5, which gives the two middle pixels, and 21.45 in row 43, columns 3 to 44.
		const double half = (y - 4) * 0.55;
		for (int x = 0; x < size; ++x) {
			const double d = std::abs(x + 0.5 - 24.0);
			if (d <= half) {
				const bool rim = d > half - 2.5 || y > 40;
				rim ? put(x, y, 90, 60, 0) : put(x, y, 250, 200, 30);
			}
		}
	}
	for (int y = 15; y < 39; ++y) {
		for (int x = 22; x < 26; ++x) {
			// Leaves out rows 31 to 34, the gap between the stroke and its dot.
			if (y < 31 || y > 34) {
				put(x, y, 30, 20, 0);
			}
		}
	}
	std::FILE* file = std::fopen(path.c_str(), "wb");
	if (!file) {
		throw file_write_exception(path);
	}
	png_structp   png  = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop     info = png ? png_create_info_struct(png) : nullptr;
	// volatile, so that its value can be relied on after libpng has jumped back to setjmp.
	volatile bool ok   = png && info;
	// ok is tested first because png_jmpbuf needs a valid png. setjmp returns 0 on the first pass;
	// an error inside libpng comes back here with another value and takes the else branch.
	if (ok && setjmp(png_jmpbuf(png)) == 0) {
		png_init_io(png, file);
		png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
		             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		for (int y = 0; y < size; ++y) {
			// Each row is 48 * 4 = 192 bytes, passed from the top down.
			png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
		}
		png_write_end(png, nullptr);
	} else {
		ok = false;
	}
	// Reached on success and failure alike; libpng accepts null pointers here.
	png_destroy_write_struct(&png, &info);
	// fclose stands first so that the file is closed even when ok is false. Its result counts too,
	// because buffered bytes may fail to reach the disk only now.
	if (std::fclose(file) != 0 || !ok) {
		throw file_write_exception(path);
	}
}
