// Monster part of the shape information (one monsters.dat record) and the
// process-wide monster equipment list that its equip_offset refers to.
#ifndef ZOREL_SHAPES_SHAPEINF_MONSTINF_H
#define ZOREL_SHAPES_SHAPEINF_MONSTINF_H

#include "shapes/shapeinf/baseinf.h"

#include <array>
#include <vector>

struct Equip_element {
	std::uint16_t shape       = 0;
	std::uint8_t  probability = 0; // percent
	std::uint8_t  quantity    = 0;
};

// One equipment record of equip.dat: ten elements.
struct Equip_record {
	static constexpr int num_elements = 10;

	std::array<Equip_element, num_elements> elements{};
};

class Monster_info : public Base_info {
public:
	static constexpr std::size_t entry_size = 25; // with the shape number

	std::uint8_t strength        = 0; // 6 bits
	std::uint8_t dexterity       = 0; // 6 bits
	std::uint8_t intelligence    = 0; // 6 bits
	std::uint8_t alignment       = 0; // 2 bits
	std::uint8_t combat          = 0; // 6 bits
	std::uint8_t armor           = 0; // 4 bits
	std::uint8_t weapon          = 0; // 4 bits
	std::uint8_t reach           = 0; // 4 bits
	std::uint8_t monster_flags   = 0;
	std::uint8_t vulnerable      = 0;
	std::uint8_t immune          = 0;
	std::uint8_t equip_offset    = 0; // record number in the equip list
	std::int16_t sfx             = 0;
	bool         splits          = false;
	bool         cant_die        = false;
	bool         cant_yell       = false;
	bool         cant_bleed      = false;
	bool         poison_safe     = false;
	bool         charm_safe      = false;
	bool         sleep_safe      = false;
	bool         paralysis_safe  = false;
	bool         curse_safe      = false;
	bool         power_safe      = false;
	bool         death_safe      = false;
	bool         reserved_flag   = false; // carried unchanged
	std::uint8_t attack_mode     = 0;     // 0..6
	std::uint8_t reserved_bits   = 0;     // bits 3-7 of byte 13, in place
	bool         teleports       = false; // old abilities, moved to
	bool         summons         = false; // the actor flags on load
	bool         turns_invisible = false;

	explicit Monster_info(unsigned flags = 0) : Base_info(flags) {}

	// Reads the record after its shape number; a deletion record only sets
	// the invalid flag. In the Black Gate game the stored sound effect is
	// one higher than its value. Always true.
	bool read(IDataSource& in, int version, Zorel_Game game);
	// Writes the whole record, or its deletion form when invalid.
	void write(ODataSource& out, int shapenum, Zorel_Game game) const;

	// Stores the seven values; sets the edited flag when any changed.
	void set_stats(int str, int dex, int intel, int cmb, int arm, int weap, int rch);

	int strength_rating() const;

	// The process-wide monster used for shapes without one.
	static const Monster_info& default_info();

	// The monster equipment list (equip.dat), one for the process. The
	// list owns its records; a pointer stays valid until the list changes.
	static std::vector<Equip_record>& equip_list();
	static int                        get_equip_cnt();
	// Record i of the list, or null when i is out of range (an index that
	// comes from data is never trusted).
	static Equip_record* get_equip(int i);
	static void          add_equip(const Equip_record& rec);
	static void          clear_equip();
};

#endif
