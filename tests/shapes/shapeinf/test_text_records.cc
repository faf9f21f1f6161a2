// Text lines of the part records and list elements: read, written back,
// deletion and neutral forms.
#include "shapes/shapeinf/shapeinf.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {
	constexpr Zorel_Game black_gate = BLACK_GATE;

	// Reads the values of a line (after the shape number) into a fresh record.
	template <typename T> T parse(const std::string& values, int version = 7, unsigned flags = 0) {
		std::istringstream in(values);
		// The record is built with the given flags and then read, so values missing from the line
		// show what read itself supplies.
		T                  rec(flags);
		EXPECT_TRUE(rec.read(in, version, black_gate)) << values;
		return rec;
	}

	// The written line begins with a colon and the shape number and ends with a newline, whereas
	// parse expects the values alone.
	template <typename T> std::string line_of(const T& rec, int shapenum) {
		std::ostringstream out;
		rec.write(out, shapenum, black_gate);
		return out.str();
	}

	// Reads and writes back: the written line for shape 100.
	template <typename T> std::string round_trip(const std::string& values, int version = 7) {
		// Values that read back unchanged show that both directions agree; where they differ, the
		// record has normalised them.
		return line_of(parse<T>(values, version), 100);
	}
	// The same for version 7 files, as a plain function of the values.
	template <typename T> std::string trip(const std::string& values) {
		// std::function calls its target with just the values. A default argument is not part of a
		// function's type, so round_trip itself would not fit the table below.
		return round_trip<T>(values);
	}
} // namespace

TEST(TextRecords, LinesReadAndWrittenBack) {
	struct Case {
		const char*                                    what;
		// Each case names the record type here, so that one loop can run different types.
		std::function<std::string(const std::string&)> trip;
		// Some numbers are cut down on reading: 300 effective hit points become 44 (300 - 256),
		// light frame 65535 becomes -1, and a negative content shape becomes -1. For sound
		// effects, a chance of 0 or 101 becomes 100.
		const char*                                    values;
		// Trailing values that say nothing are left out: an explosion sound of 255 disappears, and
		// so does a final -1 of a sound effect. A paperdoll's frames end at the first -1, so the 7
		// behind it is not written.
		const char*                                    written;
	} cases[] = {
	        {"animation type 1", trip<Animation_info>, "1/8", ":100/1/8\n"},
	        {"animation type 2", trip<Animation_info>, "2/8", ":100/2/8/0/0\n"},
	        {"animation type 3", trip<Animation_info>, "3/8/2/-1/20/4", ":100/3/8/2/-1/20/4\n"},
	        {"sfx defaults", trip<SFX_info>, "41", ":100/41/100/1/0/-1/100\n"},
	        {"sfx limits", trip<SFX_info>, "41/0/0/1/7/50/3", ":100/41/100/1/1/7/50/3\n"},
	        {"sfx chance", trip<SFX_info>, "41/101/5/0/-1/80/-1", ":100/41/100/5/0/-1/80\n"},
	        {"explosion 255", trip<Explosion_info>, "17/255", ":100/17\n"},
	        {"explosion", trip<Explosion_info>, "17/9", ":100/17/9\n"},
	        {"explosion short", trip<Explosion_info>, "17", ":100/17\n"},
	        {"body", trip<Body_info>, "400/3", ":100/400/3\n"},
	        {"body short", trip<Body_info>, "", ":100/0/0\n"},
	        {"npc paperdoll", trip<Paperdoll_npc>, "1/0/123/1/456/2/3/789/4/5/6",
	         ":100/1/0/123/1/456/2/3/789/4/5/6\n"},
	        {"effective hps", trip<Effective_hp_info>, "3/-1/300", ":100/3/-1/44\n"},
	        {"light", trip<Light_info>, "65535/7", ":100/-1/7\n"},
	        {"warmth", trip<Warmth_info>, "256/9", ":100/0/9\n"},
	        {"content any", trip<Content_rules>, "-7/1", ":100/-1/1\n"},
	        {"content", trip<Content_rules>, "412/0", ":100/412/0\n"},
	        {"frame name type 0", trip<Frame_name_info>, "2/1/0/17/99", ":100/2/1/0/17\n"},
	        {"frame name type 2", trip<Frame_name_info>, "2/1/2/17/5", ":100/2/1/2/17/5\n"},
	        {"frame name type 1 short", trip<Frame_name_info>, "2/1/1/17", ":100/2/1/1/17/-255\n"},
	        {"frame name none", trip<Frame_name_info>, "2/1/-1/4/5", ":100/2/1/-1\n"},
	        {"usecode number", trip<Frame_usecode_info>, "4/-1/0/1234", ":100/4/-1/0/1234\n"},
	        {"usecode name", trip<Frame_usecode_info>, "0/-1/1/my_func/", ":100/0/-1/1/my_func\n"},
	        {"usecode missing", trip<Frame_usecode_info>, "0/-1/0", ":100/0/-1/0/-1\n"},
	        {"paperdoll", trip<Paperdoll_item>, "-1/1/0/2/1/876/4/5/-1/7",
	         ":100/-1/1/0/2/1/876/4/5\n"},
	        {"paperdoll no frames", trip<Paperdoll_item>, "3/0/6/0/0/876/-1",
	         ":100/3/0/6/0/0/876\n"},
	        {"paperdoll short", trip<Paperdoll_item>, "3/0/6/0/0/876", ":100/3/0/6/0/0/876/0\n"},
	        {"paperdoll any frame", trip<Paperdoll_item>, "-5/0/3/1/0/876/2",
	         ":100/-1/0/3/1/0/876/2\n"},
	        {"paperdoll deletion", trip<Paperdoll_item>, "5/1/3/-255/1/876/2", ":100/5/1/3/-255\n"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.trip(c.values), c.written) << c.what;
	}
}

