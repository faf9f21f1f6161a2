/*
 * Reads, writes and updates one container rule, keyed by the shape it applies to.
 */
#include "shapes/shapeinf/cntrinf.h"

#include "shapes/shapeinf/textfields.h"

bool Content_rules::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	shape = read_int_field(in, 0);
	if (shape < 0) {
		// Folding all negatives into -1 gives every wildcard the same key, 65535, so they match
		// and sort last.
		shape = -1;
	}
	accept = read_int_field(in, 0) != 0;
	return true;
}

void Content_rules::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, shape, false);
	write_int_field(out, (is_invalid() || accept) ? 1 : 0, true);
}

bool Content_rules::update_values(const Content_rules& o) {
	if (accept == o.accept) {
		return false;
	}
	accept = o.accept;
	return true;
}
