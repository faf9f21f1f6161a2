// The kind of game: every shape-data reader and writer takes it, so it
// lives in a header of its own that needs no library.
#ifndef ZOREL_GAMEMGR_ZOREL_GAME_H
#define ZOREL_GAMEMGR_ZOREL_GAME_H

#include <cstdint>

enum Zorel_Game : std::int32_t {
	NO_GAME      = 0, // A configured game that is not there.
	BLACK_GATE   = 1, // The Black Gate and The Forge of Virtue.
	SERPENT_ISLE = 2, // Serpent Isle, The Silver Seed, the beta.
	DEVEL_GAME   = 3, // A game made with the editor, or the demo.
	NO_SAVE_GAME = 4  // Activation creates no save folders.
};

#endif
