#include "shapes/vgafile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "files/Flex.h"
#include "files/U7fileman.h"
#include "files/U7obj.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"

using std::int64_t;
using std::size_t;
using std::uint32_t;
using std::uint8_t;

// Programming errors (frame numbers outside a shape, writing a shape whose
// frames are not all loaded) end the program in every build: going on
// would read or write through an empty slot.
#define VGA_CHECK(cond) ((cond) ? static_cast<void>(0) : check_failed(#cond, __FILE__, __LINE__))
// The same with the text to show, where the test is written differently.
#define VGA_CHECK_TEXT(cond, text)                                                                 \
	((cond) ? static_cast<void>(0) : check_failed(text, __FILE__, __LINE__))

namespace {

	[[noreturn]] void check_failed(const char* text, const char* file, int line) {
		std::cerr << file << ':' << line << ": Assertion `" << text << "' failed." << std::endl;
		std::abort();
	}

	inline uint32_t read_u32(const uint8_t* p) {
		return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
		       (uint32_t(p[3]) << 24);
	}

	// One scan line of validated RLE data.
	struct Scan {
		int            x;
		int            y;
		int            count;
		bool           encoded;
		const uint8_t* body; // After the 6-byte header.
	};

	// Calls f(offset in the scan line, pixels, is_run, bytes) for every block
	// of an encoded scan line; returns the byte after the last block.
	template <typename F> const uint8_t* walk_blocks(const Scan& s, F&& f) {
		const uint8_t* p = s.body;
		for (int done = 0; done < s.count;) {
			const int  b   = *p++;
			const int  m   = b >> 1;
			const bool run = b & 1;
			f(done, m, run, p);
			p += run ? 1 : m;
			done += m;
		}
		return p;
	}

	const uint8_t* scan_end(const Scan& s) {
		if (!s.encoded) {
			return s.body + s.count;
		}
		return walk_blocks(s, [](int, int, bool, const uint8_t*) {});
	}

	// Calls f(scan) for every scan line of validated data.
	template <typename F> void walk_scans(const uint8_t* d, F&& f) {
		if (!d) {
			return;
		}
		int word;
		while ((word = get_u16_le(d)) != 0) {
			const Scan s{get_i16_le(d + 2), get_i16_le(d + 4), word >> 1, (word & 1) != 0, d + 6};
			f(s);
			d = scan_end(s);
		}
	}

	// Whether len bytes are a sound sequence of scan lines ending in the
	// terminator: every read of the painters stays inside them. This is the
	// one walk over a frame's bytes when it is read. On the way it finds
	// where the painter may divide the frame (see Image_buffer8::paint_rle8):
	// the first line past half the bytes that begins a row, when the lines
	// come row by row from the top and none takes more than two bytes a
	// pixel; else 0.
	bool valid_rle(const uint8_t* d, size_t len, int& middle) {
		const uint8_t* p   = d;
		const uint8_t* end = d + len;
		// A block takes at most 128 bytes: while that much is left, its
		// bytes need no test of their own.
		constexpr ptrdiff_t largest_block = 128;
		const ptrdiff_t     half          = static_cast<ptrdiff_t>(len / 2);
		bool                in_rows       = true;
		bool                long_lines    = false;
		int                 last_row      = std::numeric_limits<int>::min();
		middle                            = 0;
		for (;;) {
			if (end - p < 2) {
				return false;
			}
			const int word = get_u16_le(p);
			if (word == 0) {
				if (!in_rows || long_lines) {
					middle = 0;
				}
				return true;
			}
			if (end - p < 6) {
				return false;
			}
			const int row = get_i16_le(p + 4);
			in_rows       = in_rows && row >= last_row;
			if (!middle && row > last_row && p - d >= half) {
				middle = static_cast<int>(p - d);
			}
			last_row = row;
			p += 6;
			const uint8_t* body = p;
			int            n    = word >> 1;
			if (!(word & 1)) {
				if (end - p < n) {
					return false;
				}
				p += n;
				continue;
			}
			// A block longer than what is left drives n below 0, which
			// refuses the line after the loop.
			while (n > 0 && end - p >= largest_block) {
				const int b = *p++;
				p += (b & 1) ? 1 : b >> 1;
				n -= b >> 1;
			}
			if (n < 0) {
				return false;
			}
			while (n > 0) {
				if (p >= end) {
					return false;
				}
				const int b = *p++;
				const int m = b >> 1;
				if (m > n || end - p < ((b & 1) ? 1 : m)) {
					return false;
				}
				p += (b & 1) ? 1 : m;
				n -= m;
			}
			// Only blocks of no pixels make a line longer.
			long_lines = long_lines || p - body > 2 * ptrdiff_t(word >> 1);
		}
	}

	// The scan lines of a frame that shows nothing.
	const uint8_t empty_scan_lines[2] = {0, 0};

	using Shared_bytes = std::shared_ptr<const uint8_t[]>;

	// The whole of one shape source in memory, read once; frames read from
	// it refer to its bytes and share them, so that they outlive the source.
	class Shape_source_bytes final : public IBufferDataView {
	public:
		Shape_source_bytes(Shared_bytes b, size_t len)
		    : IBufferDataView(b.get(), len), bytes(std::move(b)) {}
		const Shared_bytes& get_bytes() const { return bytes; }

	private:
		Shared_bytes bytes;
	};

	// The len bytes at pos of in, which the caller has checked lie inside
	// it. A source in memory gives them where they are (keep set when
	// frames may refer to them); any other is read into copy.
	const uint8_t* bytes_at(IDataSource* in, size_t pos, size_t len, const Shared_bytes*& keep,
	                        std::vector<uint8_t>& copy) {
		keep = nullptr;
		if (auto* whole = dynamic_cast<Shape_source_bytes*>(in)) {
			keep = &whole->get_bytes();
			return whole->get_data() + pos;
		}
		if (auto* view = dynamic_cast<IBufferDataView*>(in); view && view->get_data()) {
			return view->get_data() + pos;
		}
		copy.resize(len);
		in->seek(pos);
		in->read(copy.data(), len);
		return copy.data();
	}

