/*
 * Turns the program's configuration and the .cfg files of mods into game and mod objects, and
 * publishes their folders as path aliases. Game_list builds a ModManager for each key; its
 * constructor has the folders identified, defines the game's aliases and then builds a ModInfo
 * from each .cfg file in the mods folder. That order is needed, because a mod's folders are
 * expressed through its game's <P_MODS> and <P_SAVEGAME>. The alias table is shared:
 * setup_game_paths copies one set into the unprefixed names, and the table is stored when the list
 * is complete and again after add_mod or add_game.
 */
#include "gamemgr/modmgr.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "conf/Configuration.h"
#include "files/utils.h"

namespace {

	std::string upper_copy(std::string s) {
		to_upper(s);
		return s;
	}

	// A setting of the program's configuration, or def when it has none (or
	// there is no configuration at all).
	std::string game_setting(const std::string& key, const std::string& def) {
		std::string out = def;
		if (config) {
			config->value(key, out, def);
		}
		return out;
	}

	// Replaces the first "__MODS__" by mods, then the first "__MOD_PATH__" by
	// mod_path.
	std::string replace_tokens(std::string value, const std::string& mods,
	                           const std::string& mod_path) {
		static const std::string mods_token = "__MODS__";
		static const std::string path_token = "__MOD_PATH__";
		std::size_t              at         = value.find(mods_token);
		if (at != std::string::npos) {
			value.replace(at, mods_token.size(), mods);
		}
		// The search starts again from the front, so text brought in by the first replacement is
		// searched too. A second occurrence of either token stays as it is.
		at = value.find(path_token);
		if (at != std::string::npos) {
			value.replace(at, path_token.size(), mod_path);
		}
		return value;
	}

	// True when path names folder or something below it, with no ".."
	// component that could climb back out. Both are expanded names.
	bool lies_inside(const std::string& path, const std::string& folder) {
		// A NUL would cut the name short where the system reads it.
		if (path.find('\0') != std::string::npos || path.compare(0, folder.size(), folder) != 0 ||
		    (path.size() > folder.size() && path[folder.size()] != '/')) {
			// Also refused is a sibling that merely shares the prefix: for the folder "/g/mods",
			// the path "/g/mods2" has '2' where a '/' must follow.
			return false;
		}
		// An alias name below the folder would be stored as part of a new
		// alias and could make it refer to itself, which ends the program.
		if (path.find_first_of("<>", folder.size()) != std::string::npos) {
			return false;
		}
		// Here at stands on a '/', and each piece runs up to the next one. For "/g/mods/a/../b"
		// below "/g/mods" the pieces are "/a" and then "/..", which refuses the path; a name such
		// as "..x" gives a longer piece and passes.
		for (std::size_t at = folder.size(); at < path.size();) {
			const std::size_t next = std::min(path.find('/', at + 1), path.size());
			if (path.compare(at, next - at, "/..") == 0) {
				return false;
			}
			at = next;
		}
		return true;
	}

	// The expanded folder of a mod path setting. A mod file may come from
	// anywhere, so a value that leads outside the folder its kind belongs
	// in (the mods folder, or the save mods folder) is replaced by the
	// default.
	std::string mod_folder(const Configuration& modconfig, const std::string& key,
	                       const std::string& def, const std::string& parent,
	                       const std::string& mod_path, const std::string& title) {
		std::string text;
		modconfig.value(key, text, def);
		// Tokens are replaced before expansion, since parent and mod_path are themselves written
		// with aliases. Both sides of the comparison are then expanded names.
		const std::string path = get_system_path(replace_tokens(text, parent, mod_path));
		if (lies_inside(path, get_system_path(parent))) {
			return path;
		}
		std::cerr << "Mod '" << title << "': " << key << " '" << text
		          << "' is outside its folder; using '" << def << "'." << std::endl;
		return get_system_path(def);
	}

	// A number read as strtol with base 0 does, from text[pos]; pos ends just
	// past it, and never past the end of the text.
	long read_version_number(const std::string& text, std::size_t& pos) {
		if (pos >= text.size()) {
			pos = text.size();
			return 0;
		}
		const char* start = text.c_str() + pos;
		char*       end   = nullptr;
		// Base 0 takes "0x" as hexadecimal and a leading 0 as octal, so "010" reads as 8. Where no
		// number starts, the value is 0 and end equals start, which leaves pos where it was.
		const long  value = std::strtol(start, &end, 0);
		pos += static_cast<std::size_t>(end - start);
		return value;
	}

