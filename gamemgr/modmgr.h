// Games and mods the editor can open, and the list of them all.
//
// Every folder of a game or mod is published as a path alias named from a
// per-game prefix P: <P_PATH>, <P_STATIC>, <P_MODS>, <P_PATCH>, <P_SOURCE>,
// <P_SAVEGAME>, <P_GAMEDAT>; a mod's own are <M_PATCH>, <M_SOURCE>,
// <M_GAMEDAT>, <M_SAVEGAME> with M = P + "_" + its upper-cased title.
// Making one current copies its set into <STATIC>, <PATCH> and the rest.
#ifndef ZOREL_GAMEMGR_MODMGR_H
#define ZOREL_GAMEMGR_MODMGR_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gamemgr/identity.h"
#include "gamemgr/zorel_game.h"

class Configuration;

// The program's version, which mods name in their required_version.
constexpr const char* zorel_version = "1.13.1git";

// Whether a mod asking for version required runs on this program. Empty
// text and "0.0.00R" do not; missing numbers count as 0.
bool check_required_version(const std::string& required);

// What games and mods have in common.
class BaseGameInfo {
public:
	virtual ~BaseGameInfo() = default;

	// Where the settings of this game or mod are stored. A game gives the
	// program's configuration and "config/disk/game/<cfgname>/", returning
	// false (not the caller's to delete). A mod gives a new configuration
	// of its .cfg file and "mod_info/", returning true: the caller deletes it.
	virtual bool get_config_file(Configuration*& cfg, std::string& key_prefix) = 0;

	// Makes this game or mod the current one for path aliases.
	void setup_game_paths();

	Zorel_Game         get_game_type() const { return type; }
	int                get_game_language() const { return language; }
	const std::string& get_cfgname() const { return cfgname; }
	const std::string& get_path_prefix() const { return path_prefix; }
	const std::string& get_mod_title() const { return mod_title; }
	const std::string& get_menu_string() const { return menustring; }
	void               set_menu_string(std::string s) { menustring = std::move(s); }
	bool               have_expansion() const { return expansion; }
	bool               is_si_beta() const { return sibeta; }
	bool               is_found() const { return found; }
	bool               being_edited() const { return editing; }
	const std::string& get_codepage() const { return codepage; }
	void               set_codepage(std::string s) { codepage = std::move(s); }

protected:
	BaseGameInfo()                               = default;
	BaseGameInfo(const BaseGameInfo&)            = default;
	BaseGameInfo& operator=(const BaseGameInfo&) = default;

	Zorel_Game  type     = NO_GAME;
	int         language = 0;
	std::string cfgname;
	std::string path_prefix;
	std::string mod_title;
	std::string menustring;
	bool        expansion = false;
	bool        sibeta    = false;
	bool        found     = false;
	bool        editing   = false;
	std::string codepage  = "ASCII";
};

// A mod: its own .cfg file in its game's mods folder, the game's kind and
// static data, and patch, source and save folders of its own.
class ModInfo : public BaseGameInfo {
public:
	// Reads the mod file where it is, defines the mod's aliases and creates
	// its save folders. A title that cannot name a folder (empty, ".",
	// "..", or with '/', '\', '<', '>' or a NUL) defines and creates nothing:
	// is_usable() is then false.
	ModInfo(Zorel_Game type, int language, const std::string& cfgname, const std::string& mod_title,
	        const std::string& path_prefix, bool expansion, bool sibeta, bool editing,
	        const std::string& cfg_path);

	bool get_config_file(Configuration*& cfg, std::string& key_prefix) override;

	// Whether the title read from the file can name the mod's folders.
	static bool is_usable_title(const std::string& title);
	bool        is_usable() const { return usable; }

