// Light given off per frame: shape_info.txt light_data.
#ifndef ZOREL_SHAPES_SHAPEINF_LIGHTINF_H
#define ZOREL_SHAPES_SHAPEINF_LIGHTINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Light_info : public Base_info {
public:
	std::int16_t frame = 0; // -1 any
	std::uint8_t light = 0;

	explicit Light_info(unsigned flags = 0) : Base_info(flags) {}
	Light_info(int frnum, int value, unsigned flags = 0)
	    : Base_info(flags), frame(static_cast<std::int16_t>(frnum)),
	      light(static_cast<std::uint8_t>(value)) {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element with light 0.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Light_info& o) const { return key16(frame) < key16(o.frame); }
	bool same_key(const Light_info& o) const { return key16(frame) == key16(o.frame); }
	// Copies the values of o that differ; true when any did.
	bool update_values(const Light_info& o);
};

#endif
