// The synthetic game generator. Each file of the demo game is written by
// one function, listed in game_files (gamegen.cc); a writer draws its
// random numbers from its own generator, seeded from the file's name, so
// that adding a file never changes the others and every run gives the
// same bytes.
#ifndef ZOREL_TOOLS_GAMEGEN_H
#define ZOREL_TOOLS_GAMEGEN_H

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

class Game_generator {
public:
	explicit Game_generator(std::string out_dir) : out(std::move(out_dir)) {}

	// out + "/static/" + name.
	std::string static_path(const std::string& name) const { return out + "/static/" + name; }
	// out + "/" + name: beside the static folder.
	std::string game_path(const std::string& name) const { return out + "/" + name; }
	// A generator of its own for the named file.
	std::mt19937 rng_for(const std::string& name) const;

private:
	std::string out;
};

// A Flex archive titled "Written by ZorelStudio" holding objects, which
// replaces path only when written whole; throws file_write_exception.
void write_flex_file(const std::string& path, const std::vector<std::string>& objects);

// Writes one file; throws the file layer's exceptions on failure.
using Game_file_writer = void (*)(const Game_generator& gen);

struct Game_file {
	const char*      name;
	Game_file_writer write;
};

// gamegen_shapes.cc
void write_shapes_vga(const Game_generator& gen);
void write_gumps_vga(const Game_generator& gen);
void write_faces_vga(const Game_generator& gen);
void write_sprites_vga(const Game_generator& gen);
void write_paperdol_vga(const Game_generator& gen);
// gamegen_fonts.cc
void write_fonts_vga(const Game_generator& gen);
// gamegen_palettes.cc
void write_palettes_flx(const Game_generator& gen);
// gamegen_texts.cc
void write_text_flx(const Game_generator& gen);
// The item names of shapes 0 to 1023 as text.flx holds them ("" for a
// shape without a name), drawn from rng as write_text_flx draws them.
std::vector<std::string> demo_item_names(std::mt19937& rng);
std::vector<std::string> demo_item_names(const Game_generator& gen);
// gamegen_shapeinfo.cc: the .dat files and the text shape data files
void write_shape_info(const Game_generator& gen);
// <PATCH>/shape_info.txt and paperdol_info.txt: list entries and deletions
void write_patch_shape_info(const Game_generator& gen);
// gamegen_opening.cc: translucency tables, terrain, the patch folder, a
// palette file, user groups, a static font0000.vga
void write_xform_tbl(const Game_generator& gen);
void write_u7chunks(const Game_generator& gen);
void write_patch_folder(const Game_generator& gen);
// gamegen_presets.cc: <out>/patch/npcs.pre and <out>/patch/shapes.vga.pre
void write_npc_presets(const Game_generator& gen);
void write_shape_presets(const Game_generator& gen);
void write_pal_file(const Game_generator& gen);
void write_shape_groups(const Game_generator& gen);
void write_font0000_vga(const Game_generator& gen);
// gamegen_demomod.cc: demomod.zip beside the game, once its static files
// are written.
void write_demomod_zip(const Game_generator& gen);
// gamegen_usecode.cc: static/usecode (a symbol table), source/usecode.uc,
// and the installed mod "sample".
void write_usecode(const Game_generator& gen);
void write_usecode_source(const Game_generator& gen);
void write_sample_mod(const Game_generator& gen);
// gamegen_fixture.cc: the fixture game beside the demo game, and maps 1 and 3.
void write_fixture_game(const Game_generator& gen);
void write_maps(const Game_generator& gen);

#endif
