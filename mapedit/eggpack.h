// The three data words (and the text) that an egg of each of the eleven
// kinds carries, packed from the egg window's settings and unpacked into
// them. Pure functions; the window reads and fills its widgets.
#ifndef ZOREL_MAPEDIT_EGGPACK_H
#define ZOREL_MAPEDIT_EGGPACK_H

#include <string>

// Egg kinds: the notebook page of the egg window plus 1.
enum Egg_kind {
	egg_monster  = 1,
	egg_jukebox  = 2,
	egg_soundsfx = 3,
	egg_voice    = 4,
	egg_usecode  = 5,
	egg_missile  = 6,
	egg_teleport = 7,
	egg_weather  = 8,
	egg_path     = 9,
	egg_button   = 10,
	egg_intermap = 11
};

// What an egg's payload carries for its kind.
struct Egg_data {
	int         data1 = 0;
	int         data2 = 0;
	int         data3 = 0;
	std::string text; // A usecode egg's function name.
};

// The values of the settings widgets of every page (combo boxes as their
// active index). Only the page of the egg's kind is used.
struct Egg_settings {
	// 1 monster
	int monst_shape = 0, monst_frame = 0, monst_schedule = 0, monst_align = 0, monst_count = 0;
	// 2 jukebox, 3 sound effect, 4 speech
	int  juke_song     = 0;
	bool juke_cont     = false;
	int  sfx_number    = 0;
	bool sfx_cont      = false;
	int  speech_number = 0;
	// 5 usecode: a number (decimal or "0x" hexadecimal) or a function name
	std::string usecode_number;
	int         usecode_quality = 0;
	// 6 missile
	int missile_shape = 0, missile_dir = 0, missile_delay = 0;
	// 7 teleport: by position, or to an egg number
	bool teleport_coord = true;
	int  teleport_x = 0, teleport_y = 0, teleport_z = 0, teleport_eggnum = 0;
	// 8 weather, 9 path, 10 button
	int weather_type = 0, weather_length = 0;
	int pathegg_num     = 0;
	int btnegg_distance = 0;
	// 11 intermap
	int intermap_x = 0, intermap_y = 0, intermap_z = 0, intermap_mapnum = 0;
};

// The data words of an egg of kind; all zero for an unknown kind. The
// arithmetic wraps as 32-bit integers, so no typed value is undefined.
Egg_data pack_egg_data(int kind, const Egg_settings& settings);
// Sets the settings of kind's page from the data words; the other pages'
// settings are left alone. False for an unknown kind (nothing set).
bool unpack_egg_data(int kind, const Egg_data& data, Egg_settings& settings);

// A usecode entry's text as a number: blank gives 0; "0x" hexadecimal up
// to 32 bits (wrapped to a signed value) or a signed decimal 32-bit number,
// with blanks around it. False when the text is a function name.
bool parse_usecode_number(const std::string& text, int& number);

#endif
