/*
 * Checks how a game's identity text is taken from the bytes of an initgame.dat, which may be a
 * flex or a zip archive, and what comes back when neither yields one. identity_of() wraps a byte
 * string in a data source and asks with the fallback "key", so "key" means that nothing was found,
 * while a zip without the wanted member answers "*". Later tests damage or cut archives, read real
 * files, and check the checksum warning and the forging of files with a chosen checksum.
 */
#include "gamemgr/identity.h"

#include <gtest/gtest.h>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tests/gamemgr/gamefixture.h"

namespace {

	std::string identity_of(const std::string& bytes, const std::string& fallback = "key") {
		IBufferDataSource source(bytes.data(), bytes.size());
		return get_game_identity("initgame.dat", &source, fallback);
	}

	// Overwrites four bytes, low byte first, in a copy, so the caller's archive stays as built:
	// 0x7FFFFFF0 becomes F0 FF FF 7F. The string must already reach at + 4, since indexing does
	// not extend it.
	std::string with_u32(std::string s, std::size_t at, std::uint32_t v) {
		for (int i = 0; i < 4; ++i) {
			s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
		}
		return s;
	}

} // namespace

TEST(GameIdentity, FlexIdentityEntry) {
	struct Case {
		const char* what;
		std::string bytes;
		std::string expected;
	};
	// Both broken entries keep the 13-byte length of a good prefix and differ from it in one byte:
	// the eighth letter here, byte 8 in the next. The explicit 13 keeps the zero byte, where a
	// plain conversion from the literal would stop.
	const std::string bad_name = std::string("identitX\0abcd", 13) + "ULTIMA7";
	// The literal is split after \x01 because a hex escape takes in all hex digits that follow,
	// and a, b, c and d are such digits.
	const std::string nonzero  = std::string("identity\x01"
	                                          "abcd",
	                                         13) +
	                            "ULTIMA7";
	// Of the offsets patched below, 84 is the entry count, 128 the first entry's offset and 132
	// its length. A length of 0x7FFFFFF0 spoils the first entry but leaves the second readable.
	const Case cases[] = {
	        {"plain", make_flex({identity_entry("ULTIMA7")}), "ULTIMA7"},
	        {"cut at CR", make_flex({identity_entry("ULTIMA7\r\nmore")}), "ULTIMA7"},
	        {"cut at SUB",
	         make_flex({identity_entry("FORGE\x1a"
	                                   "x")}),
	         "FORGE"},
	        {"cut at NUL", make_flex({identity_entry(std::string("SILVER SEED\0x", 13))}),
	         "SILVER SEED"},
	        {"blanks kept", make_flex({identity_entry(" ULTIMA7 ")}), " ULTIMA7 "},
	        {"first match wins",
	         make_flex({"other data here", identity_entry("FORGE"), identity_entry("ULTIMA7")}),
	         "FORGE"},
	        {"13 bytes skipped", make_flex({identity_entry(""), identity_entry("demo")}), "demo"},
	        {"only 13 bytes", make_flex({identity_entry("")}), "key"},
	        {"other name", make_flex({bad_name}), "key"},
	        {"byte 8 not 0", make_flex({nonzero}), "key"},
	        {"no entries", make_flex({}), "key"},
	        // A count far beyond the file is bounded by it.
	        {"huge count", with_u32(make_flex({identity_entry("demo")}), 84, 0xFFFFFFFF), "demo"},
	        // An entry reaching past the end is skipped, the next one decides.
	        {"entry past end",
	         with_u32(make_flex({identity_entry("ULTIMA7"), identity_entry("demo")}), 132,
	                  0x7FFFFFF0),
	         "demo"},
	        {"offset past end", with_u32(make_flex({identity_entry("ULTIMA7")}), 128, 0xFFFFFFF0),
	         "key"},
	        {"neither flex nor zip", "just some text", "key"},
	        {"empty", "", "key"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(identity_of(c.bytes), c.expected) << c.what;
	}
	EXPECT_EQ(get_game_identity("x", nullptr, "fallback"), "fallback");
}

TEST(GameIdentity, ZipIdentityMember) {
	EXPECT_EQ(identity_of(make_zip({{"readme", "x"}, {"identity", "SERPENT ISLE\r\n"}})),
	          "SERPENT ISLE");
	// Letter case of the member name does not matter.
	EXPECT_EQ(identity_of(make_zip({{"IDENTITY", "FORGE"}})), "FORGE");
	// An empty member is an answer in itself; neither the fallback nor "*" replaces it.
	EXPECT_EQ(identity_of(make_zip({{"Identity", ""}})), "");
	EXPECT_EQ(identity_of(make_zip({{"other", "ULTIMA7"}})), "*");
	// However large the member, only a bounded prefix is read.
	const std::string big(1 << 20, 'A');
	EXPECT_EQ(identity_of(make_zip({{"identity", big}})).size(), max_identity_size);
}

TEST(GameIdentity, DamagedZipMemberRaisesReadFailure) {
	std::string zip = make_zip({{"identity", "ULTIMA7"}});
	// The member's local header no longer opens; the directory still names it.
	zip[0] = 'X';
	IBufferDataSource source(zip.data(), zip.size());
	try {
		// The path is the one the message must quote. The bytes come from the source, so no such
		// file has to exist.
		get_game_identity("games/bg/static/initgame.dat", &source, "key");
		FAIL() << "no exception";
	} catch (const file_read_exception& e) {
		EXPECT_STREQ(e.what(), "Error reading from file games/bg/static/initgame.dat");
		EXPECT_STREQ(e.source_file, "gamemgr/modmgr");
		EXPECT_EQ(e.source_line, 306);
	}
}

TEST(GameIdentity, TruncatedZipsNeverCrash) {
	const std::string zip = make_zip({{"a", "aaaa"}, {"identity", "ULTIMA7"}});
	for (std::size_t len = 0; len < zip.size(); ++len) {
		const std::string cut = zip.substr(0, len);
		try {
			const std::string id = identity_of(cut);
			// 7 is the length of "ULTIMA7", so no cut may yield more text than the member holds. A
			// read failure is accepted as well.
			EXPECT_TRUE(id == "key" || id == "*" || id.size() <= 7) << len;
		} catch (const file_read_exception&) {
		}
	}
	EXPECT_EQ(identity_of(zip), "ULTIMA7");
}

TEST(GameIdentity, FromAFile) {
	Temp_dir dir;
	EXPECT_EQ(get_game_identity(dir.file("none.dat").c_str(), "fb"), "fb");
	write_whole_file(dir.file("initgame.dat"), make_zip({{"identity", "demo"}}));
	EXPECT_EQ(get_game_identity(dir.file("initgame.dat").c_str(), "fb"), "demo");
	// A folder of that name is there but holds no identity.
	EXPECT_EQ(get_game_identity(dir.path().c_str(), "fb"), "fb");
}

TEST(GameIdentity, UnknownChecksumWarning) {
	testing::internal::CaptureStderr();
	report_unknown_crc(0x0012abcd, false, "Black Gate");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Warning: Unknown CRC for mainshp.flx: 0x12abcd\n"
	          "Note: Guessing hacked Black Gate\n");
	// Fetching the captured text ended the first capture, so a new one is started. The true in the
	// next call silences the warning and the note.
	testing::internal::CaptureStderr();
	report_unknown_crc(0, true, "Black Gate");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(GameIdentity, ForgedChecksumsMatchTheFileChecksum) {
	Temp_dir dir;
	// 0 and 0xffffffff are the ends of the range, and 0xafc35523 is a Black Gate checksum from the
	// edition table in test_modmgr.cc. The same file is overwritten in each pass.
	for (std::uint32_t crc : {0u, 0xafc35523u, 0xffffffffu, 0x12345678u}) {
		write_whole_file(dir.file("mainshp.flx"), forge_crc(crc));
		EXPECT_EQ(crc32_of_file(dir.file("mainshp.flx").c_str(), true), crc);
	}
}
