/*
 * Installs mods from a zip archive into a game's mods folder, and unpacks plain zip archives.
 * InstallMod hands the archive to a Mod_installer, which collects the root cfg files and folder
 * entries and then takes the mods in turn: read the description, settle patch folder and game,
 * check names and room, remove the old copy, extract. The checks stay ahead of the removal because
 * they can still refuse the mod. One Zip_reader with a single current member is shared by these
 * steps, so they position it anew. Both ways of extracting write through copy_member, and failures
 * travel up as nonzero codes.
 */
#include "gamemgr/modinstall.h"

#include <cctype>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "conf/Configuration.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/identity.h"
#include "gamemgr/modmgr.h"
#include "gamemgr/zipentry.h"
#include "gamemgr/zipsource.h"
#include "platform/posixfs.h"

namespace {

	std::string quoted(const std::string& s) {
		return "\"" + s + "\"";
	}

	std::string lower_copy(std::string_view s) {
		std::string out(s);
		for (char& c : out) {
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		}
		return out;
	}

	// A mod description at the archive's root: "<mod>.cfg" in any letter
	// case, whose mod name can name a folder of the mods folder.
	bool is_cfg_name(const std::string& name) {
		// More than four characters leaves at least one for the mod name, so ".cfg" alone is
		// refused and mod[0] below exists. The explicit length 3 lets NUL be among the characters
		// searched for. "Foo.CFG" passes and names the mod "Foo".
		if (name.size() <= 4 || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
		    lower_copy(std::string_view(name).substr(name.size() - 4)) != ".cfg") {
			return false;
		}
		const std::string mod = name.substr(0, name.size() - 4);
		// "." and ".." would name the mods folder or its parent, and "<" opens a path alias such
		// as <X_MODS>.
		return mod != "." && mod != ".." && mod[0] != '<';
	}

	// The first component of a member's folder; "" for a root member.
	std::string_view top_folder(std::string_view name) {
		// For "foo/data/a.dat" the folders are "foo/data", then "foo", then "", which ends the
		// loop with "foo". The result is a view into name and is valid as long as those characters
		// are.
		std::string_view top = directory_part(name);
		for (auto up = directory_part(top); !up.empty(); up = directory_part(up)) {
			top = up;
		}
		return top;
	}

	// A patch path may be anything a mod description says; it names the
	// folder that is removed before installing, so it must lie inside the
	// mod's own folder.
	bool is_safe_patch(const std::string& patch, const std::string& modname) {
		if (!is_safe_member_name(patch)) {
			return false;
		}
		// Compares the whole first component: for the mod "foo", "foo/patch" passes while
		// "foobar/patch" does not. A patch without a separator has end == npos and is compared in
		// full, so "foo" itself passes too.
		const auto end = patch.find_first_of("/\\");
		return patch.compare(0, end, modname) == 0;
	}

	// True when a folder on the way from mods to mods/patch, the last one
	// aside, is a symbolic link: removing through it could leave the mods
	// folder. (remove_directory takes a link given itself as a link.)
	bool passes_link(const std::string& mods, std::string_view patch) {
		// With the slash left on, "foo/patch/" would make "foo/patch" look like a folder on the
		// way rather than the last one.
		if (!patch.empty() && patch.back() == '/') {
			patch.remove_suffix(1);
		}
		std::string path = get_system_path(mods);
		for (std::size_t at = 0;;) {
			const auto end = patch.find_first_of("/\\", at);
			if (end == std::string_view::npos) {
				return false;
			}
			// For "foo/patch" this tests mods/foo and then stops, as no separator follows "patch".
			// The mods folder itself is not tested.
			path += "/";
			path += patch.substr(at, end - at);
			if (platform::is_symlink(path.c_str())) {
				return true;
			}
			at = end + 1;
		}
	}

	// What became of copying the current member into a file.
	struct Copy_result {
		enum Step {
			done,
			member, // The member could not be opened, read or closed: code.
			output, // The file could not be opened.
			memory, // No buffer could be had.
			write   // Writing or putting the file in place failed.
		} step;
		int code;
	};

