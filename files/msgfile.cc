#include "files/msgfile.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <utility>

#include "files/databuf.h"

namespace {
	// Entry numbers beyond any real index: refusing them keeps one line from
	// growing a list to millions of slots.
	constexpr std::uint32_t max_entry_number = 1u << 20;
	// All lists of one file together, so that many sections cannot add up
	// to a huge allocation either. Real files stay far below: the ':' lines
	// of a large shape_info.txt fill a few hundred thousand slots.
	constexpr std::size_t max_total_slots = std::size_t(1) << 21;
	constexpr std::size_t reserved_slots  = 1000;
	// Room reserved up front is only a speed-up: a file of thousands of
	// empty sections gets none once this much is reserved, and still parses.
	constexpr std::size_t max_reserved_slots = std::size_t(1) << 18;

	Text_msg_reader::Parse_hook& parse_hook() {
		static Text_msg_reader::Parse_hook hook;
		return hook;
	}

	bool is_blank(char c) {
		return c == ' ' || c == '\t' || c == '\b';
	}

	bool is_line_end(char c) {
		return c == '\r' || c == '\n';
	}

	int digit_value(char c) {
		if (c >= '0' && c <= '9') {
			return c - '0';
		}
		if (c >= 'a' && c <= 'f') {
			return c - 'a' + 10;
		}
		if (c >= 'A' && c <= 'F') {
			return c - 'A' + 10;
		}
		return 99;
	}

	// The entry number of a line, which must end exactly at its first ':'.
	// Hexadecimal after "0x" (lines of 3 or more characters), octal after a
	// leading "0", else decimal; no sign, no blanks, at most 32 bits.
	std::optional<std::uint32_t> parse_entry_number(std::string_view line, std::size_t colon) {
		std::size_t first = 0;
		unsigned    base  = 10;
		if (line.size() >= 3 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) {
			base  = 16;
			first = 2;
		} else if (line[0] == '0') {
			base = 8;
		}
		if (first >= colon) {
			return std::nullopt;
		}
		std::uint64_t value = 0;
		for (std::size_t i = first; i < colon; i++) {
			const int d = digit_value(line[i]);
			if (d >= static_cast<int>(base)) {
				return std::nullopt;
			}
			value = value * base + static_cast<unsigned>(d);
			if (value > 0xFFFFFFFFu) {
				return std::nullopt;
			}
		}
		return static_cast<std::uint32_t>(value);
	}

	void report(std::size_t line_number, const char* suffix, std::string_view extra = {}) {
		// to_string: line numbers never take a locale's digit grouping.
		std::cerr << "Line " << std::to_string(line_number) << suffix << extra << std::endl;
	}

	// A signed decimal int at the front of s; none without digits or when
	// it overflows.
	std::optional<int> leading_int(std::string_view s) {
		std::size_t i        = 0;
		const bool  negative = !s.empty() && s[0] == '-';
		if (negative) {
			i++;
		}
		if (i >= s.size() || s[i] < '0' || s[i] > '9') {
			return std::nullopt;
		}
		long long value = 0;
		for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) {
			value = value * 10 + (s[i] - '0');
			if (value > 2147483648LL) {
				return std::nullopt;
			}
		}
		value = negative ? -value : value;
		if (value > 2147483647LL) {
			return std::nullopt;
		}
		return static_cast<int>(value);
	}
} // namespace

Text_msg_reader::Text_msg_reader() = default;

Text_msg_reader::Text_msg_reader(IDataSource& in, int hook_arg) {
	const std::size_t size = in.get_size();
	const std::size_t pos  = in.get_pos();
	if (pos < size) {
		in.read_string(text, size - pos);
	}
	if (parse_hook()) {
		parse_hook()(*this, static_cast<std::uint32_t>(hook_arg));
	}
	if (!parse()) {
		std::cerr << "Error parsing text message file" << std::endl;
		clear_lists();
	}
}

void Text_msg_reader::set_parse_hook(Parse_hook hook) {
	parse_hook() = std::move(hook);
}

void Text_msg_reader::set_text(std::string new_text) {
	clear_lists();
	text = std::move(new_text);
}

void Text_msg_reader::clear_lists() {
	entries.clear();
	lowest = NO_ENTRY;
	sections.clear();
	section_lowest.clear();
}

