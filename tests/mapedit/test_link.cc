// The engine link over loopback: frames read and refused, sends, the
// bounded waits, the port file, and the fake engine (as a library and as
// its program) at the other end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "mapedit/link.h"
#include "mapedit/payloads.h"
#include "tests/support/fake_engine.h"
#include "tests/support/payload_decode.h"
#include "tests/support/testsupport.h"

// The tests drive the editor's side of the link, which is one per process and takes no handle,
// against an engine end that is a bare accepted socket, a Fake_engine object or a child program. A
// frame is the bytes 81 F3, a 16-bit length with the low byte first, a type byte and then that
// many payload bytes, 818 at most. A connection begins with a port file that the listener writes
// and open_server_link reads, so the listener has to be up first. Because the link is shared
// state, the fixtures close it in TearDown and the plain tests close it themselves.
extern char** environ;

namespace {
	using Clock = std::chrono::steady_clock;

	// Collects what std::cout receives while it lives.
	struct Cout_capture {
		// text must be declared before old: members are initialised in this order, and old's
		// initialiser installs text's buffer in std::cout. The destructor body puts the former
		// buffer back before text is destroyed, so std::cout never points at a dead buffer.
		std::ostringstream text;
		std::streambuf*    old;
		Cout_capture() : old(std::cout.rdbuf(text.rdbuf())) {}
		~Cout_capture() { std::cout.rdbuf(old); }
		Cout_capture(const Cout_capture&)            = delete;
		Cout_capture& operator=(const Cout_capture&) = delete;
	};

