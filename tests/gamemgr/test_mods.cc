/*
 * Checks how a ModManager turns the .cfg files in a game's mods folder into mod entries and path
 * aliases. A test installs a fake game in a temporary tree, writes small mod files, and then
 * builds the manager, whose constructor reads them; files written later need add_mod or a new
 * manager. Results are read back through the mod list, through get_system_path, and from the text
 * captured on stderr. The aliases are global to the process, so a second manager in the same test
 * does not start with a clean table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "tests/gamemgr/gamefixture.h"

namespace {

	class ModTest : public GameTest {
	protected:
		// The base set-up runs first, as install relies on what it prepares. The mods folder must
		// exist before write_mod is called.
		void SetUp() override {
			GameTest::SetUp();
			path = install("mygame", Fake_game{"MYGAME", true, 1, true});
			std::filesystem::create_directories(path + "/mods");
		}

		// The body goes in as raw XML, so a title or path holding "<" or ">" has to be passed as
		// &lt; or &gt;.
		void write_mod(const std::string& file, const std::string& body) {
			write_whole_file(path + "/mods/" + file, "<modinfo>\n" + body + "</modinfo>\n");
		}

		// Keeps the order of the mod list, so a test can also check where a mod was added.
		std::vector<std::string> titles(const ModManager& game) {
			std::vector<std::string> out;
			for (const ModInfo& mod : game.get_mod_list()) {
				out.push_back(mod.get_mod_title());
			}
			return out;
		}

		std::string path;
	};

} // namespace

TEST_F(ModTest, ModsAreGatheredFromTheirFiles) {
	// No mod_title is given here, so the title has to come from the file name, without its
	// extension.
	write_mod("alpha.cfg",
	          "<display_string>Alpha\nmod</display_string>"
	          "<required_version>1.13.1git</required_version><codepage>CP437</codepage>"
	          "<skip_splash>yes</skip_splash><menu_endgame>True</menu_endgame>"
	          "<menu_credits>true</menu_credits><menu_quotes>no</menu_quotes>"
	          "");
	write_mod("named.cfg", "<mod_title>Beta</mod_title>");
	write_mod("empty.cfg", "");
	write_whole_file(path + "/mods/notes.txt", "not a mod");

	ModManager               game("mygame", "m", false, true);
	std::vector<std::string> got = titles(game);
	// Sorting makes the check independent of list order. The order is by byte value, which puts
	// "Beta" before "alpha".
	std::sort(got.begin(), got.end());
	EXPECT_EQ(got, (std::vector<std::string>{"Beta", "alpha", "empty"}));

	const ModInfo* alpha = game.get_mod("alpha");
	ASSERT_NE(alpha, nullptr);
	EXPECT_EQ(alpha->get_menu_string(), "Alpha\nmod");
	EXPECT_TRUE(alpha->is_mod_compatible());
	EXPECT_EQ(alpha->get_codepage(), "CP437");
	EXPECT_EQ(alpha->get_game_type(), DEVEL_GAME);
	EXPECT_EQ(alpha->get_cfgname(), "mygame");
	// Each pair is (value, was it set). "yes" and "true" give (true, true), "no" gives (false,
	// true), and an absent tag gives (false, false). The match is case-sensitive: "True" counts as
	// set but reads as false.
	EXPECT_EQ(alpha->get_skip_splash(), std::make_pair(true, true));
	EXPECT_EQ(alpha->get_menu_endgame(), std::make_pair(false, true)); // "True"
	EXPECT_EQ(alpha->get_menu_credits(), std::make_pair(true, true));
	EXPECT_EQ(alpha->get_menu_quotes(), std::make_pair(false, true));
	EXPECT_EQ(alpha->get_show_display_string(), std::make_pair(false, false));

	const ModInfo* empty = game.get_mod("empty");
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->get_menu_string(), "empty\n(no description)");
	// Without a required_version a mod counts as incompatible, though it is still listed.
	EXPECT_FALSE(empty->is_mod_compatible());
	EXPECT_EQ(empty->get_codepage(), "ASCII");

	// The title from the file names the mod, its folders and its aliases.
	EXPECT_EQ(game.find_mod_index("named"), -1);
	EXPECT_GE(game.find_mod_index("Beta"), 0);
	// Lookup is case-sensitive, while alias names use the title in capitals: "Beta" becomes BETA
	// in the alias but stays "Beta" in the folder.
	EXPECT_EQ(game.find_mod_index("beta"), -1);
	EXPECT_EQ(get_system_path("<DEVELMYGAME_BETA_PATCH>"), path + "/mods/Beta/patch");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_BETA_GAMEDAT>"),
	          dir.file("save/mygame/mods/Beta/gamedat"));
	// Building the manager is enough to create the gamedat folder; setup_game_paths has not been
	// called yet.
	EXPECT_TRUE(std::filesystem::is_directory(dir.file("save/mygame/mods/Beta/gamedat")));

	Configuration* where = nullptr;
	std::string    prefix;
	ASSERT_TRUE(game.get_mod(game.find_mod_index("Beta")).get_config_file(where, prefix));
	// The caller owns the configuration handed back through the pointer, so it is wrapped at once.
	std::unique_ptr<Configuration> owned(where);
	EXPECT_EQ(prefix, "mod_info/");
	std::string title;
	owned->value("mod_info/mod_title", title, "");
	EXPECT_EQ(title, "Beta");

	// Points the general aliases at this mod. <STATIC> and <MODS> stay with the game, and <SOURCE>
	// follows the patch folder because the mod sets no source.
	game.get_mod(game.find_mod_index("Beta")).setup_game_paths();
	EXPECT_EQ(get_system_path("<STATIC>"), path + "/static");
	EXPECT_EQ(get_system_path("<MODS>"), path + "/mods");
	EXPECT_EQ(get_system_path("<PATCH>"), path + "/mods/Beta/patch");
	EXPECT_EQ(get_system_path("<SOURCE>"), path + "/mods/Beta/patch");
	EXPECT_EQ(get_system_path("<SAVEGAME>"), dir.file("save/mygame/mods/Beta"));
}

TEST_F(ModTest, TokensReplaceOnlyTheirFirstOccurrence) {
	write_mod("tok.cfg", "<patch>__MODS__/x/__MODS__</patch>"
	                     "<source>__MOD_PATH__/src</source>"
	                     "<gamedat_path>__MODS__/gd</gamedat_path>"
	                     "<savegame_path>__MOD_PATH__/sv</savegame_path>");
	ModManager game("mygame", "m", false, true);
	ASSERT_EQ(game.get_mod_list().size(), 1u);
	// The first __MODS__ becomes the mods folder and the second stays as literal text, giving
	// mods/x/__MODS__.
	EXPECT_EQ(get_system_path("<DEVELMYGAME_TOK_PATCH>"), path + "/mods/x/__MODS__");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_TOK_SOURCE>"), path + "/mods/tok/src");
	// In gamedat and savegame settings the same tokens stand for folders under save/mygame, not
	// under the game's own folder.
	EXPECT_EQ(get_system_path("<DEVELMYGAME_TOK_GAMEDAT>"), dir.file("save/mygame/mods/gd"));
	EXPECT_EQ(get_system_path("<DEVELMYGAME_TOK_SAVEGAME>"), dir.file("save/mygame/mods/tok/sv"));
}

TEST_F(ModTest, SameTitleTwiceAndCompatibilityChecks) {
	write_mod("a.cfg", "<mod_title>Same</mod_title>"
	                   "<required_version>1.13.1</required_version>");
	write_mod("b.cfg", "<mod_title>Same</mod_title>"
	                   "<required_version>9.0.0</required_version>");
	ModManager game("mygame", "m", false, true);
	ASSERT_EQ(game.get_mod_list().size(), 2u);
	// Both mods are kept under the one title, and a lookup by title returns the first, here a.cfg.
	EXPECT_EQ(game.find_mod_index("Same"), 0);
	EXPECT_EQ(game.get_mod(0).get_cfg_path(), path + "/mods/a.cfg");

	testing::internal::CaptureStderr();
	EXPECT_EQ(game.get_mod("None", false), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Mod 'None' not found.\n");
	// With a.cfg gone, "Same" finds b.cfg, which requires 9.0.0. The lookup then fails with the
	// compatibility check on and succeeds with it off.
	game.get_mod_list().erase(game.get_mod_list().begin());
	testing::internal::CaptureStderr();
	EXPECT_EQ(game.get_mod("Same", true), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Mod 'Same' is not compatible with this version of Zorel.\n");
	EXPECT_NE(game.get_mod("Same", false), nullptr);
}

// Mod files come from anywhere: a title must not lead out of the mods folder.
TEST_F(ModTest, TitlesThatCannotNameAFolderAreLeftOut) {
	// An empty title is refused too, not replaced by the file name. The last entry needs its
	// explicit length of 4, or the string would stop at the NUL.
	const std::string bad[] = {"",
	                           ".",
	                           "..",
	                           "../../escape",
	                           "a/b",
	                           "a\\b",
	                           "&lt;STATIC&gt;",
	                           "x&gt;y",
	                           std::string("..\0x", 4)};
	int               n     = 0;
	for (const std::string& title : bad) {
		write_mod("bad" + std::to_string(n++) + ".cfg", "<mod_title>" + title + "</mod_title>");
	}
	write_mod("good.cfg", "");
	testing::internal::CaptureStderr();
	ModManager        game("mygame", "m", false, true);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(titles(game), (std::vector<std::string>{"good"}));
	EXPECT_NE(err.find("bad0.cfg"), std::string::npos) << err;
	EXPECT_NE(err.find("'../../escape'"), std::string::npos) << err;
	// One line for each of the nine bad titles, and none for good.cfg.
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 9);
	EXPECT_FALSE(std::filesystem::exists(dir.file("escape")));
	// From save/mygame/mods, "../../escape" would lead to save/escape.
	EXPECT_FALSE(std::filesystem::exists(dir.file("save/escape")));
	EXPECT_FALSE(is_system_path_defined("<DEVELMYGAME_../../ESCAPE_PATCH>"));

	testing::internal::CaptureStderr();
	// add_mod applies the same title check as the constructor; bad3.cfg holds "../../escape".
	game.add_mod("x", path + "/mods/bad3.cfg");
	EXPECT_NE(testing::internal::GetCapturedStderr().find("left out"), std::string::npos);
	EXPECT_EQ(game.get_mod_list().size(), 1u);
	write_mod("late.cfg", "");
	game.add_mod("late", path + "/mods/late.cfg");
	EXPECT_EQ(titles(game), (std::vector<std::string>{"good", "late"}));
}

// A mod file is read where it is, never moved into the configuration folder.
TEST_F(ModTest, ModFilesAreReadWhereTheyAre) {
	// Set before the manager is built, so that it works from a relative game path.
	cfg->set("config/disk/game/mygame/path", "games/mygame", false);
	write_mod("rel.cfg", "<mod_title>Relative</mod_title>");
	testing::internal::CaptureStderr();
	ModManager game("mygame", "m", false, true);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(titles(game), (std::vector<std::string>{"Relative"}));
	EXPECT_TRUE(std::filesystem::is_empty(dir.file("cfg")));
}

TEST_F(ModTest, NoModsFolderMeansNoMods) {
	std::filesystem::remove_all(path + "/mods");
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	ModManager game("mygame", "m", false, false);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
	          "Looking for 'mygame' at '" + path + "'... found game with identity 'DEVEL GAME'\n");
	EXPECT_TRUE(game.get_mod_list().empty());
}

// Nor may its folder settings: each must stay inside the folder of its kind.
TEST_F(ModTest, FolderSettingsOutsideTheirFolderFallBackToTheDefault) {
	// The source climbs three levels from mods/far, past the game's folder, and the savegame path
	// would end in save/mygame/x, beside the mods folder.
	write_mod("far.cfg", "<patch>/etc</patch>"
	                     "<source>__MOD_PATH__/../../../src</source>"
	                     "<gamedat_path>" +
	                             dir.file("elsewhere") +
	                             "</gamedat_path>"
	                             "<savegame_path>__MODS__/../x</savegame_path>");
	// A NUL would end the name at the "..".
	write_mod("nul.cfg", std::string("<patch>__MOD_PATH__/..\0/x</patch>", 33));
	testing::internal::CaptureStderr();
	ModManager        game("mygame", "m", false, true);
	const std::string err = testing::internal::GetCapturedStderr();
	ASSERT_EQ(game.get_mod_list().size(), 2u);
	EXPECT_EQ(get_system_path("<DEVELMYGAME_NUL_PATCH>"), path + "/mods/nul/patch");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_FAR_PATCH>"), path + "/mods/far/patch");
	// A refused source falls back to the mod's patch folder, the same default as when none is set.
	EXPECT_EQ(get_system_path("<DEVELMYGAME_FAR_SOURCE>"), path + "/mods/far/patch");
	EXPECT_EQ(get_system_path("<DEVELMYGAME_FAR_GAMEDAT>"),
	          dir.file("save/mygame/mods/far/gamedat"));
	EXPECT_EQ(get_system_path("<DEVELMYGAME_FAR_SAVEGAME>"), dir.file("save/mygame/mods/far"));
	EXPECT_NE(err.find("Mod 'far': mod_info/patch '/etc' is outside its folder"),
	          std::string::npos);
	// A refused gamedat path must not be created on disk either.
	EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));

	// A setting naming its own alias would end the program when defined.
	// (The game's prefix is taken, so the second manager uses its name.)
	write_mod("self.cfg", "<patch>__MOD_PATH__/&lt;MYGAME_SELF_PATCH&gt;</patch>");
	testing::internal::CaptureStderr();
	ModManager again("mygame", "m", false, true);
	// Ends the capture and drops the text, since far.cfg is read again and its complaints are not
	// under test here.
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(get_system_path("<MYGAME_SELF_PATCH>"), path + "/mods/self/patch");
}
