// Shape_info: copying, the list merge rules, lookups, geometry.
#include "shapes/shapeinf/shapeinf.h"

#include "imaging/ibuf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
	// Collects the frame numbers in list order, so that a test can compare the order of a whole
	// list in one check.
	template <typename T> std::vector<int> frames_of(const std::vector<T>& list) {
		std::vector<int> v;
		for (const T& e : list) {
			v.push_back(e.frame);
		}
		return v;
	}
} // namespace

TEST(ShapeInfo, Defaults) {
	Shape_info info;
	EXPECT_EQ(info.gump_shape, -1);
	EXPECT_EQ(info.gump_font, -1);
	EXPECT_EQ(info.monster_food, -1);
	EXPECT_EQ(info.on_hit_usecode, -1);
	EXPECT_EQ(info.field_type, -1);
	EXPECT_EQ(info.ready_type, 255);
	EXPECT_EQ(info.get_shape_class(), 0);
	// With no explosion or body part present, the getters answer with fallback values, so callers
	// need not test for the part first.
	EXPECT_EQ(info.get_explosion_sprite(), 5);
	EXPECT_EQ(info.get_explosion_sfx(), -1);
	EXPECT_EQ(info.get_body_shape(), 400);
	EXPECT_EQ(info.get_body_frame(), 3);
	// The address is that of the shared default object, which shows that asking does not create a
	// part in this shape.
	EXPECT_EQ(info.weapon_info_or_default(), &Weapon_info::default_info());
	EXPECT_EQ(info.monster_info_or_default(), &Monster_info::default_info());
	Animation_info* ani = info.animation_info_or_create(150, 8);
	ASSERT_NE(ani, nullptr);
	EXPECT_EQ(ani, info.aniinf.get());
	EXPECT_EQ(ani->frame_count, 8);
	// The frame count is used only when the part is created. A second call with 3 returns the
	// existing part.
	EXPECT_EQ(info.animation_info_or_create(150, 3), ani);
}

TEST(ShapeInfo, CopyIsDeepAndKeepsDollsOnRequest) {
	Shape_info src;
	src.gump_shape               = 5;
	src.gump_font                = 2;
	src.weapon                   = std::make_unique<Weapon_info>(from_patch_flag);
	src.weapon->damage           = 9;
	src.npcpaperdoll             = std::make_unique<Paperdoll_npc>();
	src.npcpaperdoll->body_shape = 11;
	src.add_light_info(Light_info(1, 5));
	// Offsets are stored in pairs, so those of frame 3 are at index 6 (x = 4) and index 7 (y = 5).
	src.set_weapon_offset(3, 4, 5);
	src.static_parts = Shape_info::weapon_part;

	Shape_info copy(src);
	ASSERT_NE(copy.weapon, nullptr);
	EXPECT_NE(copy.weapon.get(), src.weapon.get());
	EXPECT_EQ(copy.weapon->damage, 9);
	EXPECT_TRUE(copy.weapon->from_patch());
	EXPECT_EQ(copy.static_parts, Shape_info::weapon_part);
	// This changes the x of frame 3 in the source after the copy was made. The copy must still
	// answer 4, which it would not if both shared one array.
	src.weapon_offsets[6] = 77;
	int x = 0, y = 0;
	EXPECT_TRUE(copy.get_weapon_offset(3, x, y));
	EXPECT_EQ(x, 4);

	Shape_info target;
	target.gump_shape = 7;
	// With true, the target keeps its own gump and paperdoll data. Even the unset gump_font stays
	// -1 although the source has 2; only a missing paperdoll is filled in from the source.
	target.copy(src, true);
	EXPECT_EQ(target.gump_shape, 7);
	EXPECT_EQ(target.gump_font, -1);
	ASSERT_NE(target.npcpaperdoll, nullptr); // none of its own: copied
	EXPECT_EQ(target.npcpaperdoll->body_shape, 11);
	target.npcpaperdoll->body_shape = 12;
	target.copy(src, true);
	// Now the target has a doll of its own, so a second copy with true leaves its 12 alone.
	// Copying with false then overwrites it with the source's 11.
	EXPECT_EQ(target.npcpaperdoll->body_shape, 12);
	target.copy(src, false);
	EXPECT_EQ(target.gump_shape, 5);
	EXPECT_EQ(target.npcpaperdoll->body_shape, 11);

	// Paperdoll items: kept when the target has any, copied when it has none.
	Paperdoll_item own;
	own.shape = 900;
	Paperdoll_item theirs;
	theirs.shape = 901;
	src.add_paperdoll_info(theirs);
	Shape_info with_items;
	with_items.add_paperdoll_info(own);
	with_items.copy(src, true);
	// The item list is kept or taken as a whole: shape 901 is not added next to 900.
	ASSERT_EQ(with_items.objpaperdoll.size(), 1u);
	EXPECT_EQ(with_items.objpaperdoll[0].shape, 900);
	Shape_info without_items;
	without_items.copy(src, true);
	ASSERT_EQ(without_items.objpaperdoll.size(), 1u);
	EXPECT_EQ(without_items.objpaperdoll[0].shape, 901);
	src.clear_paperdoll_info();

	target = target; // self-assignment keeps everything
	EXPECT_EQ(target.weapon->damage, 9);
	src.weapon.reset();
	target = src;
	// Assignment also carries over the absence of a part. If it copied only the parts that exist,
	// the old weapon would survive.
	EXPECT_EQ(target.weapon, nullptr);
}

