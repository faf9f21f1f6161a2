#include "files/Flex.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/exceptions.h"

// Exception locations name this module as its messages always have.
static const char* const flex_module = "files/Flex";

bool Flex::is_flex(IDataSource& in) {
	if (in.get_size() < Flex_header::SIZE) {
		return false;
	}
	const std::size_t pos = in.get_pos();
	in.seek(80);
	const std::uint32_t magic = in.read_u32_le();
	in.seek(pos);
	return magic == Flex_header::FLEX_MAGIC1;
}

bool Flex::is_flex(const File_locator& locator) {
	IFileDataSource in(locator.name);
	return in.good() && is_flex(in);
}

bool Flex::read_header(Flex_header& header, IDataSource& in) {
	std::string title;
	in.read_string(title, sizeof(header.title));
	std::memset(header.title, 0, sizeof(header.title));
	std::memcpy(header.title, title.data(), std::min(title.size(), sizeof(header.title)));
	header.magic1 = in.read_u32_le();
	header.count  = in.read_u32_le();
	header.magic2 = in.read_u32_le();
	for (auto& word : header.reserved) {
		word = in.read_u32_le();
	}
	return header.magic1 == Flex_header::FLEX_MAGIC1;
}

void Flex::build_index() {
	if (!data) {
		throw file_read_exception(identifier.name, flex_module, 102);
	}
	start = data->get_pos();
	if (!read_header(header, *data)) {
		throw wrong_file_type_exception(identifier.name, "FLEX", flex_module, 107);
	}
	// A corrupt count must not size the table beyond what the data holds.
	const std::size_t total = data->get_size();
	const std::size_t room =
	        total > start + Flex_header::SIZE ? (total - start - Flex_header::SIZE) / 8 : 0;
	const std::size_t count = std::min<std::size_t>(header.count, room);
	data->seek(start + Flex_header::SIZE);
	entries.clear();
	entries.reserve(count);
	for (std::size_t i = 0; i < count; i++) {
		Entry_range entry;
		entry.offset = data->read_u32_le() + start;
		entry.size   = data->read_u32_le();
		entries.push_back(entry);
	}
}

Flex::~Flex() {
	entries.clear();
}

std::size_t Flex::get_entry(std::uint32_t index, std::size_t& len) const {
	if (!data || index >= entries.size()) {
		len = 0;
		return 0;
	}
	len = entries[index].size;
	return entries[index].offset;
}

// --- Writer -----------------------------------------------------------------

Flex_writer::Flex_writer(ODataSource& dest, const std::string& title, std::size_t n,
                         std::uint32_t version)
    : out(dest), count(n), start(0), object_start(0), table(2 * n, 0) {
	// Taken here, not in the initialiser list: position() records a failed
	// stream in a member that is initialised after start.
	start = position();
	write_header(out, title, count, version);
	object_start = start + Flex_header::SIZE + 8 * count;
	if (position() != object_start) {
		failed = true;
	}
}

Flex_writer::~Flex_writer() {
	if (!closed) {
		try {
			static_cast<void>(write_table());
		} catch (...) {
			// A destructor must not throw; the stream's state shows the failure.
		}
	}
}

void Flex_writer::write_header(ODataSource& out, const std::string& title, std::size_t count,
                               std::uint32_t version) {
	std::string buf = title.substr(0, 80);
	buf.resize(80, '\0');
	out.write_string(buf);
	out.write_u32_le(Flex_header::FLEX_MAGIC1);
	out.write_u32_le(static_cast<std::uint32_t>(count));
	out.write_u32_le(version == 0 ? 0xCC : 0xCC00 + version);
	// The nine reserved words and a zeroed table, written in one piece.
	const std::string zeros((2 * count + 9) * 4, '\0');
	out.write_string(zeros);
}

std::size_t Flex_writer::position() {
	const std::size_t pos = out.get_pos();
	if (pos == std::numeric_limits<std::size_t>::max() || !out.good()) {
		failed = true;
	}
	return pos;
}

void Flex_writer::finish_object() {
	const std::size_t pos = position();
	if (next >= table.size()) {
		// More objects than the table holds: this one cannot be indexed.
		failed       = true;
		object_start = pos;
		return;
	}
	table[next]     = static_cast<std::uint32_t>(object_start - start);
	table[next + 1] = static_cast<std::uint32_t>(pos - object_start);
	next += 2;
	object_start = pos;
}

bool Flex_writer::write_table() {
	closed = true;
	// Back to the end afterwards, so that whatever follows the archive in
	// out (an enclosing archive's next object) lands after it.
	const std::size_t end = position();
	out.seek(start + Flex_header::SIZE);
	for (const std::uint32_t word : table) {
		out.write_u32_le(word);
	}
	out.seek(end);
	out.flush();
	if (!out.good()) {
		failed = true;
	}
	table.clear();
	table.shrink_to_fit();
	return !failed;
}

bool Flex_writer::close() {
	if (closed) {
		return !failed;
	}
	return write_table();
}
