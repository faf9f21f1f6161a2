// Text through every layout operation of the fonts. The leading bytes pick
// the box, the line spacing, the cell width and the flags; the rest is the
// text, laid out with a font of 128 glyphs, one without frame 32 (and so
// without any printable glyph), and a font read from the bytes themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "files/databuf.h"
#include "imaging/fonts/font.h"
#include "imaging/ibuf8.h"
#include "tests/imaging/fonts/font_fixture.h"

namespace {
	// Painting reports every missing glyph; the reports are not the point.
	struct Null_buffer : std::streambuf {
		int overflow(int c) override { return c; }
	};

	void lay_out(Font& font, Image_buffer8& buf, const std::uint8_t* head,
	             const std::string& text) {
		const int  x = head[0] % 96 - 16, y = head[1] % 96 - 16;
		const int  w = head[2] % 128 - 8, h = head[3] % 128 - 8;
		const int  v = head[4] % 40 - 20, cell = head[5] % 20 - 4;
		const bool paragraph_break = head[6] & 1, center = head[6] & 2;
		const int  len = static_cast<int>(text.size());
		buf.set_clip(head[7] % 32, head[7] / 32, 96, 64);
		font.text_width(text.c_str());
		font.text_width(text.data(), len);
		int bw = 0, bh = 0;
		font.box_size(text.c_str(), bw, bh, v);
		font.paint_text(text.c_str(), x, y);
		font.paint_text(text.data(), len, x, y);
		font.center_text(x, y, text.c_str());
		font.paint_fixed(text.data(), len, x, y, cell);
		Text_cursor cursor;
		cursor.offset = len ? head[8] % (len + 1) : 0;
		font.paint_box(&buf, text.c_str(), x, y, w, h, v, paragraph_break, center, &cursor);
		font.paint_fixed_box(&buf, text.c_str(), x, y, w, h, cell, v, paragraph_break);
		font.find_box_offset(text.c_str(), x, y, w, h, head[9] % 128 - 16, head[10] % 96 - 16, v);
		font.find_x_offset(text.data(), len, head[9] % 64);
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	constexpr std::size_t head_size = 11;
	if (size < head_size) {
		return 0;
	}
	static Null_buffer    null_buffer;
	static const auto     full  = fonttest::make_font(128, 0, 1);
	static const auto     tight = fonttest::make_font(128, -2, 0); // No space advance.
	static const auto     small = fonttest::make_font(32);
	static Image_buffer8  buf(96, 64);
	std::streambuf* const old  = std::cerr.rdbuf(&null_buffer);
	std::ostream* const   tied = std::cerr.tie(nullptr); // No flush of cout per report.
	set_font_image_buffer(&buf);
	buf.fill8(0);
	// Layout is linear in the text: a longer one finds nothing new.
	const std::size_t len = std::min<std::size_t>(size - head_size, 512);
	const std::string text(reinterpret_cast<const char*>(data) + head_size, len);
	lay_out(*full, buf, data, text);
	lay_out(*tight, buf, data, text);
	lay_out(*small, buf, data, text);
	Font              object;
	IBufferDataSource src(data + head_size, len);
	object.load(&src, data[0] % 5 - 2, data[1] % 5 - 2);
	lay_out(object, buf, data, text);
	set_font_image_buffer(nullptr);
	std::cerr.rdbuf(old);
	std::cerr.tie(tied);
	return 0;
}
