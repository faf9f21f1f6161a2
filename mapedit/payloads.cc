/*
 * Turns message fields into packed byte payloads and back, with Payload_writer and Payload_reader
 * as the two halves of one layout. A write_ function keeps a buffer on its stack, has the matching
 * encode_ function fill it, and hands the length to sent(), which passes it to the link. The
 * writer does no bounds checks, so encoders with variable parts test their total with fits()
 * before the first byte. The reader's failure sticks, so a decoder can read its fields in a row
 * and judge the result at the end. Both sides must keep the same field order, since the bytes
 * carry no tags.
 */
#include "mapedit/payloads.h"

#include <cstring>

namespace {
	// The part of a text that travels: up to its first NUL.
	std::size_t wire_length(const std::string& s) {
		// The size checks and put_string both measure with this, so the space reckoned and the
		// bytes written agree. A five-character string "ab", NUL, "cd" counts as 2.
		const std::size_t nul = s.find('\0');
		return nul == std::string::npos ? s.size() : nul;
	}

	// The limit is inclusive: a payload of exactly server_max_payload bytes fills a Payload_buffer
	// to its end and is accepted.
	bool fits(std::size_t total) {
		return total <= static_cast<std::size_t>(server_max_payload);
	}

	// Little-endian writer into a buffer the caller has sized.
	struct Payload_writer {
		// The next byte to write. It moves with every value, and nothing here knows where the
		// buffer ends.
		std::uint8_t* p;

		void u8(unsigned v) { *p++ = static_cast<std::uint8_t>(v); }
		// Low byte first: 0x1234 goes out as 34 12. The wider writers are built from this one, so
		// the byte order is decided here.
		void u16(unsigned v) {
			u8(v & 0xff);
			u8((v >> 8) & 0xff);
		}
		void u32(std::uint32_t v) {
			u16(v & 0xffff);
			u16(v >> 16);
		}
		// The low half goes first, which keeps all eight bytes in little-endian order.
		void u64(std::uint64_t v) {
			u32(static_cast<std::uint32_t>(v));
			u32(static_cast<std::uint32_t>(v >> 32));
		}
		// The conversion to unsigned keeps the two's-complement bits, so -1 goes out as FF FF FF
		// FF and the reader's i32() gives -1 again.
		void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
		void i16(int v) { u16(static_cast<std::uint16_t>(v)); }
		void flag(bool v) { u8(v ? 1 : 0); }
		// put_string takes p by reference, so the writer stands past the text afterwards.
		void text(const std::string& s) { put_string(p, s); }
	};

	// Little-endian reader that refuses to pass its end: once a read would,
	// every later read gives 0 and ok() stays false.
	class Payload_reader {
	public:
		// Null data or a length of zero or less makes an empty reader: its first read fails, and p
		// is not dereferenced.
		Payload_reader(const std::uint8_t* data, int length)
		    : p(data), left(length > 0 && data ? static_cast<std::size_t>(length) : 0) {}

		bool        ok() const { return good; }
		std::size_t remaining() const { return left; }
		// Fails the reader unless n more bytes are there.
		bool need(std::uint64_t n) {
			// A failure leaves p and left where they are. The 64-bit n lets a caller pass a
			// product such as count * record size without it wrapping first.
			if (good && n > left) {
				good = false;
			}
			return good;
		}

		// A failed reader gives 0 even where bytes remain: with 3 bytes left, u32() fails, and a
		// u8() after it gives 0 too.
		std::uint32_t u8() { return need(1) ? take(1) : 0; }
		std::uint32_t u16() { return need(2) ? take(2) : 0; }
		std::uint32_t u32() { return need(4) ? take(4) : 0; }
		std::uint64_t u64() {
			// The low half is read in a statement of its own, because the operands of | have no
			// fixed order and both calls move the reader. With 4 to 7 bytes left, the low half is
			// kept and the high half is 0.
			const std::uint64_t lo = u32();
			return lo | (static_cast<std::uint64_t>(u32()) << 32);
		}
		int          i32() { return static_cast<int>(u32()); }
		std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
		bool         flag() { return u8() != 0; }
		std::string  text() {
			 // If the length itself is cut off, n is 0, but need(0) still returns false because
			 // the reader has failed. Otherwise n is checked against the bytes left before the
			 // string is built, so a huge length allocates nothing.
			 const std::uint32_t n = u32();
			 if (!need(n)) {
				 return std::string();
            }
			 std::string s(reinterpret_cast<const char*>(p), n);
			 p += n;
			 left -= n;
			 return s;
		}

