// bench_shapeinfo [--runs N] <static folder>
// Opens Shapes_vga_file on shapes.vga and loads the whole shape information
// (read_info, game 3) on a fresh object and archive cache, best of N runs,
// beside a raw read of the same bytes: shapes.vga and every file read_info
// opens. Prints both times and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "files/U7fileman.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"

namespace {

	using Clock = std::chrono::steady_clock;

	const char* const info_files[] = {
	        "shapes.vga",        "shpdims.dat",   "wgtvol.dat", "tfa.dat",        "wihh.dat",
	        "occlude.dat",       "equip.dat",     "armor.dat",  "weapons.dat",    "ammo.dat",
	        "monsters.dat",      "container.dat", "ready.dat",  "shape_info.txt", "bodies.txt",
	        "paperdol_info.txt", "gump_info.txt"};

	double seconds_since(Clock::time_point start) {
		return std::chrono::duration<double>(Clock::now() - start).count();
	}

	// The bytes of every file, read whole; returns how many.
	std::size_t raw_read(const std::string& folder) {
		std::size_t total = 0;
		for (const char* name : info_files) {
			std::ifstream     in(folder + "/" + name, std::ios::binary);
			const std::string bytes{std::istreambuf_iterator<char>(in),
			                        std::istreambuf_iterator<char>()};
			total += bytes.size();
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
	double      best_raw = 1e30, best_load = 1e30;
	std::size_t bytes = 0, entries = 0;
	// The snap-zone log lines of gump_info.txt are not what is measured.
	std::streambuf* err = std::cerr.rdbuf(nullptr);
	try {
		for (int run = 0; run < runs; run++) {
			auto start = Clock::now();
			bytes      = raw_read(folder);
			best_raw   = std::min(best_raw, seconds_since(start));
			start      = Clock::now();
			entries    = load_info();
			best_load  = std::min(best_load, seconds_since(start));
		}
	} catch (const zorel_exception& e) {
		std::cerr.rdbuf(err);
		std::fprintf(stderr, "bench_shapeinfo: %s\n", e.what());
		return 1;
	}
	std::cerr.rdbuf(err);
	std::printf("raw read:  %zu bytes in %.3f ms\n", bytes, best_raw * 1e3);
	std::printf("read_info: %zu shapes in %.3f ms\n", entries, best_load * 1e3);
	std::printf("ratio:     %.2fx (goal: within 5x), best of %d runs\n", best_load / best_raw,
	            runs);
	return 0;
}
