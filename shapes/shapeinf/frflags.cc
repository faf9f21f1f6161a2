/*
 * Converts a frame flags line between text and a 32-bit mask, one field per bit from bit 0 up, and
 * merges the mask of another element.
 */
#include "shapes/shapeinf/frflags.h"

#include "shapes/shapeinf/textfields.h"

bool Frame_flags_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)game;
	frame   = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	quality = version >= 6 ? static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)))
	                       : std::int16_t{-1};
	flags   = 0;
	for (int i = 0; i < 32; i++) {
		int v = 0;
		if (!next_int_field(in, v)) {
			break; // the line ended: the remaining flags stay clear
		}
		// The position picks the bit and any nonzero value sets it: the fields 1, 0, 1 give flags
		// 5.
		if (v != 0) {
			flags |= 1u << i;
		}
	}
	return true;
}

void Frame_flags_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, normalize_frame(quality), false);
	// The key is still written for a deleted element, since it tells which one the zeros belong
	// to.
	const std::uint32_t bits = is_invalid() ? 0 : flags;
	for (int i = 0; i < 32; i++) {
		write_int_field(out, (bits >> i) & 1, i == 31);
	}
}

bool Frame_flags_info::update_values(const Frame_flags_info& o) {
	if (flags == o.flags) {
		return false;
	}
	flags = o.flags;
	return true;
}