	// Copies the current member, size bytes as declared, into path through
	// a replacing stream: the file changes only when every byte came and the
	// CRC matched.
	Copy_result copy_member(Zip_reader& zip, const std::string& path, std::uint64_t size,
	                        std::vector<char>& buffer) {
		// Until this succeeds there is nothing to close; after it, each return closes the member
		// first, which leaves the reader free for the next one.
		if (!zip.open_current()) {
			return {Copy_result::member, zip.last_result()};
		}
		std::unique_ptr<std::ostream> out;
		try {
			out = open_output_stream(path.c_str(), false);
		} catch (const zorel_exception&) {
			zip.close_current();
			return {Copy_result::output, 0};
		}
		int read = 0;
		try {
			// The sink does not look at the stream's state. A failed write leaves the stream bad,
			// and good() below catches that once for the whole member.
			read = read_member(zip, size, buffer, [&out](const char* data, std::size_t len) {
				out->write(data, static_cast<std::streamsize>(len));
			});
		} catch (const std::bad_alloc&) {
			zip.close_current();
			discard_output_stream(*out);
			return {Copy_result::memory, 0};
		}
		// Closing comes before the commit because its result can still condemn the data just
		// written. The member is closed after a failed read as well.
		const bool closed = zip.close_current();
		if (read != 0 || !closed) {
			discard_output_stream(*out);
			return {Copy_result::member, read != 0 ? read : zip.last_result()};
		}
		if (!out->good() || !commit_output_stream(*out)) {
			discard_output_stream(*out);
			return {Copy_result::write, 0};
		}
		return {Copy_result::done, 0};
	}

	using Game_slot = ModManager* (Game_list::*)();

	// What a game identity asks for.
	struct Wanted_game {
		const char* identity;
		Game_slot   slots[2]; // The first configured one is used.
		bool        expansion;
		const char* title;   // Shown when no such game is configured.
		Game_slot   base[2]; // An expansion's family: decides -11 against -12.
	};

	// ULTIMA7 and SERPENT ISLE accept their expansion's game as second choice, while FORGE and
	// SILVER SEED accept no substitute. With Black Gate alone configured and no target given, a
	// FORGE mod finds nothing in slots but something in base, which gives -11; with neither game
	// configured it gives -12.
	const Wanted_game wanted_games[] = {
	        {"ULTIMA7",
	         {&Game_list::get_black_gate, &Game_list::get_forge_of_virtue},
	         false,
	         "ULTIMA VII\nTHE BLACK GATE",
	         {nullptr, nullptr}},
	        {"FORGE",
	         {&Game_list::get_forge_of_virtue, nullptr},
	         true,
	         "ULTIMA VII\nTHE FORGE OF VIRTUE",
	         {&Game_list::get_black_gate, &Game_list::get_forge_of_virtue}},
	        {"SERPENT ISLE",
	         {&Game_list::get_serpent_isle, &Game_list::get_silver_seed},
	         false,
	         "ULTIMA VII PART 2\nSERPENT ISLE",
	         {nullptr, nullptr}},
	        {"SILVER SEED",
	         {&Game_list::get_silver_seed, nullptr},
	         true,
	         "ULTIMA VII PART 2\nTHE SILVER SEED",
	         {&Game_list::get_serpent_isle, &Game_list::get_silver_seed}},
	        {"DEVEL GAME",
	         {&Game_list::get_devel_game, nullptr},
	         false,
	         "ZOREL\nDEMO GAME",
	         {nullptr, nullptr}},
	};

	// Its empty slots match no configured game, so a mod that gets this row needs a target from
	// the caller or ends with -12.
	const Wanted_game unknown_game = {
	        "", {nullptr, nullptr}, false, "Unknown Game", {nullptr, nullptr}};

	const Wanted_game& wanted_game(const std::string& identity) {
		for (const Wanted_game& row : wanted_games) {
			if (identity == row.identity) {
				return row;
			}
		}
		return unknown_game;
	}

