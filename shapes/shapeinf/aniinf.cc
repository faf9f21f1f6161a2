/*
 * Builds animation records either from a 4-bit code or from a text line whose length depends on
 * the kind. Reading and writing branch on the same kinds, so a new field must be added to both in
 * the same position. Kind 1 carries two values, kind 3 six and the others four.
 */
#include "shapes/shapeinf/aniinf.h"

#include "shapes/shapeinf/textfields.h"

namespace {
	std::unique_ptr<Animation_info> make_animation(int type, int count, int delay, int sfx_delay,
	                                               int freeze, int recycle) {
		auto a                 = std::make_unique<Animation_info>();
		a->type                = type;
		a->frame_count         = count;
		a->frame_delay         = delay;
		a->sfx_delay           = sfx_delay;
		a->freeze_first_chance = freeze;
		a->recycle             = recycle;
		return a;
	}
} // namespace

std::unique_ptr<Animation_info> Animation_info::create(int tfa_type, int nframes) {
	const int n = nframes;
	switch (tfa_type) {
	case 0:
	case 1:
		return make_animation(0, n, 1, 0, 100, 0);
	case 5:
		return make_animation(3, n, 1, -1, 20, 0);
	case 6:
		return make_animation(4, n, 1, 0, 100, 0);
	case 8:
		return make_animation(1, n, 1, 0, 100, 0);
	case 9:
		return make_animation(3, n, 1, 0, 100, 8);
	case 10:
		return make_animation(3, n, 1, 0, 100, 6);
	case 11:
		// The recycle count follows the frame count: 8 frames give 7.
		return make_animation(3, n, 1, 0, 0, n - 1);
	case 12:
	case 14:
		return make_animation(0, n, 4, -1, 100, 0);
	case 13:
		return make_animation(2, n, 1, 0, 100, 0);
	case 15:
		// This code ignores nframes and uses six frames.
		return make_animation(0, 6, 4, 0, 100, 0);
	default: // 2, 3, 4, 7 and anything outside 0..15
		return nullptr;
	}
}

bool Animation_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)game;
	if (version < 5) {
		return false;
	}
	type = read_int_field(in, 0);
	// The deletion mark sits where the kind would be, so it is tested before anything else is
	// read; the other fields then keep their earlier values.
	if (type == -255) {
		set_invalid(true);
		return true;
	}
	frame_count         = read_int_field(in, 0);
	// These values stand for the fields that shorter lines leave out. A kind 1 line ends after the
	// frame count, so it gets delay 1, sound delay 0 and chance 100.
	frame_delay         = 1;
	sfx_delay           = 0;
	freeze_first_chance = 100;
	recycle             = 0;
	if (type != 1) {
		frame_delay = read_int_field(in, 0);
		sfx_delay   = read_int_field(in, 0);
	}
	if (type == 3) {
		freeze_first_chance = read_int_field(in, 0);
		recycle             = read_int_field(in, 0);
	}
	return true;
}

void Animation_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_text_deletion(out, shapenum);
		return;
	}
	write_line_key(out, shapenum);
	write_int_field(out, type, false);
	// The last argument is true just for the value that ends the line, which for kind 1 is already
	// this one.
	write_int_field(out, frame_count, type == 1);
	if (type != 1) {
		write_int_field(out, frame_delay, false);
		write_int_field(out, sfx_delay, type != 3);
	}
	if (type == 3) {
		write_int_field(out, freeze_first_chance, false);
		write_int_field(out, recycle, true);
	}
}
