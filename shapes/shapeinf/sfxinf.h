// Sound part of the shape information: one shape_sfx line.
#ifndef ZOREL_SHAPES_SHAPEINF_SFXINF_H
#define ZOREL_SHAPES_SHAPEINF_SFXINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class SFX_info : public Base_info {
public:
	std::int32_t sfx       = 0;
	bool         random    = false; // pick at random instead of in turn
	std::int32_t range     = 0;     // consecutive sound effects
	std::int32_t chance    = 0;     // percent
	std::int32_t clock_sfx = 0;     // -1 none
	std::int32_t volume    = 0;     // percent
	std::int32_t frame     = 0;     // -1 none

	explicit SFX_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the values after the shape number; "-255" first only sets the
	// invalid flag. Version 1 lines hold only sfx. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line, or ":" shape "/-255" when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	// The sound effect to play next; last is the caller's cycle position.
	int  next_sfx(int& last) const;
	bool should_play() const;
};

#endif
