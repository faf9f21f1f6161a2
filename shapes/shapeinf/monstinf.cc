/*
 * Packs and unpacks the 25-byte monster record, where several values share a byte, so read() and
 * write() must agree on each shift and mask. It also rates a monster's strength, supplies the
 * default monster and keeps the one equipment list of the process.
 */
#include "shapes/shapeinf/monstinf.h"

#include "files/databuf.h"

namespace {
	int bit(bool on, int shift) {
		return on ? 1 << shift : 0;
	}
} // namespace

bool Monster_info::read(IDataSource& in, int version, Zorel_Game game) {
	(void)version;
	// The shape number is already consumed, so 23 bytes are read to b + 2; b[0] and b[1] stay
	// unset and must not be used.
	std::uint8_t b[entry_size]; // b[i] is the record's byte at offset i
	if (read_binary_record(in, b + 2, entry_size - 2)) {
		set_invalid(true);
		return true;
	}
	sleep_safe      = b[2] & 1;
	charm_safe      = (b[2] >> 1) & 1;
	// Two flags sit below a six-bit value: a byte of 0x2b gives sleep_safe, charm_safe and
	// strength 10.
	strength        = b[2] >> 2;
	curse_safe      = b[3] & 1;
	paralysis_safe  = (b[3] >> 1) & 1;
	dexterity       = b[3] >> 2;
	poison_safe     = b[4] & 1;
	reserved_flag   = (b[4] >> 1) & 1;
	intelligence    = b[4] >> 2;
	alignment       = b[5] & 3;
	combat          = b[5] >> 2;
	splits          = b[6] & 1;
	cant_die        = (b[6] >> 1) & 1;
	power_safe      = (b[6] >> 2) & 1;
	death_safe      = (b[6] >> 3) & 1;
	armor           = b[6] >> 4;
	reach           = b[8] & 0x0f;
	weapon          = b[8] >> 4;
	monster_flags   = b[9];
	vulnerable      = b[10];
	immune          = b[11];
	cant_yell       = (b[12] >> 5) & 1;
	cant_bleed      = (b[12] >> 6) & 1;
	// The low three bits hold the mode plus one, so 7 is mode 6. A stored 0 has no mode and
	// becomes 2, which write() puts back as 3.
	const int mode  = b[13] & 7;
	attack_mode     = mode != 0 ? static_cast<std::uint8_t>(mode - 1) : 2;
	reserved_bits   = b[13] & 0xf8;
	equip_offset    = b[14];
	teleports       = b[15] & 1;
	summons         = (b[15] >> 1) & 1;
	turns_invisible = (b[15] >> 2) & 1;
	// Sign-extended before the adjustment, so 0xff is -1; in Black Gate a stored 0 becomes -1.
	int s           = static_cast<std::int8_t>(b[17]);
	if (game == BLACK_GATE) {
		s--;
	}
	sfx = static_cast<std::int16_t>(s);
	return true;
}