TEST(TextRecords, AnimationFields) {
	const auto one = parse<Animation_info>("1/8");
	EXPECT_EQ(one.type, 1);
	EXPECT_EQ(one.frame_count, 8);
	// Type 1 has fixed values for what its line does not hold. Type 2 takes the missing values as
	// 0, so its delay is 0 and not 1.
	EXPECT_EQ(one.frame_delay, 1);
	EXPECT_EQ(one.sfx_delay, 0);
	EXPECT_EQ(one.freeze_first_chance, 100);
	const auto two = parse<Animation_info>("2/8");
	EXPECT_EQ(two.frame_delay, 0);
	EXPECT_EQ(two.sfx_delay, 0);
	// Files before version 5 have no usable animation lines.
	std::istringstream in("1/8");
	Animation_info     old;
	// parse cannot be used here, because it expects the read to succeed.
	EXPECT_FALSE(old.read(in, 4, black_gate));
}

TEST(TextRecords, SfxVersionOneReadsOnlyTheSound) {
	const auto s = parse<SFX_info>("41/50/3/1", 1);
	EXPECT_EQ(s.sfx, 41);
	// The values after the sound are present but not read, and the fields are 0 here. A version 7
	// line with only the sound gives a chance of 100 and a range of 1 instead.
	EXPECT_EQ(s.chance, 0);
	EXPECT_EQ(s.range, 0);
	EXPECT_EQ(s.volume, 0);
	EXPECT_FALSE(s.random);
}

