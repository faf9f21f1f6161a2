// Frame flags per (frame, quality): shape_info.txt frame_powers.
#ifndef ZOREL_SHAPES_SHAPEINF_FRFLAGS_H
#define ZOREL_SHAPES_SHAPEINF_FRFLAGS_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Frame_flags_info : public Base_info {
public:
	std::int16_t  frame   = 0; // -1 any
	std::int16_t  quality = 0; // -1 any
	std::uint32_t flags   = 0; // bit i: frame flag i

	explicit Frame_flags_info(unsigned rflags = 0) : Base_info(rflags) {}
	Frame_flags_info(int frnum, int qual, std::uint32_t bits, unsigned rflags = 0)
	    : Base_info(rflags), frame(static_cast<std::int16_t>(frnum)),
	      quality(static_cast<std::int16_t>(qual)), flags(bits) {}

	// Reads the values after the shape number; files before version 6 have
	// no quality (it is then -1). Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line with 32 flag values; all 0 when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Frame_flags_info& o) const {
		return key16(frame) != key16(o.frame) ? key16(frame) < key16(o.frame)
		                                      : key16(quality) < key16(o.quality);
	}
	bool same_key(const Frame_flags_info& o) const {
		return key16(frame) == key16(o.frame) && key16(quality) == key16(o.quality);
	}
	// Copies the values of o that differ; true when any did.
	bool update_values(const Frame_flags_info& o);
};

#endif
