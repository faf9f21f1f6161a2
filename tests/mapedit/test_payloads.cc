// The payload codecs as tables of bytes: every layout encoded, decoded
// back, cut short, and held to the frame's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mapedit/payloads.h"
#include "tests/support/testsupport.h"

namespace {
	using Bytes = std::vector<std::uint8_t>;

	// Copies the written part out of the encoder's buffer, so one buffer can serve many cases. The
	// buffer comes by reference and the length is computed before the body runs, so an encode call
	// written as the second argument has already filled it. A refused encode gives -1 and so empty
	// Bytes, which match no expected layout.
	Bytes encoded(const Payload_buffer& buf, int length) {
		return length < 0 ? Bytes() : Bytes(buf.begin(), buf.begin() + length);
	}

	// Integers travel low byte first: h in 8 bytes, then x, y, z, shape, frame and quality in 4
	// each, the name's length in 4, and the name without a NUL. That is 8 + 24 + 4 + 3 = 39 bytes.
	// A container payload begins with the same layout, so its cases append to this string.
	const std::string object_box = "08 07 06 05 04 03 02 01  64 00 00 00  C8 00 00 00  03 00 00 00"
	                               "96 00 00 00  02 00 00 00  07 00 00 00  03 00 00 00  42 6F 78";

	// Twelve different values, so that a skipped, repeated or swapped property shows up in a
	// comparison.
	const int npc_properties[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

	// A decoder over bytes, for the table of well-formed and damaged payloads.
	using Decoder = std::function<bool(const std::uint8_t*, int)>;

	// This wrapper and the ones below drop the decoded fields and keep the verdict, so that
	// readers with different parameter lists fit the one Decoder signature.
	bool decode_object(const std::uint8_t* d, int n) {
		std::uint64_t h;
		int           x, y, z, shape, frame, quality;
		std::string   name;
		return read_object_message(d, n, h, x, y, z, shape, frame, quality, name);
	}
	bool decode_container(const std::uint8_t* d, int n) {
		std::uint64_t h;
		int           x, y, z, shape, frame, quality, resistance;
		bool          invisible, take;
		std::string   name;
		return read_container_message(d, n, h, x, y, z, shape, frame, quality, name, resistance,
		                              invisible, take);
	}
	bool decode_barge(const std::uint8_t* d, int n) {
		std::uint64_t h;
		int           x, y, z, shape, frame, xt, yt, dir;
		return read_barge_message(d, n, h, x, y, z, shape, frame, xt, yt, dir);
	}
	bool decode_egg(const std::uint8_t* d, int n) {
		std::uint64_t h;
		int           x, y, z, shape, frame, kind, crit, prob, dist, d1, d2, d3;
		bool          noct, once, hatched, reset;
		std::string   text;
		return read_egg_message(d, n, h, x, y, z, shape, frame, kind, crit, prob, dist, noct, once,
		                        hatched, reset, d1, d2, d3, text);
	}
	// The schedules come from the caller, unlike the other outputs, so that a test can look at
	// what a refused payload leaves in them. decode_npc_only hides them again for the tables.
	bool decode_npc(const std::uint8_t* d, int n, std::vector<Npc_schedule>& schedules) {
		std::uint64_t h;
		int           x, y, z, shape, frame, face, usecode, props[12];
		std::string   name, uname;
		std::int16_t  num, ident, attack, align;
		std::uint32_t of, xf, tf;
		return read_npc_message(d, n, h, x, y, z, shape, frame, face, name, num, ident, usecode,
		                        uname, props, attack, align, of, xf, tf, schedules);
	}
	bool decode_npc_only(const std::uint8_t* d, int n) {
		std::vector<Npc_schedule> s;
		return decode_npc(d, n, s);
	}
	bool decode_info(const std::uint8_t* d, int n) {
		int  version, lift, hide, mode;
		bool editing, grid, modified;
		return read_info_message(d, n, version, lift, hide, editing, grid, modified, mode);
	}

	// An NPC payload with the given text lengths and schedule records.
	Bytes npc_payload(std::size_t name, std::size_t uname, std::int16_t count,
	                  std::size_t records) {
		// Encodes a consistent payload first and overwrites only its count afterwards, so the
		// count can claim more or fewer records than really follow.
		std::vector<Npc_schedule> s(records);
		Payload_buffer            buf;
		const int len = encode_npc_message(buf, 1, 0, 0, 0, 0, 0, 0, std::string(name, 'n'), 0, 0,
		                                   0, std::string(uname, 'u'), npc_properties, 0, 0, 0, 0,
		                                   0, static_cast<std::int16_t>(records), s.data());
		Bytes     out = encoded(buf, len);
		// The count sits just before the records.
		const std::size_t at = out.size() - records * npc_schedule_size - 2;
		// For npc_payload(1, 1, 3, 2) the size is 114 + 2 + 2 * 16 = 148, so at is 148 - 32 - 2 =
		// 114. The low byte goes first, and -1 becomes FF FF. The arguments must fit the frame,
		// because a refused encode would leave no bytes to patch.
		out[at]              = static_cast<std::uint8_t>(count & 0xff);
		out[at + 1]          = static_cast<std::uint8_t>((count >> 8) & 0xff);
		return out;
	}
} // namespace

// Holds the encoders to bytes written out by hand. A change made to an encoder and its decoder
// alike would survive a round trip, but not this comparison.
TEST(Payloads, EveryLayoutEncodesToItsBytes) {
	// One buffer is enough: the elements of a braced list are evaluated left to right, and each
	// case copies its bytes before the next encode overwrites them.
	Payload_buffer     b;
	const Npc_schedule schedule{3, 11, 100, 200, 0};
	struct Case {
		const char* what;
		Bytes       got;
		std::string expected;
	};
	// The uneven values each show a rule. The container's 0x1234 is cut to its low byte 34. The
	// barge's -1 travels as FF FF FF FF, and its 961 = 3 * 256 + 193 as C1 03 00 00. The egg's
	// five characters stop at the NUL, so the length says 2. In the npc, num and ident take 2
	// bytes but usecode takes 4, and one schedule takes 2 + 2 + 4 + 4 + 4 = 16.
	const Case cases[] = {
	        {"object",
	         encoded(b, encode_object_message(b, 0x0102030405060708ull, 100, 200, 3, 150, 2, 7,
	                                          "Box")),
	         object_box},
	        {"container",
	         encoded(b, encode_container_message(b, 0x0102030405060708ull, 100, 200, 3, 150, 2, 7,
	                                             "Box", 0x1234, true, false)),
	         object_box + "34 01 00"},
	        {"barge", encoded(b, encode_barge_message(b, 1, 10, -1, 2, 961, 0, 8, 4, 3)),
	         "01 00 00 00 00 00 00 00  0A 00 00 00  FF FF FF FF  02 00 00 00  C1 03 00 00"
	         "00 00 00 00  08 00 00 00  04 00 00 00  03 00 00 00"},
	        {"egg, text sent up to its NUL",
	         encoded(b, encode_egg_message(b, 2, 5, 6, 7, 275, 1, 3, 2, 50, 10, true, false, true,
	                                       false, -2, 0x100, 0, std::string("ab\0cd", 5))),
	         "02 00 00 00 00 00 00 00  05 00 00 00  06 00 00 00  07 00 00 00  13 01 00 00"
	         "01 00 00 00  03 00 00 00  02 00 00 00  32 00 00 00  0A 00 00 00  01 00 01 00"
	         "FE FF FF FF  00 01 00 00  00 00 00 00  02 00 00 00  61 62"},
	        {"npc",
	         encoded(b,
	                 encode_npc_message(b, 3, 1, 2, 0, 400, 0, 5, "Al", 12, -1, 0x400, "f",
	                                    npc_properties, 2, 1, 0x80000001u, 0, 0x10, 1, &schedule)),
	         "03 00 00 00 00 00 00 00  01 00 00 00  02 00 00 00  00 00 00 00  90 01 00 00"
	         "00 00 00 00  05 00 00 00  02 00 00 00  41 6C  0C 00  FF FF  00 04 00 00"
	         "01 00 00 00  66"
	         "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"
	         "06 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00 0A 00 00 00 0B 00 00 00"
	         "02 00  01 00  01 00 00 80  00 00 00 00  10 00 00 00  01 00"
	         "03 00 0B 00 64 00 00 00 C8 00 00 00 00 00 00 00"},
	        {"npc without schedules",
	         encoded(b, encode_npc_message(b, 0, 0, 0, 0, 0, 0, 0, "", 0, 0, 0, "", npc_properties,
	                                       0, 0, 0, 0, 0, 0, nullptr)),
	         "00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
	         "00 00 00 00  00 00 00 00  00 00 00 00  00 00  00 00  00 00 00 00  00 00 00 00"
	         "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"
	         "06 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00 0A 00 00 00 0B 00 00 00"
	         "00 00  00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00"},
	        {"info", encoded(b, encode_info_message(b, 0, 4, 16, true, false, true, 2)),
	         "00 00 00 00  04 00 00 00  10 00 00 00  01 00 01  02 00 00 00"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.got, hex(c.expected)) << c.what;
	}
	EXPECT_EQ(hex(object_box).size(), 39u);
	// Index 5 is the npc without schedules, so a case inserted before it must move this index. Its
	// fixed part is 32 bytes for h and six integers, 4 for the first length, 8 for num, ident and
	// usecode, 4 for the second length, 48 of properties, 4 for attack and align, 12 of flags and
	// 2 for the count: 114.
	EXPECT_EQ(cases[5].got.size(), 114u);
}

TEST(Payloads, DecodersGiveBackEveryField) {
	// Starts from literal bytes rather than from the encoder. Resistance has only one byte here,
	// so 34 comes back as 0x34.
	const Bytes   obj = hex(object_box + "34 01 00");
	std::uint64_t h;
	int           x, y, z, shape, frame, quality, resistance;
	bool          invisible, take;
	std::string   name;
	ASSERT_TRUE(read_container_message(obj.data(), static_cast<int>(obj.size()), h, x, y, z, shape,
	                                   frame, quality, name, resistance, invisible, take));
	EXPECT_EQ(h, 0x0102030405060708ull);
	// The seven values all differ, so two fields read in the wrong order cannot cancel out. The
	// egg and npc checks below compare whole lists in the same way.
	EXPECT_EQ(std::vector<int>({x, y, z, shape, frame, quality, resistance}),
	          std::vector<int>({100, 200, 3, 150, 2, 7, 0x34}));
	EXPECT_EQ(name, "Box");
	EXPECT_TRUE(invisible);
	EXPECT_FALSE(take);

	// Flag bytes other than 1 read as true.
	Payload_buffer b;
	Bytes egg = encoded(b, encode_egg_message(b, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, false, false, false,
	                                          false, -1, -2, -3, "usecode_fn"));
	// Offset 44 holds noct: 8 bytes of h plus nine 4-byte integers. The encoder writes only 0 or 1
	// for a flag, so the unusual value has to be patched in.
	egg[44]   = 0x80;
	int  kind, crit, prob, dist, d1, d2, d3;
	bool noct, once, hatched, reset;
	ASSERT_TRUE(read_egg_message(egg.data(), static_cast<int>(egg.size()), h, x, y, z, shape, frame,
	                             kind, crit, prob, dist, noct, once, hatched, reset, d1, d2, d3,
	                             name));
	EXPECT_EQ(std::vector<int>({x, y, z, shape, frame, kind, crit, prob, dist, d1, d2, d3}),
	          std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3}));
	EXPECT_EQ(std::vector<bool>({noct, once, hatched, reset}),
	          std::vector<bool>({true, false, false, false}));
	EXPECT_EQ(name, "usecode_fn");

	// Values at the edge of the record's fields: 65535 comes back only if the second field is read
	// as 16 unsigned bits, while 1 << 20 and its negative need more than 16 bits and a sign.
	const Npc_schedule sched[2] = {{7, 3, -5, 6, 1}, {0, 65535, 1 << 20, -(1 << 20), 15}};
	// An h with all bits set and 0xdeadbeef, whose top bit is set, would show a sign extension or
	// a narrowing, and the negative coordinates would show a lost sign.
	Bytes npc = encoded(b, encode_npc_message(b, ~0ull, -1, -2, 4, 721, 3, 9, "Iolo", 1, 2, -7,
	                                          "Func0401", npc_properties, -3, 4, 0xdeadbeef, 1, 2,
	                                          2, sched));
	int   face, usecode, props[12];
	std::string               uname;
	std::int16_t              num, ident, attack, align;
	std::uint32_t             of, xf, tf;
	std::vector<Npc_schedule> schedules;
	ASSERT_TRUE(read_npc_message(npc.data(), static_cast<int>(npc.size()), h, x, y, z, shape, frame,
	                             face, name, num, ident, usecode, uname, props, attack, align, of,
	                             xf, tf, schedules));
	EXPECT_EQ(h, ~0ull);
	EXPECT_EQ(std::vector<int>({x, y, z, shape, frame, face, num, ident, usecode, attack, align}),
	          std::vector<int>({-1, -2, 4, 721, 3, 9, 1, 2, -7, -3, 4}));
	EXPECT_EQ(name + "/" + uname, "Iolo/Func0401");
	EXPECT_EQ(std::vector<int>(props, props + 12),
	          std::vector<int>(npc_properties, npc_properties + 12));
	EXPECT_EQ(std::vector<std::uint32_t>({of, xf, tf}),
	          std::vector<std::uint32_t>({0xdeadbeef, 1, 2}));
	EXPECT_EQ(schedules, std::vector<Npc_schedule>(sched, sched + 2));
}

