#include "imaging/ibuf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <type_traits>

using std::int64_t;
using std::uint8_t;

namespace {
	// Line clipping multiplies coordinate differences of two ints, which can
	// need more than 64 bits; the products are formed in 128.
	__extension__ typedef __int128 Wide;

	inline int read_u16(const uint8_t* p) {
		return p[0] | (p[1] << 8);
	}

	inline int read_s16(const uint8_t* p) {
		return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
	}

	int sign_of(Wide v) {
		return v < 0 ? -1 : (v > 0 ? 1 : 0);
	}
} // namespace

// --- Image_buffer ----------------------------------------------------------

Image_buffer::Image_buffer(int w, int h, int dpth)
    : width(w), height(h), depth(dpth), line_width(w), clipw(w), cliph(h) {
	switch (depth) {
	case 8:
		pixel_size = 1;
		break;
	case 15:
	case 16:
		pixel_size = 2;
		break;
	case 32:
		pixel_size = 4;
		break;
	default:
		break;
	}
}

void Image_buffer::set_clip(int x, int y, int w, int h) {
	const int64_t x0 = std::max<int64_t>(x, 0);
	const int64_t y0 = std::max<int64_t>(y, 0);
	const int64_t x1 = std::min<int64_t>(int64_t(x) + w, width);
	const int64_t y1 = std::min<int64_t>(int64_t(y) + h, height);
	clipx            = static_cast<int>(std::min<int64_t>(x0, width));
	clipy            = static_cast<int>(std::min<int64_t>(y0, height));
	clipw            = static_cast<int>(std::max<int64_t>(x1 - clipx, 0));
	cliph            = static_cast<int>(std::max<int64_t>(y1 - clipy, 0));
}

void Image_buffer::draw_box(int x, int y, int w, int h, int dpth, uint8_t fill, uint8_t border) {
	if (border != 255) {
		for (int i = 0; i < dpth; i++) {
			fill_hline8(border, w - 2 * i - 1, x + i, y + i);
			draw_line8(border, x + w - 1 - i, y + i, x + w - 1 - i, y + h - 1 - i);
			fill_hline8(border, w - 2 * i - 1, x + i, y + h - 1 - i);
			draw_line8(border, x + i, y + i + 1, x + i, y + h - 2 - i);
		}
	}
	if (fill != 255) {
		fill_rect8(fill, w - 2 * dpth, h - 2 * dpth, x + dpth, y + dpth);
	}
}

// --- Image_buffer8 ---------------------------------------------------------

Image_buffer8::Image_buffer8(int w, int h)
    : Image_buffer(std::max(w, 0), std::max(h, 0), 8), owns_pixels(true) {
	storage = std::make_unique<uint8_t[]>(static_cast<std::size_t>(width) *
	                                      static_cast<std::size_t>(height));
	bits    = storage.get();
}

Image_buffer8::Image_buffer8(int w, int h, uint8_t* pixels, int line_w)
    : Image_buffer(std::max(w, 0), std::max(h, 0), 8), owns_pixels(false) {
	bits       = pixels;
	line_width = std::max(line_w, width);
}

// The pixels, when owned, go with `storage`: released once, by it alone.
Image_buffer8::~Image_buffer8() = default;

namespace {
	// Clips the span [pos, pos + len) to [lo, lo + span) in 64 bits; skip is
	// how much was cut at the start. False when nothing is left.
	bool clip_span(int& pos, int& len, int& skip, int lo, int span) {
		if (len <= 0) {
			return false;
		}
		int64_t first = pos;
		int64_t last  = int64_t(pos) + len;
		skip          = 0;
		if (first < lo) {
			skip  = static_cast<int>(std::min<int64_t>(lo - first, len));
			first = lo;
		}
		last = std::min<int64_t>(last, int64_t(lo) + span);
		if (last <= first) {
			return false;
		}
		pos = static_cast<int>(first);
		len = static_cast<int>(last - first);
		return true;
	}
} // namespace

bool Image_buffer8::clip_row(int& x, int y, int& w, int& skip) const {
	if (w <= 0 || y < clipy || y >= clipy + cliph) {
		return false;
	}
	return clip_span(x, w, skip, clipx, clipw);
}