TEST(TextRecords, PartDeletionLines) {
	// -255 as the first value marks the deletion, and the rest of the line no longer matters. Only
	// this exact number does so: -254 below is an ordinary value.
	EXPECT_TRUE(parse<SFX_info>("-255/4").is_invalid());
	EXPECT_TRUE(parse<Animation_info>("-255").is_invalid());
	EXPECT_TRUE(parse<Explosion_info>("-255").is_invalid());
	EXPECT_TRUE(parse<Body_info>("-255").is_invalid());
	EXPECT_TRUE(parse<Paperdoll_npc>("-255/3").is_invalid());
	EXPECT_FALSE(parse<Body_info>("-254").is_invalid());

	// An invalid part is written as its deletion line, whatever its values.
	SFX_info s;
	s.sfx = 12;
	Animation_info a;
	a.type = 3;
	Explosion_info e;
	e.sprite = 4;
	Body_info b;
	b.body_shape = 400;
	Paperdoll_npc n;
	n.body_shape = 9;
	// The mark belongs to the common base class, so one loop can set it on all five types.
	for (Base_info* p : std::vector<Base_info*>{&s, &a, &e, &b, &n}) {
		p->set_invalid(true);
	}
	EXPECT_EQ(line_of(s, 300), ":300/-255\n");
	EXPECT_EQ(line_of(a, 300), ":300/-255\n");
	EXPECT_EQ(line_of(e, 300), ":300/-255\n");
	EXPECT_EQ(line_of(b, 300), ":300/-255\n");
	EXPECT_EQ(line_of(n, 300), ":300/-255\n");
}

TEST(TextRecords, InvalidElementsWriteNeutralValues) {
	// The record is taken by value, so that temporaries can be passed in and marked.
	auto invalid = [](auto rec) {
		rec.set_invalid(true);
		return line_of(rec, 7);
	};
	EXPECT_EQ(invalid(Effective_hp_info(2, -1, 30)), ":7/2/-1/0\n");
	EXPECT_EQ(invalid(Light_info(3, 9)), ":7/3/0\n");
	EXPECT_EQ(invalid(Warmth_info(3, 9)), ":7/3/0\n");
	// The neutral value is the one that gives the same result as having no element. For a content
	// rule that is 1, since a container without rules accepts anything.
	EXPECT_EQ(invalid(Content_rules(412, false)), ":7/412/1\n");
	EXPECT_EQ(invalid(Frame_name_info(1, 2, 0, 55, -1)), ":7/1/2/-255\n");
	EXPECT_EQ(invalid(Frame_usecode_info(1, 2, 0, "fn")), ":7/1/2/0/-1\n");
	std::string zeros;
	// The line holds one value for each of the 32 flag bits, so the last one ends with a newline
	// and not with a slash.
	for (int i = 0; i < 32; i++) {
		zeros += i == 31 ? "0\n" : "0/";
	}
	EXPECT_EQ(invalid(Frame_flags_info(1, 2, 0xffffffffu)), ":7/1/2/" + zeros);
	Paperdoll_item item;
	item.world_frame = 5;
	item.spot        = 3;
	item.type        = 2;
	item.shape       = 876;
	// Only the fields that identify the item are written before the -255; its type and shape are
	// left out.
	EXPECT_EQ(invalid(item), ":7/5/0/3/-255\n");
}

TEST(TextRecords, FrameNameNormalisesFrames) {
	// The low eight bits are kept, so 300 becomes 44, and 255 counts as -1. The quality is treated
	// alike: 70000 & 255 is 112.
	EXPECT_EQ(parse<Frame_name_info>("300/0/0/5").frame, 44);
	EXPECT_EQ(parse<Frame_name_info>("65535/0/0/5").frame, -1);
	EXPECT_EQ(parse<Frame_name_info>("-3/70000/0/5").quality, 112);
	// A negative type ends the line; it is no deletion mark.
	const auto none = parse<Frame_name_info>("3/-1/-255", 7, in_static_flag);
	EXPECT_EQ(none.type, -255);
	EXPECT_EQ(none.msgid, 0);
	EXPECT_EQ(none.othermsg, -255);
	// An invalid frame name is itself written with type -255. Read back, it is a valid element
	// without a name, so it can still hide a static one.
	EXPECT_FALSE(none.is_invalid());
	EXPECT_FALSE(none.is_edited());
}