void Monster_info::write(ODataSource& out, int shapenum, Zorel_Game game) const {
	if (is_invalid()) {
		write_binary_deletion(out, shapenum, entry_size);
		return;
	}
	// Zeroed first, because bytes 7, 16 and 18 to 24 have no field and go out as 0.
	std::uint8_t b[entry_size] = {};
	b[0]                       = static_cast<std::uint8_t>(shapenum);
	b[1]                       = static_cast<std::uint8_t>(shapenum >> 8);
	// The masks keep a wide value from spilling into its neighbours, since set_stats() stores
	// whole bytes: a strength of 70 is written as 6.
	b[2]                       = static_cast<std::uint8_t>(bit(sleep_safe, 0) | bit(charm_safe, 1) |
                                     ((strength & 0x3f) << 2));
	b[3]  = static_cast<std::uint8_t>(bit(curse_safe, 0) | bit(paralysis_safe, 1) |
                                     ((dexterity & 0x3f) << 2));
	b[4]  = static_cast<std::uint8_t>(bit(poison_safe, 0) | bit(reserved_flag, 1) |
                                     ((intelligence & 0x3f) << 2));
	b[5]  = static_cast<std::uint8_t>((alignment & 3) | ((combat & 0x3f) << 2));
	b[6]  = static_cast<std::uint8_t>(bit(splits, 0) | bit(cant_die, 1) | bit(power_safe, 2) |
                                     bit(death_safe, 3) | ((armor & 0x0f) << 4));
	b[8]  = static_cast<std::uint8_t>((reach & 0x0f) | ((weapon & 0x0f) << 4));
	b[9]  = monster_flags;
	b[10] = vulnerable;
	b[11] = immune;
	b[12] = static_cast<std::uint8_t>(bit(cant_yell, 5) | bit(cant_bleed, 6));
	// The reserved bits were kept in place by read() and need no shift.
	b[13] = static_cast<std::uint8_t>(((attack_mode + 1) & 7) | (reserved_bits & 0xf8));
	b[14] = equip_offset;
	b[15] = static_cast<std::uint8_t>(bit(teleports, 0) | bit(summons, 1) |
	                                  bit(turns_invisible, 2));
	b[17] = static_cast<std::uint8_t>(sfx + (game == BLACK_GATE ? 1 : 0));
	out.write(b, sizeof(b));
}

void Monster_info::set_stats(int str, int dex, int intel, int cmb, int arm, int weap, int rch) {
	// Narrows before comparing, so the edited flag follows what is really stored: 256 over a field
	// of 0 is no change.
	auto store = [this](std::uint8_t& field, int v) {
		const auto nv = static_cast<std::uint8_t>(v);
		if (field != nv) {
			field = nv;
			set_edited(true);
		}
	};
	store(strength, str);
	store(dexterity, dex);
	store(intelligence, intel);
	store(combat, cmb);
	store(armor, arm);
	store(weapon, weap);
	store(reach, rch);
}

// Adds armor, weapon and one point per protection flag, with power_safe and bit 0x40 weighing 8
// each. The default monster rates 0: neither its monster_flags of 4 nor its reach of 3 adds
// anything.
int Monster_info::strength_rating() const {
	int r = armor + weapon;
	r += charm_safe + sleep_safe + paralysis_safe + curse_safe + poison_safe + reserved_flag +
	     death_safe;
	r += power_safe ? 8 : 0;
	const unsigned f = monster_flags;
	r += (f & 0x01) ? 1 : 0;
	r += (f & 0x02) ? 1 : 0;
	r += (f & 0x08) ? 2 : 0;
	r += (f & 0x20) ? 2 : 0;
	r += (f & 0x40) ? 8 : 0;
	r += (f & 0x80) ? 2 : 0;
	r += splits ? 2 : 0;
	if (reach >= 6) {
		r += 2;
	} else if (reach >= 4) {
		r += 1;
	}
	return r;
}

const Monster_info& Monster_info::default_info() {
	// Built on the first call and then shared by the callers, hence const.
	static const Monster_info shared = [] {
		Monster_info m;
		m.strength      = 10;
		m.dexterity     = 10;
		m.intelligence  = 10;
		m.combat        = 10;
		m.reach         = 3;
		m.monster_flags = 4;
		m.attack_mode   = 2;
		return m;
	}();
	return shared;
}

std::vector<Equip_record>& Monster_info::equip_list() {
	// A local static exists from the first call on, whatever the order in which other static
	// objects are set up.
	static std::vector<Equip_record> equip;
	return equip;
}

int Monster_info::get_equip_cnt() {
	return static_cast<int>(equip_list().size());
}

Equip_record* Monster_info::get_equip(int i) {
	std::vector<Equip_record>& equip = equip_list();
	if (i < 0 || static_cast<std::size_t>(i) >= equip.size()) {
		return nullptr;
	}
	return &equip[static_cast<std::size_t>(i)];
}

// The order of adding gives the index: the first record after clear_equip() is number 0 for
// get_equip().
void Monster_info::add_equip(const Equip_record& rec) {
	equip_list().push_back(rec);
}

void Monster_info::clear_equip() {
	equip_list().clear();
}
