// Which game a folder holds: the identity text of its initgame.dat (a Flex
// entry named "identity", or a zip member of that name) and the CRC-32 of
// its mainshp.flx, which tells the editions and languages apart.
#ifndef ZOREL_GAMEMGR_IDENTITY_H
#define ZOREL_GAMEMGR_IDENTITY_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "gamemgr/zorel_game.h"

class IDataSource;

// Identity texts longer than this are cut: however large a file declares
// its identity, no more is read.
constexpr std::size_t max_identity_size = 64 * 1024;

// The identity text of an initgame.dat held in source (its position
// changes); name is used only in the failure message. fallback for a null
// source, a Flex archive without an identity entry, and a source that is
// neither Flex nor zip; "*" for a zip archive without an "identity" member.
// Throws file_read_exception when that member cannot be opened.
std::string get_game_identity(const char* name, IDataSource* source, const std::string& fallback);
// The same for a file (aliases expanded); fallback when it does not exist.
std::string get_game_identity(const char* path, const std::string& fallback);

// Unless silent, the two warning lines about a checksum that names no
// known edition, guessing the edition called title.
void report_unknown_crc(std::uint32_t crc, bool silent, const char* title);

// What identification decided about one configured game.
struct Game_identity {
	bool        there = false; // False: the game is not there at all.
	bool        found = false; // <static>/initgame.dat exists.
	std::string identity;      // A known identity, "DEVEL GAME" or the key.
	Zorel_Game  type      = NO_GAME;
	int         language  = 0;
	bool        expansion = false;
	bool        sibeta    = false;
	std::string path_prefix; // Upper case.
	std::string title;       // The built-in title, or the menu text.
};

// Identifies the game of key at path / static_path and, unless silent,
// writes its "Looking for" line to standard output. title is the built-in
// title of a known edition when builtin_title, else menu; a development
// game always gets menu. Throws what get_game_identity throws.
Game_identity identify_game(const std::string& key, const std::string& menu,
                            const std::string& path, const std::string& static_path,
                            bool builtin_title, bool silent);

#endif
