// The fixed-size records of armor.dat, weapons.dat, ammo.dat and
// monsters.dat: exact bytes, round trips, deletion records.
#include "files/databuf.h"
#include "shapes/shapeinf/ammoinf.h"
#include "shapes/shapeinf/armorinf.h"
#include "shapes/shapeinf/monstinf.h"
#include "shapes/shapeinf/weaponinf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
	// The game matters only for how sound effects are stored. Most tests read and write as
	// serpent_isle, where the stored number is the sound itself, so the bytes in a record can be
	// compared directly with the fields.
	constexpr Zorel_Game black_gate   = BLACK_GATE;
	constexpr Zorel_Game serpent_isle = SERPENT_ISLE;

	using Bytes = std::vector<unsigned char>;

	// Reads a record from its bytes after the shape number.
	template <typename T> T read_record(const Bytes& rec, Zorel_Game game = serpent_isle) {
		// The view starts behind the two bytes of the shape number, since the record classes read
		// only the data that follows it. A record must therefore hold at least two bytes, or the
		// unsigned size - 2 would wrap round.
		IBufferDataView in(rec.data() + 2, rec.size() - 2);
		T               info;
		// The check is not fatal, so a failed read is reported and the caller's own field checks
		// still run on whatever was read.
		EXPECT_TRUE(info.read(in, 0, game));
		return info;
	}

	// Writes one record and returns its bytes. Unlike read_record, which skips the shape number,
	// this keeps it: write puts the number first, so the result can be compared with a whole
	// record built by record().
	template <typename T>
	Bytes write_record(const T& info, int shapenum, Zorel_Game game = serpent_isle) {
		OBufferDataSource out;
		info.write(out, shapenum, game);
		const std::string& s = out.get_buffer();
		// Going from char to unsigned char makes a stored 0xff compare as 255 and not as -1.
		return Bytes(s.begin(), s.end());
	}

	// A record of size bytes for shape 0x0123 with the given bytes set.
	Bytes record(std::size_t size, std::vector<std::pair<int, int>> bytes) {
		// Bytes that are not listed stay zero, so a round trip also shows that the writer puts
		// nothing into them. Positions count from the start of the record, shape number included:
		// 2 is the first data byte.
		Bytes rec(size, 0);
		// The shape number is stored low byte first: 0x23, 0x01 is 0x0123. A round trip has to
		// pass 0x123 to write_record to get the same two bytes back.
		rec[0] = 0x23;
		rec[1] = 0x01;
		for (auto [at, v] : bytes) {
			rec[static_cast<std::size_t>(at)] = static_cast<unsigned char>(v);
		}
		return rec;
	}

	// The deletion form has a shape number, zeros for the data and 255 in the last byte. The last
	// index is size - 1, so the same helper serves all four record sizes.
	Bytes deletion(std::size_t size) {
		return record(size, {{static_cast<int>(size) - 1, 255}});
	}
} // namespace

TEST(BinaryRecords, ArmorFieldsAndRoundTrip) {
	const Bytes rec = record(Armor_info::entry_size, {{2, 7}, {4, 0x81}});
	const auto  a   = read_record<Armor_info>(rec);
	EXPECT_EQ(a.protection, 7);
	EXPECT_EQ(a.immunities, 0x81);
	EXPECT_FALSE(a.is_invalid());
	EXPECT_EQ(write_record(a, 0x123), rec);
	EXPECT_EQ(a.strength_rating(), 14);
}