	private:
		// Takes n bytes, at most 4, low byte first; need(n) must have succeeded before. The cast
		// comes ahead of the shift because a byte of 0x80 or more moved up by 24 would overflow an
		// int.
		std::uint32_t take(int n) {
			std::uint32_t v = 0;
			for (int i = 0; i < n; i++) {
				v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
			}
			p += n;
			left -= static_cast<std::size_t>(n);
			return v;
		}

		// p and left move together: left is the number of bytes readable from p.
		const std::uint8_t* p;
		std::size_t         left;
		bool                good = true;
	};

	// A negative length is an encoder's refusal. It becomes -1 here and nothing reaches the link.
	int sent(Server_message_type type, const Payload_buffer& buf, int length) {
		return length < 0 ? -1 : send_server_message(type, buf.data(), length);
	}

	// Writes 8 bytes of handle, six 4-byte integers and the 4-byte text length, which is the 36 of
	// object_payload_base, then the name. The container message starts with the same fields, so a
	// change here alters both formats.
	void write_object_fields(Payload_writer& w, std::uint64_t handle, int tx, int ty, int tz,
	                         int shape, int frame, int quality, const std::string& name) {
		w.u64(handle);
		w.i32(tx);
		w.i32(ty);
		w.i32(tz);
		w.i32(shape);
		w.i32(frame);
		w.i32(quality);
		w.text(name);
	}

	// Mirrors write_object_fields step by step. It reports nothing itself; the callers ask the
	// reader once they have taken their own fields.
	void read_object_fields(Payload_reader& r, std::uint64_t& handle, int& tx, int& ty, int& tz,
	                        int& shape, int& frame, int& quality, std::string& name) {
		handle  = r.u64();
		tx      = r.i32();
		ty      = r.i32();
		tz      = r.i32();
		shape   = r.i32();
		frame   = r.i32();
		quality = r.i32();
		name    = r.text();
	}
} // namespace

int encode_audio_message(Payload_buffer& out, int kind, int number, int volume, bool repeat) {
	// Number and volume travel as their low 16 bits.
	out[0] = static_cast<std::uint8_t>(kind);
	// Low byte first, written by hand: number 300 is 0x012C and becomes 2C 01. The kind above
	// keeps its low 8 bits.
	out[1] = static_cast<std::uint8_t>(number & 0xff);
	out[2] = static_cast<std::uint8_t>((number >> 8) & 0xff);
	out[3] = static_cast<std::uint8_t>(volume & 0xff);
	out[4] = static_cast<std::uint8_t>((volume >> 8) & 0xff);
	out[5] = repeat ? 1 : 0;
	return 6;
}

// The size is settled before the writer exists, so a refusal leaves out untouched. A name of "abc"
// gives 36 + 3 = 39.
int encode_object_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                          int shape, int frame, int quality, const std::string& name) {
	const std::size_t total = object_payload_base + wire_length(name);
	if (!fits(total)) {
		return -1;
	}
	Payload_writer w{out.data()};
	write_object_fields(w, handle, tx, ty, tz, shape, frame, quality, name);
	return static_cast<int>(total);
}

// The type is a parameter because several message types share this payload.
int write_object_message(Server_message_type type, std::uint64_t handle, int tx, int ty, int tz,
                         int shape, int frame, int quality, const std::string& name) {
	Payload_buffer buf;
	return sent(type, buf,
	            encode_object_message(buf, handle, tx, ty, tz, shape, frame, quality, name));
}

bool read_object_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                         int& ty, int& tz, int& shape, int& frame, int& quality,
                         std::string& name) {
	Payload_reader r(data, length);
	read_object_fields(r, handle, tx, ty, tz, shape, frame, quality, name);
	// Bytes left over count as malformed too, so a name length smaller than the actual text is
	// rejected.
	return r.ok() && r.remaining() == 0;
}

int encode_container_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                             int shape, int frame, int quality, const std::string& name,
                             int resistance, bool invisible, bool okay_to_take) {
	// The base of 39 is the object's 36 plus one byte each for resistance and the two flags, which
	// follow the name.
	const std::size_t total = container_payload_base + wire_length(name);
	if (!fits(total)) {
		return -1;
	}
	Payload_writer w{out.data()};
	write_object_fields(w, handle, tx, ty, tz, shape, frame, quality, name);
	w.u8(resistance & 0xff);
	w.flag(invisible);
	w.flag(okay_to_take);
	return static_cast<int>(total);
}

