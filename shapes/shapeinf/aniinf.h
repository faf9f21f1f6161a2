// Animation part of the shape information: one animation line, or the
// record that a tfa.dat animation code stands for.
#ifndef ZOREL_SHAPES_SHAPEINF_ANIINF_H
#define ZOREL_SHAPES_SHAPEINF_ANIINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>
#include <memory>

class Animation_info : public Base_info {
public:
	std::int32_t type                = 0; // animation kind 0..4
	std::int32_t frame_count         = 0;
	std::int32_t frame_delay         = 0; // ticks per frame
	std::int32_t sfx_delay           = 0; // negative: with the frames
	std::int32_t freeze_first_chance = 0; // percent (kind 3)
	std::int32_t recycle             = 0; // kind 3

	explicit Animation_info(unsigned flags = 0) : Base_info(flags) {}

	// The record for a 4-bit tfa.dat animation code of a shape with
	// nframes frames; null for codes without animation. Flags 0.
	static std::unique_ptr<Animation_info> create(int tfa_type, int nframes);

	// Reads the values after the shape number; "-255" first only sets the
	// invalid flag. False for files older than version 5 (the caller then
	// drops the record).
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line, or ":" shape "/-255" when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;
};

#endif