	// One InstallMod call: the archive, the cfgs and folders found in it,
	// and the buffer shared by every member.
	class Mod_installer {
	public:
		Mod_installer(Zip_reader& zip_, ModManager* target_, Game_list* games_,
		              const Free_space_query& free_space_)
		    : zip(zip_), target(target_), games(games_), free_space(free_space_) {}

		int run();

	private:
		int  find_cfgs();
		int  install(const std::string& cfg);
		int  read_cfg(const std::string& cfg, Configuration& modcfg);
		int  read_identity(const std::string& patch, std::string& identity);
		int  choose_game(const std::string& identity, ModManager*& game);
		int  check_names(const std::string& modname, const std::string& cfg,
		                 std::uint64_t& declared);
		int  check_room(const std::string& mods, const std::string& modname,
		                std::uint64_t declared) const;
		void clear_old_copy(const std::string& mods, const std::string& cfg,
		                    const std::string& patch);
		int  extract(const std::string& modname, const std::string& cfg, const std::string& patch,
		             const std::string& mods, const ModManager& game);
		int  extract_file(const std::string& mods, const std::string& name, std::uint64_t size);

		ModManager* first_configured(const Game_slot (&slots)[2]) const;
		static bool belongs(const std::string& name, const std::string& modname,
		                    const std::string& cfg) {
			// The cfg lies at the root, outside the mod's folder, so it needs the second test.
			// Whole components are compared: "foobar/x" does not belong to "foo".
			return top_folder(name) == modname || name == cfg;
		}
		static int extract_error(const std::string& name) {
			std::cerr << "InstallMod: error trying to extract file " << quoted(name)
			          << " from mod zip" << std::endl;
			return -16;
		}

		Zip_reader&             zip;
		ModManager*             target;
		Game_list*              games;
		// A reference, so the caller's query has to outlive the installer.
		const Free_space_query& free_space;
		std::set<std::string> cfgs; // Sorted: the order of installation.
		std::set<std::string> dirs;
		// Handed to read_member for one member after another, so that its memory can be reused.
		std::vector<char>     buffer;
	};

	int Mod_installer::run() {
		if (const int error = find_cfgs()) {
			return error;
		}
		if (cfgs.empty()) {
			std::cerr << "InstallMod: No cfg file found in mod. Unable to install" << std::endl;
			return -4;
		}
		// The first failure ends the run and its code is returned; mods from earlier cfgs stay
		// installed.
		for (const std::string& cfg : cfgs) {
			if (const int error = install(cfg)) {
				return error;
			}
		}
		return 0;
	}

	int Mod_installer::find_cfgs() {
		if (!zip.first()) {
			std::cerr << "InstallMod: Error calling unzGoToFirstFile" << std::endl;
			return -3;
		}
		std::string   name;
		std::uint64_t size = 0;
		do {
			if (!zip.current_info(name, size)) {
				std::cerr << "InstallMod: Error calling unzGetCurrentFileInfo" << std::endl;
				return -3;
			}
			if (is_cfg_name(name)) {
				cfgs.insert(name);
			}
			// "foo/" is kept as "foo", while a bare "/" is too short and ignored. A folder that
			// appears merely in the path of a file such as "foo/a.dat" is not recorded, so install
			// refuses a mod without its own folder entry.
			if (name.size() >= 2 && name.back() == '/') {
				dirs.insert(name.substr(0, name.size() - 1));
			}
		} while (zip.next());
		return 0;
	}

