/*
 * Decides which game and edition a folder holds in two steps: an identity text taken from
 * initgame.dat, then the CRC-32 of mainshp.flx looked up beside it. identify_game runs both steps;
 * get_game_identity takes the text out of a Flex or zip container and cuts it, or hands back the
 * caller's fallback. The pair is looked up in editions, and a known identity with an unlisted
 * checksum takes the row named by guesses, with a warning. An identity outside guesses makes a
 * development game. The tables are constant, and no state is kept between calls.
 */
#include "gamemgr/identity.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/zipsource.h"

namespace {

	// One edition of the outside party's games; the checksums are theirs and
	// stay as they are.
	struct Edition {
		const char*   identity;
		std::uint32_t crc;
		Zorel_Game    type;
		int           language;
		bool          expansion;
		bool          sibeta;
		const char*   prefix;
		const char*   title;
	};

	// A row matches when identity and crc both do, so the four ULTIMA7 rows are told apart by
	// checksum alone. FORGE shares the type BLACK_GATE with them and differs by expansion, as
	// SILVER SEED does among the SERPENT_ISLE rows.
	constexpr Edition editions[] = {
	        {"FORGE", 0x8a74c26b, BLACK_GATE, 0, true, false, "forgeofvirtue",
	         "ULTIMA VII\nTHE FORGE OF VIRTUE"},
	        {"ULTIMA7", 0xafc35523, BLACK_GATE, 0, false, false, "blackgate",
	         "ULTIMA VII\nTHE BLACK GATE"},
	        {"ULTIMA7", 0x36af707f, BLACK_GATE, 1, false, false, "portenoire",
	         "ULTIMA VII\nLA PORTE NOIRE"},
	        {"ULTIMA7", 0x157ca514, BLACK_GATE, 2, false, false, "schwarzepforte",
	         "ULTIMA VII\nDIE SCHWARZE PFORTE"},
	        {"ULTIMA7", 0x6d7b7323, BLACK_GATE, 3, false, false, "puertanegra",
	         "ULTIMA VII\nLA PUERTA NEGRA"},
	        {"SERPENT ISLE", 0xf98f5f3e, SERPENT_ISLE, 0, false, false, "serpentisle",
	         "ULTIMA VII PART 2\nSERPENT ISLE"},
	        {"SERPENT ISLE", 0xdbdc2676, SERPENT_ISLE, 0, false, true, "serpentbeta",
	         "ULTIMA VII PART 2\nSERPENT ISLE BETA"},
	        {"SERPENT ISLE", 0x96f66a7a, SERPENT_ISLE, 3, false, false, "islaserpiente",
	         "ULTIMA VII PART 2\nLA ISLA SERPIENTE"},
	        {"SILVER SEED", 0x3e18f9a0, SERPENT_ISLE, 0, true, false, "silverseed",
	         "ULTIMA VII PART 2\nTHE SILVER SEED"},
	};

	// For a checksum in no row: the edition taken instead, and its name in the
	// warning.
	struct Guess {
		const char*   identity;
		std::uint32_t crc;
		const char*   title;
	};

	// Each row has to repeat the identity and crc of a row in editions, because identify_game
	// dereferences the result of that lookup without a null test. is_known_identity accepts just
	// the identities listed here, so a new one needs a row in both tables.
	constexpr Guess guesses[] = {
	        {"FORGE", 0x8a74c26b, "Forge of Virtue"},
	        {"ULTIMA7", 0xafc35523, "Black Gate"},
	        {"SERPENT ISLE", 0xf98f5f3e, "Serpent Isle"},
	        {"SILVER SEED", 0x3e18f9a0, "Silver Seed"},
	};

	constexpr const char* devel_identity = "DEVEL GAME";

	const Edition* find_edition(const std::string& identity, std::uint32_t crc) {
		for (const Edition& e : editions) {
			if (identity == e.identity && crc == e.crc) {
				return &e;
			}
		}
		return nullptr;
	}

