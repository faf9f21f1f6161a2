/*
 * Implements clipping, filling, copying, line drawing and run-length painting for pictures of one
 * byte per pixel. Most drawing calls first cut their area to the clip rectangle through clip_row
 * or clip_rect, which also report how much of the source to skip, and then write straight to bits
 * with line_width as the distance between rows. Since set_clip keeps the rectangle inside the
 * picture, the write loops need no further tests. fill8, fill_static and move_block go round the
 * clip. The run-length painters get the pixels and clip as an Rle_canvas.
 */
#include "imaging/ibuf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

using std::int64_t;
using std::uint8_t;

namespace {
	// Line clipping multiplies coordinate differences of two ints, which can
	// need more than 64 bits; the products are formed in 128.
	__extension__ typedef __int128 Wide;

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
	// The sums are formed in 64 bits because x + w can exceed an int. In a picture 320 wide, x =
	// -10 with w = 50 gives clipx 0 and clipw 40.
	const int64_t x0 = std::max<int64_t>(x, 0);
	const int64_t y0 = std::max<int64_t>(y, 0);
	const int64_t x1 = std::min<int64_t>(int64_t(x) + w, width);
	const int64_t y1 = std::min<int64_t>(int64_t(y) + h, height);
	// A start beyond the right or bottom edge is pulled back to that edge, which leaves an empty
	// rectangle: x = 400 in a width of 320 gives clipx 320 and clipw 0.
	clipx            = static_cast<int>(std::min<int64_t>(x0, width));
	clipy            = static_cast<int>(std::min<int64_t>(y0, height));
	clipw            = static_cast<int>(std::max<int64_t>(x1 - clipx, 0));
	cliph            = static_cast<int>(std::max<int64_t>(y1 - clipy, 0));
}