TEST(BinaryRecords, WeaponFields) {
	// Two-byte values are stored low byte first, so 0xfe, 0xff is 0xfffe, or -2 as a signed
	// number. Byte 8 packs three fields: 0x2b is binary 00101 01 1, which gives range 5, uses 1
	// and the always bit. Byte 7 splits 0x5a into damage type 5 and the flag bits 0xa.
	const Bytes rec = record(Weapon_info::entry_size, {{2, 0xfe},
	                                                   {3, 0xff}, // ammo -2
	                                                   {4, 0x10},
	                                                   {5, 0x02},  // projectile 0x210
	                                                   {6, 0xf6},  // damage
	                                                   {7, 0x5a},  // flag1, flag3, damage type 5
	                                                   {8, 0x2b},  // always, uses 1, range 5
	                                                   {9, 0x72},  // needs_target, rotation 7
	                                                   {10, 0x49}, // frames 9, speed code 0x40
	                                                   {11, 0x85}, // powers
	                                                   {13, 0x89},
	                                                   {14, 0x06}, // usecode 0x689
	                                                   {15, 0x10},
	                                                   {16, 0x00}, // sfx
	                                                   {17, 0xff},
	                                                   {18, 0xff}}); // hitsfx
	const auto  w   = read_record<Weapon_info>(rec);
	EXPECT_EQ(w.ammo, -2);
	EXPECT_EQ(w.projectile, 0x210);
	// Damage is kept as the unsigned byte, 246 here; the strength rating is where it is taken as
	// signed.
	EXPECT_EQ(w.damage, 0xf6);
	EXPECT_FALSE(w.flag0);
	EXPECT_TRUE(w.flag1);
	EXPECT_FALSE(w.flag2);
	EXPECT_TRUE(w.flag3);
	EXPECT_EQ(w.damage_type, 5);
	EXPECT_TRUE(w.always);
	EXPECT_EQ(w.uses, 1);
	EXPECT_EQ(w.range, 5);
	EXPECT_FALSE(w.returns);
	EXPECT_TRUE(w.needs_target);
	EXPECT_EQ(w.rotation, 7);
	EXPECT_EQ(w.frames, 9);
	// The upper half of byte 10 is 4, one of the codes that stand for speed 2.
	EXPECT_EQ(w.speed, 2);
	EXPECT_EQ(w.powers, 0x85);
	EXPECT_EQ(w.usecode, 0x689);
	EXPECT_EQ(w.sfx, 0x10);
	EXPECT_EQ(w.hitsfx, -1);
	// The bytes come back exactly because 4 is also the code that the writer uses for speed 2. A
	// record with code 5 would read as the same speed but be written with 4.
	EXPECT_EQ(write_record(w, 0x123), rec);
}

TEST(BinaryRecords, WeaponSpeedCodes) {
	// speed, byte 9 and byte 10 as written (frames nibble 0x0f).
	struct Case {
		// Speeds 1, 2 and 3 are written as 6, 4 and 0 in the upper half of byte 10. Speed 4 shares
		// code 0 with speed 3 and is told apart by bit 2 (0x04) of byte 9.
		int speed, byte9, byte10;
	} cases[] = {{1, 0x00, 0x6f}, {2, 0x00, 0x4f}, {3, 0x00, 0x0f}, {4, 0x04, 0x0f}};
	for (const Case& c : cases) {
		Weapon_info w;
		w.speed         = static_cast<std::int16_t>(c.speed);
		w.frames        = 0x0f;
		const Bytes rec = write_record(w, 1);
		// A wrong size ends the test here, before bytes 9 and 10 are indexed.
		ASSERT_EQ(rec.size(), Weapon_info::entry_size);
		EXPECT_EQ(rec[9], c.byte9) << "speed " << c.speed;
		EXPECT_EQ(rec[10], c.byte10) << "speed " << c.speed;
		const auto back = read_record<Weapon_info>(rec);
		EXPECT_EQ(back.speed, c.speed);
		EXPECT_EQ(back.frames, 0x0f);
	}
	// Stored files also mark speed 4 with bit 3 of byte 9, and use the
	// whole range of speed codes.
	EXPECT_EQ(read_record<Weapon_info>(record(21, {{9, 0x08}, {10, 0x60}})).speed, 4);
	// Code 1 still means speed 3, codes 2 and 5 both mean speed 2, and 15 means speed 1 like the
	// written 6. The frames in the lower half, 0x0f in two of these records, must not affect the
	// result.
	EXPECT_EQ(read_record<Weapon_info>(record(21, {{10, 0x1f}})).speed, 3);
	EXPECT_EQ(read_record<Weapon_info>(record(21, {{10, 0x20}})).speed, 2);
	EXPECT_EQ(read_record<Weapon_info>(record(21, {{10, 0x5f}})).speed, 2);
	EXPECT_EQ(read_record<Weapon_info>(record(21, {{10, 0xf0}})).speed, 1);
}

// Black Gate stores each sound effect plus one, so -1 (no sound) becomes 0 and 41 becomes 42.
// Serpent Isle stores the number unchanged, with -1 as 0xffff. Both directions are checked, since
// a shift made only in read or only in write would move a sound by one on each save.
TEST(BinaryRecords, BlackGateStoresSoundEffectsOneHigher) {
	Weapon_info w;
	w.sfx          = -1;
	w.hitsfx       = 41;
	const Bytes bg = write_record(w, 1, black_gate);
	EXPECT_EQ(bg[15], 0);
	EXPECT_EQ(bg[16], 0);
	EXPECT_EQ(bg[17], 42);
	const auto back = read_record<Weapon_info>(bg, black_gate);
	EXPECT_EQ(back.sfx, -1);
	EXPECT_EQ(back.hitsfx, 41);
	const Bytes si = write_record(w, 1, serpent_isle);
	EXPECT_EQ(si[15], 0xff);
	EXPECT_EQ(si[16], 0xff);
	EXPECT_EQ(si[17], 41);

	Monster_info m;
	m.sfx            = -1;
	const Bytes mrec = write_record(m, 1, black_gate);
	// The monster record has a single byte for its sound, with the same shift by one.
	EXPECT_EQ(mrec[17], 0);
	EXPECT_EQ(read_record<Monster_info>(mrec, black_gate).sfx, -1);
	// The same byte 0 is sound 0 when read as Serpent Isle, so a record must be read with the game
	// it was written for.
	EXPECT_EQ(read_record<Monster_info>(mrec, serpent_isle).sfx, 0);
}