	// Three numbers, each read one character after the end of the previous
	// one; pos ends after the third.
	void read_version(const std::string& text, long numbers[3], std::size_t& pos) {
		// "1.13.1git" gives 1, 13 and 1 and leaves pos at 6, before "git". "1.4" runs out after
		// the second number, so the third is 0. The character skipped between numbers may be
		// anything, not just a dot.
		pos = 0;
		for (int i = 0; i < 3; ++i) {
			if (i > 0 && pos < text.size()) {
				++pos;
			}
			numbers[i] = read_version_number(text, pos);
		}
	}

} // namespace

bool check_required_version(const std::string& required) {
	if (required.empty() || required == "0.0.00R") {
		return false;
	}
	const std::string program = zorel_version;
	long              req[3];
	long              prog[3];
	std::size_t       req_end  = 0;
	std::size_t       prog_end = 0;
	read_version(required, req, req_end);
	read_version(program, prog, prog_end);
	for (int i = 0; i < 3; ++i) {
		// The first number that differs decides. On 1.13.1 a mod asking for "1.2.9" passes because
		// 2 < 13, and one asking for "1.14.0" does not because 14 > 13.
		if (req[i] > prog[i]) {
			return false;
		}
		if (req[i] < prog[i]) {
			return true;
		}
	}
	// With equal numbers the text after them counts, letter case ignored: the one refusal is a
	// request ending in "CVS" on a program ending in "R".
	const std::string req_rest  = upper_copy(required.substr(req_end));
	const std::string prog_rest = upper_copy(program.substr(prog_end));
	return !(req_rest == "CVS" && prog_rest == "R");
}

// --- BaseGameInfo ----------------------------------------------------------

void BaseGameInfo::setup_game_paths() {
	const std::string& p = path_prefix;
	// Static data and the mods folder come from the game's prefix, because a mod defines no such
	// aliases. The other four come from q: for prefix P and title "Foo" the patch folder is that
	// of <P_FOO_PATCH>.
	const std::string  q = mod_title.empty() ? p : p + "_" + upper_copy(mod_title);
	clone_system_path("<STATIC>", "<" + p + "_STATIC>");
	clone_system_path("<MODS>", "<" + p + "_MODS>");
	clone_system_path("<GAMEDAT>", "<" + q + "_GAMEDAT>");
	clone_system_path("<SAVEGAME>", "<" + q + "_SAVEGAME>");
	clone_system_path("<PATCH>", "<" + q + "_PATCH>");
	clone_system_path("<SOURCE>", "<" + q + "_SOURCE>");
	if (type != NO_SAVE_GAME) {
		// These names mean the new game or mod only after the cloning above; made earlier, the
		// folders would be those of the previous one.
		make_directory("<SAVEGAME>", 0755, false);
		make_directory("<GAMEDAT>", 0755, false);
	}
}

// --- ModInfo ---------------------------------------------------------------

bool ModInfo::is_usable_title(const std::string& title) {
	// A NUL would end the folder name early, perhaps at "..".
	return !title.empty() && title != "." && title != ".." &&
	       title.find_first_of(std::string("/\\<>\0", 5)) == std::string::npos;
}

