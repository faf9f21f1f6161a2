// zorel_fake_engine: the fake engine as a program, for runs of the built
// editor. It listens with the port file given on the command line, plays
// the script read from standard input and prints every frame the editor
// sends. After the script it keeps serving until SIGINT or SIGTERM, which
// also end a script midway.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/fake_engine.h"

namespace {
	const char usage[] =
	        "Usage: zorel_fake_engine <port-file> < script\n"
	        "Script commands, one a line (types in decimal, bytes in hexadecimal):\n"
	        "  reply <type> [bytes]        answer the next request of <type> with a frame\n"
	        "                              of that type holding the bytes\n"
	        "  always <type> [bytes]       answer every request of <type> so\n"
	        "  raw-reply <type> <bytes>    answer the next request of <type> with raw bytes\n"
	        "  send <type> [bytes]         send a frame now\n"
	        "  raw <bytes>                 send raw bytes now\n"
	        "  split <n> <ms> <bytes>      send raw bytes in pieces of n, ms apart\n"
	        "  sleep <ms>\n"
	        "  wait-connect <n>            wait (10 s at most) until n connections were made\n"
	        "  wait-frame <type>           wait (10 s at most) for a frame of <type>\n"
	        "  close                       close the current connection\n"
	        "  stop-listening | listen     delete or write the port file again\n"
	        "  echo <text>                 print the text (a test can wait for it)\n"
	        "  demo-npcs                   serve the demo game's NPC list (31 and 37)\n"
	        "  quit                        end now\n"
	        "Frames from the editor are printed as \"frame <ms> <connection> <type> <bytes>\".\n";

	constexpr int wait_limit_ms = 10000;

	// Set once SIGINT or SIGTERM has arrived; stop_pipe then becomes readable.
	std::atomic<bool> ending{false};
	int               stop_pipe[2] = {-1, -1};
	// Frames and echoes share standard output a line at a time.
	std::mutex print_mutex;

	void print_line(const std::string& text) {
		std::lock_guard<std::mutex> lock(print_mutex);
		std::cout << text << std::endl;
	}

	// Tries step (given a slice of ms) until it succeeds, limit_ms pass or the
	// program is ending.
	bool keep_trying(int limit_ms, const std::function<bool(int)>& step) {
		for (int waited = 0; waited < limit_ms && !ending; waited += 100) {
			if (step(100)) {
				return true;
			}
		}
		return false;
	}