	int Mod_installer::install(const std::string& cfg) {
		const std::string modname = cfg.substr(0, cfg.size() - 4);
		std::cout << "InstallMod: Found cfg file " << quoted(cfg) << " in modzip. " << std::endl;
		if (dirs.count(modname) == 0) {
			std::cerr << "InstallMod: Directory " << quoted(modname)
			          << " for mod not found in zipfile. Unable to install " << std::endl;
			return -5;
		}

		Configuration modcfg("", "modinfo");
		if (const int error = read_cfg(cfg, modcfg)) {
			return error;
		}
		std::string required;
		modcfg.value("mod_info/required_version", required, "");
		if (required.empty()) {
			std::cerr << "InstallMod: Warning Mod is missing required_version value in mod cfg. "
			             "This mod will be installed but may not appear in the mod menu."
			          << std::endl;
		} else if (!check_required_version(required)) {
			std::cerr << "InstallMod: Warning Mod is not compatible with this version of zorel. "
			             "Zorel v"
			          << required
			          << " is required. This mod will be installed but may not appear in the mod "
			             "menu."
			          << std::endl;
		}

		std::string patch;
		modcfg.value("mod_info/patch", patch, "__MOD_PATH__/patch");
		static const std::string token = "__MOD_PATH__";
		// With the default value the mod "foo" gets "foo/patch". The first occurrence of the token
		// is replaced; later ones stay and count as ordinary text in the checks below.
		if (const auto at = patch.find(token); at != std::string::npos) {
			patch.replace(at, token.size(), modname);
		}
		if (patch.empty()) {
			std::cerr << "InstallMod: Didn't find patch path in mod cfg" << std::endl;
			return -8;
		}
		if (!is_safe_patch(patch, modname)) {
			std::cerr << "InstallMod: Unsafe patch path " << quoted(patch) << " in mod cfg"
			          << std::endl;
			return -8;
		}

		std::string identity;
		modcfg.value("mod_info/game_identity", identity, "");
		// The description's value goes in as the default, and an identity found in the mod's own
		// initgame.dat replaces it before the game is chosen.
		if (const int error = read_identity(patch, identity)) {
			return error;
		}
		ModManager* game = nullptr;
		if (const int error = choose_game(identity, game)) {
			return error;
		}
		std::uint64_t declared = 0;
		// Nothing has been changed on disk so far, and the name and room checks keep it so.
		// clear_old_copy is the first step that removes files, so a new check that can refuse the
		// mod belongs before it.
		if (const int error = check_names(modname, cfg, declared)) {
			return error;
		}
		const std::string mods = "<" + game->get_path_prefix() + "_MODS>";
		if (const int error = check_room(mods, modname, declared)) {
			return error;
		}
		clear_old_copy(mods, cfg, patch);
		return extract(modname, cfg, patch, mods, *game);
	}

	int Mod_installer::read_cfg(const std::string& cfg, Configuration& modcfg) {
		std::string   name;
		std::uint64_t size = 0;
		// A cfg that cannot be located leaves modcfg as it was constructed, and install goes on
		// with its default values.
		if (!zip.locate(cfg) || !zip.current_info(name, size)) {
			return 0;
		}
		std::string text;
		// The size is tested first so that an oversized cfg is not even opened; it ends with -6,
		// as an unreadable one does.
		bool        good = size <= max_mod_cfg_size && zip.open_current();
		if (good) {
			int read = 0;
			try {
				read = read_member(zip, size, buffer, [&text](const char* data, std::size_t len) {
					text.append(data, len);
				});
			} catch (const std::bad_alloc&) {
				read = Zip_reader::bad_zip;
			}
			// close_current stands first because && would skip it after a failed read and leave
			// the member open.
			good = zip.close_current() && read == 0;
		}
		if (!good) {
			std::cerr << "InstallMod: Error unzipping mod cfg" << std::endl;
			return -6;
		}
		if (!modcfg.read_config_string(text)) {
			std::cerr << "InstallMod: Error parsing mod cfg" << std::endl;
			return -7;
		}
		return 0;
	}

	int Mod_installer::read_identity(const std::string& patch, std::string& identity) {
		const std::string initgame = patch + "/initgame.dat";
		std::string       name;
		std::uint64_t     size = 0;
		// A member too large to be a mod's initgame.dat, or one that cannot
		// be read, leaves the description's identity.
		if (!zip.locate(initgame) || !zip.current_info(name, size) || size > max_initgame_size ||
		    !zip.open_current()) {
			return 0;
		}
		std::string data;
		int         read = 0;
		try {
			read = read_member(zip, size, buffer, [&data](const char* bytes, std::size_t len) {
				data.append(bytes, len);
			});
		} catch (const std::bad_alloc&) {
			zip.close_current();
			std::cerr << "ExtractZip: Failed to allocate extract buffer of size " << size
			          << " for file " << initgame << std::endl;
			return -9;
		}
		// A failed read keeps the description's identity and lets the installation go on, whereas
		// a member that was read in full but fails on closing stops it with -10.
		if (read != 0) {
			zip.close_current();
			return 0;
		}
		if (!zip.close_current()) {
			std::cerr << "InstallMod: Error unzipping mod initgame. Not installing mod"
			          << std::endl;
			return -10;
		}
		IBufferDataView view(data.data(), data.size());
		try {
			// A Flex without an identity entry gives the old value back, and a zip without the
			// member gives "*", which matches no row of wanted_games. On a throw the assignment
			// does not happen, so identity keeps its value.
			identity = get_game_identity(initgame.c_str(), &view, identity);
		} catch (const file_read_exception&) {
			// A damaged identity inside it counts as an unreadable file.
		}
		return 0;
	}

