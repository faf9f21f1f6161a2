/*
 * Checks how a game folder is turned into an edition, and how a ModManager publishes the result.
 * identify_game() combines the identity text with the checksum of mainshp.flx to choose type,
 * language, path prefix and title, and falls back to guesses or development games when they match
 * nothing. The tests install fake games with chosen contents and compare the returned fields and
 * the printed lines. Further tests follow configuration settings into prefixed path aliases, which
 * setup_game_paths() makes current, and try required version strings against the program's own
 * version.
 */
#include "gamemgr/modmgr.h"

#include <gtest/gtest.h>

#include "files/utils.h"
#include "tests/gamemgr/gamefixture.h"

namespace {

	// identity and crc are what the fake game is given; the rest is what identify_game() must
	// derive from them. By the titles in the table, language 0 is English, 1 French, 2 German and
	// 3 Spanish.
	struct Edition_case {
		const char*   identity;
		std::uint32_t crc;
		Zorel_Game    type;
		int           language;
		bool          expansion;
		bool          sibeta;
		const char*   prefix;
		const char*   title;
	};

} // namespace

TEST_F(GameTest, EveryEditionOfTheTable) {
	// The identity alone does not settle an edition: ULTIMA7 appears four times and SERPENT ISLE
	// three times, told apart by the checksum.
	const Edition_case cases[] = {
	        {"FORGE", 0x8a74c26b, BLACK_GATE, 0, true, false, "FORGEOFVIRTUE",
	         "ULTIMA VII\nTHE FORGE OF VIRTUE"},
	        {"ULTIMA7", 0xafc35523, BLACK_GATE, 0, false, false, "BLACKGATE",
	         "ULTIMA VII\nTHE BLACK GATE"},
	        {"ULTIMA7", 0x36af707f, BLACK_GATE, 1, false, false, "PORTENOIRE",
	         "ULTIMA VII\nLA PORTE NOIRE"},
	        {"ULTIMA7", 0x157ca514, BLACK_GATE, 2, false, false, "SCHWARZEPFORTE",
	         "ULTIMA VII\nDIE SCHWARZE PFORTE"},
	        {"ULTIMA7", 0x6d7b7323, BLACK_GATE, 3, false, false, "PUERTANEGRA",
	         "ULTIMA VII\nLA PUERTA NEGRA"},
	        {"SERPENT ISLE", 0xf98f5f3e, SERPENT_ISLE, 0, false, false, "SERPENTISLE",
	         "ULTIMA VII PART 2\nSERPENT ISLE"},
	        {"SERPENT ISLE", 0xdbdc2676, SERPENT_ISLE, 0, false, true, "SERPENTBETA",
	         "ULTIMA VII PART 2\nSERPENT ISLE BETA"},
	        {"SERPENT ISLE", 0x96f66a7a, SERPENT_ISLE, 3, false, false, "ISLASERPIENTE",
	         "ULTIMA VII PART 2\nLA ISLA SERPIENTE"},
	        {"SILVER SEED", 0x3e18f9a0, SERPENT_ISLE, 0, true, false, "SILVERSEED",
	         "ULTIMA VII PART 2\nTHE SILVER SEED"},
	};
	for (const Edition_case& c : cases) {
		Fake_game fake;
		fake.identity          = c.identity;
		fake.crc               = c.crc;
		// The key is the same in each pass, so the files of the previous edition are replaced.
		const std::string path = install("game", fake);
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		// The fifth argument asks for the built-in title in place of the menu text; the last one
		// silences the output when true.
		const Game_identity id = identify_game("game", "menu", path, path + "/static", true, false);
		EXPECT_EQ(testing::internal::GetCapturedStdout(),
		          "Looking for 'game' at '" + path + "'... found game with identity '" +
		                  c.identity + "'\n");
		// A checksum from the table gives no warning.
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_TRUE(id.there && id.found);
		EXPECT_EQ(id.identity, c.identity);
		EXPECT_EQ(id.type, c.type) << c.prefix;
		EXPECT_EQ(id.language, c.language) << c.prefix;
		EXPECT_EQ(id.expansion, c.expansion) << c.prefix;
		EXPECT_EQ(id.sibeta, c.sibeta) << c.prefix;
		EXPECT_EQ(id.path_prefix, c.prefix);
		EXPECT_EQ(id.title, c.title);
		// Without builtin_title the menu text stays.
		EXPECT_EQ(identify_game("game", "menu", path, path + "/static", false, true).title, "menu");
	}
}