	// The table entry of shapenum in a Flex source.
	void read_table_entry(IDataSource* in, int shapenum, uint32_t& offset, uint32_t& length) {
		const size_t at   = 128 + 8 * size_t(shapenum);
		auto*        view = dynamic_cast<IBufferDataView*>(in);
		if (view && view->get_data() && at + 8 <= view->get_size()) {
			offset = read_u32(view->get_data() + at);
			length = read_u32(view->get_data() + at + 4);
			return;
		}
		in->clear_error();
		in->seek(at);
		offset = in->read_u32_le();
		length = in->read_u32_le();
	}

	// The source whose table entry holds shapenum: the newest one with a
	// non-empty entry (source_index -1), or only that one; -1 when none, or
	// when the entry taken points past its source, so that nothing of it
	// can be trusted and the shape has no frames.
	int source_holding(Shape_sources& srcs, const std::vector<uint32_t>& counts, int shapenum,
	                   int source_index, uint32_t& offset, uint32_t& length) {
		auto holds = [&](size_t i) {
			if (i >= srcs.size() || i >= counts.size() ||
			    static_cast<uint32_t>(shapenum) >= counts[i]) {
				return false;
			}
			read_table_entry(srcs[i].first.get(), shapenum, offset, length);
			return offset != 0 && length != 0;
		};
		int taken = -1;
		if (source_index < 0) {
			for (size_t i = srcs.size(); i-- > 0;) {
				if (holds(i)) {
					taken = static_cast<int>(i);
					break;
				}
			}
		} else if (holds(static_cast<size_t>(source_index))) {
			taken = source_index;
		}
		if (taken >= 0 && uint64_t(offset) + length > srcs[size_t(taken)].first->get_size()) {
			return -1;
		}
		return taken;
	}

	bool fits16(int64_t v) {
		return v >= std::numeric_limits<std::int16_t>::min() &&
		       v <= std::numeric_limits<std::int16_t>::max();
	}

	// A frame keeps its extents and every scan line's position and length in
	// 16-bit fields; a rectangle beyond them would encode into a corrupt frame.
	void check_frame_fits(int w, int h, int xoff, int yoff) {
		if (w < 0 || h < 0 || w > std::numeric_limits<std::int16_t>::max() || !fits16(xoff) ||
		    !fits16(int64_t(w) - xoff - 1) || !fits16(yoff) || !fits16(int64_t(h) - yoff - 1)) {
			throw zorel_exception("A frame of " + std::to_string(w) + "x" + std::to_string(h) +
			                      " pixels with its hot spot at (" + std::to_string(xoff) + ", " +
			                      std::to_string(yoff) + ") does not fit a shape frame");
		}
	}

	// The end (exclusive) of the block that starts at x of a row, and whether
	// it is a run.
	int block_end(const uint8_t* row, int w, int x, bool& run) {
		const uint8_t c = row[x];
		if (x + 1 < w && row[x + 1] == c) {
			run   = true;
			int k = x + 1;
			while (k + 1 < w && row[k + 1] == c) {
				k++;
			}
			return k + 1;
		}
		run   = false;
		int k = x + 1;
		while (k < w && row[k] != 255 && (k == w - 1 || row[k] != row[k + 1])) {
			k++;
		}
		return k;
	}

	void put16(std::vector<uint8_t>& out, int v) {
		out.push_back(static_cast<uint8_t>(v & 0xff));
		out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
	}

	void bad_rle_data(size_t position) {
		std::cerr << "Shape_frame::get_rle_shape: bad RLE data at " << position << std::endl;
	}

	// The largest area reflect() mirrors: real frames are a few hundred pixels
	// wide, while damaged scan lines could ask for gigabytes.
	constexpr int64_t max_reflect_area = 2048 * 2048;

} // namespace

int find_usecode_function(const char*) {
	return -1;
}

// --- Shape_frame -----------------------------------------------------------

Shape_frame::~Shape_frame() = default;

void Shape_frame::set_extents(int w, int h, int xoff, int yoff) {
	xleft  = static_cast<std::int16_t>(xoff);
	xright = static_cast<std::int16_t>(w - xoff - 1);
	yabove = static_cast<std::int16_t>(yoff);
	ybelow = static_cast<std::int16_t>(h - yoff - 1);
}

Shape_frame::Shape_frame(const uint8_t* pixels, int w, int h, int xoff, int yoff, bool is_rle)
    : rle(is_rle) {
	if (rle) {
		int  len   = 0;
		auto bytes = encode_rle(pixels, w, h, xoff, yoff, len);
		own_bytes(std::move(bytes), len);
		find_middle();
	} else {
		VGA_CHECK(w == c_tilesize && h == c_tilesize);
		take_bytes(pixels, c_tilesize * c_tilesize, nullptr);
	}
	set_extents(w, h, xoff, yoff);
}

Shape_frame::Shape_frame(std::unique_ptr<uint8_t[]>& pixels, int w, int h, int xoff, int yoff,
                         bool is_rle)
    : rle(is_rle) {
	if (rle) {
		int  len   = 0;
		auto bytes = encode_rle(pixels.get(), w, h, xoff, yoff, len);
		own_bytes(std::move(bytes), len);
		find_middle();
	} else {
		VGA_CHECK(w == c_tilesize && h == c_tilesize);
		own_bytes(std::move(pixels), c_tilesize * c_tilesize);
	}
	set_extents(w, h, xoff, yoff);
}