	// The next line of standard input; false at its end or once ending.
	bool next_line(std::string& line) {
		static std::string pending;
		for (;;) {
			const std::size_t nl = pending.find('\n');
			if (nl != std::string::npos) {
				line = pending.substr(0, nl);
				pending.erase(0, nl + 1);
				return true;
			}
			pollfd fds[2] = {{0, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
			if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
				return false;
			}
			if (ending) {
				return false;
			}
			if (!fds[0].revents) {
				continue;
			}
			char          buf[4096];
			const ssize_t r = ::read(0, buf, sizeof(buf));
			if (r <= 0) {
				line = pending;
				pending.clear();
				return !line.empty();
			}
			pending.append(buf, static_cast<std::size_t>(r));
		}
	}

	bool parse_bytes(std::istringstream& in, Bytes& out) {
		std::string token;
		while (in >> token) {
			if (token.size() % 2 != 0) {
				return false;
			}
			for (std::size_t i = 0; i < token.size(); i += 2) {
				unsigned    v = 0;
				std::size_t used;
				try {
					v = static_cast<unsigned>(std::stoul(token.substr(i, 2), &used, 16));
				} catch (const std::exception&) {
					return false;
				}
				if (used != 2) {
					return false;
				}
				out.push_back(static_cast<std::uint8_t>(v));
			}
		}
		return true;
	}

	std::string hex(const Bytes& b) {
		std::string out;
		char        two[4];
		for (std::uint8_t c : b) {
			std::snprintf(two, sizeof(two), "%02X", c);
			out += out.empty() ? "" : " ";
			out += two;
		}
		return out;
	}

	// Prints the log as it grows until told to stop.
	class Printer {
	public:
		explicit Printer(Fake_engine& e) : engine(e), thread([this] { run(); }) {}
		Printer(const Printer&)            = delete;
		Printer& operator=(const Printer&) = delete;
		~Printer() {
			done = true;
			thread.join();
		}

	private:
		void run() {
			while (!done) {
				if (engine.wait_for_frames(printed + 1, 50)) {
					print_new();
				}
			}
			print_new(); // What came in while stopping.
		}

		void print_new() {
			const auto frames = engine.frames();
			for (; printed < frames.size(); printed++) {
				const Engine_frame& f = frames[printed];
				const auto          at =
				        std::chrono::duration_cast<std::chrono::milliseconds>(f.when - start);
				print_line("frame " + std::to_string(at.count()) + ' ' +
				           std::to_string(f.connection) + ' ' + std::to_string(f.type) + ' ' +
				           hex(f.payload));
			}
		}

		const std::chrono::steady_clock::time_point start   = std::chrono::steady_clock::now();
		std::size_t                                 printed = 0;
		Fake_engine&                                engine;
		std::atomic<bool>                           done{false}; // Before the thread that reads it.
		std::thread                                 thread;
	};

	// Runs one script line; false (with a message) for a line it cannot read.
	bool run_line(Fake_engine& engine, const std::string& line, bool& quit) {
		std::istringstream in(line);
		std::string        cmd;
		if (!(in >> cmd) || cmd[0] == '#') {
			return true;
		}
		int   type = 0, n = 0, ms = 0;
		Bytes bytes;
		if (cmd == "reply" || cmd == "always" || cmd == "send") {
			if (!(in >> type) || !parse_bytes(in, bytes)) {
				return false;
			}
			const Bytes frame = Fake_engine::frame(type, bytes);
			if (cmd == "send") {
				return engine.send(frame) || (std::cerr << "no editor connected\n", true);
			}
			if (cmd == "reply") {
				engine.reply_once(type, {frame});
			} else {
				engine.reply_always(type, {frame});
			}
		} else if (cmd == "raw-reply") {
			if (!(in >> type) || !parse_bytes(in, bytes)) {
				return false;
			}
			engine.reply_once(type, {bytes});
		} else if (cmd == "raw" || cmd == "split") {
			if (cmd == "split" && !(in >> n >> ms)) {
				return false;
			}
			if (!parse_bytes(in, bytes)) {
				return false;
			}
			if (!engine.send(bytes, static_cast<std::size_t>(n), ms)) {
				std::cerr << "no editor connected\n";
			}
		} else if (cmd == "sleep") {
			if (!(in >> ms)) {
				return false;
			}
			keep_trying(ms, [](int slice) {
				std::this_thread::sleep_for(std::chrono::milliseconds(slice));
				return false;
			});
		} else if (cmd == "wait-connect") {
			if (!(in >> n)) {
				return false;
			}
			if (!keep_trying(wait_limit_ms, [&](int slice) {
				    return engine.wait_for_connections(static_cast<std::size_t>(n), slice);
			    })) {
				std::cerr << "timed out waiting for connection " << n << '\n';
			}
		} else if (cmd == "wait-frame") {
			if (!(in >> type)) {
				return false;
			}
			if (!keep_trying(wait_limit_ms, [&](int slice) {
				    return engine.wait_for_type(type, 0, slice).has_value();
			    })) {
				std::cerr << "timed out waiting for a frame of type " << type << '\n';
			}
		} else if (cmd == "close") {
			engine.close_client();
		} else if (cmd == "stop-listening") {
			engine.stop_listening();
		} else if (cmd == "listen") {
			if (!engine.start_listening()) {
				std::cerr << "cannot listen\n";
			}
		} else if (cmd == "echo") {
			std::string rest;
			std::getline(in >> std::ws, rest);
			print_line(rest);
		} else if (cmd == "demo-npcs") {
			engine.serve_npcs(Fake_engine::demo_npcs());
		} else if (cmd == "quit") {
			quit = true;
		} else {
			return false;
		}
		return true;
	}
} // namespace

int main(int argc, char** argv) {
	if (argc != 2) {
		std::cerr << usage;
		return 2;
	}
	// SIGINT and SIGTERM are taken by one thread of ours, which wakes the
	// script so that the engine stops in order and deletes its port file.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
	if (::pipe(stop_pipe) != 0) {
		return 1;
	}
	std::thread([signals] {
		int sig;
		sigwait(&signals, &sig);
		ending       = true;
		const char b = 1;
		(void)!::write(stop_pipe[1], &b, 1);
	}).detach();
	try {
		Fake_engine engine(argv[1]);
		Printer     printer(engine);
		print_line("listening " + std::to_string(engine.port()));
		std::string line;
		int         number = 0;
		bool        quit   = false;
		while (!quit && next_line(line)) {
			number++;
			if (!run_line(engine, line, quit)) {
				std::cerr << "script line " << number << " not understood: " << line << '\n';
				return 2;
			}
		}
		while (!quit && !ending) {
			pollfd p{stop_pipe[0], POLLIN, 0};
			::poll(&p, 1, -1);
		}
	} catch (const std::exception& e) {
		std::cerr << "Error: " << e.what() << '\n';
		return 1;
	}
	return 0;
}
