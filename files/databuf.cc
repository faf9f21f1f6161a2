/*
 * Reads and writes binary data, including little- and big-endian integers, over standard streams
 * and over memory. Stream sources leave position and errors to the stream, while memory views keep
 * their own pos and failed flag. The multi-byte writes of both output kinds go through put_bytes
 * into the target's own write(). A failure outlasts later seeks on either kind of input, so a
 * caller that reuses a failed source has to call clear_error() first.
 */
#include "files/databuf.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>

#include "files/exceptions.h"
#include "files/utils.h"

// --- Stream input ---------------------------------------------------------

IStreamDataSource::IStreamDataSource(std::istream* stream) {
	attach(stream);
}

void IStreamDataSource::attach(std::istream* stream) {
	in   = stream;
	size = measure_size();
}

// Finds the size by seeking to the end and back, so the position is unchanged on a seekable
// stream. A stream that is null or already failed counts as size 0.
std::size_t IStreamDataSource::measure_size() {
	if (!in || !*in) {
		return 0;
	}
	const auto here = in->tellg();
	in->seekg(0, std::ios::end);
	const auto end = in->tellg();
	in->seekg(here);
	if (end < 0 || here < 0) {
		// The failed seeks have set failbit; without the clear, a stream that cannot seek could
		// not be read at all.
		in->clear();
		return 0;
	}
	return static_cast<std::size_t>(end);
}

// On a failed stream get_pos() gives the largest size_t, which is beyond any total, so nothing is
// left.
std::size_t IStreamDataSource::left() {
	const std::size_t total = get_size();
	const std::size_t at    = get_pos();
	return at < total ? total - at : 0;
}

int IStreamDataSource::peek() {
	return in ? in->peek() : -1;
}

std::uint8_t IStreamDataSource::read_u8() {
	std::uint8_t b = 0xff;
	read(&b, 1);
	return b;
}

namespace {
	// Shifts bytes in from the most significant one down. For the bytes 34 12 (hex) read as
	// little-endian, idx runs 1, 0 and v goes 0x12, then 0x1234; big-endian gives 0x3412.
	template <unsigned N> std::uint32_t assemble(const std::uint8_t (&b)[N], bool big_endian) {
		std::uint32_t v = 0;
		for (unsigned i = 0; i < N; i++) {
			const unsigned idx = big_endian ? i : N - 1 - i;
			v                  = (v << 8) | b[idx];
		}
		return v;
	}
} // namespace

std::uint16_t IStreamDataSource::read_u16_le() {
	// Preset to ones because a short stream read stores only what it got: with the single byte
	// 0x12 left the result is 0xff12, where a memory view would give 0xffff.
	std::uint8_t b[2] = {0xff, 0xff};
	read(b, 2);
	return static_cast<std::uint16_t>(assemble(b, false));
}

std::uint16_t IStreamDataSource::read_u16_be() {
	std::uint8_t b[2] = {0xff, 0xff};
	read(b, 2);
	return static_cast<std::uint16_t>(assemble(b, true));
}

std::uint32_t IStreamDataSource::read_u32_le() {
	std::uint8_t b[4] = {0xff, 0xff, 0xff, 0xff};
	read(b, 4);
	return assemble(b, false);
}

std::uint32_t IStreamDataSource::read_u32_be() {
	std::uint8_t b[4] = {0xff, 0xff, 0xff, 0xff};
	read(b, 4);
	return assemble(b, true);
}

void IStreamDataSource::read(void* buf, std::size_t n) {
	if (!in) {
		return;
	}
	in->read(static_cast<char*>(buf), static_cast<std::streamsize>(n));
}

void IStreamDataSource::read_string(std::string& s, std::size_t n) {
	if (!in) {
		return;
	}
	// A length read from a file may be anything: never allocate more than
	// the file still holds.
	const std::size_t avail = std::min(n, left());
	s.assign(avail, '\0');
	in->read(s.data(), static_cast<std::streamsize>(avail));
	// Trims s to what the stream delivered, which can be less than the size promised, for instance
	// when text mode translates line ends.
	s.resize(static_cast<std::size_t>(std::max<std::streamsize>(in->gcount(), 0)));
	if (avail < n) {
		in->setstate(std::ios::failbit);
	}
}

