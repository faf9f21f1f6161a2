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
#include "tests/support/payload_decode.h"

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
		decode_payload(type, payload.data(), n);
	}
	::close(fds[0]);
	return 0;
}
