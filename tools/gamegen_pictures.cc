// The demo game's pictures: a small canvas with shaded shapes, and one
// drawing per kind of object, tile, face, gump, paperdoll piece and effect.
#include "tools/gamegen_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Draws pictures by arithmetic alone, as arrays of palette indices with no image files read. The
// table below holds one base colour per ramp on a 0 to 63 scale; the palette writer spreads row r
// over indices r * 16 to r * 16 + 15, and ramp_colour picks from the same layout, so the row order
// must match the Ramp values. An item's name is split into adjective and noun: the adjective sets
// a Look, the noun picks a drawing function, and that function paints a Canvas which is then
// moved, outlined and returned. Tiles are computed pixel by pixel without a canvas. Randomness
// comes from hashes of position and seed, so equal arguments give equal pictures.
const Ramp_colour ramp_colours[ramp_count] = {
        {40, 40, 40}, // grey
        {44, 28, 14}, // wood
        {28, 18, 10}, // bark
        {14, 40, 12}, // leaf
        {24, 30, 12}, // moss
        {30, 32, 36}, // stone
        {50, 42, 26}, // sand
        {52, 6, 6},   // red
        {10, 18, 48}, // blue
        {54, 42, 8},  // gold
        {54, 38, 28}, // skin
        {32, 12, 40}, // purple
        {36, 40, 46}, // steel
        {44, 20, 12}, // brick
};

std::uint8_t ramp_colour(Ramp ramp, int shade) {
	// The clamp stops an over-lit or over-dark shade from spilling into the next ramp: shade 18 of
	// ramp 3 gives 3 * 16 + 15 = 63, where 66 would already be a colour of ramp 4.
	return static_cast<std::uint8_t>(static_cast<int>(ramp) * 16 + std::clamp(shade, 0, 15));
}

namespace {

	constexpr double pi = 3.14159265358979323846;

	// A fixed hash of a point and a seed: the grain of every surface.
	std::uint32_t hash(int x, int y, std::uint32_t seed) {
		// Unsigned arithmetic wraps, so negative coordinates and large products are well defined
		// here.
		std::uint32_t h = seed * 0x9e3779b9u ^ static_cast<std::uint32_t>(x) * 0x85ebca6bu ^
		                  static_cast<std::uint32_t>(y) * 0xc2b2ae35u;
		h ^= h >> 15;
		h *= 0x2c1b3c6du;
		h ^= h >> 12;
		return h;
	}

	// -1, 0 or 1: a dither that keeps neighbours apart.
	int grain(int x, int y, std::uint32_t seed) {
		// The remainder is taken while the hash is still unsigned. Cast to int first, half the
		// hashes would be negative and the result could fall to -3.
		return static_cast<int>(hash(x, y, seed) % 3) - 1;
	}

	// The 32-bit FNV-1a hash. Reading the bytes as unsigned char gives the same seed whether or
	// not the platform's plain char is signed.
	std::uint32_t name_seed(const std::string& name) {
		std::uint32_t h = 2166136261u;
		for (unsigned char c : name) {
			h = (h ^ c) * 16777619u;
		}
		return h;
	}

	// A fixed-size grid of palette indices that starts out clear. The drawing functions paint back
	// to front, since a later call simply overwrites the pixels of an earlier one.
	class Canvas {
	public:
		Canvas(int width, int height)
		    : w(width), h(height), pix(static_cast<std::size_t>(width) * height, clear) {}

