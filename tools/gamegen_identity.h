// The two files that make a folder a game the editor lists: initgame.dat
// with the identity entry, and mainshp.flx, whose checksum tells the
// editions of the outside party's games apart (any value does for ours).
#ifndef ZOREL_TOOLS_GAMEGEN_IDENTITY_H
#define ZOREL_TOOLS_GAMEGEN_IDENTITY_H

#include <string>

#include "tools/gamegen.h"

// Writes static_dir + "/initgame.dat": a Flex whose one entry is the
// 13-byte name field "identity" followed by identity. Throws the file
// layer's exceptions on failure.
void write_game_identity(const std::string& static_dir, const std::string& identity);

// The generator's own game is the demo game: identity "demo".
void write_initgame_dat(const Game_generator& gen);
// An empty Flex archive.
void write_mainshp_flx(const Game_generator& gen);

#endif
