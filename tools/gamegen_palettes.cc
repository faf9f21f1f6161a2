// The palettes of the synthetic game: the demo palette of the pictures
// (gamegen_pictures.h) and its darker variants.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamegen.h"
#include "tools/gamegen_pictures.h"

namespace {

	constexpr int palette_count = 12;

	// A colour at brightness t (0 dark to 1 bright): the base colour at about
	// 0.6, towards black below and towards white above.
	std::uint8_t channel(int base, double t) {
		const double v = t < 0.6 ? base * (0.12 + 0.88 * t / 0.6)
		                         : base + (63 - base) * (t - 0.6) / 0.4 * 0.7;
		return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
	}

	void put(std::vector<std::uint8_t>& pal, int colour, Ramp_colour base, double t, double dim) {
		pal[3 * colour]     = static_cast<std::uint8_t>(channel(base.r, t) * dim);
		pal[3 * colour + 1] = static_cast<std::uint8_t>(channel(base.g, t) * dim);
		pal[3 * colour + 2] = static_cast<std::uint8_t>(channel(base.b, t) * dim);
	}

	// Fourteen ramps, then the cycled colours; each palette after the first
	// is a dimmer variant, as the day and night palettes of a game are.
	std::vector<std::uint8_t> make_palette(int index) {
		std::vector<std::uint8_t> pal(768);
		const double              dim = 1.0 - 0.06 * index;
		for (int ramp = 0; ramp < ramp_count; ramp++) {
			for (int shade = 0; shade < 16; shade++) {
				put(pal, ramp * 16 + shade, ramp_colours[ramp], shade / 15.0, dim);
			}
		}
		// The cycled colours: a wave of light through each water ramp, fire
		// from red to yellow and back, a pulsing glow and embers.
		const double pi = 3.14159265358979323846;
		for (int i = 0; i < 8; i++) {
			const double wave = 0.45 + 0.25 * std::sin(2 * pi * i / 8);
			put(pal, water_first + i, {12, 24, 50}, wave, dim);
			put(pal, pool_first + i, {10, 36, 34}, wave, dim);
			put(pal, fire_first + i, {62, 24 + 4 * (i % 4), 4}, 0.5 + 0.06 * i, dim);
		}
		for (int i = 0; i < 4; i++) {
			put(pal, glow_first + i, {60, 52, 20}, 0.6 + 0.1 * (i % 2 ? 3 - i : i), dim);
		}
		for (int i = 0; i < 3; i++) {
			put(pal, ember_first + i, {56, 20, 4}, 0.4 + 0.15 * i, dim);
		}
		return pal;
	}

} // namespace

void write_palettes_flx(const Game_generator& gen) {
	std::vector<std::string> palettes;
	for (int i = 0; i < palette_count; i++) {
		const auto pal = make_palette(i);
		palettes.emplace_back(pal.begin(), pal.end());
	}
	write_flex_file(gen.static_path("palettes.flx"), palettes);
}
