// Arbitrary bytes as one of the twelve .dat files (byte 0: bits 0-3 the
// file, bits 4-5 the game, bits 6-7 the number of shapes), read as the
// patch copy, written back with write_info, read again and written again:
// both saves must give the same bytes, so whole files come back at their
// sizes and record files with the same records.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "files/exceptions.h"
#include "fuzz/virtual_files.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"

namespace {
	const char* const dat_files[] = {"shpdims.dat", "wgtvol.dat",   "tfa.dat",       "wihh.dat",
	                                 "occlude.dat", "equip.dat",    "armor.dat",     "weapons.dat",
	                                 "ammo.dat",    "monsters.dat", "container.dat", "ready.dat"};

	// A Flex of n empty entries: a shapes file of n shapes.
	std::string empty_flex(std::uint32_t n) {
		std::string flex(128 + 8 * n, '\0');
		const auto  put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; i++) {
                flex[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
            }
		};
		put32(80, 0xFFFF1A00);
		put32(84, n);
		put32(88, 0xCC);
		return flex;
	}

	// Every file of <PATCH> after a load and a save.
	std::map<std::string, std::string> load_and_save(Virtual_files& vfs, Zorel_Game game) {
		Shapes_vga_file shapes("<STATIC>/shapes.vga");
		shapes.read_info(game, true);
		shapes.write_info(game);
		std::map<std::string, std::string> out;
		for (const auto& [path, bytes] : vfs.files) {
			if (path.rfind("/fuzz/patch/", 0) == 0) {
				out[path] = bytes;
			}
		}
		return out;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size == 0) {
		return 0;
	}
	static const std::uint32_t counts[] = {100, 151, 200, 1024};
	static const Zorel_Game    games[]  = {DEVEL_GAME, BLACK_GATE, SERPENT_ISLE, DEVEL_GAME};
	const char*                file     = dat_files[(data[0] & 15) % 12];
	const Zorel_Game           game     = games[(data[0] >> 4) & 3];
	Virtual_files              vfs;
	vfs.files["/fuzz/static/shapes.vga"] = empty_flex(counts[data[0] >> 6]);
	// The static tfa.dat games 1 and 2 require, one record long, so a run
	// does not fill the map with a shape information per shape.
	vfs.files["/fuzz/static/tfa.dat"] = std::string(3, '\0');
	for (const char* text :
	     {"shape_info.txt", "bodies.txt", "paperdol_info.txt", "gump_info.txt"}) {
		vfs.files[std::string("/fuzz/static/") + text] = "";
	}
	vfs.files[std::string("/fuzz/patch/") + file] =
	        std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
	std::streambuf* old_err = std::cerr.rdbuf(nullptr);
	try {
		Gump_info::clear_all();
		const auto first  = load_and_save(vfs, game);
		const auto second = load_and_save(vfs, game);
		if (first != second) {
			std::cerr.rdbuf(old_err);
			for (const auto& [path, bytes] : first) {
				const auto other = second.find(path);
				if (other == second.end() || other->second != bytes) {
					std::cerr << path << " differs between the two saves\n";
				}
			}
			std::abort();
		}
	} catch (const zorel_exception&) {
		// Only the refusal of wihh tables past 16-bit offsets is expected.
	}
	std::cerr.rdbuf(old_err);
	return 0;
}
