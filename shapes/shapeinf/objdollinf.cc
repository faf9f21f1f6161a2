/*
 * Reads, writes and merges how an object is drawn on the paperdoll. The world frame and spot come
 * before the type on the line, so even a deletion names the element it is for.
 */
#include "shapes/shapeinf/objdollinf.h"

#include "shapes/shapeinf/textfields.h"

namespace {
	// Drawing kinds of version 1 files, in today's numbers.
	int translate_old_type(int type) {
		// Old kinds 2 and 7 both become 1 and 3 becomes 2; the rest, 1 included, become 0.
		switch (type) {
		case 2:
		case 7:
			return 1;
		case 3:
			return 2;
		default:
			return 0;
		}
	}
} // namespace

bool Paperdoll_item::read(std::istream& in, int version, Zorel_Game game) {
	(void)game;
	world_frame  = static_cast<std::int16_t>(read_int_field(in, 0));
	translucent  = read_int_field(in, 0) != 0;
	spot         = static_cast<std::int16_t>(read_int_field(in, 0));
	const int ty = read_int_field(in, 0);
	// Set before the deletion test, so that a deleted element holds these defaults and nothing
	// from an earlier read.
	gender       = false;
	shape        = 0;
	frame        = {{0, -1, -1, -1}};
	if (ty == -255) {
		type = 0;
		set_invalid(true);
		return true;
	}
	const int kind = version == 1 ? translate_old_type(ty) : ty;
	// Only spots 0 and 3 keep a kind: a version 1 type of 7 gives 1 at spot 3 but 0 at spot 5.
	type           = static_cast<std::int16_t>((spot == 0 || spot == 3) ? kind : 0);
	gender         = read_int_field(in, 0) != 0;
	shape          = static_cast<std::int16_t>(read_int_field(in, 0));
	frame[0]       = static_cast<std::int16_t>(read_int_field(in, 0));
	for (std::size_t i = 1; i < frame.size(); i++) {
		frame[i] = static_cast<std::int16_t>(read_int_field(in, -1));
	}
	return true;
}

void Paperdoll_item::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, world_frame < 0 ? -1 : world_frame, false);
	write_int_field(out, translucent ? 1 : 0, false);
	write_int_field(out, spot, false);
	if (is_invalid()) {
		write_int_field(out, -255, true);
		return;
	}
	write_int_field(out, type, false);
	write_int_field(out, gender ? 1 : 0, false);
	// The frames end before the first -1.
	std::size_t count = 0;
	// Frames 4, 5, -1, 7 give a count of 2, and the 7 is not written.
	while (count < frame.size() && frame[count] != -1) {
		count++;
	}
	write_int_field(out, shape, count == 0);
	for (std::size_t i = 0; i < count; i++) {
		write_int_field(out, frame[i], i + 1 == count);
	}
}

bool Paperdoll_item::update_values(const Paperdoll_item& o) {
	if (type == o.type && translucent == o.translucent && gender == o.gender && shape == o.shape &&
	    frame == o.frame) {
		return false;
	}
	type        = o.type;
	translucent = o.translucent;
	gender      = o.gender;
	shape       = o.shape;
	frame       = o.frame;
	return true;
}
