/*
 * Checks fonts that are loaded from archives of glyph shapes and found again by name in a table or
 * by number in a set. Fonts are told apart by text width, because the archives are built with
 * frames of known widths. The file manager is one shared object, so tests reset it around their
 * work to keep files of one test from serving another.
 */
#include "imaging/fonts/fonttable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/U7fileman.h"
#include "files/exceptions.h"
#include "tests/shapes/shape_fixtures.h"
#include "tests/support/testsupport.h"

namespace {

	TEST(FontTable, NameHash) {
		const Font_name_hash hash;
		// The bytes are packed with the first one weighing most: 97 * 65536 + 98 * 256 + 99 =
		// 6382179.
		EXPECT_EQ(hash("abc"), 6382179u);
		EXPECT_EQ(hash("abd"), 6382180u);
		EXPECT_EQ(hash("\xFF"), 4u);
		// Bytes above 0x7F count as negative: -128 as an unsigned 32-bit number is 4294967168.
		EXPECT_EQ(hash("\x80"), 4294967168u);
		EXPECT_EQ(hash(""), 0u);
	}

	class FontTableFiles : public ::testing::Test {
	protected:
		void SetUp() override {
			U7file_manager::get_ptr()->reset();
			// Object 0 has frames 2 and 3 wide; object 1 has a third, 4 wide.
			write_whole_file(file, fixtures::flex_of({fixtures::rle_shape_entry(2, 10),
			                                          fixtures::rle_shape_entry(3, 20)}));
		}
		void TearDown() override { U7file_manager::get_ptr()->reset(); }

		// Must stay above file, whose initializer calls it.
		Temp_dir    dir;
		std::string file = dir.file("fonts.vga");
		Font_table  table;
	};

	TEST_F(FontTableFiles, AddReplacesAndHoldersKeepTheirFont) {
		table.add("main", file, 0, 1);
		const auto first = table.get("main");
		ASSERT_TRUE(first && first->has_glyphs());
		table.add("main", file, 1);
		const auto second = table.get("main");
		ASSERT_TRUE(second);
		EXPECT_NE(first, second);
		// Character 1 is 3 wide in object 0, plus the horizontal lead of 1 given to add().
		EXPECT_EQ(first->text_width("\x01"), 3 + 1); // Still whole.
		EXPECT_EQ(second->text_width("\x02"), 4);
		EXPECT_EQ(table.size(), 1u);
		table.remove("main");
		table.remove("never added");
		EXPECT_EQ(table.size(), 0u);
	}

	TEST_F(FontTableFiles, UnknownNameGivesEmptyEntryThatAddReplaces) {
		// Looking up an unknown name yields a null font but still leaves an entry behind, which
		// the size shows.
		EXPECT_FALSE(table.get("later"));
		EXPECT_EQ(table.size(), 1u);
		table.add("later", file, 7); // No object 7: stored without glyphs.
		const auto font = table.get("later");
		ASSERT_TRUE(font);
		EXPECT_FALSE(font->has_glyphs());
		table.clear();
		EXPECT_EQ(table.size(), 0u);
	}

	TEST_F(FontTableFiles, NamesAreCopied) {
		std::string name = "temporary";
		table.add(name.c_str(), file, 0);
		// The new text has the same length, so the string can reuse its buffer, and a table that
		// kept the pointer would lose the old name.
		name.assign("changed!!");
		EXPECT_TRUE(table.get("temporary"));
		EXPECT_EQ(table.size(), 1u);
	}

	TEST(FontSet, LoadsTheLargerArchivePatchFirst) {
		U7file_manager::get_ptr()->reset();
		Temp_dir                 dir;
		std::vector<std::string> lower, upper;
		for (int i = 0; i < 12; i++) {
			lower.push_back(fixtures::rle_shape_entry(2, 10)); // Frames 2 x 3, 3 x 3.
		}
		upper = {fixtures::rle_shape_entry(3, 30), "", fixtures::rle_shape_entry(3, 30)};
		write_whole_file(dir.file("static.vga"), fixtures::flex_of(lower));
		write_whole_file(dir.file("patch.vga"), fixtures::flex_of(upper));
		const int vleads[] = {1, 2, 3, 4};
		Font_set  set;
		set.load(dir.file("static.vga"), dir.file("patch.vga"), vleads, 4);
		ASSERT_EQ(set.get_num_fonts(), 12);
		for (int i = 0; i < 12; i++) {
			SCOPED_TRACE(i);
			const auto font = set.get_font(i);
			ASSERT_TRUE(font && font->has_glyphs());
			// Leads come from the table for fonts 0 to 9 only; fonts 10 and 11 get 0.
			const int hlead = i <= 9 ? font_horizontal_leads[i] : 0;
			EXPECT_EQ(font->get_horizontal_lead(), hlead);
			EXPECT_EQ(font->get_vertical_lead(), i < 4 ? vleads[i] : 0);
			// Frame 2 (4 wide) only in the patch's non-empty objects.
			const bool patched = i == 0 || i == 2;
			EXPECT_EQ(font->text_width("\x02"), patched ? 4 + hlead : 0);
		}
		EXPECT_FALSE(set.get_font(12));
		// A smaller set releases the fonts beyond it.
		write_whole_file(dir.file("small.vga"), fixtures::flex_of({lower[0]}));
		U7file_manager::get_ptr()->reset();
		// A missing patch archive is accepted, and no vertical leads are given, so null goes with
		// a count of 0.
		set.load(dir.file("small.vga"), dir.file("missing.vga"), nullptr, 0);
		EXPECT_EQ(set.get_num_fonts(), 1);
		U7file_manager::get_ptr()->reset();
	}

	TEST(FontSet, ArchiveOfTheWrongKindThrows) {
		Temp_dir dir;
		write_whole_file(dir.file("text.vga"), std::string(200, 'x'));
		Font_set set;
		// The text file can be opened but is no archive, which throws where a missing patch does
		// not.
		EXPECT_THROW(set.load(dir.file("text.vga"), dir.file("none.vga"), nullptr, 0),
		             file_exception);
	}

} // namespace