	ModManager* Mod_installer::first_configured(const Game_slot (&slots)[2]) const {
		// Order matters: with both Black Gate and Forge of Virtue configured, ULTIMA7 gets the
		// former. Null slots and a null games are passed over, and a null result means that
		// nothing suitable is configured.
		for (const Game_slot slot : slots) {
			if (games && slot) {
				if (ModManager* game = (games->*slot)()) {
					return game;
				}
			}
		}
		return nullptr;
	}

	int Mod_installer::choose_game(const std::string& identity, ModManager*& game) {
		const Wanted_game& row = wanted_game(identity);
		game                   = first_configured(row.slots);
		const bool  found      = game != nullptr;
		std::string wanted     = found ? game->get_menu_string() : row.title;
		if (const auto nl = wanted.find('\n'); nl != std::string::npos) {
			wanted.replace(nl, 1, ": ");
		}
		// Without a target the mod needs a game of its own. -11 says that the family is there and
		// the expansion is not; rows that are no expansion end with -12.
		if (!target && !found) {
			const bool base_there = row.expansion && first_configured(row.base);
			std::cerr << "InstallMod: Correct Game for mod not found. " << quoted(wanted)
			          << " required. This mod will not be installed. " << std::endl;
			return base_there ? -11 : -12;
		}
		std::cout << "InstallMod: Mod wants to install to game: " << wanted << std::endl;
		// A target given by the caller wins over the identity: mismatches are warned about, and
		// the mod goes there all the same.
		if (target) {
			std::cout << "InstallMod: Installing mod to Game : " << target->get_menu_string()
			          << std::endl;
			if (row.expansion && !target->have_expansion()) {
				std::cout << "InstallMod: Warning: trying to install a mod that wants an expansion "
				             "into a game that does not have the expansion"
				          << std::endl;
			}
			if (found && target != game) {
				std::cout << "InstallMod: Warning: This mod is being installed to a different game "
				             "than it expects. Mod wont be playable"
				          << std::endl;
			}
			game = target;
		}
		return 0;
	}

	// Also totals the sizes the mod's files declare (saturating).
	int Mod_installer::check_names(const std::string& modname, const std::string& cfg,
	                               std::uint64_t& declared) {
		std::string   name;
		std::uint64_t size = 0;
		declared           = 0;
		// A damaged directory ends the walk here as it ends extraction there:
		// what lies beyond it is never reached.
		for (bool more = zip.first(); more && zip.current_info(name, size); more = zip.next()) {
			if (!belongs(name, modname, cfg)) {
				continue;
			}
			if (!is_safe_member_name(name)) {
				return extract_error(name);
			}
			if (name.back() != '/') {
				// Comparing with the room left avoids a wrap: with declared at UINT64_MAX - 10, a
				// size of 20 exceeds 10 and the total becomes UINT64_MAX.
				declared = size > UINT64_MAX - declared ? UINT64_MAX : declared + size;
			}
		}
		return 0;
	}

