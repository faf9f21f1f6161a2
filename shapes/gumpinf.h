// Gump information: per gump shape of gumps.vga its container area, check
// mark, special flag, snap zones, dynamic elements and name, and the two
// tables of the shortcut bar, all from gump_info.txt (static copy, then
// patch copy) into three program-wide maps. What came from the patch copy
// or was changed in the editor is written back to <PATCH>/gump_info.txt.
#ifndef ZOREL_SHAPES_GUMPINF_H
#define ZOREL_SHAPES_GUMPINF_H

#include <array>
#include <map>
#include <string>
#include <vector>

#include "gamemgr/zorel_game.h"

struct Gump_snap_zone {
	std::string id;
	int         x = 0, y = 0, w = 0, h = 0;
	int         snap_x = 0, snap_y = 0;
	int         priority = 0;
	std::string type;
};

// The dynamic elements: their values as the file gives them.
struct Gump_dynamic_button {
	std::array<int, 10> values{};
};
struct Gump_dynamic_text {
	std::array<int, 6> values{};
};
struct Gump_dynamic_shape {
	std::array<int, 6> values{};
};
struct Gump_dynamic_slider {
	std::array<int, 13> values{};
};

class Gump_info {
public:
	bool container_from_patch       = false;
	bool checkmark_from_patch       = false;
	bool special_from_patch         = false;
	bool snap_zones_from_patch      = false;
	bool dynamic_buttons_from_patch = false;
	bool dynamic_texts_from_patch   = false;
	bool dynamic_shapes_from_patch  = false;
	bool dynamic_sliders_from_patch = false;
	bool name_from_patch            = false;
	bool container_modified         = false;
	bool checkmark_modified         = false;
	bool special_modified           = false;
	bool snap_zones_modified        = false;
	bool dynamic_buttons_modified   = false;
	bool dynamic_texts_modified     = false;
	bool dynamic_shapes_modified    = false;
	bool dynamic_sliders_modified   = false;
	bool name_modified              = false;

	int  container_x = 0, container_y = 0, container_w = 0, container_h = 0;
	int  container_extra = 0; // optional fifth value of the area line
	int  checkmark_x = 0, checkmark_y = 0;
	int  checkmark_shape = 0; // the gump drawn as this gump's check mark
	bool has_area        = false;
	bool has_checkmark   = false;
	bool is_checkmark    = false; // another gump uses this one as check mark
	bool is_special      = false;

	std::vector<Gump_snap_zone>      snap_zones;
	std::vector<Gump_dynamic_button> dynamic_buttons;
	std::vector<Gump_dynamic_text>   dynamic_texts;
	std::vector<Gump_dynamic_shape>  dynamic_shapes;
	std::vector<Gump_dynamic_slider> dynamic_sliders;
	std::string                      name;

	// The gump's entry, or null. Owned by the map, valid until it changes.
	static Gump_info* get(int gump);
	// The gump's entry, inserted new when absent.
	static Gump_info& get_or_create(int gump);
	// Empties the three maps and clears gump_info_modified.
	static void                      clear_all();
	static std::map<int, Gump_info>& get_all();
};

// Set by the editor after it changed an entry; while set, gump_info.txt is
// not read again.
extern bool gump_info_modified;

struct Shortcutbar_icon_variant {
	int  value1 = 0, value2 = 0, value3 = 0, value4 = -1;
	bool value5 = false;
	int  value6 = -1, value7 = 0, value8 = 0, value9 = -1;
	bool present    = false;
	bool from_patch = false; // read from the patch copy: written back
};

struct Shortcutbar_icon_info {
	Shortcutbar_icon_variant first, second, third;

	static const Shortcutbar_icon_info*          get(int id);
	static std::map<int, Shortcutbar_icon_info>& get_all();
};

struct Shortcutbar_action_entry {
	std::string text1;
	bool        flag1 = false;
	std::string text2;
	bool        flag2      = false;
	bool        present    = false;
	bool        from_patch = false; // read from the patch copy: written back

	// The entry when it exists and is present, else null.
	static const Shortcutbar_action_entry*          get(int id);
	static std::map<int, Shortcutbar_action_entry>& get_all();
};

// Loads gump_info.txt into the three maps, emptied first, and marks every
// gump named as another's check mark. Throws the file_open_exception of
// load_text_data_file (shapes/datafile.h).
void read_gump_info_file(bool editing, Zorel_Game game);

// Writes <PATCH>/gump_info.txt (version 1): the nine gump sections with
// what came from the patch copy or was edited, then the shortcut-bar
// entries of the patch copy. Nothing at all (an existing file keeps its
// bytes) when there is nothing to write. Throws file_open_exception, or
// file_write_exception (the old copy then stays).
void write_gump_info_file();

#endif