// Pairs accepted payloads with near misses, often a single byte away, so that each size check is
// held from both sides.
TEST(Payloads, DecodersRefuseDamagedPayloads) {
	Payload_buffer b;
	// A barge has neither text nor records, so 8 + 8 * 4 = 40 is the one size its decoder accepts;
	// 39 and 41 are both refused.
	const Bytes    barge40 = encoded(b, encode_barge_message(b, 1, 2, 3, 4, 5, 6, 7, 8, 9));
	Bytes          barge41 = barge40;
	barge41.push_back(0);
	// 32 zero bytes stand for h and the six integers, then comes a length of 0xFFFFFFFF with a
	// single byte behind it. The length has to be compared with the bytes left: taken as a signed
	// -1, or added to the cursor, it could slip past a bounds check.
	Bytes obj_huge_name  = hex("00000000 00000000 00000000 00000000 00000000 00000000 00000000"
	                            "00000000 FFFFFFFF 41");
	Bytes egg_short_text = encoded(b, encode_egg_message(b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false,
	                                                     false, false, false, 0, 0, 0, "abc"));
	// The length still says 3 while only two bytes of text remain.
	egg_short_text.pop_back();
	struct Case {
		const char* what;
		Decoder     decode;
		Bytes       payload;
		bool        well_formed;
	};
	// Zero bytes make a complete payload wherever lengths and counts are 0: 36 for an object, 39
	// for a container, 64 for an egg. A 37th object byte belongs to no field and is refused. A
	// count of 32767 asks for 32767 * 16 = 524272 bytes where the payload has already ended.
	const Case cases[] = {
	        {"object, empty name, 36 bytes", decode_object, Bytes(36, 0), true},
	        {"object, name length 0, 37 bytes", decode_object, Bytes(37, 0), false},
	        {"object, 35 bytes", decode_object, Bytes(35, 0), false},
	        {"object, name length past the end", decode_object, obj_huge_name, false},
	        {"container, 39 bytes", decode_container, Bytes(39, 0), true},
	        {"container, 38 bytes", decode_container, Bytes(38, 0), false},
	        {"barge, 40 bytes", decode_barge, barge40, true},
	        {"barge, 39 bytes", decode_barge, Bytes(barge40.begin(), barge40.end() - 1), false},
	        {"barge, 41 bytes", decode_barge, barge41, false},
	        {"egg, 64 bytes", decode_egg, Bytes(64, 0), true},
	        {"egg, text one byte short", decode_egg, egg_short_text, false},
	        {"npc, no schedules", decode_npc_only, npc_payload(3, 4, 0, 0), true},
	        {"npc, two schedules", decode_npc_only, npc_payload(0, 0, 2, 2), true},
	        {"npc, count past the payload", decode_npc_only, npc_payload(1, 1, 3, 2), false},
	        {"npc, count 32767", decode_npc_only, npc_payload(1, 1, 32767, 0), false},
	        {"npc, negative count", decode_npc_only, npc_payload(0, 0, -1, 0), false},
	        {"npc, a byte after the schedules", decode_npc_only,
	         [] {
		         Bytes p = npc_payload(0, 0, 1, 1);
		         p.push_back(0);
		         return p;
	         }(),
	         false},
	        {"info, 19 bytes", decode_info, Bytes(19, 0), true},
	        {"info, 18 bytes", decode_info, Bytes(18, 0), false},
	        {"info, 20 bytes", decode_info, Bytes(20, 0), false},
	};
	for (const Case& c : cases) {
		// A copy of exactly the payload's size lets the sanitizers catch a read
		// beyond it.
		Bytes copy(c.payload);
		EXPECT_EQ(c.decode(copy.data(), static_cast<int>(copy.size())), c.well_formed) << c.what;
	}
	// Begins with five entries, so an empty vector afterwards proves two things: the refused
	// decode dropped the old content, and it kept neither of the two records that were really
	// there.
	std::vector<Npc_schedule> schedules(5);
	const Bytes               past = npc_payload(1, 1, 3, 2);
	EXPECT_FALSE(decode_npc(past.data(), static_cast<int>(past.size()), schedules));
	EXPECT_TRUE(schedules.empty());
}

