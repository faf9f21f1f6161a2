// Container content rules: whether a container accepts objects of a shape
// (shape_info.txt content_rules).
#ifndef ZOREL_SHAPES_SHAPEINF_CNTRINF_H
#define ZOREL_SHAPES_SHAPEINF_CNTRINF_H

#include "shapes/shapeinf/baseinf.h"

#include <iosfwd>

class Content_rules : public Base_info {
public:
	std::int32_t shape  = 0; // -1 any shape
	bool         accept = false;

	explicit Content_rules(unsigned flags = 0) : Base_info(flags) {}
	Content_rules(int shnum, bool acc, unsigned flags = 0)
	    : Base_info(flags), shape(shnum), accept(acc) {}

	// Reads the values after the shape number. Always true.
	bool read(std::istream& in, int version, Zorel_Game game);
	// Writes the whole line; an invalid element as accepted.
	void write(std::ostream& out, int shapenum, Zorel_Game game) const;

	bool less_key(const Content_rules& o) const { return key16(shape) < key16(o.shape); }
	bool same_key(const Content_rules& o) const { return key16(shape) == key16(o.shape); }
	// Copies the values of o that differ; true when any did.
	bool update_values(const Content_rules& o);
};

#endif
