// The system's font service (fontconfig): which installed fonts answer a
// family name, in the service's order of preference.
#ifndef ZOREL_PLATFORM_FONTSVC_H
#define ZOREL_PLATFORM_FONTSVC_H

#include <string>
#include <vector>

namespace platform {

	struct System_font {
		std::string file;      // Path of the font file.
		int         index = 0; // Face within the file.
		std::string family;    // First family name.
		std::string full_name; // First full name ("" when the font has none).
		std::string style;     // First style name.
	};

	// Every installed font ranked against family, best first. The ranking
	// always goes on to fonts of other families (the service's fallbacks);
	// callers that want the family itself compare the names. Empty when the
	// service is not available.
	std::vector<System_font> rank_system_fonts(const std::string& family);

} // namespace platform

#endif