// Cuts each payload at every length, which puts the end inside each field in turn, including the
// lengths, the texts and the schedule records.
TEST(Payloads, EveryPrefixOfAWellFormedPayloadFails) {
	Payload_buffer     b;
	const Npc_schedule s[2] = {};
	const struct {
		const char* what;
		Decoder     decode;
		Bytes       payload;
	} cases[] = {
	        {"object", decode_object,
	         encoded(b, encode_object_message(b, 1, 2, 3, 4, 5, 6, 7, "Chest"))},
	        {"container", decode_container,
	         encoded(b, encode_container_message(b, 1, 2, 3, 4, 5, 6, 7, "Bag", 9, true, true))},
	        {"barge", decode_barge, encoded(b, encode_barge_message(b, 1, 2, 3, 4, 5, 6, 7, 8, 9))},
	        {"egg", decode_egg,
	         encoded(b, encode_egg_message(b, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, true, true, true, true,
	                                       1, 2, 3, "egg text"))},
	        {"npc", decode_npc_only,
	         encoded(b, encode_npc_message(b, 1, 2, 3, 4, 5, 6, 7, "Dupre", 1, 2, 3, "Func",
	                                       npc_properties, 1, 2, 3, 4, 5, 2, s))},
	        {"info", decode_info, encoded(b, encode_info_message(b, 0, 1, 2, true, true, true, 3))},
	};
	for (const auto& c : cases) {
		// The whole payload must decode first. If it were malformed to begin with, all its
		// prefixes would fail too and prove nothing.
		ASSERT_TRUE(c.decode(c.payload.data(), static_cast<int>(c.payload.size()))) << c.what;
		// Starts at 0, so the decoders also meet a payload without any bytes, for which data() may
		// be null.
		for (std::size_t n = 0; n < c.payload.size(); n++) {
			Bytes cut(c.payload.begin(), c.payload.begin() + static_cast<long>(n));
			EXPECT_FALSE(c.decode(cut.data(), static_cast<int>(n))) << c.what << " cut at " << n;
		}
	}
}

