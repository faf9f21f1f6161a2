// Alias definitions and expansion on arbitrary text. Aliases only refer to
// later ones, so no input can make a cycle (which ends the program by design).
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
	const char* names[] = {"<A0>", "<A1>", "<A2>", "<A3>"};
	for (std::size_t i = 0; i + 1 < parts.size() && i < 4; i++) {
		const std::string& value = parts[i];
		bool               safe  = true;
		for (std::size_t j = 0; j <= i; j++) {
			safe = safe && value.find(names[j]) == std::string::npos;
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
