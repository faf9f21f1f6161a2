// Arbitrary bytes from the engine's end of a socket pair, read frame by
// frame by the link's reader, each payload handed to its type's decoder.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "mapedit/link.h"
#include "mapedit/payloads.h"

namespace {
	void decode(int type, const std::uint8_t* p, int n) {
		std::uint64_t             h;
		int                       a[12];
		std::string               s1, s2;
		bool                      f1, f2, f3, f4;
		std::int16_t              i1, i2, i3, i4;
		std::uint32_t             u1, u2, u3;
		std::vector<Npc_schedule> sched;
		switch (type) {
		case 1:
		case 22:
		case 23:
			read_object_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1);
			break;
		case 2:
			read_egg_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], f1, f2,
			                 f3, f4, a[9], a[10], a[11], s1);
			break;
		case 3:
			read_npc_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1, i1, i2, a[6], s2, a,
			                 i3, i4, u1, u2, u3, sched);
			break;
		case 36:
			read_barge_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
			break;
		case 40:
			read_container_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1, a[6], f1, f2);
			break;
		case 6:
			read_info_message(p, n, a[0], a[1], a[2], f1, f2, f3, a[3]);
			break;
		case 30:
			read_select_status(p, n, f1, f2);
			break;
		case 50:
			read_play_audio_text(p, n, s1);
			break;
		default:
			break;
		}
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	static const bool quiet = (std::cout.rdbuf(nullptr), true); // The refusals' lines.
	(void)quiet;
	// All of it must fit the socket's buffer, as it is written before reading.
	if (size > 32768) {
		return 0;
	}
	int fds[2];
	if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
		return 0;
	}
	if (size > 0 && ::write(fds[1], data, size) != static_cast<ssize_t>(size)) {
		::close(fds[0]);
		::close(fds[1]);
		return 0;
	}
	::close(fds[1]); // The engine has gone: the reader meets the end.
	// Each payload in a buffer of exactly its size, so a read beyond shows.
	std::uint8_t buf[server_max_payload];
	for (;;) {
		int       type = -1;
		const int n    = read_server_frame(fds[0], type, buf, server_max_payload, 100);
		if (n < 0) {
			break;
		}
		const std::vector<std::uint8_t> payload(buf, buf + n);
		decode(type, payload.data(), n);
	}
	::close(fds[0]);
	return 0;
}
