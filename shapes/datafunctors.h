// The functors of the section readers and writers (shapes/datafile.h).
// Every functor is a stateless object; Info is the map's value type
// (Shape_info, or Gump_info for gump information).
//
//   ID reader:      int (std::istream& in, int index, int version, bool binary)
//   data functor:   void (std::istream& in, int version, bool patch, Zorel_Game, Info&);
//                   one that reads binary records also has
//                   static std::size_t record_size(int version), the bytes of a
//                   whole record with its shape number
//   patch functor:  the same signature, run after the data functor
//   writer functor: bool test(const Info&) and
//                   void write(std::ostream& out, int key, Zorel_Game, Info&)
//
// Text values follow shapes/shapeinf/textfields.h: a missing value leaves
// the stream at its end or failed, so every later value of the line is
// missing too. Part records and list elements read and write themselves;
// a part whose read takes an IDataSource is a binary record, reached
// through a data source over the same stream.
#ifndef ZOREL_SHAPES_DATAFUNCTORS_H
#define ZOREL_SHAPES_DATAFUNCTORS_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "files/databuf.h"
#include "gamemgr/zorel_game.h"
#include "shapes/shapeinf/baseinf.h"
#include "shapes/shapeinf/textfields.h"
#include "shapes/vgafile.h"

namespace datafile_detail {
	// Whether Part is a binary record (its read takes a data source).
	template <class Part, class = void> struct is_binary_record : std::false_type {};
	template <class Part>
	struct is_binary_record<Part, std::void_t<decltype(std::declval<Part&>().read(
	                                      std::declval<IDataSource&>(), 0, NO_GAME))>>
	    : std::true_type {};

	template <class Part>
	bool read_record(Part& part, std::istream& in, int version, Zorel_Game game) {
		if constexpr (is_binary_record<Part>::value) {
			IStreamDataSource ds(&in);
			return part.read(ds, version, game);
		} else {
			return part.read(in, version, game);
		}
	}

	template <class Part>
	void write_record(const Part& part, std::ostream& out, int key, Zorel_Game game) {
		if constexpr (is_binary_record<Part>::value) {
			OStreamDataSource ds(&out);
			part.write(ds, key, game);
		} else {
			part.write(out, key, game);
		}
	}

	template <class Part> void write_deletion(std::ostream& out, int key) {
		if constexpr (is_binary_record<Part>::value) {
			OStreamDataSource ds(&out);
			write_binary_deletion(ds, key, Part::entry_size);
		} else {
			write_text_deletion(out, key);
		}
	}

	// A little-endian u16 of the stream; bytes past its end read as 0xFF.
	inline int read_u16(std::istream& in) {
		unsigned char b[2] = {0xff, 0xff};
		in.read(reinterpret_cast<char*>(b), 2);
		return b[0] | (b[1] << 8);
	}
	inline void write_u16(std::ostream& out, int v) {
		out.put(static_cast<char>(v & 0xff));
		out.put(static_cast<char>((v >> 8) & 0xff));
	}

	// The ready.dat spot tables: read, spot s gives ready type, alternative
	// 1 and 2 (-1: left as it is); written, ready type t gives the byte.
	struct Ready_spot {
		int type, alt1, alt2;
	};
	inline const Ready_spot& ready_spot(bool black_gate, int spot) {
		static const Ready_spot bg[24] = {
		        {1, -1, -1},  {3, 8, 2},    {8, -1, -1},  {2, -1, -1},  {20, -1, -1}, {9, -1, -1},
		        {4, 7, -1},   {7, -1, -1},  {11, -1, -1}, {0, -1, -1},  {5, -1, -1},  {6, -1, -1},
		        {17, -1, -1}, {15, -1, -1}, {16, -1, -1}, {22, -1, -1}, {14, -1, -1}, {13, -1, -1},
		        {3, 8, 2},    {12, -1, -1}, {18, 12, -1}, {19, -1, -1}, {10, -1, -1}, {21, -1, -1}};
		static const Ready_spot other[24] = {
		        {8, -1, -1},  {3, 8, 2},    {15, -1, -1}, {10, -1, -1}, {0, -1, -1},
		        {16, -1, -1}, {17, -1, -1}, {7, -1, -1},  {4, 7, -1},   {14, -1, -1},
		        {11, -1, -1}, {2, -1, -1},  {9, -1, -1},  {6, -1, -1},  {5, -1, -1},
		        {1, -1, -1},  {13, -1, -1}, {12, -1, -1}, {22, -1, -1}, {255, -1, -1},
		        {18, 12, -1}, {19, -1, -1}, {20, -1, -1}, {21, -1, -1}};
		return (black_gate ? bg : other)[spot];
	}
	inline int ready_byte(bool black_gate, int type) {
		static const std::uint8_t bg[23] = {72,  0,   24,  8,   48,  80, 88,  56,  16, 40,  176, 64,
		                                    152, 136, 128, 104, 112, 96, 160, 168, 32, 184, 120};
		static const std::uint8_t other[23] = {32, 120, 88,  8,   64,  112, 104, 56,
		                                       0,  96,  24,  80,  136, 128, 72,  16,
		                                       40, 48,  160, 168, 176, 184, 144};
		return type > 22 ? 248 : (black_gate ? bg : other)[type];
	}

