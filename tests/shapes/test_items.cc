// Item names, text messages and the game strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/exceptions.h"
#include "shapes/items.h"
#include "tests/shapes/game_folders.h"

namespace {

	// A text.flx of n entries; entry i reads "t<i>" (NUL-terminated).
	std::vector<std::string> text_entries(int n) {
		std::vector<std::string> entries;
		for (int i = 0; i < n; i++) {
			// The NUL is appended as a one-character std::string, because a plain "\0" literal
			// would count as an empty C string and add nothing.
			entries.push_back("t" + std::to_string(i) + std::string(1, '\0'));
		}
		return entries;
	}

	// A message file of numbered lines first .. last, "m<number>".
	std::string messages(int first, int last) {
		std::string text;
		// Both ends are included, and a first above last gives an empty text.
		for (int n = first; n <= last; n++) {
			text += std::to_string(n) + ":m" + std::to_string(n) + "\n";
		}
		return text;
	}

	class Texts : public Game_folders {
	protected:
		void write_text_flx(const std::vector<std::string>& entries) {
			write_whole_file(static_file("text.flx"), make_flex(entries));
		}
		// Loads the files as they are at the moment of the call, so a test has to write them
		// first. What setup_text prints to std::cerr is returned, which lets a test compare the
		// warnings word for word; an empty result means there were none.
		std::string setup(bool is_si, bool expansion, bool sibeta) {
			Cerr_capture err;
			setup_text(is_si, expansion, sibeta, 0, 0);
			return err.text.str();
		}
	};

} // namespace

// An index inside the list that was never set reads as "", one at or past the count as "Missing
// String". Setting index 5 of an empty list makes six entries, so 2 is a gap and 6 lies past the
// end.
TEST_F(Texts, lists_read_missing_string_past_their_end) {
	EXPECT_STREQ(get_item_name(0), "Missing String");
	set_item_name(5, "Sword");
	EXPECT_EQ(get_num_item_names(), 6);
	EXPECT_STREQ(get_item_name(2), "");
	EXPECT_STREQ(get_item_name(5), "Sword");
	EXPECT_STREQ(get_item_name(6), "Missing String");
	set_misc_name(static_cast<unsigned>(get_num_misc_names()), "new");
	EXPECT_STREQ(get_misc_name(0), "new");
	const int gen = get_text_generation();
	reset_texts();
	EXPECT_EQ(get_text_generation(), gen + 1);
	EXPECT_EQ(get_num_item_names(), 0);
	setup_text(false, false, false, 0, 0);
	// The reset accounts for one step and setup_text for two more, so code that remembers a
	// generation should test for a difference, not for a step of one.
	EXPECT_EQ(get_text_generation(), gen + 3);
}

TEST_F(Texts, a_text_from_the_same_list_survives_the_list_growing) {
	// Each list grows under the text it is handed; the text is taken from
	// the same list, short enough to be kept inside the string itself, so
	// that growing the list frees the bytes it points to.
	const struct {
		const char* list;
		void (*set)(unsigned, const char*);
		const char* (*get)(unsigned);
		int (*count)();
	} lists[]              = {{"item names", set_item_name, get_item_name, get_num_item_names},
	                          {"text messages", set_text_msg, get_text_msg, get_num_text_msgs},
	                          {"misc names", set_misc_name, get_misc_name, get_num_misc_names}};
	const std::string name = "Sword";
	for (const auto& l : lists) {
		SCOPED_TRACE(l.list);
		l.set(0, name.c_str());
		// The list has one entry here, so index 1000 makes it grow to 1001 while the argument
		// still points into entry 0. The setter has to copy the text before the storage moves.
		l.set(1000, l.get(0));
		EXPECT_EQ(l.get(1000), name);
		// Appended the way the editor appends a misc name.
		l.set(static_cast<unsigned>(l.count()), l.get(1000));
		EXPECT_EQ(l.get(1001), name);
		// And over itself.
		l.set(0, l.get(0));
		// Source and target are the same string, so a setter that cleared the entry before reading
		// the text would leave it empty.
		EXPECT_EQ(l.get(0), name);
	}
}

