// The pictures of the demo game, drawn in code: objects after their item
// names, floor tiles that tile, faces, gumps, paperdoll pieces and effects,
// all in the colours of the demo palette (gamegen_palettes.cc). Every
// picture depends only on its arguments.
#ifndef ZOREL_TOOLS_GAMEGEN_PICTURES_H
#define ZOREL_TOOLS_GAMEGEN_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

// The demo palette: fourteen ramps of sixteen shades (shade 0 the darkest)
// in colours 0 to 223, then the colours the editor cycles: two water ramps
// (224-231, 232-239), fire (240-247), a glow (248-251) and embers
// (252-254). 255 is transparent.
enum class Ramp {
	grey,
	wood,
	bark,
	leaf,
	moss,
	stone,
	sand,
	red,
	blue,
	gold,
	skin,
	purple,
	steel,
	brick
};
constexpr int ramp_count = 14;
// The base colour of each ramp, 6-bit red, green and blue.
struct Ramp_colour {
	int r, g, b;
};
extern const Ramp_colour ramp_colours[ramp_count];
constexpr int            water_first = 224, pool_first = 232, fire_first = 240, glow_first = 248,
              ember_first    = 252;
constexpr std::uint8_t clear = 255;

// The colour of a shade (clamped to 0..15) of a ramp.
std::uint8_t ramp_colour(Ramp ramp, int shade);

// A picture of w x h pixels, row by row, clear where nothing is drawn.
struct Picture {
	int                       w = 0, h = 0;
	std::vector<std::uint8_t> pixels;
};

// How large the item of that name is drawn (before the frame's variation).
struct Item_size {
	int w, h;
};
Item_size item_size(const std::string& name, std::uint32_t seed);
// Frame frame of frames of the object named name ("old table": an
// adjective and a noun; empty for an unnamed shape, drawn as a chest). A
// shape with many frames animates: flames flicker, trees and bells sway,
// the rest bob.
Picture draw_item(const std::string& name, int w, int h, int frame, int frames);
// An 8 x 8 floor tile of one of tile_kinds kinds; it tiles with itself and
// with every other frame of its kind. Colours 1 to 254 only.
constexpr int             tile_kinds = 8;
std::vector<std::uint8_t> draw_tile(int kind, int frame);
// A container gump (an open chest, a bag or a book), a face, a paperdoll
// piece and an effect, each of about w x h.
Picture draw_gump(int index, int w, int h, int frame);
Picture draw_face(int index, int w, int h, int frame);
Picture draw_paperdoll(int index, int w, int h, int frame);
Picture draw_effect(int index, int w, int h, int frame, int frames);

#endif