TEST(ShapeInfo, SortedInsertPutsWildcardsLast) {
	Shape_info info;
	// The elements arrive out of order, with the wildcard -1 second. Compared as an unsigned
	// number -1 is the largest value, so it ends up behind 200.
	for (int f : {5, -1, 0, 200, 3}) {
		info.add_light_info(Light_info(f, 1));
	}
	EXPECT_EQ(frames_of(info.lightinf), (std::vector<int>{0, 3, 5, 200, -1}));
	info.add_effective_hp_info(Effective_hp_info(2, -1, 1));
	info.add_effective_hp_info(Effective_hp_info(2, 4, 1));
	info.add_effective_hp_info(Effective_hp_info(-1, 0, 1));
	info.add_effective_hp_info(Effective_hp_info(2, 0, 1));
	// The order is by frame, then by quality, with -1 last in each: (2, 0), (2, 4), (2, -1), (-1,
	// 0).
	ASSERT_EQ(info.hpinf.size(), 4u);
	EXPECT_EQ(info.hpinf[0].quality, 0);
	EXPECT_EQ(info.hpinf[1].quality, 4);
	EXPECT_EQ(info.hpinf[2].quality, -1);
	EXPECT_EQ(info.hpinf[3].frame, -1);
	// Paperdoll spots compare signed, world frames unsigned.
	Paperdoll_item a, b, c;
	a.world_frame = 0;
	a.spot        = 2;
	b.world_frame = 0;
	b.spot        = -1;
	c.world_frame = -1;
	c.spot        = -5;
	// The item with the lowest spot goes in first. Its world frame -1 still puts it last, since
	// the spot only decides between items with equal world frames.
	info.add_paperdoll_info(c);
	info.add_paperdoll_info(a);
	info.add_paperdoll_info(b);
	ASSERT_EQ(info.objpaperdoll.size(), 3u);
	EXPECT_EQ(info.objpaperdoll[0].spot, -1);
	EXPECT_EQ(info.objpaperdoll[1].spot, 2);
	EXPECT_EQ(info.objpaperdoll[2].world_frame, -1);
}

