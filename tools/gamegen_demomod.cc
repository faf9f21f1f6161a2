// demomod.zip: a mod of the demo game laid out as the mod installer takes
// it: demomod.cfg at the root naming the game by its identity, the
// demomod/ folder entry, patch files in upper case (the installer gives them
// the static folder's letter case) and a readme.txt that is not installed.
#include <zip.h>

#include <cstdio>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "tools/gamegen.h"

namespace {

	std::string read_file(const std::string& path) {
		auto        in = open_input_stream(path.c_str());
		std::string bytes;
		char        buf[65536];
		while (in->read(buf, sizeof(buf)) || in->gcount() > 0) {
			bytes.append(buf, static_cast<std::size_t>(in->gcount()));
		}
		if (in->bad()) {
			throw file_read_exception(path);
		}
		return bytes;
	}

	// Closes the archive on every path; a close that fails loses it.
	class Zip_file {
	public:
		explicit Zip_file(const std::string& path_) : path(path_), zf(zipOpen64(path_.c_str(), 0)) {
			if (!zf) {
				throw file_open_exception(path);
			}
		}
		~Zip_file() {
			if (zf) {
				zipClose(zf, nullptr);
			}
		}
		Zip_file(const Zip_file&)            = delete;
		Zip_file& operator=(const Zip_file&) = delete;

		void add(const std::string& name, const std::string& bytes) {
			zip_fileinfo info = {};
			if (zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
			                        Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK ||
			    (!bytes.empty() &&
			     zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) !=
			             ZIP_OK) ||
			    zipCloseFileInZip(zf) != ZIP_OK) {
				throw file_write_exception(path);
			}
		}
		void close() {
			const int result = zipClose(zf, nullptr);
			zf               = nullptr;
			if (result != ZIP_OK) {
				throw file_write_exception(path);
			}
		}

	private:
		std::string path;
		zipFile     zf;
	};

} // namespace

void write_demomod_zip(const Game_generator& gen) {
	const std::string cfg = std::string("<modinfo>\n"
	                                    "  <display_string>Demo mod\nof the demo game"
	                                    "</display_string>\n"
	                                    "  <required_version>") +
	                        zorel_version +
	                        "</required_version>\n"
	                        "  <game_identity>DEVEL GAME</game_identity>\n"
	                        "</modinfo>\n";
	const std::vector<std::pair<std::string, std::string>> members = {
	        {"demomod.cfg", cfg},
	        {"demomod/", ""},
	        {"demomod/patch/", ""},
	        {"demomod/patch/PALETTES.FLX", read_file(gen.static_path("palettes.flx"))},
	        {"demomod/patch/MAINSHP.FLX", read_file(gen.static_path("mainshp.flx"))},
	        {"readme.txt", "The demo mod: install demomod.zip into the demo game.\n"},
	};
	// Written aside and moved in place whole, as every file of the game is.
	const std::string path = gen.game_path("demomod.zip");
	const std::string temp = path + ".tmp";
	{
		Zip_file zip(temp);
		for (const auto& [name, bytes] : members) {
			zip.add(name, bytes);
		}
		zip.close();
	}
	if (std::rename(temp.c_str(), path.c_str()) != 0) {
		std::remove(temp.c_str());
		throw file_write_exception(path);
	}
}
