// Paperdoll figure part of the shape information: one paperdol_info.txt
// characters line.
#ifndef ZOREL_SHAPES_SHAPEINF_NPCDOLLINF_H
#define ZOREL_SHAPES_SHAPEINF_NPCDOLLINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Paperdoll_npc : public Base_info {
public:
	bool         is_female        = false;
	bool         translucent      = false;
	std::int16_t body_shape       = 0;
	std::int16_t body_frame       = 0;
	std::int16_t head_shape       = 0;
	std::int16_t head_frame       = 0;
	std::int16_t head_frame_helm  = 0;
	std::int16_t arms_shape       = 0;
	std::int16_t arms_frame       = 0;
	std::int16_t arms_frame_2h    = 0;
	std::int16_t arms_frame_staff = 0;

	explicit Paperdoll_npc(unsigned flags = 0) : Base_info(flags) {}

	// Reads the values after the shape number; "-255" first only sets the
	// invalid flag. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line, or ":" shape "/-255" when invalid.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;
};

#endif