TEST(BinaryRecords, AmmoFields) {
	// The family is 0x032e = 814. Byte 7 is 0x65, binary 0110 0101: bits 0 and 2 are flags, bits 4
	// and 5 hold the drop code 2, and bit 6 is flag6. The damage type is the upper half of byte 9.
	const Bytes rec = record(Ammo_info::entry_size, {{2, 0x2e},
	                                                 {3, 0x03}, // family 814
	                                                 {4, 0xfd},
	                                                 {5, 0xff}, // sprite -3
	                                                 {6, 12},
	                                                 {7, 0x65}, // flag0, flag2, drop 2, flag6
	                                                 {9, 0x30}, // damage type 3
	                                                 {10, 0x11}});
	const auto  a   = read_record<Ammo_info>(rec);
	EXPECT_EQ(a.family_shape, 814);
	EXPECT_EQ(a.sprite, -3);
	EXPECT_EQ(a.damage, 12);
	EXPECT_TRUE(a.flag0);
	EXPECT_FALSE(a.flag1);
	EXPECT_TRUE(a.flag2);
	EXPECT_FALSE(a.flag3);
	EXPECT_EQ(a.drop_type, 2);
	EXPECT_FALSE(a.special);
	EXPECT_TRUE(a.flag6);
	EXPECT_EQ(a.damage_type, 3);
	EXPECT_EQ(a.powers, 0x11);
	EXPECT_EQ(write_record(a, 0x123), rec);

	// Drop code 3 is the special behaviour, and is written back as 3.
	const Bytes special = record(Ammo_info::entry_size, {{7, 0x30}});
	const auto  s       = read_record<Ammo_info>(special);
	EXPECT_TRUE(s.special);
	// The code 3 does not stay in drop_type; it becomes the special flag, and the writer has to
	// turn that flag back into 3 or the behaviour would be lost on saving.
	EXPECT_EQ(s.drop_type, 0);
	EXPECT_EQ(write_record(s, 0x123), special);
	// Bit 7 of byte 7 and the low bits of byte 9 are ignored.
	const auto noise = read_record<Ammo_info>(record(13, {{7, 0x80}, {9, 0x0f}}));
	// The ignored bits are dropped and not carried along: the written record has only its shape
	// number set. 13 is the size of an ammo record, so the comparison also covers the length.
	EXPECT_EQ(write_record(noise, 0x123), record(13, {}));
}

