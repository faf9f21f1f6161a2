#include "imaging/zoompaint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

	// The plain loop the painter must match: one division per pixel.
	void reference(const Indexed_picture& pic, const std::uint32_t* pal, int zoom,
	               const Rgb_surface& out, const Target_span& span) {
		for (int y = span.y0; y < span.y1; y++) {
			const int from = std::min(y * 2 / zoom, pic.height - 1);
			for (int x = span.x0; x < span.x1; x++) {
				const int col                  = std::min(x * 2 / zoom, pic.width - 1);
				out.pixels[y * out.stride + x] = pal[pic.bits[from * pic.line_width + col]];
			}
		}
	}

	struct Case {
		int                        zoom;
		int                        width, height, line_width;
		std::vector<std::uint8_t>  bits;
		std::vector<std::uint32_t> palette;
		int                        surface_w, surface_h, stride;
		Target_span                span;
	};

	Case random_case(std::mt19937& rng, int zoom) {
		auto pick = [&rng](int lo, int hi) {
			return std::uniform_int_distribution<int>(lo, hi)(rng);
		};
		Case c;
		c.zoom       = zoom;
		c.width      = pick(1, 70);
		c.height     = pick(1, 40);
		c.line_width = c.width + pick(0, 9);
		c.bits.resize(std::size_t(c.line_width) * c.height);
		for (auto& b : c.bits) {
			b = std::uint8_t(pick(0, 255));
		}
		c.palette.resize(256);
		for (auto& p : c.palette) {
			p = std::uint32_t(rng());
		}
		// The surface may reach past the zoomed picture, where the last
		// column and row repeat.
		c.surface_w  = std::max(1, c.width * zoom / 2 + pick(-3, 12));
		c.surface_h  = std::max(1, c.height * zoom / 2 + pick(-3, 12));
		c.stride     = c.surface_w + pick(0, 5);
		const int x0 = pick(0, c.surface_w - 1), y0 = pick(0, c.surface_h - 1);
		c.span = {x0, y0, pick(x0 + 1, c.surface_w), pick(y0 + 1, c.surface_h)};
		return c;
	}

	std::vector<std::uint32_t> painted(const Case& c, bool plain) {
		std::vector<std::uint32_t> surface(std::size_t(c.stride) * c.surface_h, 0xdeadbeef);
		const Indexed_picture      pic{c.bits.data(), c.line_width, c.width, c.height};
		const Rgb_surface          out{surface.data(), c.stride};
		if (plain) {
			reference(pic, c.palette.data(), c.zoom, out, c.span);
		} else {
			paint_zoomed(pic, c.palette.data(), c.zoom, out, c.span);
		}
		return surface;
	}

} // namespace

// Every zoom the editor offers (and 50 % and 250 %, which it does not):
// random pictures, line widths, surfaces and spans, byte for byte, with
// the pixels outside the span left alone.
TEST(Zoom_paint, matches_the_plain_loop_at_every_zoom) {
	std::mt19937 rng(31);
	for (int zoom : {1, 2, 3, 4, 5, 6, 8, 12, 16, 24, 32}) {
		for (int round = 0; round < 300; round++) {
			const Case c = random_case(rng, zoom);
			ASSERT_EQ(painted(c, false), painted(c, true))
			        << "zoom " << zoom << ", picture " << c.width << "x" << c.height << ", span "
			        << c.span.x0 << "," << c.span.y0 << " to " << c.span.x1 << "," << c.span.y1;
		}
	}
}

// The browser's case: the whole surface the size of the picture, and one
// column or row of it.
TEST(Zoom_paint, whole_surface_and_single_lines) {
	std::mt19937 rng(7);
	for (int zoom : {2, 3, 4, 6}) {
		Case c      = random_case(rng, zoom);
		c.surface_w = c.width;
		c.surface_h = c.height;
		c.stride    = c.width;
		for (const Target_span span :
		     {Target_span{0, 0, c.width, c.height}, Target_span{c.width - 1, 0, c.width, c.height},
		      Target_span{0, c.height - 1, c.width, c.height}}) {
			c.span = span;
			EXPECT_EQ(painted(c, false), painted(c, true)) << "zoom " << zoom;
		}
	}
}

TEST(Zoom_paint, empty_span_or_picture_paints_nothing) {
	std::mt19937 rng(3);
	for (int round = 0; round < 2; round++) {
		Case c = random_case(rng, 4);
		if (round == 0) {
			c.span.x1 = c.span.x0;
		} else {
			c.width = 0;
		}
		const std::vector<std::uint32_t> untouched(std::size_t(c.stride) * c.surface_h, 0xdeadbeef);
		EXPECT_EQ(painted(c, false), untouched);
	}
}

// The browser shows its picture band by band through a surface a few rows
// high: the bands, laid one under the other, hold the whole span's pixels.
TEST(Zoom_paint, bands_of_a_small_surface_match_the_whole) {
	std::mt19937 rng(11);
	for (int zoom : {2, 3, 4, 6, 8}) {
		for (int round = 0; round < 50; round++) {
			const Case                       c     = random_case(rng, zoom);
			const std::vector<std::uint32_t> whole = painted(c, true);
			std::vector<std::uint32_t>       banded(whole.size(), 0xdeadbeef);
			const Indexed_picture            pic{c.bits.data(), c.line_width, c.width, c.height};
			const int                        band = std::uniform_int_distribution<int>(1, 7)(rng);
			std::vector<std::uint32_t>       strip(std::size_t(c.stride) * band);
			for (int y = c.span.y0; y < c.span.y1; y += band) {
				const int rows = std::min(band, c.span.y1 - y);
				std::fill(strip.begin(), strip.end(), 0xdeadbeef);
				paint_zoomed(pic, c.palette.data(), zoom, Rgb_surface{strip.data(), c.stride, y},
				             Target_span{c.span.x0, y, c.span.x1, y + rows});
				std::copy(strip.begin(), strip.begin() + std::ptrdiff_t(rows) * c.stride,
				          banded.begin() + std::ptrdiff_t(y) * c.stride);
			}
			ASSERT_EQ(banded, whole) << "zoom " << zoom << ", band " << band;
		}
	}
}
