// Ammunition part of the shape information: one ammo.dat record.
#ifndef ZOREL_SHAPES_SHAPEINF_AMMOINF_H
#define ZOREL_SHAPES_SHAPEINF_AMMOINF_H

#include "shapes/shapeinf/baseinf.h"

class Ammo_info : public Base_info {
public:
	static constexpr std::size_t entry_size = 13; // with the shape number

	std::int32_t family_shape = 0;
	std::int32_t sprite       = 0; // shape, or kind code -1, -3
	std::uint8_t damage       = 0;
	std::uint8_t powers       = 0; // bit 7 tied to on_hit_usecode
	std::uint8_t damage_type  = 0; // 4 bits
	bool         flag3        = false;
	std::uint8_t drop_type    = 0; // 0..2
	bool         flag1        = false;
	bool         flag0        = false;
	bool         flag2        = false;
	bool         special      = false; // drop code 3; drop_type is then 0
	bool         flag6        = false;

	explicit Ammo_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the record after its shape number; a deletion record only sets
	// the invalid flag. Always true.
	bool read(IDataSource& in, int version, Zorel_Game game);
	// Writes the whole record, or its deletion form when invalid.
	void write(ODataSource& out, int shapenum, Zorel_Game game) const;

	int strength_rating() const;

	// The process-wide ammunition used for shapes without one.
	static const Ammo_info& default_info();
};

#endif