	const Guess* find_guess(const std::string& identity) {
		for (const Guess& g : guesses) {
			if (identity == g.identity) {
				return &g;
			}
		}
		return nullptr;
	}

	bool is_known_identity(const std::string& identity) {
		return find_guess(identity) != nullptr;
	}

	// The identity entry of a Flex archive; false when there is none. Every
	// count and range is checked against the file before it is used.
	bool read_flex_identity(IDataSource& in, std::string& text) {
		const std::size_t     size  = in.get_size();
		constexpr std::size_t table = 128;
		in.seek(84);
		const std::size_t declared = in.read_u32_le();
		// Entries take 8 bytes each from offset 128, so a 144-byte file has room for (144 - 128) /
		// 8 = 2 of them, whatever count it declares.
		const std::size_t count    = std::min(declared, (size - table) / 8);
		for (std::size_t i = 0; i < count; ++i) {
			in.seek(table + 8 * i);
			const std::size_t offset = in.read_u32_le();
			const std::size_t length = in.read_u32_le();
			if (in.fail()) {
				return false;
			}
			// An entry needs 13 bytes of name and at least one of text. Testing offset against
			// size first keeps size - offset from wrapping below zero.
			if (length < 14 || offset > size || length > size - offset) {
				continue;
			}
			char name[13];
			in.seek(offset);
			in.read(name, sizeof(name));
			if (in.fail()) {
				// Clears the failed state so that the next entry can still be read.
				in.clear_error();
				continue;
			}
			// The NUL at index 8 makes the match exact: "identity2" has another character there
			// and is passed over.
			if (std::equal(name, name + 8, "identity") && name[8] == '\0') {
				in.read_string(text, std::min(length - 13, max_identity_size));
				return true;
			}
		}
		return false;
	}

	// The "identity" member of a zip archive: "*" when it has none, fallback
	// when it is no zip archive.
	std::string read_zip_identity(const char* name, IDataSource& in, const std::string& fallback) {
		Zip_reader zip(in);
		if (!zip.is_open()) {
			return fallback;
		}
		if (!zip.locate("identity")) {
			return "*";
		}
		std::string   member;
		std::uint64_t declared = 0;
		zip.current_info(member, declared);
		if (!zip.open_current()) {
			// Reported under the module's name and fixed line, as every
			// file failure of this library is.
			throw file_read_exception(name, "gamemgr/modmgr", 306);
		}
		// A prefix is enough, whatever size the member declares.
		const auto limit =
		        static_cast<std::size_t>(std::min<std::uint64_t>(declared, max_identity_size));
		// The spare byte keeps the vector from being empty when limit is 0; the loop is then
		// skipped and the text is empty.
		std::vector<char> buf(limit + 1, '\0');
		std::size_t       got = 0;
		// One read may deliver less than asked for, so reading goes on behind the bytes already
		// there.
		while (got < limit) {
			const int n = zip.read(buf.data() + got, static_cast<unsigned>(limit - got));
			if (n <= 0) {
				break; // A damaged member is used as far as it was read.
			}
			got += static_cast<std::size_t>(n);
		}
		zip.close_current();
		return std::string(buf.data(), got);
	}

	// The text ends at the first CR, SUB or NUL.
	std::string cut_identity(const std::string& text) {
		// The length 3 is needed because the plain literal would end at its NUL. When none of the
		// three occurs, find_first_of gives npos and the whole text stays; "ULTIMA7\r\n" becomes
		// "ULTIMA7".
		return text.substr(0, text.find_first_of(std::string("\r\x1a\0", 3)));
	}

} // namespace

std::string get_game_identity(const char* name, IDataSource* source, const std::string& fallback) {
	if (!source) {
		return fallback;
	}
	std::string text;
	if (Flex::is_flex(*source)) {
		if (!read_flex_identity(*source, text)) {
			return fallback;
		}
	} else {
		text = read_zip_identity(name, *source, fallback);
	}
	return cut_identity(text);
}

