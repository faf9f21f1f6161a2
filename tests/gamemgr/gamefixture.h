// Fake game installations for the game and mod tests: Flex and zip
// initgame.dat files, mainshp.flx files forged to a chosen checksum, and a
// fixture with its own game, save and configuration folders.
#ifndef ZOREL_TESTS_GAMEMGR_GAMEFIXTURE_H
#define ZOREL_TESTS_GAMEMGR_GAMEFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conf/Configuration.h"
#include "tests/support/testsupport.h"

// An identity entry: "identity", a NUL, four unexamined bytes, the text.
std::string identity_entry(const std::string& text);
// One member of a test archive. The name is stored as given, ".." and
// backslashes included; a name ending in "/" is a directory entry.
struct Zip_member {
	Zip_member(std::string name_, std::string content_ = std::string())
	    : name(std::move(name_)), content(std::move(content_)) {}
	Zip_member(const char* name_, std::string content_ = std::string())
	    : name(name_), content(std::move(content_)) {}

	std::string name;
	std::string content;
	// Stored as is with the size and CRC below declared instead of the
	// true ones, as a damaged or hostile archive would.
	bool          raw           = false;
	std::uint64_t declared_size = 0;
	std::uint32_t declared_crc  = 0;
};
// A zip archive of the members, deflated unless raw. A '\x01' in a name
// stands for a NUL, which the archive then holds.
std::string make_zip(const std::vector<Zip_member>& members);
// A stored member declaring size bytes and CRC crc while holding content.
Zip_member raw_member(const std::string& name, const std::string& content, std::uint64_t size,
                      std::uint32_t crc);
// Some bytes followed by four more that give the file this checksum.
std::string forge_crc(std::uint32_t crc, const std::string& body = "mainshp");

// What goes into a fake static folder.
struct Fake_game {
	std::string   identity     = "ULTIMA7"; // Flex identity text.
	bool          has_initgame = true;
	std::uint32_t crc          = 0xafc35523;
	bool          has_mainshp  = true;
};

// Aliases, a configuration and folders of one test; the working folder is
// the temporary folder.
class GameTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Writes <root>/<key>/static with initgame.dat and mainshp.flx; returns
	// the game folder.
	std::string install(const std::string& key, const Fake_game& game = Fake_game());
	std::string games_dir() const { return dir.file("games"); }

	Temp_dir                       dir;
	std::unique_ptr<Configuration> cfg;
	std::filesystem::path          old_cwd;
};

#endif