void Shape_frame::set_empty() {
	xleft = xright = yabove = ybelow = 0;
	take_bytes(empty_scan_lines, 2, nullptr);
	rle = true;
}

void Shape_frame::take_bytes(const uint8_t* bytes, size_t len, const Shared_bytes* keep) {
	middle = 0;
	if (keep) {
		owned.reset();
		shared      = *keep;
		data        = bytes;
		data_length = static_cast<int>(len);
	} else if (bytes == empty_scan_lines) {
		// Shared by every empty frame; writable_data copies it before use.
		owned.reset();
		shared.reset();
		data        = empty_scan_lines;
		data_length = 2;
	} else {
		// Every byte is written over, so no zero-filling.
		std::unique_ptr<uint8_t[]> copy(new uint8_t[len ? len : 1]);
		std::memcpy(copy.get(), bytes, len);
		own_bytes(std::move(copy), static_cast<int>(len));
	}
}

void Shape_frame::own_bytes(std::unique_ptr<uint8_t[]> bytes, int len) {
	middle = 0;
	shared.reset();
	owned       = std::move(bytes);
	data        = owned.get();
	data_length = len;
}

uint8_t* Shape_frame::writable_data() {
	if (data && !owned) {
		std::unique_ptr<uint8_t[]> copy(new uint8_t[data_length ? data_length : 1]);
		std::memcpy(copy.get(), data, data_length);
		const int same_middle = middle;
		own_bytes(std::move(copy), data_length);
		middle = same_middle;
	}
	return owned.get();
}

void Shape_frame::find_middle() {
	int found = 0;
	middle    = rle && data && valid_rle(data, static_cast<size_t>(data_length), found) ? found : 0;
}

bool Shape_frame::is_empty() const {
	return !data || (rle && get_u16_le(data) == 0);
}

int Shape_frame::read(IDataSource* in, uint32_t shapeoff, uint32_t shapelen, int framenum) {
	rle = false;
	if ((shapeoff == 0 && shapelen == 0) || !in) {
		return 0;
	}
	in->clear_error();
	if (uint64_t(shapeoff) + shapelen > in->get_size()) {
		// The table points past the file: nothing of it can be trusted.
		bad_rle_data(shapeoff);
		set_empty();
		return 1;
	}
	const Shared_bytes*  keep = nullptr;
	std::vector<uint8_t> copy;
	const uint8_t*       entry = bytes_at(in, shapeoff, shapelen, keep, copy);
	return read_entry(entry, shapeoff, shapelen, framenum, keep);
}

int Shape_frame::read_entry(const uint8_t* entry, uint32_t shapeoff, uint32_t shapelen,
                            int framenum, const Shared_bytes* keep) {
	uint32_t stored = 0;
	uint32_t first  = 0;
	if (shapelen >= 8) {
		stored = read_u32(entry);
		first  = read_u32(entry + 4);
	}
	const bool is_rle_shape =
	        shapelen >= 8 && (shapelen == stored ||
	                          (shapelen % 2 == 0 && uint64_t(shapelen) == uint64_t(stored) + 1));
	if (is_rle_shape) {
		rle = true;
		// The offset table must end inside the stored shape, which lies
		// inside the entry.
		if (first < 4 || first > stored) {
			bad_rle_data(shapeoff);
			set_empty();
			return 1;
		}
		const uint32_t count = (first - 4) / 4;
		if (framenum >= 0 && static_cast<uint32_t>(framenum) < count) {
			const uint8_t* slot  = entry + 4 + 4 * size_t(framenum);
			const uint32_t begin = read_u32(slot);
			const uint32_t end =
			        static_cast<uint32_t>(framenum) + 1 < count ? read_u32(slot + 4) : stored;
			if (begin < 4 + 4 * count || end < begin || end > stored) {
				bad_rle_data(size_t(shapeoff) + begin);
				set_empty();
			} else {
				take_rle(entry + begin, size_t(shapeoff) + begin, end - begin, keep);
			}
		}
		return static_cast<int>(std::min<uint32_t>(count, std::numeric_limits<int>::max()));
	}
	// A flat shape: 8x8 tiles back to back, frame numbers modulo 32.
	xleft                = 8;
	xright               = -1;
	yabove               = 8;
	ybelow               = -1;
	const uint32_t count = shapelen / 64;
	const uint32_t slot  = static_cast<uint32_t>(framenum) % 32;
	if (slot < count) {
		take_bytes(entry + size_t(slot) * 64, 64, keep);
	}
	return static_cast<int>(count);
}

void Shape_frame::get_rle_shape(IDataSource* in, size_t position, size_t length) {
	rle = true;
	in->clear_error();
	const size_t size = in->get_size();
	if (length < 8 || position > size || length > size - position) {
		bad_rle_data(position);
		set_empty();
		return;
	}
	const Shared_bytes*  keep = nullptr;
	std::vector<uint8_t> copy;
	const uint8_t*       entry = bytes_at(in, position, length, keep, copy);
	take_rle(entry, position, length, keep);
}

void Shape_frame::take_rle(const uint8_t* entry, size_t position, size_t length,
                           const Shared_bytes* keep) {
	rle = true;
	if (length < 8) {
		bad_rle_data(position);
		set_empty();
		return;
	}
	xright = static_cast<std::int16_t>(get_u16_le(entry));
	xleft  = static_cast<std::int16_t>(get_u16_le(entry + 2));
	yabove = static_cast<std::int16_t>(get_u16_le(entry + 4));
	ybelow = static_cast<std::int16_t>(get_u16_le(entry + 6));
	if (length == 8) {
		take_bytes(empty_scan_lines, 2, nullptr);
		return;
	}
	const size_t len   = length - 8;
	int          found = 0;
	if (len > static_cast<size_t>(std::numeric_limits<int>::max()) ||
	    !valid_rle(entry + 8, len, found)) {
		bad_rle_data(position);
		set_empty();
		return;
	}
	take_bytes(entry + 8, len, keep);
	middle = found;
}