TEST(Payloads, StateReplyFieldsAndEditModeAtOddOffset) {
	// Three 4-byte integers and three flag bytes put mode at offset 15, which is not a multiple of
	// 4, so the decoder cannot count on aligned integers.
	Bytes state = hex("00000000 05000000 0A000000 00 01 00 02000000");
	int   version, lift, hide, mode;
	bool  editing, grid, modified;
	ASSERT_TRUE(read_info_message(state.data(), 19, version, lift, hide, editing, grid, modified,
	                              mode));
	EXPECT_EQ(std::vector<int>({version, lift, hide, mode}), std::vector<int>({0, 5, 10, 2}));
	EXPECT_EQ(std::vector<bool>({editing, grid, modified}),
	          std::vector<bool>({false, true, false}));

	// A short reply fills nothing; a long one is refused though readable.
	mode = 99;
	EXPECT_FALSE(read_info_message(state.data(), 18, version, lift, hide, editing, grid, modified,
	                               mode));
	EXPECT_EQ(mode, 99);
	state.push_back(0);
	EXPECT_FALSE(read_info_message(state.data(), 20, version, lift, hide, editing, grid, modified,
	                               mode));
	// Only the refused 20-byte call can have replaced the 99. The outputs may therefore change
	// even when the result is false, and a caller has to go by the result.
	EXPECT_EQ(mode, 2);
}

