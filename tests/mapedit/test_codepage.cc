// Code-page conversions through ICU and the character chart.
#include <gtest/gtest.h>

#include <string>

#include "mapedit/codepage.h"

TEST(Codepage, AsciiMovesAccentedLettersIntoTheControlRange) {
	EXPECT_EQ(utf8_to_codepage("\xC3\xA9", "ASCII"), "\x03"); // é
	EXPECT_EQ(codepage_to_utf8("\x03", "ASCII"), "\xC3\xA9");
	EXPECT_EQ(utf8_to_codepage("\xC3\xB1", "ASCII"), "\xA4"); // ñ: CP437, no pair
	EXPECT_EQ(utf8_to_codepage("\xC3\x9F", "ASCII"), "\x1C"); // ß
	EXPECT_EQ(codepage_to_utf8("\x1C", "ASCII"), "\xC3\x9F");
	EXPECT_EQ(utf8_to_codepage("Tab\there", "ASCII"), "Tab\there");
	EXPECT_EQ(utf8_to_codepage("", "ASCII"), "");
	EXPECT_EQ(utf8_to_codepage(nullptr, "ASCII"), "");
	EXPECT_EQ(codepage_to_utf8("\xE9", "CP1252"), "\xC3\xA9");
	EXPECT_EQ(utf8_to_codepage("\xD0\x96", "KOI8-R"), "\xF6"); // Ж
}

TEST(Codepage, WhatCannotBeConvertedBecomesAQuestionMark) {
	// € has no place in ISO-8859-1; byte 0xA1 none in ISO-8859-6; 0xFF is no UTF-8.
	EXPECT_EQ(utf8_to_codepage("a\xE2\x82\xAC"
	                           "b",
	                           "ISO-8859-1"),
	          "a?b");
	EXPECT_EQ(codepage_to_utf8("a\xA1"
	                           "b",
	                           "ISO-8859-6"),
	          "a?b");
	EXPECT_EQ(utf8_to_codepage("a\xFF"
	                           "b",
	                           "CP1252"),
	          "a?b");
	// The converters are kept between calls: the error state must not stick.
	EXPECT_EQ(utf8_to_codepage("ok", "ISO-8859-1"), "ok");
	EXPECT_EQ(utf8_to_codepage("x", "NO-SUCH-PAGE"), "");
	EXPECT_EQ(codepage_to_utf8("x", "NO-SUCH-PAGE"), "");
}

TEST(Codepage, EveryOfferedNameOpens) {
	for (const char* name : codepage_names) {
		EXPECT_EQ(utf8_to_codepage("Az 09", name), "Az 09") << name;
		EXPECT_EQ(codepage_to_utf8("Az 09", name), "Az 09") << name;
	}
	EXPECT_EQ(codepage_index("CP1252"), 4);
	EXPECT_EQ(codepage_index("cp1252"), -1);
}

TEST(Codepage, ChartsHaveAHeadingAndOneLinePerRow) {
	const auto lines = [](const std::string& s) {
		int n = 0;
		for (char c : s) {
			n += c == '\n';
		}
		return n;
	};
	const std::string ascii = codepage_chart("ASCII");
	EXPECT_EQ(lines(ascii), 9);
	EXPECT_EQ(lines(codepage_chart("CP1252")), 17);
	EXPECT_EQ(ascii.substr(0, 8), " \t00\t01\t");
	EXPECT_EQ(ascii.substr(ascii.find("\n00") + 1, 8), "00\t \t\x01\t\x02");
	// The chart converts whole: byte 0x03 shows as é.
	const std::string shown = codepage_to_utf8(ascii.c_str(), "ASCII");
	EXPECT_NE(shown.find("\t\xC3\xA9\t"), std::string::npos);
	EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos); // never U+FFFD
}
