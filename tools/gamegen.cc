// zorel_gamegen <out-folder>: writes a small, complete synthetic game into
// <out-folder>/static, the same bytes on every run.
#include "tools/gamegen.h"
#include "tools/gamegen_identity.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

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
	};

	int usage() {
		std::cerr << "Usage: zorel_gamegen <out-folder>" << std::endl;
		return 2;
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
	if (argc != 2 || argv[1][0] == '-') {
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
	std::cout << "zorel_gamegen: wrote " << sizeof(game_files) / sizeof(game_files[0])
	          << " files to " << static_dir << std::endl;
	std::cout << "zorel_gamegen: wrote " << gen.game_path("demomod.zip") << std::endl;
	return 0;
}

void write_flex_file(const std::string& path, const std::vector<std::string>& objects) {
	OFileDataSource out(path);
	{
		Flex_writer writer(out, "Written by ZorelStudio", objects.size());
		for (const std::string& object : objects) {
			out.write(object.data(), object.size());
			writer.finish_object();
		}
		if (!writer.close()) {
			throw file_write_exception(path);
		}
	}
	out.close();
}