	long ms_since(Clock::time_point t) {
		return static_cast<long>(
		        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
	}

	// The whole buffer must go in one send, since a short count fails the check. MSG_NOSIGNAL
	// turns a closed peer into a failed assertion instead of a SIGPIPE that would end the program.
	void write_all(int fd, const Bytes& b) {
		ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
	}

	// The bytes waiting on fd within timeout_ms (all of them up to max).
	Bytes read_some(int fd, std::size_t max, int timeout_ms) {
		// Polling in slices of 10 ms lets the loop look at its deadline even when nothing arrives.
		// It ends at max bytes, at the deadline or when the peer closes, so a caller must check
		// the size of what it gets.
		Bytes        out;
		const auto   start = Clock::now();
		std::uint8_t buf[1024];
		while (out.size() < max && ms_since(start) < timeout_ms) {
			pollfd p{fd, POLLIN, 0};
			if (::poll(&p, 1, 10) <= 0) {
				continue;
			}
			// The count is capped at what is still wanted, so bytes of a following frame stay in
			// the socket. sent_frame depends on this, reading a header and then a body from the
			// same stream.
			const ssize_t r = ::recv(fd, buf, std::min(sizeof(buf), max - out.size()), 0);
			if (r <= 0) {
				break;
			}
			out.insert(out.end(), buf, buf + r);
		}
		return out;
	}

	// Builds what sent_frame returns for a frame, the type byte followed by the payload, so the
	// two can be compared directly.
	Bytes frame_body(int type, const Bytes& payload) {
		Bytes b = {static_cast<std::uint8_t>(type)};
		b.insert(b.end(), payload.begin(), payload.end());
		return b;
	}

	// The editor's link to a bare listening socket: the test plays the engine
	// byte by byte on `engine`.
	class Loopback : public ::testing::Test {
	protected:
		void SetUp() override { connect(); }
		void TearDown() override {
			close_server_link();
			drop_engine();
		}
		void connect() {
			// Both old ends are dropped first, so a test can call this again for each case and
			// start from an empty stream. The listener is kept, and its port file with it; it is
			// started only the first time.
			close_server_link();
			drop_engine();
			if (!listener.listening()) {
				ASSERT_TRUE(listener.listen(port_file()));
			}
			// One thread can do both ends in this order: the system completes a loopback
			// connection from the listen queue, before accept_client takes it.
			ASSERT_TRUE(open_server_link(port_file().c_str()));
			engine = listener.accept_client(2000);
			ASSERT_GE(engine, 0);
		}
		void drop_engine() {
			// The -1 makes a second call harmless, which matters because tests drop the engine
			// themselves and TearDown does so again.
			if (engine >= 0) {
				::close(engine);
				engine = -1;
			}
		}
		// The frame the editor sent, from its type byte on, after checking
		// the magic and the length.
		Bytes sent_frame() {
			const Bytes header = read_some(engine, 4, 2000);
			if (header.size() < 4 || header[0] != 0x81 || header[1] != 0xF3) {
				ADD_FAILURE() << "no frame header";
				return {};
			}
			// The length counts the payload alone, hence the one extra byte for the type. For 81
			// F3 02 00 09 00 00 the header gives 2, and the 3 bytes 09 00 00 are returned.
			const std::size_t length = header[2] | (header[3] << 8);
			return read_some(engine, length + 1, 2000);
		}
		// Silence can only be judged by waiting, here up to 100 ms. If a byte does come it is
		// consumed, so the stream is out of step after a false result.
		bool        nothing_sent() { return read_some(engine, 1, 100).empty(); }
		std::string port_file() const { return dir.file("zorelserver"); }

		// The directory is declared before the listener and so is destroyed after it: the place of
		// the port file outlives the listener that owns the file.
		Temp_dir        dir;
		Server_listener listener;
		int             engine = -1;
	};
} // namespace

TEST_F(Loopback, ReadsPayloadsOfEveryAllowedLength) {
	std::mt19937 rng(3);
	// The lengths cover the empty payload and both sides of the last step up to the limit of 818.
	// The type is the length modulo 256, so 818 is sent as type 50 and a reader that mixed up the
	// two fields would be noticed.
	for (int length : {0, 1, 19, 817, 818}) {
		Bytes payload(static_cast<std::size_t>(length));
		for (auto& b : payload) {
			b = static_cast<std::uint8_t>(rng());
		}
		write_all(engine, Fake_engine::frame(length % 256, payload));
		ASSERT_EQ(poll_server(), 1) << length;
		std::uint8_t buf[server_max_payload];
		int          type = -1;
		ASSERT_EQ(receive_server_message(type, buf, server_max_payload), length);
		EXPECT_EQ(type, length % 256);
		EXPECT_EQ(Bytes(buf, buf + length), payload);
	}
	// An empty stream at the end shows that each read took exactly its own frame and left no byte
	// behind.
	EXPECT_EQ(poll_server(), 0);
}

TEST_F(Loopback, RefusesFramesItCannotTake) {
	struct Case {
		const char* what;
		Bytes       bytes;
		int         max;
		std::string message;
		int         type;
	};
	// The limit is the smaller buffer the caller names, not just the protocol's: 11 bytes are
	// refused for a buffer of 10. The type is still reported when the header was read whole, while
	// bad magic leaves it at the -1 the test put there.
	const Case cases[] = {
	        {"length 819", Fake_engine::frame_with_length(819, 6, Bytes(819, 0)), 818,
	         "Length 819 exceeds max\n", 6},
	        {"length 65535", Fake_engine::frame_with_length(65535, 1, {}), 818,
	         "Length 65535 exceeds max\n", 1},
	        {"longer than the caller's buffer", Fake_engine::frame(3, Bytes(11, 0)), 10,
	         "Length 11 exceeds max\n", 3},
	        {"bad magic", hex("F3 81 00 00 06"), 818, "Bad magic read\n", -1},
	};
	for (const Case& c : cases) {
		// Each case gets a new connection, so whatever bytes a refused frame leaves unread cannot
		// be taken for the start of the next one.
		connect();
		write_all(engine, c.bytes);
		Cout_capture out;
		std::uint8_t buf[server_max_payload];
		int          type = -1;
		EXPECT_EQ(receive_server_message(type, buf, c.max), -1) << c.what;
		EXPECT_EQ(out.text.str(), c.message) << c.what;
		EXPECT_EQ(type, c.type) << c.what;
	}
}

TEST_F(Loopback, FrameArrivingAByteAtATimeIsReadWhole) {
	// The frame is 15 bytes, 5 of header and 10 of payload, so at 3 ms a byte it takes about 45 ms
	// to arrive.
	const Bytes frame = Fake_engine::frame(37, hex("05 00 2C 01 00 49 6F 6C 6F 00"));
	std::thread writer([&] {
		for (std::uint8_t b : frame) {
			::send(engine, &b, 1, MSG_NOSIGNAL);
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
		}
	});
	// The wait is over as soon as anything can be read, which may be the first magic byte alone.
	// The read that follows therefore has to collect the rest itself.
	ASSERT_TRUE(wait_for_server_response(2000));
	Cout_capture out;
	std::uint8_t buf[server_max_payload];
	int          type = -1;
	const int    n    = receive_server_message(type, buf, server_max_payload);
	writer.join();
	EXPECT_EQ(n, 10);
	EXPECT_EQ(type, 37);
	EXPECT_EQ(out.text.str(), "");
	EXPECT_TRUE(server_link_open());
}

TEST_F(Loopback, PeerClosingMidFrame) {
	struct Case {
		const char* what;
		Bytes       bytes;
		std::string message;
	};
	// The message tells how far the reader got: nothing is printed when the stream ends within the
	// magic, and a different line is printed for a cut header and for a cut payload.
	const Case cases[] = {
	        {"half the magic", hex("81"), ""},
	        {"half the header", hex("81 F3 0A"), "Couldn't read length+type\n"},
	        {"half the payload", hex("81 F3 0A 00 01 61 62"), "Failed to read all 10 bytes\n"},
	};
	for (const Case& c : cases) {
		connect();
		write_all(engine, c.bytes);
		// Bytes already written stay readable after the close, so the reader first sees the
		// partial frame and then the end of the stream.
		drop_engine();
		Cout_capture out;
		std::uint8_t buf[server_max_payload];
		int          type  = -1;
		const auto   start = Clock::now();
		EXPECT_EQ(receive_server_message(type, buf, server_max_payload), -1) << c.what;
		EXPECT_LT(ms_since(start), 1000) << c.what << ": a closing peer is not waited for";
		EXPECT_EQ(out.text.str(), c.message) << c.what;
	}
}

TEST(FrameReader, AStalledFrameTimesOut) {
	struct Case {
		const char* what;
		Bytes       bytes;
		std::string message;
	};
	for (const Case& c :
	     {Case{"in the header", hex("81 F3 0A"), "Couldn't read length+type\n"},
	      Case{"in the payload", hex("81 F3 0A 00 01 61 62"), "Failed to read all 10 bytes\n"}}) {
		// A socket pair needs no listener and no link, and read_server_frame takes the descriptor
		// and the time limit directly. That allows a limit of 100 ms here.
		int fds[2];
		ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
		write_all(fds[1], c.bytes); // And the peer stays, silent.
		Cout_capture out;
		std::uint8_t buf[server_max_payload];
		int          type  = -1;
		const auto   start = Clock::now();
		EXPECT_EQ(read_server_frame(fds[0], type, buf, server_max_payload, 100), -1) << c.what;
		// The lower bound shows that the reader really waited instead of giving up at the first
		// empty read. It is 10 ms under the limit to allow for rounding, as ms_since cuts off
		// fractions.
		EXPECT_GE(ms_since(start), 90) << c.what;
		EXPECT_LT(ms_since(start), 2000) << c.what;
		EXPECT_EQ(out.text.str(), c.message) << c.what;
		::close(fds[0]);
		::close(fds[1]);
	}
}

TEST_F(Loopback, PollTellsNothingDataAndAGonePeer) {
	auto start = Clock::now();
	EXPECT_EQ(poll_server(), 0);
	EXPECT_GE(ms_since(start), server_poll_wait_ms - 5);
	write_all(engine, Fake_engine::frame(30, hex("01 00")));
	EXPECT_EQ(poll_server(), 1);
	EXPECT_EQ(poll_server(), 1) << "the poll only peeks";
	std::uint8_t buf[server_max_payload];
	int          type;
	EXPECT_EQ(receive_server_message(type, buf, server_max_payload), 2);
	drop_engine();
	// The first poll after the peer has gone finds the closed stream and closes the link. The
	// calls below then meet a link that is already closed, and each must report failure at once
	// rather than touch a stale descriptor.
	EXPECT_EQ(poll_server(), -1);
	EXPECT_FALSE(server_link_open());
	EXPECT_EQ(poll_server(), -1);
	EXPECT_EQ(send_server_message(Server_message_type::info, nullptr, 0), -1);
	EXPECT_FALSE(wait_for_server_response(10));
}

TEST_F(Loopback, SendsFramesByteForByte) {
	const std::uint8_t off[2] = {0, 0};
	ASSERT_EQ(send_server_message(Server_message_type::map_editing, off, 2), 0);
	EXPECT_EQ(sent_frame(), hex("09 00 00"));
	ASSERT_EQ(send_server_message(Server_message_type::info, nullptr, 0), 0);
	EXPECT_EQ(sent_frame(), hex("06"));

	// One byte more than the limit is allocated so that the refused call with 819 still points at
	// real memory. A null pointer is accepted with length 0, as above, but not with length 3.
	const Bytes big(server_max_payload + 1, 0x55);
	ASSERT_EQ(send_server_message(Server_message_type::display_text, big.data(), 818), 0);
	EXPECT_EQ(sent_frame(), frame_body(0, Bytes(818, 0x55)));
	EXPECT_EQ(send_server_message(Server_message_type::display_text, big.data(), 819), -1);
	EXPECT_EQ(send_server_message(Server_message_type::display_text, big.data(), -1), -1);
	EXPECT_EQ(send_server_message(Server_message_type::display_text, nullptr, 3), -1);
	EXPECT_TRUE(nothing_sent());
}

TEST_F(Loopback, EncodersSendTheirFrames) {
	EXPECT_EQ(write_object_message(Server_message_type::object, 0x0102030405060708ull, 100, 200, 3,
	                               150, 2, 7, "Box"),
	          0);
	const Bytes frame = sent_frame();
	EXPECT_EQ(frame.size(), 40u);
	// After the type come the 8-byte address, six 4-byte numbers, the 4-byte length of the name
	// and its 3 letters, low bytes first: 1 + 8 + 24 + 4 + 3 = 40.
	EXPECT_EQ(frame, hex("01 08 07 06 05 04 03 02 01  64 00 00 00  C8 00 00 00  03 00 00 00"
	                     "96 00 00 00  02 00 00 00  07 00 00 00  03 00 00 00  42 6F 78"));

	const int props[12] = {};
	struct Case {
		const char* what;
		int         result;
		int         type;
		std::size_t length;
	};
	// The five messages are sent while this table is being initialised, in the order written, as
	// braced initialisers are evaluated from left to right. All five frames are waiting in the
	// socket when the loop starts, so the rows must keep the order in which they are read.
	const Case cases[] = {
	        {"container", write_container_message(1, 2, 3, 4, 5, 6, 7, "Bag", 1, true, false), 40,
	         42},
	        {"barge", write_barge_message(1, 2, 3, 4, 5, 6, 7, 8, 9), 36, 40},
	        {"egg",
	         write_egg_message(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, false, true, false, true, 1, 2, 3,
	                           "text"),
	         2, 68},
	        {"npc",
	         write_npc_message(1, 2, 3, 4, 5, 6, 7, "Spark", 9, 10, 11, "", props, 1, 2, 3, 4, 5, 0,
	                           nullptr),
	         3, 119},
	        {"info", write_info_message(0, 1, 2, true, false, true, 4), 6, 19},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.result, 0) << c.what;
		const Bytes f = sent_frame();
		ASSERT_FALSE(f.empty()) << c.what;
		EXPECT_EQ(f[0], c.type) << c.what;
		EXPECT_EQ(f.size(), c.length + 1) << c.what;
	}
	// Too long to send: refused, and nothing reaches the wire.
	EXPECT_EQ(write_object_message(Server_message_type::object, 1, 0, 0, 0, 0, 0, 0,
	                               std::string(783, 'x')),
	          -1);
	// Both texts are the shortest that no longer fit. An object has 36 bytes besides its name, and
	// 36 + 783 = 819; an egg has 64 besides its text (68 with the four letters above), and 64 +
	// 755 = 819.
	EXPECT_EQ(write_egg_message(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false, 0, 0, 0,
	                            std::string(755, 'x')),
	          -1);
	EXPECT_TRUE(nothing_sent());
}