std::string get_game_identity(const char* path, const std::string& fallback) {
	if (!file_exists(path)) {
		return fallback;
	}
	std::unique_ptr<IFileDataSource> source;
	// Guards the opening alone; a file_read_exception from the call further down still reaches the
	// caller.
	try {
		source = std::make_unique<IFileDataSource>(path);
	} catch (const file_exception&) {
		// There, but no file we can open (a folder, say): no identity.
		return fallback;
	}
	return get_game_identity(path, source.get(), fallback);
}

void report_unknown_crc(std::uint32_t crc, bool silent, const char* title) {
	if (silent) {
		return;
	}
	char hex[16];
	std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(crc));
	std::cerr << "Warning: Unknown CRC for mainshp.flx: 0x" << hex << std::endl;
	std::cerr << "Note: Guessing hacked " << title << std::endl;
}

namespace {

	// A missing initgame.dat under one of these keys means that the game is absent, even if its
	// path exists. Under another key an existing path is taken for a development game.
	bool is_standard_key(const std::string& key) {
		for (const char* k :
		     {"blackgate", "forgeofvirtue", "serpentisle", "serpentbeta", "silverseed"}) {
			if (key == k) {
				return true;
			}
		}
		return false;
	}

	void apply_edition(const Edition& e, bool builtin_title, Game_identity& id) {
		id.type        = e.type;
		id.language    = e.language;
		id.expansion   = e.expansion;
		id.sibeta      = e.sibeta;
		id.path_prefix = to_upper(std::string(e.prefix));
		if (builtin_title) {
			id.title = e.title;
		}
	}

} // namespace

Game_identity identify_game(const std::string& key, const std::string& menu,
                            const std::string& path, const std::string& static_path,
                            bool builtin_title, bool silent) {
	Game_identity id;
	id.title = menu;
	if (!silent) {
		std::cout << "Looking for '" << key << "' at '" << path << "'... ";
	}
	const std::string initgame = static_path + "/initgame.dat";
	id.found                   = file_exists(initgame);
	id.identity                = get_game_identity(initgame.c_str(), key);
	// Kept because id.identity may become "DEVEL GAME" below, while the tests for "demo" need the
	// text first obtained. Without an initgame.dat that text is the key itself.
	const std::string as_read  = id.identity;
	if (!id.found) {
		if (!file_exists(path) || is_standard_key(key)) {
			if (!silent) {
				std::cout << "but it wasn't there." << std::endl;
			}
			return id;
		}
		id.identity = devel_identity;
		if (!silent) {
			std::cout << "found game with identity '" << id.identity << "'" << std::endl;
		}
	} else {
		if (!is_known_identity(id.identity)) {
			id.identity = devel_identity;
		}
		if (!silent) {
			std::cout << (as_read == "demo" ? "found DEMO game with identity '"
			                                : "found game with identity '")
			          << id.identity << "'" << std::endl;
		}
	}
	id.there = true;

	const std::uint32_t crc = crc32_of_file((static_path + "/mainshp.flx").c_str(), true);
	if (const Guess* guess = find_guess(id.identity)) {
		const Edition* edition = find_edition(id.identity, crc);
		if (!edition) {
			report_unknown_crc(crc, silent, guess->title);
			// ULTIMA7 with an unlisted checksum, for example, gets the row of 0xafc35523: prefix
			// "BLACKGATE", language 0 and no expansion.
			edition = find_edition(guess->identity, guess->crc);
		}
		apply_edition(*edition, builtin_title, id);
		return id;
	}
	id.type = DEVEL_GAME;
	if (as_read == "demo") {
		id.path_prefix = "DEMO";
		if (builtin_title) {
			id.title = "ZOREL\nDEMO GAME";
		}
	} else {
		// The key "mygame" gives the prefix "DEVELMYGAME", which keeps development games with
		// different keys apart.
		id.path_prefix = "DEVEL" + to_upper(key);
		id.title       = menu;
	}
	return id;
}