bool Image_buffer8::clip_rect(int& x, int& y, int& w, int& h, int& skipx, int& skipy) const {
	if (w <= 0 || h <= 0) {
		return false;
	}
	int ry = y;
	int rh = h;
	if (!clip_span(ry, rh, skipy, clipy, cliph) || !clip_row(x, ry, w, skipx)) {
		return false;
	}
	y = ry;
	h = rh;
	return true;
}

void Image_buffer8::fill8(uint8_t pix) {
	if (!bits) {
		return;
	}
	uint8_t* start = bits - offset_y * line_width - offset_x;
	std::memset(start, pix, static_cast<std::size_t>(line_width) * height);
}

void Image_buffer8::fill_rect8(uint8_t pix, int w, int h, int x, int y) {
	int skipx, skipy;
	if (!clip_rect(x, y, w, h, skipx, skipy)) {
		return;
	}
	uint8_t* p = bits + y * line_width + x;
	for (int row = 0; row < h; row++, p += line_width) {
		std::memset(p, pix, w);
	}
}

void Image_buffer8::fill_hline8(uint8_t pix, int w, int x, int y) {
	int skip;
	if (clip_row(x, y, w, skip)) {
		std::memset(bits + y * line_width + x, pix, w);
	}
}

void Image_buffer8::draw_line8(uint8_t pix, int x0, int y0, int x1, int y1, const uint8_t* xform) {
	if (clipw <= 0 || cliph <= 0) {
		return;
	}
	const int64_t cl = clipx;
	const int64_t ct = clipy;
	const int64_t r  = int64_t(clipx) + clipw - 1;
	const int64_t b  = int64_t(clipy) + cliph - 1;
	int64_t       ax = x0, ay = y0, bx = x1, by = y1;
	auto          outside_one_side = [&]() {
        return (ax < cl && bx < cl) || (ax > r && bx > r) || (ay < ct && by < ct) ||
               (ay > b && by > b);
	};
	if (outside_one_side()) {
		return;
	}
	auto inside = [&](int64_t px, int64_t py) {
		return px >= cl && px <= r && py >= ct && py <= b;
	};
	if (!inside(ax, ay) && !inside(bx, by)) {
		// The rectangle lies on one side of the line when its corners
		// give the same sign.
		const Wide dx = bx - ax;
		const Wide dy = by - ay;
		const Wide A  = (ct - ay) * dx;
		const Wide B  = (ax - cl) * dy;
		const Wide C  = (ax - cl - clipw) * dy;
		const Wide D  = (ct + cliph - ay) * dx;
		const int  s1 = sign_of(A + B), s2 = sign_of(A + C);
		const int  s3 = sign_of(B + D), s4 = sign_of(C + D);
		if ((s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0) || (s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0)) {
			return;
		}
	}
	// Clip in x, then in y; each cut moves an end along the line.
	auto clip_axis = [](int64_t& nu, int64_t& nv, int64_t& fu, int64_t& fv, int64_t lo,
	                    int64_t hi) {
		if (nu > fu) {
			std::swap(nu, fu);
			std::swap(nv, fv);
		}
		if (nu < lo) {
			nv = static_cast<int64_t>(fv - (Wide(fv - nv) * (fu - lo)) / (fu - nu));
			nu = lo;
		}
		if (fu > hi) {
			fv = static_cast<int64_t>(nv + (Wide(fv - nv) * (hi - nu)) / (fu - nu));
			fu = hi;
		}
	};
	clip_axis(ax, ay, bx, by, cl, r);
	if (outside_one_side()) {
		return;
	}
	clip_axis(ay, ax, by, bx, ct, b);
	if (!inside(ax, ay) || !inside(bx, by)) {
		return; // The line only grazed the rectangle's outer corner.
	}

	uint8_t table[256];
	if (xform) {
		std::memcpy(table, xform, sizeof(table));
	}
	auto       plot    = [&](uint8_t* p) { *p = xform ? table[*p] : pix; };
	int64_t    dx      = bx - ax;
	int64_t    dy      = by - ay;
	const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
	// Order the ends so that the major coordinate grows.
	if ((x_major && dx < 0) || (!x_major && dy < 0)) {
		std::swap(ax, bx);
		std::swap(ay, by);
		dx = -dx;
		dy = -dy;
	}
	int64_t major_step, minor_step, n, minor;
	if (x_major) {
		n          = dx;
		minor      = dy < 0 ? -dy : dy;
		major_step = 1;
		minor_step = dy < 0 ? -int64_t(line_width) : line_width;
	} else {
		n          = dy;
		minor      = dx < 0 ? -dx : dx;
		major_step = line_width;
		minor_step = dx < 0 ? -1 : 1;
	}
	const int64_t slope = (minor << 16) / std::max<int64_t>(n, 1);
	int64_t       frac  = (minor << 16) - n * slope;
	uint8_t*      p     = bits + ay * line_width + ax;
	plot(p);
	for (int64_t i = 0; i < n; i++) {
		frac += slope;
		p += major_step + (frac >> 16) * minor_step;
		frac &= 0xffff;
		plot(p);
	}
}