	const std::string& get_cfg_path() const { return cfg_path; }
	bool               is_mod_compatible() const { return compatible; }
	// Each option: (value, present in the mod file).
	std::pair<bool, bool> get_skip_splash() const { return skip_splash; }
	std::pair<bool, bool> get_menu_endgame() const { return menu_endgame; }
	std::pair<bool, bool> get_menu_credits() const { return menu_credits; }
	std::pair<bool, bool> get_menu_quotes() const { return menu_quotes; }
	std::pair<bool, bool> get_show_display_string() const { return show_display_string; }
	std::pair<bool, bool> get_force_digital_music() const { return force_digital_music; }

private:
	std::string           cfg_path;
	bool                  compatible = false;
	bool                  usable     = false;
	std::pair<bool, bool> skip_splash{false, false};
	std::pair<bool, bool> menu_endgame{false, false};
	std::pair<bool, bool> menu_credits{false, false};
	std::pair<bool, bool> menu_quotes{false, false};
	std::pair<bool, bool> show_display_string{false, false};
	std::pair<bool, bool> force_digital_music{false, false};
};

// A game, built from config/disk/game/<cfgname>/ of the program's
// configuration and identified from its folders.
class ModManager : public BaseGameInfo {
public:
	// menu is shown unless builtin_title lets a known edition show its own
	// title; silent suppresses the progress lines and warnings. Throws the
	// identity read failure of a damaged zip initgame.dat.
	ModManager(const std::string& cfgname, const std::string& menu, bool builtin_title,
	           bool silent = false);

	bool get_config_file(Configuration*& cfg, std::string& key_prefix) override;

	// "ULTIMA7", "FORGE", "SERPENT ISLE", "SILVER SEED", "DEVEL GAME", or the
	// key when the game is not there.
	const std::string&          get_identity() const { return identity; }
	std::vector<ModInfo>&       get_mod_list() { return mods; }
	const std::vector<ModInfo>& get_mod_list() const { return mods; }
	ModInfo&                    get_mod(std::size_t index) { return mods[index]; }
	// The first mod of that exact title: its index or -1, or itself or null.
	int      find_mod_index(const std::string& title) const;
	ModInfo* get_mod(const std::string& title);
	// As above, with a message on the error stream when there is no such
	// mod, or (check) when it does not run on this version.
	ModInfo* get_mod(const std::string& title, bool check);
	// Appends the mod of that .cfg file (left out, with a message, when its
	// title cannot name a folder) and stores the alias table.
	void add_mod(const std::string& title, const std::string& cfg_path);

private:
	void setup_save_paths();
	void gather_mods();
	// Appends the mod unless its title is unusable.
	void append_mod(const std::string& title, const std::string& cfg_path);

	std::vector<ModInfo> mods;
	std::string          identity;
};

// Every game the editor can open: the six standard keys, then the other
// games of config/disk/game in file order, with the first game of each
// kind remembered.
class Game_list {
public:
	// Builds the list and publishes <ULTIMA7_STATIC> and <SERPENT_STATIC>.
	// silent writes nothing. Throws what ModManager throws.
	explicit Game_list(bool silent = false);

	std::vector<ModManager>&       get_game_list() { return games; }
	const std::vector<ModManager>& get_game_list() const { return games; }
	std::size_t                    get_game_count() const { return games.size(); }
	ModManager&                    get_game(std::size_t index) { return games[index]; }

	// The first game of each kind; null when none was listed.
	ModManager* get_black_gate() { return slot(black_gate); }
	ModManager* get_forge_of_virtue() { return slot(forge_of_virtue); }
	ModManager* get_serpent_isle() { return slot(serpent_isle); }
	ModManager* get_silver_seed() { return slot(silver_seed); }
	ModManager* get_serpent_beta() { return slot(serpent_beta); }
	ModManager* get_devel_game() { return slot(devel_game); }

	// The first game of that key: its index or -1, or itself or null.
	int         find_game_index(const std::string& cfgname) const;
	ModManager* get_game(const std::string& cfgname);
	// Appends the game of that key, found or not, filling no slot, and
	// stores the alias table.
	void add_game(const std::string& cfgname, const std::string& menu);

private:
	ModManager* slot(int index) { return index < 0 ? nullptr : &games[index]; }
	void        fill_slot(const ModManager& game, int index);
	void report_standard_game(int index, const char* data_file, const char* title, const char* key,
	                          const char* alias);

	// Indices into games, which may grow; -1 for none.
	int                     black_gate      = -1;
	int                     forge_of_virtue = -1;
	int                     serpent_isle    = -1;
	int                     silver_seed     = -1;
	int                     serpent_beta    = -1;
	int                     devel_game      = -1;
	std::vector<ModManager> games;
	bool                    silent;
};

#endif
