// Frame names per (frame, quality): shape_info.txt framenames.
#ifndef ZOREL_SHAPES_SHAPEINF_FRNAMEINF_H
#define ZOREL_SHAPES_SHAPEINF_FRNAMEINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Frame_name_info : public Base_info {
public:
	std::int16_t frame    = 0; // -1 any
	std::int16_t quality  = 0; // -1 any
	std::int16_t type     = 0; // < 0 no name; 0 msgid; else combined
	std::int32_t msgid    = 0;
	std::int32_t othermsg = 0;

	explicit Frame_name_info(unsigned flags = 0) : Base_info(flags) {}
	Frame_name_info(int frnum, int qual, int ty, int msg, int other, unsigned flags = 0)
	    : Base_info(flags), frame(static_cast<std::int16_t>(frnum)),
	      quality(static_cast<std::int16_t>(qual)), type(static_cast<std::int16_t>(ty)), msgid(msg),
	      othermsg(other) {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element with type -255.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Frame_name_info& o) const {
		return key16(frame) != key16(o.frame) ? key16(frame) < key16(o.frame)
		                                      : key16(quality) < key16(o.quality);
	}
	bool same_key(const Frame_name_info& o) const {
		return key16(frame) == key16(o.frame) && key16(quality) == key16(o.quality);
	}
	// Copies the values of o that differ; true when any did.
	bool update_values(const Frame_name_info& o);
};

#endif