	// ":" key "/", or ":" alone for a negative key.
	inline void write_scalar_key(std::ostream& out, int key) {
		if (key >= 0) {
			write_line_key(out, key);
		} else {
			out << ':';
		}
	}
} // namespace datafile_detail

// --- ID readers -------------------------------------------------------------

// Binary: a little-endian u16. Text: an int, then everything up to and
// including the next "/"; 0 when the line has ended or holds no number.
struct ID_reader_functor {
	int operator()(std::istream& in, int /*index*/, int /*version*/, bool binary) const {
		if (binary) {
			unsigned char b[2] = {0, 0};
			in.read(reinterpret_cast<char*>(b), 2);
			return b[0] | (b[1] << 8);
		}
		int key = 0;
		next_int_field(in, key);
		return key;
	}
};

// bodyshapes: the entry's index in files of version 1, else as the text
// form of ID_reader_functor. No binary form.
struct Body_ID_reader {
	int operator()(std::istream& in, int index, int version, bool) const {
		return version == 1 ? index : ID_reader_functor()(in, index, version, false);
	}
};

// paperdoll characters: a "%" name is looked up as a usecode function
// (a negative answer, which the editor always gives, skips the entry);
// otherwise as the text form of ID_reader_functor. No binary form.
struct Paperdoll_npc_ID_reader {
	int operator()(std::istream& in, int index, int version, bool) const {
		if (in.peek() == '%') {
			std::string name;
			read_string_field(in, name);
			const int fn = find_usecode_function(name.c_str());
			return fn < 0 ? -1 : fn;
		}
		return ID_reader_functor()(in, index, version, false);
	}
};

// --- Patch functors ---------------------------------------------------------

struct Null_functor {
	template <class Info> void operator()(std::istream&, int, bool, Zorel_Game, Info&) const {}
};

// A line of the patch copy sets bit in patch_items.
template <std::uint32_t bit, class Info> struct Patch_flags_functor {
	void operator()(std::istream&, int, bool patch, Zorel_Game, Info& entry) const {
		if (patch) {
			entry.patch_items |= bit;
		}
	}
};

// The same for the actor flags (data-item bit 8).
struct Actor_flags_functor {
	template <class Info>
	void operator()(std::istream&, int, bool patch, Zorel_Game, Info& entry) const {
		if (patch) {
			entry.patch_items |= 8u;
		}
	}
};

// paperdoll characters of version 1 and 2: a trailing container gump
// (-1 when missing) that also sets the gump font to -1, unless both
// already hold it, and marks the container gump edited.
struct Paperdoll_npc_functor {
	template <class Info>
	void operator()(std::istream& in, int version, bool, Zorel_Game, Info& entry) const {
		if (version >= 3) {
			return;
		}
		const int          gump = read_int_field(in, -1);
		const std::int16_t g16  = static_cast<std::int16_t>(gump);
		if (entry.gump_shape == g16 && entry.gump_font == g16) {
			return;
		}
		entry.gump_shape = g16;
		entry.gump_font  = -1;
		entry.edited_items |= 2u;
	}
};

// --- Data functors ----------------------------------------------------------

// One optional part record per entry. A deletion record drops the entry's
// part; without a part to drop it is stored as an invalid part, so that it
// is written back. A static record sets part_bit in static_parts.
template <class Part, class Info, std::unique_ptr<Part> Info::*member, std::uint32_t part_bit>
struct Class_reader_functor {
	// The bytes of a whole binary record, its shape number included.
	static std::size_t record_size(int /*version*/) {
		if constexpr (datafile_detail::is_binary_record<Part>::value) {
			return Part::entry_size;
		} else {
			return 0;
		}
	}
	void operator()(std::istream& in, int version, bool patch, Zorel_Game game, Info& entry) const {
		auto part = std::make_unique<Part>(patch ? from_patch_flag : 0u);
		if (!datafile_detail::read_record(*part, in, version, game)) {
			return;
		}
		std::unique_ptr<Part>& slot = entry.*member;
		if (part->is_invalid() && slot) {
			slot.reset();
			return;
		}
		if (!patch) {
			entry.static_parts |= part_bit;
		}
		slot = std::move(part);
	}
};

