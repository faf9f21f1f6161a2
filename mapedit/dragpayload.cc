/*
 * Writes and reads the text payloads of drags: a head naming the kind of thing dragged, followed
 * by numbers that each have a '.' in front. Uri_writer fills a caller's buffer and gives either
 * the full text or an empty one, while Uri_reader takes the numbers back out of text that needs no
 * terminator. The decode functions look only at the numbers and tell how many values or members
 * they read. The accept functions first check the drop's type, format and head, then decode, and
 * return nothing for a drop that isn't theirs.
 */
#include "mapedit/dragpayload.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace {
	constexpr std::string_view uri_scheme = "file://";

	// An unknown kind gives an empty name, which the target tests below check for.
	std::string_view target_name(Drag_target_info kind) {
		switch (kind) {
		case U7_TARGET_SHAPEID:
			return U7_TARGET_SHAPENAME;
		case U7_TARGET_CHUNKID:
			return U7_TARGET_CHUNKNAME;
		case U7_TARGET_COMBOID:
			return U7_TARGET_COMBONAME;
		case U7_TARGET_NPCID:
			return U7_TARGET_NPCNAME;
		}
		return {};
	}

	// Appends to a caller's buffer of a fixed size. A text that does not fit
	// is not written at all: a cut payload would name other numbers.
	class Uri_writer {
	public:
		Uri_writer(char* buf, std::size_t size) : buf(buf), size(size) {}

		void text(std::string_view s) {
			// The comparison keeps one byte for the terminator: with size 10 and 6 characters
			// written, 3 more fit and 4 don't. After one failure nothing more is added, even a
			// shorter text that would fit.
			if (!fits || len + s.size() >= size) {
				fits = false;
				return;
			}
			std::memcpy(buf + len, s.data(), s.size());
			len += s.size();
		}
		void number(int v) {
			// digits10 is one less than the digits the largest int can have, so the 3 extra places
			// cover that digit and a sign, with one to spare. For a 32-bit int that is 12 places,
			// and "-2147483648" takes 11.
			char tmp[std::numeric_limits<int>::digits10 + 3];
			auto res = std::to_chars(tmp, tmp + sizeof(tmp), v);
			text(std::string_view(tmp, static_cast<std::size_t>(res.ptr - tmp)));
		}
		// The head "file:///<name>".
		void head(Drag_target_info kind) {
			text(uri_scheme);
			text("/");
			text(target_name(kind));
		}
		void dotted(int v) {
			text(".");
			number(v);
		}
		// Lets the text grow into a larger buffer (a combo's members after
		// its head, which has its own bound).
		void extend(std::size_t new_size) {
			if (new_size > size)
				size = new_size;
		}
		void fail() { fits = false; }
		bool ok() const { return fits; }
		// Terminates the text; an empty text when something did not fit.
		int finish() {
			// With no room even for the terminator, the buffer is not touched.
			if (size == 0)
				return 0;
			if (!fits)
				len = 0;
			buf[len] = '\0';
			return static_cast<int>(len);
		}

	private:
		char*       buf;
		std::size_t size;
		std::size_t len  = 0;
		bool        fits = true;
	};

	// Compares characters directly, so the result depends neither on the locale nor on the sign of
	// char.
	bool is_blank(char c) {
		return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
	}

	// Reads ".<number>" groups from a text of known length.
	class Uri_reader {
	public:
		// Positioned at the first '.' of the text (at its end when none).
		explicit Uri_reader(std::string_view text) : text(text), pos(text.find('.')) {
			if (pos == std::string_view::npos)
				pos = text.size();
		}

		// One '.' and a signed decimal number (blanks before the number
		// are skipped, as the payload's readers always did). False, with
		// the position and *out unchanged, when there is none or it does
		// not fit an int.
		bool dotted(int* out) {
			// Works on a copy of the position, so a group that fails halfway is not consumed.
			std::size_t p = pos;
			if (p >= text.size() || text[p] != '.')
				return false;
			++p;
			while (p < text.size() && is_blank(text[p]))
				++p;
			bool negative = false;
			if (p < text.size() && (text[p] == '-' || text[p] == '+'))
				negative = text[p++] == '-';
			const std::size_t   digits = p;
			long long           value  = 0;
			// One more than the largest int, which is the size of the smallest one. With 32 bits
			// "-2147483648" is taken and "2147483648" refused. Testing after each digit stops a
			// long row of digits before value itself can overflow.
			constexpr long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
			while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
				value = value * 10 + (text[p++] - '0');
				if (value > limit)
					return false;
			}
			if (p == digits || (!negative && value == limit))
				return false;
			*out = static_cast<int>(negative ? -value : value);
			pos  = p;
			return true;
		}
		std::size_t remaining() const { return text.size() - pos; }

	private:
		std::string_view text;
		std::size_t      pos;
	};

	// Reads up to n values into out[0..n-1] in turn; returns how many.
	int read_values(Uri_reader& in, int* const* out, int n) {
		int read = 0;
		while (read < n && in.dotted(out[read]))
			++read;
		return read;
	}

	bool is_drag_uri(std::string_view text, Drag_target_info kind) {
		// "file:///<name>." or its short form "/<name>.".
		if (text.substr(0, uri_scheme.size()) == uri_scheme)
			text.remove_prefix(uri_scheme.size());
		const std::string_view name = target_name(kind);
		// The length is tested first so that the later indexing stays inside the text; the 2
		// stands for the '/' before the name and the '.' after it.
		return text.size() >= name.size() + 2 && text[0] == '/' &&
		       text.substr(1, name.size()) == name && text[name.size() + 1] == '.';
	}

	// The payload text of a drop on a target of kind, or nothing.
	std::optional<std::string_view> drop_text(Drag_target_info kind, const Drop_data& drop) {
		if (!is_drag_target_name(kind, drop.type_name) || drop.format != 8 ||
		    drop.data == nullptr || drop.length <= 0)
			return std::nullopt;
		std::string_view text(reinterpret_cast<const char*>(drop.data),
		                      static_cast<std::size_t>(drop.length));
		if (!is_drag_uri(text, kind))
			return std::nullopt;
		return text;
	}

	// Takes the first number and ignores any text after it, so ".5.9" gives 5.
	std::optional<int> accept_number_drop(Drag_target_info kind, const Drop_data& drop) {
		auto text = drop_text(kind, drop);
		if (!text)
			return std::nullopt;
		int        value = -1;
		Uri_reader in(*text);
		if (!in.dotted(&value))
			return std::nullopt;
		return value;
	}

	int encode_number_uri(char* buf, std::size_t size, Drag_target_info kind, int value) {
		Uri_writer out(buf, size);
		out.head(kind);
		out.dotted(value);
		return out.finish();
	}

	int decode_number_uri(std::string_view text, int* value) {
		Uri_reader in(text);
		return in.dotted(value) ? 1 : 0;
	}
} // namespace

