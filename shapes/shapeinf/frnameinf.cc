/*
 * Reads and writes frame name lines whose length depends on the type: a negative type ends the
 * line, 0 is followed by msgid alone, a positive one by msgid and othermsg.
 */
#include "shapes/shapeinf/frnameinf.h"

#include "shapes/shapeinf/textfields.h"

bool Frame_name_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	frame    = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	quality  = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	type     = static_cast<std::int16_t>(read_int_field(in, 0));
	// Reset before the early return, so that a short line leaves no messages from an earlier read.
	msgid    = 0;
	othermsg = -255;
	if (type < 0) {
		return true; // no special name; not a deletion mark
	}
	msgid = read_int_field(in, 0);
	if (type != 0) {
		othermsg = read_int_field(in, -255);
	}
	return true;
}

void Frame_name_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, normalize_frame(quality), false);
	// A valid element without a name keeps its own negative type here, so -1 stays distinct from
	// the deletion's -255.
	const int ty = is_invalid() ? -255 : type;
	write_int_field(out, ty, ty < 0);
	if (ty < 0) {
		return;
	}
	write_int_field(out, msgid, ty == 0);
	if (ty != 0) {
		write_int_field(out, othermsg, true);
	}
}

bool Frame_name_info::update_values(const Frame_name_info& o) {
	if (type == o.type && msgid == o.msgid && othermsg == o.othermsg) {
		return false;
	}
	type     = o.type;
	msgid    = o.msgid;
	othermsg = o.othermsg;
	return true;
}