TEST_F(Loopback, SendToAGonePeerFailsWithoutASignal) {
	drop_engine();
	listener.stop();
	// The first send may still be taken by the system; the peer's reset then
	// fails the next ones. SIGPIPE would end this test program.
	const std::uint8_t payload[2] = {1, 0};
	int                result     = 0;
	// The pause gives the peer's reset time to arrive between sends. The loop stops at the first
	// failure, or after 100 tries, about half a second, if none comes.
	for (int i = 0; i < 100 && result == 0; i++) {
		result = send_server_message(Server_message_type::map_editing, payload, 2);
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(result, -1);
}

TEST_F(Loopback, ResponseWaitIsBounded) {
	auto start = Clock::now();
	EXPECT_FALSE(wait_for_server_response(80));
	EXPECT_GE(ms_since(start), 70);
	EXPECT_LT(ms_since(start), 2000);
	write_all(engine, Fake_engine::frame(31, hex("05 00 06 00")));
	// The clock is restarted because the first wait has used up its 80 ms. With a frame already
	// there, the longer limit must not be waited out.
	start = Clock::now();
	EXPECT_TRUE(wait_for_server_response(server_reply_timeout_ms));
	EXPECT_LT(ms_since(start), 1000);
	close_server_link();
	EXPECT_FALSE(wait_for_server_response(10));
}

TEST(PortFile, ListenerWritesThePortAndDeletesTheFile) {
	Temp_dir        dir;
	const auto      path = dir.file("zorelserver");
	Server_listener listener;
	ASSERT_TRUE(listener.listen(path));
	const std::string bytes = read_whole_file(path);
	ASSERT_EQ(bytes.size(), 2u);
	// The port is stored high byte first, whatever the machine's own order: port 5000, which is
	// 0x1388, is the bytes 13 88.
	EXPECT_EQ((static_cast<std::uint8_t>(bytes[0]) << 8) | static_cast<std::uint8_t>(bytes[1]),
	          listener.port());
	listener.stop();
	EXPECT_FALSE(path_exists(path));
}

TEST(PortFile, ConnectFailuresSayWhy) {
	Temp_dir    dir;
	const auto  path = dir.file("zorelserver");
	std::string closed_port;
	{
		Server_listener listener; // A port that nothing listens on once it stops.
		ASSERT_TRUE(listener.listen(path));
		// The bytes are copied while the listener lives, because its end takes the port file away
		// as well as the port. The third case writes them back to name a port that refuses
		// connections.
		closed_port = read_whole_file(path);
	}
	struct Case {
		const char* what;
		bool        write_file;
		std::string content;
		std::string message;
	};
	const Case cases[] = {
	        {"no port file", false, "",
	         "Error opening temporary file in gamedat dir with port number.\n"},
	        {"a 1-byte port file", true, "\x12",
	         "Error read temporary file in gamedat dir with port number.\n"},
	        {"a closed port", true, closed_port, "Failed to connect.\n"},
	};
	for (const Case& c : cases) {
		::unlink(path.c_str());
		if (c.write_file) {
			write_whole_file(path, c.content);
		}
		// These failures are reported on std::cerr, unlike the refused frames, which are reported
		// on std::cout.
		Cerr_capture err;
		EXPECT_FALSE(open_server_link(path.c_str())) << c.what;
		EXPECT_EQ(err.text.str(), c.message) << c.what;
		EXPECT_FALSE(server_link_open()) << c.what;
	}

	// The two bytes are the port as they stand (network order), and a
	// longer file is read only for them.
	Server_listener listener;
	ASSERT_TRUE(listener.listen(dir.file("engine_port")));
	const int port = listener.port();
	write_whole_file(path, std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xff),
	                                   'x', 'y'});
	EXPECT_TRUE(open_server_link(path.c_str()));
	const int fd = listener.accept_client(2000);
	EXPECT_GE(fd, 0);
	close_server_link();
	::close(fd);
}