TEST_F(GameTest, UnknownChecksumGuessesTheEdition) {
	struct Case {
		const char* identity;
		bool        has_mainshp;
		const char* warning;
		const char* prefix;
	};
	// 0x12345678 is in no row of the edition table, and a missing mainshp.flx counts as checksum
	// 0. In both cases the identity alone decides, and the edition with language 0 is taken.
	const Case cases[] = {
	        {"ULTIMA7", true, "0x12345678\nNote: Guessing hacked Black Gate\n", "BLACKGATE"},
	        {"ULTIMA7", false, "0x0\nNote: Guessing hacked Black Gate\n", "BLACKGATE"},
	        {"FORGE", true, "0x12345678\nNote: Guessing hacked Forge of Virtue\n", "FORGEOFVIRTUE"},
	        {"SERPENT ISLE", true, "0x12345678\nNote: Guessing hacked Serpent Isle\n",
	         "SERPENTISLE"},
	        {"SILVER SEED", false, "0x0\nNote: Guessing hacked Silver Seed\n", "SILVERSEED"},
	};
	for (const Case& c : cases) {
		Fake_game fake;
		fake.identity          = c.identity;
		fake.crc               = 0x12345678;
		fake.has_mainshp       = c.has_mainshp;
		const std::string path = install(std::string("g") + c.prefix, fake);
		// Both ULTIMA7 cases use the folder gBLACKGATE, so the mainshp.flx of the first would
		// still be there for the second.
		if (!c.has_mainshp) {
			std::filesystem::remove(path + "/static/mainshp.flx");
		}
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		const Game_identity id = identify_game("x", "m", path, path + "/static", true, false);
		// The text is not needed, but fetching it ends the capture, which has to happen before the
		// next one starts.
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
		          std::string("Warning: Unknown CRC for mainshp.flx: ") + c.warning);
		EXPECT_EQ(id.path_prefix, c.prefix);
		EXPECT_EQ(id.language, 0);

		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		// The silent form goes through the same guess without printing the search line or the
		// warning.
		identify_game("x", "m", path, path + "/static", true, true);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	}
}

TEST_F(GameTest, DevelopmentAndDemoGames) {
	// found is separate from there: a folder without initgame.dat is there but not found, although
	// the printed line is the same as for a game that was.
	struct Case {
		const char* key;
		const char* identity; // Null: no initgame.dat at all.
		const char* ending;
		const char* prefix;
		const char* title;
		bool        found;
	};
	// Identities are compared exactly, so "ultima7" and "ULTIMA7 " with a blank count as unknown
	// and give a development game. Its prefix is DEVEL plus the key in capitals: mygame becomes
	// DEVELMYGAME. The demo is recognised either by its identity or by its key.
	const Case cases[] = {
	        {"mygame", "MYGAME", "found game with identity 'DEVEL GAME'\n", "DEVELMYGAME", "menu",
	         true},
	        {"mygame", "ultima7", "found game with identity 'DEVEL GAME'\n", "DEVELMYGAME", "menu",
	         true},
	        {"mygame", "ULTIMA7 ", "found game with identity 'DEVEL GAME'\n", "DEVELMYGAME", "menu",
	         true},
	        {"other", "demo", "found DEMO game with identity 'DEVEL GAME'\n", "DEMO",
	         "ZOREL\nDEMO GAME", true},
	        // No initgame.dat but a folder: a development game, not found.
	        {"mygame", nullptr, "found game with identity 'DEVEL GAME'\n", "DEVELMYGAME", "menu",
	         false},
	        {"demo", nullptr, "found game with identity 'DEVEL GAME'\n", "DEMO", "ZOREL\nDEMO GAME",
	         false},
	};
	for (const Case& c : cases) {
		Fake_game fake;
		fake.has_initgame      = c.identity != nullptr;
		// A std::string must not be built from a null pointer, hence the empty text.
		fake.identity          = c.identity ? c.identity : "";
		const std::string path = install(c.key, fake);
		if (!c.identity) {
			// The earlier cases left an initgame.dat in mygame. For the key demo there is none,
			// and remove() then does nothing.
			std::filesystem::remove(path + "/static/initgame.dat");
		}
		testing::internal::CaptureStdout();
		const Game_identity id = identify_game(c.key, "menu", path, path + "/static", true, false);
		EXPECT_EQ(testing::internal::GetCapturedStdout(),
		          "Looking for '" + std::string(c.key) + "' at '" + path + "'... " + c.ending);
		EXPECT_TRUE(id.there);
		EXPECT_EQ(id.found, c.found) << c.key;
		EXPECT_EQ(id.identity, "DEVEL GAME");
		EXPECT_EQ(id.type, DEVEL_GAME);
		EXPECT_EQ(id.path_prefix, c.prefix);
		EXPECT_EQ(id.title, c.title);
	}
}

