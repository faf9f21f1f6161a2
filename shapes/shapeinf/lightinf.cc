/*
 * Reads, writes and merges the light value of one frame, normalizing the frame number both when it
 * comes in and when it goes out.
 */
#include "shapes/shapeinf/lightinf.h"

#include "shapes/shapeinf/textfields.h"

bool Light_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	frame = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	// Only the low eight bits are kept: 255 is the highest light and 256 would become 0.
	light = static_cast<std::uint8_t>(read_int_field(in, 0));
	return true;
}

void Light_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, is_invalid() ? 0 : light, true);
}

bool Light_info::update_values(const Light_info& o) {
	if (light == o.light) {
		return false;
	}
	light = o.light;
	return true;
}