// Checks the limit from both sides: the longest content fills the frame exactly, and one byte more
// gives -1 with the buffer untouched.
TEST(Payloads, EncodersRefuseWhatExceedsTheFrame) {
	struct Case {
		const char*                                      what;
		// The frame's limit less the layout's fixed bytes: 782 + 36, 779 + 39, 754 + 64 and 704 +
		// 114 all come to 818. A field added to a layout lowers its number here by the field's
		// size.
		std::size_t                                      longest;
		std::function<int(Payload_buffer&, std::size_t)> encode;
	};
	const Case cases[] = {
	        {"object name", 782,
	         [](Payload_buffer& b, std::size_t n) {
		         return encode_object_message(b, 0, 0, 0, 0, 0, 0, 0, std::string(n, 'x'));
	         }},
	        {"container name", 779,
	         [](Payload_buffer& b, std::size_t n) {
		         return encode_container_message(b, 0, 0, 0, 0, 0, 0, 0, std::string(n, 'x'), 0,
		                                         false, false);
	         }},
	        {"egg text", 754,
	         [](Payload_buffer& b, std::size_t n) {
		         return encode_egg_message(b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false,
		                                   false, 0, 0, 0, std::string(n, 'x'));
	         }},
	        {"npc names and schedules", 704,
	         [](Payload_buffer& b, std::size_t n) {
		         // 16 per schedule, the rest split between the two names.
		         const std::size_t         count = n / 64;
		         // For n = 704 there are 11 schedules in 176 bytes, and the remaining 528 split
		         // into names of 264 each. For 705 the count stays 11 and the second name grows to
		         // 265, so the refusal comes from one byte of text.
		         std::vector<Npc_schedule> s(count);
		         const std::size_t         rest = n - 16 * count;
		         return encode_npc_message(b, 0, 0, 0, 0, 0, 0, 0, std::string(rest / 2, 'n'), 0, 0,
		                                   0, std::string(rest - rest / 2, 'u'), npc_properties, 0,
		                                   0, 0, 0, 0, static_cast<std::int16_t>(count), s.data());
	         }},
	};
	for (const Case& c : cases) {
		Payload_buffer b;
		b.fill(0xAA);
		EXPECT_EQ(c.encode(b, c.longest), server_max_payload) << c.what;
		b.fill(0xAA);
		EXPECT_EQ(c.encode(b, c.longest + 1), -1) << c.what;
		// The count equals the limit only if every byte still holds the fill value. An encoder
		// must therefore work out the whole length before it writes its first byte.
		EXPECT_EQ(std::count(b.begin(), b.end(), 0xAA), server_max_payload)
		        << c.what << ": written before the refusal";
	}
	// A long text whose NUL comes early travels, and fits.
	Payload_buffer b;
	// The string holds 2004 characters, but its length is taken up to the NUL: 36 + 3 = 39.
	// Measuring the whole string would refuse it.
	EXPECT_EQ(encode_object_message(b, 0, 0, 0, 0, 0, 0, 0,
	                                std::string(3, 'x') + '\0' + std::string(2000, 'y')),
	          39);
	// A schedule count that overflows the payload is refused before writing.
	std::vector<Npc_schedule> many(100);
	// With both names empty, the records alone break the limit: 114 + 100 * 16 = 1714 bytes
	// against 818.
	EXPECT_EQ(encode_npc_message(b, 0, 0, 0, 0, 0, 0, 0, "", 0, 0, 0, "", npc_properties, 0, 0, 0,
	                             0, 0, 100, many.data()),
	          -1);
}