ModInfo::ModInfo(Zorel_Game type_, int language_, const std::string& cfgname_,
                 const std::string& mod_title_, const std::string& path_prefix_, bool expansion_,
                 bool sibeta_, bool editing_, const std::string& cfg_path_)
    : cfg_path(cfg_path_) {
	type        = type_;
	language    = language_;
	cfgname     = cfgname_;
	mod_title   = mod_title_;
	path_prefix = path_prefix_;
	expansion   = expansion_;
	sibeta      = sibeta_;
	editing     = editing_;
	// Stays empty for a mod with an unusable title, since the constructor returns before reading
	// the codepage.
	codepage.clear();

	// Read where it is: a mod file never moves into the configuration folder.
	Configuration modconfig("", "modinfo");
	modconfig.read_abs_config_file(cfg_path, "");

	std::string text;
	// A title in the file wins over the one passed in, which gather_mods takes from the file's
	// name. The winner is what gets checked and what names the folders and aliases.
	modconfig.value("mod_info/mod_title", mod_title, mod_title_);
	modconfig.value("mod_info/display_string", menustring, mod_title_ + "\n(no description)");
	modconfig.value("mod_info/required_version", text, "");
	// A file without the entry leaves text empty, so the mod counts as incompatible.
	compatible = check_required_version(text);
	usable     = is_usable_title(mod_title);
	if (!usable) {
		// The title goes into folder and alias names from here on, so no alias may be defined and
		// no folder made before this check.
		return;
	}

	const std::string mods_dir      = "<" + path_prefix + "_MODS>";
	const std::string mod_dir       = mods_dir + "/" + mod_title;
	const std::string save_mods_dir = "<" + path_prefix + "_SAVEGAME>/mods";
	const std::string mod_save_dir  = save_mods_dir + "/" + mod_title;
	const std::string m             = "<" + path_prefix + "_" + upper_copy(mod_title);

	modconfig.value("mod_info/codepage", codepage, "ASCII");

	add_system_path(m + "_PATCH>", mod_folder(modconfig, "mod_info/patch", mod_dir + "/patch",
	                                          mods_dir, mod_dir, mod_title));
	add_system_path(m + "_SOURCE>", mod_folder(modconfig, "mod_info/source", mod_dir + "/patch",
	                                           mods_dir, mod_dir, mod_title));

	// Outer folder first: the mod's save folder lies in this one, and the default gamedat folder
	// lies in the mod's.
	make_directory(save_mods_dir.c_str(), 0755, false);
	make_directory(mod_save_dir.c_str(), 0755, false);

	// For this entry and savegame_path, __MODS__ stands for the save mods folder and __MOD_PATH__
	// for the mod's folder in it, so neither can point into the mods folder that holds the patch.
	add_system_path(m + "_GAMEDAT>",
	                mod_folder(modconfig, "mod_info/gamedat_path", mod_save_dir + "/gamedat",
	                           save_mods_dir, mod_save_dir, mod_title));
	make_directory((m + "_GAMEDAT>").c_str(), 0755, false);
	add_system_path(m + "_SAVEGAME>", mod_folder(modconfig, "mod_info/savegame_path", mod_save_dir,
	                                             save_mods_dir, mod_save_dir, mod_title));
	make_directory((m + "_SAVEGAME>").c_str(), 0755, false);

	// An absent key gives (false, false) and "no" gives (false, true), so a caller can tell a
	// refusal from silence.
	const auto option = [&](const char* name, std::pair<bool, bool>& out) {
		const std::string key = std::string("mod_info/") + name;
		out.second            = modconfig.key_exists(key);
		modconfig.value(key, text, "");
		out.first = out.second && (text == "true" || text == "yes");
	};
	option("skip_splash", skip_splash);
	option("menu_endgame", menu_endgame);
	option("menu_credits", menu_credits);
	option("menu_quotes", menu_quotes);
	option("show_display_string", show_display_string);
	option("force_digital_music", force_digital_music);
}

bool ModInfo::get_config_file(Configuration*& cfg, std::string& key_prefix) {
	// The file is read afresh at each call, so changes made through the result do not reach this
	// object's fields. The unique_ptr frees the configuration if the read throws.
	auto modconfig = std::make_unique<Configuration>("", "modinfo");
	modconfig->read_abs_config_file(cfg_path, "");
	cfg        = modconfig.release();
	key_prefix = "mod_info/";
	return true;
}

// --- ModManager ------------------------------------------------------------

ModManager::ModManager(const std::string& cfgname_, const std::string& menu, bool builtin_title,
                       bool silent) {
	cfgname                = cfgname_;
	const std::string base = "config/disk/game/" + cfgname;
	const std::string path =
	        game_setting(base + "/path", get_system_path("<GAMEHOME>") + "/" + cfgname);
	// The default follows the configured path: with path "/g/bg" it is "/g/bg/static". The mods,
	// patch and source defaults below work the same way.
	const std::string stat = game_setting(base + "/static_path", path + "/static");
	codepage               = game_setting(base + "/codepage", "ASCII");
	editing                = game_setting(base + "/editing", "no") == "yes";

	const Game_identity id = identify_game(cfgname, menu, path, stat, builtin_title, silent);
	found                  = id.found;
	identity               = id.identity;
	if (!id.there) {
		// Such a game keeps type NO_GAME, an empty prefix and no mods, and defines no aliases.
		// Game_list still lists it when it is being edited.
		return;
	}
	type        = id.type;
	language    = id.language;
	expansion   = id.expansion;
	sibeta      = id.sibeta;
	path_prefix = id.path_prefix;
	// A second installation of an edition keeps the first one's aliases.
	if (is_system_path_defined("<" + path_prefix + "_STATIC>")) {
		// An earlier game under this prefix has already defined its _STATIC alias below. A key
		// such as "mybg" gives this one the prefix MYBG instead.
		path_prefix = upper_copy(cfgname);
	}
	menustring = builtin_title ? id.title : menu;

	const std::string p = "<" + path_prefix;
	add_system_path(p + "_PATH>", path);
	add_system_path(p + "_STATIC>", stat);
	add_system_path(p + "_MODS>", game_setting(base + "/mods", path + "/mods"));
	add_system_path(p + "_PATCH>", game_setting(base + "/patch", path + "/patch"));
	add_system_path(p + "_SOURCE>", game_setting(base + "/source", path + "/source"));
	// Must come before gather_mods, whose mods make their save folders below <P_SAVEGAME> and
	// check their paths against it.
	setup_save_paths();
	gather_mods();
}