		// Pixels off the canvas are dropped, and the drawing functions rely on it: the bell's
		// mouth and a tall torch flame both run past the edge.
		void set(int x, int y, std::uint8_t c) {
			if (x >= 0 && y >= 0 && x < w && y < h) {
				pix[static_cast<std::size_t>(y) * w + x] = c;
			}
		}
		// Outside the canvas counts as clear, which makes outline() treat the canvas border as an
		// edge of the picture.
		std::uint8_t get(int x, int y) const {
			return x >= 0 && y >= 0 && x < w && y < h ? pix[static_cast<std::size_t>(y) * w + x]
			                                          : clear;
		}
		// A shaded surface: lighter to the top left, with a grain.
		void shade(int x, int y, Ramp ramp, int base, double light, std::uint32_t seed) {
			set(x, y,
			    ramp_colour(ramp, base + static_cast<int>(std::lround(light)) + grain(x, y, seed)));
		}
		// x1 and y1 are exclusive, and an empty range draws nothing. The light depends on x alone,
		// so callers can build curved shapes from one-row rects of changing width, each row lit
		// across its own width.
		void rect(int x0, int y0, int x1, int y1, Ramp ramp, int base, std::uint32_t seed,
		          bool rounded_x = false) {
			for (int y = y0; y < y1; y++) {
				for (int x = x0; x < x1; x++) {
					// A cylinder or a flat face lit from the left.
					const double t = x1 > x0 ? (x - x0 + 0.5) / (x1 - x0) : 0.5;
					// Rounded light runs from 0 at the left through 2.25 in the middle to -1.5 at
					// the right; flat light falls evenly from 1 to -1.
					const double l = rounded_x ? 3.0 * std::sin(pi * t) - 1.5 * t : 1.0 - 2.0 * t;
					shade(x, y, ramp, base, l, seed);
				}
			}
		}
		// Writes the index as it is, without light or grain. Passing clear cuts a hole in what is
		// already drawn.
		void solid(int x0, int y0, int x1, int y1, std::uint8_t c) {
			for (int y = y0; y < y1; y++) {
				for (int x = x0; x < x1; x++) {
					set(x, y, c);
				}
			}
		}
		void ellipse(double cx, double cy, double rx, double ry, Ramp ramp, int base,
		             std::uint32_t seed) {
			// The box is a little generous because the casts cut off fractions; the test of each
			// pixel's centre below decides what is drawn.
			for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; y++) {
				for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; x++) {
					const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
					// d is 0 at the centre and 1 on the rim. With the formula below the centre
					// gets +1.5, the top left rim about +1 and the bottom right rim about -4.
					const double d = dx * dx + dy * dy;
					if (d <= 1.0) {
						// A ball lit from the top left, darker at its rim.
						const double l = -2.5 * (dx + dy) * 0.7 - 3.0 * d + 1.5;
						shade(x, y, ramp, base, l, seed);
					}
				}
			}
		}
		void line(double x0, double y0, double x1, double y1, double width, std::uint8_t c) {
			// One step more than the longer axis needs, so samples lie less than a pixel apart and
			// leave no gaps; from (0, 0) to (10, 4) that is 11 steps. It is at least 1, so a line
			// of no length does not divide by zero.
			const int steps =
			        static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
			for (int i = 0; i <= steps; i++) {
				const double t = static_cast<double>(i) / steps;
				const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
				// The brush is a square, and a fractional width rounds up: 2.5 covers offsets 0, 1
				// and 2.
				for (int dy = 0; dy < width; dy++) {
					for (int dx = 0; dx < width; dx++) {
						set(static_cast<int>(x - width / 2 + dx),
						    static_cast<int>(y - width / 2 + dy), c);
					}
				}
			}
		}
		// Darkens the drawn pixels next to clear ones: an outline.
		void outline() {
			std::vector<std::uint8_t> out = pix;
			for (int y = 0; y < h; y++) {
				for (int x = 0; x < w; x++) {
					const std::uint8_t c = get(x, y);
					// The cycled colours are left alone: they don't lie in ramps of 16 shades, so
					// subtracting from them would pick an unrelated colour.
					if (c == clear || c >= water_first) {
						continue;
					}
					if (get(x - 1, y) == clear || get(x + 1, y) == clear ||
					    get(x, y - 1) == clear || get(x, y + 1) == clear) {
						// Up to four shades darker, but not below shade 0 of the same ramp: 57
						// (ramp 3, shade 9) becomes 53, while 50 (shade 2) becomes 48.
						out[static_cast<std::size_t>(y) * w + x] =
						        static_cast<std::uint8_t>(c - std::min(c % 16, 4));
					}
				}
			}
			pix = out;
		}
		// The picture shifted right by shear(y) pixels, row by row.
		template <class Shift> void shift_rows(Shift shear) {
			std::vector<std::uint8_t> out(pix.size(), clear);
			for (int y = 0; y < h; y++) {
				const int s = shear(y);
				for (int x = 0; x < w; x++) {
					// Each target pixel looks up its source: with a shift of 3, column 5 takes
					// column 2. Columns without a source stay clear, and pixels pushed over the
					// edge are lost.
					const int from = x - s;
					if (from >= 0 && from < w) {
						out[static_cast<std::size_t>(y) * w + x] = get(from, y);
					}
				}
			}
			pix = out;
		}
		void mirror() {
			for (int y = 0; y < h; y++) {
				std::reverse(pix.begin() + static_cast<std::ptrdiff_t>(y) * w,
				             pix.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
			}
		}
		// Moves the picture up by dy rows (down when negative).
		void shift_up(int dy) {
			std::vector<std::uint8_t> out(pix.size(), clear);
			for (int y = 0; y < h; y++) {
				// Row y takes row y + dy. With dy = 2, row 0 gets row 2, the top two rows are lost
				// and the bottom two stay clear.
				if (y + dy >= 0 && y + dy < h) {
					std::copy_n(pix.begin() + static_cast<std::ptrdiff_t>(y + dy) * w, w,
					            out.begin() + static_cast<std::ptrdiff_t>(y) * w);
				}
			}
			pix = out;
		}
		Picture picture() const { return Picture{w, h, pix}; }

		const int w, h;

	private:
		// Row by row from the top, with pixel (x, y) at y * w + x. The methods that replace it
		// keep its size at w * h, on which set() and get() depend.
		std::vector<std::uint8_t> pix;
	};

	// What the adjective of a name does to the drawing.
	struct Look {
		// look_of never sets blue itself, so blue means that no adjective chose a colour. The
		// bottle and the rug test for it to put in a default of their own.
		Ramp          paint  = Ramp::blue;  // the item's own colour, where it has one
		Ramp          metal  = Ramp::steel; // fittings
		// Added to base shades before ramp_colour clamps them, so a large value flattens the
		// shading instead of changing the ramp.
		int           light  = 0;           // shades lighter (or darker)
		// Only the wall and the table react to broken, and only the shield to trimmed.
		bool          broken = false, trimmed = false;
		std::uint32_t seed = 0;
	};

	// An adjective not listed here leaves the defaults. That includes small, large and heavy,
	// which change only the size, in item_size.
	Look look_of(const std::string& adjective, std::uint32_t seed) {
		Look look;
		look.seed = seed;
		if (adjective == "red") {
			look.paint = Ramp::red;
		} else if (adjective == "green") {
			look.paint = Ramp::leaf;
		} else if (adjective == "rusty") {
			look.metal = Ramp::brick;
			look.light = -1;
		} else if (adjective == "bright") {
			look.light = 3;
		} else if (adjective == "old") {
			look.light = -2;
		} else if (adjective == "broken") {
			look.broken = true;
		} else if (adjective == "fine") {
			look.trimmed = true;
			look.paint   = Ramp::purple;
		}
		return look;
	}

	// Splits at the first space, so "rusty sword" gives "rusty" and "sword", and a third word
	// would stay in the noun. A name without a space is all noun.
	void split_name(const std::string& name, std::string& adjective, std::string& noun) {
		const std::size_t space = name.find(' ');
		adjective = space == std::string::npos ? std::string() : name.substr(0, space);
		noun      = space == std::string::npos ? name : name.substr(space + 1);
	}

	// --- The objects, each filling its canvas --------------------------------------

	void draw_tree(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		const int tw = std::max(3, w / 7);
		c.rect(w / 2 - tw / 2, h * 5 / 8, w / 2 - tw / 2 + tw, h, Ramp::bark, 7 + k.light, k.seed,
		       true);
		// Each blob is an offset in units of rx and ry, then a scale. On a 72 by 104 canvas the
		// lowest blob reaches down to about row 77 while the trunk starts at row 65, so the crown
		// hides the trunk's top.
		const double cx = w / 2.0, cy = h * 0.38, rx = w * 0.30, ry = h * 0.22;
		const double blobs[][3] = {{0, 0, 1.0},        {-0.9, 0.5, 0.8},  {0.9, 0.5, 0.8},
		                           {-0.5, -0.7, 0.75}, {0.5, -0.7, 0.75}, {0, 0.9, 0.7}};
		for (const auto& b : blobs) {
			c.ellipse(cx + b[0] * rx, cy + b[1] * ry, rx * b[2], ry * b[2] * 1.1,
			          k.paint == Ramp::red ? Ramp::moss : Ramp::leaf, 8 + k.light, k.seed + 1);
		}
	}

	void draw_wall(Canvas& c, const Look& k) {
		const int  bw = 14, bh = 6;
		const Ramp ramp   = k.paint == Ramp::leaf ? Ramp::moss : Ramp::brick;
		const auto mortar = ramp_colour(Ramp::grey, 9 + k.light);
		for (int y = 0; y < c.h; y++) {
			// Odd rows move by half a brick. In row 1 the first brick covers x 0 to 6, the mortar
			// falls on x 7 and the next brick starts at x 8.
			const int row = y / bh, offset = row % 2 ? bw / 2 : 0;
			for (int x = 0; x < c.w; x++) {
				const int brick = (x + offset) / bw;
				if (y % bh == 0 || (x + offset) % bw == 0) {
					c.set(x, y, mortar);
				} else {
					// Hashing the brick's own column and row, not the pixel, gives a whole brick
					// one base shade, 6 to 9 before the light is added.
					const int base = 6 + k.light + static_cast<int>(hash(brick, row, k.seed) % 4);
					c.shade(x, y, ramp, base, (y % bh == 1) ? 2 : 0, k.seed);
				}
			}
		}
		if (k.broken) {
			for (int y = 0; y < c.h / 3; y++) {
				// Cuts a stepped triangle out of the upper right corner. On a 112 by 72 wall, row
				// 0 is cleared from x 38 and row 23 only from x 110.
				for (int x = c.w - (c.h / 3 - y) * c.w / c.h * 2; x < c.w; x++) {
					c.set(x, y, clear);
				}
			}
		}
	}

	void draw_table(Canvas& c, const Look& k, bool bench) {
		const int w = c.w, h = c.h;
		// The slab and the legs have minimum thicknesses so that they survive on small canvases.
		// The legs go first and the top is laid over them.
		const int top = bench ? h / 3 : h / 5, slab = std::max(3, h / 6);
		const int leg = std::max(2, w / 14);
		for (int x : {1, w - leg - 1, w / 5, w - w / 5 - leg}) {
			c.rect(x, top + slab, x + leg, h, Ramp::bark, 6 + k.light, k.seed, true);
		}
		// The top, seen a little from above: a lighter face, a darker edge.
		c.rect(0, top, w, top + slab, Ramp::wood, 9 + k.light, k.seed);
		c.rect(0, top + slab - 2, w, top + slab, Ramp::wood, 5 + k.light, k.seed);
		if (!bench) {
			for (int x = 3; x < w - 3; x += 9) {
				c.set(x, top + 1, ramp_colour(Ramp::wood, 6 + k.light)); // the grain of the boards
			}
		}
		if (k.broken) {
			// Removes the lower half of the rightmost leg: at 56 by 32 the cut starts at x 50, y
			// 21, and the legs end at the bottom row.
			c.solid(w - leg - 2, top + slab + (h - top - slab) / 2, w, h, clear);
		}
	}

	void draw_chair(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h, leg = std::max(2, w / 8);
		c.rect(0, 0, leg + 1, h, Ramp::bark, 7 + k.light, k.seed, true);
		// The minimum step also keeps the loop moving: on a canvas under 8 rows high, h / 8 is 0
		// and y would not advance.
		for (int y = h / 8; y < h / 2; y += std::max(3, h / 8)) {
			c.rect(leg, y, w / 2, y + 2, Ramp::wood, 8 + k.light, k.seed);
		}
		c.rect(0, h / 2, w, h / 2 + std::max(3, h / 8), Ramp::wood, 9 + k.light, k.seed);
		c.rect(w - leg - 1, h / 2, w - 1, h, Ramp::bark, 6 + k.light, k.seed, true);
		c.rect(w / 3, h / 2, w / 3 + leg, h - 2, Ramp::bark, 5 + k.light, k.seed, true);
	}

	void draw_barrel(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		for (int y = 0; y < h; y++) {
			// The staves bulge in the middle.
			const double t     = (y + 0.5) / h - 0.5;
			// The inset is 12% of the width at the top and bottom and nothing halfway down,
			// because t runs from -0.5 to 0.5 and 4 * t * t from 1 to 0 and back.
			const int    inset = static_cast<int>(w * 0.12 * (4 * t * t));
			const bool   hoop  = std::abs(y - h / 5) < 2 || std::abs(y - h * 4 / 5) < 2;
			c.rect(inset, y, w - inset, y + 1, hoop ? k.metal : Ramp::wood,
			       (hoop ? 6 : 8) + k.light, k.seed, true);
		}
		c.ellipse(w / 2.0, 2.5, w / 2.0 - w * 0.12, 2.5, Ramp::wood, 11 + k.light, k.seed);
	}

	void draw_crate(Canvas& c, const Look& k, bool chest) {
		const int w = c.w, h = c.h;
		// A chest keeps its top third free for the lid, which is drawn after the body. A plain
		// crate has a lid of 0 rows and fills the canvas.
		const int lid = chest ? h / 3 : 0;
		c.rect(0, lid, w, h, Ramp::wood, 8 + k.light, k.seed);
		for (int y = lid + h / 4; y < h; y += std::max(4, h / 4)) {
			c.solid(1, y, w - 1, y + 1, ramp_colour(Ramp::bark, 5));
		}
		const auto frame = ramp_colour(chest ? k.metal : Ramp::bark, chest ? 8 : 5);
		c.line(1, lid + 1, w - 2, h - 2, 2, frame);
		for (int x : {0, w - 2}) {
			c.solid(x, lid, x + 2, h, frame);
		}
		c.solid(0, h - 2, w, h, frame);
		if (chest) {
			// A rounded lid, metal bands and a gold lock.
			for (int y = 0; y < lid; y++) {
				const double t     = 1.0 - static_cast<double>(y) / lid;
				// t is 1 in the top row and near 0 at the seam. For a chest 34 wide with an 8-row
				// lid, the inset goes from 10 pixels at the top to 0 in the last row.
				const int    inset = static_cast<int>(w * 0.08 * t * t * 4);
				c.rect(inset, y, w - inset, y + 1, Ramp::wood, 10 + k.light, k.seed, true);
			}
			c.solid(0, lid - 1, w, lid + 1, frame);
			c.rect(w / 2 - 2, lid - 1, w / 2 + 3, lid + 5, Ramp::gold, 10, k.seed);
		}
	}

	void draw_door(Canvas& c, const Look& k, bool open) {
		const int w = c.w, h = c.h;
		// An open door is only a narrow strip at the left, under the lintel. The rest of the
		// doorway stays clear, so what lies behind shows through.
		if (open) {
			c.rect(0, 0, std::max(4, w / 5), h, Ramp::wood, 6 + k.light, k.seed, true);
			c.solid(0, 0, w, 3, ramp_colour(Ramp::stone, 7));
			return;
		}
		c.rect(0, 0, w, h, Ramp::wood, 8 + k.light, k.seed);
		for (int x = w / 4; x < w; x += std::max(3, w / 4)) {
			c.solid(x, 2, x + 1, h, ramp_colour(Ramp::bark, 4));
		}
		c.solid(0, 0, w, 3, ramp_colour(Ramp::stone, 7));
		for (int y : {h / 5, h * 4 / 5}) {
			c.solid(1, y, w * 2 / 3, y + 2, ramp_colour(k.metal, 6));
		}
		c.ellipse(w * 0.82, h * 0.55, 1.6, 1.6, Ramp::gold, 11, k.seed);
	}

	void draw_shield(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		for (int y = 0; y < h; y++) {
			const double t = static_cast<double>(y) / h;
			// Straight sides for the upper half, then a curve to the point. On a 22 by 28 shield,
			// row 21 has t = 0.75 and an inset of 11 * 0.5^1.6, cut to 3.
			const int    inset =
                    t < 0.5 ? 0 : static_cast<int>(w / 2.0 * std::pow((t - 0.5) * 2, 1.6));
			c.rect(inset, y, w - inset, y + 1, k.paint, 8 + k.light, k.seed, true);
			for (int x : {inset, inset + 1, w - inset - 2, w - inset - 1}) {
				c.set(x, y, ramp_colour(k.trimmed ? Ramp::gold : k.metal, 9));
			}
		}
		c.solid(0, 0, w, 2, ramp_colour(k.trimmed ? Ramp::gold : k.metal, 9));
		c.ellipse(w / 2.0, h * 0.4, w / 7.0, w / 7.0, k.metal, 9, k.seed);
	}

	void draw_sword(Canvas& c, const Look& k) {
		const int    w = c.w, h = c.h;
		// The point where blade, crossguard and grip meet. The blade runs from here to the upper
		// right and the grip to the lower left corner.
		const double gx = w * 0.28, gy = h * 0.72;
		c.line(gx, gy, w - 2, 1, std::max(2.0, h / 6.0), ramp_colour(k.metal, 11 + k.light));
		c.line(gx + 1, gy - 1, w - 3, 2, 1, ramp_colour(k.metal, 14));
		c.line(gx - h * 0.25, gy - h * 0.25, gx + h * 0.25, gy + h * 0.25, 2,
		       ramp_colour(Ramp::gold, 10));
		c.line(1, h - 2, gx, gy, 2, ramp_colour(Ramp::bark, 7));
		c.ellipse(2, h - 2.5, 1.8, 1.8, Ramp::gold, 11, k.seed);
	}

	void flame(Canvas& c, double cx, double bottom, double fw, double fh, int frame) {
		for (int y = static_cast<int>(bottom - fh); y < bottom; y++) {
			const double t    = (bottom - y) / fh; // 0 at the bottom, 1 at the tip
			// The sine reaches 0 at about t = 0.73, so above that the flame is a tip one pixel
			// wide.
			const double half = fw / 2 * std::sin(pi * std::min(1.0, t * 1.3 + 0.05)) * (1.1 - t);
			// The lean grows with t, so the foot stays on its wick while the tip sways from frame
			// to frame.
			const double lean = std::sin(frame * 1.7 + t * 3) * fw * 0.15 * t;
			for (int x = static_cast<int>(cx - half + lean); x <= cx + half + lean; x++) {
				const double edge = std::fabs(x + 0.5 - cx - lean) / std::max(0.5, half);
				// Hottest at the bottom centre, near 7, and cooling towards the tip and the sides;
				// the clamp below keeps it within the eight fire colours.
				const int    heat = static_cast<int>((1.0 - edge) * 3 + (1.0 - t) * 4);
				c.set(x, y, static_cast<std::uint8_t>(fire_first + std::clamp(heat, 0, 7)));
			}
		}
	}

	void draw_torch(Canvas& c, const Look& k, int frame) {
		const int w = c.w, h = c.h;
		c.rect(w / 2 - 1, h * 2 / 5, w / 2 + 2, h, Ramp::bark, 7 + k.light, k.seed, true);
		c.rect(w / 2 - 2, h * 2 / 5, w / 2 + 3, h * 2 / 5 + 3, k.metal, 7, k.seed);
		// The height swings between 85% and 115% with the frame.
		const double grow = 1.0 + 0.15 * std::sin(frame * 2.1);
		flame(c, w / 2.0 + 0.5, h * 2 / 5.0, w * 0.9, h * 0.4 * grow, frame);
	}

	void draw_lamp(Canvas& c, const Look& k, int frame) {
		const int w = c.w, h = c.h;
		c.rect(w / 4, h - 3, w - w / 4, h, Ramp::gold, 8 + k.light, k.seed);
		c.rect(w / 2 - 1, h * 3 / 5, w / 2 + 1, h - 3, Ramp::gold, 7, k.seed);
		for (int y = h / 5; y < h * 3 / 5; y++) {
			for (int x = 1; x < w - 1; x++) {
				const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 1),
				             dy = (y - h * 0.4) / (h * 0.2);
				if (dx * dx + dy * dy <= 1.0) {
					// Diagonal bands of the four glow colours, moving one step with each frame.
					// The flame is drawn afterwards so that it shows in front of the glass.
					c.set(x, y, static_cast<std::uint8_t>(glow_first + (x + y + frame) % 4));
				}
			}
		}
		c.rect(w / 3, h / 5 - 2, w - w / 3, h / 5, Ramp::gold, 9, k.seed);
		flame(c, w / 2.0, h * 0.5, w * 0.3, h * 0.2, frame);
	}

	void draw_bell(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		c.rect(w / 2 - 1, 0, w / 2 + 1, 3, k.metal, 6, k.seed);
		for (int y = 2; y < h - 2; y++) {
			const double t    = static_cast<double>(y - 2) / (h - 4);
			// The half width grows from 18% of the canvas at the top to over half near the mouth,
			// where the rows are clipped at the canvas sides.
			const double half = w * (0.18 + 0.32 * t * t * t + 0.1 * t);
			c.rect(static_cast<int>(w / 2.0 - half), y, static_cast<int>(w / 2.0 + half) + 1, y + 1,
			       Ramp::gold, 9 + k.light, k.seed, true);
		}
		c.ellipse(w / 2.0, h - 2.5, 2, 2, Ramp::bark, 5, k.seed);
	}

	void draw_pot(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		c.ellipse(w / 2.0, h * 0.6, w / 2.0 - 0.5, h * 0.4 - 0.5, Ramp::brick, 9 + k.light, k.seed);
		c.rect(w / 3, 1, w - w / 3, h / 4, Ramp::brick, 8 + k.light, k.seed, true);
		c.rect(w / 4, 0, w - w / 4, 2, Ramp::brick, 11 + k.light, k.seed);
		c.solid(w / 5, static_cast<int>(h * 0.55), w - w / 5, static_cast<int>(h * 0.55) + 1,
		        ramp_colour(k.paint, 8));
	}

	void draw_bottle(Canvas& c, const Look& k) {
		const int  w = c.w, h = c.h;
		const Ramp glass = k.paint == Ramp::blue ? Ramp::leaf : k.paint;
		c.rect(0, h * 2 / 5, w, h, glass, 6 + k.light, k.seed, true);
		c.ellipse(w / 2.0, h * 0.42, w / 2.0, h * 0.12, glass, 7 + k.light, k.seed);
		c.rect(w / 3, 2, w - w / 3, h * 2 / 5, glass, 7 + k.light, k.seed, true);
		c.rect(w / 3, 0, w - w / 3, 2, Ramp::wood, 7, k.seed);
		c.solid(2, h / 2, 3, h - 2, ramp_colour(glass, 14));
	}

	void draw_scroll(Canvas& c, const Look& k) {
		const int w = c.w, h = c.h;
		c.rect(3, 1, w - 3, h - 1, Ramp::sand, 11 + k.light, k.seed);
		for (int x : {0, w - 5}) {
			c.rect(x, 0, x + 5, h, Ramp::sand, 8 + k.light, k.seed, true);
		}
		for (int y = 3; y < h - 2; y += 3) {
			for (int x = 7; x < w - 7; x++) {
				// Columns are hashed in groups of three, so ink comes in short dashes with gaps
				// where the remainder is 0, and the lines look like words.
				if (hash(x / 3, y, k.seed) % 4) {
					c.set(x, y, ramp_colour(Ramp::bark, 3));
				}
			}
		}
	}

	void draw_stone(Canvas& c, const Look& k) {
		c.ellipse(c.w / 2.0, c.h / 2.0 + 0.5, c.w / 2.0 - 0.5, c.h / 2.0 - 0.5, Ramp::stone,
		          8 + k.light, k.seed);
		c.line(c.w * 0.3, c.h * 0.3, c.w * 0.5, c.h * 0.6, 1, ramp_colour(Ramp::stone, 3));
	}

	void draw_rug(Canvas& c, const Look& k) {
		const int  w = c.w, h = c.h;
		// Without a colour adjective the rug is red; "green rug" keeps the leaf ramp.
		const Ramp field = k.paint == Ramp::blue ? Ramp::red : k.paint;
		const int  band  = std::max(2, h / 8);
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				const bool edge = y < band || y >= h - band || x < band || x >= w - band;
				if (edge) {
					// A woven border: neighbouring threads differ.
					c.set(x, y, ramp_colour((x + y) % 2 ? Ramp::gold : field, 7 + (x + y) % 3));
				} else {
					c.set(x, y, ramp_colour(field, 7 + k.light));
				}
			}
		}
		c.ellipse(w / 2.0, h / 2.0, w / 6.0, h / 5.0, Ramp::gold, 9, k.seed);
	}

	// The frame's number matters to flames (their flicker) and doors (the
	// odd still frames stand open).
	void draw_noun(Canvas& c, const std::string& noun, const Look& k, int f, bool animated) {
		if (noun == "tree") {
			draw_tree(c, k);
		} else if (noun == "wall") {
			draw_wall(c, k);
		} else if (noun == "table" || noun == "bench") {
			draw_table(c, k, noun == "bench");
		} else if (noun == "chair") {
			draw_chair(c, k);
		} else if (noun == "barrel") {
			draw_barrel(c, k);
		} else if (noun == "crate" || noun.empty()) {
			// An empty noun, from an unnamed shape, is drawn as a chest.
			draw_crate(c, k, noun.empty());
		} else if (noun == "door") {
			draw_door(c, k, !animated && f % 2 == 1);
		} else if (noun == "shield") {
			draw_shield(c, k);
		} else if (noun == "sword") {
			draw_sword(c, k);
		} else if (noun == "torch") {
			draw_torch(c, k, f);
		} else if (noun == "lamp") {
			draw_lamp(c, k, f);
		} else if (noun == "bell") {
			draw_bell(c, k);
		} else if (noun == "pot") {
			draw_pot(c, k);
		} else if (noun == "bottle") {
			draw_bottle(c, k);
		} else if (noun == "scroll") {
			draw_scroll(c, k);
		} else if (noun == "rug") {
			draw_rug(c, k);
		} else {
			// Stands for "stone" and also for a noun that matches none of the above.
			draw_stone(c, k);
		}
	}

	Item_size base_size(const std::string& noun) {
		// Width and height before scaling. A noun added to draw_noun needs a row here too, or it
		// gets the chest's size below.
		static const struct {
			const char* noun;
			Item_size   size;
		} sizes[] = {{"stone", {18, 14}},  {"barrel", {24, 32}}, {"sword", {34, 14}},
		             {"lamp", {14, 26}},   {"chair", {22, 32}},  {"table", {56, 32}},
		             {"bottle", {10, 20}}, {"tree", {72, 104}},  {"wall", {112, 72}},
		             {"shield", {22, 28}}, {"door", {34, 56}},   {"crate", {30, 30}},
		             {"rug", {112, 48}},   {"bench", {52, 22}},  {"torch", {12, 32}},
		             {"bell", {22, 24}},   {"pot", {18, 18}},    {"scroll", {26, 12}}};
		for (const auto& s : sizes) {
			if (noun == s.noun) {
				return s.size;
			}
		}
		return {34, 26}; // an unnamed shape: a chest
	}

} // namespace