template <typename Row_op>
void Image_buffer8::copy_rows(const uint8_t* src_pixels, int src_w, int src_h, int x, int y,
                              Row_op copy_row) {
	const int stride = src_w;
	int       skipx, skipy;
	if (!clip_rect(x, y, src_w, src_h, skipx, skipy)) {
		return;
	}
	const uint8_t* from = src_pixels + int64_t(skipy) * stride + skipx;
	uint8_t*       to   = bits + y * line_width + x;
	for (int row = 0; row < src_h; row++, from += stride, to += line_width) {
		copy_row(to, from, src_w);
	}
}

void Image_buffer8::copy8(const uint8_t* src_pixels, int src_w, int src_h, int x, int y) {
	if (!src_pixels) {
		std::cerr << "WTF! src_pixels in Image_buffer8::copy8 was 0!" << std::endl;
		return;
	}
	copy_rows(src_pixels, src_w, src_h, x, y,
	          [](uint8_t* to, const uint8_t* from, int w) { std::memcpy(to, from, w); });
}

void Image_buffer8::copy_hline8(const uint8_t* src, int w, int x, int y) {
	int skip;
	if (clip_row(x, y, w, skip)) {
		std::memcpy(bits + y * line_width + x, src + skip, w);
	}
}

void Image_buffer8::copy_hline_translucent8(const uint8_t* src, int w, int x, int y, int first,
                                            int last, const uint8_t* xforms) {
	int skip;
	if (!clip_row(x, y, w, skip)) {
		return;
	}
	src += skip;
	uint8_t* to = bits + y * line_width + x;
	for (int i = 0; i < w; i++) {
		const int c = src[i];
		to[i]       = (c >= first && c <= last) ? xforms[(c - first) * 256 + to[i]]
		                                        : static_cast<uint8_t>(c);
	}
}

void Image_buffer8::fill_hline_translucent8(uint8_t, int w, int x, int y, const uint8_t* xform) {
	int skip;
	if (!clip_row(x, y, w, skip)) {
		return;
	}
	uint8_t* to = bits + y * line_width + x;
	for (int i = 0; i < w; i++) {
		to[i] = xform[to[i]];
	}
}

void Image_buffer8::fill_rect_translucent8(uint8_t, int w, int h, int x, int y,
                                           const uint8_t* xform) {
	int skipx, skipy;
	if (!clip_rect(x, y, w, h, skipx, skipy)) {
		return;
	}
	uint8_t* row = bits + y * line_width + x;
	for (int j = 0; j < h; j++, row += line_width) {
		for (int i = 0; i < w; i++) {
			row[i] = xform[row[i]];
		}
	}
}

void Image_buffer8::copy_transparent8(const uint8_t* src_pixels, int src_w, int src_h, int x,
                                      int y) {
	if (!src_pixels) {
		return;
	}
	// Colour 0 is the transparent one here.
	copy_rows(src_pixels, src_w, src_h, x, y, [](uint8_t* to, const uint8_t* from, int w) {
		for (int i = 0; i < w; i++) {
			if (from[i] != 0) {
				to[i] = from[i];
			}
		}
	});
}

