// The text message file format: reader, version rule and section writer.
#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

#include "files/databuf.h"
#include "files/msgfile.h"

namespace {
	// Parses text; err receives what went to the standard error stream.
	struct Parsed {
		// Parsing happens while the reader is constructed, so the capture has to surround that
		// step. The source is a member initialised before the body runs, so it is ready by then.
		explicit Parsed(const std::string& text) : in(text.data(), text.size()) {
			testing::internal::CaptureStderr();
			reader = std::make_unique<Text_msg_reader>(in);
			err    = testing::internal::GetCapturedStderr();
		}
		const Text_msg_reader::Entry_list& global() const { return reader->get_entries(); }
		// Returns null when there is no such section, which lets tests check for presence as well
		// as content.
		const Text_msg_reader::Entry_list* section(const char* name) const {
			std::uint32_t lowest;
			return reader->get_section(name, lowest);
		}

		IBufferDataSource                in;
		std::unique_ptr<Text_msg_reader> reader;
		std::string                      err;
	};

	// Gives separate answers for a number past the end, an unused slot and a stored text, so an
	// empty entry cannot be mistaken for a missing one.
	std::string slot(const Text_msg_reader::Entry_list& list, std::size_t n) {
		if (n >= list.size()) {
			return "<out>";
		}
		return list[n] ? std::string(*list[n]) : "<absent>";
	}
} // namespace

// Numbers follow the C prefixes: 0x1a is 26, 010 is octal 8, and 09 is refused because 9 is no
// octal digit. The highest accepted number is 1048576. Signs, blanks and trailing letters are
// refused too.
TEST(TextMsgReader, EntryNumbers) {
	struct Case {
		const char* line;
		std::size_t number; // Where the text lands; ignored when fatal.
		bool        ok;
	} cases[] = {
	        {"0x1a:Sword", 26, true},   {"0X1A:Sword", 26, true},
	        {"010:Sword", 8, true},     {"10:Sword", 10, true},
	        {"0:Sword", 0, true},       {"1048576:Sword", 1 << 20, true},
	        {"09:x", 0, false},         {"0x:x", 0, false},
	        {"12a:x", 0, false},        {"4294967296:x", 0, false},
	        {"4294967295:x", 0, false}, {"1048577:x", 0, false},
	        {"-1:x", 0, false},         {"+1:x", 0, false},
	        {" 1 :x", 0, false},
	};
	for (const auto& c : cases) {
		// The leading line feed puts the entry on the second line, so the message also checks the
		// line count.
		Parsed p(std::string("\n") + c.line + "\n");
		if (c.ok) {
			EXPECT_EQ(p.err, "") << c.line;
			EXPECT_EQ(slot(p.global(), c.number), "Sword") << c.line;
			EXPECT_EQ(p.reader->get_lowest(), c.number) << c.line;
		} else {
			EXPECT_EQ(p.err,
			          "Line 2 doesn't start with a number\nError parsing text message file\n")
			        << c.line;
			EXPECT_TRUE(p.global().empty()) << c.line;
			// A fatal error empties the entries but leaves the raw text available.
			EXPECT_EQ(p.reader->get_text(), std::string("\n") + c.line + "\n");
		}
	}
}

// A line without a number takes the next counter value, and explicit numbers do not move the
// counter. So :a gets 0 and :c gets 1, even though 5, 6 and 7 came before. An entry is split at
// its first colon, which leaves "a:b" whole.
TEST(TextMsgReader, EntryTextsAndCounter) {
	Parsed p("5:a:b\n6:\n:a\n7:b\n:c\n  # comment\n\t \n"
	         "%%section one\n:x\n%%endsection\n%%section two\n5:q\n3:r\n9:s\n5:t\n");
	EXPECT_EQ(p.err, "");
	EXPECT_EQ(slot(p.global(), 5), "a:b");
	EXPECT_EQ(slot(p.global(), 6), ""); // Present and empty.
	EXPECT_EQ(slot(p.global(), 0), "a");
	EXPECT_EQ(slot(p.global(), 7), "b");
	EXPECT_EQ(slot(p.global(), 1), "c");
	EXPECT_EQ(slot(p.global(), 2), "<absent>");
	// The list runs to the highest number used, 7, so it has 8 slots including the unused ones.
	EXPECT_EQ(p.global().size(), 8u);
	EXPECT_EQ(p.reader->get_lowest(), 0u);
	ASSERT_TRUE(p.section("one"));
	EXPECT_EQ(slot(*p.section("one"), 2), "x"); // The counter runs on.
	const auto* two = p.section("two");         // Open at the end: kept.
	ASSERT_TRUE(two);
	EXPECT_EQ(slot(*two, 3), "r");
	EXPECT_EQ(slot(*two, 9), "s");
	// A repeated number replaces the earlier text, so "t" wins over "q".
	EXPECT_EQ(slot(*two, 5), "t");
	std::uint32_t lowest;
	p.reader->get_section("two", lowest);
	EXPECT_EQ(lowest, 3u);
	EXPECT_FALSE(p.reader->get_section("three", lowest));
	// A failed lookup overwrites the 3 left by the previous call, so a stale number cannot pass
	// for a result.
	EXPECT_EQ(lowest, Text_msg_reader::NO_ENTRY);
}