Item_size item_size(const std::string& name, std::uint32_t seed) {
	std::string adjective, noun;
	split_name(name, adjective, noun);
	Item_size    size  = base_size(noun);
	const double scale = adjective == "small"   ? 0.7
	                     : adjective == "large" ? 1.45
	                     : adjective == "heavy" ? 1.2
	                                            : 1.0;
	// A little variety between shapes of the same name.
	const double vary = 0.85 + (seed % 31) / 100.0;
	// For a "large table" with seed 15 this is 56 * 1.45, cut to 81. A "small bottle" with seed 0
	// would be 5 wide and is raised to 6.
	size.w            = std::max(6, static_cast<int>(size.w * scale * vary));
	size.h            = std::max(6, static_cast<int>(size.h * scale * vary));
	return size;
}

Picture draw_item(const std::string& name, int w, int h, int frame, int frames) {
	std::string adjective, noun;
	split_name(name, adjective, noun);
	// Seeded by the whole name and not the frame, so the grain holds still from one frame to the
	// next.
	Look         look     = look_of(adjective, name_seed(name));
	// Eight frames or more are treated as an animation, fewer as separate still variants.
	const bool   animated = frames >= 8;
	// One full turn over all frames, so the last frame leads smoothly back to the first.
	const double phase    = 2 * pi * frame / std::max(1, frames);
	Canvas       c(w, h);
	if (animated) {
		draw_noun(c, noun, look, frame, true);
		if (noun == "tree" || noun == "bell") {
			// Swaying: the top moves, the foot stays.
			const double amount = std::sin(phase) * std::max(2, w / 10);
			c.shift_rows([&](int y) {
				// A bell hangs from its top, so its shift grows downwards; a tree's grows upwards.
				// With an amount of 7, a tree's top row moves 7 pixels and its middle row 4.
				const double t = noun == "bell" ? static_cast<double>(y) / h
				                                : 1.0 - static_cast<double>(y) / h;
				return static_cast<int>(std::lround(amount * t));
			});
		} else if (noun != "torch" && noun != "lamp") {
			// Bobbing by a pixel or two.
			c.shift_up(static_cast<int>(std::lround(std::sin(phase) * 1.5 + 1.5)));
		}
	} else {
		// Still frames are the same thing in other lights, mirrored or open.
		look.light += frame / 2 % 3;
		// Frames 0 and 1 share one light, 2 and 3 are a shade lighter, 4 and 5 two shades, and 6
		// and 7 start over. The odd frame of each pair differs by the mirroring below, or by
		// standing open.
		draw_noun(c, noun, look, frame, false);
		if (frame % 2 == 1 && noun != "door") {
			c.mirror();
		}
	}
	// Comes last so that it follows the final silhouette; drawn before the sway, it would miss the
	// steps left between shifted rows.
	c.outline();
	return c.picture();
}