// One drag is offered under three type names, its own and two plain text ones, told apart by the
// offset added to kind. The name is passed on as a C string, so target names must end in a null.
std::array<Drag_target, 3> drag_targets(Drag_target_info kind) {
	const unsigned info = static_cast<unsigned>(kind);
	return {{{target_name(kind).data(), 0, info},
	         {U7_TARGET_TEXTNAME, 0, info + U7_TARGET_TEXT_OFFSET},
	         {U7_TARGET_UTF8NAME, 0, info + U7_TARGET_UTF8_OFFSET}}};
}

// The two text types match for every kind, so a match doesn't show what was dragged; drop_text()
// goes on to check the head.
bool is_drag_target_name(Drag_target_info kind, std::string_view type_name) {
	const std::string_view own = target_name(kind);
	return (!own.empty() && type_name == own) || type_name == U7_TARGET_TEXTNAME ||
	       type_name == U7_TARGET_UTF8NAME;
}

bool is_drag_target_info(Drag_target_info kind, int info) {
	return !target_name(kind).empty() && (info == kind || info == kind + U7_TARGET_TEXT_OFFSET ||
	                                      info == kind + U7_TARGET_UTF8_OFFSET);
}

// buf must hold shape_drag_uri_size bytes. The result is the length without the terminator, or 0
// with an empty text when something did not fit.
int encode_shape_drag_uri(char* buf, int file_kind, int shape, int frame) {
	Uri_writer out(buf, shape_drag_uri_size);
	out.head(U7_TARGET_SHAPEID);
	out.dotted(file_kind);
	out.dotted(shape);
	out.dotted(frame);
	return out.finish();
}

int encode_chunk_drag_uri(char* buf, int chunk) {
	return encode_number_uri(buf, chunk_drag_uri_size, U7_TARGET_CHUNKID, chunk);
}

int encode_npc_drag_uri(char* buf, int npc) {
	return encode_number_uri(buf, npc_drag_uri_size, U7_TARGET_NPCID, npc);
}

