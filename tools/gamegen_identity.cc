// initgame.dat and mainshp.flx of the synthetic game.
#include "tools/gamegen_identity.h"

void write_game_identity(const std::string& static_dir, const std::string& identity) {
	// The name field is an 8.3 name padded with NULs to 13 bytes.
	const std::string entry = std::string("identity", 8) + std::string(5, '\0') + identity;
	write_flex_file(static_dir + "/initgame.dat", {entry});
}

void write_initgame_dat(const Game_generator& gen) {
	const std::string path = gen.static_path("initgame.dat");
	write_game_identity(path.substr(0, path.rfind('/')), "demo");
}

void write_mainshp_flx(const Game_generator& gen) {
	write_flex_file(gen.static_path("mainshp.flx"), {});
}