std::unique_ptr<uint8_t[]> Shape_frame::encode_rle(const uint8_t* pixels, int w, int h, int xoff,
                                                   int yoff, int& datalen) {
	check_frame_fits(w, h, xoff, yoff);
	std::vector<uint8_t> out;
	out.reserve(64 + (size_t(w) * h) / 2);
	for (int y = 0; pixels && y < h; y++) {
		const uint8_t* row = pixels + size_t(y) * w;
		int            x   = 0;
		while (x < w) {
			if (row[x] == 255) {
				x++;
				continue;
			}
			const int x0 = x;
			bool      run;
			const int first_end = block_end(row, w, x0, run);
			if (!run && (first_end == w || row[first_end] == 255)) {
				// One raw block: stored unencoded, with no 127-pixel limit.
				put16(out, (first_end - x0) << 1);
				put16(out, x0 - xoff);
				put16(out, y - yoff);
				out.insert(out.end(), row + x0, row + first_end);
				x = first_end;
				continue;
			}
			const size_t header = out.size();
			put16(out, 0);
			put16(out, x0 - xoff);
			put16(out, y - yoff);
			while (x < w && row[x] != 255) {
				const int end = block_end(row, w, x, run);
				for (int piece; x < end; x += piece) {
					piece = std::min(end - x, 127);
					if (run) {
						out.push_back(static_cast<uint8_t>((piece << 1) | 1));
						out.push_back(row[x]);
					} else {
						out.push_back(static_cast<uint8_t>(piece << 1));
						out.insert(out.end(), row + x, row + x + piece);
					}
				}
			}
			put_u16_le(out.data() + header, ((x - x0) << 1) | 1);
		}
	}
	put16(out, 0);
	if (out.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
		throw zorel_exception("A frame's encoding exceeds the size a frame can hold");
	}
	datalen     = static_cast<int>(out.size());
	auto result = std::make_unique<uint8_t[]>(out.size());
	std::memcpy(result.get(), out.data(), out.size());
	return result;
}

void Shape_frame::create_rle(const uint8_t* pixels, int w, int h) {
	int  len   = 0;
	auto bytes = encode_rle(pixels, w, h, xleft, yabove, len);
	own_bytes(std::move(bytes), len);
	find_middle();
}

std::unique_ptr<Shape_frame> Shape_frame::reflect() const {
	if (!rle || !data) {
		return nullptr;
	}
	auto out    = std::make_unique<Shape_frame>();
	out->rle    = true;
	out->xleft  = yabove;
	out->xright = ybelow;
	out->yabove = xleft;
	out->ybelow = xright;
	// The scratch area covers the pixels the scan lines hold, transposed
	// (scan y becomes x); outside it everything would be transparent, so
	// the encoding is the same as over the whole mirrored box.
	int  x0 = 0, x1 = 0, y0 = 0, y1 = 0; // Half-open, hot spot at 0.
	bool any = false;
	walk_scans(data, [&](const Scan& sc) {
		if (sc.count <= 0) {
			return;
		}
		if (!any) {
			x0 = sc.y, x1 = sc.y + 1, y0 = sc.x, y1 = sc.x + sc.count;
			any = true;
		}
		x0 = std::min(x0, sc.y);
		x1 = std::max(x1, sc.y + 1);
		y0 = std::min(y0, sc.x);
		y1 = std::max(y1, sc.x + sc.count);
	});
	if (!any) {
		out->take_bytes(empty_scan_lines, 2, nullptr);
		return out;
	}
	const int w = x1 - x0, h = y1 - y0;
	if (int64_t(w) * h > max_reflect_area) {
		return nullptr;
	}
	Image_buffer8 scratch(w, h);
	scratch.fill8(255);
	walk_scans(data, [&](const Scan& sc) {
		const int bx = sc.y - x0;
		const int by = sc.x - y0;
		if (!sc.encoded) {
			scratch.copy8(sc.body, 1, sc.count, bx, by);
			return;
		}
		walk_blocks(sc, [&](int off, int m, bool run, const uint8_t* bytes) {
			if (run) {
				scratch.fill_rect8(*bytes, 1, m, bx, by + off);
			} else {
				scratch.copy8(bytes, 1, m, bx, by + off);
			}
		});
	});
	try {
		int  len   = 0;
		auto bytes = encode_rle(scratch.get_bits(), w, h, -x0, -y0, len);
		out->own_bytes(std::move(bytes), len);
		out->find_middle();
	} catch (const zorel_exception&) {
		return nullptr;
	}
	return out;
}

void Shape_frame::write(ODataSource& out) const {
	if (rle) {
		write_rle(out);
	} else if (data) {
		out.write(data, data_length);
	}
}

void Shape_frame::write_rle(ODataSource& out) const {
	out.write_u16_le(static_cast<std::uint16_t>(xright));
	out.write_u16_le(static_cast<std::uint16_t>(xleft));
	out.write_u16_le(static_cast<std::uint16_t>(yabove));
	out.write_u16_le(static_cast<std::uint16_t>(ybelow));
	if (data) {
		out.write(data, data_length);
	}
}

bool Shape_frame::rejected(const Image_buffer8* buf, int x, int y) const {
	const int w = get_width();
	const int h = get_height();
	if (w <= 7 && h <= 7) {
		return false;
	}
	const int64_t bx = int64_t(x) - xleft;
	const int64_t by = int64_t(y) - yabove;
	const int     cx = buf->get_clip_x(), cy = buf->get_clip_y();
	return bx >= int64_t(cx) + buf->get_clip_w() || by >= int64_t(cy) + buf->get_clip_h() ||
	       bx + w <= cx || by + h <= cy;
}

