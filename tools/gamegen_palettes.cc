// The palettes of the synthetic game.
#include <cstdint>
#include <vector>

#include "tools/gamegen.h"
#include <string>

namespace {

	constexpr int palette_count = 12;

	// 16 ramps of 16 shades; each palette after the first is a dimmer or
	// tinted variant of it, as the day and night palettes of a game are.
	std::vector<std::uint8_t> make_palette(int index, std::mt19937& rng) {
		std::vector<std::uint8_t> pal(768);
		const double              dim = 1.0 - 0.06 * index;
		for (int ramp = 0; ramp < 16; ramp++) {
			const int r0 = static_cast<int>(rng() % 64);
			const int g0 = static_cast<int>(rng() % 64);
			const int b0 = static_cast<int>(rng() % 64);
			for (int shade = 0; shade < 16; shade++) {
				const int    c = ramp * 16 + shade;
				const double k = dim * (shade + 1) / 16.0;
				pal[3 * c]     = static_cast<std::uint8_t>(r0 * k);
				pal[3 * c + 1] = static_cast<std::uint8_t>(g0 * k);
				pal[3 * c + 2] = static_cast<std::uint8_t>(b0 * k);
			}
		}
		return pal;
	}

} // namespace

void write_palettes_flx(const Game_generator& gen) {
	auto                     rng = gen.rng_for("palettes.flx");
	std::vector<std::string> palettes;
	for (int i = 0; i < palette_count; i++) {
		auto       seeded = rng; // Same ramps for every palette.
		const auto pal    = make_palette(i, seeded);
		palettes.emplace_back(pal.begin(), pal.end());
	}
	write_flex_file(gen.static_path("palettes.flx"), palettes);
}