TEST(ShapeInfo, MergeOfStaticAndPatchElements) {
	Shape_info info;
	info.add_warmth_info(Warmth_info(2, 10, in_static_flag));
	// A patch line with the same value: patch mark, not edited.
	info.add_warmth_info(Warmth_info(2, 10, from_patch_flag));
	// Both elements have frame 2, which is the key of this list, so the second merges into the
	// first and adds its mark to the flags.
	ASSERT_EQ(info.warminf.size(), 1u);
	EXPECT_EQ(info.warminf[0].get_flags(), in_static_flag | from_patch_flag);
	// A different value overrides the static one and marks it edited.
	info.add_warmth_info(Warmth_info(2, 20, from_patch_flag));
	EXPECT_EQ(info.warminf[0].warmth, 20);
	EXPECT_EQ(info.warminf[0].get_flags(), in_static_flag | from_patch_flag | edited_flag);
	EXPECT_TRUE(info.warminf[0].need_write());

	// A patch deletion of a static paperdoll item.
	Paperdoll_item item(in_static_flag);
	item.spot  = 3;
	item.shape = 876;
	info.add_paperdoll_info(item);
	Paperdoll_item del(from_patch_flag | invalid_flag);
	del.spot = 3;
	info.add_paperdoll_info(del);
	ASSERT_EQ(info.objpaperdoll.size(), 1u);
	// The static item stays in the list as an invalid element. Simply removing it would leave no
	// trace of the deletion to write to the patch.
	EXPECT_TRUE(info.objpaperdoll[0].is_invalid());
	EXPECT_TRUE(info.objpaperdoll[0].from_patch());
	// Lookups skip invalid elements, so to the game the item is gone although it is still in the
	// list.
	EXPECT_EQ(info.find_paperdoll_item(0, 3), nullptr);
}

TEST(ShapeInfo, SetAndReAddInTheEditor) {
	Shape_info     info;
	Paperdoll_item stat(in_static_flag);
	stat.spot  = 3;
	stat.shape = 876;
	Paperdoll_item patch(from_patch_flag);
	patch.spot  = 5;
	patch.shape = 900;
	info.add_paperdoll_info(stat);
	info.add_paperdoll_info(patch);

	// Begins a new set of values: the elements become invalid but stay until the next such call.
	// The list is sorted by spot, so index 1 is the patch item with spot 5.
	info.set_paperdoll_info(true);
	EXPECT_EQ(info.objpaperdoll.size(), 2u);
	EXPECT_TRUE(info.objpaperdoll[1].is_invalid());

	// The item that came only from the patch has nothing static to hide, so it is dropped. The
	// returned reference is the member itself, which is why list shows the later changes too.
	std::vector<Paperdoll_item>& list = info.set_paperdoll_info(false);
	EXPECT_EQ(&list, &info.objpaperdoll);
	ASSERT_EQ(list.size(), 1u); // only the static one, as a deletion
	EXPECT_EQ(list[0].spot, 3);
	EXPECT_TRUE(list[0].is_invalid());
	EXPECT_TRUE(list[0].need_write());

	// Added back unchanged and unmarked: valid again, nothing to write.
	Paperdoll_item again = stat;
	// Without flags, the new item is judged by comparing its values with the element in the list.
	// They are equal, so the invalid mark goes and no edit is recorded.
	again.set_flags(0);
	info.add_paperdoll_info(again);
	EXPECT_FALSE(list[0].is_invalid());
	EXPECT_FALSE(list[0].is_edited());
	EXPECT_FALSE(list[0].need_write());

	// Edited rows carry their mark and stay edited.
	info.set_paperdoll_info(true);
	Paperdoll_item changed = stat;
	changed.set_flags(edited_flag);
	changed.shape = 877;
	info.add_paperdoll_info(changed);
	EXPECT_TRUE(list[0].is_edited());
	EXPECT_EQ(list[0].shape, 877);

	info.set_paperdoll_info(true);
	info.add_paperdoll_info(patch);
	// Removes the invalid elements that have no static original. The patch item was added again
	// just before, so it is valid and survives.
	info.clean_invalid_paperdoll_info();
	ASSERT_EQ(list.size(), 2u); // the static one stays as a deletion
	EXPECT_TRUE(list[0].is_invalid());
	EXPECT_FALSE(list[1].is_invalid());
	info.clear_paperdoll_info();
	EXPECT_FALSE(info.has_paperdoll_info());
}