// --- Against the fake engine --------------------------------------------

namespace {
	class With_engine : public ::testing::Test {
	protected:
		// The engine needs the directory's path, so dir has to be declared, and thereby
		// constructed, before engine.
		With_engine() : engine(dir.file("zorelserver")) {}
		void TearDown() override { close_server_link(); }
		bool link() {
			// Connecting can succeed before the engine has accepted, so the count is taken first
			// and one more connection is waited for. Without that, a test could tell the engine to
			// send or close while it has no client yet.
			const std::size_t before = engine.connection_times().size();
			return open_server_link(dir.file("zorelserver").c_str()) &&
			       engine.wait_for_connections(before + 1, 2000);
		}
		// A synchronous request: the reply's length, or -1.
		int request(Server_message_type type, const Bytes& payload, int& reply_type,
		            std::uint8_t* buf, int timeout_ms = server_reply_timeout_ms) {
			// The usual limit goes through the editor's own request_server_reply. Any other limit
			// is played by hand with the same three steps of send, wait and receive, so that tests
			// of slow replies stay short.
			if (timeout_ms == server_reply_timeout_ms) {
				return request_server_reply(type, payload.data(), static_cast<int>(payload.size()),
				                            reply_type, buf, server_max_payload);
			}
			if (send_server_message(type, payload.data(), static_cast<int>(payload.size())) != 0 ||
			    !wait_for_server_response(timeout_ms)) {
				return -1;
			}
			return receive_server_message(reply_type, buf, server_max_payload);
		}

		Temp_dir    dir;
		Fake_engine engine;
	};

	Bytes state(int version, int mode) {
		Payload_buffer b;
		// The payload buffer has a fixed size, so only the n bytes the encoder reports are copied
		// out; for this message n is 19.
		const int      n = encode_info_message(b, version, 2, 15, true, true, false, mode);
		return Bytes(b.begin(), b.begin() + n);
	}
} // namespace

