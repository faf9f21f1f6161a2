// The list pages' rows without the window: key order, entries to rows and
// back, the usecode text rule, misc names and the paperdoll rules.
#include "mapedit/shapeedit_rows.h"

#include <gtest/gtest.h>

#include "shapes/items.h"
#include "shapes/shapeinf/shapeinf.h"
#include "tests/mapedit/listrowskit.h"

namespace {
	// The tests that must hold for each list page loop over this array, so a page left out of it
	// would go untested there without a failure.
	constexpr List_page all_pages[] = {List_page::effhps,       List_page::brightness,
	                                   List_page::warmth,       List_page::objpaperdoll,
	                                   List_page::cntrules,     List_page::frameflags,
	                                   List_page::frameusecode, List_page::framenames};

	// Misc names live behind free functions, outside the fixture, so they are reset on both sides
	// of each test. Tests count names and predict indexes: with four set here, the next one added
	// must land at index 4.
	class Rows_test : public ::testing::Test {
	protected:
		void SetUp() override {
			reset_texts();
			// "sword" stands at 0 and at 2 on purpose. emplace ignores a key it already has, so a
			// lookup by text gives 0, and a row that still says 2 after a write must have kept its
			// own index.
			const char* names[] = {"sword", "axe", "sword", "Gold"};
			for (unsigned i = 0; i < 4; i++) {
				set_misc_name(i, names[i]);
				index.emplace(names[i], static_cast<int>(i)); // the first wins
			}
			context.item_name           = "apple";
			// The context holds addresses of the fixture's own members, so a test can read
			// texts_modified directly after a write.
			context.misc.index          = &index;
			context.misc.texts_modified = &texts_modified;
			context.misc.codepage       = "ASCII";
		}
		void TearDown() override { reset_texts(); }

		std::map<std::string, int> index;
		bool                       texts_modified = false;
		List_context               context;
	};

	// Fixes the element type for the nested braces in the table below: {{3, -1}} becomes one key
	// with two parts, not two keys.
	std::vector<List_key> keys_of(std::initializer_list<List_key> keys) {
		return keys;
	}
} // namespace

// A -1 frame or quality means any and sorts after the real numbers, so {3, 2} goes in at 0, before
// {3, -1}. A spot has no such rule: -1 compares as a plain signed number and comes before spot 0.
TEST(Rows, OrderedSearchPutsAnyValueLastAndKeepsKeyOrder) {
	struct Case {
		const char*           what;
		Key_kind              kind;
		std::vector<List_key> keys;
		List_key              key;
		bool                  found;
		// The position of the matching row when found, otherwise the place where a new row must be
		// inserted to keep the order.
		std::size_t           index;
	} cases[] = {
	        {"any frame after 0, 3, 7", Key_kind::single, keys_of({{0}, {3}, {7}}), {-1}, false, 3},
	        {"frame 5 between 3 and 7", Key_kind::single, keys_of({{0}, {3}, {7}}), {5}, false, 2},
	        {"frame 3 found", Key_kind::single, keys_of({{0}, {3}, {7}}), {3}, true, 1},
	        {"empty list", Key_kind::single, {}, {4}, false, 0},
	        {"real frame before any", Key_kind::single, keys_of({{2}, {-1}}), {9}, false, 1},
	        {"quality 2 before any quality",
	         Key_kind::frame_quality,
	         keys_of({{3, -1}}),
	         {3, 2},
	         false,
	         0},
	        {"frame first, then quality",
	         Key_kind::frame_quality,
	         keys_of({{1, 9}, {3, 0}}),
	         {2, 0},
	         false,
	         1},
	        {"any frame any quality found",
	         Key_kind::frame_quality,
	         keys_of({{1, 1}, {-1, -1}}),
	         {-1, -1},
	         true,
	         1},
	        {"the spot compares signed",
	         Key_kind::frame_spot,
	         keys_of({{0, 0}, {0, 102}}),
	         {0, -1},
	         false,
	         0},
	        {"spot 102 after spot 17",
	         Key_kind::frame_spot,
	         keys_of({{0, 17}, {0, 102}}),
	         {0, 102},
	         true,
	         1},
	        {"any world frame last",
	         Key_kind::frame_spot,
	         keys_of({{5, 102}, {-1, 0}}),
	         {6, 0},
	         false,
	         1},
	};
	for (const Case& c : cases) {
		const Row_search s = search_rows(c.kind, c.keys, c.key);
		EXPECT_EQ(s.found, c.found) << c.what;
		EXPECT_EQ(s.index, c.index) << c.what;
	}
}

