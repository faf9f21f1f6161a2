// The value rule shared by every text line of the shape data files.
#include "shapes/shapeinf/textfields.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
	// Reads every value of a line with the given default.
	std::vector<int> read_all(const std::string& line, int count, int def) {
		std::istringstream in(line);
		std::vector<int>   values;
		for (int i = 0; i < count; i++) {
			values.push_back(read_int_field(in, def));
		}
		return values;
	}
} // namespace

TEST(TextFields, ValuesAndDefaults) {
	struct Case {
		const char*      line;
		std::vector<int> expected; // four values read with default 99
	} cases[] = {
	        {"1/2/3/4", {1, 2, 3, 4}},
	        {"1/2", {1, 2, 99, 99}},
	        {"1/2/", {1, 2, 99, 99}},
	        {"", {99, 99, 99, 99}},
	        {" -5/ +6/7", {-5, 6, 7, 99}},
	        // After a value that is not a number, every later one is missing.
	        {"1/x/3/4", {1, 99, 99, 99}},
	        {"1//3", {1, 99, 99, 99}},
	        // Text after a number is skipped up to the next "/".
	        {"12abc/13", {12, 13, 99, 99}},
	        {"1/2\r", {1, 2, 99, 99}},
	        {"-2147483648/2147483647", {-2147483648, 2147483647, 99, 99}},
	        // A number out of range is not a number.
	        {"1/99999999999/3", {1, 99, 99, 99}},
	        {"-/4", {99, 99, 99, 99}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(read_all(c.line, 4, 99), c.expected) << '"' << c.line << '"';
	}
}

TEST(TextFields, NextIntFieldLeavesValueWhenMissing) {
	std::istringstream in("7");
	int                v = -1;
	EXPECT_TRUE(next_int_field(in, v));
	EXPECT_EQ(v, 7);
	v = 42;
	EXPECT_FALSE(next_int_field(in, v));
	EXPECT_EQ(v, 42);
}

TEST(TextFields, StringField) {
	std::istringstream in("my_func/rest");
	std::string        s;
	EXPECT_TRUE(read_string_field(in, s));
	EXPECT_EQ(s, "my_func");
	EXPECT_TRUE(read_string_field(in, s));
	EXPECT_EQ(s, "rest");
	EXPECT_FALSE(read_string_field(in, s));
	EXPECT_EQ(s, "");
}

TEST(TextFields, WritingIgnoresTheLocale) {
	std::ostringstream out;
	// A grouping locale on the stream must not put separators in numbers.
	struct grouping : std::numpunct<char> {
		char        do_thousands_sep() const override { return ','; }
		std::string do_grouping() const override { return "\3"; }
	};
	out.imbue(std::locale(out.getloc(), new grouping));
	write_line_key(out, 1234);
	write_int_field(out, -1234567, false);
	write_string_field(out, "name", false);
	write_int_field(out, 0, true);
	write_text_deletion(out, 5000);
	EXPECT_EQ(out.str(), ":1234/-1234567/name/0\n:5000/-255\n");
}