TEST(TextMsgReader, SectionNames) {
	// No blank is needed between the keyword and the name. Leading blanks are dropped, but
	// trailing ones stay part of the name and have to be given when looking it up.
	Parsed p("%%sectionshapes\n:a\n%%endsection\n%%section  spaced  \n:b\n%%endsection\n");
	EXPECT_EQ(p.err, "");
	EXPECT_TRUE(p.section("shapes"));
	EXPECT_FALSE(p.section("spaced"));
	EXPECT_TRUE(p.section("spaced  "));
}

TEST(TextMsgReader, WarningsKeepParsing) {
	// A line of blanks keeps its number; empty lines have none.
	Parsed p("\r\n%%section a\r\n\r\n \t\r\n%%section b\r\n1:x\r\nno colon\r\n"
	         "%%endsection\r\n%%endsection\r\n2:y\r\n");
	// Counting by hand: the opening empty line is 1, section a is 2, the empty line after it adds
	// nothing, the line of blanks is 3 and section b is 4. That makes "no colon" 6 and the second
	// endsection 8.
	EXPECT_EQ(p.err, "Line 4 has a section starting inside another section\n"
	                 "Missing ':' in line 6.  Ignoring line\n"
	                 "Line 8 has an endsection without a section\n");
	ASSERT_TRUE(p.section("a"));
	// Starting b closes a, and both sections are kept.
	ASSERT_TRUE(p.section("b"));
	EXPECT_EQ(slot(*p.section("b"), 1), "x");
	// After the unmatched endsection, entries go to the global list again.
	EXPECT_EQ(slot(p.global(), 2), "y");
	// The same text with bare line feeds reads the same.
	Parsed lf("\n%%section a\n\n \t\n%%section b\n1:x\nno colon\n%%endsection\n%%endsection\n"
	          "2:y\n");
	EXPECT_EQ(lf.err, p.err);
}

TEST(TextMsgReader, FatalErrors) {
	const std::pair<const char*, const char*> cases[] = {
	        {"1:a\n%%section \t\n", "Line 2 has an empty section name\n"},
	        {"%%section x\n%%endsection\n%%section x\n",
	         "Line 3 has a duplicate section name: x\n"},
	        {"%%section\n", "Line 1 has an empty section name\n"},
	};
	for (const auto& [text, message] : cases) {
		Parsed p(text);
		EXPECT_EQ(p.err, std::string(message) + "Error parsing text message file\n") << text;
		// Errors drop what was already read, such as entry 1 in the first case and the first
		// section x in the second.
		EXPECT_TRUE(p.global().empty());
		EXPECT_TRUE(p.reader->get_sections().empty());
	}
}

TEST(TextMsgReader, ListsStayBounded) {
	// Many sections each reaching for the top number cannot add up to a
	// huge allocation.
	std::string text;
	for (int i = 0; i < 64; i++) {
		// Each section alone is within the limit, but 64 lists of 1048577 slots would come to over
		// 67 million. The reader therefore has to bound the sum, and it reports this with the bad
		// number message.
		text += "%%section s" + std::to_string(i) + "\n1048576:x\n";
	}
	Parsed p(text);
	// The unclosed sections can add warnings of their own, so the test searches for the message
	// instead of comparing the whole output.
	EXPECT_NE(p.err.find("doesn't start with a number"), std::string::npos);
	EXPECT_TRUE(p.reader->get_sections().empty());

	// The bound must not refuse a file of many small sections: room
	// reserved up front is not counted as slots in use.
	std::string many;
	for (int i = 0; i < 3000; i++) {
		// The numbers cycle from 0 to 499, so the lists need 751500 slots in total, fewer than one
		// list that reaches the top number.
		many += "%%section s" + std::to_string(i) + "\n" + std::to_string(i % 500) + ":x\n" +
		        "%%endsection\n";
	}
	Parsed ok(many);
	EXPECT_EQ(ok.err, "");
	EXPECT_EQ(ok.reader->get_sections().size(), 3000u);
	ASSERT_TRUE(ok.section("s2999"));
	EXPECT_EQ(slot(*ok.section("s2999"), 499), "x");
}

// Entries and section names are views into the reader's own text.
static_assert(!std::is_copy_constructible_v<Text_msg_reader> &&
                      !std::is_move_constructible_v<Text_msg_reader> &&
                      !std::is_copy_assignable_v<Text_msg_reader> &&
                      !std::is_move_assignable_v<Text_msg_reader>,
              "Text_msg_reader must stay where its views point");