int write_container_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame,
                            int quality, const std::string& name, int resistance, bool invisible,
                            bool okay_to_take) {
	Payload_buffer buf;
	return sent(Server_message_type::container, buf,
	            encode_container_message(buf, handle, tx, ty, tz, shape, frame, quality, name,
	                                     resistance, invisible, okay_to_take));
}

bool read_container_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                            int& ty, int& tz, int& shape, int& frame, int& quality,
                            std::string& name, int& resistance, bool& invisible,
                            bool& okay_to_take) {
	Payload_reader r(data, length);
	read_object_fields(r, handle, tx, ty, tz, shape, frame, quality, name);
	// The byte is not sign-extended, so the result lies in 0 to 255: a resistance sent as -1 comes
	// back as 255, and 300 as 44.
	resistance   = static_cast<int>(r.u8());
	invisible    = r.flag();
	okay_to_take = r.flag();
	return r.ok() && r.remaining() == 0;
}

int encode_barge_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                         int shape, int frame, int xtiles, int ytiles, int dir) {
	// No size check is needed for lack of a variable part: 8 bytes of handle and eight integers
	// make 40.
	Payload_writer w{out.data()};
	w.u64(handle);
	// The order of this list is the order on the wire; read_barge_message walks the same names
	// through pointers, so the two lists must change together.
	for (int v : {tx, ty, tz, shape, frame, xtiles, ytiles, dir}) {
		w.i32(v);
	}
	return barge_payload_size;
}

int write_barge_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame,
                        int xtiles, int ytiles, int dir) {
	Payload_buffer buf;
	return sent(Server_message_type::barge, buf,
	            encode_barge_message(buf, handle, tx, ty, tz, shape, frame, xtiles, ytiles, dir));
}

bool read_barge_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                        int& ty, int& tz, int& shape, int& frame, int& xtiles, int& ytiles,
                        int& dir) {
	Payload_reader r(data, length);
	handle = r.u64();
	for (int* v : {&tx, &ty, &tz, &shape, &frame, &xtiles, &ytiles, &dir}) {
		*v = r.i32();
	}
	return r.ok() && r.remaining() == 0;
}

int encode_egg_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz, int shape,
                       int frame, int kind, int criteria, int probability, int distance,
                       bool nocturnal, bool once, bool hatched, bool auto_reset, int data1,
                       int data2, int data3, const std::string& text) {
	// The base of 64 is 8 for the handle, 36 for nine integers, 4 for the flags, 12 for three data
	// values and 4 for the text length.
	const std::size_t total = egg_payload_base + wire_length(text);
	if (!fits(total)) {
		return -1;
	}
	Payload_writer w{out.data()};
	w.u64(handle);
	for (int v : {tx, ty, tz, shape, frame, kind, criteria, probability, distance}) {
		w.i32(v);
	}
	for (bool v : {nocturnal, once, hatched, auto_reset}) {
		w.flag(v);
	}
	for (int v : {data1, data2, data3}) {
		w.i32(v);
	}
	w.text(text);
	return static_cast<int>(total);
}

int write_egg_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int kind,
                      int criteria, int probability, int distance, bool nocturnal, bool once,
                      bool hatched, bool auto_reset, int data1, int data2, int data3,
                      const std::string& text) {
	Payload_buffer buf;
	return sent(Server_message_type::egg, buf,
	            encode_egg_message(buf, handle, tx, ty, tz, shape, frame, kind, criteria,
	                               probability, distance, nocturnal, once, hatched, auto_reset,
	                               data1, data2, data3, text));
}

bool read_egg_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx, int& ty,
                      int& tz, int& shape, int& frame, int& kind, int& criteria, int& probability,
                      int& distance, bool& nocturnal, bool& once, bool& hatched, bool& auto_reset,
                      int& data1, int& data2, int& data3, std::string& text) {
	Payload_reader r(data, length);
	handle = r.u64();
	for (int* v : {&tx, &ty, &tz, &shape, &frame, &kind, &criteria, &probability, &distance}) {
		*v = r.i32();
	}
	// A flag takes one byte, and any nonzero value reads as true.
	for (bool* v : {&nocturnal, &once, &hatched, &auto_reset}) {
		*v = r.flag();
	}
	for (int* v : {&data1, &data2, &data3}) {
		*v = r.i32();
	}
	text = r.text();
	return r.ok() && r.remaining() == 0;
}