void Shape_frame::paint(Image_buffer8* buf, int x, int y) const {
	if (!data) {
		return;
	}
	if (!rle) {
		buf->copy8(data, c_tilesize, c_tilesize, x - c_tilesize, y - c_tilesize);
	} else if (!rejected(buf, x, y)) {
		buf->paint_rle8(x, y, data, static_cast<size_t>(data_length), static_cast<size_t>(middle));
	}
}

void Shape_frame::paint_rle(Image_buffer8* buf, int x, int y) const {
	if (rle && data && !rejected(buf, x, y)) {
		buf->paint_rle8(x, y, data, static_cast<size_t>(data_length), static_cast<size_t>(middle));
	}
}

void Shape_frame::paint_rle_remapped(Image_buffer8* buf, int x, int y, const uint8_t* trans) const {
	if (rle && data && !rejected(buf, x, y)) {
		buf->paint_rle_remapped8(x, y, data, trans);
	}
}

void Shape_frame::paint_rle_translucent(Image_buffer8* buf, int x, int y, const uint8_t* xforms,
                                        int count) const {
	if (!rle || !data || rejected(buf, x, y)) {
		return;
	}
	buf->paint_rle_translucent8(x, y, data, 255 - count, xforms);
}

void Shape_frame::paint_rle_transformed(Image_buffer8* buf, int x, int y,
                                        const uint8_t* xform) const {
	if (!rle || !data || rejected(buf, x, y)) {
		return;
	}
	walk_scans(data, [&](const Scan& s) {
		buf->fill_hline_translucent8(0, s.count, x + s.x, y + s.y, xform);
	});
}

void Shape_frame::paint_rle_outline(Image_buffer8* buf, int x, int y, uint8_t colour) const {
	if (!rle || !data || rejected(buf, x, y)) {
		return;
	}
	bool first_line = true;
	int  top        = 0;
	int  bottom     = 0;
	walk_scans(data, [&](const Scan& s) {
		if (first_line) {
			first_line = false;
			top        = s.y;
			bottom     = top + yabove + ybelow;
		}
		if (s.count <= 0) {
			return;
		}
		const int px = x + s.x;
		const int py = y + s.y;
		if (s.y == top || s.y == bottom) {
			buf->fill_hline8(colour, s.count, px, py);
		} else {
			buf->put_pixel8(colour, px, py);
			buf->put_pixel8(colour, px + s.count - 1, py);
		}
	});
}

bool Shape_frame::has_point(int x, int y) const {
	if (!rle) {
		return x >= -xleft && x <= xright && y >= -yabove && y <= ybelow;
	}
	bool hit = false;
	walk_scans(data, [&](const Scan& s) {
		if (s.y == y && x >= s.x - 1 && x <= s.x + s.count) {
			hit = true;
		}
	});
	return hit;
}

void Shape_frame::set_offset(int new_right, int new_below) {
	if (!rle) {
		return;
	}
	const int w      = get_width();
	const int h      = get_height();
	const int nright = std::min(new_right, w);
	const int nbelow = std::min(new_below, h);
	// The extents on the other side of the hot spot follow; refused before
	// anything changes when they leave the frame's 16-bit fields.
	check_frame_fits(w, h, w - 1 - nright, h - 1 - nbelow);
	const int dx  = nright - xright;
	const int dy  = nbelow - ybelow;
	xleft         = static_cast<std::int16_t>(xleft + xright - nright);
	yabove        = static_cast<std::int16_t>(yabove + ybelow - nbelow);
	xright        = static_cast<std::int16_t>(nright);
	ybelow        = static_cast<std::int16_t>(nbelow);
	uint8_t* base = writable_data();
	walk_scans(base, [&](const Scan& s) {
		uint8_t* hdr = base + (s.body - base) - 4;
		put_u16_le(hdr, s.x + dx);
		put_u16_le(hdr + 2, s.y + dy);
	});
	// The rows moved together, but a line's row wraps around at 16 bits.
	find_middle();
}

int Shape_frame::get_first_pixel(int def) const {
	if (!data) {
		return def;
	}
	if (!rle) {
		return data[0];
	}
	const uint8_t* d    = data;
	const int      word = get_u16_le(d);
	if (word == 0 || (word >> 1) == 0 || get_i16_le(d + 2) != 0 || get_i16_le(d + 4) != 0) {
		return def;
	}
	// Encoded: the first block's colour (run) or first byte (raw).
	return (word & 1) ? d[7] : d[6];
}

namespace {
	// The whole file in memory, read once: frames are then read without a
	// seek of the file each, and refer to its bytes instead of copying
	// them. An existing empty file gives an empty source; null when the
	// file is missing or cannot be read whole.
	std::unique_ptr<Shape_source_bytes> read_whole_source(const std::string& name) {
		IFileDataSource file(name);
		if (!file.good()) {
			return nullptr;
		}
		const size_t               size = file.get_size();
		std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
		if (size) {
			file.read(bytes.get(), size);
		}
		if (file.fail()) {
			return nullptr;
		}
		return std::make_unique<Shape_source_bytes>(Shared_bytes(std::move(bytes)), size);
	}

	// A source of another kind (an object of an archive) taken over whole.
	std::unique_ptr<IDataSource> share_source(std::unique_ptr<IDataSource> src) {
		auto* owner = dynamic_cast<IBufferDataSource*>(src.get());
		if (!owner || owner->get_pos() != 0) {
			return src;
		}
		size_t len   = 0;
		auto   bytes = owner->steal_data(len);
		if (!bytes) {
			return nullptr;
		}
		return std::make_unique<Shape_source_bytes>(Shared_bytes(std::move(bytes)), len);
	}
} // namespace

// --- Shape -----------------------------------------------------------------

Shape::Shape(std::unique_ptr<Shape_frame> frame) : num_frames(1), counted(true) {
	frames.push_back(std::move(frame));
}