TEST_F(GameTest, GamesThatAreNotThere) {
	// A standard key without initgame.dat, even with a folder, and any key
	// without a folder.
	const std::string bg = install("blackgate", Fake_game{"", false, 0, false});
	// blackgate has a folder here and still counts as missing, unlike mygame in the test before,
	// which becomes a development game.
	for (const std::string& key : {std::string("blackgate"), std::string("nowhere")}) {
		const std::string path = games_dir() + "/" + key;
		testing::internal::CaptureStdout();
		const Game_identity id = identify_game(key, "m", path, path + "/static", true, false);
		EXPECT_EQ(testing::internal::GetCapturedStdout(),
		          "Looking for '" + key + "' at '" + path + "'... but it wasn't there.\n");
		EXPECT_FALSE(id.there);
		// A game that is not there keeps its key as identity.
		EXPECT_EQ(id.identity, key);
	}

	cfg->set("config/disk/game/nowhere/editing", "yes", false);
	ModManager game("nowhere", "m", false, true);
	// The editing flag is read from the configuration even when the game does not exist.
	EXPECT_TRUE(game.being_edited());
	EXPECT_FALSE(game.is_found());
	EXPECT_EQ(game.get_game_type(), NO_GAME);
	EXPECT_EQ(game.get_path_prefix(), "");
	EXPECT_EQ(game.get_menu_string(), "");
	EXPECT_EQ(game.get_identity(), "nowhere");
	// Making it current removes every current alias.
	add_system_path("<STATIC>", "x");
	// Both aliases are defined beforehand so that their removal can be seen.
	add_system_path("<PATCH>", "x");
	game.setup_game_paths();
	for (const char* a : {"<STATIC>", "<MODS>", "<GAMEDAT>", "<SAVEGAME>", "<PATCH>", "<SOURCE>"}) {
		EXPECT_FALSE(is_system_path_defined(a)) << a;
	}
}

TEST_F(GameTest, GameSettingsBecomeAliases) {
	const std::string path = install("mygame", Fake_game{"MYGAME", true, 1, true});
	cfg->set("config/disk/game/mygame/path", path, false);
	// The trailing separator is dropped when the path becomes the <DEVELMYGAME_PATCH> alias below.
	// Mods and source have no setting here and default to folders below the game's path.
	cfg->set("config/disk/game/mygame/patch", dir.file("mypatch/"), false);
	cfg->set("config/disk/game/mygame/codepage", "CP1252", false);
	cfg->set("config/disk/game/mygame/editing", "Yes", false);
	ModManager game("mygame", "My Game", false, true);
	EXPECT_FALSE(game.being_edited()); // Only "yes" counts.
	EXPECT_EQ(game.get_codepage(), "CP1252");
	EXPECT_EQ(game.get_menu_string(), "My Game");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_PATH>"), path);
	EXPECT_EQ(get_system_path("<DEVELMYGAME_STATIC>"), path + "/static");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_MODS>"), path + "/mods");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_PATCH>"), dir.file("mypatch"));
	EXPECT_EQ(get_system_path("<DEVELMYGAME_SOURCE>"), path + "/source");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_SAVEGAME>"), dir.file("save/mygame"));
	EXPECT_EQ(get_system_path("<DEVELMYGAME_GAMEDAT>"), dir.file("save/mygame/gamedat"));
	// Constructing the ModManager creates the gamedat folder; the test never does.
	EXPECT_TRUE(std::filesystem::is_directory(dir.file("save/mygame/gamedat")));

	Configuration* where = nullptr;
	std::string    prefix;
	// The false return goes with settings kept in the main configuration: where points to it, and
	// prefix is the place of this game's keys within it.
	EXPECT_FALSE(game.get_config_file(where, prefix));
	EXPECT_EQ(where, cfg.get());
	EXPECT_EQ(prefix, "config/disk/game/mygame/");

	// Built again, the key becomes the prefix: the first aliases stay.
	ModManager again("mygame", "My Game", false, true);
	EXPECT_EQ(again.get_path_prefix(), "MYGAME");

	// Copies the aliases of this game's own prefix to the current ones, so <STATIC> now equals
	// <DEVELMYGAME_STATIC>.
	game.setup_game_paths();
	EXPECT_EQ(get_system_path("<STATIC>"), path + "/static");
	EXPECT_EQ(get_system_path("<PATCH>"), dir.file("mypatch"));
	EXPECT_EQ(get_system_path("<GAMEDAT>"), dir.file("save/mygame/gamedat"));
}

TEST(RequiredVersion, AgainstThisProgram) {
	// 1.13.1 is accepted and 1.13.2 refused, so these rows sit at the edge of the program's
	// version and the latter flips once that is raised. Missing parts count as low: "1" and "1.13"
	// pass, while "9" is too new. Hex parts are read, 0xd being 13, and 013 passes whether taken
	// as 13 or as octal 11. Text behind a number, as in "1.13.1git", is ignored. An empty string
	// and "0.0.00R" are refused, yet "abc" is accepted.
	const std::pair<const char*, bool> cases[] = {
	        {"1.13.1", true},    {"1.13.1git", true}, {"1.12.9", true},    {"1.13.0", true},
	        {"01.013.01", true}, {"0x1.0xd.1", true}, {"1.13.1CVS", true}, {"1.13", true},
	        {"1", true},         {"  1.2.3", true},   {"1.13.2", false},   {"1.14.0", false},
	        {"2.0.0", false},    {"", false},         {"0.0.00R", false},  {"abc", true},
	        {"1.13.1.", true},   {"9", false},        {"1..", true},       {"1.13.", true},
	};
	for (const auto& [text, compatible] : cases) {
		EXPECT_EQ(check_required_version(text), compatible) << '"' << text << '"';
	}
}
