// Explosion part of the shape information: one explosions line.
#ifndef ZOREL_SHAPES_SHAPEINF_EXPINF_H
#define ZOREL_SHAPES_SHAPEINF_EXPINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Explosion_info : public Base_info {
public:
	std::int32_t sprite = 0;
	std::int32_t sfx    = 0; // -1 none

	explicit Explosion_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the values after the shape number; "-255" first only sets the
	// invalid flag. A sound effect of 255 reads as -1. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line, or ":" shape "/-255" when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;
};

#endif