TEST(ShapeInfo, UsecodeMergeComparesNumberAndName) {
	Shape_info info;
	info.add_frame_usecode_info(Frame_usecode_info(0, -1, 300, nullptr, in_static_flag));
	info.add_frame_usecode_info(Frame_usecode_info(0, -1, 300, nullptr, from_patch_flag));
	// Number and name are both equal, so the patch line does not count as a change. The next line
	// differs in both and replaces both.
	EXPECT_FALSE(info.frucinf[0].is_edited());
	info.add_frame_usecode_info(Frame_usecode_info(0, -1, -1, "fn", from_patch_flag));
	EXPECT_TRUE(info.frucinf[0].is_edited());
	EXPECT_EQ(info.frucinf[0].usecode, -1);
	EXPECT_EQ(info.frucinf[0].usecode_name, "fn");
}

TEST(ShapeInfo, FrameQualityLookupOrder) {
	Shape_info info;
	info.add_frame_name_info(Frame_name_info(3, -1, 0, 1, 0));
	info.add_frame_name_info(Frame_name_info(-1, 2, 0, 2, 0));
	// For (3, 2) the order is (3, 2), (3, -1), (-1, 2), (-1, -1). There is no exact element yet,
	// so the one for the frame wins over the one for the quality.
	EXPECT_EQ(info.get_frame_name(3, 2)->msgid, 1);
	// Sorting puts (3, -1) first, so index 0 is that element. Once it is invalid, the search goes
	// on to (-1, 2).
	info.nameinf[0].set_invalid(true);
	EXPECT_EQ(info.get_frame_name(3, 2)->msgid, 2);
	EXPECT_EQ(info.get_frame_name(4, 5), nullptr);
	info.add_frame_name_info(Frame_name_info(-1, -1, 0, 4, 0));
	EXPECT_EQ(info.get_frame_name(4, 5)->msgid, 4);
	// An invalid exact match falls through to the wildcards.
	info.add_frame_name_info(Frame_name_info(3, 2, 0, 3, 0));
	EXPECT_EQ(info.get_frame_name(3, 2)->msgid, 3);
	info.set_frame_name_info(true);
	EXPECT_EQ(info.get_frame_name(3, 2), nullptr);

	// With quality -1 only (frame, -1) and (-1, -1) are tried.
	info.clear_effective_hp_info();
	info.add_effective_hp_info(Effective_hp_info(-1, 4, 7));
	// The element for any frame with quality 4 must not match a query without a quality, so the
	// answer is 0, the value for no match.
	EXPECT_EQ(info.effective_hps_for(3, -1), 0);
	EXPECT_EQ(info.effective_hps_for(3, 4), 7);
	info.add_frame_flags(Frame_flags_info(-1, -1, 0x10));
	EXPECT_EQ(info.frame_flag_bits(9, 9), 0x10u);
	info.add_frame_usecode_info(Frame_usecode_info(9, -1, 5, nullptr));
	EXPECT_EQ(info.find_frame_usecode(9, 3)->usecode, 5);
	EXPECT_EQ(info.find_frame_usecode(8, 3), nullptr);
}

