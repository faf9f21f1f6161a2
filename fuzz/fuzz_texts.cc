// Arbitrary bytes as the game's text.flx or textmsg.txt: loaded by
// setup_text and written back as textmsg.txt. Byte 0 picks the file (bit
// 0) and the Serpent Isle, expansion and beta flags (bits 1 to 3).
#include <cstdint>
#include <string>

#include "files/exceptions.h"
#include "fuzz/virtual_files.h"
#include "shapes/items.h"

namespace {
	// zorel.flx with messages in object 20, so the textmsg.txt road loads.
	std::string engine_archive() {
		const std::string messages = "1030:first\n1031:second\n";
		std::string       flex(128 + 8 * 21, '\0');
		const auto        put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; i++) {
                flex[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
            }
		};
		put32(80, 0xFFFF1A00);
		put32(84, 21);
		put32(88, 0xCC);
		put32(128 + 8 * 20, static_cast<std::uint32_t>(flex.size()));
		put32(132 + 8 * 20, static_cast<std::uint32_t>(messages.size()));
		return flex + messages;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size == 0) {
		return 0;
	}
	const unsigned    flags = data[0];
	const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
	Virtual_files     vfs;
	vfs.files["/fuzz/data/zorel.flx"] = engine_archive();
	vfs.files[(flags & 1) ? "/fuzz/static/textmsg.txt" : "/fuzz/static/text.flx"] = bytes;
	try {
		setup_text(flags & 2, flags & 4, flags & 8, 0, 0);
		write_textmsg_file();
	} catch (const zorel_exception&) {
	}
	reset_texts();
	return 0;
}
