// The editor's command line: the options, the game short forms and the
// zoom argument. Pure functions, so the tables are tested without a window.
#ifndef ZOREL_MAPEDIT_CMDLINE_H
#define ZOREL_MAPEDIT_CMDLINE_H

#include <string>

struct Studio_options {
	bool        help     = false;
	bool        silent   = false;
	bool        portable = false;
	std::string config_file;       // -c, empty when absent
	std::string game;              // -g after the short forms
	std::string mod;               // -m
	std::string xml_dir;           // -x
	std::string css_dir;           // -y
	int         zoom_scale    = 0; // -z in halves (2 = 100 %); 0 when not given
	bool        zoom_bilinear = false;
};

// Reads argv without printing anything: unknown options and options
// missing their argument are skipped, other arguments ignored.
Studio_options parse_studio_options(int argc, char** argv);

// "bg" -> "blackgate" and the other short forms; any other text as is.
std::string expand_game_short_form(const std::string& game);

// The zoom argument ("[B|N]percent") as a scale in halves, one of 2, 3, 4,
// 6, 8, 12, 16, 24, 32, rounded down; bilinear set from the first letter.
int parse_zoom_argument(const char* text, bool& bilinear);

// The usage text, every line ending in a newline.
const char* studio_usage_text();

#endif