void ModManager::setup_save_paths() {
	const std::string base = "config/disk/game/" + cfgname;
	const std::string root = get_system_path("<SAVEHOME>") + "/" + cfgname;
	const std::string p    = "<" + path_prefix;
	add_system_path(p + "_SAVEGAME>", game_setting(base + "/savegame_path", root));
	make_directory((p + "_SAVEGAME>").c_str(), 0755, false);
	// The default hangs on root, not on the savegame_path setting: moving the saves alone leaves
	// gamedat where it was.
	add_system_path(p + "_GAMEDAT>", game_setting(base + "/gamedat_path", root + "/gamedat"));
	make_directory((p + "_GAMEDAT>").c_str(), 0755, false);
}

void ModManager::gather_mods() {
	mods.clear();
	const std::string mods_dir = "<" + path_prefix + "_MODS>";
	if (!file_exists(mods_dir)) {
		return;
	}
	std::vector<std::string> files;
	list_files(mods_dir + "/*.cfg", files, true);
	for (const std::string& file : files) {
		const std::size_t sep   = file.find_last_of("/\\");
		std::string       title = sep == std::string::npos ? file : file.substr(sep + 1);
		if (title.size() >= 4) {
			// Drops ".cfg", so "foo.cfg" proposes the title "foo", which the file's own mod_title
			// may replace.
			title.resize(title.size() - 4);
		}
		append_mod(title, file);
	}
}

void ModManager::append_mod(const std::string& title, const std::string& cfg_path) {
	// The title is known only once the file has been read, so the object is built first; an
	// unusable one has defined nothing and can simply be dropped.
	ModInfo mod(type, language, cfgname, title, path_prefix, expansion, sibeta, editing, cfg_path);
	if (!mod.is_usable()) {
		std::cerr << "Mod file '" << cfg_path << "' names the mod '" << mod.get_mod_title()
		          << "', which cannot be a folder name: the mod is left out." << std::endl;
		return;
	}
	// Growing the vector may move its elements, so pointers from get_mod must not be kept across
	// this.
	mods.push_back(std::move(mod));
}

bool ModManager::get_config_file(Configuration*& cfg, std::string& key_prefix) {
	// This is the program's shared configuration, and null when there is none.
	cfg        = config;
	key_prefix = "config/disk/game/" + cfgname + "/";
	return false;
}

