/*
 * Reads and writes an explosion line: a sprite, then an optional sound.
 */
#include "shapes/shapeinf/expinf.h"

#include "shapes/shapeinf/textfields.h"

bool Explosion_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	sprite = read_int_field(in, 0);
	if (sprite == -255) {
		set_invalid(true);
		return true;
	}
	sfx = read_int_field(in, -1);
	// A missing sound and 255 both end up as -1, so write leaves the field out for either.
	if (sfx == 255) {
		sfx = -1;
	}
	return true;
}

void Explosion_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_text_deletion(out, shapenum);
		return;
	}
	write_line_key(out, shapenum);
	// Without a sound the sprite is the last value and must end the line itself.
	write_int_field(out, sprite, sfx < 0);
	if (sfx >= 0) {
		write_int_field(out, sfx, true);
	}
}
