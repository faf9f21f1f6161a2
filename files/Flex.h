// The engine's own archive: a 128-byte header, a table of {offset, length}
// pairs (offsets from the header's first byte) and the object data. The
// writer builds one archive object by object into an output source.
#ifndef ZOREL_FILES_FLEX_H
#define ZOREL_FILES_FLEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/U7file.h"

// Exactly the first 128 bytes of a Flex file.
struct Flex_header {
	static constexpr std::uint32_t FLEX_MAGIC1 = 0xFFFF1A00;
	static constexpr std::size_t   SIZE        = 128;

	char          title[80]   = {};
	std::uint32_t magic1      = 0;
	std::uint32_t count       = 0;
	std::uint32_t magic2      = 0; // 0xCC, or 0xCC00 + version.
	std::uint32_t reserved[9] = {};
};
static_assert(sizeof(Flex_header) == Flex_header::SIZE, "Flex_header mirrors the file");

class Flex : public U7file {
public:
	// At least 128 bytes with the magic at byte 80; position restored.
	static bool is_flex(IDataSource& in);
	static bool is_flex(IDataSource* in) { return in && is_flex(*in); }
	// Opens the file; false when it is missing or unreadable. Throws
	// file_open_exception when it exists but cannot be opened.
	static bool is_flex(const File_locator& locator);
	// Reads a header at the source's position; true when the magic matches.
	static bool read_header(Flex_header& header, IDataSource& in);

	void        build_index() override;
	Entry_range get_entry_range(std::uint32_t index) const override { return entries[index]; }
	~Flex() override;
	std::size_t entry_count() const override { return entries.size(); }
	const char* archive_type_name() const override { return "FLEX"; }

	// The object's offset with len its length; 0 and len 0 when there is
	// no data or the index is out of range.
	std::size_t        get_entry(std::uint32_t index, std::size_t& len) const;
	const Flex_header& get_header() const { return header; }

protected:
	using U7file::U7file;

	Flex_header              header;
	std::vector<Entry_range> entries;
	std::size_t              start = 0; // The header's position in data.
};

// Writes one Flex archive: construct, write each object's bytes to out
// followed by finish_object(), then close(). The table is written by
// close() or, failing that, by the destructor (which never throws). Over
// an OFileDataSource: when close() is false throw file_write_exception
// (the unwinding drops the temporary file); else commit with out.close().
class Flex_writer {
public:
	Flex_writer(ODataSource& out, const std::string& title, std::size_t count,
	            std::uint32_t version = 0);
	~Flex_writer();
	Flex_writer(const Flex_writer&)            = delete;
	Flex_writer& operator=(const Flex_writer&) = delete;

	// The title cut to 80 characters (NUL-padded), the magic, count and
	// version words, nine reserved words and a zeroed table of count pairs.
	static void write_header(ODataSource& out, const std::string& title, std::size_t count,
	                         std::uint32_t version = 0);

	// Ends the object whose bytes were just written. Calls beyond count
	// record nothing (close() then reports the failure).
	void finish_object();
	// Writes the table and flushes. False when any write, position or
	// flush failed or more objects were finished than the table holds:
	// the archive is then not sound and must not be reported as saved.
	[[nodiscard]] bool close();

private:
	bool        write_table();
	std::size_t position();

	ODataSource&               out;
	std::size_t                count;
	std::size_t                start;
	std::size_t                object_start;
	std::vector<std::uint32_t> table;
	std::size_t                next   = 0;
	bool                       failed = false;
	bool                       closed = false;
};

#endif