TEST(ShapeInfo, OtherLookups) {
	Shape_info     info;
	Paperdoll_item item;
	item.world_frame = -1;
	item.spot        = 3;
	item.shape       = 876;
	info.add_paperdoll_info(item);
	// A query for spot 18 finds the item stored for spot 3, whereas spot 4 finds nothing. World
	// frame -1 matches the queried frame 7.
	ASSERT_NE(info.find_paperdoll_item(7, 18), nullptr);
	EXPECT_EQ(info.find_paperdoll_item(7, 18)->shape, 876);
	EXPECT_EQ(info.find_paperdoll_item(7, 4), nullptr);

	// With no rules a container accepts anything. A rule for -1 then covers all shapes, and a rule
	// for one exact shape takes precedence over it.
	EXPECT_TRUE(info.accepts_shape(500));
	info.add_content_rule(Content_rules(-1, false));
	EXPECT_FALSE(info.accepts_shape(500));
	info.add_content_rule(Content_rules(500, true));
	EXPECT_TRUE(info.accepts_shape(500));
	// 66036 & 0xffff is 500, so the rule for 500 applies.
	EXPECT_TRUE(info.accepts_shape(500 + 65536)); // low 16 bits count
	info.cntrules[0].set_invalid(true);           // the rule for 500
	EXPECT_FALSE(info.accepts_shape(500));

	info.add_light_info(Light_info(2, 9));
	EXPECT_EQ(info.light_for_frame(2), 0); // not a light source
	// Bit 6 of this byte marks a light source. Without it the light elements are ignored, and with
	// it a frame that has no element gets strength 1.
	info.tfa[2] |= 0x40;
	EXPECT_EQ(info.light_for_frame(2), 9);
	// 34 & 31 is 2: the bit for a reflected frame is removed before the lookup.
	EXPECT_EQ(info.light_for_frame(34), 9); // frame & 31
	EXPECT_EQ(info.light_for_frame(3), 1);
	info.add_light_info(Light_info(-1, 4));
	EXPECT_EQ(info.light_for_frame(3), 4);

	EXPECT_EQ(info.warmth_for_frame(1), 0);
	info.add_warmth_info(Warmth_info(-1, 6));
	EXPECT_EQ(info.warmth_for_frame(1), 6);
	info.add_warmth_info(Warmth_info(1, 8));
	EXPECT_EQ(info.warmth_for_frame(33), 8); // frame & 31
}

TEST(ShapeInfo, Set3dAndTiles) {
	Shape_info info;
	info.tfa[0] = 0x1f;
	info.tfa[2] = 0xc0;
	info.set_3d(2, 3, 4);
	// The height goes into the top three bits and the low five are kept: 0x1f | 0x80 is 0x9f.
	EXPECT_EQ(info.tfa[0], 0x1f | (4 << 5));
	// Widths are stored minus one, x in bits 0 to 2 and y in bits 3 to 5, so 2 and 3 become 1 and
	// 2. The upper two bits of the byte are kept.
	EXPECT_EQ(info.tfa[2], 0xc0 | 1 | (2 << 3));
	EXPECT_EQ(info.get_3d_xtiles(0), 2);
	EXPECT_EQ(info.get_3d_ytiles(0), 3);
	// Bit 5 marks a reflected frame, for which x and y change places.
	EXPECT_EQ(info.get_3d_xtiles(32), 3);
	EXPECT_EQ(info.get_3d_height(), 4);
	// Eight tiles: 7 in the bits, and the 8 that a reload derives.
	info.set_3d(8, 8, 7);
	EXPECT_EQ(info.tfa[2] & 0x3f, 0x3f);
	EXPECT_EQ(info.get_3d_xtiles(), 8);
	EXPECT_EQ(info.get_3d_ytiles(), 8);
	// Setting the size does not mark anything as edited; that is left to the caller.
	EXPECT_EQ(info.edited_items, 0u);
}

TEST(ShapeInfo, WeaponOffsets) {
	Shape_info info;
	// 255, 255 means that a frame has no offset, so it does not cause the array to be allocated.
	// Neither does frame 40, which is out of range.
	info.set_weapon_offset(3, 255, 255);
	EXPECT_EQ(info.weapon_offsets, nullptr);
	info.set_weapon_offset(40, 1, 2);
	EXPECT_EQ(info.weapon_offsets, nullptr);
	info.set_weapon_offset(3, 10, 20);
	ASSERT_NE(info.weapon_offsets, nullptr);
	int x = 0, y = 0;
	EXPECT_TRUE(info.get_weapon_offset(3, x, y));
	EXPECT_EQ(x, 10);
	EXPECT_EQ(y, 20);
	EXPECT_FALSE(info.get_weapon_offset(4, x, y));
	// In an array that already exists, the same pair removes the offset of this frame.
	info.set_weapon_offset(3, 255, 255);
	EXPECT_FALSE(info.get_weapon_offset(3, x, y));
}