TEST(TextRecords, PaperdollItemTypes) {
	struct Case {
		const char* values;
		// The third value is the spot and the fourth the type. Version 1 files number types
		// differently: at spot 0, types 7 and 2 both become 1 and 5 becomes 0. Version 7 keeps 7
		// there, but at spot 5 type 7 becomes 0 in both versions.
		int         version, type;
	} cases[] = {
	        {"0/0/0/7/0/1/2", 1, 1}, {"0/0/0/2/0/1/2", 1, 1}, {"0/0/3/3/0/1/2", 1, 2},
	        {"0/0/0/5/0/1/2", 1, 0}, {"0/0/5/7/0/1/2", 1, 0}, {"0/0/5/7/0/1/2", 7, 0},
	        {"0/0/0/7/0/1/2", 7, 7}, {"0/0/3/4/0/1/2", 7, 4},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(parse<Paperdoll_item>(c.values, c.version).type, c.type)
		        << c.values << " version " << c.version;
	}
	const auto del = parse<Paperdoll_item>("4/1/3/-255/1/876/2");
	EXPECT_TRUE(del.is_invalid());
	EXPECT_EQ(del.world_frame, 4);
	EXPECT_EQ(del.spot, 3);
	// The shape and frames after the -255 are not taken from the line; the fields keep their empty
	// values.
	EXPECT_EQ(del.shape, 0);
	EXPECT_EQ(del.frame[0], 0);
	EXPECT_EQ(del.frame[1], -1);
}

TEST(TextRecords, FrameFlags) {
	const auto five = parse<Frame_flags_info>("2/-1/1/0/1/1/0");
	EXPECT_EQ(five.quality, -1);
	// The values fill the bits from the lowest up: 1, 0, 1, 1, 0 sets bits 0, 2 and 3, which is
	// 0x0d.
	EXPECT_EQ(five.flags, 0x0du);
	// Before version 6 there is no quality: the second value is flag 0.
	const auto old = parse<Frame_flags_info>("2/1/0/1", 5);
	EXPECT_EQ(old.quality, -1);
	EXPECT_EQ(old.flags, 0x5u);
	// An unreadable value clears its flag and ends the list.
	EXPECT_EQ(parse<Frame_flags_info>("2/-1/1/x/1").flags, 0x1u);
	const auto all = parse<Frame_flags_info>(
	        "2/3/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/"
	        "1");
	EXPECT_EQ(all.flags, 0xffffffffu);
	// Dropping three characters removes the colon, the shape number 5 and the slash, which leaves
	// what parse expects. Bit 31 has to survive the trip too.
	EXPECT_EQ(parse<Frame_flags_info>(line_of(all, 5).substr(3)).flags, 0xffffffffu);
}

TEST(TextRecords, UsecodeSetRules) {
	Frame_usecode_info u(0, -1, 100, nullptr);
	u.set_usecode(100, nullptr);
	EXPECT_FALSE(u.is_edited());
	// A null name and an empty one count as the same, so neither is a change here.
	u.set_usecode(100, "");
	EXPECT_FALSE(u.is_edited());
	u.set_usecode(100, "fn");
	EXPECT_TRUE(u.is_edited());
	EXPECT_EQ(u.usecode_name, "fn");
	// The mark is cleared before each further step, because it would otherwise stay set and hide
	// whether the next call changed anything.
	u.set_edited(false);
	u.set_usecode(100, "fn");
	EXPECT_FALSE(u.is_edited());
	u.set_usecode(100, nullptr);
	EXPECT_TRUE(u.is_edited());
	// Passing null removes an existing name, and that does count as an edit.
	EXPECT_EQ(u.usecode_name, "");
	u.set_edited(false);
	u.set_usecode(-1, "other");
	EXPECT_TRUE(u.is_edited());
	EXPECT_EQ(u.usecode, -1);
	EXPECT_EQ(u.usecode_name, "other");
}