// Returns 64 palette indices, row by row. The frame is part of the seed, so frames of one kind
// differ in grain.
std::vector<std::uint8_t> draw_tile(int kind, int frame) {
	std::vector<std::uint8_t> tile(64);
	const std::uint32_t       seed = static_cast<std::uint32_t>(kind * 97 + frame * 13 + 1);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			int c = 0;
			switch (kind) {
			case 0: // grass
				c = ramp_colour(Ramp::leaf, 6 + static_cast<int>(hash(x, y, seed) % 4));
				break;
			case 1: // earth
				c = ramp_colour(Ramp::bark, 7 + static_cast<int>(hash(x, y, seed) % 3));
				break;
			case 2: // sand
				c = ramp_colour(Ramp::sand, 9 + grain(x, y, seed));
				break;
			case 3: // flagstones: the seams at the tile's edges meet their neighbours'
				c = x == 0 || y == 0 ? ramp_colour(Ramp::stone, 4)
				                     : ramp_colour(Ramp::stone, 8 + grain(x, y, seed));
				break;
			case 4: // cobbles, two to a tile
				// The pattern repeats every four pixels each way. Inside a cobble the remainders
				// add up to 2 to 6, giving shades 9 to 11 from top left to bottom right.
				c = (x % 4 == 0 || y % 4 == 0) ? ramp_colour(Ramp::grey, 5)
				                               : ramp_colour(Ramp::grey, 9 + (x % 4 + y % 4) / 3);
				break;
			case 5: // floorboards, seams every four rows
				// The row enters the grain only as y / 4, so the three rows of a board share their
				// streaks.
				c = y % 4 == 3 ? ramp_colour(Ramp::bark, 4)
				               : ramp_colour(Ramp::wood, 8 + grain(x, y / 4 + frame, seed));
				break;
			case 6: // water, its colours cycled by the editor
				// Slanted bands that join up between neighbouring tiles of the same frame, since 8
				// more in x or y changes the sum by a multiple of 8.
				c = water_first + (x + 2 * y + frame) % 8;
				break;
			default: // a chequered floor
				c = ((x / 4 + y / 4) % 2) ? ramp_colour(Ramp::steel, 11)
				                          : ramp_colour(Ramp::purple, 5);
				break;
			}
			// Keeps indices 0 and 255 out of tiles.
			tile[static_cast<std::size_t>(y) * 8 + x] =
			        static_cast<std::uint8_t>(std::clamp(c, 1, 254));
		}
	}
	return tile;
}