TEST(BinaryRecords, MonsterFields) {
	const Bytes rec =
	        record(Monster_info::entry_size, {{2, (20 << 2) | 1},
	                                          {3, (21 << 2) | 2},
	                                          {4, (22 << 2) | 3},
	                                          {5, (23 << 2) | 2},
	                                          {6, 0xa5}, // armor 10, splits, power_safe
	                                          {8, 0x74}, // weapon 7, reach 4
	                                          {9, 0x41},
	                                          {10, 0x12},
	                                          {11, 0x34},
	                                          {12, 0x60},
	                                          {13, 0x98 | 5}, // reserved bits 0x98, attack mode 4
	                                          {14, 9},
	                                          {15, 0x05},
	                                          {17, 0xfe}});
	// Bytes 2 to 5 each hold a number in the upper six bits and two low bits beside it. For
	// strength, (20 << 2) | 1 is 81; 81 >> 2 gives 20 back and bit 0 is sleep_safe. In byte 5 the
	// low two bits are not flags but the alignment, 2.
	const auto m = read_record<Monster_info>(rec);
	EXPECT_EQ(m.strength, 20);
	EXPECT_TRUE(m.sleep_safe);
	EXPECT_FALSE(m.charm_safe);
	EXPECT_EQ(m.dexterity, 21);
	EXPECT_FALSE(m.curse_safe);
	EXPECT_TRUE(m.paralysis_safe);
	EXPECT_EQ(m.intelligence, 22);
	EXPECT_TRUE(m.poison_safe);
	EXPECT_TRUE(m.reserved_flag);
	EXPECT_EQ(m.combat, 23);
	EXPECT_EQ(m.alignment, 2);
	EXPECT_TRUE(m.splits);
	EXPECT_FALSE(m.cant_die);
	EXPECT_TRUE(m.power_safe);
	EXPECT_FALSE(m.death_safe);
	// 0xa5 has 10 in its upper half and 0101 in its lower half, so of the four flags there the
	// first and third are set.
	EXPECT_EQ(m.armor, 10);
	EXPECT_EQ(m.reach, 4);
	EXPECT_EQ(m.weapon, 7);
	EXPECT_EQ(m.monster_flags, 0x41);
	EXPECT_EQ(m.vulnerable, 0x12);
	EXPECT_EQ(m.immune, 0x34);
	EXPECT_TRUE(m.cant_yell);
	EXPECT_TRUE(m.cant_bleed);
	// The low three bits hold the mode plus one, so 5 reads as 4. The other bits of that byte,
	// 0x98, are kept in reserved_bits so that writing restores the whole byte.
	EXPECT_EQ(m.attack_mode, 4);
	EXPECT_EQ(m.reserved_bits, 0x98);
	EXPECT_EQ(m.equip_offset, 9);
	EXPECT_TRUE(m.teleports);
	EXPECT_FALSE(m.summons);
	EXPECT_TRUE(m.turns_invisible);
	// The sound is a signed byte here: 0xfe is -2.
	EXPECT_EQ(m.sfx, -2);
	EXPECT_EQ(write_record(m, 0x123), rec);

	// Attack mode bits of 0 read as mode 2, written back as 3.
	const auto zero = read_record<Monster_info>(record(25, {}));
	// Subtracting one from 0 would give -1, so this case gets a mode of its own. A record of zeros
	// therefore does not come back byte for byte: byte 13 changes from 0 to 3.
	EXPECT_EQ(zero.attack_mode, 2);
	EXPECT_EQ(write_record(zero, 0x123)[13], 3);
}

TEST(BinaryRecords, DeletionRecordsReadAndWrite) {
	Armor_info   a;
	Weapon_info  w;
	Ammo_info    am;
	Monster_info m;
	const Bytes  adel  = deletion(Armor_info::entry_size);
	const Bytes  wdel  = deletion(Weapon_info::entry_size);
	const Bytes  amdel = deletion(Ammo_info::entry_size);
	const Bytes  mdel  = deletion(Monster_info::entry_size);
	EXPECT_TRUE(read_record<Armor_info>(adel).is_invalid());
	EXPECT_TRUE(read_record<Weapon_info>(wdel).is_invalid());
	EXPECT_TRUE(read_record<Ammo_info>(amdel).is_invalid());
	EXPECT_TRUE(read_record<Monster_info>(mdel).is_invalid());

	// An invalid part is written in its deletion form, never with values.
	a.protection = 5;
	// The values are set to show that they do not leak out. If the writer looked at the fields
	// before the invalid mark, 9 would appear in the damage byte of the weapon record.
	w.damage     = 9;
	am.damage    = 3;
	m.strength   = 30;
	for (Base_info* p : std::vector<Base_info*>{&a, &w, &am, &m}) {
		p->set_invalid(true);
	}
	EXPECT_EQ(write_record(a, 0x123), adel);
	// The weapon and the monster are written as Black Gate here, and the deletion form is still
	// zeros up to the final 255.
	EXPECT_EQ(write_record(w, 0x123, black_gate), wdel);
	EXPECT_EQ(write_record(am, 0x123), amdel);
	EXPECT_EQ(write_record(m, 0x123, black_gate), mdel);
}

TEST(BinaryRecords, TruncatedRecordReadsWhatThereIs) {
	// Shape number, protection, then the data ends: no deletion, no garbage.
	const unsigned char bytes[] = {0x23, 0x01, 7};
	// Only the protection byte is visible to the read. The missing immunities have to become 0 and
	// not an end-of-data value, and the missing last byte must not pass for the 255 that marks a
	// deletion.
	IBufferDataView     in(bytes + 2, 1);
	Armor_info          a;
	EXPECT_TRUE(a.read(in, 0, serpent_isle));
	EXPECT_EQ(a.protection, 7);
	EXPECT_EQ(a.immunities, 0);
	EXPECT_FALSE(a.is_invalid());
	// The read reports success although the data ran out, so only the state of the source tells
	// the caller about it.
	EXPECT_FALSE(in.good());
}