// Entries 0 to 1023 of text.flx are item names, 1024 to 1279 text messages, and those from 1280 on
// misc names: 1300 entries give 1024, 256 and 20. Engine messages share this numbering, so a last
// one of 1323 makes 1323 - 1024 + 1 = 300 messages.
TEST_F(Texts, text_flx_counts_and_conflicts) {
	struct Case {
		int         entries;
		int         engine_first; // 0: no engine messages
		int         items, msgs, misc;
		std::string err;
	} cases[] = {
	        {1000, 0, 1000, 0, 0, ""},
	        {1300, 1200, 1024, 300, 20, "Zorel msg. # 176 conflicts with 'text.flx'\n"},
	        {1600, 0, 1024, 256, 256, ""},
	        {1100, 1200, 1024, 300, 0, ""},
	};
	// Engine messages from 1200 on start at index 1200 - 1024 = 176. With 1300 entries text.flx
	// already fills messages 0 to 255, so 176 is reported, and only that first clash. With 1100
	// entries it fills just 0 to 75 and nothing clashes.
	for (const auto& c : cases) {
		reset_texts();
		write_text_flx(text_entries(c.entries));
		write_engine_archive("zorel.flx",
		                     {{20, c.engine_first ? messages(c.engine_first, 1323) : ""}});
		EXPECT_EQ(setup(false, false, false), c.err) << c.entries;
		EXPECT_EQ(get_num_item_names(), c.items) << c.entries;
		EXPECT_EQ(get_num_text_msgs(), c.msgs) << c.entries;
		// Of 1600 entries 320 lie from 1280 on, but with is_si false just 256 of them become misc
		// names.
		EXPECT_EQ(get_num_misc_names(), c.misc) << c.entries;
		EXPECT_STREQ(get_item_name(c.items - 1), ("t" + std::to_string(c.items - 1)).c_str());
	}
	// 1300: the messages of text.flx stay, the engine's start at 256.
	write_text_flx(text_entries(1300));
	write_engine_archive("zorel.flx", {{20, messages(1200, 1290)}});
	setup(false, false, false);
	EXPECT_STREQ(get_text_msg(200), "t1224");
	EXPECT_STREQ(get_text_msg(255), "t1279");
	// Number 1280 exists twice without a clash: the engine's is message 256, the one in text.flx
	// is misc name 0.
	EXPECT_STREQ(get_text_msg(256), "m1280");
	EXPECT_STREQ(get_misc_name(0), "t1280");
}

TEST_F(Texts, serpent_isle_remap_and_beta_shift) {
	write_text_flx(text_entries(1670));
	setup(true, false, false);
	ASSERT_EQ(get_num_misc_names(), 390);
	// Entry 1280 + 127 is found at 129, two places up, which leaves 127 and 128 empty. By index
	// 261 the shift has grown to 11, since that name comes from entry 1280 + 250.
	EXPECT_STREQ(get_misc_name(126), "t1406");
	EXPECT_STREQ(get_misc_name(127), "");
	EXPECT_STREQ(get_misc_name(128), "");
	EXPECT_STREQ(get_misc_name(129), "t1407");
	EXPECT_STREQ(get_misc_name(261), ("t" + std::to_string(1280 + 250)).c_str());
	// With the expansion nothing moves.
	setup(true, true, false);
	EXPECT_STREQ(get_misc_name(250), ("t" + std::to_string(1280 + 250)).c_str());

	// The beta: messages from 210 move one up; the last grows the list.
	setup(true, false, true);
	// Message 210 comes from entry 1024 + 210 = 1234 and is found at 211. The last one, 255, goes
	// to 256 and makes 257 messages; the misc names have their own list and stay where they are.
	EXPECT_STREQ(get_text_msg(209), "t1233");
	EXPECT_STREQ(get_text_msg(210), "");
	EXPECT_STREQ(get_text_msg(211), "t1234");
	ASSERT_EQ(get_num_text_msgs(), 257);
	EXPECT_STREQ(get_text_msg(256), "t1279");
	EXPECT_STREQ(get_misc_name(0), "t1280");
}