Picture draw_gump(int index, int w, int h, int frame) {
	Canvas              c(w, h);
	const std::uint32_t seed = static_cast<std::uint32_t>(index * 31 + frame);
	// The rim is a tenth of the shorter side, but at least 4 pixels.
	const int           b    = std::max(4, std::min(w, h) / 10);
	switch (index % 3) {
	case 0: // the inside of a chest: a wooden rim round a dark floor
		c.rect(0, 0, w, h, Ramp::wood, 8, seed);
		c.rect(b, b, w - b, h - b, Ramp::bark, 3, seed);
		for (int y = b + 6; y < h - b; y += 8) {
			c.solid(b, y, w - b, y + 1, ramp_colour(Ramp::bark, 1));
		}
		break;
	case 1: // an open bag
		c.ellipse(w / 2.0, h * 0.55, w / 2.0 - 0.5, h * 0.45 - 0.5, Ramp::sand, 6, seed);
		c.ellipse(w / 2.0, h * 0.5, w / 2.0 - b, h * 0.35, Ramp::bark, 3, seed);
		break;
	default: // an open book
		c.rect(0, 0, w, h, Ramp::red, 5, seed);
		// The pages stop two pixels short of each other, so the red cover shows between them as
		// the spine.
		c.rect(b, b / 2, w / 2 - 1, h - b / 2, Ramp::sand, 12, seed);
		c.rect(w / 2 + 1, b / 2, w - b, h - b / 2, Ramp::sand, 12, seed);
		for (int y = b + 2; y < h - b; y += 4) {
			c.solid(b + 3, y, w / 2 - 4, y + 1, ramp_colour(Ramp::grey, 3));
			c.solid(w / 2 + 4, y, w - b - 3, y + 1, ramp_colour(Ramp::grey, 3));
		}
		break;
	}
	c.outline();
	return c.picture();
}