TEST(BinaryRecords, SharedDefaults) {
	const Weapon_info& w = Weapon_info::default_info();
	EXPECT_EQ(w.damage, 1);
	EXPECT_EQ(w.frames, 3);
	EXPECT_EQ(w.ammo, -1);
	EXPECT_EQ(w.projectile, -3);
	EXPECT_EQ(w.speed, 1);
	EXPECT_EQ(w.uses, 2);
	EXPECT_EQ(w.range, 4);
	EXPECT_EQ(w.sfx, -1);
	EXPECT_EQ(w.hitsfx, -1);
	// No flags means that the defaults do not count as read from a file, patched or edited.
	EXPECT_EQ(w.get_flags(), 0u);
	EXPECT_EQ(Ammo_info::default_info().family_shape, -1);
	EXPECT_EQ(Ammo_info::default_info().sprite, -1);
	const Monster_info& m = Monster_info::default_info();
	EXPECT_EQ(m.strength, 10);
	EXPECT_EQ(m.combat, 10);
	EXPECT_EQ(m.reach, 3);
	EXPECT_EQ(m.monster_flags, 4);
	EXPECT_EQ(m.attack_mode, 2);
	// A second call returns the same object, so callers may compare addresses to see whether they
	// were given the default.
	EXPECT_EQ(&Weapon_info::default_info(), &w);
}

TEST(BinaryRecords, StrengthRatings) {
	Weapon_info w;
	w.damage = 0xfe; // -2 as a signed byte
	w.powers = 0x13; // bits 0, 1, 4
	w.flag0  = true;
	w.uses   = 2;
	w.always = true;
	// Damage counts as -2, so the sum is 73 and the rating 146. The next steps go on changing the
	// same weapon, so their order matters: bit 7 of powers removes only the damage term, giving
	// 150.
	EXPECT_EQ(w.strength_rating(), 2 * (-2 + 5 + 25 + 25 + 20));
	EXPECT_EQ(w.bonus_rating(), -2 + 6 + 10);
	w.powers |= 0x80; // damage no longer counts
	EXPECT_EQ(w.strength_rating(), 2 * (5 + 25 + 25 + 20));
	w.flag1 = true;
	// flag1 replaces the whole sum with a fixed rating, and uses of 0, set next, takes precedence
	// over flag1.
	EXPECT_EQ(w.strength_rating(), 3000);
	w.uses = 0;
	EXPECT_EQ(w.strength_rating(), -50);
	Weapon_info special;
	special.usecode = 1673;
	EXPECT_EQ(special.strength_rating(), 5000);

	Ammo_info a;
	a.damage = 4;
	a.powers = 0x81;
	a.flag1  = true;
	a.flag3  = true;
	// The sum is 24 and the rating 96.
	EXPECT_EQ(a.strength_rating(), (4 + 10 + 10) * 4);

	Monster_info m;
	m.armor         = 3;
	m.weapon        = 2;
	m.sleep_safe    = true;
	m.power_safe    = true;
	m.monster_flags = 0x48;
	m.splits        = true;
	m.reach         = 6;
	EXPECT_EQ(m.strength_rating(), 3 + 2 + 1 + 8 + 2 + 8 + 2 + 2);
}

TEST(BinaryRecords, MonsterSetStatsMarksEditedOnlyOnChange) {
	Monster_info m;
	// A newly built Monster_info has zeros in these fields, unlike default_info(), so setting
	// zeros changes nothing. The last argument is the reach.
	m.set_stats(0, 0, 0, 0, 0, 0, 0);
	EXPECT_FALSE(m.is_edited());
	m.set_stats(0, 0, 0, 0, 0, 0, 5);
	EXPECT_TRUE(m.is_edited());
	EXPECT_EQ(m.reach, 5);
}

TEST(EquipList, CheckedAccess) {
	// The equipment list is static and shared by the whole program. It is emptied first so that
	// record 0 is the one added below, and again at the end so that nothing is left for other
	// tests.
	Monster_info::clear_equip();
	EXPECT_EQ(Monster_info::get_equip(0), nullptr);
	Equip_record rec;
	rec.elements[3].shape = 700;
	Monster_info::add_equip(rec);
	ASSERT_NE(Monster_info::get_equip(0), nullptr);
	EXPECT_EQ(Monster_info::get_equip(0)->elements[3].shape, 700);
	EXPECT_EQ(Monster_info::get_equip_cnt(), 1);
	// An equipment number from the data beyond the list gives no record.
	EXPECT_EQ(Monster_info::get_equip(1), nullptr);
	EXPECT_EQ(Monster_info::get_equip(255), nullptr);
	EXPECT_EQ(Monster_info::get_equip(-1), nullptr);
	Monster_info::clear_equip();
}