	int Mod_installer::check_room(const std::string& mods, const std::string& modname,
	                              std::uint64_t declared) const {
		const std::string folder = get_system_path(mods);
		const long long   free =
		        free_space ? free_space(folder) : platform::free_space(folder.c_str());
		// A negative answer gives no amount to compare with, so the mod is let through; an exact
		// fit passes too. The old copy is still on disk at this point, so its space does not count
		// as free.
		if (free < 0 || declared <= static_cast<std::uint64_t>(free)) {
			return 0;
		}
		std::cerr << "InstallMod: Mod " << quoted(modname) << " needs " << declared
		          << " bytes, but only " << free << " bytes are free for "
		          << quoted(folder) << ". Unable to install" << std::endl;
		return -19;
	}

	void Mod_installer::clear_old_copy(const std::string& mods, const std::string& cfg,
	                                   const std::string& patch) {
		make_directory(mods.c_str(), 0755, false);
		remove_file((mods + "/" + cfg).c_str());
		// Files left in the patch folder by an earlier copy would mix with the new ones, so the
		// folder is removed as a whole. When a folder on the way is a link it is left alone. What
		// lies outside the patch folder is kept in both cases.
		if (!passes_link(mods, patch)) {
			remove_directory((mods + "/" + patch).c_str(), true);
		}
	}

	int Mod_installer::extract(const std::string& modname, const std::string& cfg,
	                           const std::string& patch, const std::string& mods,
	                           const ModManager& game) {
		// Patch files take the letter case of the static files they replace.
		std::map<std::string, std::string> static_names;
		std::vector<std::string>           listed;
		list_files("<" + game.get_path_prefix() + "_STATIC>/*", listed, true);
		for (const std::string& path : listed) {
			const auto base                = file_name_part(path);
			// The lower-case name is the key and the real spelling the value; of two static files
			// differing in case alone, the one listed last counts.
			static_names[lower_copy(base)] = std::string(base);
		}

		if (!zip.first()) {
			return 0;
		}
		std::string   name;
		std::uint64_t size = 0;
		while (true) {
			if (!zip.current_info(name, size)) {
				break;
			}
			if (belongs(name, modname, cfg)) {
				const std::string dir(directory_part(name));
				const std::string base(file_name_part(name));
				// Direct children of the patch folder are the ones renamed: with "shapes.vga"
				// among the static files, "foo/patch/SHAPES.VGA" is written as
				// "foo/patch/shapes.vga".
				if (dir == patch && !base.empty()) {
					const auto it = static_names.find(lower_copy(base));
					if (it != static_names.end() && it->second != base) {
						std::cout << "InstallMod: Mod file " << quoted(name) << " being renamed to "
						          << quoted(it->second) << std::endl;
						name = dir + "/" + it->second;
					}
				}
				// The archive may list a file before its folder, so the folder is made here for
				// each member. For the root cfg dir is empty, which makes this the mods folder
				// itself.
				make_directory((mods + "/" + dir).c_str(), 0755, true);
				if (name.back() != '/') {
					if (const int error = extract_file(mods, name, size)) {
						return error;
					}
				}
			}
			if (!zip.next()) {
				// next() is false both at the end of the list and on damage, and end_of_list alone
				// counts as success. Otherwise the files already written stay and the result is
				// -18.
				if (zip.last_result() != Zip_reader::end_of_list) {
					break;
				}
				std::cout << "InstallMod: " << quoted(modname)
				          << " sucessfully installed into game: " << game.get_menu_string()
				          << std::endl;
				return 0;
			}
		}
		std::cerr << "InstallMod: error extracting files  from mod zip" << std::endl;
		return -18;
	}

	// Turns the step at which copy_member stopped into InstallMod's codes: -16 for reading the
	// member or opening the file, -15 for memory, -17 for writing. The switch has no default, so a
	// compiler can warn when a Step is added without its case.
	int Mod_installer::extract_file(const std::string& mods, const std::string& name,
	                                std::uint64_t size) {
		const std::string path   = mods + "/" + name;
		const Copy_result result = copy_member(zip, path, size, buffer);
		switch (result.step) {
		case Copy_result::done:
			return 0;
		case Copy_result::member:
			return extract_error(name);
		case Copy_result::output:
			std::cerr << "InstallMod: exception trying open file " << quoted(get_system_path(path))
			          << " for writing" << std::endl;
			return -16;
		case Copy_result::memory:
			std::cerr << "ExtractZip: Failed to allocate extract buffer of size " << size
			          << " for file " << name << std::endl;
			return -15;
		case Copy_result::write:
			break;
		}
		std::cerr << "InstallMod: error trying to write file " << quoted(get_system_path(path))
		          << std::endl;
		return -17;
	}