TEST_F(Texts, damaged_text_flx_is_read_only_where_it_fits) {
	std::vector<std::string> entries = text_entries(4);
	// The length is passed because a constructor given only the C string would stop at the NUL and
	// drop "hidden".
	entries[1]                       = std::string("two\0hidden", 10);
	std::string file                 = make_flex(entries);
	// Entry 2 reaches past the end of the file; entry 3 starts beyond it.
	const auto put32 = [&](std::size_t at, std::uint32_t v) {
		// Numbers are stored lowest byte first, so 1000 becomes e8 03 00 00.
		for (int i = 0; i < 4; i++) {
			file[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
		}
	};
	// The table starts at byte 128 and has a 4-byte offset and a 4-byte length for each entry. So
	// 128 + 16 + 4 = 148 is the length of entry 2, and 152 is the offset of entry 3.
	put32(128 + 8 * 2 + 4, 1000);
	put32(128 + 8 * 3, 0x7fffffff);
	// A count far beyond the table: cut to the pairs that fit.
	put32(84, 0xfffffff0);
	write_whole_file(static_file("text.flx"), file);
	setup(false, false, false);
	// The limit comes from the file size alone: each whole 8-byte pair after byte 128 counts, even
	// where it overlaps the data of the entries.
	EXPECT_EQ(get_num_item_names(), static_cast<int>((file.size() - 128) / 8));
	EXPECT_STREQ(get_item_name(0), "t0");
	EXPECT_STREQ(get_item_name(1), "two");
	EXPECT_STREQ(get_item_name(2), "");
	EXPECT_STREQ(get_item_name(3), "");

	// The NUL ends the name, so none reaches textmsg.txt.
	write_textmsg_file();
	EXPECT_EQ(read_whole_file(patch_file("textmsg.txt")).find('\0'), std::string::npos);
}

TEST_F(Texts, textmsg_file_with_engine_messages) {
	write_whole_file(static_file("textmsg.txt"),
	                 "%%section shapes\n0:Apple\n2:Pear\n%%endsection shapes\n"
	                 "%%section msgs\n5:fifth\n%%endsection msgs\n");
	// The engine's first file from 1030, a second one over 1032 only.
	write_engine_archive("zorel.flx", {{20, messages(1030, 1040)}});
	write_whole_file(patch_file("zorelmsg.txt"), "1032:patched\n");
	setup(false, false, false);
	EXPECT_EQ(get_num_item_names(), 3);
	EXPECT_STREQ(get_item_name(2), "Pear");
	// The msgs section counts from 0, the engine's files from 1024. The static file therefore
	// supplies index 5 and the engine 1030 - 1024 = 6 up to 16, which makes 17 messages, with the
	// patched 1032 at index 8.
	EXPECT_EQ(get_num_text_msgs(), 17);
	EXPECT_STREQ(get_text_msg(5), "fifth");
	EXPECT_STREQ(get_text_msg(6), "m1030");
	EXPECT_STREQ(get_text_msg(7), "m1031");
	EXPECT_STREQ(get_text_msg(8), "patched");
	EXPECT_STREQ(get_text_msg(16), "m1040");
	EXPECT_EQ(get_num_misc_names(), 0);

	// A patch textmsg.txt wins over the static one.
	write_whole_file(patch_file("textmsg.txt"), "%%section shapes\n0:Plum\n%%endsection shapes\n");
	setup(false, false, false);
	EXPECT_STREQ(get_item_name(0), "Plum");
	// The static file is not merged in, so "fifth" is gone. Index 5 still reads "" and not
	// "Missing String", because the engine's messages make the list reach past it.
	EXPECT_STREQ(get_text_msg(5), "");
}

TEST_F(Texts, textmsg_file_needs_engine_messages) {
	write_whole_file(static_file("textmsg.txt"),
	                 "%%section shapes\n0:Apple\n%%endsection shapes\n");
	// Neither text supplies a message: the first is empty, and the numbers 1000 to 1010 of the
	// second lie below 1024, where messages begin.
	for (const std::string& engine : {std::string(), messages(1000, 1010)}) {
		write_engine_archive("zorel.flx", {{20, engine}});
		try {
			setup_text(false, false, false, 0, 0);
			FAIL() << "loaded without engine messages";
		} catch (const zorel_exception& e) {
			EXPECT_STREQ(e.what(), "Failed to load any messages from zorelmsg");
			EXPECT_STREQ(e.source_file, "shapes/items");
			EXPECT_EQ(e.source_line, 329);
		}
		// The "Apple" of textmsg.txt must not stay behind after the failure.
		EXPECT_EQ(get_num_item_names(), 0);
	}
}

TEST_F(Texts, engine_sources_by_language_and_bundle) {
	// Language 2 adds a second object of the archive and a second patch file. The patch files come
	// after the archive, since their messages replace the archive's.
	const auto sources = engine_message_sources(2);
	ASSERT_EQ(sources.size(), 4u);
	EXPECT_EQ(sources[0].path, "<DATA>/zorel.flx");
	EXPECT_EQ(sources[0].objnum, 20);
	EXPECT_EQ(sources[1].objnum, 21);
	EXPECT_EQ(sources[2].path, "<PATCH>/zorelmsg.txt");
	EXPECT_EQ(sources[3].path, "<PATCH>/zorelmsg_de.txt");
	// An objnum of -1 marks a plain text file, which has no objects to choose from.
	EXPECT_EQ(sources[3].objnum, -1);
	make_directory(dir.file("bundle").c_str());
	// An archive without objects is enough, as the sources are listed without looking for object
	// 20 inside it.
	write_whole_file(dir.file("bundle/zorel.flx"), make_flex({}));
	add_system_path("<BUNDLE>", dir.file("bundle"));
	clear_system_path("<PATCH>");
	const auto bundled = engine_message_sources(0);
	ASSERT_EQ(bundled.size(), 1u);
	EXPECT_EQ(bundled[0].path, "<BUNDLE>/zorel.flx");
}

TEST_F(Texts, written_textmsg_file) {
	set_item_name(0, "Apple");
	// Index 1 is left unset to show that empty entries are skipped. The others keep their own
	// numbers, so the gap is still there when the file is read back.
	set_item_name(2, "Pear");
	set_text_msg(1, "Hello");
	set_misc_name(0, "dust");
	write_textmsg_file();
	EXPECT_EQ(read_whole_file(patch_file("textmsg.txt")),
	          "#\tZorel 1.13.1git text message file.\tWritten by ZorelStudio.\n"
	          "%%section shapes\n0x0:Apple\n0x2:Pear\n%%endsection shapes\n"
	          "%%section msgs\n0x1:Hello\n%%endsection msgs\n"
	          "%%section miscnames\n0x0:dust\n%%endsection miscnames\n");

	// A failed commit names the file and keeps the old copy.
	make_commits_fail();
	// The new name tells the two copies apart: finding "Apple" after the failure means that the
	// old file is still in place.
	set_item_name(0, "Plum");
	try {
		write_textmsg_file();
		FAIL() << "a failed commit was reported as saved";
	} catch (const file_write_exception& e) {
		EXPECT_STREQ(e.what(), "Error writing to file <PATCH>/textmsg.txt");
	}
	EXPECT_NE(read_whole_file(patch_file("textmsg.txt")).find("Apple"), std::string::npos);
}

TEST_F(Texts, game_strings_fall_back_on_their_default) {
	// String 1425 reads message 1425 - 1024 = 401 and string 1430 reads 406. The 300 messages set
	// below end at index 299, so both start out past the end of the list.
	const auto& s1425 = StringsBase::String<1425, 1, const char*>::object;
	const auto& s1430 = StringsBase::String<1430, 1, const char*>::object;
	for (unsigned i = 0; i < 300; i++) {
		set_text_msg(i, "msg");
	}
	EXPECT_STREQ(s1430.get(false), "Missing String");
	set_text_msg(401, "Stop!");
	EXPECT_STREQ(s1425.text(false), "Stop!");
	EXPECT_STREQ(s1425.get(true), "");
	set_text_msg(401, "");
	// Message 401 is now present but empty, and that counts as a text of its own, not as a missing
	// one.
	EXPECT_STREQ(s1425.get(false), "");
}