TEST(ShapeInfo, RotatedFrames) {
	Shape_info plain;
	Shape_info barge;
	// This bit selects the barge rotation, while the barge_type set below selects rotation within
	// groups of four frames. A plain shape only toggles bit 5 on an odd number of quarter turns: 5
	// becomes 37 and back.
	barge.tfa[1] = 0x40;
	Shape_info groups;
	groups.barge_type = 2;
	struct Case {
		const Shape_info* info;
		// q counts quarter turns. In a group the low two bits advance and the rest stays: frame 5
		// by 3 gives (5 + 3) & 3 = 0 in the group starting at 4. A q of -5 is 3 modulo 4 and gives
		// 4 as well.
		int               frame, q, expected;
	} cases[] = {
	        {&groups, 5, 3, 4},
	        {&groups, 7, 1, 4},
	        {&groups, 6, 2, 4},
	        {&plain, 5, 1, 37},
	        {&plain, 37, 1, 5},
	        {&plain, 5, 2, 5},
	        {&barge, 0, 1, 33},
	        {&barge, 32, 1, 3},
	        {&barge, 1, 2, 3},
	        {&barge, 0, 3, 35},
	        {&barge, 32, 3, 1},
	        {&barge, 6, 0, 6},
	        // Any count of quarter turns is taken modulo 4.
	        {&plain, 5, -1, 37},
	        {&barge, 0, -1, 35},
	        {&barge, 0, 5, 33},
	        {&groups, 5, 7, 4},
	        {&groups, 5, -5, 4},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.info->get_rotated_frame(c.frame, c.q), c.expected)
		        << "frame " << c.frame << " by " << c.q;
	}
}

TEST(ShapeInfo, PaintBboxDrawsTheChosenEdges) {
	Shape_info info;
	info.set_3d(1, 2, 1);
	auto draw = [&](int frame, int edges) {
		auto buf = std::make_unique<Image_buffer8>(64, 64);
		// The buffer is cleared first, so a 9 marks a drawn pixel and a 0 an untouched one.
		buf->fill8(0);
		info.paint_bbox(40, 40, frame, buf.get(), 9, edges);
		return buf;
	};
	// P0 projects to (39, 39), P3 to (35, 35), P1 to (31, 39), P6 to
	// (31, 23) for xt 1 and yt 2.
	// Group 3 edges belong to both sides.
	auto front = draw(0, 1);
	// Bit 0 of edges draws group 1 and bit 1 draws group 2. The pixels tested lie between the
	// corners, away from where edges of different groups meet.
	EXPECT_EQ(front->get_pixel8(37, 37), 9); // P0-P3, group 1
	EXPECT_EQ(front->get_pixel8(35, 39), 9); // P0-P1, group 3
	EXPECT_EQ(front->get_pixel8(31, 30), 0); // P1-P6, group 2
	auto back = draw(0, 2);
	EXPECT_EQ(back->get_pixel8(31, 30), 9);
	EXPECT_EQ(back->get_pixel8(35, 39), 9);
	EXPECT_EQ(back->get_pixel8(37, 37), 0);
	auto none = draw(0, 0);
	// This pixel is on an edge drawn for either side, so finding it empty shows that 0 draws
	// neither.
	EXPECT_EQ(none->get_pixel8(35, 39), 0);
	auto all = draw(0, 3);
	// A reflected frame swaps x and y: P1 moves to (23, 39).
	auto reflected = draw(32, 3);
	// The bottom edge now runs from x 23 to 39 and passes through 25. In the unreflected picture
	// it ends at 31, so the same pixel stays empty there.
	EXPECT_EQ(reflected->get_pixel8(25, 39), 9);
	EXPECT_EQ(all->get_pixel8(25, 39), 0);
}
