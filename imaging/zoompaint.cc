#include "imaging/zoompaint.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {
	// Columns [from, x1) lie past the picture's last pixel and show it.
	void fill_past_end(std::uint32_t* dst, int from, int x1, std::uint32_t colour) {
		if (from < x1) {
			std::fill(dst + from, dst + x1, colour);
		}
	}

	template <int K> void put(std::uint32_t v, std::uint32_t* d) {
		for (int j = 0; j < K; j++) {
			d[j] = v;
		}
	}

	// Eight picture pixels, read as one word, each looked up once and
	// repeated K times; written out, so that the eight look-ups do not wait
	// on one another.
	template <int K> void repeat8(std::uint64_t w, const std::uint32_t* pal, std::uint32_t* d) {
		put<K>(pal[w & 0xff], d);
		put<K>(pal[(w >> 8) & 0xff], d + K);
		put<K>(pal[(w >> 16) & 0xff], d + 2 * K);
		put<K>(pal[(w >> 24) & 0xff], d + 3 * K);
		put<K>(pal[(w >> 32) & 0xff], d + 4 * K);
		put<K>(pal[(w >> 40) & 0xff], d + 5 * K);
		put<K>(pal[(w >> 48) & 0xff], d + 6 * K);
		put<K>(pal[w >> 56], d + 7 * K);
	}

	// A whole zoom of K target pixels per picture pixel: picture pixels
	// [s0, s1) fill target columns [s0 x K, s1 x K). Sixteen pixels of one
	// colour (the background between pictures, flat areas) are looked up
	// once.
	template <int K>
	void repeat_fixed(const std::uint8_t* line, const std::uint32_t* pal, std::uint32_t* dst,
	                  int s0, int s1) {
		std::uint32_t* d = dst + std::ptrdiff_t(s0) * K;
		int            s = s0;
		for (; s + 16 <= s1; s += 16, d += 16 * K) {
			std::uint64_t word[2];
			std::memcpy(word, line + s, sizeof word);
			const std::uint64_t same = line[s] * 0x0101010101010101ull;
			if (((word[0] ^ same) | (word[1] ^ same)) == 0) {
				std::fill(d, d + 16 * K, pal[line[s]]);
				continue;
			}
			repeat8<K>(word[0], pal, d);
			repeat8<K>(word[1], pal, d + 8 * K);
		}
		for (; s < s1; s++, d += K) {
			put<K>(pal[line[s]], d);
		}
	}

	void repeat_any(const std::uint8_t* line, const std::uint32_t* pal, std::uint32_t* dst, int s0,
	                int s1, int k) {
		std::uint32_t* d = dst + std::ptrdiff_t(s0) * k;
		for (int s = s0; s < s1; s++, d += k) {
			std::fill(d, d + k, pal[line[s]]);
		}
	}

	// One row at 100 %: picture pixel c in column c.
	void row_direct(const std::uint8_t* line, int last, const std::uint32_t* pal,
	                std::uint32_t* dst, int x0, int x1) {
		const int end = std::min(x1, last + 1);
		repeat_fixed<1>(line, pal, dst, x0, std::max(x0, end));
		fill_past_end(dst, std::max(x0, end), x1, pal[line[last]]);
	}

	// One row at a whole zoom k >= 2: picture pixel c / k in column c.
	void row_whole(const std::uint8_t* line, int last, const std::uint32_t* pal, int k,
	               std::uint32_t* dst, int x0, int x1) {
		// The picture pixels whose k columns all lie in [x0, x1).
		const int s0       = std::min((x0 + k - 1) / k, last + 1);
		const int s1       = std::max(s0, std::min(x1 / k, last + 1));
		const int head_end = std::min(x1, s0 * k);
		for (int c = x0; c < head_end; c++) {
			dst[c] = pal[line[std::min(c / k, last)]];
		}
		switch (k) {
		case 2:
			repeat_fixed<2>(line, pal, dst, s0, s1);
			break;
		case 3:
			repeat_fixed<3>(line, pal, dst, s0, s1);
			break;
		case 4:
			repeat_fixed<4>(line, pal, dst, s0, s1);
			break;
		default:
			repeat_any(line, pal, dst, s0, s1, k);
			break;
		}
		const int tail     = std::max({x0, head_end, s1 * k});
		const int tail_end = std::min(x1, (last + 1) * k);
		for (int c = tail; c < tail_end; c++) {
			dst[c] = pal[line[c / k]];
		}
		fill_past_end(dst, std::max(tail, tail_end), x1, pal[line[last]]);
	}

	// Any other zoom: a column map (target column -> picture pixel) made
	// once, and each row's picture pixels converted once into `colours`.
	class Column_map {
	public:
		Column_map(int zoom, int last, int x0, int x1) : x0(x0), source(std::size_t(x1 - x0)) {
			for (int c = x0; c < x1; c++) {
				source[std::size_t(c - x0)] = std::min(int(std::int64_t(c) * 2 / zoom), last);
			}
			first = source.front();
			colours.resize(std::size_t(source.back() - first + 1));
		}

		void row(const std::uint8_t* line, const std::uint32_t* pal, std::uint32_t* dst) {
			for (std::size_t i = 0; i < colours.size(); i++) {
				colours[i] = pal[line[first + int(i)]];
			}
			std::uint32_t* d = dst + x0;
			for (std::size_t i = 0; i < source.size(); i++) {
				d[i] = colours[std::size_t(source[i] - first)];
			}
		}

	private:
		int                        x0;
		int                        first = 0;
		std::vector<int>           source;
		std::vector<std::uint32_t> colours;
	};
} // namespace

void paint_zoomed(const Indexed_picture& picture, const std::uint32_t* palette, int zoom,
                  const Rgb_surface& out, const Target_span& span) {
	const int x0 = span.x0, x1 = span.x1;
	if (picture.width <= 0 || picture.height <= 0 || zoom < 1 || x0 >= x1 || span.y0 >= span.y1) {
		return;
	}
	const int                   last  = picture.width - 1;
	const bool                  whole = zoom % 2 == 0;
	const int                   k     = zoom / 2;
	std::unique_ptr<Column_map> map;
	if (!whole) {
		map = std::make_unique<Column_map>(zoom, last, x0, x1);
	}
	const std::size_t    bytes    = std::size_t(x1 - x0) * sizeof(std::uint32_t);
	int                  shown    = -1; // the picture line of the row above
	const std::uint32_t* previous = nullptr;
	for (int y = span.y0; y < span.y1; y++) {
		std::uint32_t* dst  = out.pixels + std::ptrdiff_t(y - out.first_row) * out.stride;
		const int      from = std::min(int(std::int64_t(y) * 2 / zoom), picture.height - 1);
		if (from == shown) {
			std::memcpy(dst + x0, previous + x0, bytes);
			continue;
		}
		const std::uint8_t* line = picture.bits + std::ptrdiff_t(from) * picture.line_width;
		if (map) {
			map->row(line, palette, dst);
		} else if (k == 1) {
			row_direct(line, last, palette, dst, x0, x1);
		} else {
			row_whole(line, last, palette, k, dst, x0, x1);
		}
		shown    = from;
		previous = dst;
	}
}