std::unique_ptr<Image_buffer> Image_buffer8::create_another(int w, int h) {
	return std::make_unique<Image_buffer8>(w, h);
}

void Image_buffer8::move_block(int srcx, int srcy, int w, int h, int destx, int desty) {
	if (w <= 0 || h <= 0) {
		return;
	}
	uint8_t* from = bits + srcy * line_width + srcx;
	uint8_t* to   = bits + desty * line_width + destx;
	if (srcy < desty) {
		// Bottom up, so that overlapping rows are read before written.
		from += (h - 1) * line_width;
		to += (h - 1) * line_width;
		for (int row = 0; row < h; row++, from -= line_width, to -= line_width) {
			std::memmove(to, from, w);
		}
	} else {
		for (int row = 0; row < h; row++, from += line_width, to += line_width) {
			std::memmove(to, from, w);
		}
	}
}

void Image_buffer8::get(Image_buffer8* dest, int x, int y) {
	if (!dest) {
		return;
	}
	int cx = x, cy = y, w = dest->width, h = dest->height, skipx, skipy;
	if (!clip_rect(cx, cy, w, h, skipx, skipy)) {
		return;
	}
	const uint8_t* from = bits + cy * line_width + cx;
	uint8_t*       to   = dest->bits + int64_t(skipy) * dest->line_width + skipx;
	for (int row = 0; row < h; row++) {
		std::memcpy(to, from, w);
		from += line_width;
		to += dest->line_width;
	}
}

void Image_buffer8::put(Image_buffer8* src, int x, int y) {
	if (src) {
		copy8(src->bits, src->width, src->height, x, y);
	}
}

void Image_buffer8::fill_static(uint8_t c0, uint8_t c1, uint8_t c2) {
	uint8_t* row = bits - offset_y * line_width - offset_x;
	for (int j = 0; j < height; j++, row += line_width) {
		for (int i = 0; i < width; i++) {
			const int r = std::rand() % 5;
			row[i]      = r < 2 ? c0 : (r < 4 ? c1 : c2);
		}
	}
}

void Image_buffer8::draw_beveled_box(int x, int y, int w, int h, int dpth, uint8_t fill,
                                     uint8_t top_right_edges, uint8_t top_right_corner,
                                     uint8_t bottom_left_edges, uint8_t bottom_left_corner,
                                     std::uint16_t corner_word) {
	const uint8_t corner = (corner_word & 256) ? static_cast<uint8_t>(corner_word & 255) : fill;
	for (int i = 0; i < dpth; i++) {
		if (corner != 255) {
			put_pixel8(corner, x + i, y + i);
			put_pixel8(corner, x + w - 1 - i, y + h - 1 - i);
		}
		if (top_right_corner != 255) {
			put_pixel8(top_right_corner, x + w - 1 - i, y + i);
		}
		if (bottom_left_corner != 255) {
			put_pixel8(bottom_left_corner, x + i, y + h - 1 - i);
		}
		if (top_right_edges != 255) {
			fill_hline8(top_right_edges, w - 2 - 2 * i, x + i + 1, y + i);
			draw_line8(top_right_edges, x + w - 1 - i, y + i + 1, x + w - 1 - i, y + h - 2 - i);
		}
		if (bottom_left_edges != 255) {
			fill_hline8(bottom_left_edges, w - 2 - 2 * i, x + i + 1, y + h - 1 - i);
			draw_line8(bottom_left_edges, x + i, y + i + 1, x + i, y + h - 2 - i);
		}
	}
	if (fill != 255) {
		fill_rect8(fill, w - 2 * dpth, h - 2 * dpth, x + dpth, y + dpth);
	}
}

// --- RLE painters ------------------------------------------------------------

namespace {
	// Blocks are mostly a few pixels long: a library call per block costs
	// more than the pixels. These move n bytes with at most two fixed-size
	// (possibly overlapping) moves per 16 bytes, and never touch a byte
	// outside [to, to + n).
	template <std::size_t N> inline void move_fixed(uint8_t* to, const uint8_t* from) {
		std::memcpy(to, from, N);
	}

