// The command line as tables: the zoom argument, the game short forms and
// what the parser skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapedit/cmdline.h"

// Scales count in halves of 100 percent: 350 is seven halves, which falls to 6, the next lower of
// 2, 3, 4, 6, 8, 12, 16, 24 and 32. Text below 100 or without a number gives 2, and large values
// stop at 32.
TEST(ZoomArgument, PercentagesRoundDownToTheNineScales) {
	struct Case {
		const char* text;
		int         scale;
		bool        bilinear;
	};
	const Case cases[] = {
	        {"100", 2, false},         {"N100", 2, false},
	        {"b100", 2, true},         {"B", 2, true},
	        {"150", 3, false},         {"249", 4, false},
	        {"250", 4, false},         {"300", 6, false},
	        {"350", 6, false},         {"400", 8, false},
	        {"700", 12, false},        {"1000", 16, false},
	        {"1200", 24, false},       {"1649", 32, false},
	        {"1650", 32, false},       {"99999", 32, false},
	        {"99", 2, false},          {"0", 2, false},
	        {"abc", 2, false},         {"n12abc", 2, false},
	        {"-300", 2, false},        // a negative number wraps past 32 bits
	        {"99999999999", 2, false}, // saturates at 0xFFFFFFFF, which is -1 as signed
	        {"4294967295", 2, false},  {"2147483648", 2, false},
	        {"2147483647", 32, false},
	};
	for (const Case& c : cases) {
		// Starts as the opposite of the expected value, so a call that leaves the flag unwritten
		// fails the check below.
		bool bilinear = !c.bilinear;
		EXPECT_EQ(parse_zoom_argument(c.text, bilinear), c.scale) << c.text;
		EXPECT_EQ(bilinear, c.bilinear) << c.text;
	}
}

namespace {
	Studio_options parse(std::vector<std::string> args) {
		// The program name goes in before any pointer is taken, since an insertion can move the
		// strings and leave earlier pointers dangling.
		args.insert(args.begin(), "zorel_studio");
		std::vector<char*> argv;
		for (std::string& a : args) {
			argv.push_back(a.data());
		}
		// argv ends in a null pointer as main's does; the count passed below comes from args and
		// leaves it out.
		argv.push_back(nullptr);
		// The argument strings die on return, so the options must not point into them.
		return parse_studio_options(static_cast<int>(args.size()), argv.data());
	}
} // namespace

TEST(CommandLine, GameShortFormsAreExactAndCaseSensitive) {
	EXPECT_EQ(parse({"-g", "bg"}).game, "blackgate");
	EXPECT_EQ(parse({"--game", "fov"}).game, "forgeofvirtue");
	EXPECT_EQ(parse({"-g", "si"}).game, "serpentisle");
	EXPECT_EQ(parse({"-g", "ss"}).game, "silverseed");
	// "sib" begins with "si" but has its own game, so matching a prefix would not do.
	EXPECT_EQ(parse({"-g", "sib"}).game, "serpentbeta");
	// A name that matches no short form comes back unchanged.
	EXPECT_EQ(parse({"-g", "BG"}).game, "BG");
	EXPECT_EQ(parse({"-g", "mygame"}).game, "mygame");
}

TEST(CommandLine, UnknownOptionsAndLooseArgumentsAreSkipped) {
	// The closing -g has just the null pointer after it.
	const Studio_options o = parse({"--bogus", "-q", "loose", "-s", "-p", "-c", "a.cfg", "-m",
	                                "mod1", "-x", "ui", "-y", "css", "-z", "B300", "-g"});
	EXPECT_TRUE(o.silent);
	EXPECT_TRUE(o.portable);
	EXPECT_FALSE(o.help);
	EXPECT_EQ(o.config_file, "a.cfg");
	EXPECT_EQ(o.mod, "mod1");
	EXPECT_EQ(o.xml_dir, "ui");
	EXPECT_EQ(o.css_dir, "css");
	EXPECT_EQ(o.zoom_scale, 6);
	EXPECT_TRUE(o.zoom_bilinear);
	EXPECT_EQ(o.game, ""); // -g without its argument
	// Without -z the scale stays 0, which is none of the nine scales and so tells "not given" from
	// 100 percent, scale 2.
	EXPECT_EQ(parse({}).zoom_scale, 0);
	EXPECT_TRUE(parse({"-s", "--help", "-g", "bg"}).help);
}

TEST(CommandLine, UsageTextHasItsSeventeenLines) {
	const std::string usage = studio_usage_text();
	int               lines = 0;
	for (char c : usage) {
		// Adds 1 for each newline, so a last line without one would not count.
		lines += c == '\n';
	}
	EXPECT_EQ(lines, 17);
	EXPECT_EQ(usage.find(
	                  "Usage: zorel_studio [--help|-h] [--silent|-s] [--config|-c <configfile>]\n"),
	          0u);
	EXPECT_NE(usage.find("        --mod mod                With --game, Start vith <game> and "
	                     "<mod>\n"),
	          std::string::npos);
	EXPECT_NE(usage.find("zorel_studio.css   resides"), std::string::npos);
}
