/*
 * Carries framed messages over loopback TCP, with one process-wide client socket on one side and a
 * listener class on the other. The two sides meet through a two-byte port file: the listener
 * writes it once its socket listens, and opening the link reads it and connects. Sends and
 * receives on the link pass the shared descriptor to frame functions that work on any stream
 * socket. A request runs send, wait and read in that order. Polling closes the link when it finds
 * the peer gone.
 */
#include "mapedit/link.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
	using Clock = std::chrono::steady_clock;

	// The editor's client socket; -1 while there is no link.
	int client_fd = -1;

	// A deadline already passed gives 0, since a negative time-out would make poll wait without
	// end. Part milliseconds are cut off, so 0.9 ms left also gives 0.
	int ms_left(Clock::time_point deadline) {
		const auto left =
		        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
		return left.count() > 0 ? static_cast<int>(left.count()) : 0;
	}

	// Waits for fd to become readable (or closed) within timeout_ms.
	// 1 readable, 0 time-out, -1 error.
	int wait_readable(int fd, int timeout_ms) {
		// A hang-up or socket error is reported by poll without being asked for, so 1 does not
		// promise data; the receive that follows tells the cases apart.
		pollfd p{fd, POLLIN, 0};
		for (;;) {
			const int r = ::poll(&p, 1, timeout_ms);
			if (r < 0 && errno == EINTR) {
				continue;
			}
			return r < 0 ? -1 : (r > 0 ? 1 : 0);
		}
	}

	// Reads n bytes, one receive after another, until all are there, the
	// peer closes or the deadline passes. The count read, or -1 when a
	// receive fails.
	int read_fully(int fd, std::uint8_t* buf, int n, Clock::time_point deadline) {
		int got = 0;
		while (got < n) {
			// The time left is worked out afresh each round, so the deadline covers all n bytes
			// and not each piece. With 5000 ms in all and a first piece after 3000, the next wait
			// lasts at most 2000.
			const int w = wait_readable(fd, ms_left(deadline));
			if (w < 0) {
				return -1;
			}
			if (w == 0) {
				return got;
			}
			const ssize_t r = ::recv(fd, buf + got, static_cast<size_t>(n - got), 0);
			if (r == 0) {
				return got;
			}
			if (r < 0) {
				// The socket can turn out empty although poll reported it readable. Going round
				// again is bounded, because the next wait uses the same deadline.
				if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
					continue;
				}
				return -1;
			}
			got += static_cast<int>(r);
		}
		return got;
	}

	// The port from the file's first two bytes, already in network order.
	bool read_port_file(const char* port_file, std::uint16_t& port) {
		const int fd = ::open(port_file, O_RDONLY | O_CLOEXEC);
		if (fd < 0) {
			std::cerr << "Error opening temporary file in gamedat dir with port number."
			          << std::endl;
			return false;
		}
		std::uint8_t bytes[2];
		int          got = 0;
		while (got < 2) {
			const ssize_t r = ::read(fd, bytes + got, static_cast<size_t>(2 - got));
			if (r < 0 && errno == EINTR) {
				continue;
			}
			// End of file also stops the loop, so a file of one byte leaves got at 1 and is
			// refused below.
			if (r <= 0) {
				break;
			}
			got += static_cast<int>(r);
		}
		::close(fd);
		if (got < 2) {
			std::cerr << "Error read temporary file in gamedat dir with port number." << std::endl;
			return false;
		}
		std::memcpy(&port, bytes, 2);
		return true;
	}

	// The port is stored without conversion, so it must come in network order. Port 0 reads the
	// same in either order and lets bind choose a free port.
	sockaddr_in loopback_address(std::uint16_t network_port) {
		sockaddr_in addr{};
		addr.sin_family      = AF_INET;
		addr.sin_port        = network_port;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		return addr;
	}
} // namespace

int write_server_frame(int fd, int type, const std::uint8_t* payload, int length) {
	// This test also covers the closed link, whose descriptor is -1, so send_server_message needs
	// no check of its own. A null payload is accepted only with length 0.
	if (fd < 0 || length < 0 || length > server_max_payload || (length > 0 && !payload)) {
		return -1;
	}
	std::uint8_t frame[server_header_size + server_max_payload];
	// Low byte first: the magic goes out as 0x81, 0xF3, and a length of 818 (0x0332) as 0x32,
	// 0x03.
	frame[0] = server_magic & 0xff;
	frame[1] = server_magic >> 8;
	frame[2] = static_cast<std::uint8_t>(length & 0xff);
	frame[3] = static_cast<std::uint8_t>(length >> 8);
	frame[4] = static_cast<std::uint8_t>(type);
	if (length > 0) {
		std::memcpy(frame + server_header_size, payload, static_cast<size_t>(length));
	}
	const int total = server_header_size + length;
	int       sent  = 0;
	// A stream socket may take a frame in parts; a part left unsent would
	// desynchronise the peer, so the rest follows at once.
	while (sent < total) {
		const ssize_t r = ::send(fd, frame + sent, static_cast<size_t>(total - sent), MSG_NOSIGNAL);
		if (r < 0 && errno == EINTR) {
			continue;
		}
		// On the editor's socket a send that can place no byte before the send time-out fails with
		// EAGAIN and ends here too.
		if (r <= 0) {
			return -1;
		}
		sent += static_cast<int>(r);
	}
	return 0;
}

