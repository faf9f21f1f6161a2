// How an object is drawn on the paperdoll, per (world frame, spot):
// paperdol_info.txt items.
#ifndef ZOREL_SHAPES_SHAPEINF_OBJDOLLINF_H
#define ZOREL_SHAPES_SHAPEINF_OBJDOLLINF_H

#include "shapes/shapeinf/baseinf.h"

#include <array>
#include <iosfwd>

class Paperdoll_item : public Base_info {
public:
	std::int16_t                world_frame = 0; // -1 any
	std::int16_t                spot        = 0;
	std::int16_t                type        = 0; // drawing kind
	bool                        translucent = false;
	bool                        gender      = false;
	std::int16_t                shape       = 0;
	std::array<std::int16_t, 4> frame{{0, -1, -1, -1}}; // -1 ends the list

	explicit Paperdoll_item(unsigned flags = 0) : Base_info(flags) {}

	// Reads the values after the shape number; a type of -255 marks the
	// element deleted (invalid). Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element with type -255.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	// World frames compare unsigned (-1 last), spots signed.
	bool less_key(const Paperdoll_item& o) const {
		return key16(world_frame) != key16(o.world_frame)
		               ? key16(world_frame) < key16(o.world_frame)
		               : spot < o.spot;
	}
	bool same_key(const Paperdoll_item& o) const {
		return key16(world_frame) == key16(o.world_frame) && spot == o.spot;
	}
	// Copies the values of o that differ; true when any did.
	bool update_values(const Paperdoll_item& o);
};

#endif