	inline void copy_bytes(uint8_t* to, const uint8_t* from, std::size_t n) {
		if (n >= 16) {
			if (n > 128) {
				std::memcpy(to, from, n);
				return;
			}
			for (std::size_t i = 0; i + 16 < n; i += 16) {
				move_fixed<16>(to + i, from + i);
			}
			move_fixed<16>(to + n - 16, from + n - 16);
		} else if (n >= 8) {
			move_fixed<8>(to, from);
			move_fixed<8>(to + n - 8, from + n - 8);
		} else if (n >= 4) {
			move_fixed<4>(to, from);
			move_fixed<4>(to + n - 4, from + n - 4);
		} else if (n >= 2) {
			move_fixed<2>(to, from);
			move_fixed<2>(to + n - 2, from + n - 2);
		} else if (n == 1) {
			*to = *from;
		}
	}

	inline void fill_bytes(uint8_t* to, uint8_t c, std::size_t n) {
		if (n > 128) {
			std::memset(to, c, n);
			return;
		}
		// Sixteen copies of the colour to store from.
		const std::uint64_t word       = c * 0x0101010101010101ull;
		const std::uint64_t pattern[2] = {word, word};
		const auto*         from       = reinterpret_cast<const uint8_t*>(pattern);
		if (n >= 16) {
			for (std::size_t i = 0; i + 16 < n; i += 16) {
				move_fixed<16>(to + i, from);
			}
			move_fixed<16>(to + n - 16, from);
		} else {
			copy_bytes(to, from, n);
		}
	}

	struct Plain_pixels {
		void fill(uint8_t* to, uint8_t c, int n) const { fill_bytes(to, c, n); }
		void copy(uint8_t* to, const uint8_t* from, int n) const { copy_bytes(to, from, n); }
	};

	struct Remapped_pixels {
		const uint8_t* trans;
		void           fill(uint8_t* to, uint8_t c, int n) const { fill_bytes(to, trans[c], n); }
		void           copy(uint8_t* to, const uint8_t* from, int n) const {
			          for (int i = 0; i < n; i++) {
				          to[i] = trans[from[i]];
            }
		}
	};

	// Colours first .. 254 blend with what lies under them through their
	// table; the others are painted unchanged. count = 255 - first >= 1.
	struct Translucent_pixels {
		const uint8_t* xforms;
		int            first;
		unsigned       count;

		void fill(uint8_t* to, uint8_t c, int n) const {
			const unsigned k = unsigned(c) - unsigned(first);
			if (k >= count) {
				fill_bytes(to, c, n);
				return;
			}
			const uint8_t* table = xforms + std::size_t(k) * 256;
			for (int i = 0; i < n; i++) {
				to[i] = table[to[i]];
			}
		}
		void copy(uint8_t* to, const uint8_t* from, int n) const {
			for (int i = 0; i < n; i++) {
				// A select, not a branch: colours outside the range look up
				// table 0 and keep their own value.
				const unsigned k     = unsigned(from[i]) - unsigned(first);
				const bool     blend = k < count;
				const uint8_t  mixed = xforms[std::size_t(blend ? k : 0) * 256 + to[i]];
				to[i]                = blend ? mixed : from[i];
			}
		}
	};

	// Sixteen pixels as one value (a compiler extension that every target
	// supports, with plain code where it has no vector unit).
	typedef uint8_t Pixels16 __attribute__((vector_size(16)));

	inline Pixels16 load16(const uint8_t* p) {
		Pixels16 v;
		std::memcpy(&v, p, sizeof v);
		return v;
	}

	inline void store16(uint8_t* p, Pixels16 v) {
		std::memcpy(p, &v, sizeof v);
	}

	inline Pixels16 splat16(uint8_t c) {
		Pixels16 v;
		std::memset(&v, c, sizeof v);
		return v;
	}

	// The longest block the wide painter writes in one step.
	constexpr int wide_block = 32;

