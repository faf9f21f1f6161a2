// zorel_gamegen <out-folder> [<data-folder>]: writes a small, complete
// synthetic game into <out-folder>/static, the same bytes on every run.
// With a data folder it also writes <out-folder>/zorel.cfg, a configuration
// naming the game (key "demo", the default game) and the data folder.
#include "tools/gamegen.h"
#include "tools/gamegen_identity.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "conf/Configuration.h"
#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"

namespace {

	// Every file of the game, in the order written.
	const Game_file game_files[] = {
	        {"shapes.vga", write_shapes_vga},        {"gumps.vga", write_gumps_vga},
	        {"fonts.vga", write_fonts_vga},          {"faces.vga", write_faces_vga},
	        {"sprites.vga", write_sprites_vga},      {"paperdol.vga", write_paperdol_vga},
	        {"palettes.flx", write_palettes_flx},    {"initgame.dat", write_initgame_dat},
	        {"mainshp.flx", write_mainshp_flx},      {"text.flx", write_text_flx},
	        {"shape information", write_shape_info},
	        {"xform.tbl", write_xform_tbl},          {"u7chunks", write_u7chunks},
	        {"patch folder", write_patch_folder},    {"demo.pal", write_pal_file},
	        {"patch/npcs.pre", write_npc_presets},
	        {"patch/shape_info.txt", write_patch_shape_info},
	        {"shapes.vga.grp", write_shape_groups},  {"font0000.vga", write_font0000_vga},
	        {"usecode", write_usecode},              {"source/usecode.uc", write_usecode_source},
	        {"mods/sample", write_sample_mod},
	        {"map01, map03", write_maps},
	        {"fixture game", write_fixture_game},
	        {"patch/shapes.vga.pre", write_shape_presets},
	};

	int usage() {
		std::cerr << "Usage: zorel_gamegen <out-folder> [<data-folder>]" << std::endl;
		return 2;
	}

	std::string absolute(const std::string& path) {
		char* full = realpath(path.c_str(), nullptr);
		if (!full) {
			return path;
		}
		std::string result = full;
		std::free(full);
		return result;
	}

	// The configuration's paths are absolute: the one output that depends
	// on where the game is written.
	bool write_demo_config(const std::string& out, const std::string& data_dir) {
		Configuration cfg;
		cfg.read_abs_config_file(out + "/zorel.cfg", "config");
		cfg.set("config/disk/data_path", absolute(data_dir), false);
		cfg.set("config/disk/game/demo/path", absolute(out), false);
		cfg.set("config/disk/game/demo/title", "Zorel demo", false);
		cfg.set("config/zstudio/default_game", "demo", false);
		return cfg.write_back();
	}

} // namespace

std::mt19937 Game_generator::rng_for(const std::string& name) const {
	// FNV-1a of the name: a fixed seed per file.
	std::uint32_t h = 2166136261u;
	for (unsigned char c : name) {
		h = (h ^ c) * 16777619u;
	}
	return std::mt19937(h);
}

int main(int argc, char** argv) {
	if (argc < 2 || argc > 3 || argv[1][0] == '-') {
		return usage();
	}
	const std::string out = argv[1];
	Game_generator    gen(out);
	const std::string static_dir = out + "/static";
	make_directory(static_dir.c_str(), 0755, true);
	if (!file_exists(static_dir)) {
		std::cerr << "zorel_gamegen: cannot create " << static_dir << std::endl;
		return 1;
	}
	try {
		for (const auto& file : game_files) {
			file.write(gen);
		}
		write_demomod_zip(gen);
	} catch (const zorel_exception& e) {
		std::cerr << "zorel_gamegen: " << e.what() << std::endl;
		return 1;
	}
	if (argc == 3 && !write_demo_config(out, argv[2])) {
		std::cerr << "zorel_gamegen: cannot write " << out << "/zorel.cfg" << std::endl;
		return 1;
	}
	std::cout << "zorel_gamegen: wrote " << sizeof(game_files) / sizeof(game_files[0])
	          << " files to " << static_dir << std::endl;
	std::cout << "zorel_gamegen: wrote " << gen.game_path("demomod.zip") << std::endl;
	return 0;
}