// All pages are written into the same info one after the other, so a page that disturbs another
// page's list also shows up in the final comparison.
TEST_F(Rows_test, FillThenWriteBackChangesNothing) {
	Shape_info        info   = list_sample();
	const std::string before = describe_lists(info);
	for (List_page page : all_pages) {
		const std::vector<List_row> rows = rows_from_info(page, info, context);
		// Whether the page has entries stands in for its check box. Static deletions count as
		// entries although they give no row.
		write_rows_back(page, info, list_has_entries(page, info), rows, context);
	}
	EXPECT_EQ(describe_lists(info), before);
	EXPECT_FALSE(texts_modified);
	EXPECT_EQ(get_num_misc_names(), 4);
}

TEST_F(Rows_test, RowsShowEightBitValuesSignedAndTheTextsOfFrameNames) {
	const Shape_info info = list_sample();
	const auto       hp   = rows_from_info(List_page::effhps, info, context);
	ASSERT_EQ(hp.size(), 2u);       // the deleted frame 4 is not listed
	EXPECT_EQ(hp[0].key.second, 5); // any quality sorts last
	// The entry holds an unsigned byte and the row shows it signed: 200 - 256 = -56.
	EXPECT_EQ(std::get<int>(hp[0].values[0]), -56);
	EXPECT_EQ(std::get<int>(hp[1].values[0]), 10);
	EXPECT_TRUE(hp[1].patch);
	EXPECT_EQ(std::get<int>(rows_from_info(List_page::warmth, info, context)[0].values[0]), -1);

	const auto uc = rows_from_info(List_page::frameusecode, info, context);
	ASSERT_EQ(uc.size(), 3u);
	// A number is shown as decimal text and a name as itself. With neither, the text is "-1",
	// which parses back to number -1 and an empty name.
	EXPECT_EQ(std::get<std::string>(uc[0].values[0]), "-1");
	EXPECT_EQ(std::get<std::string>(uc[1].values[0]), "416");
	EXPECT_EQ(std::get<std::string>(uc[2].values[0]), "use_it");

	const auto names = rows_from_info(List_page::framenames, info, context);
	ASSERT_EQ(names.size(), 5u);
	// The cells are type, text, other message and other text. Row 0 has message index 5000, beyond
	// the four names, so its text is empty. In row 3 the other message -255 stands for the item
	// name, "apple"; in row 4 the 2 is misc name 2, "sword".
	const std::vector<List_cell> shown[] = {
	        {0, std::string(""), -1, std::string("")},
	        {0, std::string("sword"), -1, std::string("")},
	        {-255, std::string("apple"), -1, std::string("")},
	        {3, std::string("axe"), -255, std::string("apple")},
	        {1, std::string("Gold"), 2, std::string("sword")},
	};
	for (std::size_t i = 0; i < names.size(); i++) {
		EXPECT_EQ(names[i].values, shown[i]) << "row " << i;
	}
}

TEST_F(Rows_test, AByteOf200IsWrittenBackAs200AfterAnUpdate) {
	Shape_info info;
	info.add_light_info(Light_info(0, 1, in_static_flag));
	auto rows        = rows_from_info(List_page::brightness, info, context);
	// The reverse of the signed display: -56 + 256 = 200 in the stored byte.
	rows[0].values   = {-56};
	rows[0].modified = true;
	write_rows_back(List_page::brightness, info, true, rows, context);
	ASSERT_EQ(info.lightinf.size(), 1u);
	EXPECT_EQ(info.lightinf[0].light, 200);
	EXPECT_TRUE(info.lightinf[0].is_edited());
}

// Unchecking a page must give the same result as leaving it checked with no rows: patch entries
// go, and static ones stay behind as invalid entries.
TEST_F(Rows_test, UncheckedPagesKeepOnlyStaticDeletions) {
	for (List_page page : all_pages) {
		Shape_info info = list_sample();
		write_rows_back(page, info, false, {}, context);
		Shape_info expected = list_sample();
		write_rows_back(page, expected, true, {}, context); // the same: no row added
		EXPECT_EQ(describe_lists(info), describe_lists(expected));
	}
	Shape_info info = list_sample();
	write_rows_back(List_page::cntrules, info, false, {}, context);
	ASSERT_EQ(info.cntrules.size(), 1u);
	EXPECT_EQ(info.cntrules[0].shape, 640);
	EXPECT_TRUE(info.cntrules[0].is_invalid());
	// A list with nothing but a deletion still counts as having entries, while it yields no rows
	// to show.
	EXPECT_TRUE(list_has_entries(List_page::cntrules, info));
	EXPECT_TRUE(rows_from_info(List_page::cntrules, info, context).empty());
}

