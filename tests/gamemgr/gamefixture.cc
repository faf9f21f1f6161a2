/*
 * Makes fake game folders whose files carry a chosen identity and checksum, and zip archives that
 * may be damaged on purpose. SetUp clears old aliases, moves the process into the temporary folder
 * and points the global config at an empty configuration; TearDown undoes this while the fixture's
 * members still exist. Tests call install between the two, before the code that searches for the
 * game runs.
 */
#include "tests/gamemgr/gamefixture.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

#include "files/utils.h"

namespace {

	// Writes the low byte first, so 0x12345678 becomes 78 56 34 12. The string must already have
	// four bytes at that position.
	void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
		for (int i = 0; i < 4; ++i) {
			s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
		}
	}

	// Every per-game alias a test may have defined, so that each test starts
	// without the games of the one before (a game whose aliases are already
	// defined takes its configuration name as their prefix instead).
	void clear_game_aliases() {
		// Prefixes and suffixes are combined, BG2 and _STATIC> giving <BG2_STATIC>. A test that
		// installs a game under a new prefix must add it here or clear its aliases itself.
		const char* const prefixes[] = {
		        "BLACKGATE",   "FORGEOFVIRTUE", "PORTENOIRE",    "SCHWARZEPFORTE", "PUERTANEGRA",
		        "SERPENTISLE", "SERPENTBETA",   "ISLASERPIENTE", "SILVERSEED",     "DEMO",
		        "DEVELMYGAME", "MYGAME",        "BG2",           "DEVELOTHER",     "OTHER",
		        "DEVELSYNTH",  "SYNTH",         "ULTIMA7",       "SERPENT"};
		const char* const suffixes[] = {"_PATH>",   "_STATIC>",   "_MODS>",   "_PATCH>",
		                                "_SOURCE>", "_SAVEGAME>", "_GAMEDAT>"};
		for (const char* p : prefixes) {
			for (const char* s : suffixes) {
				clear_system_path(std::string("<") + p + s);
			}
		}
		for (const char* a : {"<STATIC>", "<MODS>", "<PATCH>", "<SOURCE>", "<SAVEGAME>",
		                      "<GAMEDAT>", "<DATA>", "<BUNDLE>"}) {
			clear_system_path(a);
		}
	}

} // namespace

std::string identity_entry(const std::string& text) {
	// The length of 13 is eight letters, the NUL and four bytes; without it the string would end
	// at the NUL.
	return std::string("identity\0\x01\x02\x03\x04", 13) + text;
}

std::string make_zip(const std::vector<Zip_member>& members) {
	Temp_dir          tmp;
	const std::string path = tmp.file("a.zip");
	zipFile           zf   = zipOpen64(path.c_str(), 0);
	EXPECT_NE(zf, nullptr);
	std::vector<std::string> nul_names;
	for (const Zip_member& m : members) {
		zip_fileinfo info = {};
		// A raw member is written untouched with method 0, and its size and checksum are taken
		// from the close call below, which is how false values get in.
		EXPECT_EQ(zipOpenNewFileInZip2(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
		                               m.raw ? 0 : Z_DEFLATED, m.raw ? 0 : Z_DEFAULT_COMPRESSION,
		                               m.raw ? 1 : 0),
		          ZIP_OK);
		if (!m.content.empty()) {
			EXPECT_EQ(zipWriteInFileInZip(zf, m.content.data(),
			                              static_cast<unsigned>(m.content.size())),
			          ZIP_OK);
		}
		EXPECT_EQ(m.raw ? zipCloseFileInZipRaw(zf, m.declared_size, m.declared_crc)
		                : zipCloseFileInZip(zf),
		          ZIP_OK);
		// The library takes names as C strings, which end at a NUL, so the placeholder goes in
		// first and is exchanged in the finished bytes.
		if (m.name.find('\x01') != std::string::npos) {
			nul_names.push_back(m.name);
		}
	}
	EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
	std::string bytes = read_whole_file(path);
	// Names are stored twice, in the local header and in the directory.
	for (const std::string& name : nul_names) {
		std::string with_nul = name;
		std::replace(with_nul.begin(), with_nul.end(), '\x01', '\0');
		// The replacement has the same length, so the offsets stored in the archive stay right. A
		// replaced name no longer matches, so searching again from the same place moves on.
		for (auto at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at)) {
			bytes.replace(at, name.size(), with_nul);
		}
	}
	return bytes;
}

Zip_member raw_member(const std::string& name, const std::string& content, std::uint64_t size,
                      std::uint32_t crc) {
	Zip_member m(name, content);
	m.raw           = true;
	m.declared_size = size;
	m.declared_crc  = crc;
	return m;
}

std::string forge_crc(std::uint32_t crc, const std::string& body) {
	// The checksum starts at 0 and is not inverted, so four more bytes w
	// act as four zero bytes on the register (crc ^ w): undo those four
	// steps from the target to find the register that w must make.
	std::uint32_t table[256];
	// One zero byte fed to a register below 256 returns the table entry for that value, so the
	// table comes from the checksum function itself.
	for (std::uint32_t j = 0; j < 256; ++j) {
		const unsigned char zero = 0;
		table[j]                 = crc32_update(j, &zero, 1);
	}
	std::uint32_t reg = crc;
	for (int step = 0; step < 4; ++step) {
		std::uint32_t j = 0;
		// A step shifts the register right by eight bits, so the top byte of its result comes from
		// the table entry alone. Those top bytes all differ in a CRC-32 table, so exactly one
		// entry matches.
		while ((table[j] >> 24) != (reg >> 24)) {
			++j;
		}
		reg = ((reg ^ table[j]) << 8) | j;
	}
	// The register after the body, combined with w, must equal the value found by stepping back,
	// so w is the difference of the two.
	const std::uint32_t w = reg ^ crc32_update(0, body.data(), body.size());
	std::string         s = body + std::string(4, '\0');
	put_u32(s, body.size(), w);
	EXPECT_EQ(crc32_update(0, s.data(), s.size()), crc);
	return s;
}

void GameTest::SetUp() {
	clear_game_aliases();
	// The working folder belongs to the process, so the old one is kept for TearDown.
	old_cwd = std::filesystem::current_path();
	std::filesystem::current_path(dir.path());
	std::filesystem::create_directories(dir.file("games"));
	std::filesystem::create_directories(dir.file("save"));
	std::filesystem::create_directories(dir.file("cfg"));
	add_system_path("<GAMEHOME>", dir.file("games"));
	add_system_path("<SAVEHOME>", dir.file("save"));
	add_system_path("<CONFIG>", dir.file("cfg"));
	add_system_path("<HOME>", dir.path());
	cfg = std::make_unique<Configuration>();
	cfg->read_config_string("<config></config>");
	// The global pointer only borrows the object; cfg owns it.
	config = cfg.get();
}

void GameTest::TearDown() {
	// Cleared first, because cfg is destroyed after this and the global would be left dangling.
	config = nullptr;
	clear_game_aliases();
	std::filesystem::current_path(old_cwd);
}

std::string GameTest::install(const std::string& key, const Fake_game& game) {
	const std::string path = games_dir() + "/" + key;
	std::filesystem::create_directories(path + "/static");
	// A file switched off in the Fake_game is simply not written, which gives an incomplete
	// installation.
	if (game.has_initgame) {
		write_whole_file(path + "/static/initgame.dat", make_flex({identity_entry(game.identity)}));
	}
	if (game.has_mainshp) {
		write_whole_file(path + "/static/mainshp.flx", forge_crc(game.crc));
	}
	return path;
}