TEST_F(With_engine, StateRequestAndItsReply) {
	engine.reply_always(6, {Fake_engine::frame(6, state(0, 3))});
	ASSERT_TRUE(link());
	std::uint8_t buf[server_max_payload];
	int          type = -1;
	ASSERT_EQ(request(Server_message_type::info, {}, type, buf), 19);
	EXPECT_EQ(type, 6);
	int  version, lift, hide, mode;
	bool editing, grid, modified;
	ASSERT_TRUE(read_info_message(buf, 19, version, lift, hide, editing, grid, modified, mode));
	EXPECT_EQ(mode, 3);

	// What the editor sends afterwards is logged, never answered or refused.
	const std::uint8_t on[2] = {1, 0};
	EXPECT_EQ(send_server_message(Server_message_type::map_editing, on, 2), 0);
	EXPECT_EQ(send_server_message(Server_message_type::tile_grid, on, 2), 0);
	// The sends return before the engine has read anything, so the log may be examined only after
	// all three frames have been counted in.
	ASSERT_TRUE(engine.wait_for_frames(3, 2000));
	const auto frames = engine.frames();
	EXPECT_EQ(frames[0].type, 6);
	EXPECT_TRUE(frames[0].payload.empty());
	EXPECT_EQ(frames[1].type, 9);
	EXPECT_EQ(frames[1].payload, hex("01 00"));
	EXPECT_EQ(frames[2].type, 10);
	EXPECT_TRUE(engine.connected());
	EXPECT_EQ(poll_server(), 0);
}

TEST_F(With_engine, RequestWithoutALinkFailsAtOnce) {
	std::uint8_t buf[server_max_payload];
	int          type  = -1;
	const auto   start = Clock::now();
	EXPECT_EQ(request_server_reply(Server_message_type::npc_count, nullptr, 0, type, buf,
	                               server_max_payload),
	          -1);
	EXPECT_LT(ms_since(start), 100);
	// A reply of another type is the request's all the same.
	engine.reply_once(31, {Fake_engine::frame(30, hex("01 00"))});
	ASSERT_TRUE(link());
	EXPECT_EQ(request_server_reply(Server_message_type::npc_count, nullptr, 0, type, buf,
	                               server_max_payload),
	          2);
	EXPECT_EQ(type, 30);
}

TEST_F(With_engine, RepliesInPiecesLateOrNever) {
	ASSERT_TRUE(link());
	std::uint8_t buf[server_max_payload];
	int          type = -1;
	engine.reply_once(
	        37, {Fake_engine::frame(37, hex("07 00 10 01 00 53 68 61 6D 69 6E 6F 00")), 0, 2, 5});
	EXPECT_EQ(request(Server_message_type::npc_info, hex("07 00"), type, buf), 13);
	EXPECT_EQ(type, 37);

	engine.reply_once(31, {Fake_engine::frame(31, hex("00 01 00 01")), 300});
	EXPECT_EQ(request(Server_message_type::npc_count, {}, type, buf, 50), -1) << "too late";
	// The late reply is not thrown away with the request that gave up: it stays in the stream. It
	// has to be read here, or the next request would take it for its own answer.
	ASSERT_TRUE(wait_for_server_response(server_reply_timeout_ms));
	EXPECT_EQ(receive_server_message(type, buf, server_max_payload), 4);

	const auto start = Clock::now();
	// Both single replies have been used up by now, so the engine stays silent and only the time
	// limit ends this request.
	EXPECT_EQ(request(Server_message_type::npc_count, {}, type, buf, 100), -1) << "no reply";
	EXPECT_LT(ms_since(start), 2000);
	EXPECT_TRUE(server_link_open()) << "a failed request leaves the link";
}

TEST_F(With_engine, AFullNpcListOfRoundTrips) {
	// The bytes 00 04 are 0x0400 with the low byte first, so the count is 1024, the number of
	// requests made below.
	engine.reply_always(31, {Fake_engine::frame(31, hex("00 04 00 04"))});
	// Each NPC's reply carries the number asked for.
	engine.reply_by(37, [](const Bytes& request) {
		Bytes payload = request;
		// The reply begins with the two number bytes of the request and adds five more, which
		// makes the 7 bytes expected for each NPC. Echoing the number lets the loop detect a reply
		// that belongs to another request.
		payload.resize(2);
		for (std::uint8_t b : hex("00 01 00 4E 00")) {
			payload.push_back(b);
		}
		return Engine_reply{Fake_engine::frame(37, payload)};
	});
	ASSERT_TRUE(link());
	std::uint8_t buf[server_max_payload];
	int          type  = -1;
	const auto   start = Clock::now();
	ASSERT_EQ(request(Server_message_type::npc_count, {}, type, buf), 4);
	for (int i = 0; i < 1024; i++) {
		const Bytes number = {static_cast<std::uint8_t>(i & 0xff),
		                      static_cast<std::uint8_t>(i >> 8)};
		ASSERT_EQ(request(Server_message_type::npc_info, number, type, buf), 7) << i;
		ASSERT_EQ(type, 37);
		ASSERT_EQ(Bytes(buf, buf + 2), number);
	}
	// Each request waits only until its reply is there.
	EXPECT_LT(ms_since(start), 20000);
	ASSERT_TRUE(engine.wait_for_frames(1025, 2000));
	// Index 0 in the log is the count request, so index 1024 is the last NPC, number 1023 or
	// 0x03FF, sent as FF 03.
	EXPECT_EQ(engine.frames()[1024].payload, hex("FF 03"));
}

