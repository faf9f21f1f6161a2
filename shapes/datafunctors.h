// The functors of the section readers and writers (shapes/datafile.h).
// Every functor is a stateless object; Info is the map's value type
// (Shape_info, or Gump_info for gump information).
//
//   ID reader:      int (std::istream& in, int index, int version, bool binary)
//   data functor:   void (std::istream& in, int version, bool patch, Zorel_Game, Info&)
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

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#include "files/databuf.h"
#include "gamemgr/zorel_game.h"
#include "shapes/shapeinf/baseinf.h"
#include "shapes/shapeinf/textfields.h"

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

// --- Data functors ----------------------------------------------------------

// One optional part record per entry. A deletion record drops the entry's
// part; without a part to drop it is stored as an invalid part, so that it
// is written back. A static record sets part_bit in static_parts.
template <class Part, class Info, std::unique_ptr<Part> Info::*member, std::uint32_t part_bit>
struct Class_reader_functor {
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

#endif
