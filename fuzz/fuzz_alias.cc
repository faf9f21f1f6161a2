// Alias definitions and expansion on arbitrary text. A cycle or a tenth
// look-up ends the program by design, so the definitions are kept acyclic:
// a value either holds no bracket at all, or starts with a whole reference
// to a later alias and holds no bracket after it. (Any bracket elsewhere
// could rebuild an earlier alias from pieces, "<A1>0>" with "<A1>" = "<A";
// a lone separator would be stored empty and let one value expand twice.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	const std::string        text(reinterpret_cast<const char*>(data), size);
	std::vector<std::string> parts;
	std::size_t              start = 0;
	for (std::size_t i = 0; i <= text.size(); i++) {
		if (i == text.size() || text[i] == '\n') {
			parts.push_back(text.substr(start, i - start));
			start = i + 1;
		}
	}
	const char* names[]     = {"<A0>", "<A1>", "<A2>", "<A3>"};
	auto        no_brackets = [](const std::string& t) {
        return t.find_first_of("<>") == std::string::npos;
	};
	for (std::size_t i = 0; i + 1 < parts.size() && i < 4; i++) {
		const std::string& value = parts[i];
		bool               safe  = value != "/" && value != "\\" && no_brackets(value);
		for (std::size_t j = i + 1; j < 4 && !safe; j++) {
			const std::string ref = names[j];
			safe = value.compare(0, ref.size(), ref) == 0 && no_brackets(value.substr(ref.size()));
		}
		if (safe) {
			add_system_path(names[i], value);
		}
	}
	const std::string expanded = get_system_path(parts.back());
	(void)Get_mapped_name(parts.back(), static_cast<int>(size % 300));
	(void)directory_part(expanded);
	(void)file_name_part(expanded);
	(void)quote_for_command_line(expanded);
	for (const char* name : names) {
		clear_system_path(name);
	}
	return 0;
}
