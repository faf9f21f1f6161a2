/*
 * Reads and writes a corpse line of two numbers, body shape then frame. A first number of -255
 * marks a deletion, so the frame is neither read nor written then.
 */
#include "shapes/shapeinf/bodyinf.h"

#include "shapes/shapeinf/textfields.h"

bool Body_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	body_shape = read_int_field(in, 0);
	if (body_shape == -255) {
		set_invalid(true);
		return true;
	}
	body_frame = read_int_field(in, 0);
	return true;
}

void Body_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_text_deletion(out, shapenum);
		return;
	}
	write_line_key(out, shapenum);
	write_int_field(out, body_shape, false);
	write_int_field(out, body_frame, true);
}