int read_server_frame(int fd, int& type, std::uint8_t* buffer, int max, int timeout_ms) {
	if (fd < 0) {
		return -1;
	}
	// One deadline serves the magic, the rest of the header and the payload, so a peer that
	// trickles bytes cannot stretch the total.
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
	std::uint8_t            magic[2];
	if (read_fully(fd, magic, 2, deadline) != 2) {
		return -1; // An error or a closing peer.
	}
	if ((magic[0] | (magic[1] << 8)) != server_magic) {
		std::cout << "Bad magic read" << std::endl;
		return -1;
	}
	std::uint8_t header[3];
	if (read_fully(fd, header, 3, deadline) != 3) {
		std::cout << "Couldn't read length+type" << std::endl;
		return -1;
	}
	type             = header[2];
	const int length = header[0] | (header[1] << 8);
	// The length comes from the peer and can be as high as 65535, so it is held against the
	// caller's buffer before any payload byte is stored.
	if (length > server_max_payload || length > max) {
		std::cout << "Length " << length << " exceeds max" << std::endl;
		return -1;
	}
	if (length == 0) {
		return 0;
	}
	const int got = read_fully(fd, buffer, length, deadline);
	if (got < 0) {
		std::cout << "Read error or overflow" << std::endl;
		return -1;
	}
	if (got < length) {
		std::cout << "Failed to read all " << length << " bytes" << std::endl;
		return -1;
	}
	return length;
}

bool open_server_link(const char* port_file) {
	// The old link goes first, so after a failed call there is no link at all, not the former one.
	close_server_link();
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		std::cerr << "Error at socket(): " << errno << std::endl;
		return false;
	}
	std::uint16_t port = 0;
	if (!read_port_file(port_file, port)) {
		::close(fd);
		return false;
	}
	const sockaddr_in addr = loopback_address(port);
	int               r;
	do {
		r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
	} while (r < 0 && errno == EINTR);
	if (r < 0) {
		std::cerr << "Failed to connect." << std::endl;
		::close(fd);
		return false;
	}
	// An engine that stops reading must not hold a send (and so the user
	// interface) for ever.
	timeval limit{server_reply_timeout_ms / 1000, (server_reply_timeout_ms % 1000) * 1000};
	::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
	// Stored only once connected; the failures above close their own descriptor and leave
	// client_fd at -1.
	client_fd = fd;
	return true;
}

void close_server_link() {
	if (client_fd >= 0) {
		::close(client_fd);
		// Without this reset a second close could hit an unrelated file that has since been given
		// the same number.
		client_fd = -1;
	}
}

bool server_link_open() {
	return client_fd >= 0;
}

int poll_server() {
	if (client_fd < 0) {
		return -1;
	}
	const int w = wait_readable(client_fd, server_poll_wait_ms);
	if (w == 0) {
		return 0;
	}
	std::uint8_t b;
	ssize_t      r;
	do {
		// Peeking leaves the byte in the socket, so the next receive still starts at the magic. A
		// result of 0 means that the peer has closed, which poll alone cannot tell from data.
		r = ::recv(client_fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
	} while (r < 0 && errno == EINTR);
	if (w < 0 || r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
		close_server_link();
		return -1;
	}
	// A single waiting byte is enough for 1; the rest of the frame may still be on its way, and
	// receive_server_message waits for it.
	return r > 0 ? 1 : 0;
}

int send_server_message(Server_message_type type, const std::uint8_t* payload, int length) {
	return write_server_frame(client_fd, static_cast<int>(type), payload, length);
}

int receive_server_message(int& type, std::uint8_t* buffer, int max) {
	return read_server_frame(client_fd, type, buffer, max, server_reply_timeout_ms);
}

bool wait_for_server_response(int timeout_ms) {
	return client_fd >= 0 && wait_readable(client_fd, timeout_ms) > 0;
}

int request_server_reply(Server_message_type type, const std::uint8_t* payload, int length,
                         int& reply_type, std::uint8_t* reply, int max) {
	// The wait and the read each start their own 5000 ms: a reply whose first byte comes after 4 s
	// may take until 9 s to complete.
	if (send_server_message(type, payload, length) != 0 ||
	    !wait_for_server_response(server_reply_timeout_ms)) {
		return -1;
	}
	return receive_server_message(reply_type, reply, max);
}

bool Server_listener::listen(const std::string& port_file) {
	stop();
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		return false;
	}
	sockaddr_in addr = loopback_address(0);
	socklen_t   size = sizeof(addr);
	// The address went in with port 0; getsockname overwrites it with the port the system chose.
	// Listening starts before the file is written, so a client that reads both bytes finds a port
	// that takes connections.
	if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) < 0 ||
	    ::listen(fd, 1) < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) < 0) {
		::close(fd);
		return false;
	}
	const int file = ::open(port_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (file < 0) {
		::close(fd);
		return false;
	}
	std::uint8_t bytes[2];
	std::memcpy(bytes, &addr.sin_port, 2); // Network byte order.
	const bool written = ::write(file, bytes, 2) == 2;
	// A write error may show only at close, so both results count, and a failure removes the file.
	if (::close(file) != 0 || !written) {
		::unlink(port_file.c_str());
		::close(fd);
		return false;
	}
	listen_fd  = fd;
	bound_port = ntohs(addr.sin_port);
	port_path  = port_file;
	return true;
}

void Server_listener::stop() {
	// Makes repeated calls harmless, as when the destructor follows an explicit stop.
	if (listen_fd < 0) {
		return;
	}
	::close(listen_fd);
	::unlink(port_path.c_str());
	listen_fd  = -1;
	bound_port = 0;
	port_path.clear();
}

int Server_listener::accept_client(int timeout_ms) {
	// No listener, a time-out and a failed wait all give the same -1.
	if (listen_fd < 0 || wait_readable(listen_fd, timeout_ms) <= 0) {
		return -1;
	}
	int fd;
	do {
		fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
	} while (fd < 0 && errno == EINTR);
	return fd;
}