TEST_F(Rows_test, QualityHitPointsDropOnlyWhenTheClassLostItsQualities) {
	for (bool drop : {false, true}) {
		// A fresh sample for each round, since the write changes the entries in place.
		Shape_info info           = list_sample();
		const auto rows           = rows_from_info(List_page::effhps, info, context);
		context.drop_hp_qualities = drop;
		write_rows_back(List_page::effhps, info, true, rows, context);
		// Points into info.hpinf, so nothing may add to or remove from that list before the checks
		// below.
		const Effective_hp_info* q5 = nullptr;
		for (const auto& e : info.hpinf) {
			if (e.frame == 2 && e.quality == 5) {
				q5 = &e;
			}
		}
		ASSERT_NE(q5, nullptr); // static: kept as a deletion when dropped
		EXPECT_EQ(q5->is_invalid(), drop);
		// The entry for any quality on frame 2 has no quality to lose, so its 10 hit points are
		// found in both rounds.
		EXPECT_EQ(info.effective_hps_for(2, -1), 10);
	}
}

TEST(Rows, FrameFlagsUpdateKeepsTheBitsNoToggleShows) {
	List_row row;
	// The cell is an int and this pattern is above its positive range, hence the casts both ways.
	// The toggles' bits are replaced and the others kept: 0xabcd0003 loses bits 0 and 1, gains
	// 0x1004 and becomes 0xabcd1004.
	row.values        = {static_cast<int>(0xabcd0003u)};
	const auto values = updated_values(List_page::frameflags, row, {0x1004});
	EXPECT_EQ(static_cast<unsigned>(std::get<int>(values[0])), 0xabcd1004u);
	// Other pages take the new values as they are.
	row.values = {5};
	EXPECT_EQ(std::get<int>(updated_values(List_page::brightness, row, {-3})[0]), -3);
}

// A leading number wins and what follows it is ignored, so "12junk" gives 12. The prefix picks the
// base: 0x1A0 is 256 + 160 = 416 and 017 is 8 + 7 = 15. Text that doesn't start with a number
// becomes the name, with number -1.
TEST(Rows, UsecodeTextGivesANumberOrAName) {
	struct Case {
		const char* text;
		int         number;
		const char* name;
	} cases[] = {{"0x1A0", 416, ""}, {"abc", -1, "abc"}, {"", -1, ""},     {"-1", -1, ""},
	             {" 017", 15, ""},   {"12junk", 12, ""}, {"0X10", 16, ""}, {"_fn_9", -1, "_fn_9"}};
	for (const Case& c : cases) {
		const Usecode_ref uc = parse_usecode_text(c.text);
		EXPECT_EQ(uc.number, c.number) << c.text;
		EXPECT_EQ(uc.name, c.name) << c.text;
	}
	EXPECT_EQ(usecode_text(416, ""), "416");
	EXPECT_EQ(usecode_text(-1, "abc"), "abc");
}

TEST_F(Rows_test, UpdatedFrameNamesFindOrAddTheirMiscNames) {
	Shape_info info;
	List_row   row;
	row.key    = {0, -1};
	row.values = {0, std::string("lantern"), -1, std::string("")};
	// New text: one name added, the texts marked.
	write_rows_back(List_page::framenames, info, true, {row}, context);
	EXPECT_EQ(get_num_misc_names(), 5);
	EXPECT_STREQ(get_misc_name(4), "lantern");
	EXPECT_EQ(info.nameinf.at(0).msgid, 4);
	EXPECT_TRUE(texts_modified);
	// The same text again (a second row): reused.
	List_row second = row;
	second.key      = {1, -1};
	write_rows_back(List_page::framenames, info, true, {row, second}, context);
	// Still five names: the first write also made "lantern" known to the lookup, so both rows
	// share index 4.
	EXPECT_EQ(get_num_misc_names(), 5);
	EXPECT_EQ(info.nameinf.at(1).msgid, 4);
	// A known text adds nothing and leaves the flag as it was.
	texts_modified = false;
	row.values     = {1, std::string("sword"), -255, std::string("")};
	write_rows_back(List_page::framenames, info, true, {row}, context);
	EXPECT_EQ(get_num_misc_names(), 5);
	EXPECT_FALSE(texts_modified);
	EXPECT_EQ(info.nameinf.at(0).msgid, 0);
	EXPECT_EQ(info.nameinf.at(0).othermsg, -255);
	// The item name and no name store no message.
	row.values = {-255, std::string("apple"), -1, std::string("")};
	write_rows_back(List_page::framenames, info, true, {row}, context);
	// Type -255 alone says that the item name is used. Its text "apple" is only for display and
	// must not become a misc name.
	EXPECT_EQ(info.nameinf.at(0).msgid, -1);
	EXPECT_EQ(get_num_misc_names(), 5);
}

