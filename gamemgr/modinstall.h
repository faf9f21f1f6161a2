// Installing a mod from its zip archive into a game's mods folder, and
// extracting a whole archive below a folder. Both report progress on
// standard output and problems on standard error, and return 0 or a
// negative code.
//
// A mod archive holds, at its root, <mod>.cfg and the directory entry
// <mod>/, and the mod's files below that folder; everything else in it is
// ignored. Archives come from strangers: a name that would lead out of the
// mods folder refuses the mod before anything is removed or written.
#ifndef ZOREL_GAMEMGR_MODINSTALL_H
#define ZOREL_GAMEMGR_MODINSTALL_H

#include <cstddef>
#include <functional>
#include <string>

class Game_list;
class ModManager;
class Zip_reader;

// Larger mod descriptions are refused as damaged; a larger initgame.dat
// in the patch folder leaves the description's game identity in force.
constexpr std::size_t max_mod_cfg_size  = 1024 * 1024;
constexpr std::size_t max_initgame_size = 64 * 1024 * 1024;

// The bytes free on the file system that holds a folder (which may not
// exist yet); negative when that cannot be told.
using Free_space_query = std::function<long long(const std::string& folder)>;

// Installs every <mod>.cfg of the archive at zip_path (aliases allowed),
// in sorted order, into target, or, when target is null, into the game of
// games that the mod's identity asks for. 0 when all were installed, else
// the code of the first failure; mods installed before it stay. A mod
// whose members declare more bytes than the mods folder's file system has
// free (free_space, the system's figure when empty) is refused with -19
// before anything of it is removed or written.
int InstallMod(const std::string& zip_path, ModManager* target, Game_list* games,
               const Free_space_query& free_space = {});

// Writes every member of zip below dest_dir, keeping their relative names,
// after checking that every name stays below it. 0 at the end of the
// archive; -102 for a reader that is not open, -103 for an unsafe name or
// a member shorter than it declares, -104 when no buffer can be had, -106
// for a file that cannot be written, else minizip's code of the failing
// step (-105 for a failed CRC).
int ExtractZip(Zip_reader& zip, const char* dest_dir);

#endif
