/*
 * Converts a weapon between its packed binary record and separate fields, and scores it by two
 * different formulas. Reading and writing must agree on every offset, bit position and
 * game-dependent sound shift, or a saved record will load differently. A shared default record is
 * also provided.
 */
#include "shapes/shapeinf/weaponinf.h"

#include "files/databuf.h"

namespace {
	int signed_byte(std::uint8_t b) {
		return static_cast<std::int8_t>(b);
	}

	int count_bits(unsigned v) {
		int n = 0;
		for (; v != 0; v &= v - 1) {
			n++;
		}
		return n;
	}
} // namespace

bool Weapon_info::read(IDataSource& in, int version, Zorel_Game game) {
	(void)version;
	std::uint8_t b[entry_size]; // b[i] is the record's byte at offset i
	// A true result marks the weapon invalid and leaves its other fields as they were. Reading
	// starts at offset 2, so the two shape number bytes of b stay unset and must not be used.
	if (read_binary_record(in, b + 2, entry_size - 2)) {
		set_invalid(true);
		return true;
	}
	ammo         = static_cast<std::int16_t>(b[2] | (b[3] << 8));
	projectile   = static_cast<std::int16_t>(b[4] | (b[5] << 8));
	damage       = b[6];
	flag0        = b[7] & 1;
	flag1        = (b[7] >> 1) & 1;
	flag2        = (b[7] >> 2) & 1;
	flag3        = (b[7] >> 3) & 1;
	damage_type  = b[7] >> 4;
	always       = b[8] & 1;
	uses         = (b[8] >> 1) & 3;
	range        = b[8] >> 3;
	returns      = b[9] & 1;
	needs_target = (b[9] >> 1) & 1;
	rotation     = b[9] >> 4;
	// Either of bits 2 and 3 gives speed 4 and overrides byte 10. Otherwise byte 10 decides, with
	// higher values meaning slower: 0x43 gives speed 2 and 3 frames.
	if (b[9] & 0x0c) {
		speed = 4;
	} else if (b[10] < 0x20) {
		speed = 3;
	} else if (b[10] < 0x60) {
		speed = 2;
	} else {
		speed = 1;
	}
	frames  = b[10] & 0x0f;
	powers  = b[11];
	usecode = b[13] | (b[14] << 8);
	int s   = static_cast<std::int16_t>(b[15] | (b[16] << 8));
	int h   = static_cast<std::int16_t>(b[17] | (b[18] << 8));
	// Black Gate records hold sound numbers one higher than the fields, so a stored 0 becomes -1;
	// write adds the one back.
	if (game == BLACK_GATE) {
		s--;
		h--;
	}
	sfx    = static_cast<std::int16_t>(s);
	hitsfx = static_cast<std::int16_t>(h);
	return true;
}

void Weapon_info::write(ODataSource& out, int shapenum, Zorel_Game game) const {
	if (is_invalid()) {
		write_binary_deletion(out, shapenum, entry_size);
		return;
	}
	const int    delta         = game == BLACK_GATE ? 1 : 0;
	std::uint8_t b[entry_size] = {};
	auto         put16         = [&b](int at, int v) {
        b[at]     = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
	};
	put16(0, shapenum);
	put16(2, ammo);
	put16(4, projectile);
	b[6] = damage;
	b[7] = static_cast<std::uint8_t>((flag0 ? 1 : 0) | (flag1 ? 2 : 0) | (flag2 ? 4 : 0) |
	                                 (flag3 ? 8 : 0) | ((damage_type & 0x0f) << 4));
	b[8] = static_cast<std::uint8_t>((always ? 1 : 0) | ((uses & 3) << 1) | ((range & 0x1f) << 3));
	b[9] = static_cast<std::uint8_t>((returns ? 1 : 0) | (needs_target ? 2 : 0) |
	                                 (speed >= 4 ? 4 : 0) | ((rotation & 0x0f) << 4));
	// These codes fall inside the ranges that read tests, even with the frame count in the low
	// four bits. Speeds 3 and above leave 0 here; 4 is told apart by its bit in byte 9.
	int speed_code = 0;
	if (speed <= 1) {
		speed_code = 0x60;
	} else if (speed == 2) {
		speed_code = 0x40;
	}
	b[10] = static_cast<std::uint8_t>((frames & 0x0f) | speed_code);
	b[11] = powers;
	put16(13, usecode);
	put16(15, sfx + delta);
	put16(17, hitsfx + delta);
	out.write(b, sizeof(b));
}

int Weapon_info::strength_rating() const {
	// The order matters: with flag1 set and uses 0 the result is -50, even for usecode 1673.
	if (flag1 && uses == 0) {
		return -50;
	}
	if (usecode == 1673) {
		return 5000;
	}
	if (flag1) {
		return 3000;
	}
	const unsigned p = powers;
	// Damage counts as signed, so 255 adds -1, and power bit 0x80 drops it altogether. Damage 10
	// with a nonzero damage_type and power 0x01 gives 10 + 10 + 25 = 45, or 90 with always set.
	int            r = (p & 0x80) ? 0 : signed_byte(damage);
	r += damage_type != 0 ? 10 : 0;
	r += flag0 ? 5 : 0;
	r += (p & 0x04) ? 5 : 0;
	r += (p & 0x01) ? 25 : 0;
	r += (p & 0x10) ? 25 : 0;
	r += (p & 0x02) ? 20 : 0;
	r += (p & 0x08) ? 10 : 0;
	return always ? 2 * r : r;
}

int Weapon_info::bonus_rating() const {
	// Each power bit is worth 2 whatever its position: damage 6 with powers 0x05 gives 6 + 4 = 10
	// before the flags.
	return signed_byte(damage) + 2 * count_bits(powers) + (flag1 ? 1 : 0) + (flag2 ? 1 : 0) +
	       (always ? 10 : 0);
}

const Weapon_info& Weapon_info::default_info() {
	// Built once, on the first call; every caller gets a reference to the same constant object.
	static const Weapon_info shared = [] {
		Weapon_info w;
		w.damage     = 1;
		w.frames     = 3;
		w.ammo       = -1;
		w.projectile = -3;
		w.speed      = 1;
		w.uses       = 2;
		w.range      = 4;
		w.sfx        = -1;
		w.hitsfx     = -1;
		return w;
	}();
	return shared;
}