Shape::Shape(int n) : num_frames(std::max(n, 0)), counted(true) {
	frames.resize(num_frames);
}

Shape::~Shape() = default;

void Shape::drop_mirrors() {
	frames.resize(num_frames);
}

Shape_frame* Shape::store_frame(std::unique_ptr<Shape_frame>& frame, int framenum) {
	if (framenum < 0) {
		std::cerr << "Shape::store_frame:  framenum < 0 (" << framenum << ")" << std::endl;
		return nullptr;
	}
	if (static_cast<size_t>(framenum) >= frames.size()) {
		std::cerr << "Shape::store_frame:  framenum >= frames.size() (" << framenum
		          << " >= " << frames.size() << ")" << std::endl;
		return nullptr;
	}
	frames[framenum] = std::move(frame);
	return frames[framenum].get();
}

Shape_frame* Shape::read_frame(Shape_sources& srcs, int shapenum, int framenum,
                               const std::vector<uint32_t>& counts, int source_index) {
	if (shapenum < 0 || framenum < 0 || (counted && num_frames == 0)) {
		return nullptr;
	}
	uint32_t  offset = 0;
	uint32_t  length = 0;
	const int taken  = source_holding(srcs, counts, shapenum, source_index, offset, length);
	if (taken < 0) {
		return nullptr;
	}
	from_patch      = srcs[taken].second;
	auto      frame = std::make_unique<Shape_frame>();
	const int count = frame->read(srcs[taken].first.get(), offset, length, framenum);
	if (!counted) {
		counted    = true;
		num_frames = count;
	}
	const int slot = frame->is_rle() ? framenum : framenum % 32;
	if (slot < count) {
		// A frame already handed out stays valid: flat frame numbers
		// n and n + 32 share a slot.
		if (Shape_frame* have = get_frame(slot)) {
			return have;
		}
		// Slots are made as frames are read: a damaged entry may claim
		// millions of frames.
		if (frames.size() <= static_cast<size_t>(slot)) {
			frames.resize(static_cast<size_t>(slot) + 1);
		}
		return store_frame(frame, slot);
	}
	if (slot & 32) {
		return reflect(srcs, shapenum, framenum % 32, counts);
	}
	return nullptr;
}

Shape_frame* Shape::reflect(Shape_sources& srcs, int shapenum, int framenum,
                            const std::vector<uint32_t>& counts) {
	Shape_frame* frame = get_frame(framenum);
	if (!frame) {
		frame = read_frame(srcs, shapenum, framenum, counts, -1);
	}
	if (!frame) {
		return nullptr;
	}
	auto mirror = frame->reflect();
	if (!mirror) {
		return nullptr;
	}
	const size_t slot = static_cast<size_t>(framenum) | 32;
	if (slot < static_cast<size_t>(num_frames)) {
		// The slot holds a frame of the shape (frame numbers 96 and up
		// name it too): a mirror there would replace it, and be saved.
		return nullptr;
	}
	if (frames.size() <= slot) {
		frames.resize(slot + 1);
	}
	frames[slot] = std::move(mirror);
	return frames[slot].get();
}

void Shape::set_frame(std::unique_ptr<Shape_frame> frame, int framenum) {
	VGA_CHECK_TEXT(framenum >= 0 && framenum < num_frames,
	               "framenum >= 0 && static_cast<unsigned>(framenum) < num_frames");
	drop_mirrors();
	frames[framenum] = std::move(frame);
	modified         = true;
}

void Shape::add_frame(std::unique_ptr<Shape_frame> frame, int framenum) {
	VGA_CHECK_TEXT(framenum >= 0 && framenum <= num_frames,
	               "framenum >= 0 && static_cast<unsigned>(framenum) <= num_frames");
	drop_mirrors();
	frames.insert(frames.begin() + framenum, std::move(frame));
	num_frames++;
	counted  = true;
	modified = true;
}

void Shape::del_frame(int framenum) {
	VGA_CHECK_TEXT(framenum >= 0 && framenum < num_frames,
	               "framenum >= 0 && static_cast<unsigned>(framenum) < num_frames");
	drop_mirrors();
	frames.erase(frames.begin() + framenum);
	num_frames--;
	counted  = true;
	modified = true;
}

void Shape::resize(int n) {
	if (n < 0 || (n == num_frames && frames.size() == static_cast<size_t>(n))) {
		return;
	}
	// Mirrors first, so that none of them becomes a frame of the shape.
	drop_mirrors();
	frames.resize(n);
	num_frames = n;
	counted    = true;
	modified   = true;
}

void Shape::clear() {
	frames.clear();
	num_frames = 0;
	counted    = true;
}

void Shape::load(IDataSource* in) {
	clear();
	if (!in) {
		return;
	}
	const size_t pos  = in->get_pos();
	const size_t size = in->get_size();
	const size_t left = size > pos ? size - pos : 0;
	const auto   len =
	        static_cast<uint32_t>(std::min<size_t>(left, std::numeric_limits<uint32_t>::max()));
	const auto start = static_cast<uint32_t>(pos < size ? pos : 0);
	auto       frame = std::make_unique<Shape_frame>();
	const int  count = frame->read(in, start, len, 0);
	num_frames       = count;
	frames.resize(count);
	store_frame(frame, 0);
	for (int i = 1; i < count; i++) {
		frame = std::make_unique<Shape_frame>();
		frame->read(in, start, len, i);
		store_frame(frame, i);
	}
}

void Shape::load(const char* fname) {
	// Read whole once, so that the frames refer to its bytes.
	if (auto in = read_whole_source(fname)) {
		load(in.get());
	} else {
		clear();
	}
}