// Looking up "sword" again would move the row from index 2 to index 0. An update must therefore
// search by text only where the text differs from what the stored index already reads.
TEST_F(Rows_test, AnUpdatedFrameNameKeepsItsIndexWhileItsTextStays) {
	Shape_info info = list_sample();
	auto       rows = rows_from_info(List_page::framenames, info, context);
	// Row 1 reads misc 2 ("sword", whose text misc 0 has first); only its
	// composite changes.
	rows[1].values  = {1, std::string("sword"), 2, std::string("Gold")};
	rows[1].updated = rows[1].modified = true;
	write_rows_back(List_page::framenames, info, true, rows, context);
	EXPECT_EQ(info.nameinf.at(1).msgid, 2);
	// The other text was empty before, so this one is looked up: "Gold" gives 3, whatever the 2 in
	// the cell before it says.
	EXPECT_EQ(info.nameinf.at(1).othermsg, 3);
	EXPECT_EQ(get_num_misc_names(), 4);
	EXPECT_FALSE(texts_modified);

	// A text that cannot be put into the game's code page keeps the index
	// (5000) instead of pointing the row at an empty name.
	context.misc.codepage = "no-such-codepage";
	// Read again because the write above changed the entries these rows are compared with.
	rows                  = rows_from_info(List_page::framenames, info, context);
	rows[0].values        = {0, std::string("lantern"), -1, std::string("")};
	rows[0].updated = rows[0].modified = true;
	write_rows_back(List_page::framenames, info, true, rows, context);
	EXPECT_EQ(info.nameinf.at(0).msgid, 5000);
	EXPECT_EQ(get_num_misc_names(), 4);
}

TEST(Rows, PaperdollSpotsAndFramesInUse) {
	// Only the last combo index differs from its spot number; 17 and below stand for themselves.
	EXPECT_EQ(paperdoll_spot_for_index(18), 102);
	EXPECT_EQ(paperdoll_index_for_spot(102), 18);
	EXPECT_EQ(paperdoll_spot_for_index(17), 17);
	struct Case {
		int  ready, alt, spot;
		// Whether frames 1 and 2, and frame 3, are in use; frame 0 needs no flag. Ready spot 12
		// uses all of them with alternate spot 0, but neither group with alternate spot 3.
		bool frames12, frame3;
		// The highest type allowed, which needs the right pair of ready spot and paperdoll spot: 2
		// with spot 3 gives 2 and 11 with spot 0 gives 1, while swapping the spots gives 0 for
		// both.
		int  max_type;
	} cases[] = {
	        {2, 0, 3, false, false, 2},  {11, 0, 0, false, false, 1}, {11, 0, 3, false, false, 0},
	        {2, 0, 0, false, false, 0},  {7, 0, 0, true, false, 0},   {6, 3, 5, true, false, 0},
	        {9, 0, 0, true, false, 0},   {10, 0, 0, false, false, 0}, {12, 0, 1, true, true, 0},
	        {12, 3, 1, false, false, 0},
	};
	for (const Case& c : cases) {
		const Paperdoll_use use = paperdoll_use(c.ready, c.alt, c.spot);
		EXPECT_EQ(use.frames12, c.frames12) << c.ready << '/' << c.alt;
		EXPECT_EQ(use.frame3, c.frame3) << c.ready << '/' << c.alt;
		EXPECT_EQ(use.max_type, c.max_type) << c.ready << '/' << c.spot;
	}
}

TEST(Rows, ShapeClassesWithQualities) {
	for (int c = 0; c < 16; c++) {
		const bool expected = c == 2 || c == 6 || c == 7 || c == 11 || c == 12 || c == 13;
		EXPECT_EQ(shape_class_has_qualities(c), expected) << c;
	}
	// The combo shows class c at the index of the shape page's mapping.
	const int index_of[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 0};
	for (int c = 0; c < 16; c++) {
		// Classes 1, 10 and 15 have no combo entry and their 0 in the table is only a filler;
		// class 0 is left out along with them. For the rest both functions must agree: class 11
		// sits at index 9, and both say it has qualities.
		if (c != 0 && c != 1 && c != 10 && c != 15) {
			EXPECT_EQ(class_index_has_qualities(index_of[c]), shape_class_has_qualities(c)) << c;
		}
	}
}
