// Usecode per (frame, quality): shape_info.txt frame_usecode. The function
// is given by number or by name.
#ifndef ZOREL_SHAPES_SHAPEINF_FRUSECODE_H
#define ZOREL_SHAPES_SHAPEINF_FRUSECODE_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>
#include <string>

class Frame_usecode_info : public Base_info {
public:
	std::int16_t frame   = 0;  // -1 any
	std::int16_t quality = 0;  // -1 any
	std::int32_t usecode = -1; // -1 when given by name
	std::string  usecode_name; // empty when given by number

	explicit Frame_usecode_info(unsigned flags = 0) : Base_info(flags) {}
	Frame_usecode_info(int frnum, int qual, int number, const char* name, unsigned flags = 0)
	    : Base_info(flags), frame(static_cast<std::int16_t>(frnum)),
	      quality(static_cast<std::int16_t>(qual)), usecode(number),
	      usecode_name(name != nullptr ? name : "") {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element as number -1.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	// Sets the function (name may be null); sets the edited flag when
	// anything changed.
	void set_usecode(int number, const char* name);

	bool less_key(const Frame_usecode_info& o) const {
		return key16(frame) != key16(o.frame) ? key16(frame) < key16(o.frame)
		                                      : key16(quality) < key16(o.quality);
	}
	bool same_key(const Frame_usecode_info& o) const {
		return key16(frame) == key16(o.frame) && key16(quality) == key16(o.quality);
	}
	// Takes number and name from o through set_usecode; true when either
	// changed.
	bool update_values(const Frame_usecode_info& o);
};

#endif
