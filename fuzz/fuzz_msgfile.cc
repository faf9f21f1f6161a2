// Parses arbitrary bytes as a text message file, asks for its version and
// sections, and writes every section back.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "files/msgfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	IBufferDataView in(size ? data : nullptr, size);
	Text_msg_reader reader(in);
	static_cast<void>(reader.get_version());
	std::ostringstream       out;
	std::vector<std::string> items;
	for (const auto& section : reader.get_sections()) {
		// Huge sparse sections are valid but would only slow the search.
		if (section.second.size() > 65536) {
			continue;
		}
		reader.get_section_strings(section.first, items);
		write_text_msg_section(out, std::string(section.first), items);
	}
	return 0;
}
