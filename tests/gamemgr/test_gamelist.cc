/*
 * Checks how a Game_list finds games, orders them, names their path aliases and reports the
 * search. Each test installs fake games and may fill the configuration first, because the
 * constructor does the searching and printing; the results are then read from the list and from
 * the global alias table. The constructor's bool silences the report, and tests that check the
 * text start capturing before they build the list.
 */
#include <gtest/gtest.h>

#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "tests/gamemgr/gamefixture.h"

namespace {

	// Identity text and checksum together select the edition, so a test varies just these two and
	// keeps both files present.
	Fake_game edition(const char* identity, std::uint32_t crc) {
		Fake_game g;
		g.identity = identity;
		g.crc      = crc;
		return g;
	}

} // namespace

TEST_F(GameTest, StandardKeysAreTriedWithoutConfiguration) {
	const std::string bg = install("blackgate", edition("ULTIMA7", 0xafc35523));
	const std::string si = install("serpentisle", edition("SERPENT ISLE", 0xf98f5f3e));
	add_system_path("<DATA>", dir.file("data"));
	std::filesystem::create_directories(dir.file("data"));
	// Only the Black Gate's data file is written, so the report has to show one data file as found
	// and the other as missing.
	write_whole_file(dir.file("data/zorel_bg.flx"), make_flex({}));

	testing::internal::CaptureStdout();
	Game_list         list(false);
	const std::string g = games_dir();
	// The six standard keys are tried in a fixed order, followed by a summary. For a game that is
	// not there the alias is undefined, so its path is printed unexpanded, with the dot that a
	// separator at the end receives.
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
	          "Looking for 'blackgate' at '" + g +
	                  "/blackgate'... found game with identity 'ULTIMA7'\n"
	                  "Looking for 'forgeofvirtue' at '" +
	                  g +
	                  "/forgeofvirtue'... but it wasn't there.\n"
	                  "Looking for 'serpentisle' at '" +
	                  g +
	                  "/serpentisle'... found game with identity 'SERPENT ISLE'\n"
	                  "Looking for 'silverseed' at '" +
	                  g +
	                  "/silverseed'... but it wasn't there.\n"
	                  "Looking for 'serpentbeta' at '" +
	                  g +
	                  "/serpentbeta'... but it wasn't there.\n"
	                  "Looking for 'demo' at '" +
	                  g +
	                  "/demo'... but it wasn't there.\n"
	                  "Black Gate   : found\n"
	                  "zorel_bg.flx : found\n"
	                  "Forge of Virtue   : not found (<FORGEOFVIRTUE_STATIC>/.)\n"
	                  "Serpent Isle   : found\n"
	                  "zorel_si.flx : not found (" +
	                  dir.file("data") +
	                  "/zorel_si.flx)\n"
	                  "Silver Seed   : not found (<SILVERSEED_STATIC>/.)\n");
	ASSERT_EQ(list.get_game_count(), 2u);
	// The named slots point at the list's own entries and not at copies, so the addresses are
	// compared.
	EXPECT_EQ(list.get_black_gate(), &list.get_game(0));
	EXPECT_EQ(list.get_serpent_isle(), &list.get_game(1));
	EXPECT_EQ(list.get_forge_of_virtue(), nullptr);
	EXPECT_EQ(list.get_devel_game(), nullptr);
	EXPECT_EQ(list.get_game(0).get_menu_string(), "ULTIMA VII\nTHE BLACK GATE");
	EXPECT_EQ(get_system_path("<ULTIMA7_STATIC>"), bg + "/static");
	EXPECT_EQ(get_system_path("<SERPENT_STATIC>"), si + "/static");
	EXPECT_EQ(list.find_game_index("serpentisle"), 1);
	EXPECT_EQ(list.find_game_index("demo"), -1);
	EXPECT_EQ(list.get_game("blackgate"), &list.get_game(0));
	EXPECT_EQ(list.get_game("nothing"), nullptr);
}

