/*
 * Reads, writes and updates one hit point entry, keyed by frame and quality. Both keys are
 * normalized on reading and again on writing, so values set in between also come out in range.
 */
#include "shapes/shapeinf/effhpinf.h"

#include "shapes/shapeinf/textfields.h"

bool Effective_hp_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	// A frame of 300 becomes 44, its low 8 bits, while -1 stays the wildcard.
	frame   = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	quality = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	hps     = static_cast<std::uint8_t>(read_int_field(in, 0));
	return true;
}

void Effective_hp_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, normalize_frame(quality), false);
	write_int_field(out, is_invalid() ? 0 : hps, true);
}

bool Effective_hp_info::update_values(const Effective_hp_info& o) {
	if (hps == o.hps) {
		return false;
	}
	hps = o.hps;
	return true;
}
