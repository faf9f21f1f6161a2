/*
 * Converts a paperdoll character line: two flags, then nine shape and frame numbers known only by
 * their order.
 */
#include "shapes/shapeinf/npcdollinf.h"

#include "shapes/shapeinf/textfields.h"

bool Paperdoll_npc::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	const int female = read_int_field(in, 0);
	// The first field doubles as the deletion mark and is tested before it is used as a flag; -255
	// is nonzero and would otherwise read as female.
	if (female == -255) {
		set_invalid(true);
		return true;
	}
	is_female   = female != 0;
	translucent = read_int_field(in, 0) != 0;
	// This order is the field order of the line and must stay equal to that of values[] in
	// write().
	for (std::int16_t* field :
	     {&body_shape, &body_frame, &head_shape, &head_frame, &head_frame_helm, &arms_shape,
	      &arms_frame, &arms_frame_2h, &arms_frame_staff}) {
		*field = static_cast<std::int16_t>(read_int_field(in, 0));
	}
	return true;
}

void Paperdoll_npc::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_text_deletion(out, shapenum);
		return;
	}
	write_line_key(out, shapenum);
	write_int_field(out, is_female ? 1 : 0, false);
	write_int_field(out, translucent ? 1 : 0, false);
	const std::int16_t values[] = {body_shape, body_frame,      head_shape,
	                               head_frame, head_frame_helm, arms_shape,
	                               arms_frame, arms_frame_2h,   arms_frame_staff};
	const int          n        = static_cast<int>(sizeof(values) / sizeof(values[0]));
	for (int i = 0; i < n; i++) {
		write_int_field(out, values[i], i == n - 1);
	}
}