Picture draw_face(int index, int w, int h, int frame) {
	Canvas              c(w, h);
	// Leaves the frame out, so only the eyes change when the face blinks.
	const std::uint32_t seed    = static_cast<std::uint32_t>(index * 7 + 3);
	const Ramp          hair[]  = {Ramp::bark, Ramp::gold, Ramp::grey, Ramp::red, Ramp::wood};
	const Ramp          cloth[] = {Ramp::blue, Ramp::red, Ramp::leaf, Ramp::purple, Ramp::moss};
	c.ellipse(w / 2.0, h * 0.98, w * 0.48, h * 0.28, cloth[index % 5], 7, seed);
	c.rect(static_cast<int>(w * 0.4), static_cast<int>(h * 0.6), static_cast<int>(w * 0.6),
	       static_cast<int>(h * 0.8), Ramp::skin, 7, seed, true);
	// The hair goes under the face. Its ellipse is wider and sits higher, so it shows only as a
	// rim around the top and sides.
	c.ellipse(w / 2.0, h * 0.33, w * 0.28, h * 0.3, hair[index % 5], 7, seed + 1);
	c.ellipse(w / 2.0, h * 0.42, w * 0.24, h * 0.27, Ramp::skin, 9, seed);
	const int eye_y = static_cast<int>(h * 0.38);
	for (double ex : {0.4, 0.6}) {
		const int x = static_cast<int>(w * ex);
		if (frame == 1) { // blinking
			c.solid(x - 2, eye_y, x + 2, eye_y + 1, ramp_colour(Ramp::skin, 4));
		} else {
			c.solid(x - 2, eye_y - 1, x + 2, eye_y + 2, ramp_colour(Ramp::grey, 15));
			c.solid(x - 1, eye_y - 1, x + 1, eye_y + 2, ramp_colour(Ramp::blue, 4));
		}
	}
	c.line(w * 0.5, h * 0.42, w * 0.48, h * 0.5, 1, ramp_colour(Ramp::skin, 5));
	c.solid(static_cast<int>(w * 0.43), static_cast<int>(h * 0.57), static_cast<int>(w * 0.57),
	        static_cast<int>(h * 0.57) + 2, ramp_colour(Ramp::red, 6));
	return c.picture();
}