void Shape::write(ODataSource& out) const {
	if (num_frames <= 0) {
		return;
	}
	VGA_CHECK(!frames.empty() && frames[0]);
	const bool flat = !frames[0]->is_rle();
	for (int i = 0; i < num_frames; i++) {
		const Shape_frame* frame = get_frame(i);
		VGA_CHECK(frame != nullptr && flat == !frame->is_rle());
	}
	if (flat) {
		for (int i = 0; i < num_frames; i++) {
			frames[i]->write(out);
		}
		return;
	}
	const size_t start = out.get_pos();
	out.write_u32_le(0);
	for (int i = 0; i < num_frames; i++) {
		out.write_u32_le(0);
	}
	for (int i = 0; i < num_frames; i++) {
		const size_t pos = out.get_pos();
		out.seek(start + 4 + 4 * size_t(i));
		out.write_u32_le(static_cast<uint32_t>(pos - start));
		out.seek(pos);
		frames[i]->write(out);
	}
	const size_t end = out.get_pos();
	out.seek(start);
	out.write_u32_le(static_cast<uint32_t>(end - start));
	out.seek(end);
}

int Shape::get_size() const {
	int size = 4;
	for (int i = 0; i < num_frames; i++) {
		const Shape_frame* frame = get_frame(i);
		size += (frame ? frame->get_data_length() : 0) + 12;
	}
	return size;
}

void Shape::write_rle(ODataSource& out) const {
	for (int i = 0; i < num_frames; i++) {
		VGA_CHECK(get_frame(i) != nullptr);
	}
	out.write_u32_le(static_cast<uint32_t>(get_size()));
	uint32_t offset = 4 + 4 * static_cast<uint32_t>(num_frames);
	for (int i = 0; i < num_frames; i++) {
		out.write_u32_le(offset);
		offset += 8 + frames[i]->get_data_length();
	}
	for (int i = 0; i < num_frames; i++) {
		frames[i]->write_rle(out);
	}
}

Shape_file::Shape_file(const char* fname) {
	load(fname);
}

Shape_file::Shape_file(IDataSource* in) {
	load(in);
}

Shape_file::~Shape_file() = default;

// --- Vga_file --------------------------------------------------------------

namespace {
	// The entry count of a Flex source, bounded by the table the source can
	// hold, so that a damaged count never makes a huge shape table.
	uint32_t flex_count(IDataSource& in, const std::string& name) {
		in.clear_error();
		in.seek(84);
		const uint32_t count = in.read_u32_le();
		const size_t   size  = in.get_size();
		const size_t   room  = size > 128 ? (size - 128) / 8 : 0;
		if (count > room) {
			std::cerr << "Vga_file: " << name << " claims " << count
			          << " shapes but holds a table of " << room << std::endl;
			return static_cast<uint32_t>(room);
		}
		return count;
	}
} // namespace

Vga_file::Vga_file(const char* name, int type, const char* patch_name) : drag_type(type) {
	load(name, patch_name, false);
}

Vga_file::Vga_file(const std::vector<File_locator>& srcs, int type) : drag_type(type) {
	load(srcs, false);
}

Vga_file::~Vga_file() = default;

bool Vga_file::load(const char* name, const char* patch_name, bool reset_imp) {
	std::vector<File_locator> locs;
	locs.emplace_back(name, -1);
	if (patch_name) {
		locs.emplace_back(patch_name, -1);
	}
	return load(locs, reset_imp);
}

bool Vga_file::load(const std::vector<File_locator>& locs, bool reset_imp) {
	reset();
	if (reset_imp) {
		reset_imports();
	}
	if (locs.empty()) {
		throw file_open_exception("");
	}
	const bool   first_exists = locs[0].exists();
	IDataSource* last         = nullptr;
	uint32_t     largest      = 0;
	for (const auto& loc : locs) {
		IDataSource* src = open_shape_source(loc, sources);
		if (!src) {
			continue;
		}
		last = src;
		flex = Flex::is_flex(*src);
		if (flex) {
			const uint32_t count = flex_count(*src, loc.name);
			shape_counts.push_back(count);
			largest = std::max(largest, count);
		}
	}
	if (!last) {
		throw file_open_exception(get_system_path(locs[0].name));
	}
	if (flex) {
		// Shapes are made when first asked for: a table of many empty or
		// damaged entries costs one pointer each.
		shapes.resize(largest);
		return first_exists;
	}
	shape_counts.assign(1, 1);
	shapes.push_back(std::make_unique<Shape>());
	last->clear_error();
	last->seek(0);
	shapes[0]->load(last);
	return true;
}

IDataSource* Vga_file::open_shape_source(const File_locator& loc, Shape_sources& srcs) {
	std::unique_ptr<IDataSource> src;
	bool                         patch = false;
	try {
		if (loc.index < 0) {
			// An existing empty file is a shape file of one shape without
			// frames, so it is taken although it has nothing to read.
			src   = read_whole_source(loc.name);
			patch = loc.name.size() > 6 && loc.name.compare(0, 7, "<PATCH>") == 0;
		} else {
			src = make_nested_source(loc, loc.index);
			if (src && src->good()) {
				src = share_source(std::move(src));
			}
			if (src && !src->good()) {
				src = nullptr;
			}
		}
	} catch (const file_exception&) {
		return nullptr; // There, but unreadable: the other sources still count.
	}
	if (!src) {
		return nullptr;
	}
	srcs.emplace_back(std::move(src), patch);
	return srcs.back().first.get();
}

void Vga_file::reset() {
	shapes.clear();
	sources.clear();
	shape_counts.clear();
}

void Vga_file::reset_imports() {
	imported_shapes.clear();
	imported_sources.clear();
	imported_counts.clear();
	imported_shape_table.clear();
}

bool Vga_file::get_imported_shape_data(int shapenum, Imported_shape_data& out) const {
	const auto it = imported_shape_table.find(shapenum);
	if (it == imported_shape_table.end()) {
		return false;
	}
	out = it->second;
	return true;
}

