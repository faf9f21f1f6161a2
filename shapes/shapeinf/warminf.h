// Warmth given off per frame: shape_info.txt warmth_data.
#ifndef ZOREL_SHAPES_SHAPEINF_WARMINF_H
#define ZOREL_SHAPES_SHAPEINF_WARMINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Warmth_info : public Base_info {
public:
	std::int16_t frame  = 0; // -1 any
	std::uint8_t warmth = 0;

	explicit Warmth_info(unsigned flags = 0) : Base_info(flags) {}
	Warmth_info(int frnum, int value, unsigned flags = 0)
	    : Base_info(flags), frame(static_cast<std::int16_t>(frnum)),
	      warmth(static_cast<std::uint8_t>(value)) {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element with warmth 0.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Warmth_info& o) const { return key16(frame) < key16(o.frame); }
	bool same_key(const Warmth_info& o) const { return key16(frame) == key16(o.frame); }
	// Copies the values of o that differ; true when any did.
	bool update_values(const Warmth_info& o);
};

#endif