// The result owns a copy of the bytes, so it does not depend on this stream. With 10 bytes left
// and n = 16 it holds those 10, and this source is marked failed.
std::unique_ptr<IDataSource> IStreamDataSource::make_sub_source(std::size_t n) {
	const std::size_t len = in ? std::min(n, left()) : 0;
	auto              buf = std::make_unique<std::uint8_t[]>(len);
	read(buf.get(), len);
	if (len < n && in) {
		in->setstate(std::ios::failbit);
	}
	return std::make_unique<IBufferDataSource>(std::move(buf), len);
}

void IStreamDataSource::seek(std::size_t pos) {
	if (in) {
		in->seekg(static_cast<std::streamoff>(pos), std::ios::beg);
	}
}

void IStreamDataSource::skip(std::int64_t off) {
	if (in) {
		in->seekg(static_cast<std::streamoff>(off), std::ios::cur);
	}
}

std::size_t IStreamDataSource::get_size() {
	// A size of 0 is not taken as final: it is measured again on each call.
	return size ? size : measure_size();
}

std::size_t IStreamDataSource::get_pos() {
	if (!in) {
		return std::numeric_limits<std::size_t>::max();
	}
	const auto p = in->tellg();
	return p < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(p);
}

// Tests by reading one character and putting it back. At the end the read sets eofbit and failbit,
// so the stream needs clear_error() before it can be used again.
bool IStreamDataSource::at_end() {
	if (!in) {
		return true;
	}
	const auto c = in->get();
	if (c == std::char_traits<char>::eof()) {
		return true;
	}
	in->unget();
	return false;
}

bool IStreamDataSource::fail() {
	return !in || in->fail();
}

bool IStreamDataSource::bad() {
	return !in || in->bad();
}

bool IStreamDataSource::good() {
	return in && in->good();
}

void IStreamDataSource::clear_error() {
	if (in) {
		in->clear();
	}
}

void IStreamDataSource::copy_to(ODataSource& out) {
	const std::size_t n = left();
	std::string       buf;
	read_string(buf, n);
	out.write(buf.data(), buf.size());
}

IFileDataSource::IFileDataSource(const std::string& path, bool is_text) {
	// Open first and test existence only when that fails, so that the usual
	// case costs one open (with its letter-case retry), not two.
	try {
		stream = open_input_stream(path.c_str(), is_text);
		attach(stream.get());
		return;
	} catch (const file_open_exception&) {
		if (file_exists(path.c_str())) {
			throw;    // There, but it cannot be opened.
		}
	}
	// A missing file is not an error by itself: a source that is never good.
	stream = std::make_unique<std::ifstream>();
	in     = stream.get();
	// A default-made ifstream reports good although no file is open, so the failure has to be set
	// by hand.
	in->setstate(std::ios::failbit);
}

IFileDataSource::~IFileDataSource() = default;

// --- Memory input ---------------------------------------------------------

IBufferDataView::IBufferDataView(const void* data, std::size_t len) {
	reset(static_cast<const std::uint8_t*>(data), len);
}

void IBufferDataView::reset(const std::uint8_t* data, std::size_t len) {
	assert(data != nullptr || len == 0);
	start  = data;
	pos    = 0;
	size   = len;
	failed = false;
}

// False as soon as pos reaches the end, even if no read failed: after reading all of a 4-byte
// buffer this is false, while a stream stays good until a read goes past its end. Test fail() to
// learn whether a read succeeded.
bool IBufferDataView::good() {
	return !failed && start && size && pos < size;
}

int IBufferDataView::peek() {
	if (left() == 0) {
		failed = true;
		return -1;
	}
	return start[pos];
}

