// Text message files: line-based text of numbered entries, loose or in
// "%%section name" ... "%%endsection" groups. Used by textmsg.txt and the
// text shape data files. The reader keeps the whole text and hands out
// views into it.
#ifndef ZOREL_FILES_MSGFILE_H
#define ZOREL_FILES_MSGFILE_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IDataSource;

class Text_msg_reader {
public:
	// Slot n holds the text of entry n, or is absent.
	using Entry_list                        = std::vector<std::optional<std::string_view>>;
	using Parse_hook                        = std::function<void(Text_msg_reader&, std::uint32_t)>;
	static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFF;

	// No text, no entries, no sections.
	Text_msg_reader();
	// Reads the rest of in and parses it. On a parse failure reports
	// "Error parsing text message file" on stderr and keeps no entries
	// and no sections (the text stays).
	explicit Text_msg_reader(IDataSource& in, int hook_arg = 0);
	// The lists are views into this object's own text.
	Text_msg_reader(const Text_msg_reader&)            = delete;
	Text_msg_reader& operator=(const Text_msg_reader&) = delete;

	// One process-wide hook run by the constructor between reading and
	// parsing (the editor installs none; an empty function removes it).
	static void set_parse_hook(Parse_hook hook);

	// Parses the text afresh; false after a fatal error (reported on
	// stderr), with whatever was stored before it.
	bool parse();
	// Replaces the text (for the parse hook); the lists are cleared.
	void set_text(std::string new_text);

	// The section's list, or null (lowest = NO_ENTRY) when absent; lowest
	// is its lowest entry number. Valid as long as the reader.
	const Entry_list* get_section(std::string_view name, std::uint32_t& lowest) const;
	// The number of section "version" entry 0; none (with a message on
	// stderr unless the text is empty) when absent or invalid.
	std::optional<int> get_version() const;

	// out = one string per slot of the section ("" for a gap); the result
	// is the section's lowest number, 0 (out empty) when it is absent.
	std::uint32_t get_section_strings(std::string_view name, std::vector<std::string>& out) const;
	// The same, keeping gaps absent.
	std::uint32_t get_section_optional_strings(std::string_view                         name,
	                                           std::vector<std::optional<std::string>>& out) const;

	const std::string& get_text() const { return text; }
	const Entry_list&  get_entries() const { return entries; }
	// The lowest global entry number; NO_ENTRY when there is none.
	std::uint32_t                                    get_lowest() const { return lowest; }
	const std::map<std::string_view, Entry_list>&    get_sections() const { return sections; }
	const std::map<std::string_view, std::uint32_t>& get_section_lowest() const {
		return section_lowest;
	}

private:
	void clear_lists();

	std::string                               text;
	Entry_list                                entries;
	std::uint32_t                             lowest = NO_ENTRY;
	std::map<std::string_view, Entry_list>    sections;
	std::map<std::string_view, std::uint32_t> section_lowest;
};

// Writes "%%section name", one "0x<index>:<item>" line per non-empty item
// (lower-case hexadecimal) and "%%endsection name", each line flushed.
// The stream's format flags are left as they were. Failures show in out's state.
void write_text_msg_section(std::ostream& out, const std::string& name,
                            const std::vector<std::string>& items);

#endif