bool Text_msg_reader::parse() {
	clear_lists();
	entries.reserve(reserved_slots);
	if (text.empty()) {
		return true;
	}
	// Slots in use across all lists, and slots reserved beyond them.
	std::size_t total_slots    = 0;
	std::size_t reserved_total = reserved_slots;

	bool                   in_section = false;
	Entry_list*            current    = &entries;
	std::uint32_t*         cur_lowest = &lowest;
	std::uint32_t          counter    = 0;
	std::size_t            line_no    = 0;
	const std::string_view all(text);

	std::size_t pos = 0;
	while (pos < all.size()) {
		std::size_t end = pos;
		while (end < all.size() && !is_line_end(all[end])) {
			end++;
		}
		std::string_view line = all.substr(pos, end - pos);
		line_no++;
		pos = end;
		while (pos < all.size() && is_line_end(all[pos])) {
			pos++;
		}

		std::size_t skip = 0;
		while (skip < line.size() && is_blank(line[skip])) {
			skip++;
		}
		line.remove_prefix(skip);
		if (line.empty() || line[0] == '#') {
			continue;
		}
		if (line.compare(0, 9, "%%section") == 0) {
			if (in_section) {
				report(line_no, " has a section starting inside another section");
			}
			std::size_t name_start = 9;
			while (name_start < line.size() && is_blank(line[name_start])) {
				name_start++;
			}
			const std::string_view name = line.substr(name_start);
			if (name.empty()) {
				report(line_no, " has an empty section name");
				return false;
			}
			if (sections.count(name) != 0) {
				report(line_no, " has a duplicate section name: ", name);
				return false;
			}
			current = &sections[name];
			if (reserved_total + reserved_slots <= max_reserved_slots) {
				current->reserve(reserved_slots);
				reserved_total += reserved_slots;
			}
			cur_lowest = &(section_lowest[name] = NO_ENTRY);
			in_section = true;
			continue;
		}
		if (line.compare(0, 12, "%%endsection") == 0) {
			if (!in_section) {
				report(line_no, " has an endsection without a section");
			}
			in_section = false;
			current    = &entries;
			cur_lowest = &lowest;
			continue;
		}

		std::uint32_t    number;
		std::string_view entry;
		if (line[0] == ':') {
			number = counter++;
			entry  = line.substr(1);
		} else {
			const std::size_t colon = line.find(':');
			if (colon == std::string_view::npos) {
				std::cerr << "Missing ':' in line " << std::to_string(line_no) << ".  Ignoring line"
				          << std::endl;
				continue;
			}
			const auto parsed = parse_entry_number(line, colon);
			if (!parsed || *parsed > max_entry_number) {
				report(line_no, " doesn't start with a number");
				return false;
			}
			number = *parsed;
			entry  = line.substr(colon + 1);
		}
		if (current->size() <= number) {
			const std::size_t grow = number + std::size_t(1) - current->size();
			// The counter of ':' lines is unbounded too: the total budget
			// stops any mix of lines from exhausting memory.
			if (number > max_entry_number || total_slots + grow > max_total_slots) {
				report(line_no, " doesn't start with a number");
				return false;
			}
			total_slots += grow;
			current->resize(number + std::size_t(1));
		}
		(*current)[number] = entry;
		*cur_lowest        = std::min(*cur_lowest, number);
	}
	return true;
}

const Text_msg_reader::Entry_list* Text_msg_reader::get_section(std::string_view name,
                                                                std::uint32_t&   lowest_out) const {
	const auto found = sections.find(name);
	if (found == sections.end()) {
		lowest_out = NO_ENTRY;
		return nullptr;
	}
	lowest_out = section_lowest.at(name);
	return &found->second;
}

std::optional<int> Text_msg_reader::get_version() const {
	if (text.empty()) {
		return std::nullopt;
	}
	std::uint32_t     low;
	const Entry_list* list = get_section("version", low);
	if (!list) {
		std::cerr << "No version number in text message file" << std::endl;
		return std::nullopt;
	}
	std::optional<int> version;
	if (list->size() == 1 && (*list)[0]) {
		version = leading_int(*(*list)[0]);
	}
	if (!version) {
		std::cerr << "Invalid version number in text message file" << std::endl;
	}
	return version;
}

namespace {
	// Copies the slots of a section into out, each through convert (given
	// the slot, which may be empty); the section's lowest number, or 0.
	template <typename T, typename Convert>
	std::uint32_t copy_section(const Text_msg_reader& reader, std::string_view name,
	                           std::vector<T>& out, Convert convert) {
		out.clear();
		std::uint32_t low;
		const auto*   list = reader.get_section(name, low);
		if (!list) {
			return 0;
		}
		out.reserve(list->size());
		for (const auto& slot : *list) {
			out.emplace_back(convert(slot));
		}
		return low;
	}
} // namespace

std::uint32_t Text_msg_reader::get_section_strings(std::string_view          name,
                                                   std::vector<std::string>& out) const {
	return copy_section(*this, name, out,
	                    [](const auto& slot) { return slot ? std::string(*slot) : std::string(); });
}

std::uint32_t
Text_msg_reader::get_section_optional_strings(std::string_view                         name,
                                              std::vector<std::optional<std::string>>& out) const {
	return copy_section(*this, name, out, [](const auto& slot) {
		return slot ? std::optional<std::string>(std::string(*slot)) : std::nullopt;
	});
}

void write_text_msg_section(std::ostream& out, const std::string& name,
                            const std::vector<std::string>& items) {
	// The indexes are formatted here rather than through the stream's
	// number format, so no locale can group their digits and the caller's
	// format flags stay as they were.
	out << "%%section " << name << std::endl;
	char digits[2 * sizeof(std::size_t)];
	for (std::size_t i = 0; i < items.size(); i++) {
		if (!items[i].empty()) {
			const auto end = std::to_chars(digits, digits + sizeof(digits), i, 16).ptr;
			out << "0x" << std::string_view(digits, end - digits) << ':' << items[i] << std::endl;
		}
	}
	out << "%%endsection " << name << std::endl;
}
