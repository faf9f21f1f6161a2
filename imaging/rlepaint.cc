#include "imaging/rlepaint.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "files/databuf.h"

using std::int64_t;
using std::uint8_t;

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

	// A vector of pixels (a compiler extension that every target supports,
	// with plain code where it has no vector unit): 16 bytes on every
	// x86-64 processor, 32 where it has AVX2. The wide painters below are
	// written once over the vector and compiled once for each width; they
	// take vectors by reference, as a 32-byte vector by value would pass
	// differently in the two builds.
	typedef uint8_t Pixels16 __attribute__((vector_size(16)));
	typedef uint8_t Pixels32 __attribute__((vector_size(32)));

	// Everything a wide painter calls is inlined into the entry compiled
	// for its width, so that it takes that width's instructions.
#define ZOREL_WIDE [[gnu::always_inline]] inline

	template <typename V> ZOREL_WIDE void load(V& v, const uint8_t* p) {
		std::memcpy(&v, p, sizeof v);
	}

	template <typename V> ZOREL_WIDE void store(uint8_t* p, const V& v) {
		std::memcpy(p, &v, sizeof v);
	}

	// The longest block the wide painter writes in one step.
	constexpr int wide_block = 32;

	// The 32 bytes after a line, kept while wide stores run over them.
	template <typename V> struct Line_tail {
		static constexpr int n = wide_block / int(sizeof(V));
		uint8_t*             at;
		V                    bytes[n];

		ZOREL_WIDE void save(uint8_t* p) {
			at = p;
			for (int i = 0; i < n; i++) {
				load(bytes[i], p + i * sizeof(V));
			}
		}
		ZOREL_WIDE void restore() const {
			for (int i = 0; i < n; i++) {
				store(at + i * sizeof(V), bytes[i]);
			}
		}
	};

	// Paints the block at rle at to with no branch on its kind or length:
	// it writes 32 bytes from its start (more for a longer block), and reads
	// 32 bytes after its header (for a longer raw block, up to 31 bytes
	// after its pixels). A block of no pixels writes what the next block
	// writes over. Advances to and left past its pixels; returns the next
	// block.
	template <typename V>
	ZOREL_WIDE const uint8_t* paint_block_wide(const uint8_t* rle, uint8_t*& to, int& left) {
		typedef std::uint16_t Words __attribute__((vector_size(sizeof(V))));
		typedef std::int8_t   Signed __attribute__((vector_size(sizeof(V))));
		// In the width of a pointer: the next block's place is what the
		// painter waits for, block after block.
		const std::size_t b   = rle[0];
		const std::size_t m   = b >> 1;
		const bool        run = b & 1;
		// The run bit moved to the top of every byte, then spread over it.
		const Signed is_run = (Signed)((Words)(V{} + rle[0]) << 7) < 0;
		const V      colour = V{} + rle[1];
		V            v;
		for (int i = 0; i < wide_block; i += int(sizeof(V))) {
			load(v, rle + 1 + i);
			v = is_run ? colour : v;
			store(to + i, v);
		}
		for (std::size_t i = wide_block; i < m; i += sizeof(V)) {
			load(v, rle + 1 + (run ? 0 : i));
			v = is_run ? colour : v;
			store(to + i, v);
		}
		to += m;
		left -= static_cast<int>(m);
		// Both places at once, and a choice between them.
		const uint8_t* after_run = rle + 2;
		const uint8_t* after_raw = rle + 1 + m;
		return run ? after_run : after_raw;
	}

	// Paints the blocks of an encoded scan line of count pixels at to,
	// every block with wide stores: what a block writes beyond its end is
	// written over by the next block, or put back after the line (the 32
	// bytes after it are saved first). The caller ensures that the 32 bytes
	// after the line lie inside the pixels; a block longer than 32 pixels,
	// or one with fewer than 32 bytes after its header before rle_end,
	// takes the exact moves. Returns the byte after the line.
	template <typename V>
	ZOREL_WIDE const uint8_t* paint_blocks_wide(uint8_t* to, const uint8_t* rle,
	                                            const uint8_t* rle_end, int count) {
		Line_tail<V> tail;
		tail.save(to + count);
		for (int left = count; left > 0;) {
			const int m = rle[0] >> 1;
			if (m <= wide_block && rle_end - (rle + 1) >= wide_block) {
				rle = paint_block_wide<V>(rle, to, left);
				continue;
			}
			const bool run = rle[0] & 1;
			rle++;
			if (run) {
				fill_bytes(to, *rle, m);
			} else {
				copy_bytes(to, rle, m);
			}
			rle += run ? 1 : m;
			to += m;
			left -= m;
		}
		tail.restore();
		return rle;
	}

	// The same for a line whose blocks need no test of their own: while
	// every block paints at least one pixel, a line of count pixels takes
	// at most 2 * count bytes, so 2 * count + 32 readable bytes after the
	// line's start cover every read; the caller ensures them. A block of
	// no pixels breaks that bound: the rest of the line takes the tested
	// painter above.
	template <typename V>
	ZOREL_WIDE const uint8_t* paint_line_wide(uint8_t* to, const uint8_t* rle,
	                                          const uint8_t* rle_end, int count) {
		Line_tail<V> tail;
		tail.save(to + count);
		int left = count;
		while (left > 0 && rle[0] >= 2) {
			rle = paint_block_wide<V>(rle, to, left);
		}
		tail.restore();
		return left > 0 ? paint_blocks_wide<V>(to, rle, rle_end, left) : rle;
	}

	// Copies count bytes in vector steps; the 32 bytes after to + count are
	// saved and put back, those after from + count must be readable.
	template <typename V>
	ZOREL_WIDE void copy_line_wide(uint8_t* to, const uint8_t* from, int count) {
		Line_tail<V> tail;
		tail.save(to + count);
		V v;
		for (int i = 0; i < count; i += int(sizeof(V))) {
			load(v, from + i);
			store(to + i, v);
		}
		tail.restore();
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

	// A canvas as the painters see it.
	struct Paint_area {
		uint8_t* bits;
		int64_t  line_width;
		int64_t  cl, cr, ct, cb; // Clip: left, one past the right, top, one past the bottom.
		// The wide painters may write 32 bytes past a line (then put them
		// back), so only where those lie inside the pixels.
		const uint8_t* wide_end;

		bool visible(int64_t x0, int64_t y0, int count) const {
			return y0 >= ct && y0 < cb && x0 < cr && x0 + count > cl;
		}
		bool inside(int64_t x0, int count) const { return x0 >= cl && x0 + count <= cr; }
		// Where a visible line at (x0, y0) starts.
		uint8_t* at(int64_t x0, int64_t y0) const { return bits + y0 * line_width + x0; }
	};

	// Paints the scan line whose header is at rle, frame hot spot at (x,
	// y), clipped; returns the next header. Lines wholly inside the clip
	// rectangle are painted block by block without a test, the others take
	// the clipped loop. A block of no pixels is sound data (the frame
	// reader accepts it): it is stepped over, not taken as the end.
	template <typename Pixel_op, typename V>
	ZOREL_WIDE const uint8_t* paint_scan(const Paint_area& c, int64_t x, int64_t y,
	                                     const uint8_t* rle, const uint8_t* rle_end, Pixel_op op) {
		constexpr bool plain   = std::is_same_v<Pixel_op, Plain_pixels>;
		const int      word    = get_u16_le(rle);
		const int      count   = word >> 1;
		const int64_t  x0      = x + get_i16_le(rle + 2);
		const int64_t  y0      = y + get_i16_le(rle + 4);
		const bool     visible = c.visible(x0, y0, count);
		const bool     inside  = c.inside(x0, count);
		rle += 6;
		if (!(word & 1)) {
			if (plain && visible && inside && rle_end && rle_end - rle >= count + wide_block &&
			    c.at(x0, y0) + count <= c.wide_end) {
				copy_line_wide<V>(c.at(x0, y0), rle, count);
			} else if (visible) {
				const int64_t from = std::max(x0, c.cl);
				const int64_t to   = std::min(x0 + count, c.cr);
				op.copy(c.at(from, y0), rle + (from - x0), static_cast<int>(to - from));
			}
			return rle + count;
		}
		if (!visible) {
			return skip_blocks(rle, count);
		}
		uint8_t* row = c.at(0, y0);
		if (inside) {
			uint8_t* to = row + x0;
			if (plain && rle_end && to + count <= c.wide_end) {
				return rle_end - rle >= 2 * int64_t(count) + wide_block
				               ? paint_line_wide<V>(to, rle, rle_end, count)
				               : paint_blocks_wide<V>(to, rle, rle_end, count);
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
			return rle;
		}
		int64_t cx = x0;
		for (int left = count; left > 0;) {
			const int  b   = *rle++;
			const int  m   = b >> 1;
			const bool run = b & 1;
			if (m != 0 && cx < c.cr && cx + m > c.cl) {
				const int64_t from = std::max(cx, c.cl);
				const int64_t to   = std::min(cx + m, c.cr);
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
		return rle;
	}

	// Paints the scan lines from rle up to stop or the terminator; returns
	// where it stopped.
	template <typename Pixel_op, typename V>
	ZOREL_WIDE const uint8_t* paint_scans(const Paint_area& c, int64_t x, int64_t y,
	                                      const uint8_t* rle, const uint8_t* stop,
	                                      const uint8_t* rle_end, Pixel_op op) {
		while (rle != stop && get_u16_le(rle) != 0) {
			rle = paint_scan<Pixel_op, V>(c, x, y, rle, rle_end, op);
		}
		return rle;
	}

	// One of the two parts of a frame painted side by side: the scan lines
	// from rle up to stop (or the terminator), one block at a time. It has
	// a line under way while left > 0.
	template <typename V> struct Rle_part {
		const uint8_t* rle;
		const uint8_t* stop;
		uint8_t*       to   = nullptr;
		int            left = 0;
		Line_tail<V>   tail{};

		// Takes the part's next line that the wide blocks paint without a
		// test (no line takes more than two bytes a pixel), painting the
		// other lines on the way (unencoded ones inside the pixels here,
		// as they are frequent); false when the part has no more.
		ZOREL_WIDE bool next_line(const Paint_area& c, int64_t x, int64_t y,
		                          const uint8_t* rle_end) {
			while (rle != stop) {
				const int word = get_u16_le(rle);
				if (word == 0) {
					return false;
				}
				const int     count = word >> 1;
				const int64_t x0    = x + get_i16_le(rle + 2);
				const int64_t y0    = y + get_i16_le(rle + 4);
				const bool    wide = count > 0 && c.visible(x0, y0, count) && c.inside(x0, count) &&
				                  c.at(x0, y0) + count <= c.wide_end;
				const uint8_t* body = rle + 6;
				if ((word & 1) && wide && rle_end - body >= 2 * int64_t(count) + wide_block) {
					rle  = body;
					to   = c.at(x0, y0);
					left = count;
					tail.save(to + count);
					return true;
				}
				if (!(word & 1) && wide && rle_end - body >= count + wide_block) {
					copy_line_wide<V>(c.at(x0, y0), body, count);
					rle = body + count;
					continue;
				}
				rle = paint_scan<Plain_pixels, V>(c, x, y, rle, rle_end, Plain_pixels{});
			}
			return false;
		}
		// Paints the rest of the part.
		ZOREL_WIDE void finish(const Paint_area& c, int64_t x, int64_t y, const uint8_t* rle_end) {
			for (bool more = left > 0; more; more = next_line(c, x, y, rle_end)) {
				while (left > 0) {
					rle = paint_block_wide<V>(rle, to, left);
				}
				tail.restore();
			}
		}
	};

	// Paints a frame whose scan line at rle + middle begins a row dividing
	// it (see paint_rle8): that row first and alone, then the lines above
	// it and those below it side by side, one block of each in turn. A
	// frame's blocks are read one after another, each one's length deciding
	// where the next begins; two parts give the processor two such chains
	// to follow at once. The parts lie two rows apart, so no wide store of
	// one reaches a pixel of the other: a line's stores reach at most 32
	// bytes past it, inside the next row.
	template <typename V>
	ZOREL_WIDE void paint_parts(const Paint_area& c, int64_t x, int64_t y, const uint8_t* rle,
	                            const uint8_t* rle_end, std::size_t middle) {
		const uint8_t* below = rle + middle;
		const int      row   = get_i16_le(below + 4);
		while (get_u16_le(below) != 0 && get_i16_le(below + 4) == row) {
			below = paint_scan<Plain_pixels, V>(c, x, y, below, rle_end, Plain_pixels{});
		}
		Rle_part<V> a{rle, rle + middle}, b{below, nullptr};
		bool        more_a = a.next_line(c, x, y, rle_end);
		bool        more_b = b.next_line(c, x, y, rle_end);
		while (more_a && more_b) {
			// In locals, not the parts' fields, so that they stay in
			// registers while the blocks are painted.
			const uint8_t *rle_a = a.rle, *rle_b = b.rle;
			uint8_t *      to_a = a.to, *to_b = b.to;
			int            left_a = a.left, left_b = b.left;
			do {
				rle_a = paint_block_wide<V>(rle_a, to_a, left_a);
				rle_b = paint_block_wide<V>(rle_b, to_b, left_b);
			} while (left_a > 0 && left_b > 0);
			a.rle = rle_a, a.to = to_a, a.left = left_a;
			b.rle = rle_b, b.to = to_b, b.left = left_b;
			if (a.left <= 0) {
				a.tail.restore();
				more_a = a.next_line(c, x, y, rle_end);
			}
			if (b.left <= 0) {
				b.tail.restore();
				more_b = b.next_line(c, x, y, rle_end);
			}
		}
		if (more_a) {
			a.finish(c, x, y, rle_end);
		}
		if (more_b) {
			b.finish(c, x, y, rle_end);
		}
	}

	template <typename V>
	ZOREL_WIDE void paint_plain(const Paint_area& c, int64_t x, int64_t y, const uint8_t* rle,
	                            const uint8_t* rle_end, std::size_t middle) {
		// The parts need wide stores that stay inside the next row.
		if (middle && rle_end && middle < std::size_t(rle_end - rle) &&
		    c.line_width >= wide_block) {
			paint_parts<V>(c, x, y, rle, rle_end, middle);
		} else {
			paint_scans<Plain_pixels, V>(c, x, y, rle, nullptr, rle_end, Plain_pixels{});
		}
	}

	void paint_plain_16(const Paint_area& c, int64_t x, int64_t y, const uint8_t* rle,
	                    const uint8_t* rle_end, std::size_t middle) {
		paint_plain<Pixels16>(c, x, y, rle, rle_end, middle);
	}

#if defined(__x86_64__) || defined(__i386__)
	[[gnu::target("avx2")]] void paint_plain_32(const Paint_area& c, int64_t x, int64_t y,
	                                            const uint8_t* rle, const uint8_t* rle_end,
	                                            std::size_t middle) {
		paint_plain<Pixels32>(c, x, y, rle, rle_end, middle);
	}
#endif

	// Plain pixels take 32-byte stores where the processor has them.
	void paint_plain_widest(const Paint_area& c, int64_t x, int64_t y, const uint8_t* rle,
	                        const uint8_t* rle_end, std::size_t middle) {
#if defined(__x86_64__) || defined(__i386__)
		if (__builtin_cpu_supports("avx2")) {
			paint_plain_32(c, x, y, rle, rle_end, middle);
			return;
		}
#endif
		paint_plain_16(c, x, y, rle, rle_end, middle);
	}
#undef ZOREL_WIDE

	Paint_area area_of(const Rle_canvas& canvas) {
		uint8_t* const bits = canvas.bits;
		const int64_t  lw   = canvas.line_width;
		return {bits,
		        lw,
		        canvas.clipx,
		        int64_t(canvas.clipx) + canvas.clipw,
		        canvas.clipy,
		        int64_t(canvas.clipy) + canvas.cliph,
		        canvas.height > 0 ? bits + (canvas.height - 1) * lw + canvas.width - wide_block
		                          : bits};
	}
} // namespace

void paint_rle_plain(const Rle_canvas& canvas, int x, int y, const uint8_t* rle,
                     const uint8_t* rle_end, std::size_t middle, Rle_vectors vectors) {
	if (!rle) {
		return;
	}
	if (vectors == Rle_vectors::widest) {
		paint_plain_widest(area_of(canvas), x, y, rle, rle_end, middle);
	} else {
		paint_plain_16(area_of(canvas), x, y, rle, rle_end, middle);
	}
}

void paint_rle_remapped(const Rle_canvas& canvas, int x, int y, const uint8_t* rle,
                        const uint8_t* trans) {
	if (rle) {
		paint_scans<Remapped_pixels, Pixels16>(area_of(canvas), x, y, rle, nullptr, nullptr,
		                                       Remapped_pixels{trans});
	}
}

void paint_rle_translucent(const Rle_canvas& canvas, int x, int y, const uint8_t* rle, int first,
                           const uint8_t* xforms) {
	if (first >= 255) {
		paint_rle_plain(canvas, x, y, rle, nullptr, 0);
	} else if (rle) {
		paint_scans<Translucent_pixels, Pixels16>(
		        area_of(canvas), x, y, rle, nullptr, nullptr,
		        Translucent_pixels{xforms, first, static_cast<unsigned>(255 - first)});
	}
}