int encode_npc_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz, int shape,
                       int frame, int face, const std::string& name, std::int16_t npc_number,
                       std::int16_t ident, int usecode, const std::string& usecode_name,
                       const int properties[12], std::int16_t attack_mode, std::int16_t alignment,
                       std::uint32_t oflags, std::uint32_t xflags, std::uint32_t type_flags,
                       std::int16_t schedule_count, const Npc_schedule* schedules) {
	// Refused before anything is measured, as the record loop below would read through the null
	// pointer.
	if (schedule_count > 0 && !schedules) {
		return -1;
	}
	// A count of zero or less adds no records. Two schedules, a two-letter name and an empty
	// usecode name give 114 + 2 + 0 + 32 = 148 bytes.
	const std::size_t records = schedule_count > 0 ? static_cast<std::size_t>(schedule_count) : 0;
	const std::size_t total   = npc_payload_base + wire_length(name) + wire_length(usecode_name) +
	                          npc_schedule_size * records;
	if (!fits(total)) {
		return -1;
	}
	Payload_writer w{out.data()};
	w.u64(handle);
	for (int v : {tx, ty, tz, shape, frame, face}) {
		w.i32(v);
	}
	w.text(name);
	w.i16(npc_number);
	w.i16(ident);
	w.i32(usecode);
	w.text(usecode_name);
	for (int i = 0; i < 12; i++) {
		// A null array is sent as twelve zeros, which keeps the fields after it at their places.
		w.i32(properties ? properties[i] : 0);
	}
	w.i16(attack_mode);
	w.i16(alignment);
	w.u32(oflags);
	w.u32(xflags);
	w.u32(type_flags);
	w.i16(schedule_count);
	// Two 16-bit and three 32-bit values make the 16 bytes of npc_schedule_size that the total
	// counted for each record.
	for (std::size_t i = 0; i < records; i++) {
		const Npc_schedule& s = schedules[i];
		w.u16(s.time);
		w.u16(s.type);
		w.i32(s.tx);
		w.i32(s.ty);
		w.i32(s.tz);
	}
	return static_cast<int>(total);
}

int write_npc_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int face,
                      const std::string& name, std::int16_t npc_number, std::int16_t ident,
                      int usecode, const std::string& usecode_name, const int properties[12],
                      std::int16_t attack_mode, std::int16_t alignment, std::uint32_t oflags,
                      std::uint32_t xflags, std::uint32_t type_flags, std::int16_t schedule_count,
                      const Npc_schedule* schedules) {
	Payload_buffer buf;
	return sent(Server_message_type::npc, buf,
	            encode_npc_message(buf, handle, tx, ty, tz, shape, frame, face, name, npc_number,
	                               ident, usecode, usecode_name, properties, attack_mode, alignment,
	                               oflags, xflags, type_flags, schedule_count, schedules));
}

bool read_npc_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx, int& ty,
                      int& tz, int& shape, int& frame, int& face, std::string& name,
                      std::int16_t& npc_number, std::int16_t& ident, int& usecode,
                      std::string& usecode_name, int properties[12], std::int16_t& attack_mode,
                      std::int16_t& alignment, std::uint32_t& oflags, std::uint32_t& xflags,
                      std::uint32_t& type_flags, std::vector<Npc_schedule>& schedules) {
	Payload_reader r(data, length);
	handle = r.u64();
	for (int* v : {&tx, &ty, &tz, &shape, &frame, &face}) {
		*v = r.i32();
	}
	name         = r.text();
	npc_number   = r.i16();
	ident        = r.i16();
	usecode      = r.i32();
	usecode_name = r.text();
	// The caller must supply room for twelve values; unlike the encoder, this side does not accept
	// null.
	for (int i = 0; i < 12; i++) {
		properties[i] = r.i32();
	}
	attack_mode     = r.i16();
	alignment       = r.i16();
	oflags          = r.u32();
	xflags          = r.u32();
	type_flags      = r.u32();
	const int count = r.i16();
	// Cleared before the check, so a failed read does not leave the caller's earlier schedules in
	// place.
	schedules.clear();
	// The space for all records is checked before the vector grows: a count of 3 needs 48 bytes.
	// If an earlier field failed, the count is 0 and need(0) returns false, so this also catches
	// faults further up.
	if (count < 0 || !r.need(static_cast<std::uint64_t>(count) * npc_schedule_size)) {
		return false;
	}
	schedules.resize(static_cast<std::size_t>(count));
	for (Npc_schedule& s : schedules) {
		s.time = static_cast<std::uint16_t>(r.u16());
		s.type = static_cast<std::uint16_t>(r.u16());
		s.tx   = r.i32();
		s.ty   = r.i32();
		s.tz   = r.i32();
	}
	return r.ok() && r.remaining() == 0;
}