// Reads all width bytes or none. A short read still advances pos by width, so a loop over damaged
// data keeps moving, and returns ones: 0xff for width 1, 0xffff for width 2. Width 4 is handled
// apart because shifting a 32-bit value by 32 is undefined.
std::uint32_t IBufferDataView::read_value(unsigned width, bool big_endian) {
	if (left() < width) {
		failed = true;
		pos += width;
		return width == 4 ? 0xffffffffu : (1u << (8 * width)) - 1;
	}
	std::uint32_t v = 0;
	for (unsigned i = 0; i < width; i++) {
		const unsigned idx = big_endian ? i : width - 1 - i;
		v                  = (v << 8) | start[pos + idx];
	}
	pos += width;
	return v;
}

std::uint8_t IBufferDataView::read_u8() {
	return static_cast<std::uint8_t>(read_value(1, false));
}

std::uint16_t IBufferDataView::read_u16_le() {
	return static_cast<std::uint16_t>(read_value(2, false));
}

std::uint16_t IBufferDataView::read_u16_be() {
	return static_cast<std::uint16_t>(read_value(2, true));
}

std::uint32_t IBufferDataView::read_u32_le() {
	return read_value(4, false);
}

std::uint32_t IBufferDataView::read_u32_be() {
	return read_value(4, true);
}

// Copies what there is but advances pos by the full n. With 10 bytes left and n = 16, the last 6
// bytes of buf keep the caller's values, so callers that need defined contents must fill the
// buffer beforehand.
void IBufferDataView::read(void* buf, std::size_t n) {
	const std::size_t avail = left();
	if (avail > 0 && n > 0) {
		const std::size_t len = std::min(n, avail);
		std::memcpy(buf, start + pos, len);
		if (len < n) {
			failed = true;
		}
	}
	pos += n;
}

void IBufferDataView::read_string(std::string& s, std::size_t n) {
	const std::size_t avail = left();
	if (avail > 0) {
		const std::size_t len = std::min(n, avail);
		s.assign(reinterpret_cast<const char*>(start + pos), len);
		if (len < n) {
			failed = true;
		}
	}
	pos += n;
}

// Unlike the stream version this shares the bytes instead of copying them: the view must not
// outlive them. A length beyond the end is cut without setting failed.
std::unique_ptr<IDataSource> IBufferDataView::make_sub_source(std::size_t n) {
	const std::size_t len = std::min(n, left());
	auto              sub = std::make_unique<IBufferDataView>(len ? start + pos : nullptr, len);
	pos += len;
	return sub;
}

void IBufferDataView::seek(std::size_t p) {
	pos = p;
}

void IBufferDataView::skip(std::int64_t off) {
	// Signed arithmetic lets a negative off move back. Going below 0 wraps to a huge position, for
	// which good() is false.
	pos = static_cast<std::size_t>(static_cast<std::int64_t>(pos) + off);
}

void IBufferDataView::copy_to(ODataSource& out) {
	const std::size_t n = left();
	if (n) {
		out.write(start + pos, n);
	}
	pos += n;
}

IBufferDataSource::IBufferDataSource() : IBufferDataView(nullptr, 0) {}

IBufferDataSource::IBufferDataSource(std::unique_ptr<std::uint8_t[]> bytes, std::size_t len)
    : IBufferDataView(nullptr, 0) {
	take(std::move(bytes), len);
}

IBufferDataSource::IBufferDataSource(const void* bytes, std::size_t len)
    : IBufferDataView(nullptr, 0) {
	auto copy = std::make_unique<std::uint8_t[]>(len);
	if (len) {
		std::memcpy(copy.get(), bytes, len);
	}
	take(std::move(copy), len);
}

// Null bytes give an empty source whatever len says, which keeps the assertion in reset() true.
// The previous array is freed here, so views made from it become invalid.
void IBufferDataSource::take(std::unique_ptr<std::uint8_t[]> bytes, std::size_t len) {
	data = std::move(bytes);
	reset(data ? data.get() : nullptr, data ? len : 0);
}

std::unique_ptr<std::uint8_t[]> IBufferDataSource::steal_data(std::size_t& len) {
	// The length must be read before reset() zeroes it. The reset leaves this source empty, with
	// no pointer into bytes the caller now owns.
	len = size;
	reset(nullptr, 0);
	return std::move(data);
}

