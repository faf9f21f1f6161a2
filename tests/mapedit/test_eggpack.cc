/*
 * Checks how an egg's settings are packed into three integers and a text, and unpacked again,
 * without a window or an engine. A table gives each kind its settings and the expected packed
 * values; the packed result is then unpacked into fresh settings and compared on that kind's page.
 * Further tests cover fields wider than their bits, the texts taken as usecode numbers, and kinds
 * outside the known range.
 */
#include "mapedit/eggpack.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {
	struct Egg_case {
		const char*                        what;
		int                                kind;
		// Changes the default settings, so whatever a case leaves out is packed from its default.
		std::function<void(Egg_settings&)> set;
		Egg_data                           packed;
	};

	// Settings compared on the page of one kind only.
	void expect_page_equal(int kind, const Egg_settings& a, const Egg_settings& b) {
		// A kind without a case here compares nothing and passes, so a new kind needs its own
		// branch before the round trip means anything.
		switch (kind) {
		case egg_monster:
			EXPECT_EQ(a.monst_shape, b.monst_shape);
			EXPECT_EQ(a.monst_frame, b.monst_frame);
			EXPECT_EQ(a.monst_schedule, b.monst_schedule);
			EXPECT_EQ(a.monst_align, b.monst_align);
			EXPECT_EQ(a.monst_count, b.monst_count);
			break;
		case egg_jukebox:
			EXPECT_EQ(a.juke_song, b.juke_song);
			EXPECT_EQ(a.juke_cont, b.juke_cont);
			break;
		case egg_soundsfx:
			EXPECT_EQ(a.sfx_number, b.sfx_number);
			EXPECT_EQ(a.sfx_cont, b.sfx_cont);
			break;
		case egg_voice:
			EXPECT_EQ(a.speech_number, b.speech_number);
			break;
		case egg_usecode:
			// Compared as text, which suits names; the caller handles numbers itself because their
			// spelling may change.
			EXPECT_EQ(a.usecode_number, b.usecode_number);
			EXPECT_EQ(a.usecode_quality, b.usecode_quality);
			break;
		case egg_missile:
			EXPECT_EQ(a.missile_shape, b.missile_shape);
			EXPECT_EQ(a.missile_dir, b.missile_dir);
			EXPECT_EQ(a.missile_delay, b.missile_delay);
			break;
		case egg_teleport:
			// Both ways of giving the target are compared. In the egg 7 case the coordinates must
			// therefore still hold their defaults after unpacking.
			EXPECT_EQ(a.teleport_coord, b.teleport_coord);
			EXPECT_EQ(a.teleport_x, b.teleport_x);
			EXPECT_EQ(a.teleport_y, b.teleport_y);
			EXPECT_EQ(a.teleport_z, b.teleport_z);
			EXPECT_EQ(a.teleport_eggnum, b.teleport_eggnum);
			break;
		case egg_weather:
			EXPECT_EQ(a.weather_type, b.weather_type);
			EXPECT_EQ(a.weather_length, b.weather_length);
			break;
		case egg_path:
			EXPECT_EQ(a.pathegg_num, b.pathegg_num);
			break;
		case egg_button:
			EXPECT_EQ(a.btnegg_distance, b.btnegg_distance);
			break;
		case egg_intermap:
			EXPECT_EQ(a.intermap_x, b.intermap_x);
			EXPECT_EQ(a.intermap_y, b.intermap_y);
			EXPECT_EQ(a.intermap_z, b.intermap_z);
			EXPECT_EQ(a.intermap_mapnum, b.intermap_mapnum);
			break;
		}
	}
} // namespace