// put_string and get_string move the cursor they are given past what they wrote or read, so calls
// in a row walk through one buffer.
TEST(Payloads, LengthPrefixedStrings) {
	std::uint8_t  buf[16] = {};
	std::uint8_t* out     = buf;
	put_string(out, "abc");
	EXPECT_EQ(out - buf, 7);
	EXPECT_EQ(Bytes(buf, buf + 7), hex("03 00 00 00 61 62 63"));
	put_string(out, std::string("d\0e", 3)); // Up to its NUL.
	// The second string adds 4 bytes of length and one character: 7 + 5 = 12. The NUL and the e
	// behind it are not written.
	EXPECT_EQ(out - buf, 12);

	const std::uint8_t* in = buf;
	std::string         s;
	ASSERT_TRUE(get_string(in, buf + 12, s));
	EXPECT_EQ(s, "abc");
	EXPECT_EQ(in - buf, 7);
	ASSERT_TRUE(get_string(in, buf + 12, s));
	EXPECT_EQ(s, "d");
	EXPECT_EQ(in, buf + 12);

	// A length running past the buffer's end fails and moves nothing.
	struct Case {
		const char* what;
		Bytes       bytes;
	};
	for (const Case& c : {Case{"one byte short", hex("03 00 00 00 61 62")},
	                      Case{"huge length", hex("FF FF FF FF 61")},
	                      Case{"no room for the length", hex("01 00 00")}, Case{"empty", {}}}) {
		const Bytes         copy(c.bytes);
		const std::uint8_t* cursor = copy.data();
		// Both the cursor and the string carry known values into the call. In the first two cases
		// the length itself is readable, so the cursor may move only once the text is known to
		// fit.
		s                          = "kept";
		EXPECT_FALSE(get_string(cursor, copy.data() + copy.size(), s)) << c.what;
		EXPECT_EQ(cursor, copy.data()) << c.what;
		EXPECT_EQ(s, "kept") << c.what;
	}
}