// --- Stream output --------------------------------------------------------

namespace {
	// Width is at most 4, and higher bits of v are dropped. Writing 0x12345 with width 2 stores 45
	// 23 (hex) as little-endian and 23 45 as big-endian.
	void put_bytes(ODataSource& out, std::uint32_t v, unsigned width, bool big_endian) {
		std::uint8_t b[4];
		for (unsigned i = 0; i < width; i++) {
			const unsigned shift = big_endian ? 8 * (width - 1 - i) : 8 * i;
			b[i]                 = static_cast<std::uint8_t>(v >> shift);
		}
		out.write(b, width);
	}
} // namespace

void OStreamDataSource::write_u8(std::uint32_t v) {
	out->put(static_cast<char>(v & 0xff));
}

void OStreamDataSource::write_u16_le(std::uint32_t v) {
	put_bytes(*this, v, 2, false);
}

void OStreamDataSource::write_u16_be(std::uint32_t v) {
	put_bytes(*this, v, 2, true);
}

void OStreamDataSource::write_u32_le(std::uint32_t v) {
	put_bytes(*this, v, 4, false);
}

void OStreamDataSource::write_u32_be(std::uint32_t v) {
	put_bytes(*this, v, 4, true);
}

void OStreamDataSource::write(const void* data, std::size_t n) {
	out->write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

void OStreamDataSource::write_string(const std::string& s) {
	write(s.data(), s.size());
}

void OStreamDataSource::seek(std::size_t pos) {
	out->seekp(static_cast<std::streamoff>(pos), std::ios::beg);
}

void OStreamDataSource::skip(std::int64_t off) {
	out->seekp(static_cast<std::streamoff>(off), std::ios::cur);
}

std::size_t OStreamDataSource::get_pos() {
	const auto p = out->tellp();
	return p < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(p);
}

void OStreamDataSource::flush() {
	out->flush();
}

bool OStreamDataSource::good() {
	return out->good();
}

void OStreamDataSource::clear_error() {
	out->clear();
}

OFileDataSource::OFileDataSource(const std::string& name, bool is_text)
    : OStreamDataSource(nullptr), path(name), stream(open_output_stream(name.c_str(), is_text)) {
	// The base was built with a null pointer because the stream member did not exist yet; the
	// output methods do not test out, so it must be set here.
	out = stream.get();
}

OFileDataSource::~OFileDataSource() = default;

// The destructor does not make this call, so a writer has to call close() itself to commit the
// stream and learn of a failure.
void OFileDataSource::close() {
	if (!commit_output_stream(*stream)) {
		throw file_write_exception(path, "files/databuf", __LINE__);
	}
}

// --- Memory output --------------------------------------------------------

void OBufferDataSource::write_u8(std::uint32_t v) {
	const auto b = static_cast<std::uint8_t>(v);
	write(&b, 1);
}

void OBufferDataSource::write_u16_le(std::uint32_t v) {
	put_bytes(*this, v, 2, false);
}

void OBufferDataSource::write_u16_be(std::uint32_t v) {
	put_bytes(*this, v, 2, true);
}

void OBufferDataSource::write_u32_le(std::uint32_t v) {
	put_bytes(*this, v, 4, false);
}

void OBufferDataSource::write_u32_be(std::uint32_t v) {
	put_bytes(*this, v, 4, true);
}

void OBufferDataSource::write(const void* data, std::size_t n) {
	// A seek may have left pos beyond the end. The gap is zero-filled first, since otherwise the
	// subtraction below would wrap.
	if (pos > buffer.size()) {
		buffer.resize(pos, '\0');
	}
	// Overwrites what lies under the new bytes and appends the rest: with 10 bytes held, pos 8 and
	// n = 4, two bytes are replaced by four and the buffer grows to 12.
	const std::size_t overlap = std::min(n, buffer.size() - pos);
	buffer.replace(pos, overlap, static_cast<const char*>(data), n);
	pos += n;
}

void OBufferDataSource::write_string(const std::string& s) {
	write(s.data(), s.size());
}
