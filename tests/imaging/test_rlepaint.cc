#include "imaging/rlepaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

	// Scan lines row by row from the top, as the frame reader hands them to
	// the painter in two parts: rows of up to three lines (which may
	// overlap, the later one winning), blocks of 1 to 127 pixels and some of
	// none, unencoded lines up to 300 pixels, lines starting anywhere in a
	// 320-pixel row.
	struct Lines_in_rows {
		std::vector<std::uint8_t> bytes; // Exactly the lines and the terminator.
		// Offsets of the first line of each row after the first.
		std::vector<std::size_t> row_starts;
		// Every pixel the lines paint, in order: (x, y, colour).
		std::vector<std::array<int, 3>> pixels;
	};

	// The 16-bit words little end first: a line's header, the terminator.
	void put16(std::vector<std::uint8_t>& to, std::initializer_list<int> words) {
		for (const int v : words) {
			to.push_back(static_cast<std::uint8_t>(v & 0xff));
			to.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
		}
	}

	void put_line(std::mt19937& rng, Lines_in_rows& out, int x, int y) {
		const auto colour = [&rng] { return static_cast<int>(rng() % 256); };
		if (rng() % 4 == 0) {
			const int count = 1 + static_cast<int>(rng() % (rng() % 4 ? 40 : 300));
			put16(out.bytes, {count << 1, x, y});
			for (int i = 0; i < count; i++) {
				out.pixels.push_back({x + i, y, colour()});
				out.bytes.push_back(static_cast<std::uint8_t>(out.pixels.back()[2]));
			}
			return;
		}
		std::vector<std::uint8_t> blocks;
		int                       count = 0;
		for (int b = 1 + static_cast<int>(rng() % 12); b > 0; b--) {
			const int  m   = 1 + static_cast<int>(rng() % (rng() % 5 ? 4 : 127));
			const bool run = rng() % 2;
			// A block of no pixels where the line's bytes stay within two a
			// pixel (a raw block of m pixels leaves m - 1 bytes).
			if (!run && m > 1 && rng() % 3 == 0) {
				blocks.push_back(0);
			}
			blocks.push_back(static_cast<std::uint8_t>((m << 1) | run));
			for (int i = 0, c = colour(); i < m; i++) {
				if (!run) {
					c = colour();
					blocks.push_back(static_cast<std::uint8_t>(c));
				} else if (i == 0) {
					blocks.push_back(static_cast<std::uint8_t>(c));
				}
				out.pixels.push_back({x + count + i, y, c});
			}
			count += m;
		}
		put16(out.bytes, {(count << 1) | 1, x, y});
		out.bytes.insert(out.bytes.end(), blocks.begin(), blocks.end());
	}

	Lines_in_rows lines_in_rows(std::mt19937& rng) {
		Lines_in_rows out;
		int           y = static_cast<int>(rng() % 5) - 2;
		for (int rows = 2 + static_cast<int>(rng() % 30); rows > 0; rows--) {
			if (!out.bytes.empty()) {
				out.row_starts.push_back(out.bytes.size());
			}
			for (int n = 1 + static_cast<int>(rng() % 3); n > 0; n--) {
				put_line(rng, out, static_cast<int>(rng() % 320) - 20, y);
			}
			y += 1 + static_cast<int>(rng() % 3 == 0);
		}
		put16(out.bytes, {0});
		return out;
	}

} // namespace

// The painter divides such lines at a row and paints the two parts side by
// side with wide stores that run past each line and are put back: every
// pixel must still be the plain decoding's, no pixel outside the lines may
// change, and nothing is read or written outside the data and the pixels
// (the sanitizer build checks that), whatever the row, the clip, the row
// stride (below 32 the parts are not taken) and the vector width.
TEST(Rle_painting, parts_side_by_side_paint_as_decoded_pixel_by_pixel) {
	std::mt19937 rng(57);
	for (int round = 0; round < 600; round++) {
		const Lines_in_rows lines = lines_in_rows(rng);
		const std::size_t   middle =
                round % 7 == 0 ? 0 : lines.row_starts[rng() % lines.row_starts.size()];
		const int w  = 1 + static_cast<int>(rng() % 340);
		const int h  = 1 + static_cast<int>(rng() % 70);
		const int lw = w + (round % 3 ? 0 : static_cast<int>(rng() % 40));
		const int x  = static_cast<int>(rng() % 40) - 10;
		const int y  = static_cast<int>(rng() % 10) - 5;
		// A clip rectangle inside the pixels: all of them every other time.
		const int cx = round % 2 ? 0 : std::min(w, static_cast<int>(rng() % 8));
		const int cy = round % 2 ? 0 : std::min(h, static_cast<int>(rng() % 4));
		const int cw = round % 2 ? w : std::max(0, w - cx - static_cast<int>(rng() % 8));
		const int ch = h - cy;
		// The last row ends where the pixels end.
		std::vector<std::uint8_t> start(static_cast<std::size_t>(lw) * (h - 1) + w);
		for (std::size_t i = 0; i < start.size(); i++) {
			start[i] = static_cast<std::uint8_t>(i * 13 % 251);
		}
		std::vector<std::uint8_t> want = start;
		for (const auto& [px0, py0, c] : lines.pixels) {
			const int px = x + px0, py = y + py0;
			if (px >= cx && px < cx + cw && py >= cy && py < cy + ch) {
				want[static_cast<std::size_t>(py) * lw + px] = static_cast<std::uint8_t>(c);
			}
		}
		for (const Rle_vectors vectors : {Rle_vectors::widest, Rle_vectors::bytes16}) {
			std::vector<std::uint8_t> pixels = start;
			const Rle_canvas          canvas{pixels.data(), w, h, lw, cx, cy, cw, ch};
			paint_rle_plain(canvas, x, y, lines.bytes.data(),
			                lines.bytes.data() + lines.bytes.size(), middle, vectors);
			ASSERT_EQ(pixels, want) << "round " << round << " middle " << middle << " vectors "
			                        << (vectors == Rle_vectors::widest ? "widest" : "16");
		}
	}
}
