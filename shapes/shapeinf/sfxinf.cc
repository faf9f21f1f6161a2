/*
 * Reads and writes a sound line and decides from it what is heard: next_sfx() picks from the run
 * of range numbers starting at sfx, and should_play() draws against chance.
 */
#include "shapes/shapeinf/sfxinf.h"

#include "shapes/shapeinf/textfields.h"

#include <cstdlib>

bool SFX_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)game;
	sfx = read_int_field(in, 0);
	if (sfx == -255) {
		set_invalid(true);
		return true;
	}
	// The other fields keep their values; in a new object range is 0, so next_sfx() returns sfx
	// itself.
	if (version == 1) {
		return true;
	}
	chance = read_int_field(in, 100);
	if (chance < 1 || chance > 100) {
		chance = 100;
	}
	range = read_int_field(in, 1);
	if (range < 2) {
		range = 1;
	}
	random    = read_int_field(in, 0) != 0;
	clock_sfx = read_int_field(in, -1);
	volume    = read_int_field(in, 100);
	frame     = read_int_field(in, -1);
	return true;
}

void SFX_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_text_deletion(out, shapenum);
		return;
	}
	write_line_key(out, shapenum);
	write_int_field(out, sfx, false);
	write_int_field(out, chance, false);
	write_int_field(out, range, false);
	write_int_field(out, random ? 1 : 0, false);
	write_int_field(out, clock_sfx, false);
	write_int_field(out, volume, frame < 0);
	if (frame >= 0) {
		write_int_field(out, frame, true);
	}
}

int SFX_info::next_sfx(int& last) const {
	if (range < 2) {
		return sfx;
	}
	if (random) {
		return sfx + std::rand() % range;
	}
	// Steps before use: with sfx 20, range 3 and last 0, the calls give 21, 22, 20.
	last = (last + 1) % range;
	return sfx + last;
}

bool SFX_info::should_play() const {
	// The draw is 0 to 99, so 100 always plays and 0 never does.
	return std::rand() % 100 < chance;
}