TEST(Payloads, SelectionStatusAndAudioText) {
	struct Status {
		Bytes payload;
		bool  selection, clipboard;
	};
	// A missing byte reads as false, any value other than 0 as true, and bytes after the second
	// are ignored. Even the empty payload sets both outputs.
	for (const Status& c : {Status{{}, false, false}, Status{{1}, true, false},
	                        Status{{0, 1}, false, true}, Status{{2, 3, 9}, true, true}}) {
		const Bytes copy(c.payload);
		// Starts each output at the opposite of the expected value, so a call that left one alone
		// would fail.
		bool        sel = !c.selection, clip = !c.clipboard;
		read_select_status(copy.data(), static_cast<int>(copy.size()), sel, clip);
		EXPECT_EQ(sel, c.selection) << copy.size();
		EXPECT_EQ(clip, c.clipboard) << copy.size();
	}

	struct Audio {
		Bytes       payload;
		bool        shown;
		std::string text;
	};
	// The text is shown only when the first byte is 0 and at least one byte follows. It runs from
	// the second byte to the first NUL or to the payload's end. So 00 00 shows an empty text,
	// while 00 alone shows nothing.
	for (const Audio& c : {Audio{hex("00 48 69 00"), true, "Hi"},
	                       Audio{hex("00 48 69"), true, "Hi"}, Audio{hex("00 48 00 69"), true, "H"},
	                       Audio{hex("00 00"), true, ""}, Audio{hex("01 48 69 00"), false, ""},
	                       Audio{hex("00"), false, ""}, Audio{{}, false, ""}}) {
		const Bytes copy(c.payload);
		std::string text;
		EXPECT_EQ(read_play_audio_text(copy.data(), static_cast<int>(copy.size()), text), c.shown);
		EXPECT_EQ(text, c.text);
	}
}

TEST(Payloads, ViewPositionIsFiveValuesAndReportsNeedFour) {
	// Five values of -1 in 4 bytes each give 20 bytes of FF.
	const View_pos_payload ask = encode_view_pos_message(-1, -1, -1, -1, -1);
	EXPECT_EQ(Bytes(ask.begin(), ask.end()), Bytes(20, 0xFF));
	// The fifth argument is left out and travels as -1. 3040 is 0x0BE0, hence E0 0B 00 00.
	const View_pos_payload view = encode_view_pos_message(3040, 48, 40, 25);
	EXPECT_EQ(Bytes(view.begin(), view.end()),
	          hex("E0 0B 00 00 30 00 00 00 28 00 00 00 19 00 00 00 FF FF FF FF"));
	int x = 7, y = 7, w = 7, h = 7;
	// 15 bytes are one short of four integers, so the call is refused before x is written. 16 are
	// enough below, although the encoder sends 20.
	EXPECT_FALSE(read_view_pos_message(view.data(), 15, x, y, w, h));
	EXPECT_EQ(x, 7);
	ASSERT_TRUE(read_view_pos_message(view.data(), 16, x, y, w, h));
	EXPECT_EQ(x, 3040);
	EXPECT_EQ(y, 48);
	EXPECT_EQ(w, 40);
	EXPECT_EQ(h, 25);
	// A null pointer is refused even when the length claims a full payload.
	EXPECT_FALSE(read_view_pos_message(nullptr, 20, x, y, w, h));
}