// A sorted list of elements per entry, merged by key through add.
template <class Element, class Info, void (Info::*add)(const Element&)>
struct Vector_reader_functor {
	void operator()(std::istream& in, int version, bool patch, Zorel_Game game, Info& entry) const {
		Element element(patch ? from_patch_flag : in_static_flag);
		element.read(in, version, game);
		(entry.*add)(element);
	}
};

// Bit n of member: set by a missing or non-zero value, cleared by 0.
template <class T, class Info, T Info::*member, int n> struct Bit_text_reader_functor {
	void operator()(std::istream& in, int, bool, Zorel_Game, Info& entry) const {
		int        v    = 1;
		const bool have = next_int_field(in, v);
		const T    mask = static_cast<T>(T(1) << n);
		if (!have || v != 0) {
			entry.*member = static_cast<T>(entry.*member | mask);
		} else {
			entry.*member = static_cast<T>(entry.*member & ~mask);
		}
	}
};

// One scalar, 0 when missing, cut to the member's width.
template <class T, class Info, T Info::*member> struct Text_reader_functor {
	void operator()(std::istream& in, int, bool, Zorel_Game, Info& entry) const {
		entry.*member = static_cast<T>(read_int_field(in, 0));
	}
};

// Eight flags, bit 0 first; flags after the last value given are 0.
template <class T, class Info, T Info::*member> struct Bit_field_text_reader_functor {
	void operator()(std::istream& in, int, bool, Zorel_Game, Info& entry) const {
		unsigned bits = 0;
		for (int i = 0; i < 8 && in.good(); i++) {
			int v = 0;
			if (next_int_field(in, v) && v != 0) {
				bits |= 1u << i;
			}
		}
		entry.*member = static_cast<T>(bits);
	}
};

// Two bytes, each 255 when missing.
template <class T, class Info, T Info::*member1, T Info::*member2> struct Text_pair_reader_functor {
	void operator()(std::istream& in, int, bool, Zorel_Game, Info& entry) const {
		const int first  = read_int_field(in, 255);
		const int second = read_int_field(in, 255);
		entry.*member1   = static_cast<T>(first & 0xff);
		entry.*member2   = static_cast<T>(second & 0xff);
	}
};

// container.dat: gump_shape, and gump_font from version 2 on (-1 before).
struct Gump_reader_functor {
	static std::size_t record_size(int version) { return version >= 2 ? 6 : 4; }
	template <class Info>
	void operator()(std::istream& in, int version, bool, Zorel_Game, Info& entry) const {
		entry.gump_shape = static_cast<std::int16_t>(datafile_detail::read_u16(in));
		entry.gump_font =
		        static_cast<std::int16_t>(version >= 2 ? datafile_detail::read_u16(in) : -1);
	}
};

// One byte into member, then skip bytes passed over.
template <class T, class Info, T Info::*member, int skip> struct Binary_reader_functor {
	static std::size_t record_size(int /*version*/) { return 2 + 1 + skip; }
	void operator()(std::istream& in, int, bool, Zorel_Game, Info& entry) const {
		const int b   = in.get();
		entry.*member = static_cast<T>(b == std::char_traits<char>::eof() ? 0xff : b);
		in.ignore(skip);
	}
};

// ready.dat, after the raw byte was stored in ready_type: bit 0 is the
// spell flag, bits 3-7 the old spot, translated by the game's table (a
// byte of 192 or more: 255). A patch record sets the ready-type item bit.
struct Ready_type_functor {
	template <class Info>
	void operator()(std::istream&, int, bool patch, Zorel_Game game, Info& entry) const {
		const int byte = entry.ready_type;
		entry.spell    = byte & 1;
		if (byte >= 192) {
			entry.ready_type = 255;
		} else {
			const auto& spot = datafile_detail::ready_spot(game == BLACK_GATE, byte >> 3);
			entry.ready_type = static_cast<std::uint8_t>(spot.type);
			if (spot.alt1 >= 0) {
				entry.alt_ready1 = static_cast<std::uint8_t>(spot.alt1);
			}
			if (spot.alt2 >= 0) {
				entry.alt_ready2 = static_cast<std::uint8_t>(spot.alt2);
			}
		}
		if (patch) {
			entry.patch_items |= 1u;
		}
	}
};

// --- Writer functors --------------------------------------------------------