TEST_F(GameTest, ConfiguredGamesFollowTheStandardOnesInFileOrder) {
	install("blackgate", edition("ULTIMA7", 0xafc35523));
	const std::string bg2 = install("bg2", edition("ULTIMA7", 0xafc35523));
	install("forgeofvirtue", edition("FORGE", 0x8a74c26b));
	install("mygame", edition("MYGAME", 1));
	install("other", edition("OTHER", 1));
	// The folders for "absent" and "gone" do not exist. The first stays in the list because its
	// editing value is exactly "yes"; "Yes" does not count, so the second is dropped.
	cfg->read_config_string("<config><disk><game>"
	                        "<other><title>Other Game</title></other>"
	                        "<blackgate></blackgate>"
	                        "<mygame><title>MYGAME\nMissing Title</title></mygame>"
	                        "<bg2></bg2>"
	                        "<absent><editing>yes</editing></absent>"
	                        "<gone><editing>Yes</editing></gone>"
	                        "</game></disk></config>");
	Game_list                list(true);
	std::vector<std::string> keys;
	for (const ModManager& game : list.get_game_list()) {
		keys.push_back(game.get_cfgname());
	}
	// The standard games that were found come first, then the configured ones in file order. The
	// blackgate entry in the configuration does not add the game a second time.
	EXPECT_EQ(keys, (std::vector<std::string>{"blackgate", "forgeofvirtue", "other", "mygame",
	                                          "bg2", "absent"}));
	EXPECT_EQ(list.get_black_gate()->get_cfgname(), "blackgate");
	// Neither "other" nor "mygame" has a known identity; the first of them in file order gets the
	// slot.
	EXPECT_EQ(list.get_devel_game()->get_cfgname(), "other");
	EXPECT_EQ(list.get_game("other")->get_menu_string(), "Other Game");
	// A title equal to the default counts as none.
	EXPECT_EQ(list.get_game("mygame")->get_menu_string(), "MYGAME\nMissing Title");
	// The Black Gate's aliases were already taken by the first installation, so this second copy
	// uses its upper-case key as prefix, while its title still comes from the identity.
	EXPECT_EQ(list.get_game("bg2")->get_path_prefix(), "BG2");
	EXPECT_EQ(list.get_game("bg2")->get_menu_string(), "ULTIMA VII\nTHE BLACK GATE");
	EXPECT_EQ(get_system_path("<BG2_STATIC>"), bg2 + "/static");
	// The Forge of Virtue's static folder wins over the Black Gate's.
	EXPECT_EQ(get_system_path("<ULTIMA7_STATIC>"), games_dir() + "/forgeofvirtue/static");
	// No Serpent Isle is installed, and its alias is then defined as the current folder instead of
	// being left undefined.
	EXPECT_EQ(get_system_path("<SERPENT_STATIC>"), ".");
}

TEST_F(GameTest, FrenchBlackGateKeepsItsPrefixAndClearsTheAlias) {
	// The identity text is the same as for the English edition; only the checksum makes it the
	// French one, with prefix PORTENOIRE and language 1.
	install("blackgate", edition("ULTIMA7", 0x36af707f));
	testing::internal::CaptureStdout();
	Game_list         list(false);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("Black Gate   : found\n"), std::string::npos);
	ASSERT_NE(list.get_black_gate(), nullptr);
	EXPECT_EQ(list.get_black_gate()->get_path_prefix(), "PORTENOIRE");
	EXPECT_EQ(list.get_black_gate()->get_game_language(), 1);
	// The game fills the Black Gate slot, yet the common alias is expected to be undefined, so its
	// files are reached through its own prefix.
	EXPECT_FALSE(is_system_path_defined("<ULTIMA7_STATIC>"));
	EXPECT_EQ(get_system_path("<SERPENT_STATIC>"), ".");
}

TEST_F(GameTest, AddGameAppendsWithoutFillingSlots) {
	install("blackgate", edition("ULTIMA7", 0xafc35523));
	Game_list   list(true);
	ModManager* bg = list.get_black_gate();
	ASSERT_NE(bg, nullptr);
	testing::internal::CaptureStdout();
	// A game added by hand is appended even when its folder is missing, so callers have to ask
	// is_found before they use it.
	list.add_game("newgame", "newgame");
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out,
	          "Looking for 'newgame' at '" + games_dir() + "/newgame'... but it wasn't there.\n");
	ASSERT_EQ(list.get_game_count(), 2u);
	EXPECT_FALSE(list.get_game(1).is_found());
	EXPECT_EQ(list.get_black_gate()->get_cfgname(), "blackgate");
	EXPECT_EQ(list.get_devel_game(), nullptr);

	// An unknown identity like this one fills the development slot when the constructor finds it,
	// as "other" did above. Through add_game it only receives the DEVEL prefix and the slot stays
	// empty.
	install("made", edition("MADE", 1));
	testing::internal::CaptureStdout();
	list.add_game("made", "made");
	// Called only to end the capture; the text itself is not checked here.
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(list.get_game(2).get_path_prefix(), "DEVELMADE");
	EXPECT_EQ(list.get_devel_game(), nullptr);
	// DEVELMADE is not among the prefixes that the fixture clears, so the test removes this alias
	// itself.
	clear_system_path("<DEVELMADE_STATIC>");
}

TEST_F(GameTest, SilentListWritesNothing) {
	// No other test here uses this checksum. The game is still expected in the list, so a strange
	// checksum alone does not drop it.
	install("blackgate", edition("ULTIMA7", 0x12345678));
	install("demo", edition("demo", 0));
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	Game_list list(true);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	// Shows that the silent list did search, and that the empty output does not come from finding
	// nothing.
	EXPECT_EQ(list.get_game_count(), 2u);
	// The demo is recognised by its identity: it takes the development slot, but with prefix DEMO
	// and without DEVEL in front.
	EXPECT_EQ(list.get_devel_game()->get_path_prefix(), "DEMO");
	EXPECT_EQ(list.get_devel_game()->get_menu_string(), "ZOREL\nDEMO GAME");
}

TEST_F(GameTest, DamagedZipIdentityReachesTheCaller) {
	const std::string path = install("blackgate", Fake_game());
	std::string       zip  = make_zip({{"identity", "ULTIMA7"}});
	// Breaks the signature of the first local header, which starts with "PK". The archive's
	// directory at the end of the file stays whole.
	zip[0]                 = 'X';
	write_whole_file(path + "/static/initgame.dat", zip);
	// A damaged identity file is not treated like a missing game: the exception leaves the
	// constructor, even for a silent list.
	EXPECT_THROW(Game_list list(true), file_read_exception);
}