void Image_buffer::draw_box(int x, int y, int w, int h, int dpth, uint8_t fill, uint8_t border) {
	if (border != 255) {
		for (int i = 0; i < dpth; i++) {
			// The horizontal runs stop one pixel short of the right column, and the left column
			// leaves out both its ends, so the four strokes meet without overlap. For a 10 x 6 box
			// the first ring is 9 pixels on top, 6 at the right, 9 below and 4 at the left.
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
	// make_unique clears the array, so a new picture starts out in colour 0. The factors are
	// widened before the product, which an int might not hold.
	storage = std::make_unique<uint8_t[]>(static_cast<std::size_t>(width) *
	                                      static_cast<std::size_t>(height));
	bits    = storage.get();
}

Image_buffer8::Image_buffer8(int w, int h, uint8_t* pixels, int line_w)
    : Image_buffer(std::max(w, 0), std::max(h, 0), 8), owns_pixels(false) {
	// The caller keeps ownership and must keep the pixels alive as long as this buffer uses them.
	// A line width below the picture's width is raised to it, so rows cannot overlap.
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
		// With pos = -3, len = 10, lo = 0 and span = 5, skip becomes 3 and the span left is pos 0,
		// len 5. pos and len are written only on success.
		int64_t first = pos;
		int64_t last  = int64_t(pos) + len;
		skip          = 0;
		if (first < lo) {
			// The cut is capped at len so that it fits an int even when the span lies far before
			// lo.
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
	// skip is not set when the row itself is rejected, so callers may read it only after a true
	// result.
	if (w <= 0 || y < clipy || y >= clipy + cliph) {
		return false;
	}
	return clip_span(x, w, skip, clipx, clipw);
}

bool Image_buffer8::clip_rect(int& x, int& y, int& w, int& h, int& skipx, int& skipy) const {
	if (w <= 0 || h <= 0) {
		return false;
	}
	// The vertical cut works on copies, so a rejected rectangle leaves x, y, w and h as they were.
	// clip_row then gets the first visible row, which passes its test on y.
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
	// The offsets lead back from pixel (0, 0) to the first byte of the block. Whole lines are set,
	// padding included: width 10, line width 16 and height 4 make 64 bytes.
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
	// An empty clip has no last column or row, and the inclusive edges below would cross over.
	if (clipw <= 0 || cliph <= 0) {
		return;
	}
	const int64_t cl = clipx;
	const int64_t ct = clipy;
	const int64_t r  = int64_t(clipx) + clipw - 1;
	const int64_t b  = int64_t(clipy) + cliph - 1;
	int64_t       ax = x0, ay = y0, bx = x1, by = y1;
	// A line with both ends beyond the same edge cannot touch the rectangle.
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
		// Each sum is the cross product of the line with one corner: A + B top left, A + C top
		// right, B + D bottom left, C + D bottom right. For a 10 x 10 clip at (0, 0), the line
		// from (-4, 2) to (2, -4) gives 12, 72, 72 and 132, all positive, so it passes outside the
		// top left corner.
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
		// u is the axis being cut and v the other one. Swapping makes u grow from n to f, so lo
		// concerns only n and hi only f.
		if (nu > fu) {
			std::swap(nu, fu);
			std::swap(nv, fv);
		}
		if (nu < lo) {
			// v must be worked out before nu is overwritten. From (-10, 0) to (10, 20) with lo =
			// 0, nv becomes 20 - 20 * 10 / 20 = 10. The divisor is positive because lines wholly
			// beyond one edge have been turned away.
			nv = static_cast<int64_t>(fv - (Wide(fv - nv) * (fu - lo)) / (fu - nu));
			nu = lo;
		}
		if (fu > hi) {
			fv = static_cast<int64_t>(nv + (Wide(fv - nv) * (hi - nu)) / (fu - nu));
			fu = hi;
		}
	};
	clip_axis(ax, ay, bx, by, cl, r);
	// The cut in x has moved the y values, so both ends may now lie above or below the rectangle.
	// Without this second test a level line there would divide by zero in the y cut.
	if (outside_one_side()) {
		return;
	}
	clip_axis(ay, ax, by, bx, ct, b);
	if (!inside(ax, ay) || !inside(bx, by)) {
		return; // The line only grazed the rectangle's outer corner.
	}

	uint8_t table[256];
	if (xform) {
		// All 256 entries are read, whichever colours lie under the line.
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
		// n is the number of steps along the longer axis, so n + 1 pixels are plotted, both ends
		// included.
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
	// The slope is a 16.16 fixed-point number rounded down, and frac starts with the remainder, so
	// that n steps add up to exactly minor. For n = 3 and minor = 1 the slope is 21845 and frac
	// starts at 1; the third step reaches 65536 and moves one pixel across. A single point has n =
	// 0, hence the divisor of at least 1.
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
	// src_w is both the width and the row distance of the source, and clip_rect shrinks it, so the
	// distance is saved first.
	const int stride = src_w;
	int       skipx, skipy;
	if (!clip_rect(x, y, src_w, src_h, skipx, skipy)) {
		return;
	}
	// A block 20 wide placed at (-5, -2) with the clip starting at (0, 0) has skipx 5 and skipy 2,
	// so reading starts at byte 2 * 20 + 5 = 45.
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
	// memcpy needs source and target rows that do not overlap; move_block handles moves within one
	// picture.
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
		// With first = 224, source colour 226 over pixel 17 reads xforms[2 * 256 + 17], which is
		// entry 529. Colours outside the range are copied as they are, 0 and 255 included.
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
		// The new pixel depends on xform and the old pixel alone, so filling the same span twice
		// applies the table twice.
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
	// The new picture has its own cleared pixels and a clip covering all of it; this one's
	// contents and clip are not carried over.
	return std::make_unique<Image_buffer8>(w, h);
}

void Image_buffer8::move_block(int srcx, int srcy, int w, int h, int destx, int desty) {
	if (w <= 0 || h <= 0) {
		return;
	}
	uint8_t* from = bits + srcy * line_width + srcx;
	uint8_t* to   = bits + desty * line_width + destx;
	// Moving three rows from row 0 to row 1 copies 2 to 3, then 1 to 2, then 0 to 1.
	if (srcy < desty) {
		// Bottom up, so that overlapping rows are read before written.
		from += (h - 1) * line_width;
		to += (h - 1) * line_width;
		for (int row = 0; row < h; row++, from -= line_width, to -= line_width) {
			std::memmove(to, from, w);
		}
	} else {
		// Moves upward or along the same rows go top down, and memmove copes with overlap inside a
		// row.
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
	// What the clip cuts off at the left and top is skipped in dest too, so the picture keeps its
	// place: x = -4 with dest 10 wide and the clip starting at 0 fills columns 4 to 9. The clip of
	// dest itself is not consulted.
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
			// Remainders 0 and 1 give c0, 2 and 3 give c1, and 4 gives c2, about two, two and one
			// in five. Each pixel takes one number from the shared std::rand sequence, and padding
			// beyond the width is left alone.
			const int r = std::rand() % 5;
			row[i]      = r < 2 ? c0 : (r < 4 ? c1 : c2);
		}
	}
}

void Image_buffer8::draw_beveled_box(int x, int y, int w, int h, int dpth, uint8_t fill,
                                     uint8_t top_right_edges, uint8_t top_right_corner,
                                     uint8_t bottom_left_edges, uint8_t bottom_left_corner,
                                     std::uint16_t corner_word) {
	// Bit 8 tells a given colour 0 from no colour: 256 means colour 0, 261 means colour 5, and 5
	// alone means the fill colour.
	const uint8_t corner = (corner_word & 256) ? static_cast<uint8_t>(corner_word & 255) : fill;
	for (int i = 0; i < dpth; i++) {
		if (corner != 255) {
			// Corners are put without a clip test, so they must lie inside the buffer, whereas the
			// edges and the fill are clipped.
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
			// The edges leave the corner pixels free: in a box 10 wide the outer ring has 8 pixels
			// here and the next ring 6.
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

Rle_canvas Image_buffer8::rle_canvas() const {
	// The canvas points at the live pixels and copies the size and clip, so it is made anew for
	// each call to pick up the current clip.
	return {bits, width, height, line_width, clipx, clipy, clipw, cliph};
}

void Image_buffer8::paint_rle8(int x, int y, const uint8_t* rle) {
	// No length is known in this form, so the painter gets a null end.
	paint_rle_plain(rle_canvas(), x, y, rle, nullptr, 0);
}

void Image_buffer8::paint_rle8(int x, int y, const uint8_t* rle, std::size_t len,
                               std::size_t middle) {
	// A null rle also gives a null end, with no arithmetic on the null pointer.
	paint_rle_plain(rle_canvas(), x, y, rle, rle ? rle + len : nullptr, middle);
}

void Image_buffer8::paint_rle_remapped8(int x, int y, const uint8_t* rle, const uint8_t* trans) {
	paint_rle_remapped(rle_canvas(), x, y, rle, trans);
}

void Image_buffer8::paint_rle_translucent8(int x, int y, const uint8_t* rle, int first,
                                           const uint8_t* xforms) {
	paint_rle_translucent(rle_canvas(), x, y, rle, first, xforms);
}