TEST(TextMsgReader, Version) {
	// The version is read from entry 0 of its section, so "1:3" does not count. Text after the
	// digits is ignored, as 3rd gives 3, but a value too large for an int is invalid. A file
	// without the section gets a message, while an empty text gives no version and no message.
	struct Case {
		const char*        text;
		std::optional<int> version;
		const char*        err;
	} cases[] = {
	        {"%%section version\n:3\n%%endsection\n", 3, ""},
	        {"%%section version\n:3rd\n", 3, ""},
	        {"%%section version\n:-12\n", -12, ""},
	        {"%%section version\n1:3\n", std::nullopt,
	         "Invalid version number in text message file\n"},
	        {"%%section version\n:x\n", std::nullopt,
	         "Invalid version number in text message file\n"},
	        {"%%section version\n:99999999999\n", std::nullopt,
	         "Invalid version number in text message file\n"},
	        {"%%section version\n", std::nullopt, "Invalid version number in text message file\n"},
	        {"1:x\n", std::nullopt, "No version number in text message file\n"},
	        {"", std::nullopt, ""},
	};
	for (const auto& c : cases) {
		Parsed p(c.text);
		// The capture in Parsed ended with construction, so messages from get_version need a
		// second one.
		testing::internal::CaptureStderr();
		EXPECT_EQ(p.reader->get_version(), c.version) << c.text;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
	}
}

TEST(TextMsgReader, SectionStrings) {
	Parsed                   p("%%section s\n2:b\n4:d\n%%endsection\n");
	std::vector<std::string> out{"old"};
	EXPECT_EQ(p.reader->get_section_strings("s", out), 2u);
	// The output is replaced, not appended to, and runs to the highest number. Entries 2 and 4
	// give five strings, with empty ones in the gaps.
	EXPECT_EQ(out, (std::vector<std::string>{"", "", "b", "", "d"}));
	EXPECT_EQ(p.reader->get_section_strings("none", out), 0u);
	EXPECT_TRUE(out.empty());
	std::vector<std::optional<std::string>> opt;
	EXPECT_EQ(p.reader->get_section_optional_strings("s", opt), 2u);
	ASSERT_EQ(opt.size(), 5u);
	// The optional form keeps the difference between a gap and an empty text, which plain strings
	// lose.
	EXPECT_FALSE(opt[0]);
	EXPECT_EQ(opt[4], "d");
}

TEST(TextMsgReader, ReadsFromThePositionAndRunsTheHook) {
	const std::string text = "skip1:a\n";
	IBufferDataSource in(text.data(), text.size());
	// Reading starts at the current position, so "skip" is left out and the first line is "1:a".
	in.seek(4);
	std::uint32_t seen = 0;
	// The hook runs before the text is parsed, so the line it appends becomes entry 2.
	Text_msg_reader::set_parse_hook([&seen](Text_msg_reader& r, std::uint32_t arg) {
		seen = arg;
		r.set_text(r.get_text() + "2:b\n");
	});
	Text_msg_reader reader(in, 7);
	// The hook is shared by all readers and holds a reference to a local variable, so it has to be
	// removed before this test returns.
	Text_msg_reader::set_parse_hook(nullptr);
	EXPECT_EQ(seen, 7u);
	EXPECT_EQ(slot(reader.get_entries(), 1), "a");
	EXPECT_EQ(slot(reader.get_entries(), 2), "b");
	Text_msg_reader empty;
	EXPECT_TRUE(empty.get_entries().empty());
	EXPECT_EQ(empty.get_lowest(), Text_msg_reader::NO_ENTRY);
}

TEST(WriteTextMsgSection, WritesAndReadsBack) {
	std::ostringstream out;
	// With these flags a plain hexadecimal write would change the case or double the prefix, so
	// the writer has to set its own format and then restore the caller's.
	out << std::uppercase << std::showbase; // The caller's flags survive.
	const auto               flags = out.flags();
	std::vector<std::string> items{"", "Sword"};
	items.resize(300);
	// Gives a number with hexadecimal letters, 0xff, which shows that the digits come out in lower
	// case. The empty strings around it are not written.
	items[255] = "Shield";
	write_text_msg_section(out, "shapes", items);
	EXPECT_EQ(out.str(), "%%section shapes\n0x1:Sword\n0xff:Shield\n%%endsection shapes\n");
	EXPECT_EQ(out.flags(), flags);
	Parsed p(out.str());
	// The writer repeats the name after endsection, and the reader has to accept that without a
	// warning.
	EXPECT_EQ(p.err, "");
	const auto* shapes = p.section("shapes");
	ASSERT_TRUE(shapes);
	// Empty items are skipped on writing, so they come back as absent, not as empty texts.
	EXPECT_EQ(slot(*shapes, 0), "<absent>");
	EXPECT_EQ(slot(*shapes, 1), "Sword");
	EXPECT_EQ(slot(*shapes, 255), "Shield");
}