Shape_frame* Vga_file::get_shape(int shapenum, int framenum) {
	if (framenum < 0) {
		return nullptr;
	}
	Imported_shape_data imp;
	if (get_imported_shape_data(shapenum, imp)) {
		if (imp.shape_index < 0 || static_cast<size_t>(imp.shape_index) >= imported_shapes.size()) {
			return nullptr;
		}
		Shape* shp = imported_shapes[imp.shape_index].get();
		if (Shape_frame* frame = shp->get_frame(framenum)) {
			return frame;
		}
		return shp->read_frame(imported_sources, imp.file_shape, framenum, imported_counts,
		                       imp.source_index);
	}
	if (shapenum < 0 || static_cast<size_t>(shapenum) >= shapes.size()) {
		return nullptr;
	}
	if (!shapes[shapenum]) {
		uint32_t offset = 0;
		uint32_t length = 0;
		if (source_holding(sources, shape_counts, shapenum, -1, offset, length) < 0) {
			return nullptr; // No frames, and no shape made for that.
		}
	}
	Shape* shp = made_shape(shapenum);
	if (Shape_frame* frame = shp->get_frame(framenum)) {
		return frame;
	}
	if (!flex) {
		// A bare shape was read whole; flat frame numbers are taken modulo
		// 32 as in an archive, and only mirrors are still to make.
		Shape_frame* base = shp->get_frame(framenum % 32);
		if (base && !base->is_rle()) {
			return base;
		}
		if (base && framenum >= shp->get_num_frames() && (framenum & 32)) {
			return shp->reflect(sources, shapenum, framenum % 32, shape_counts);
		}
		return nullptr;
	}
	return shp->read_frame(sources, shapenum, framenum, shape_counts, -1);
}

Shape* Vga_file::get_shape_all_frames(int shapenum) {
	Shape*              shp = nullptr;
	Imported_shape_data imp;
	if (get_imported_shape_data(shapenum, imp)) {
		if (imp.shape_index < 0 || static_cast<size_t>(imp.shape_index) >= imported_shapes.size()) {
			return nullptr;
		}
		shp = imported_shapes[imp.shape_index].get();
	} else if (shapenum >= 0 && static_cast<size_t>(shapenum) < shapes.size()) {
		shp = made_shape(shapenum);
	} else {
		return nullptr;
	}
	get_shape(shapenum, 0);
	for (int i = 1; i < shp->get_num_frames(); i++) {
		get_shape(shapenum, i);
	}
	return shp;
}

Shape* Vga_file::new_shape(int shapenum) {
	if (shapenum < 0 || shapenum >= max_shapes) {
		return nullptr;
	}
	if (static_cast<size_t>(shapenum) >= shapes.size()) {
		if (!flex) {
			return nullptr;
		}
		shapes.resize(static_cast<size_t>(shapenum) + 1);
		return made_shape(shapenum);
	}
	Shape* shp = made_shape(shapenum);
	shp->clear();
	shp->set_modified(true);
	return shp;
}

int Vga_file::get_num_frames(int shapenum) const {
	Imported_shape_data imp;
	if (get_imported_shape_data(shapenum, imp)) {
		if (imp.shape_index < 0 || static_cast<size_t>(imp.shape_index) >= imported_shapes.size()) {
			return 0;
		}
		return imported_shapes[imp.shape_index]->get_num_frames();
	}
	if (shapenum < 0 || static_cast<size_t>(shapenum) >= shapes.size() || !shapes[shapenum]) {
		return 0;
	}
	return shapes[shapenum]->get_num_frames();
}

Shape* Vga_file::made_shape(int shapenum) {
	auto& slot = shapes[static_cast<size_t>(shapenum)];
	if (!slot) {
		slot = std::make_unique<Shape>();
	}
	return slot.get();
}

bool Vga_file::load_imports(const File_locator&                     file,
                            const std::vector<std::pair<int, int>>& imports) {
	reset_imports();
	IDataSource* src = open_shape_source(file, imported_sources);
	if (src && !Flex::is_flex(*src)) {
		// Imports index shapes of an archive; any other file gives none.
		imported_sources.pop_back();
		src = nullptr;
	}
	if (!src) {
		for (const auto& [shapenum, file_shape] : imports) {
			imported_shape_table[shapenum] = Imported_shape_data{file_shape, -1, -1};
		}
		return false;
	}
	imported_counts.push_back(flex_count(*src, file.name));
	const int source_index = static_cast<int>(imported_sources.size()) - 1;
	for (const auto& [shapenum, file_shape] : imports) {
		imported_shape_table[shapenum] = Imported_shape_data{
		        file_shape, static_cast<int>(imported_shapes.size()), source_index};
		imported_shapes.push_back(std::make_unique<Shape>());
	}
	return true;
}

// --- Writing ---------------------------------------------------------------

void write_shape_file(const char* path, Shape** shapes, int count, bool single) {
	auto              stream = open_output_stream(path);
	OStreamDataSource out(stream.get());
	if (single) {
		if (count > 0 && shapes && shapes[0]) {
			shapes[0]->write(out);
		}
	} else {
		const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
		Flex_writer  writer(out, "Written by ZorelStudio", n);
		for (size_t i = 0; i < n; i++) {
			Shape* shp = shapes ? shapes[i] : nullptr;
			// Unchanged static shapes stay empty, so the static copy shows.
			if (shp && (shp->get_modified() || shp->get_from_patch())) {
				shp->write(out);
			}
			writer.finish_object();
		}
		if (!writer.close()) {
			throw file_write_exception(path, "shapes/vgafile", __LINE__);
		}
	}
	out.flush();
	if (!out.good() || !commit_output_stream(*stream)) {
		throw file_write_exception(path, "shapes/vgafile", __LINE__);
	}
}