TEST_F(With_engine, ReacceptsAndRecordsEachConnection) {
	ASSERT_TRUE(link());
	engine.close_client();
	// The poll has to notice the loss, and thereby close the link, before link() opens a new one.
	// The pause below guarantees the gap between the two recorded times.
	EXPECT_EQ(poll_server(), -1);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	ASSERT_TRUE(link());
	const auto times = engine.connection_times();
	ASSERT_EQ(times.size(), 2u);
	EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(20));
	EXPECT_EQ(send_server_message(Server_message_type::info, nullptr, 0), 0);
	const auto f = engine.wait_for_type(6, 0, 2000);
	ASSERT_TRUE(f);
	EXPECT_EQ(f->connection, 2);
}

TEST_F(With_engine, PortFileExistsOnlyWhileListening) {
	const auto path = dir.file("zorelserver");
	EXPECT_TRUE(path_exists(path));
	engine.stop_listening();
	EXPECT_FALSE(path_exists(path));
	{
		Cerr_capture err;
		EXPECT_FALSE(open_server_link(path.c_str()));
		EXPECT_EQ(err.text.str(),
		          "Error opening temporary file in gamedat dir with port number.\n");
	}
	ASSERT_TRUE(engine.start_listening());
	EXPECT_TRUE(link());
}

TEST_F(With_engine, FramesSplitAcrossWritesKeepTheLink) {
	ASSERT_TRUE(link());
	Bytes stream;
	// Each frame is 7 bytes, and its first payload byte is its place in the sequence, so a lost,
	// repeated or shifted frame shows up as a wrong number.
	for (int i = 0; i < 20; i++) {
		const Bytes f = Fake_engine::frame(30, {static_cast<std::uint8_t>(i), 1});
		stream.insert(stream.end(), f.begin(), f.end());
	}
	std::thread  writer([&] { engine.send(stream, 3, 1); });
	Cout_capture out;
	int          read  = 0;
	const auto   start = Clock::now();
	while (read < 20 && ms_since(start) < 5000) {
		// A result of 0 is just a pause between pieces, and the loop tries again. A result of 1
		// may mean that only part of a frame has come, so the read has to wait for the rest and
		// must not drop the link.
		const int r = poll_server();
		ASSERT_GE(r, 0);
		if (r == 1) {
			std::uint8_t buf[server_max_payload];
			int          type;
			ASSERT_EQ(receive_server_message(type, buf, server_max_payload), 2);
			EXPECT_EQ(buf[0], read);
			read++;
		}
	}
	writer.join();
	EXPECT_EQ(read, 20);
	EXPECT_EQ(out.text.str(), "");
}

