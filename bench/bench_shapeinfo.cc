// bench_shapeinfo [--runs N] <static folder>
// Opens Shapes_vga_file on shapes.vga and loads the whole shape information
// (read_info, game 3) on a fresh object and archive cache,
// beside a raw read of the same bytes: shapes.vga and every file read_info
// opens, each file with one read, as the loaders read them. Prints the
// medians of N runs and their ratio (goal: within 5x).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchkit.h"

#include "files/U7fileman.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"

namespace {

	using bench::Clock;
	using bench::seconds_since;

	const char* const info_files[] = {
	        "shapes.vga",        "shpdims.dat",   "wgtvol.dat", "tfa.dat",        "wihh.dat",
	        "occlude.dat",       "equip.dat",     "armor.dat",  "weapons.dat",    "ammo.dat",
	        "monsters.dat",      "container.dat", "ready.dat",  "shape_info.txt", "bodies.txt",
	        "paperdol_info.txt", "gump_info.txt"};

	// The bytes of every file (those that exist), each read whole into a
	// new buffer with one read; returns how many.
	std::size_t raw_read(const std::string& folder) {
		std::size_t total = 0;
		for (const char* name : info_files) {
			const int fd = open((folder + "/" + name).c_str(), O_RDONLY);
			if (fd < 0) {
				continue;
			}
			struct stat st {};
			if (fstat(fd, &st) == 0 && st.st_size > 0) {
				const auto                      size = std::size_t(st.st_size);
				std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
				const ssize_t                   got = read(fd, bytes.get(), size);
				total += got > 0 ? std::size_t(got) : 0;
			}
			close(fd);
		}
		return total;
	}

	// One load on a fresh object and cache; the number of entries.
	std::size_t load_info() {
		U7file_manager::get_ptr()->reset();
		Gump_info::clear_all();
		Shapes_vga_file shapes("<STATIC>/shapes.vga");
		shapes.read_info(DEVEL_GAME, true);
		return shapes.get_info_map().size();
	}

	int usage() {
		std::fprintf(stderr, "Usage: bench_shapeinfo [--runs N] <static folder>\n");
		return 2;
	}

} // namespace

int main(int argc, char** argv) {
	int         runs = 7;
	std::string folder;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
			runs = std::max(1, std::atoi(argv[++i]));
		} else if (argv[i][0] == '-' || !folder.empty()) {
			return usage();
		} else {
			folder = argv[i];
		}
	}
	if (folder.empty()) {
		return usage();
	}
	add_system_path("<STATIC>", folder);
	std::vector<double> raw_ms, load_ms;
	std::size_t         bytes = 0, entries = 0;
	// The snap-zone log lines of gump_info.txt are not what is measured.
	std::streambuf* err = std::cerr.rdbuf(nullptr);
	try {
		for (int run = 0; run < runs; run++) {
			auto start = Clock::now();
			bytes      = raw_read(folder);
			raw_ms.push_back(seconds_since(start) * 1e3);
			start   = Clock::now();
			entries = load_info();
			load_ms.push_back(seconds_since(start) * 1e3);
		}
	} catch (const zorel_exception& e) {
		std::cerr.rdbuf(err);
		std::fprintf(stderr, "bench_shapeinfo: %s\n", e.what());
		return 1;
	}
	std::cerr.rdbuf(err);
	const double raw = bench::median(raw_ms), load = bench::median(load_ms);
	std::printf("bench_shapeinfo: %s (median of %d runs)\n", folder.c_str(), runs);
	bench::figure("raw_read_bytes", double(bytes), "bytes");
	bench::figure("raw_read", raw, "ms");
	bench::figure("read_info_shapes", double(entries), "shapes");
	bench::figure("read_info", load, "ms");
	bench::ratio("read_info/raw_read", load / std::max(raw, 1e-9), 5.0);
	return 0;
}
