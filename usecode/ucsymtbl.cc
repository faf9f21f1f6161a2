/*
 * Reads and writes the symbol table as little-endian binary data. After is_symbol_table has
 * consumed the magic words, read_scope takes the symbols one by one and hands each class to
 * read_class, which calls read_scope again for the members. A fault at any depth returns false
 * through all the callers, leaving the symbols already added in place. The write methods produce
 * the same layout field by field, so a change to one side needs the same change on the other.
 */
#include "usecode/ucsymtbl.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

namespace {
	// Name NUL, kind and value: the smallest symbol a file can hold.
	constexpr std::streamoff min_symbol_size = 1 + 2 + 4;

	// The bytes 01 09 give 0x901. The result is 0 to 65535, never negative, and v is left alone on
	// failure.
	bool read_u16(std::istream& in, int& v) {
		unsigned char b[2];
		if (!in.read(reinterpret_cast<char*>(b), 2)) {
			return false;
		}
		v = b[0] | (b[1] << 8);
		return true;
	}

	bool read_i32(std::istream& in, int& v) {
		unsigned char b[4];
		if (!in.read(reinterpret_cast<char*>(b), 4)) {
			return false;
		}
		// The top byte is shifted as unsigned because it may reach the sign bit of an int; the
		// bytes FF FF FF FF give -1.
		v = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
		                              (static_cast<std::uint32_t>(b[3]) << 24));
		return true;
	}

	// Only the low 16 bits reach the file: 0x12345 is written as 45 23.
	void write_u16(std::ostream& out, int v) {
		const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
		out.write(b, 2);
	}

	void write_i32(std::ostream& out, int v) {
		const auto u    = static_cast<std::uint32_t>(v);
		const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
		                   static_cast<char>((u >> 16) & 0xff), static_cast<char>(u >> 24)};
		out.write(b, 4);
	}

	// The name up to its NUL; false past max_name bytes or at the end.
	bool read_name(std::istream& in, std::string& name) {
		name.clear();
		for (;;) {
			const int c = in.get();
			if (c == std::char_traits<char>::eof()) {
				return false;
			}
			if (c == 0) {
				return true;
			}
			// Tested after the NUL, so a name of exactly 255 bytes is accepted and a 256th byte
			// ends the reading.
			if (name.size() == Usecode_scope_symbol::max_name) {
				return false;
			}
			name.push_back(static_cast<char>(c));
		}
	}

	// Bytes between the position and the end; 0 when the stream cannot
	// tell, so that nothing is reserved on its word.
	std::streamoff bytes_left(std::istream& in) {
		const std::streampos pos = in.tellg();
		if (pos < 0 || !in.seekg(0, std::ios::end)) {
			// Without this the failed state would make every later read fail too.
			in.clear();
			return 0;
		}
		const std::streampos end = in.tellg();
		in.seekg(pos);
		return end > pos ? end - pos : 0;
	}
} // namespace

void Usecode_scope_symbol::add_sym(std::unique_ptr<Usecode_symbol> sym) {
	// Goes by the object's type, not its kind, since a plain symbol may carry the class kind and
	// has no members to point to.
	if (auto* cls = dynamic_cast<Usecode_class_symbol*>(sym.get())) {
		classes.push_back(cls);
	} else if (sym->get_kind() == shape_function) {
		shape_functions[sym->get_extra()] = sym->get_val();
	}
	// Has to come last, as the move empties sym. The pointer in classes stays good: the object
	// itself does not move, even when the vector grows.
	symbols.push_back(std::move(sym));
}