// The engine sends 100,000 random frames of every type and length, one in a
// hundred malformed; the test drives the poll, the read, the decoders and
// the reconnect as the editor does, and must end linked.
TEST(LinkSoak, HundredThousandRandomFrames) {
	constexpr int total = 100000;
	Temp_dir      dir;
	const auto    port_file = dir.file("zorelserver");
	Fake_engine   engine(port_file);
	ASSERT_TRUE(open_server_link(port_file.c_str()));
	ASSERT_TRUE(engine.wait_for_connections(1, 2000));

	struct Sent {
		int           type;
		int           length;
		// A checksum stands in for the payload, so the queue stays small. It depends on the order
		// of the bytes: 1, 2 gives 1 * 31 + 2 = 33, while 2, 1 gives 63. Overflow wraps, the same
		// way on both sides.
		std::uint32_t sum;
		bool          decodable;
	};
	std::mutex        mutex;
	std::deque<Sent>  expected;
	std::atomic<int>  malformed{0};
	std::atomic<bool> done{false};

	std::thread producer([&] {
		std::mt19937 rng(16);
		Bytes        batch;
		int          frames_in_batch = 0;
		std::size_t  connection      = 1;
		for (int i = 0; i < total; i++) {
			const int type = static_cast<int>(rng() % 256);
			if (rng() % 100 == 0) {
				// The frames gathered so far are already in the expected queue, so they must go
				// out before the malformed one; after the drop they could no longer be delivered.
				engine.send(batch);
				batch.clear();
				frames_in_batch = 0;
				const int kind  = static_cast<int>(rng() % 3);
				if (kind == 0) {
					engine.send(hex("81 00 05 00 01"));
				} else if (kind == 1) {
					// The range is 819 to 65535, every length that fits the field but exceeds the
					// limit. Only 64 bytes follow, as the reader has to refuse on the header
					// alone.
					const int length = 819 + static_cast<int>(rng() % (65536 - 819));
					engine.send(Fake_engine::frame_with_length(length, type, Bytes(64, 1)));
				} else {
					const Bytes f   = Fake_engine::frame(type, Bytes(rng() % 819, 7));
					// The cut is at least 1 and at most one less than the frame's size, so
					// something is sent but never a whole frame. Closing the client then ends it
					// in the middle.
					const auto  cut = 1 + rng() % (f.size() - 1);
					engine.send(Bytes(f.begin(), f.begin() + static_cast<long>(cut)));
					engine.close_client();
				}
				malformed++;
				// Nothing more is sent until the editor has reconnected, or good frames would be
				// lost with the old connection. The count starts at 1 for the first link, so the
				// first malformed frame waits for 2.
				if (!engine.wait_for_connections(++connection, 10000)) {
					break;
				}
				continue;
			}
			Bytes          payload;
			bool           decodable = false;
			Payload_buffer b;
			// About half of the frames of these four types get a payload from the encoders, which
			// must decode; the rest are random bytes, which need not. The name has at most 782
			// letters, because 36 + 782 is exactly 818.
			if ((type == 1 || type == 22 || type == 36 || type == 6) && rng() % 2) {
				const int v = static_cast<int>(rng());
				const int n = type == 1 || type == 22
				                      ? encode_object_message(b, rng(), v, v, v, v, v, v,
				                                              std::string(rng() % 783, 'o'))
				              : type == 36 ? encode_barge_message(b, rng(), v, v, v, v, v, v, v, v)
				                           : encode_info_message(b, v, v, v, true, false, true, v);
				payload.assign(b.begin(), b.begin() + n);
				decodable = true;
			} else {
				payload.resize(rng() % 819);
				for (auto& c : payload) {
					c = static_cast<std::uint8_t>(rng());
				}
			}
			std::uint32_t sum = 0;
			for (std::uint8_t c : payload) {
				sum = sum * 31 + c;
			}
			{
				std::lock_guard<std::mutex> lock(mutex);
				// The record is queued before its bytes are sent, so the reading side can never
				// receive a frame whose record is not there yet.
				expected.push_back({type, static_cast<int>(payload.size()), sum, decodable});
			}
			const Bytes f = Fake_engine::frame(type, payload);
			batch.insert(batch.end(), f.begin(), f.end());
			if (++frames_in_batch == 32) {
				engine.send(batch);
				batch.clear();
				frames_in_batch = 0;
			}
		}
		engine.send(batch);
		// Set after the last record has been queued, so done together with an empty queue means
		// that every good frame has been read. Drops are covered too, since the producer waits for
		// each reconnect before going on.
		done = true;
	});

	Cout_capture out; // The refused frames' lines.
	int          read = 0, drops = 0, mismatches = 0;
	const auto   start = Clock::now();
	for (;;) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (done && expected.empty()) {
				break;
			}
		}
		if (ms_since(start) > 120000) {
			ADD_FAILURE() << "soak did not finish";
			break;
		}
		int r = poll_server();
		if (r == 1) {
			std::uint8_t buf[server_max_payload];
			int          type = -1;
			const int    n    = receive_server_message(type, buf, server_max_payload);
			if (n >= 0) {
				read++;
				Sent want{};
				{
					std::lock_guard<std::mutex> lock(mutex);
					if (!expected.empty()) {
						want = expected.front();
						expected.pop_front();
					}
				}
				std::uint32_t sum = 0;
				for (int i = 0; i < n; i++) {
					sum = sum * 31 + buf[i];
				}
				// The result only matters for payloads built to be well-formed.
				const bool ok = decode_payload(type, buf, n);
				if (want.type != type || want.length != n || want.sum != sum ||
				    (want.decodable && !ok)) {
					mismatches++;
				}
				continue;
			}
			// A refused frame is handled like a lost peer, so both take the one reconnect path
			// below. A frame cut short may show up either here or in the poll, and counts as one
			// drop in both cases.
			r = -1;
		}
		if (r < 0) {
			// Dropped: reconnect at once, as the reconnect timer would.
			drops++;
			close_server_link();
			while (!open_server_link(port_file.c_str()) && ms_since(start) < 120000) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
	}
	producer.join();
	EXPECT_EQ(mismatches, 0);
	// Each turn of the producer makes either one good frame or one malformed one, so the two
	// counts must add up to the total. The next check adds that a malformed frame costs exactly
	// one reconnect.
	EXPECT_EQ(read + malformed, total);
	EXPECT_EQ(drops, malformed.load());
	// One in a hundred of 100,000 is about 1000, so this bound shows that the malformed paths were
	// really exercised.
	EXPECT_GT(malformed.load(), 700);
	// Still linked at the end: a state request gets its answer.
	engine.reply_always(6, {Fake_engine::frame(6, state(0, 0))});
	ASSERT_EQ(send_server_message(Server_message_type::info, nullptr, 0), 0);
	ASSERT_TRUE(wait_for_server_response(server_reply_timeout_ms));
	std::uint8_t buf[server_max_payload];
	int          type = -1;
	EXPECT_EQ(receive_server_message(type, buf, server_max_payload), 19);
	EXPECT_EQ(type, 6);
	close_server_link();
}

