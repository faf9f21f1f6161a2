// Arbitrary bytes as a mod archive: installed into a fake game in a
// temporary folder, then extracted whole into another. Whatever the
// archive says, nothing may appear, change or vanish outside those two
// folders; every run starts from empty ones.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "conf/Configuration.h"
#include "files/databuf.h"
#include "files/utils.h"
#include "gamemgr/modinstall.h"
#include "gamemgr/modmgr.h"
#include "gamemgr/zipsource.h"

namespace fs = std::filesystem;

namespace {

	struct Null_buf : std::streambuf {
		int_type overflow(int_type c) override { return traits_type::not_eof(c); }
	};

	void write_file(const std::string& path, const void* data, std::size_t size) {
		std::FILE* f = std::fopen(path.c_str(), "wb");
		if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
			std::abort();
		}
	}

	// Name, kind and size of everything below root outside the two
	// target folders; the archive itself is only required to stay there.
	using Listing = std::map<std::string, std::string>;

	// The fake game, its folders and what lies outside the targets.
	struct World {
		std::string                    root;
		std::string                    archive;
		std::string                    mods;
		std::string                    extract;
		Null_buf                       null_buf;
		std::streambuf*                old_out = nullptr;
		std::streambuf*                old_err = nullptr;
		std::unique_ptr<Configuration> cfg;
		std::unique_ptr<Game_list>     games;
		ModManager*                    game = nullptr;
		Listing                        outside;

		World() {
			// In memory when the system offers it: every run writes and
			// removes files, which a disk makes slow.
			std::error_code ec;
			const char*     base    = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
			std::string     pattern = std::string(base) + "/fuzz_modzip.XXXXXX";
			if (!mkdtemp(pattern.data())) {
				std::abort();
			}
			root = pattern;
			// Relative names that escaped would land here, where they show.
			fs::current_path(root);
			fs::create_directories(root + "/games/blackgate/static");
			fs::create_directories(root + "/save");
			// A Flex initgame.dat with the identity entry, and mainshp.flx.
			std::string       flex(128 + 8, '\0');
			const std::string entry = std::string("identity\0\0\0\0\0", 13) + "ULTIMA7";
			const auto        put   = [&flex](std::size_t at, std::uint32_t v) {
                for (int i = 0; i < 4; ++i) {
                    flex[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
                }
			};
			put(80, 0xFFFF1A00);
			put(84, 1);
			put(88, 0xCC);
			put(128, static_cast<std::uint32_t>(flex.size()));
			put(132, static_cast<std::uint32_t>(entry.size()));
			flex += entry;
			write_file(root + "/games/blackgate/static/initgame.dat", flex.data(), flex.size());
			write_file(root + "/games/blackgate/static/mainshp.flx", "mainshp", 7);
			write_file(root + "/games/blackgate/static/shapes.vga", "shapes", 6);
			add_system_path("<GAMEHOME>", root + "/games");
			add_system_path("<SAVEHOME>", root + "/save");
			add_system_path("<HOME>", root);
			cfg = std::make_unique<Configuration>();
			cfg->read_config_string("<config></config>");
			config = cfg.get();

			old_out = std::cout.rdbuf(&null_buf);
			old_err = std::cerr.rdbuf(&null_buf);
			games   = std::make_unique<Game_list>(true);
			game    = games->get_black_gate();
			if (!game) {
				std::abort();
			}
			mods    = get_system_path("<" + game->get_path_prefix() + "_MODS>");
			extract = root + "/extract";
			archive = root + "/mod.zip";
			write_file(archive, "", 0);
			outside = list();
		}

		~World() {
			std::cout.rdbuf(old_out);
			std::cerr.rdbuf(old_err);
			config = nullptr;
			std::error_code ec;
			fs::current_path("/", ec);
			fs::remove_all(root, ec);
		}

		Listing list() const {
			Listing         out;
			std::error_code ec;
			for (auto it = fs::recursive_directory_iterator(root, ec);
			     it != fs::recursive_directory_iterator(); it.increment(ec)) {
				const std::string path = it->path().string();
				if (path == mods || path == extract) {
					it.disable_recursion_pending();
					continue;
				}
				struct stat st;
				if (lstat(path.c_str(), &st) != 0) {
					continue;
				}
				// A folder's own size follows its entries on some file systems.
				const bool sized = S_ISREG(st.st_mode) && path != archive;
				out[path]        = std::to_string(st.st_mode) + " " +
				            (sized ? std::to_string(st.st_size) : std::string());
			}
			return out;
		}

		void check() const {
			const Listing now = list();
			if (now == outside) {
				return;
			}
			for (const auto& [path, what] : now) {
				const auto it = outside.find(path);
				if (it == outside.end() || it->second != what) {
					std::fprintf(stderr, "fuzz_modzip: written outside the targets: %s\n",
					             path.c_str());
				}
			}
			for (const auto& [path, what] : outside) {
				if (now.count(path) == 0) {
					std::fprintf(stderr, "fuzz_modzip: removed outside the targets: %s\n",
					             path.c_str());
				}
			}
			__builtin_trap();
		}
	};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	static World world;
	write_file(world.archive, data, size);
	// Both ways of choosing the game: by the mod's identity, and a target.
	InstallMod(world.archive, (size & 1) ? world.game : nullptr, world.games.get());
	{
		IBufferDataView source(data, size);
		Zip_reader      zip(source);
		ExtractZip(zip, world.extract.c_str());
	}
	world.check();
	std::error_code ec;
	fs::remove_all(world.mods, ec);
	fs::remove_all(world.extract, ec);
	return 0;
}