	// ExtractZip's handling of one file member: 0, or its code.
	int extract_to(Zip_reader& zip, const std::string& path, const std::string& name,
	               std::uint64_t size, std::vector<char>& buffer) {
		const Copy_result result = copy_member(zip, path, size, buffer);
		switch (result.step) {
		case Copy_result::done:
			return 0;
		case Copy_result::member:
			std::cerr << "ExtractZip: error trying to extract file: " << name << std::endl;
			// Passes on the reader's own code, whereas the other failures have fixed numbers of
			// this function.
			return result.code;
		case Copy_result::output:
			std::cerr << "ExtractZip: exception trying open file " << quoted(get_system_path(path))
			          << " for writing" << std::endl;
			return -106;
		case Copy_result::memory:
			std::cerr << "ExtractZip: Failed to allocate extract buffer of size " << size
			          << " for file " << name << std::endl;
			return -104;
		case Copy_result::write:
			break;
		}
		std::cerr << "ExtractZip: error trying to write file " << get_system_path(path)
		          << std::endl;
		return -106;
	}

} // namespace

int InstallMod(const std::string& zip_path, ModManager* target, Game_list* games,
               const Free_space_query& free_space) {
	if (!file_exists(zip_path)) {
		std::cerr << "InstallMod: Mod zipfile " << quoted(zip_path) << " not found." << std::endl;
		return -1;
	}
	std::unique_ptr<IFileDataSource> source;
	try {
		// An exception here leaves source null. The tests below turn that into -2, as they do for
		// a source that is not good or an archive that does not open.
		source = std::make_unique<IFileDataSource>(zip_path, false);
	} catch (const zorel_exception&) {
	}
	// Declared after source, so it is destroyed before the source it was built on.
	std::unique_ptr<Zip_reader> zip;
	if (source && source->good()) {
		zip = std::make_unique<Zip_reader>(*source);
	}
	if (!zip || !zip->is_open()) {
		std::cerr << "InstallMod: Unable to open " << quoted(zip_path) << " as a zip file"
		          << std::endl;
		return -2;
	}
	return Mod_installer(*zip, target, games, free_space).run();
}

int ExtractZip(Zip_reader& zip, const char* dest_dir) {
	if (!zip.is_open()) {
		return Zip_reader::param_error;
	}
	if (!zip.first()) {
		return zip.last_result();
	}
	std::string   name;
	std::uint64_t size = 0;
	// Every name is checked before anything is written. A damaged
	// directory ends the check where it will end the extraction.
	for (bool more = true; more && zip.current_info(name, size); more = zip.next()) {
		if (!is_safe_member_name(name)) {
			std::cerr << "ExtractZip: error trying to extract file: " << name << std::endl;
			return Zip_reader::bad_zip;
		}
	}
	// The check moved the current member away from the start, so extraction has to begin again at
	// the first one.
	if (!zip.first()) {
		return zip.last_result();
	}
	std::string dest = dest_dir ? dest_dir : "";
	// "out" and "out/" both become "out/", so that dest + name needs no separator of its own. A
	// null or empty dest_dir gives "/".
	if (dest.empty() || dest.back() != '/') {
		dest += '/';
	}
	std::vector<char> buffer;
	while (true) {
		if (!zip.current_info(name, size)) {
			return zip.last_result();
		}
		const std::string path = dest + name;
		make_directory(std::string(directory_part(path)).c_str(), 0755, true);
		if (!name.empty() && name.back() != '/') {
			if (const int error = extract_to(zip, path, name, size, buffer)) {
				return error;
			}
		}
		if (!zip.next()) {
			// Reaching the end of the list is success; another result is returned as the error,
			// and files already written stay.
			return zip.last_result() == Zip_reader::end_of_list ? 0 : zip.last_result();
		}
	}
}