namespace {
	// The fake engine's program with its standard input and output on pipes;
	// stopped and waited for when the test ends, whatever happens.
	class Engine_program {
	public:
		explicit Engine_program(const std::string& port_file) {
			int to_child[2], from_child[2];
			// O_CLOEXEC keeps the pipes' own descriptors out of the child, which gets just the two
			// copies made by dup2 below. If it inherited the writing end of its own input, it
			// would never see that input end.
			if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
				return;
			}
			posix_spawn_file_actions_t actions;
			posix_spawn_file_actions_init(&actions);
			posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
			posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
			std::string program = ZOREL_FAKE_ENGINE_PROGRAM;
			char*       argv[]  = {program.data(), const_cast<char*>(port_file.c_str()), nullptr};
			if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
				pid = -1;
			}
			posix_spawn_file_actions_destroy(&actions);
			::close(to_child[0]);
			::close(from_child[1]);
			// The child's ends were closed here in the parent just above. Were the writing end of
			// the output still open, all_output would never reach the end of the stream.
			input  = to_child[1];
			output = from_child[0];
		}
		~Engine_program() {
			// Ending the input and stopping may both have been done by the test already; each
			// marks its work with -1, so nothing is closed or killed twice. Of the two
			// descriptors, only output is left for the loop.
			end_input();
			stop();
			for (int fd : {input, output}) {
				if (fd >= 0) {
					::close(fd);
				}
			}
		}
		Engine_program(const Engine_program&)            = delete;
		Engine_program& operator=(const Engine_program&) = delete;

		bool started() const { return pid > 0; }
		bool write(const std::string& text) {
			return ::write(input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
		}
		void end_input() {
			if (input >= 0) {
				::close(input);
				input = -1;
			}
		}
		// Reads the program's output until it holds text; false after timeout_ms.
		bool wait_for_output(const std::string& text, int timeout_ms) {
			const auto start = Clock::now();
			// The search runs over everything read so far, so a text split between two chunks is
			// found, and one that was printed earlier succeeds at once without reading.
			while (seen.find(text) == std::string::npos) {
				pollfd    p{output, POLLIN, 0};
				const int left = timeout_ms - static_cast<int>(ms_since(start));
				if (left <= 0 || ::poll(&p, 1, left) <= 0) {
					return false;
				}
				char          chunk[256];
				const ssize_t r = ::read(output, chunk, sizeof(chunk));
				if (r <= 0) {
					return false;
				}
				seen.append(chunk, static_cast<std::size_t>(r));
			}
			return true;
		}
		// SIGTERM and wait: the exit status.
		int stop() {
			if (pid > 0) {
				::kill(pid, SIGTERM);
				::waitpid(pid, &status, 0);
				pid = -1;
			}
			// This is the raw value from waitpid, to be taken apart with WIFEXITED and
			// WEXITSTATUS. It is kept, so later calls return it again, and it is -1 if no program
			// was ever started.
			return status;
		}
		// Everything it printed; call after stop().
		std::string all_output() {
			char    chunk[256];
			ssize_t r;
			// This blocks until the output ends, which happens only once the program has exited,
			// hence the order with stop().
			while ((r = ::read(output, chunk, sizeof(chunk))) > 0) {
				seen.append(chunk, static_cast<std::size_t>(r));
			}
			return seen;
		}

	private:
		pid_t       pid    = -1;
		int         input  = -1;
		int         output = -1;
		int         status = -1;
		std::string seen; // Output read so far.
	};
} // namespace

// The program over the fake engine, run as a user of the built editor would.
TEST(FakeEngineProgram, PlaysAScriptAndLogsFrames) {
	Temp_dir       dir;
	const auto     port_file = dir.file("zorelserver");
	Engine_program engine(port_file);
	ASSERT_TRUE(engine.started());
	ASSERT_TRUE(engine.write("# state reply, then a selection after the request\n"
	                         "always 6 00000000 01000000 02000000 01 00 00 00000000\n"
	                         "echo ready\n"
	                         "wait-connect 1\n"
	                         "wait-frame 6\n"
	                         "send 30 01 00\n"));
	// The echo comes after the reply has been set up in the script, so waiting for it ensures that
	// the request below is answered. The newline in front demands a line of its own.
	ASSERT_TRUE(engine.wait_for_output("\nready\n", 5000));
	ASSERT_TRUE(open_server_link(port_file.c_str()));
	ASSERT_EQ(send_server_message(Server_message_type::info, nullptr, 0), 0);
	std::uint8_t buf[server_max_payload];
	int          type = -1;
	ASSERT_TRUE(wait_for_server_response(server_reply_timeout_ms));
	EXPECT_EQ(receive_server_message(type, buf, server_max_payload), 19);
	EXPECT_EQ(type, 6);
	// The script holds its own send until a frame of type 6 has arrived, so the state reply is
	// read first and the message of type 30 second.
	ASSERT_TRUE(wait_for_server_response(server_reply_timeout_ms));
	EXPECT_EQ(receive_server_message(type, buf, server_max_payload), 2);
	EXPECT_EQ(type, 30);
	const std::uint8_t on[2] = {1, 0};
	EXPECT_EQ(send_server_message(Server_message_type::tile_grid, on, 2), 0);
	// The last frame gets no answer to wait for, so the program is given 100 ms to read and log it
	// before the link closes.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	close_server_link();

	engine.end_input(); // End of script; the program serves on until told to stop.
	const int status = engine.stop();
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	const std::string output = engine.all_output();
	EXPECT_NE(output.find("listening "), std::string::npos) << output;
	// A logged frame ends with the connection's number, the type and the payload bytes, so the
	// empty request leaves nothing after its 6 but the space.
	EXPECT_NE(output.find(" 1 6 \n"), std::string::npos) << output;
	EXPECT_NE(output.find(" 1 10 01 00\n"), std::string::npos) << output;
	EXPECT_FALSE(path_exists(port_file)) << "the port file goes when the engine stops";
}

TEST(FakeEngineProgram, EndsInOrderWhenStoppedMidScript) {
	Temp_dir       dir;
	const auto     port_file = dir.file("zorelserver");
	Engine_program engine(port_file);
	ASSERT_TRUE(engine.started());
	// The script is now stuck in a wait that nothing will satisfy. SIGTERM must still lead to an
	// ordinary exit with status 0 and remove the port file, where death by the signal would fail
	// WIFEXITED.
	ASSERT_TRUE(engine.write("echo waiting\nwait-connect 1\n")); // No editor comes.
	ASSERT_TRUE(engine.wait_for_output("\nwaiting\n", 5000));
	EXPECT_TRUE(path_exists(port_file));
	const auto start  = Clock::now();
	const int  status = engine.stop();
	EXPECT_LT(ms_since(start), 2000);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_FALSE(path_exists(port_file));
}
