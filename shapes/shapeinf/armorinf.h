// Armour part of the shape information: one armor.dat record.
#ifndef ZOREL_SHAPES_SHAPEINF_ARMORINF_H
#define ZOREL_SHAPES_SHAPEINF_ARMORINF_H

#include "shapes/shapeinf/baseinf.h"

class Armor_info : public Base_info {
public:
	static constexpr std::size_t entry_size = 10; // with the shape number

	std::uint8_t protection = 0;
	std::uint8_t immunities = 0; // immunity bits 0..7

	explicit Armor_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the record after its shape number; a deletion record only sets
	// the invalid flag. Always true.
	bool read(IDataSource& in, int version, Zorel_Game game);
	// Writes the whole record, or its deletion form when invalid.
	void write(ODataSource& out, int shapenum, Zorel_Game game) const;

	// Protection, doubled when there is any immunity.
	int strength_rating() const;
};

#endif