Picture draw_paperdoll(int index, int w, int h, int frame) {
	Canvas              c(w, h);
	const std::uint32_t seed    = static_cast<std::uint32_t>(index * 5 + frame);
	const Ramp          cloth[] = {Ramp::blue, Ramp::red, Ramp::leaf, Ramp::sand, Ramp::steel};
	// The piece repeats every 4 indices and the colour every 5. Only the tunic and the cloak use
	// the colour.
	const Ramp          colour  = cloth[(index + frame) % 5];
	switch (index % 4) {
	case 0: // a tunic
		for (int y = 0; y < h; y++) {
			const int inset = y < h / 5 ? w / 4 : w / 8;
			c.rect(inset, y, w - inset, y + 1, colour, 8, seed, true);
		}
		break;
	case 1: // a helmet
		c.ellipse(w / 2.0, h * 0.6, w / 2.0 - 0.5, h * 0.55, Ramp::steel, 9, seed);
		c.solid(0, h * 3 / 5, w, h * 3 / 5 + 2, ramp_colour(Ramp::steel, 5));
		break;
	case 2: // boots
		c.rect(w / 4, 0, w * 3 / 4, h * 3 / 4, Ramp::bark, 7, seed, true);
		c.rect(w / 4, h * 3 / 4, w, h, Ramp::bark, 6, seed);
		break;
	default: // a cloak
		for (int y = 0; y < h; y++) {
			// Four pixels wide at the neck, then widening evenly to the full canvas. At 40 by 60
			// the inset is 18 in row 0 and 8 in row 30, and the max holds it at 0 at the hem.
			const int inset = std::max(0, w / 2 - 2 - y * w / std::max(1, 2 * h));
			c.rect(inset, y, w - inset, y + 1, colour, 6, seed, true);
		}
		break;
	}
	c.outline();
	return c.picture();
}

