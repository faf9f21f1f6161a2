// Effective hit points per (frame, quality): shape_info.txt effective_hps.
#ifndef ZOREL_SHAPES_SHAPEINF_EFFHPINF_H
#define ZOREL_SHAPES_SHAPEINF_EFFHPINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Effective_hp_info : public Base_info {
public:
	std::int16_t frame   = 0; // -1 any
	std::int16_t quality = 0; // -1 any
	std::uint8_t hps     = 0;

	explicit Effective_hp_info(unsigned flags = 0) : Base_info(flags) {}
	Effective_hp_info(int frnum, int qual, int hp, unsigned flags = 0)
	    : Base_info(flags), frame(static_cast<std::int16_t>(frnum)),
	      quality(static_cast<std::int16_t>(qual)), hps(static_cast<std::uint8_t>(hp)) {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element with no hit points.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Effective_hp_info& o) const {
		return key16(frame) != key16(o.frame) ? key16(frame) < key16(o.frame)
		                                      : key16(quality) < key16(o.quality);
	}
	bool same_key(const Effective_hp_info& o) const {
		return key16(frame) == key16(o.frame) && key16(quality) == key16(o.quality);
	}
	// Copies the values of o that differ; true when any did.
	bool update_values(const Effective_hp_info& o);
};

#endif
