/*
 * Turns one fixed-size ammunition record into fields and back, packing several flags and a two-bit
 * drop code into a single byte. The shape number is already consumed when reading starts but is
 * written out again when saving, so both directions use whole-record offsets. The strength rating
 * is computed from the decoded fields alone.
 */
#include "shapes/shapeinf/ammoinf.h"

#include "files/databuf.h"

bool Ammo_info::read(IDataSource& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	std::uint8_t b[entry_size]; // b[i] is the record's byte at offset i
	// Filling from b + 2 keeps the indexes below equal to those in write; b[0] and b[1] stay unset
	// and must not be read.
	if (read_binary_record(in, b + 2, entry_size - 2)) {
		set_invalid(true);
		return true;
	}
	family_shape   = b[2] | (b[3] << 8);
	// The cast sign-extends, so bytes ff ff give -1 here, while the same bytes in family_shape
	// give 65535.
	sprite         = static_cast<std::int16_t>(b[4] | (b[5] << 8));
	damage         = b[6];
	flag0          = b[7] & 1;
	flag1          = (b[7] >> 1) & 1;
	flag2          = (b[7] >> 2) & 1;
	flag3          = (b[7] >> 3) & 1;
	// For b[7] = 0x35 the drop code is 3, so special is set and drop_type becomes 0; write turns
	// that back into 3.
	const int drop = (b[7] >> 4) & 3;
	special        = drop == 3;
	drop_type      = special ? 0 : static_cast<std::uint8_t>(drop);
	flag6          = (b[7] >> 6) & 1;
	damage_type    = b[9] >> 4;
	powers         = b[10];
	return true;
}

void Ammo_info::write(ODataSource& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_binary_deletion(out, shapenum, entry_size);
		return;
	}
	const int    drop          = special ? 3 : (drop_type & 3);
	// Zeroing also leaves the last byte 0, without which the record could read back as a deletion.
	std::uint8_t b[entry_size] = {};
	b[0]                       = static_cast<std::uint8_t>(shapenum);
	b[1]                       = static_cast<std::uint8_t>(shapenum >> 8);
	b[2]                       = static_cast<std::uint8_t>(family_shape);
	b[3]                       = static_cast<std::uint8_t>(family_shape >> 8);
	b[4]                       = static_cast<std::uint8_t>(sprite);
	b[5]                       = static_cast<std::uint8_t>(sprite >> 8);
	b[6]                       = damage;
	b[7]  = static_cast<std::uint8_t>((flag0 ? 1 : 0) | (flag1 ? 2 : 0) | (flag2 ? 4 : 0) |
                                     (flag3 ? 8 : 0) | (drop << 4) | (flag6 ? 0x40 : 0));
	b[9]  = static_cast<std::uint8_t>((damage_type & 0x0f) << 4);
	b[10] = powers;
	out.write(b, sizeof(b));
}

int Ammo_info::strength_rating() const {
	const unsigned p = powers;
	int            r = damage;
	r += flag0 ? 5 : 0;
	r += (p & 0x01) ? 10 : 0;
	r += damage_type != 0 ? 5 : 0;
	r += (p & 0x10) ? 10 : 0;
	r += (p & 0x02) ? 10 : 0;
	r += (p & 0x08) ? 5 : 0;
	r += (p & 0x04) ? 5 : 0;
	r += (p & 0x20) ? 5 : 0;
	r += (p & 0x80) ? 10 : 0;
	// Doubling comes after all additions and can happen twice: damage 10 with flag0 and power bit
	// 0 gives 25, then 50 with flag1 and 100 with flag3 too.
	if (flag1) {
		r *= 2;
	}
	if (flag3) {
		r *= 2;
	}
	return r;
}

const Ammo_info& Ammo_info::default_info() {
	static const Ammo_info shared = [] {
		Ammo_info a;
		a.family_shape = -1;
		a.sprite       = -1;
		return a;
	}();
	return shared;
}
