/*
 * Runs InstallMod and ExtractZip on archives built in memory and checks return codes, printed text
 * and the resulting files. The fixture installs a fake Black Gate in a temporary folder; a test
 * describes zip members, write_zip() stores them as mod.zip, and install_file() runs the installer
 * and keeps its output in out and err. Where nothing may change, a snapshot() of the folder tree
 * before the call is compared with one after it. The cases range from well-formed mods through
 * damaged data, failing writes and a full disk to member names that lead out of the target folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <streambuf>
#include <zlib.h>

#include "files/databuf.h"
#include "files/utils.h"
#include "gamemgr/modinstall.h"
#include "gamemgr/modmgr.h"
#include "gamemgr/zipsource.h"
#include "platform/posixfs.h"
#include "tests/gamemgr/gamefixture.h"

namespace fs = std::filesystem;

namespace {

	// Everything below root: file contents, "<folder>" for folders and
	// "-> target" for links, so that any file appearing, changing or
	// vanishing shows.
	std::map<std::string, std::string> snapshot(const std::string& root) {
		// Keys are paths relative to root in sorted order, so two snapshots of one tree can be
		// compared with ==.
		std::map<std::string, std::string> out;
		for (const auto& entry : fs::recursive_directory_iterator(root)) {
			const std::string rel = fs::relative(entry.path(), root).string();
			// Links have to be asked about first: is_directory() follows a link, so a link to a
			// folder would otherwise be recorded as a folder.
			if (entry.is_symlink()) {
				out[rel] = "-> " + fs::read_symlink(entry.path()).string();
			} else if (entry.is_directory()) {
				out[rel] = "<folder>";
			} else {
				out[rel] = read_whole_file(entry.path().string());
			}
		}
		return out;
	}

	std::string mod_cfg(const std::string& keys) {
		return "<modinfo>" + keys + "</modinfo>\n";
	}

	// Version 1.0.0 is old enough to give no warning, and ULTIMA7 is the identity of the Black
	// Gate the fixture installs. There is no patch key, so the patch folder is mymod/patch.
	const std::string bg_cfg = mod_cfg(
	        "<required_version>1.0.0</required_version><game_identity>ULTIMA7</game_identity>");

	// The members of a well-formed mod "mymod" for Black Gate, with more.
	std::vector<Zip_member> mymod(std::vector<Zip_member> more = {}) {
		// The "mymod/" entry has no data but is required; without it the installation ends with
		// -5. Extra members go behind these two, so the cfg and the folder entry come first in the
		// archive.
		std::vector<Zip_member> members = {{"mymod.cfg", bg_cfg}, {"mymod/"}};
		members.insert(members.end(), more.begin(), more.end());
		return members;
	}

	// A Black Gate whose static folder holds shapes.vga, the games found,
	// and InstallMod runs with what they printed.
	class InstallTest : public GameTest {
	protected:
		void SetUp() override {
			GameTest::SetUp();
			game_dir = install("blackgate");
			mods     = game_dir + "/mods";
			write_whole_file(game_dir + "/static/shapes.vga", "static shapes");
			// The list is built after the game's files are in place, because it is what finds the
			// game. Without a Black Gate the assertion below fails and the test body does not run.
			games = std::make_unique<Game_list>(true);
			bg    = games->get_black_gate();
			ASSERT_NE(bg, nullptr);
		}

		// The name is the same for each call, so a new archive replaces the one before. Tests that
		// compare snapshots of the whole temporary folder must therefore write the zip before
		// taking the first one.
		std::string write_zip(const std::vector<Zip_member>& members) {
			const std::string path = dir.file("mod.zip");
			write_whole_file(path, make_zip(members));
			return path;
		}

		// With a null target InstallMod picks the game from the mod's identity; otherwise it
		// installs into the given one. An empty free_space passes no replacement for the free
		// space query. out and err are replaced by each call, so check them before the next
		// installation.
		int install_file(const std::string& path, ModManager* target = nullptr,
		                 const Free_space_query& free_space = {}) {
			testing::internal::CaptureStdout();
			testing::internal::CaptureStderr();
			const int result = InstallMod(path, target, games.get(), free_space);
			out              = testing::internal::GetCapturedStdout();
			err              = testing::internal::GetCapturedStderr();
			return result;
		}

		int install_zip(const std::vector<Zip_member>& members, ModManager* target = nullptr) {
			return install_file(write_zip(members), target);
		}

		// The menu title of Black Gate as the progress lines show it.
		std::string bg_title() const {
			// Turns "ULTIMA VII\nTHE BLACK GATE" into "ULTIMA VII: THE BLACK GATE". The title must
			// contain a line break: without one, find() returns npos and replace() throws.
			std::string t = bg->get_menu_string();
			return t.replace(t.find('\n'), 1, ": ");
		}

		std::string                game_dir;
		std::string                mods;
		// Standard output of the latest install_file() call; err below holds its error output.
		std::string                out;
		std::string                err;
		std::unique_ptr<Game_list> games;
		// Comes from games and is not deleted by the fixture.
		ModManager*                bg = nullptr;
	};

} // namespace

TEST_F(InstallTest, ModIsInstalledWithPatchFilesInTheStaticCase) {
	const int result = install_zip({{"mymod.CFG", bg_cfg},
	                                {"mymod/"},
	                                {"mymod/patch/SHAPES.VGA", "patched shapes"},
	                                {"mymod/patch/sub/X.DAT", "deeper"},
	                                {"readme.txt", "not installed"},
	                                {"extras/"},
	                                {"extras/e.txt", "not installed"}});
	ASSERT_EQ(result, 0) << err;
	// The second line shows the title joined by ": ", the last one the menu string with its line
	// break. Only SHAPES.VGA is reported as renamed, since static holds shapes.vga and nothing
	// that matches sub/X.DAT.
	EXPECT_EQ(out, "InstallMod: Found cfg file \"mymod.CFG\" in modzip. \n"
	               "InstallMod: Mod wants to install to game: " +
	                       bg_title() +
	                       "\n"
	                       "InstallMod: Mod file \"mymod/patch/SHAPES.VGA\" being renamed to "
	                       "\"shapes.vga\"\n"
	                       "InstallMod: \"mymod\" sucessfully installed into game: " +
	                       bg->get_menu_string() + "\n");
	EXPECT_EQ(err, "");
	// The extension is matched in any letter case, but the cfg is written under the name the
	// archive gives it.
	EXPECT_EQ(read_whole_file(mods + "/mymod.CFG"), bg_cfg);
	EXPECT_EQ(read_whole_file(mods + "/mymod/patch/shapes.vga"), "patched shapes");
	EXPECT_FALSE(path_exists(mods + "/mymod/patch/SHAPES.VGA"));
	EXPECT_EQ(read_whole_file(mods + "/mymod/patch/sub/X.DAT"), "deeper");
	// Members that are neither the cfg nor below mymod/ are skipped without an error.
	EXPECT_FALSE(path_exists(mods + "/readme.txt"));
	EXPECT_FALSE(path_exists(mods + "/extras"));

	// The game sees the mod the next time its mods are gathered.
	ModManager again("blackgate", "x", true, true);
	EXPECT_NE(again.get_mod("mymod"), nullptr);
}

TEST_F(InstallTest, ArchivesThatAreNoModFail) {
	write_whole_file(dir.file("text.zip"), "just some text");
	const std::string none = dir.file("none.zip");
	const std::string text = dir.file("text.zip");
	EXPECT_EQ(install_file(none), -1);
	EXPECT_EQ(err, "InstallMod: Mod zipfile \"" + none + "\" not found.\n");
	EXPECT_EQ(install_file(text), -2);
	EXPECT_EQ(err, "InstallMod: Unable to open \"" + text + "\" as a zip file\n");
	EXPECT_EQ(install_file(dir.path()), -2); // A folder.

	// An empty err leaves the message unchecked; the code is compared in each case.
	struct {
		std::vector<Zip_member> members;
		int                     code;
		std::string             err;
	} cases[] = {
	        {{{"mymod.cfg", bg_cfg}, {"mymod/a", "a"}},
	         -5,
	         "InstallMod: Directory \"mymod\" for mod not found in zipfile. Unable to install \n"},
	        {{{"mymod/"}, {"mymod/a", "a"}},
	         -4,
	         "InstallMod: No cfg file found in mod. Unable to install\n"},
	        // The cfg-name rule: at the root, a name before ".cfg", and one
	        // that can name a folder.
	        {{{"docs/mymod.cfg", bg_cfg}, {"docs/"}, {"docs/mymod/"}}, -4, ""},
	        {{{".cfg", bg_cfg}, {"..cfg", bg_cfg}, {"...cfg", bg_cfg}, {"./"}, {"../"}}, -4, ""},
	        {{{"<GAMEHOME>.cfg", bg_cfg},
	          {"<GAMEHOME>/"},
	          {"a\\b.cfg", bg_cfg},
	          {"a\\b/"},
	          {"a\x01.cfg", bg_cfg},
	          {"a\x01/"}},
	         -4,
	         ""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(install_zip(c.members), c.code) << err;
		if (!c.err.empty()) {
			EXPECT_EQ(err, c.err);
		}
	}
	EXPECT_FALSE(path_exists(mods + "/mymod.cfg"));

	// A directory whose first record is damaged.
	std::string zip                 = make_zip(mymod());
	// Changes the third byte of the first directory record's signature. The end of the archive
	// stays intact, so the zip still opens and the failure shows only when the first member is
	// looked up: -3 rather than -2.
	zip[zip.find("PK\x01\x02") + 2] = 'X';
	write_whole_file(dir.file("mod.zip"), zip);
	EXPECT_EQ(install_file(dir.file("mod.zip")), -3);
	EXPECT_EQ(err, "InstallMod: Error calling unzGoToFirstFile\n");
}

TEST_F(InstallTest, ShortNamesAndSeveralCfgsInSortedOrder) {
	// a.cfg is a cfg; b's folder entry is missing, so b fails after a.
	EXPECT_EQ(install_zip({{"b.cfg", bg_cfg}, {"a.cfg", bg_cfg}, {"a/"}, {"a/f", "af"}, {"b/f"}}),
	          -5);
	// Nothing is rolled back: a, installed before b failed, stays complete although the call
	// returns -5.
	EXPECT_EQ(read_whole_file(mods + "/a/f"), "af");
	EXPECT_TRUE(path_exists(mods + "/a.cfg"));
	EXPECT_FALSE(path_exists(mods + "/b.cfg"));
	EXPECT_NE(out.find("Found cfg file \"a.cfg\""), std::string::npos);
	// The archive lists b.cfg first, so a.cfg being reported earlier shows that the order comes
	// from the names.
	EXPECT_LT(out.find("\"a.cfg\""), out.find("\"b.cfg\""));
}

TEST_F(InstallTest, PatchPathFromTheCfg) {
	// The first __MOD_PATH__ only is replaced.
	const std::string cfg = mod_cfg("<patch>__MOD_PATH__/__MOD_PATH__</patch>"
	                                "<game_identity>ULTIMA7</game_identity>");
	ASSERT_EQ(install_zip({{"mymod.cfg", cfg},
	                       {"mymod/"},
	                       {"mymod/__MOD_PATH__/SHAPES.VGA", "p"},
	                       {"mymod/patch/SHAPES.VGA", "not the patch folder"}}),
	          0)
	        << err;
	// The patch path becomes mymod/__MOD_PATH__, which makes that folder the one whose names take
	// the case of the static files. The member below mymod/patch is now an ordinary file and keeps
	// its capitals.
	EXPECT_EQ(read_whole_file(mods + "/mymod/__MOD_PATH__/shapes.vga"), "p");
	EXPECT_EQ(read_whole_file(mods + "/mymod/patch/SHAPES.VGA"), "not the patch folder");
	// No required_version: a warning only.
	EXPECT_EQ(err, "InstallMod: Warning Mod is missing required_version value in mod cfg. This "
	               "mod will be installed but may not appear in the mod menu.\n");

	ASSERT_EQ(install_zip(mymod()), 0);
	const std::string too_new = mod_cfg(
	        "<required_version>99.0.0</required_version><game_identity>ULTIMA7</game_identity>");
	// A version that is too new is reported but does not stop the installation, just like a
	// missing one.
	ASSERT_EQ(install_zip({{"mymod.cfg", too_new}, {"mymod/"}}), 0);
	EXPECT_EQ(err, "InstallMod: Warning Mod is not compatible with this version of zorel. Zorel "
	               "v99.0.0 is required. This mod will be installed but may not appear in the "
	               "mod menu.\n");

	// An empty patch key is not the same as an absent one: absent means mymod/patch, empty refuses
	// the mod.
	ASSERT_EQ(install_zip({{"mymod.cfg", mod_cfg("<patch></patch>")}, {"mymod/"}}), -8);
	EXPECT_NE(err.find("InstallMod: Didn't find patch path in mod cfg\n"), std::string::npos);
}

TEST_F(InstallTest, GameChosenByIdentity) {
	const std::string flex_u7 = make_flex({identity_entry("ULTIMA7")});
	// wanted is the title expected in the messages, and an empty one stands for the installed
	// Black Gate's own title. target tells whether that game is passed in. Without a target, -12
	// means the wanted game is not there, and -11 that the game is there but its expansion is not.
	struct {
		std::string             identity; // Of the cfg.
		std::vector<Zip_member> more;
		bool                    target;
		int                     code;
		std::string             wanted;
	} cases[] = {
	        // initgame.dat of the patch folder overrides the cfg.
	        {"SERPENT ISLE", {{"mymod/patch/initgame.dat", flex_u7}}, false, 0, ""},
	        {"SERPENT ISLE", {}, false, -12, "ULTIMA VII PART 2: SERPENT ISLE"},
	        // Black Gate is there, Forge of Virtue is not.
	        {"FORGE", {}, false, -11, "ULTIMA VII: THE FORGE OF VIRTUE"},
	        {"SILVER SEED", {}, false, -12, "ULTIMA VII PART 2: THE SILVER SEED"},
	        {"", {}, false, -12, "Unknown Game"},
	        {"", {}, true, 0, "Unknown Game"},
	        {"FORGE", {}, true, 0, "ULTIMA VII: THE FORGE OF VIRTUE"},
	        {"DEVEL GAME", {}, true, 0, "ZOREL: DEMO GAME"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.identity);
		std::vector<Zip_member> members = {
		        {"mymod.cfg", mod_cfg("<required_version>1.0</required_version>"
		                              "<game_identity>" +
		                              c.identity + "</game_identity>")},
		        {"mymod/"}};
		members.insert(members.end(), c.more.begin(), c.more.end());
		// A given target overrides the identity, so FORGE is refused with -11 when the game is
		// searched for and installed when Black Gate is named.
		EXPECT_EQ(install_zip(members, c.target ? bg : nullptr), c.code) << err;
		if (c.code != 0) {
			EXPECT_EQ(err, "InstallMod: Correct Game for mod not found. \"" + c.wanted +
			                       "\" required. This mod will not be installed. \n");
			continue;
		}
		const std::string wanted = c.wanted.empty() ? bg_title() : c.wanted;
		EXPECT_NE(out.find("InstallMod: Mod wants to install to game: " + wanted + "\n"),
		          std::string::npos)
		        << out;
		if (c.target) {
			EXPECT_NE(out.find("InstallMod: Installing mod to Game : " + bg->get_menu_string() +
			                   "\n"),
			          std::string::npos);
		}
		// The refused FORGE case has already left the loop body, so this holds just for the one
		// installed into the named game. Comparing both ways also checks that the other cases stay
		// without the warning.
		const bool expansion_warning = c.identity == "FORGE";
		EXPECT_EQ(out.find("wants an expansion into a game that does not have the expansion\n") !=
		                  std::string::npos,
		          expansion_warning);
		// An unknown identity, an expansion of the same game and the demo identity do not count as
		// a different game.
		EXPECT_EQ(out.find("different game"), std::string::npos);
		EXPECT_TRUE(path_exists(mods + "/mymod.cfg"));
	}
}

TEST_F(InstallTest, ReinstallReplacesCfgAndPatchFolderOnly) {
	ASSERT_EQ(install_zip(mymod({{"mymod/patch/old.dat", "1"}, {"mymod/data.txt", "first"}})), 0);
	// Puts in files that no archive holds: one beside the patch folder, which must survive, and
	// one inside it, which must go, since that folder is cleared as a whole.
	write_whole_file(mods + "/mymod/keep.txt", "user's");
	write_whole_file(mods + "/mymod/patch/stale", "stale");
	write_whole_file(mods + "/other.cfg", "another mod");
	ASSERT_EQ(install_zip(mymod({{"mymod/patch/new.dat", "2"}, {"mymod/data.txt", "second"}})), 0);
	EXPECT_FALSE(path_exists(mods + "/mymod/patch/old.dat"));
	EXPECT_FALSE(path_exists(mods + "/mymod/patch/stale"));
	EXPECT_EQ(read_whole_file(mods + "/mymod/patch/new.dat"), "2");
	EXPECT_EQ(read_whole_file(mods + "/mymod/data.txt"), "second");
	EXPECT_EQ(read_whole_file(mods + "/mymod/keep.txt"), "user's");
	EXPECT_EQ(read_whole_file(mods + "/other.cfg"), "another mod");
}

// A mod whose members declare more than the mods folder's file system has
// free is refused before its old copy is removed or anything is written;
// one that fits, or where nothing is known of the free space, goes in.
TEST_F(InstallTest, AModLargerThanTheFreeSpaceWritesNothing) {
	ASSERT_EQ(install_zip(mymod({{"mymod/patch/old.dat", "old"}})), 0);
	// A mebibyte of zeros, compressed to a few hundred bytes, and the cfg.
	const std::string   zeros(1 << 20, '\0');
	// Written before the snapshot, and outside game_dir, so the archive itself does not take part
	// in the comparison.
	const std::string   path     = write_zip(mymod({{"mymod/patch/zeros.dat", zeros}}));
	// 1048576 bytes of zeros plus the cfg; the folder entry adds nothing. The need is the sum of
	// the declared sizes, not the size of the archive, which the next line shows to be far
	// smaller.
	const std::uint64_t declared = zeros.size() + bg_cfg.size();
	ASSERT_LT(read_whole_file(path).size(), 10000u);
	const auto               before = snapshot(game_dir);
	std::vector<std::string> asked;
	// Builds a query that reports a fixed number of free bytes and notes each folder it is asked
	// about. bytes is captured by value, as the inner function outlives this call; asked is shared
	// with the test.
	const auto               free_is = [&asked](long long bytes) {
        return [&asked, bytes](const std::string& folder) {
            asked.push_back(folder);
            return bytes;
        };
	};
	// One byte too few is refused, while exactly the declared number, in the loop below, is
	// enough.
	EXPECT_EQ(install_file(path, nullptr, free_is(static_cast<long long>(declared) - 1)), -19);
	EXPECT_EQ(err, "InstallMod: Mod \"mymod\" needs " + std::to_string(declared) +
	                       " bytes, but only " + std::to_string(declared - 1) +
	                       " bytes are free for \"" + mods + "\". Unable to install\n");
	// The query is made once, for the mods folder itself.
	EXPECT_EQ(asked, std::vector<std::string>{mods});
	EXPECT_EQ(snapshot(game_dir), before);

	// -1 stands for an unknown amount of free space and does not refuse the mod.
	for (const long long free : {static_cast<long long>(declared), -1LL}) {
		SCOPED_TRACE(free);
		EXPECT_EQ(install_file(path, nullptr, free_is(free)), 0);
		EXPECT_EQ(read_whole_file(mods + "/mymod/patch/zeros.dat"), zeros);
		EXPECT_FALSE(path_exists(mods + "/mymod/patch/old.dat"));
	}
	// The system's own figure: this folder has room for a mebibyte.
	EXPECT_GT(platform::free_space(mods.c_str()), 1 << 20);
	// A path whose folders do not exist yet still gets a figure.
	EXPECT_GT(platform::free_space((mods + "/not/yet/made").c_str()), 1 << 20);
}

// Data longer than the size a member declares make it damaged: never a
// file of the declared length (nor a longer one), and the old copy stays.
TEST_F(InstallTest, DataBeyondTheDeclaredSizeIsADamagedMember) {
	const std::string data   = "1234567890";
	const auto        crc_of = [](const std::string& bytes) {
        return static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
	};
	// Tries the checksum of the first five bytes, "12345", and that of all ten. The first would
	// match a file cut at the declared size, the second the whole data, and neither makes the
	// member acceptable.
	for (const std::uint32_t crc : {crc_of(data.substr(0, 5)), crc_of(data)}) {
		SCOPED_TRACE(crc);
		// Puts the old copy back for each checksum, so the last check of the pass does not depend
		// on the pass before.
		ASSERT_EQ(install_zip(mymod({{"mymod/data.txt", "old"}})), 0);
		EXPECT_EQ(install_zip(mymod({raw_member("mymod/data.txt", data, 5, crc)})), -16);
		EXPECT_EQ(err,
		          "InstallMod: error trying to extract file \"mymod/data.txt\" from mod zip\n");
		EXPECT_EQ(read_whole_file(mods + "/mymod/data.txt"), "old");
	}
}

TEST_F(InstallTest, DamagedMembersAreNeverWritten) {
	const std::string old_copy = "old good copy";
	struct {
		const char* what;
		Zip_member  member;
	} cases[] = {
	        {"bad CRC", raw_member("mymod/data.txt", "12345", 5, 0xdeadbeef)},
	        {"5 bytes declared, none held", raw_member("mymod/data.txt", "", 5, 0)},
	        {"huge size declared", raw_member("mymod/data.txt", "12345", 0xFFFFFF00u, 0)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(install_zip(mymod({{"mymod/first.txt", "written"}})), 0);
		write_whole_file(mods + "/mymod/data.txt", old_copy);
		// first.txt is removed so that finding it again proves that the failing run wrote it
		// before it reached the damaged member.
		fs::remove(mods + "/mymod/first.txt");
		EXPECT_EQ(install_zip(mymod({{"mymod/first.txt", "written"}, c.member})), -16);
		EXPECT_EQ(err,
		          "InstallMod: error trying to extract file \"mymod/data.txt\" from mod zip\n");
		// What came before stays; the damaged file keeps its old copy and
		// leaves no temporary file.
		EXPECT_EQ(read_whole_file(mods + "/mymod/first.txt"), "written");
		EXPECT_EQ(read_whole_file(mods + "/mymod/data.txt"), old_copy);
		// Looks at each name in the folder, since a leftover temporary file could be called
		// anything containing .tmp.
		for (const auto& entry : fs::directory_iterator(mods + "/mymod")) {
			EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos);
		}
	}

	// An initgame.dat too large to read leaves the cfg's identity (and is
	// then refused as a file); one failing its CRC refuses the mod.
	const std::string flex_forge = make_flex({identity_entry("FORGE")});
	EXPECT_EQ(install_zip(
	                  mymod({raw_member("mymod/patch/initgame.dat", flex_forge, 0xFFFFFF00u, 0)})),
	          -16);
	// Had FORGE been taken from the oversized initgame.dat, the mod would have been refused with
	// -11 before any file was extracted.
	EXPECT_NE(out.find("InstallMod: Mod wants to install to game: " + bg_title() + "\n"),
	          std::string::npos);
	EXPECT_EQ(install_zip(mymod(
	                  {raw_member("mymod/patch/initgame.dat", flex_forge, flex_forge.size(), 1)})),
	          -10);
	EXPECT_EQ(err, "InstallMod: Error unzipping mod initgame. Not installing mod\n");

	// A damaged cfg is refused before anything happens.
	for (const Zip_member& cfg :
	     {raw_member("mymod.cfg", "", 5, 0), raw_member("mymod.cfg", "<modinfo/>", 0xFFFFFF00u, 0),
	      raw_member("mymod.cfg", bg_cfg, bg_cfg.size(), 1)}) {
		// The three cfgs declare five bytes but hold none, declare a huge size, and carry a wrong
		// checksum. All end with -6.
		EXPECT_EQ(install_zip({cfg, {"mymod/"}}), -6);
		EXPECT_EQ(err, "InstallMod: Error unzipping mod cfg\n");
	}
}

TEST_F(InstallTest, DamagedDirectoryEndsTheInstallation) {
	std::string zip = make_zip(mymod({{"mymod/a", "a"}, {"mymod/b", "b"}}));
	// Break the directory record of the last member.
	const auto at = zip.rfind("PK\x01\x02");
	ASSERT_NE(at, std::string::npos);
	// The search from the end finds the record of mymod/b, the last member. The records before it
	// can be read, so the cfg and mymod/a are installed before the walk through the directory
	// fails.
	zip[at + 2] = 'X';
	write_whole_file(dir.file("mod.zip"), zip);
	EXPECT_EQ(install_file(dir.file("mod.zip")), -18);
	// The failure lies between members, so no file name is given; hence the two blanks.
	EXPECT_EQ(err, "InstallMod: error extracting files  from mod zip\n");
	EXPECT_EQ(read_whole_file(mods + "/mymod/a"), "a");
	EXPECT_FALSE(path_exists(mods + "/mymod/b"));
}

TEST_F(InstallTest, FailedWriteKeepsNothing) {
	// The replaced factory applies to the whole program, so it is reset right after the run and
	// before any check; later tests would otherwise get failing streams as well.
	set_output_stream_factory([](const char*, std::ios_base::openmode) {
		return std::make_unique<Failing_ostream>();
	});
	const int result = install_zip(mymod({{"mymod/a", "a"}}));
	set_output_stream_factory(nullptr);
	EXPECT_EQ(result, -17);
	// The cfg is the first member, so it is the file whose write fails.
	EXPECT_EQ(err, "InstallMod: error trying to write file \"" + mods + "/mymod.cfg\"\n");
}

// A game that was not found has an empty path prefix, so its mods alias is "<_MODS>", which is not
// defined. Opening the cfg below it fails with -16 and no folder is created.
TEST_F(InstallTest, MissingTargetGameWritesNothing) {
	ModManager missing("nowhere", "Nowhere", false, true);
	ASSERT_FALSE(missing.is_found());
	write_zip(mymod({{"mymod/a", "a"}}));
	// Taken after write_zip(), so that mod.zip is the same in both snapshots; this is why
	// install_file() is called instead of install_zip().
	const auto before = snapshot(dir.path());
	EXPECT_EQ(install_file(dir.file("mod.zip"), &missing), -16);
	EXPECT_EQ(err, "InstallMod: exception trying open file \"<_MODS>/mymod.cfg\" for writing\n");
	EXPECT_EQ(snapshot(dir.path()), before);
}

// Hostile archives: each leaves the whole temporary root, the old copy of
// the mod included, exactly as it was.
TEST_F(InstallTest, HostileNamesChangeNothing) {
	ASSERT_EQ(install_zip(mymod({{"mymod/patch/old", "old"}})), 0);
	// Gives the patch paths at the end of this test something to hit: removing another mod's patch
	// folder would show as a missing keep file.
	fs::create_directories(mods + "/other/patch");
	write_whole_file(mods + "/other/patch/keep", "other mod");
	write_whole_file(game_dir + "/keep", "outside the mods folder");

	// An absolute path below the temporary folder, used as a member name itself. The climbing
	// names end elsewhere: mymod/../../../escaped, taken from games/blackgate/mods, is
	// games/escaped, still within the snapshot.
	const std::string abs = dir.file("escaped");
	struct {
		std::string name; // Of a member beside a good one.
		int         code;
	} names[] = {
	        {"mymod/../../../escaped", -16},
	        {"mymod/patch/../../../../escaped", -16},
	        {"mymod\\..\\..\\..\\escaped", -16},
	        {"mymod/sub\\..\\..\\..\\..\\escaped", -16},
	        {"mymod/./escaped", -16},
	        {"mymod//escaped", -16},
	        {"mymod/..", -16},
	        {"mymod/../", -16},
	        {"mymod/a\x01/../../../escaped", -16},
	        // Not the mod's: ignored, and never written anywhere.
	        {abs, 0},
	        {"/mymod/escaped", 0},
	        {"C:/mymod/escaped", 0},
	        {"C:mymod/escaped", 0},
	        {"<GAMEHOME>/escaped", 0},
	        {"../mymod/escaped", 0},
	};
	for (const auto& n : names) {
		SCOPED_TRACE(n.name);
		// The good member stands before the odd one. When the code is -16 it must not appear
		// either, so the names have to be checked before the first file is written or the old
		// patch folder is removed.
		write_zip(mymod({{"mymod/patch/new", "new"}, {n.name, "hostile"}}));
		const auto before = snapshot(dir.path());
		EXPECT_EQ(install_file(dir.file("mod.zip")), n.code) << err;
		auto after = snapshot(dir.path());
		if (n.code == 0) {
			// Installed: only the mod's own files changed.
			EXPECT_EQ(after.erase("games/blackgate/mods/mymod/patch/new"), 1u);
			after["games/blackgate/mods/mymod/patch/old"] = "old";
			// Installing the first mod again clears the patch folder, which removes new and brings
			// back old. That returns the tree to its earlier state for the comparison and for the
			// next name.
			ASSERT_EQ(install_zip(mymod({{"mymod/patch/old", "old"}})), 0);
			after = snapshot(dir.path());
			// mod.zip was rewritten by that installation, so it is left out on both sides.
			after.erase("mod.zip");
			auto expected = before;
			expected.erase("mod.zip");
			EXPECT_EQ(after, expected);
		} else {
			std::string shown = n.name;
			// The message has a zero byte where the case's name holds \x01. std::string keeps it,
			// so the comparison covers the text behind it too.
			std::replace(shown.begin(), shown.end(), '\x01', '\0');
			EXPECT_EQ(err,
			          "InstallMod: error trying to extract file \"" + shown + "\" from mod zip\n");
			EXPECT_EQ(after, before);
		}
		EXPECT_FALSE(path_exists(abs));
	}

	// A patch path that leads outside the mod's folder removes nothing.
	for (const char* patch : {"../other/patch", "other/patch", "__MOD_PATH__/../other/patch",
	                          "/tmp", "mymod\\..\\other", "", "mymod//x", "&lt;GAMEHOME&gt;"}) {
		SCOPED_TRACE(patch);
		write_zip({{"mymod.cfg", mod_cfg(std::string("<patch>") + patch +
		                                 "</patch><game_identity>ULTIMA7</game_identity>")},
		           {"mymod/"}});
		const auto before = snapshot(dir.path());
		EXPECT_EQ(install_file(dir.file("mod.zip")), -8);
		// An empty patch path is reported as not found rather than unsafe, so the message below is
		// not expected for it.
		if (*patch != '\0') {
			std::string shown = patch;
			// The message shows the path after substitution: the 12 characters of __MOD_PATH__
			// become the mod's name, giving "mymod/../other/patch". The &lt; and &gt; of the last
			// case are likewise shown decoded.
			if (shown.rfind("__MOD_PATH__", 0) == 0) {
				shown.replace(0, 12, "mymod");
			} else if (shown[0] == '&') {
				shown = "<GAMEHOME>";
			}
			EXPECT_NE(err.find("InstallMod: Unsafe patch path \"" + shown + "\" in mod cfg\n"),
			          std::string::npos)
			        << err;
		}
		EXPECT_EQ(snapshot(dir.path()), before);
	}
}

TEST_F(InstallTest, PatchFolderIsNeverRemovedThroughALink) {
	Temp_dir outside;
	fs::create_directories(outside.file("patch"));
	write_whole_file(outside.file("patch/precious"), "keep");
	fs::create_directories(mods);
	// Makes the mod's folder a link to a folder outside the game, so mods/mymod/patch is really
	// outside/patch. Clearing the patch folder by its path would delete precious.
	fs::create_directory_symlink(outside.path(), mods + "/mymod");
	EXPECT_EQ(install_zip(mymod()), 0) << err;
	EXPECT_EQ(read_whole_file(outside.file("patch/precious")), "keep");
}

TEST(ExtractZip, WritesEveryMemberBelowTheFolder) {
	Temp_dir          tmp;
	const std::string zip =
	        make_zip({{"top.txt", "t"}, {"d/"}, {"d/e/f.txt", "deep"}, {"empty/"}, {"z", ""}});
	IBufferDataView source(zip.data(), zip.size());
	Zip_reader      reader(source);
	EXPECT_EQ(ExtractZip(reader, tmp.file("out").c_str()), 0);
	EXPECT_EQ(read_whole_file(tmp.file("out/top.txt")), "t");
	// The archive has no entry for d/e; missing parent folders are created for the file. An entry
	// without data still leaves an empty folder or an empty file, as the next two checks show.
	EXPECT_EQ(read_whole_file(tmp.file("out/d/e/f.txt")), "deep");
	EXPECT_TRUE(fs::is_directory(tmp.file("out/empty")));
	EXPECT_TRUE(path_exists(tmp.file("out/z")));

	// The same with a trailing separator, over what is there.
	Zip_reader again(source);
	EXPECT_EQ(ExtractZip(again, (tmp.file("out") + "/").c_str()), 0);

	IBufferDataView text("no zip", 6);
	Zip_reader      closed(text);
	// A reader over data that is no zip yields -102 before anything is extracted.
	EXPECT_EQ(ExtractZip(closed, tmp.path().c_str()), -102);
}

TEST(ExtractZip, DamagedOrHostileArchivesWriteNothingWrong) {
	Temp_dir          tmp;
	const std::string abs = tmp.file("escaped");
	struct {
		Zip_member  member; // After a good one.
		int         code;
		std::string err;
	} cases[] = {
	        {{"../escaped", "x"}, -103, "ExtractZip: error trying to extract file: ../escaped\n"},
	        {{"a/../../escaped", "x"}, -103, ""},
	        {{"a\\..\\..\\escaped", "x"}, -103, ""},
	        {{abs, "x"}, -103, ""},
	        {{"C:/escaped", "x"}, -103, ""},
	        {{"<HOME>/escaped", "x"}, -103, ""},
	        {{"a//b", "x"}, -103, ""},
	        {{"./b", "x"}, -103, ""},
	        {{"a\x01/../../escaped", "x"}, -103, ""},
	        // Damaged data: the good member before it stays written.
	        {raw_member("bad", "12345", 5, 0xdeadbeef), -105,
	         "ExtractZip: error trying to extract file: bad\n"},
	        {raw_member("bad", "", 5, 0), -103, ""},
	        {raw_member("bad", "123", 0xFFFFFF00u, 0), -103, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.member.name);
		const std::string out = tmp.file("out");
		// Each case starts from an empty out folder, so the counts below belong to this case
		// alone.
		fs::remove_all(out);
		fs::create_directories(out);
		const std::string zip = make_zip({{"good.txt", "good"}, c.member});
		IBufferDataView   source(zip.data(), zip.size());
		Zip_reader        reader(source);
		testing::internal::CaptureStderr();
		EXPECT_EQ(ExtractZip(reader, out.c_str()), c.code);
		const std::string err = testing::internal::GetCapturedStderr();
		if (!c.err.empty()) {
			EXPECT_EQ(err, c.err);
		}
		// Covers the folder above out as well, so that ../escaped, which would land beside out,
		// shows up in the count.
		const auto written = snapshot(tmp.path());
		// The damaged members are the ones built by raw_member(). A bad name is refused before
		// good.txt is written, whereas damaged data is noticed only when its turn comes; even then
		// no file named bad remains.
		const bool hostile = !c.member.raw;
		EXPECT_EQ(written.count("out/good.txt"), hostile ? 0u : 1u);
		EXPECT_EQ(written.size(), hostile ? 1u : 2u); // out, and good.txt.
	}
}