std::string chunk_drag_text(int chunk) {
	char buf[chunk_drag_uri_size];
	return std::string(buf, std::size_t(std::max(encode_chunk_drag_uri(buf, chunk), 0)));
}

std::string npc_drag_text(int npc) {
	char buf[npc_drag_uri_size];
	return std::string(buf, std::size_t(std::max(encode_npc_drag_uri(buf, npc), 0)));
}

// buf must hold combo_drag_uri_size(count) bytes, and members must have combo_drag_member_ints
// values for each of the count members. A count of 0 or less writes the head alone.
int encode_combo_drag_uri(char* buf, int xtiles, int ytiles, int right, int below, int count,
                          const int* members) {
	Uri_writer out(buf, combo_drag_uri_head_size);
	out.head(U7_TARGET_COMBOID);
	for (int v : {xtiles, ytiles, right, below, count})
		out.dotted(v);
	// A count that promises members without any to write makes the whole text empty, not just the
	// member part.
	if (count > 0 && members == nullptr)
		out.fail();
	out.extend(combo_drag_uri_size(count));
	const std::size_t ints =
	        static_cast<std::size_t>(count > 0 ? count : 0) * combo_drag_member_ints;
	for (std::size_t i = 0; i < ints && out.ok(); ++i)
		out.dotted(members[i]);
	return out.finish();
}

int decode_shape_drag_uri(std::string_view text, int* file_kind, int* shape, int* frame) {
	Uri_reader in(text);
	int* const values[] = {file_kind, shape, frame};
	return read_values(in, values, 3);
}

int decode_chunk_drag_uri(std::string_view text, int* chunk) {
	return decode_number_uri(text, chunk);
}

int decode_npc_drag_uri(std::string_view text, int* npc) {
	return decode_number_uri(text, npc);
}

// Returns the number of whole members read, which can be less than *count when the text ends early
// or has a bad number; *count keeps the number the text claimed.
int decode_combo_drag_uri(std::string_view text, int* xtiles, int* ytiles, int* right, int* below,
                          int* count, std::vector<int>& members) {
	members.clear();
	Uri_reader in(text);
	int* const head[] = {xtiles, ytiles, right, below, count};
	if (read_values(in, head, 5) < 5 || *count < 1)
		return 0;
	// Each member takes at least ".0" five times: the text bounds the count.
	constexpr std::size_t shortest_member = 2 * combo_drag_member_ints;
	const std::size_t     room            = in.remaining() / shortest_member;
	const std::size_t     wanted          = static_cast<std::size_t>(*count);
	// A claimed count is not enough to reserve memory by: with 40 characters left there is room
	// for 4 members of 10 characters, so a count of 1000000 reserves 20 ints.
	members.reserve(combo_drag_member_ints * (wanted < room ? wanted : room));
	int read = 0;
	for (; read < *count; ++read) {
		// A member is collected here first, so one cut short is dropped and the vector holds
		// exactly five ints for each member counted.
		int member[combo_drag_member_ints];
		for (int& v : member)
			if (!in.dotted(&v))
				return read;
		members.insert(members.end(), member, member + combo_drag_member_ints);
	}
	return read;
}

bool is_shape_drag_uri(std::string_view text) {
	return is_drag_uri(text, U7_TARGET_SHAPEID);
}
bool is_chunk_drag_uri(std::string_view text) {
	return is_drag_uri(text, U7_TARGET_CHUNKID);
}
bool is_npc_drag_uri(std::string_view text) {
	return is_drag_uri(text, U7_TARGET_NPCID);
}
bool is_combo_drag_uri(std::string_view text) {
	return is_drag_uri(text, U7_TARGET_COMBOID);
}

std::optional<Shape_drop> accept_shape_drop(const Drop_data& drop) {
	auto text = drop_text(U7_TARGET_SHAPEID, drop);
	if (!text)
		return std::nullopt;
	Shape_drop shape{-1, -1, -1};
	// All three numbers are required; a drop with just a file kind and shape is turned down.
	if (decode_shape_drag_uri(*text, &shape.file_kind, &shape.shape, &shape.frame) != 3)
		return std::nullopt;
	return shape;
}

std::optional<int> accept_chunk_drop(const Drop_data& drop) {
	return accept_number_drop(U7_TARGET_CHUNKID, drop);
}

std::optional<int> accept_npc_drop(const Drop_data& drop) {
	return accept_number_drop(U7_TARGET_NPCID, drop);
}