int ModManager::find_mod_index(const std::string& title) const {
	for (std::size_t i = 0; i < mods.size(); ++i) {
		if (mods[i].get_mod_title() == title) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

ModInfo* ModManager::get_mod(const std::string& title) {
	const int index = find_mod_index(title);
	return index < 0 ? nullptr : &mods[index];
}

ModInfo* ModManager::get_mod(const std::string& title, bool check) {
	ModInfo* mod = get_mod(title);
	if (!mod) {
		std::cerr << "Mod '" << title << "' not found." << std::endl;
		return nullptr;
	}
	if (check && !mod->is_mod_compatible()) {
		std::cerr << "Mod '" << title << "' is not compatible with this version of Zorel."
		          << std::endl;
		return nullptr;
	}
	return mod;
}

// A mod already listed under the same title is not replaced: the new one goes to the end, and
// lookups by title still find the first.
void ModManager::add_mod(const std::string& title, const std::string& cfg_path) {
	append_mod(title, cfg_path);
	store_system_paths();
}

// --- Game_list -------------------------------------------------------------

namespace {

	const char* const standard_keys[] = {"blackgate",  "forgeofvirtue", "serpentisle",
	                                     "silverseed", "serpentbeta",   "demo"};

	bool is_standard(const std::string& key) {
		for (const char* k : standard_keys) {
			if (key == k) {
				return true;
			}
		}
		return false;
	}

} // namespace

Game_list::Game_list(bool silent_) : silent(silent_) {
	std::vector<std::string> keys(std::begin(standard_keys), std::end(standard_keys));
	if (config) {
		for (const std::string& key : config->listkeys("config/disk/game", false)) {
			// Standard keys are in the list already; adding them again would build those games
			// twice.
			if (!is_standard(key)) {
				keys.push_back(key);
			}
		}
	}
	for (const std::string& key : keys) {
		// Doubles as the sign that no title was configured: for "demo" it is "DEMO\nMissing
		// Title", and a title equal to it lets a known edition show its own.
		const std::string default_title = upper_copy(key) + "\nMissing Title";
		const std::string title = game_setting("config/disk/game/" + key + "/title", default_title);
		ModManager        game(key, title, title == default_title, silent);
		// A game being edited is kept even when it is not found, since its files may still be in
		// the making.
		if (game.being_edited() || game.is_found()) {
			games.push_back(game);
			fill_slot(games.back(), static_cast<int>(games.size() - 1));
		}
	}
	// Placeholders, so that both aliases are defined even when none of the standard games below is
	// found.
	add_system_path("<ULTIMA7_STATIC>", ".");
	add_system_path("<SERPENT_STATIC>", ".");
	// The order of the calls matters: a found expansion clones its static folder over the alias
	// its base game has just set.
	report_standard_game(black_gate, "zorel_bg.flx", "Black Gate", "blackgate", "<ULTIMA7_STATIC>");
	report_standard_game(forge_of_virtue, "zorel_bg.flx", "Forge of Virtue", "forgeofvirtue",
	                     "<ULTIMA7_STATIC>");
	report_standard_game(serpent_isle, "zorel_si.flx", "Serpent Isle", "serpentisle",
	                     "<SERPENT_STATIC>");
	report_standard_game(silver_seed, "zorel_si.flx", "Silver Seed", "silverseed",
	                     "<SERPENT_STATIC>");
	store_system_paths();
}

void Game_list::fill_slot(const ModManager& game, int index) {
	int* target = nullptr;
	switch (game.get_game_type()) {
	case BLACK_GATE:
		target = game.have_expansion() ? &forge_of_virtue : &black_gate;
		break;
	case SERPENT_ISLE:
		// The beta is tested before the expansion, so a beta never takes the Serpent Isle or
		// Silver Seed slot.
		if (game.is_si_beta()) {
			target = &serpent_beta;
		} else {
			target = game.have_expansion() ? &silver_seed : &serpent_isle;
		}
		break;
	case DEVEL_GAME:
		target = &devel_game;
		break;
	default:
		return;
	}
	// The first game of a kind keeps the slot: if it holds 0, a second game of that kind at index
	// 3 changes nothing.
	if (*target < 0) {
		*target = index;
	}
}

void Game_list::report_standard_game(int index, const char* data_file, const char* title,
                                     const char* key, const char* alias) {
	const std::string k = upper_copy(key);
	if (index < 0) {
		if (!silent) {
			std::cout << title << "   : not found (" << get_system_path("<" + k + "_STATIC>/")
			          << ")" << std::endl;
		}
		// The alias is left alone, and keeps "." or what an earlier call gave it.
		return;
	}
	if (!silent) {
		std::cout << title << "   : found" << std::endl;
	}
	// From the standard key's own prefix: a slot game under another prefix
	// leaves the alias undefined.
	clone_system_path(alias, "<" + k + "_STATIC>");
	// Silence ends the work only here, because the alias is needed whether or not anything is
	// printed.
	if (silent) {
		return;
	}
	const std::string file = data_file;
	// <BUNDLE> is not defined everywhere, so it is tested before a name is built on it. The
	// outcome is only printed.
	if ((is_system_path_defined("<BUNDLE>") && file_exists("<BUNDLE>/" + file)) ||
	    file_exists("<DATA>/" + file)) {
		std::cout << file << " : found" << std::endl;
	} else {
		std::cout << file << " : not found (" << get_system_path("<DATA>/" + file) << ")"
		          << std::endl;
	}
}

int Game_list::find_game_index(const std::string& cfgname) const {
	for (std::size_t i = 0; i < games.size(); ++i) {
		if (games[i].get_cfgname() == cfgname) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

ModManager* Game_list::get_game(const std::string& cfgname) {
	const int index = find_game_index(cfgname);
	return index < 0 ? nullptr : &games[index];
}

void Game_list::add_game(const std::string& cfgname, const std::string& menu) {
	// May move the games, so pointers from get_game or the slot getters do not outlive it; the
	// slots hold indices and stay right. If the constructor throws, nothing is appended or stored.
	games.emplace_back(cfgname, menu, false, false);
	store_system_paths();
}