Picture draw_effect(int index, int w, int h, int frame, int frames) {
	Canvas       c(w, h);
	// Runs from 1 / frames to exactly 1, so the first frame already shows something and the last
	// is fully grown.
	const double t = (frame + 1.0) / std::max(1, frames);
	if (index % 2 == 0) {
		// An explosion: a ball of fire that grows and burns down.
		const double r = std::min(w, h) / 2.0 * (0.3 + 0.7 * t);
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				const double d =
				        std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / std::max(1.0, r);
				if (d <= 1.0) {
					// The factor 1.2 - t cools the ball as it grows: the centre's heat falls from
					// about 6 in early frames to 1 in the last. The (x + y) % 2 term dithers
					// between neighbouring fire colours.
					const int heat = static_cast<int>((1.0 - d) * 6 * (1.2 - t)) + (x + y) % 2;
					c.set(x, y, static_cast<std::uint8_t>(fire_first + std::clamp(heat, 0, 7)));
				}
			}
		}
	} else {
		// A sparkle: a star whose rays turn.
		const double a = pi * t;
		// Four lines through the centre, 45 degrees apart, make eight points. Dividing by 2.2 and
		// not 2 keeps the ends just inside the canvas.
		for (int ray = 0; ray < 4; ray++) {
			const double ang = a + ray * pi / 4;
			c.line(w / 2.0 - std::cos(ang) * w / 2.2, h / 2.0 - std::sin(ang) * h / 2.2,
			       w / 2.0 + std::cos(ang) * w / 2.2, h / 2.0 + std::sin(ang) * h / 2.2, 1,
			       static_cast<std::uint8_t>(glow_first + ray % 4));
		}
	}
	return c.picture();
}
