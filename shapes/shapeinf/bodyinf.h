// Corpse body part of the shape information: one bodies.txt bodylist line.
#ifndef ZOREL_SHAPES_SHAPEINF_BODYINF_H
#define ZOREL_SHAPES_SHAPEINF_BODYINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Body_info : public Base_info {
public:
	std::int32_t body_shape = 0;
	std::int32_t body_frame = 0;

	explicit Body_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the values after the shape number; "-255" first only sets the
	// invalid flag. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line, or ":" shape "/-255" when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;
};

#endif
