// Arbitrary bytes as a game's initgame.dat: the identity scan of a Flex and
// of a zip archive must stay within the data, whatever it declares.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "gamemgr/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	IBufferDataView source(data, size);
	try {
		const std::string id = get_game_identity("initgame.dat", &source, "key");
		if (id.size() > max_identity_size) {
			__builtin_trap();
		}
	} catch (const file_read_exception&) {
		// A damaged identity member: the one failure identification reports.
	}
	return 0;
}
