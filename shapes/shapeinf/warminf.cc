/*
 * Converts one warmth entry between its text line and the frame and warmth fields, and merges a
 * changed warmth into an existing element.
 */
#include "shapes/shapeinf/warminf.h"

#include "shapes/shapeinf/textfields.h"

bool Warmth_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	frame  = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	// Only the low eight bits are kept, so 300 is stored as 44.
	warmth = static_cast<std::uint8_t>(read_int_field(in, 0));
	return true;
}

void Warmth_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, is_invalid() ? 0 : warmth, true);
}

bool Warmth_info::update_values(const Warmth_info& o) {
	if (warmth == o.warmth) {
		return false;
	}
	warmth = o.warmth;
	return true;
}
