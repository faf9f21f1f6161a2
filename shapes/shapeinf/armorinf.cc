/*
 * Converts an armour record between its binary form and two byte-sized fields. Writing counts
 * offsets from the shape number and reading from just after it, so protection is byte 2 in one and
 * byte 0 in the other.
 */
#include "shapes/shapeinf/armorinf.h"

#include "files/databuf.h"

bool Armor_info::read(IDataSource& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	std::uint8_t buf[entry_size - 2];
	if (read_binary_record(in, buf, sizeof(buf))) {
		set_invalid(true);
		return true;
	}
	protection = buf[0];
	immunities = buf[2];
	return true;
}

void Armor_info::write(ODataSource& out, int shapenum, Zorel_Game game) const {
	(void)game;
	if (is_invalid()) {
		write_binary_deletion(out, shapenum, entry_size);
		return;
	}
	// The bytes without a field go out as 0, including the last, where 255 would mean deletion.
	std::uint8_t buf[entry_size] = {};
	buf[0]                       = static_cast<std::uint8_t>(shapenum);
	buf[1]                       = static_cast<std::uint8_t>(shapenum >> 8);
	buf[2]                       = protection;
	buf[4]                       = immunities;
	out.write(buf, sizeof(buf));
}

int Armor_info::strength_rating() const {
	return immunities != 0 ? 2 * protection : protection;
}
