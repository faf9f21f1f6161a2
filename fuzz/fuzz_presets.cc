// Reads arbitrary bytes as an NPC presets file and as a shape presets file;
// whatever was read must write and read back to the same presets, and a
// second write must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/databuf.h"
#include "mapedit/presetfile.h"

namespace {

	template <class File> std::string bytes_of(const File& file) {
		OBufferDataSource out;
		file.write(out);
		return out.get_buffer();
	}

	template <class File> void round_trip(const std::uint8_t* data, std::size_t size) {
		IBufferDataSource in(data, size);
		File              file("fuzz");
		if (!file.read(in)) {
			if (!file.get_presets().empty()) {
				std::abort(); // a refused file leaves no presets
			}
			return;
		}
		const std::string once = bytes_of(file);
		IBufferDataSource again(once.data(), once.size());
		File              back("fuzz");
		if (!back.read(again) || back.get_presets().size() != file.get_presets().size()) {
			std::abort();
		}
		for (std::size_t i = 0; i < file.get_presets().size(); i++) {
			if (back.get_presets()[i]->get_name() != file.get_presets()[i]->get_name() ||
			    back.get_presets()[i]->get_data() != file.get_presets()[i]->get_data()) {
				std::abort();
			}
		}
		if (bytes_of(back) != once) {
			std::abort();
		}
	}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	round_trip<Npc_preset_file>(data, size);
	round_trip<Shape_preset_file>(data, size);
	return 0;
}