bool Usecode_scope_symbol::read_scope(std::istream& in, int depth) {
	int count  = 0;
	int unused = 0;
	// The depth is tested before anything is read, which bounds the recursion on nested classes.
	// The second word is read only to step over it.
	if (depth > max_depth || !read_i32(in, count) || !read_i32(in, unused) || count < 0) {
		return false;
	}
	// A damaged count must not reserve more than the stream can hold.
	const auto room = static_cast<std::size_t>(bytes_left(in) / min_symbol_size);
	// With a count of 1000000 but 70 bytes left, room is made for 10 symbols; the loop still
	// follows the count and stops when a read fails.
	symbols.reserve(symbols.size() + std::min(static_cast<std::size_t>(count), room));
	std::string name;
	for (int i = 0; i < count; i++) {
		int kind  = 0;
		int value = 0;
		if (!read_name(in, name) || !read_u16(in, kind) || !read_i32(in, value)) {
			return false;
		}
		// Only this kind has a fourth field, the shape, after its value.
		if (kind == shape_function) {
			int shape = 0;
			if (!read_i32(in, shape)) {
				return false;
			}
			add_sym(std::make_unique<Usecode_symbol>(name, kind, value, shape));
		} else if (kind == class_symbol) {
			// A class's number is its place among the scope's classes.
			if (value < 0 || static_cast<std::size_t>(value) != classes.size()) {
				return false;
			}
			auto  owned = std::make_unique<Usecode_class_symbol>(name, value);
			auto* cls   = owned.get();
			// The class is added before its body is read, so a class cut short stays in the table
			// with the members read so far. cls is taken beforehand because owned is null after
			// the move.
			add_sym(std::move(owned));
			if (!cls->read_class(in, depth + 1)) {
				return false;
			}
		} else {
			add_sym(std::make_unique<Usecode_symbol>(name, kind, value));
		}
	}
	return true;
}

bool Usecode_class_symbol::read_class(std::istream& in, int depth) {
	int count = 0;
	if (!read_scope(in, depth) || !read_u16(in, count)) {
		return false;
	}
	// The count comes from 16 bits, so it cannot be negative and the list ends at 65535 entries at
	// most.
	for (int i = 0; i < count; i++) {
		int method = 0;
		if (!read_u16(in, method)) {
			return false;
		}
		methods.push_back(method);
	}
	return read_u16(in, num_vars);
}

void Usecode_scope_symbol::write(std::ostream& out) const {
	write_i32(out, static_cast<int>(symbols.size()));
	write_i32(out, 0);
	for (const auto& sym : symbols) {
		// The extra byte is the string's own NUL, which read_name looks for.
		out.write(sym->get_name().c_str(),
		          static_cast<std::streamsize>(sym->get_name().size() + 1));
		write_u16(out, sym->get_kind());
		write_i32(out, sym->get_val());
		if (sym->get_kind() == shape_function) {
			write_i32(out, sym->get_extra());
		} else if (const auto* cls = dynamic_cast<const Usecode_class_symbol*>(sym.get())) {
			cls->write(out);
		} else if (sym->get_kind() == class_symbol) {
			// A plain symbol of the class kind: an empty member part, so
			// that the layout stays readable.
			Usecode_class_symbol("", 0).write(out);
		}
	}
}

void Usecode_class_symbol::write(std::ostream& out) const {
	// The qualified name picks the base version; a plain write(out) would call this method again
	// without end.
	Usecode_scope_symbol::write(out);
	write_u16(out, static_cast<int>(methods.size()));
	for (const int method : methods) {
		write_u16(out, method);
	}
	write_u16(out, num_vars);
}

bool Usecode_symbol_table::is_symbol_table(std::istream& in) {
	int first  = 0;
	int second = 0;
	// Compared as unsigned because read_i32 returns the first magic word as -1. A stream shorter
	// than eight bytes fails here and is rewound like any other mismatch.
	if (read_i32(in, first) && read_i32(in, second) && static_cast<unsigned>(first) == magic0 &&
	    static_cast<unsigned>(second) == magic1) {
		return true;
	}
	// Clearing comes first, since seekg does not move a stream whose fail bit is set.
	in.clear();
	in.seekg(0);
	return false;
}

// read does not expect the magic words, so a table written here has to pass through
// is_symbol_table before read.
void Usecode_symbol_table::write(std::ostream& out) const {
	write_i32(out, static_cast<int>(magic0));
	write_i32(out, static_cast<int>(magic1));
	Usecode_scope_symbol::write(out);
}