	// Paints the blocks of an encoded scan line of count pixels at to,
	// every block with the same two 16-byte stores and no branch on its
	// kind or length: a block writes 32 bytes from its start, and what lies
	// beyond its end is written over by the next block, or put back after
	// the line (the 32 bytes after it are saved first). The caller ensures
	// that the 32 bytes after the line lie inside the pixels and that 32
	// bytes can be read after every block header before rle_end; longer
	// blocks take the exact moves. Returns the byte after the line.
	const uint8_t* paint_blocks_wide(uint8_t* to, const uint8_t* rle, const uint8_t* rle_end,
	                                 int count) {
		uint8_t*       tail  = to + count;
		const Pixels16 save0 = load16(tail);
		const Pixels16 save1 = load16(tail + 16);
		for (int left = count; left > 0;) {
			const int  b   = *rle++;
			const int  m   = b >> 1;
			const bool run = b & 1;
			if (m <= wide_block && rle_end - rle >= wide_block) {
				const Pixels16 is_run = splat16(run ? 0xff : 0);
				const Pixels16 colour = splat16(rle[0]);
				store16(to, (colour & is_run) | (load16(rle) & ~is_run));
				store16(to + 16, (colour & is_run) | (load16(rle + 16) & ~is_run));
			} else if (run) {
				fill_bytes(to, *rle, m);
			} else {
				copy_bytes(to, rle, m);
			}
			rle += run ? 1 : m;
			to += m;
			left -= m;
		}
		store16(tail, save0);
		store16(tail + 16, save1);
		return rle;
	}

	// The same for a line whose blocks need no test of their own: while
	// every block paints at least one pixel, a line of count pixels takes
	// at most 2 * count bytes, so 2 * count + 32 readable bytes after the
	// line's start cover every 32-byte read; the caller ensures them. A
	// block longer than 32 pixels goes on in 16-byte steps. A block of no
	// pixels breaks that bound: the rest of the line takes the tested
	// painter above.
	const uint8_t* paint_line_wide(uint8_t* to, const uint8_t* rle, const uint8_t* rle_end,
	                               int count) {
		uint8_t*       tail  = to + count;
		const Pixels16 save0 = load16(tail);
		const Pixels16 save1 = load16(tail + 16);
		int            left  = count;
		while (left > 0) {
			const int  b   = *rle;
			const int  m   = b >> 1;
			const bool run = b & 1;
			if (m == 0) {
				break;
			}
			rle++;
			const Pixels16 is_run = splat16(run ? 0xff : 0);
			const Pixels16 colour = splat16(rle[0]);
			store16(to, (colour & is_run) | (load16(rle) & ~is_run));
			store16(to + 16, (colour & is_run) | (load16(rle + 16) & ~is_run));
			for (int i = wide_block; i < m; i += 16) {
				store16(to + i, (colour & is_run) | (load16(rle + i) & ~is_run));
			}
			rle += run ? 1 : m;
			to += m;
			left -= m;
		}
		store16(tail, save0);
		store16(tail + 16, save1);
		return left > 0 ? paint_blocks_wide(to, rle, rle_end, left) : rle;
	}

	// Copies count bytes in 32-byte steps; the 32 bytes after to + count
	// are saved and put back, those after from + count must be readable.
	void copy_line_wide(uint8_t* to, const uint8_t* from, int count) {
		uint8_t*       tail  = to + count;
		const Pixels16 save0 = load16(tail);
		const Pixels16 save1 = load16(tail + 16);
		for (int i = 0; i < count; i += wide_block) {
			store16(to + i, load16(from + i));
			store16(to + i + 16, load16(from + i + 16));
		}
		store16(tail, save0);
		store16(tail + 16, save1);
	}

	// Steps over the blocks of an encoded scan line of count pixels.
	inline const uint8_t* skip_blocks(const uint8_t* rle, int count) {
		for (int left = count; left > 0;) {
			const int b = *rle++;
			const int m = b >> 1;
			rle += (b & 1) ? 1 : m;
			left -= m;
		}
		return rle;
	}
} // namespace

