// zorel_fake_engine: the fake engine as a program, for runs of the built
// editor. It listens with the port file given on the command line, plays
// the script read from standard input and prints every frame the editor
// sends. After the script it keeps serving until SIGINT or SIGTERM.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>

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
	        "  quit                        end now\n"
	        "Frames from the editor are printed as \"frame <ms> <connection> <type> <bytes>\".\n";

	constexpr int wait_limit_ms = 10000;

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
				std::cout << "frame " << at.count() << ' ' << f.connection << ' ' << f.type << ' '
				          << hex(f.payload) << std::endl;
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
			std::this_thread::sleep_for(std::chrono::milliseconds(ms));
		} else if (cmd == "wait-connect") {
			if (!(in >> n)) {
				return false;
			}
			if (!engine.wait_for_connections(static_cast<std::size_t>(n), wait_limit_ms)) {
				std::cerr << "timed out waiting for connection " << n << '\n';
			}
		} else if (cmd == "wait-frame") {
			if (!(in >> type)) {
				return false;
			}
			if (!engine.wait_for_type(type, 0, wait_limit_ms)) {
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
	// The signals that end the program are taken by sigwait, in every thread.
	sigset_t ending;
	sigemptyset(&ending);
	sigaddset(&ending, SIGINT);
	sigaddset(&ending, SIGTERM);
	pthread_sigmask(SIG_BLOCK, &ending, nullptr);
	try {
		Fake_engine engine(argv[1]);
		Printer     printer(engine);
		std::cout << "listening " << engine.port() << std::endl;
		std::string line;
		int         number = 0;
		bool        quit   = false;
		while (!quit && std::getline(std::cin, line)) {
			number++;
			if (!run_line(engine, line, quit)) {
				std::cerr << "script line " << number << " not understood: " << line << '\n';
				return 2;
			}
		}
		if (!quit) {
			int sig;
			sigwait(&ending, &sig);
		}
	} catch (const std::exception& e) {
		std::cerr << "Error: " << e.what() << '\n';
		return 1;
	}
	return 0;
}