// Every kind, packed and unpacked back to the same settings.
TEST(Eggpack, EveryKindBothWays) {
	const Egg_case cases[] = {
	        {"monster 500/3",
	         egg_monster,
	         [](Egg_settings& s) {
		         // Data1 is 2 << 8 | 5 << 2 | 1 = 0x215, and data2 is 3 << 10 | 500 = 3572.
		         s.monst_shape    = 500;
		         s.monst_frame    = 3;
		         s.monst_schedule = 2;
		         s.monst_align    = 1;
		         s.monst_count    = 5;
	         },
	         {0x215, 3572, 0, ""}},
	        {"monster 1100/3",
	         egg_monster,
	         [](Egg_settings& s) {
		         // 1100 does not fit the ten bits below the frame (at most 1023), so the shape
		         // moves to data3 and data2 holds the frame alone.
		         s.monst_shape = 1100;
		         s.monst_frame = 3;
	         },
	         {0, 3, 1100, ""}},
	        {"monster 20/70",
	         egg_monster,
	         [](Egg_settings& s) {
		         // Here the shape would fit, but frame 70 is past the six bits that end at 63, so
		         // the wide form is used again.
		         s.monst_shape = 20;
		         s.monst_frame = 70;
	         },
	         {0, 70, 20, ""}},
	        {"jukebox",
	         egg_jukebox,
	         [](Egg_settings& s) {
		         // The continuous flag is bit 8, above the song: 0x100 + 42 = 0x12a.
		         s.juke_song = 42;
		         s.juke_cont = true;
	         },
	         {0x12a, -1, 0, ""}},
	        {"sound effect",
	         egg_soundsfx,
	         [](Egg_settings& s) { s.sfx_number = 200; },
	         {200, -1, 0, ""}},
	        {"speech", egg_voice, [](Egg_settings& s) { s.speech_number = 17; }, {17, -1, 0, ""}},
	        {"usecode name",
	         egg_usecode,
	         [](Egg_settings& s) {
		         // A name travels as the text and leaves data2 at 0; the quality goes into data1.
		         s.usecode_number  = "open_gate";
		         s.usecode_quality = 9;
	         },
	         {9, 0, 0, "open_gate"}},
	        {"usecode 0x650",
	         egg_usecode,
	         [](Egg_settings& s) { s.usecode_number = "0x650"; },
	         {0, 0x650, 0, ""}},
	        {"usecode 0",
	         egg_usecode,
	         [](Egg_settings& s) { s.usecode_number = "0x0"; },
	         {0, 0, 0, ""}},
	        {"usecode -1",
	         egg_usecode,
	         [](Egg_settings& s) { s.usecode_number = "0xffffffff"; },
	         {0, -1, 0, ""}},
	        {"missile",
	         egg_missile,
	         [](Egg_settings& s) {
		         // The shape is data1 by itself, and data2 is the delay above the direction: 10 <<
		         // 8 | 3 = 0xa03.
		         s.missile_shape = 554;
		         s.missile_dir   = 3;
		         s.missile_delay = 10;
	         },
	         {554, 0xa03, 0, ""}},
	        {"teleport to 0xa05, 0x310",
	         egg_teleport,
	         [](Egg_settings& s) {
		         // The high bytes of x and y are 10 and 3, giving 3 * 12 + 10 = 0x2e in data1,
		         // above a low byte of 0xff that stands for coordinates. Data2 joins the low
		         // bytes: 0x10 << 8 | 0x05.
		         s.teleport_x = 0xa05;
		         s.teleport_y = 0x310;
		         s.teleport_z = 4;
	         },
	         {0x2eff, 0x1005, 4, ""}},
	        {"teleport to egg 7",
	         egg_teleport,
	         [](Egg_settings& s) {
		         // The egg number takes the low byte where coordinates have 0xff, and data2 is -1.
		         s.teleport_coord  = false;
		         s.teleport_eggnum = 7;
	         },
	         {7, -1, 0, ""}},
	        {"weather",
	         egg_weather,
	         [](Egg_settings& s) {
		         // The length sits above the type: 30 << 8 | 2 = 0x1e02.
		         s.weather_type   = 2;
		         s.weather_length = 30;
	         },
	         {0x1e02, -1, 0, ""}},
	        {"path", egg_path, [](Egg_settings& s) { s.pathegg_num = 12; }, {12, -1, 0, ""}},
	        {"button", egg_button, [](Egg_settings& s) { s.btnegg_distance = 5; }, {5, -1, 0, ""}},
	        {"intermap map 2",
	         egg_intermap,
	         [](Egg_settings& s) {
		         // Same place as in the teleport case, but the low byte of data1 is the map
		         // number, 2, in place of 0xff.
		         s.intermap_x      = 0xa05;
		         s.intermap_y      = 0x310;
		         s.intermap_z      = 1;
		         s.intermap_mapnum = 2;
	         },
	         {0x2e02, 0x1005, 1, ""}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Egg_settings in;
		c.set(in);
		const Egg_data d = pack_egg_data(c.kind, in);
		EXPECT_EQ(d.data1, c.packed.data1);
		EXPECT_EQ(d.data2, c.packed.data2);
		EXPECT_EQ(d.data3, c.packed.data3);
		EXPECT_EQ(d.text, c.packed.text);

		// Starts from defaults, so a setting that unpacking misses shows up as a difference from
		// the input.
		Egg_settings out;
		ASSERT_TRUE(unpack_egg_data(c.kind, d, out));
		if (c.kind == egg_usecode && d.text.empty()) {
			// A number comes back as hexadecimal text.
			int n = 0;
			// Parsing compares the value and not the spelling: 0xffffffff has to come back as some
			// text that reads as -1.
			ASSERT_TRUE(parse_usecode_number(out.usecode_number, n));
			EXPECT_EQ(n, d.data2);
			EXPECT_EQ(out.usecode_quality, in.usecode_quality);
		} else {
			expect_page_equal(c.kind, in, out);
		}
	}
}

TEST(Eggpack, FieldsAreMaskedToTheirBits) {
	Egg_settings s;
	s.monst_count = 64 + 5; // Six bits: the schedule must not change.
	s.monst_align = 6;
	// 69 cut to six bits is 5, which gives 5 << 2 = 20, and alignment 6 cut to two bits is 2.
	EXPECT_EQ(pack_egg_data(egg_monster, s).data1, 20 + 2);
	s.juke_song = 0x1ff;
	// An uncut 0x1ff would set bit 8 and turn the song into a continuous one.
	EXPECT_EQ(pack_egg_data(egg_jukebox, s).data1, 0xff);

	// Values no spin should hold still pack without overflow.
	s.teleport_x = INT_MAX;
	s.teleport_y = INT_MAX;
	// Signed overflow is undefined behaviour in C++, so no result is expected here; the call just
	// has to run without it.
	static_cast<void>(pack_egg_data(egg_teleport, s));
	s.monst_shape    = INT_MIN;
	s.monst_schedule = INT_MIN;
	static_cast<void>(pack_egg_data(egg_monster, s));
}

TEST(Eggpack, UsecodeTexts) {
	// Blank text counts as the number 0. Hexadecimal goes up to 32 bits and wraps to a signed
	// value, so 0xffffffff is -1, while 0x100000000 and 4294967296 are one too large and are
	// refused.
	const struct {
		const char* text;
		bool        number;
		int         value;
	} cases[] = {
	        {"", true, 0},
	        {"  ", true, 0},
	        {"0", true, 0},
	        {"0x1A0", true, 416},
	        {" 416 ", true, 416},
	        {"-1", true, -1},
	        {"0xffffffff", true, -1},
	        {"0x100000000", false, 0},
	        {"4294967296", false, 0},
	        {"abc", false, 0},
	        {"12abc", false, 0},
	        {"0x", false, 0},
	        {"0xg", false, 0},
	        {"-", false, 0},
	        {"-0x5", false, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		// A start value found in no case, so blank text has to write its 0 and cannot pass by
		// leaving the variable alone.
		int n = 12345;
		EXPECT_EQ(parse_usecode_number(c.text, n), c.number);
		if (c.number) {
			EXPECT_EQ(n, c.value);
		}
	}
}

TEST(Eggpack, UnknownKindsSetNothing) {
	Egg_settings s;
	s.juke_song = 9;
	// 0 and 12 are the neighbours of the known kinds, 1 to 11.
	EXPECT_FALSE(unpack_egg_data(0, Egg_data{1, 2, 3, "x"}, s));
	EXPECT_FALSE(unpack_egg_data(12, Egg_data{1, 2, 3, "x"}, s));
	EXPECT_EQ(s.juke_song, 9);
	// Packing has no way to refuse, so an unknown kind gives zeros, even for data2, which several
	// known kinds set to -1.
	const Egg_data d = pack_egg_data(12, s);
	EXPECT_EQ(d.data1, 0);
	EXPECT_EQ(d.data2, 0);
	EXPECT_EQ(d.data3, 0);
}
