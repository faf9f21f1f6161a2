// Palette text files and palette entries on arbitrary bytes: the text
// reader keeps every colour within 24 bits and reads at most 256 of them;
// an entry of any length gives colours whose bytes read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mapedit/palettecolors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
	Palette_colors     colors{};
	if (read_palette_text(in, colors)) {
		for (std::uint32_t c : colors) {
			if (c > 0xFFFFFF) {
				std::abort();
			}
		}
		const std::string  text = palette_export_text(colors);
		std::istringstream again(text);
		Palette_colors     back{};
		if (!read_palette_text(again, back) || back != colors) {
			std::abort();
		}
	}
	const Palette_colors entry = palette_from_bytes(data, size);
	const auto           bytes = palette_to_bytes(entry);
	const std::size_t    read  = std::min<std::size_t>(size / 3 * 3, 768);
	for (std::size_t i = 0; i < bytes.size(); i++) {
		const std::uint8_t want = i < read ? (data[i] & 0x3F) : 0;
		if (bytes[i] != want) {
			std::abort();
		}
	}
	return 0;
}