int encode_info_message(Payload_buffer& out, int version, int edit_lift, int hide_lift,
                        bool map_editing, bool tile_grid, bool map_modified, int edit_mode) {
	// Three integers, three flags and one integer make the fixed 19 bytes.
	Payload_writer w{out.data()};
	w.i32(version);
	w.i32(edit_lift);
	w.i32(hide_lift);
	w.flag(map_editing);
	w.flag(tile_grid);
	w.flag(map_modified);
	w.i32(edit_mode);
	return info_payload_size;
}

int write_info_message(int version, int edit_lift, int hide_lift, bool map_editing, bool tile_grid,
                       bool map_modified, int edit_mode) {
	Payload_buffer buf;
	return sent(Server_message_type::info, buf,
	            encode_info_message(buf, version, edit_lift, hide_lift, map_editing, tile_grid,
	                                map_modified, edit_mode));
}

bool read_info_message(const std::uint8_t* data, int length, int& version, int& edit_lift,
                       int& hide_lift, bool& map_editing, bool& tile_grid, bool& map_modified,
                       int& edit_mode) {
	if (!data || length < info_payload_size) {
		return false;
	}
	// The reader gets the fixed size instead of length. Its reads use up exactly 19 bytes and
	// cannot fail, so the return value depends on length alone.
	Payload_reader r(data, info_payload_size);
	version      = r.i32();
	edit_lift    = r.i32();
	hide_lift    = r.i32();
	map_editing  = r.flag();
	tile_grid    = r.flag();
	map_modified = r.flag();
	edit_mode    = r.i32();
	return length == info_payload_size;
}

void read_select_status(const std::uint8_t* data, int length, bool& has_selection,
                        bool& clipboard_full) {
	// The length test stands before the index, so a null or empty payload gives false for both
	// flags and a one-byte payload fills the first.
	has_selection  = data && length >= 1 && data[0] != 0;
	clipboard_full = data && length >= 2 && data[1] != 0;
}

bool read_play_audio_text(const std::uint8_t* data, int length, std::string& text) {
	if (!data || length < 2 || data[0] != 0) {
		return false;
	}
	const auto* begin = reinterpret_cast<const char*>(data + 1);
	// The search covers the length - 1 bytes after the leading 0. The bytes 00 'h' 'i' 00 give
	// "hi", and 00 00 gives an empty text with a true result.
	const auto* nul   = static_cast<const char*>(std::memchr(begin, 0, length - 1));
	text.assign(begin, nul ? nul : begin + (length - 1));
	return true;
}

// Five integers fill the 20-byte array, which is returned by value; sending it is left to the
// caller.
View_pos_payload encode_view_pos_message(int x, int y, int w, int h, int extra) {
	View_pos_payload out{};
	Payload_writer   wr{out.data()};
	for (int v : {x, y, w, h, extra}) {
		wr.i32(v);
	}
	return out;
}

bool read_view_pos_message(const std::uint8_t* data, int length, int& x, int& y, int& w, int& h) {
	if (!data || length < view_pos_report_size) {
		return false;
	}
	// Four values are taken and the rest is ignored, so a 20-byte payload with the fifth value is
	// accepted as well.
	Payload_reader r(data, length);
	x = r.i32();
	y = r.i32();
	w = r.i32();
	h = r.i32();
	return true;
}

void put_string(std::uint8_t*& cursor, const std::string& s) {
	const std::size_t n = wire_length(s);
	// The writer works on a copy of the cursor, and the caller's cursor is moved in one step at
	// the end. "hi" becomes 02 00 00 00 68 69.
	Payload_writer    w{cursor};
	w.u32(static_cast<std::uint32_t>(n));
	std::memcpy(w.p, s.data(), n);
	cursor = w.p + n;
}

bool get_string(const std::uint8_t*& cursor, const std::uint8_t* end, std::string& s) {
	if (!cursor || !end || end - cursor < 4) {
		return false;
	}
	// The top byte is cast before its shift, as it could overflow an int; the lower three cannot.
	const std::uint32_t n = cursor[0] | (cursor[1] << 8) | (cursor[2] << 16) |
	                        (static_cast<std::uint32_t>(cursor[3]) << 24);
	// Compares n with the space left instead of forming cursor + 4 + n, which might point past the
	// buffer. The check above ensures that the difference is not negative.
	if (n > static_cast<std::size_t>(end - cursor - 4)) {
		return false;
	}
	s.assign(reinterpret_cast<const char*>(cursor + 4), n);
	cursor += 4 + n;
	return true;
}
