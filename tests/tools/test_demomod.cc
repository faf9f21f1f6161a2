#include <gtest/gtest.h>

#include <filesystem>

#include "conf/Configuration.h"
#include "files/utils.h"
#include "gamemgr/modinstall.h"
#include "gamemgr/modmgr.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

// The generated demo game finds its mod in the archive beside it. The
// files the installer needs are copied by name: installing leaves the
// generator's output as written, and other tests of the fixture may be
// saving into its folder meanwhile.
TEST(DemoMod, InstallsIntoTheGeneratedGame) {
	Temp_dir          tmp;
	const std::string game = tmp.file("games/demo");
	const std::string from = ZOREL_DEMO_GAME;
	fs::create_directories(game + "/static");
	fs::create_directories(tmp.file("save"));
	for (const char* name :
	     {"demomod.zip", "static/initgame.dat", "static/mainshp.flx", "static/palettes.flx"}) {
		fs::copy_file(from + "/" + name, game + "/" + name);
	}
	add_system_path("<GAMEHOME>", tmp.file("games"));
	add_system_path("<SAVEHOME>", tmp.file("save"));
	Configuration cfg;
	cfg.read_config_string("<config></config>");
	config = &cfg;

	Game_list games(true);
	ASSERT_NE(games.get_devel_game(), nullptr);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	const int         result = InstallMod(game + "/demomod.zip", nullptr, &games);
	const std::string out    = testing::internal::GetCapturedStdout();
	const std::string err    = testing::internal::GetCapturedStderr();
	EXPECT_EQ(result, 0) << err;
	EXPECT_EQ(err, "");
	EXPECT_NE(out.find("\"demomod/patch/PALETTES.FLX\" being renamed to \"palettes.flx\""),
	          std::string::npos)
	        << out;
	EXPECT_EQ(read_whole_file(game + "/mods/demomod/patch/palettes.flx"),
	          read_whole_file(game + "/static/palettes.flx"));
	EXPECT_TRUE(path_exists(game + "/mods/demomod/patch/mainshp.flx"));
	EXPECT_FALSE(path_exists(game + "/mods/readme.txt"));

	Game_list again(true);
	ModInfo*  mod = again.get_devel_game()->get_mod("demomod");
	ASSERT_NE(mod, nullptr);
	EXPECT_TRUE(mod->is_mod_compatible());
	EXPECT_EQ(mod->get_menu_string(), "Demo mod\nof the demo game");
	config = nullptr;
}
