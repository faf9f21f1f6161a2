/*
 * Turns the studio's command line into a Studio_options value and supplies the usage text.
 * parse_studio_options walks the arguments with getopt_long and passes two of them on: the game
 * name to expand_game_short_form, and the zoom text to parse_zoom_argument, which reduces a
 * percentage to a scale counted in halves. getopt keeps its position in globals, so two parses
 * must not overlap.
 */
#include "mapedit/cmdline.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

namespace {

	// A null flag pointer makes getopt_long return the letter in the last column, so long and
	// short forms share one case in the switch; the zero entry ends the table.
	const option long_options[] = {
	        {"help", no_argument, nullptr, 'h'},
	        {"silent", no_argument, nullptr, 's'},
	        {"config", required_argument, nullptr, 'c'},
	        {"game", required_argument, nullptr, 'g'},
	        {"mod", required_argument, nullptr, 'm'},
	        {"portable", no_argument, nullptr, 'p'},
	        {"xmldir", required_argument, nullptr, 'x'},
	        {"cssdir", required_argument, nullptr, 'y'},
	        {"zoom", required_argument, nullptr, 'z'},
	        {nullptr, 0, nullptr, 0},
	};

	// The scale for a percentage: 100 to 249 by halves, above that the two
	// highest bits of p / 50 (250 -> 4, 700 -> 12, 1000 -> 16).
	int scale_for_percent(std::int32_t p) {
		// Takes in 0, which text without digits gives, and negative values.
		if (p < 100) {
			return 2;
		}
		if (p > 1649) {
			return 32;
		}
		int s = p / 50;
		if (p < 250) {
			return s;
		}
		int multiplier = 1;
		// Halving drops the low bits: 450 gives 9, 4, 2 with multiplier 4, so scale 8, the same as
		// 400.
		while (s > 3) {
			s /= 2;
			multiplier *= 2;
		}
		return multiplier * s;
	}

} // namespace

// The prefix letter is optional: "B300" sets bilinear and gives 6. bilinear is reset first so that
// a repeated option does not keep an earlier B.
int parse_zoom_argument(const char* text, bool& bilinear) {
	bilinear = false;
	if (*text == 'B' || *text == 'b') {
		bilinear = true;
		++text;
	} else if (*text == 'N' || *text == 'n') {
		++text;
	}
	// A 32-bit strtoul: a number past 32 bits saturates to 0xFFFFFFFF,
	// which taken as signed is below 100.
	unsigned long long value = std::strtoull(text, nullptr, 10);
	// Values from 2147483648 up turn negative in the cast below and end as scale 2.
	if (value > 0xFFFFFFFFull) {
		value = 0xFFFFFFFFull;
	}
	return scale_for_percent(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

// Matches whole lower-case names; anything else, a full name included, comes back unchanged.
std::string expand_game_short_form(const std::string& game) {
	static const char* const forms[][2] = {
	        {"bg", "blackgate"},  {"fov", "forgeofvirtue"}, {"si", "serpentisle"},
	        {"ss", "silverseed"}, {"sib", "serpentbeta"},
	};
	for (const auto& form : forms) {
		if (game == form[0]) {
			return form[1];
		}
	}
	return game;
}

Studio_options parse_studio_options(int argc, char** argv) {
	Studio_options opts;
	// Scanning starts at argv[1] even after an earlier parse, and opterr 0 keeps getopt from
	// printing its own messages.
	optind = 1;
	opterr = 0;
	int c;
	while ((c = getopt_long(argc, argv, "hsc:g:m:px:y:z:", long_options, nullptr)) != -1) {
		switch (c) {
		case 'h':
			// Help ends the parse at once: options before it are kept, those after it are not
			// read.
			opts.help = true;
			return opts;
		case 's':
			opts.silent = true;
			break;
		case 'c':
			opts.config_file = optarg;
			break;
		case 'g':
			opts.game = expand_game_short_form(optarg);
			break;
		case 'm':
			opts.mod = optarg;
			break;
		case 'p':
			opts.portable = true;
			break;
		case 'x':
			opts.xml_dir = optarg;
			break;
		case 'y':
			opts.css_dir = optarg;
			break;
		case 'z':
			opts.zoom_scale = parse_zoom_argument(optarg, opts.zoom_bilinear);
			break;
		// Unknown options and missing arguments arrive here as '?' and are passed over.
		default:
			break;
		}
	}
	optind = 1;
	return opts;
}

// The text is not built from long_options, so a new option has to be added in both places.
const char* studio_usage_text() {
	return "Usage: zorel_studio [--help|-h] [--silent|-s] [--config|-c <configfile>]\n"
	       "                    [--game|-g <game>] [--mod|-m <mod>] [--zoom|-z <zoomshape>]\n"
	       "                    [--portable|-p]\n"
	       "                    [--xmldir|-x <gladedir>] [--cssdir|-y <cssdir>]\n"
	       "        --help                   Show this information\n"
	       "        --silent                 Do not display the state of the games\n"
	       "        --config configfile      Specify alternate config file, default is "
	       "(.)zorel.cfg\n"
	       "        --game game              Start with <game> directly, one of :\n"
	       "                                         blackgate or bg, forgeofvirtue or fov\n"
	       "                                         serpentisle or si, silverseed or ss, "
	       "serpentbeta or sib\n"
	       "        --mod mod                With --game, Start vith <game> and <mod>\n"
	       "        --portable               Make the home path the Zorel directory (old "
	       "Windows way)\n"
	       "        --xmldir gladedir        Specify where the zorel_studio.glade resides, "
	       "default is share/zorel\n"
	       "        --cssdir cssdir          Specify where the zorel_studio.css   resides, "
	       "default is share/zorel\n"
	       "        --zoom zoomshape         Enlarge the displayed Shapes, "
	       "[B|N(default)]percent, default is 100\n"
	       "                                         With Nearest : N ( default ), or Bilinear "
	       ": B\n"
	       "                                         Percent is one of 100, 150, 200, 300, 400, "
	       "600, 800, 1200 or 1600\n";
}
