// Weapon part of the shape information: one weapons.dat record.
#ifndef ZOREL_SHAPES_SHAPEINF_WEAPONINF_H
#define ZOREL_SHAPES_SHAPEINF_WEAPONINF_H

#include "shapes/shapeinf/baseinf.h"

class Weapon_info : public Base_info {
public:
	static constexpr std::size_t entry_size = 21; // with the shape number

	std::uint8_t damage       = 0;
	std::uint8_t powers       = 0; // bit 7 tied to on_hit_usecode
	std::uint8_t damage_type  = 0; // 4 bits
	std::uint8_t frames       = 0; // bits 0-1 weapon, 2-3 projectile
	std::int16_t ammo         = 0; // shape, or kind code -1, -2, -3
	std::int16_t projectile   = 0; // shape, or kind code -1, -3
	bool         always       = false;
	bool         flag0        = false;
	bool         flag1        = false;
	bool         flag2        = false;
	bool         flag3        = false;
	bool         returns      = false;
	bool         needs_target = false;
	std::int16_t speed        = 0; // 1..4
	std::int16_t rotation     = 0; // 4 bits
	std::int32_t usecode      = 0; // 16 bits in the file
	std::uint8_t uses         = 0; // 0..3
	std::uint8_t range        = 0; // 5 bits
	std::int16_t sfx          = 0; // -1 none
	std::int16_t hitsfx       = 0; // -1 none

	explicit Weapon_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the record after its shape number; a deletion record only sets
	// the invalid flag. In the Black Gate game the stored sound effects are
	// one higher than their values. Always true.
	bool read(IDataSource& in, int version, Zorel_Game game);
	// Writes the whole record, or its deletion form when invalid.
	void write(ODataSource& out, int shapenum, Zorel_Game game) const;

	int strength_rating() const;
	int bonus_rating() const;

	// The process-wide weapon used for shapes without one.
	static const Weapon_info& default_info();
};

#endif