// A part that was edited or read from the patch copy is written whole; a
// static part that is gone is written as its deletion record.
template <class Part, class Info, std::unique_ptr<Part> Info::*member, std::uint32_t part_bit>
struct Class_writer_functor {
	bool test(const Info& entry) const {
		const Part* part = (entry.*member).get();
		return part ? (part->get_flags() & (edited_flag | from_patch_flag)) != 0
		            : (entry.static_parts & part_bit) != 0;
	}
	void write(std::ostream& out, int key, Zorel_Game game, Info& entry) const {
		if (const Part* part = (entry.*member).get()) {
			datafile_detail::write_record(*part, out, key, game);
		} else {
			datafile_detail::write_deletion<Part>(out, key);
		}
	}
};

// The whole list (its patch, edited and deleted static elements) once one
// element must be written.
template <class Element, class Info, std::vector<Element> Info::*member>
struct Vector_writer_functor {
	bool test(const Info& entry) const {
		for (const Element& e : entry.*member) {
			if (e.need_write()) {
				return true;
			}
		}
		return false;
	}
	void write(std::ostream& out, int key, Zorel_Game game, Info& entry) const {
		for (const Element& e : entry.*member) {
			if (e.need_write()) {
				e.write(out, key, game);
			}
		}
	}
};

// The scalar writers: an entry is written when bit is set in edited_items
// or patch_items.
template <std::uint32_t bit, class Info> struct Scalar_writer_test {
	bool test(const Info& entry) const {
		return ((entry.edited_items | entry.patch_items) & bit) != 0;
	}
};

// ":" key "/" then bit n of member as 0 or 1.
template <std::uint32_t bit, class T, class Info, T Info::*member, int n>
struct Bit_text_writer_functor : Scalar_writer_test<bit, Info> {
	void write(std::ostream& out, int key, Zorel_Game, Info& entry) const {
		datafile_detail::write_scalar_key(out, key);
		write_int_field(out, (static_cast<unsigned>(entry.*member) >> n) & 1u, true);
	}
};

// ":" key "/" then the member in decimal (signed members sign-extended).
template <std::uint32_t bit, class T, class Info, T Info::*member>
struct Text_writer_functor : Scalar_writer_test<bit, Info> {
	void write(std::ostream& out, int key, Zorel_Game, Info& entry) const {
		datafile_detail::write_scalar_key(out, key);
		write_int_field(out, static_cast<int>(entry.*member), true);
	}
};

// ":" key "/" then the eight bits of member, bit 0 first.
template <std::uint32_t bit, class T, class Info, T Info::*member>
struct Bit_field_text_writer_functor : Scalar_writer_test<bit, Info> {
	void write(std::ostream& out, int key, Zorel_Game, Info& entry) const {
		datafile_detail::write_scalar_key(out, key);
		const unsigned bits = static_cast<unsigned>(entry.*member);
		for (int i = 0; i < 8; i++) {
			write_int_field(out, (bits >> i) & 1u, i == 7);
		}
	}
};

// ":" key "/" member1 "/" member2, both unsigned.
template <std::uint32_t bit, class T, class Info, T Info::*member1, T Info::*member2>
struct Text_pair_writer_functor : Scalar_writer_test<bit, Info> {
	void write(std::ostream& out, int key, Zorel_Game, Info& entry) const {
		datafile_detail::write_scalar_key(out, key);
		write_int_field(out, static_cast<int>(static_cast<std::uint8_t>(entry.*member1)), false);
		write_int_field(out, static_cast<int>(static_cast<std::uint8_t>(entry.*member2)), true);
	}
};

// Binary: the shape as u16, then member1 and member2 as 16-bit values.
template <std::uint32_t bit, class T, class Info, T Info::*member1, T Info::*member2>
struct Binary_pair_writer_functor : Scalar_writer_test<bit, Info> {
	void write(std::ostream& out, int key, Zorel_Game, Info& entry) const {
		datafile_detail::write_u16(out, key);
		datafile_detail::write_u16(out, entry.*member1);
		datafile_detail::write_u16(out, entry.*member2);
	}
};

// ready.dat: the shape as u16, the ready byte of the game's table OR the
// spell flag, six zero bytes.
template <class Info> struct Readytype_writer_functor : Scalar_writer_test<1u, Info> {
	void write(std::ostream& out, int key, Zorel_Game game, Info& entry) const {
		datafile_detail::write_u16(out, key);
		out.put(static_cast<char>(
		        datafile_detail::ready_byte(game == BLACK_GATE, entry.ready_type) |
		        (entry.spell ? 1 : 0)));
		for (int i = 0; i < 6; i++) {
			out.put('\0');
		}
	}
};

#endif