// Clipping is decided once per scan line: lines wholly inside the clip
// rectangle are painted block by block without a test, the others take
// the clipped loop. A block of no pixels is sound data (the frame reader
// accepts it): it is stepped over, not taken as the end of the frame.
template <typename Pixel_op>
void Image_buffer8::paint_rle(int x, int y, const uint8_t* rle, const uint8_t* rle_end,
                              Pixel_op op) {
	if (!rle) {
		return;
	}
	// The wide painter may write 32 bytes past a line (then puts them back),
	// so only where they lie inside the pixels.
	const uint8_t* wide_end =
	        height > 0 ? bits + int64_t(height - 1) * line_width + width - wide_block : bits;
	const int64_t cl = clipx;
	const int64_t cr = int64_t(clipx) + clipw; // One past the right end.
	const int64_t ct = clipy;
	const int64_t cb = int64_t(clipy) + cliph;
	int           word;
	while ((word = read_u16(rle)) != 0) {
		const int     count   = word >> 1;
		const bool    encoded = word & 1;
		const int64_t x0      = int64_t(x) + read_s16(rle + 2);
		const int64_t y0      = int64_t(y) + read_s16(rle + 4);
		rle += 6;
		const bool visible = y0 >= ct && y0 < cb && x0 < cr && x0 + count > cl;
		const bool inside  = x0 >= cl && x0 + count <= cr;
		if (!encoded) {
			if constexpr (std::is_same_v<Pixel_op, Plain_pixels>) {
				if (visible && inside && rle_end && rle_end - rle >= count + wide_block &&
				    bits + y0 * line_width + x0 + count <= wide_end) {
					copy_line_wide(bits + y0 * line_width + x0, rle, count);
					rle += count;
					continue;
				}
			}
			if (visible) {
				const int64_t from = std::max(x0, cl);
				const int64_t to   = std::min(x0 + count, cr);
				op.copy(bits + y0 * line_width + from, rle + (from - x0),
				        static_cast<int>(to - from));
			}
			rle += count;
			continue;
		}
		if (!visible) {
			rle = skip_blocks(rle, count);
			continue;
		}
		uint8_t* row = bits + y0 * line_width;
		if (inside) {
			uint8_t* to = row + x0;
			if constexpr (std::is_same_v<Pixel_op, Plain_pixels>) {
				if (rle_end && to + count <= wide_end) {
					rle = rle_end - rle >= 2 * int64_t(count) + wide_block
					              ? paint_line_wide(to, rle, rle_end, count)
					              : paint_blocks_wide(to, rle, rle_end, count);
					continue;
				}
			}
			for (int left = count; left > 0;) {
				const int b = *rle++;
				const int m = b >> 1;
				if (b & 1) {
					op.fill(to, *rle, m);
					rle++;
				} else {
					op.copy(to, rle, m);
					rle += m;
				}
				to += m;
				left -= m;
			}
			continue;
		}
		int64_t cx = x0;
		for (int left = count; left > 0;) {
			const int  b   = *rle++;
			const int  m   = b >> 1;
			const bool run = b & 1;
			if (m != 0 && cx < cr && cx + m > cl) {
				const int64_t from = std::max(cx, cl);
				const int64_t to   = std::min(cx + m, cr);
				if (run) {
					op.fill(row + from, *rle, static_cast<int>(to - from));
				} else {
					op.copy(row + from, rle + (from - cx), static_cast<int>(to - from));
				}
			}
			rle += run ? 1 : m;
			cx += m;
			left -= m;
		}
	}
}

void Image_buffer8::paint_rle8(int x, int y, const uint8_t* rle) {
	paint_rle(x, y, rle, nullptr, Plain_pixels{});
}

void Image_buffer8::paint_rle8(int x, int y, const uint8_t* rle, std::size_t len) {
	paint_rle(x, y, rle, rle ? rle + len : nullptr, Plain_pixels{});
}

void Image_buffer8::paint_rle_remapped8(int x, int y, const uint8_t* rle, const uint8_t* trans) {
	paint_rle(x, y, rle, nullptr, Remapped_pixels{trans});
}

void Image_buffer8::paint_rle_translucent8(int x, int y, const uint8_t* rle, int first,
                                           const uint8_t* xforms) {
	if (first >= 255) {
		paint_rle(x, y, rle, nullptr, Plain_pixels{});
		return;
	}
	paint_rle(x, y, rle, nullptr,
	          Translucent_pixels{xforms, first, static_cast<unsigned>(255 - first)});
}
