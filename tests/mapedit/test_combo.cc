#include "mapedit/combo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"
#include "tests/shapes/shape_fixtures.h"
#include "tests/support/testsupport.h"

namespace {
	// Shape information for a few shapes: 1 is one tile, 2 is 2 x 2 x 2,
	// 3 is 3 x 1 (so 1 x 3 reflected), 4 is translucent; others have none.
	class Combo_test : public testing::Test {
	protected:
		Combo_test() { set_infos(shapes); }
		static void set_infos(Shapes_vga_file& file) {
			file.create_info(1).set_3d(1, 1, 1);
			file.create_info(2).set_3d(2, 2, 2);
			file.create_info(3).set_3d(3, 1, 1);
			file.create_info(4).set_3d(1, 1, 1);
			file.create_info(4).tfa[2] |= 128;
		}
		Combo make() { return Combo(&shapes); }
		// Information only, no shapes.
		Shapes_vga_file shapes;
	};

	std::vector<std::uint8_t> bytes(const std::string& s) {
		return std::vector<std::uint8_t>(s.begin(), s.end());
	}

	// Records what the combo asks a drawer to do.
	struct Recording_painter : Combo_painter {
		struct Call {
			char kind; // 's' shape, 'o' outline
			int  x, y, extra;
		};
		std::vector<Call> calls;
		void              draw_shape(Shape_frame* frame, int x, int y, bool translucent) override {
            calls.push_back({'s', x, y, translucent});
            EXPECT_NE(frame, nullptr);
		}
		void draw_shape_outline(int shape, int, int x, int y, unsigned char colour) override {
			calls.push_back({'o', x, y, shape * 1000 + colour});
		}
	};
} // namespace

TEST_F(Combo_test, EntryBytes) {
	Combo c = make();
	c.set_name("abc");
	EXPECT_EQ(c.write(), bytes(std::string("\x03\x00\x00\x00"
	                                       "abc\xff\xff\x00\x0c\x00\x0c\x00\x00",
	                                       15)));

	ASSERT_EQ(c.add(100, 50, 4, 1, 0, false), Combo::Add_result::added);
	const auto entry = c.write();
	ASSERT_EQ(entry.size(), 25u);
	// Hot spot 0, start (100 - 1 - 3 - 2, 50 - 1 - 3 - 2), one member.
	EXPECT_EQ(std::vector<std::uint8_t>(entry.begin() + 7, entry.end()),
	          bytes(std::string("\x00\x00\x5e\x00\x2c\x00\x01\x00"
	                            "\x64\x00\x32\x00\x04\x00\x01\x00\x00\x00",
	                            18)));

	// A name is stored to its first NUL; reading gives the combo back.
	c.set_name(std::string("hut\0junk", 8));
	const auto stored = c.write();
	Combo      back   = make();
	ASSERT_TRUE(back.read(stored.data(), stored.size()));
	EXPECT_EQ(back.get_name(), "hut");
	EXPECT_EQ(back.get_members(), c.get_members());
	EXPECT_EQ(back.get_hot_index(), 0);
	EXPECT_EQ(back.get_start_tx(), 94);
	EXPECT_EQ(back.get_footprint_x(), 100);
	EXPECT_EQ(back.get_footprint_w(), 1);
	EXPECT_EQ(back.write(), stored);
}

TEST_F(Combo_test, PickAndTogglePick) {
	Combo c = make();
	EXPECT_EQ(c.add(10, 10, 0, 1, 2, false), Combo::Add_result::added);
	EXPECT_EQ(c.add(10, 10, 0, 1, 2, false), Combo::Add_result::unchanged);
	EXPECT_EQ(c.get_members().size(), 1u);
	EXPECT_EQ(c.add(10, 10, 0, 1, 3, true), Combo::Add_result::added); // Another frame.
	EXPECT_EQ(c.add(10, 10, 0, 1, 2, true), Combo::Add_result::removed);
	ASSERT_EQ(c.get_members().size(), 1u);
	EXPECT_EQ(c.get_members()[0].frame, 3);
}

TEST_F(Combo_test, SpanOf96TilesIsTheLimit) {
	const struct {
		const char* what;
		int         tx, ty;
		bool        accepted;
	} cases[] = {
	        {"96 to the right", 95, 0, true}, {"97 to the right", 96, 0, false},
	        {"96 down", 0, 95, true},         {"97 down", 0, 96, false},
	        {"96 to the left", -95, 0, true}, {"97 to the left", -96, 0, false},
	        {"96 up", 0, -95, true},          {"97 up", 0, -96, false},
	};
	for (const auto& t : cases) {
		SCOPED_TRACE(t.what);
		Combo c = make();
		c.add(0, 0, 0, 1, 0, false);
		const Combo before = c;
		const auto  result = c.add(t.tx, t.ty, 0, 1, 0, false);
		if (t.accepted) {
			EXPECT_EQ(result, Combo::Add_result::added);
			EXPECT_EQ(c.get_footprint_w() * c.get_footprint_h(), 96);
		} else {
			EXPECT_EQ(result, Combo::Add_result::refused);
			EXPECT_EQ(c.get_members(), before.get_members());
			EXPECT_EQ(c.write(), before.write());
			EXPECT_EQ(c.get_footprint_w(), 1);
		}
	}
	// The base counts, not only the position: a 3-tile object ending at 97
	// starts at 95 and reaches back to the first member.
	Combo c = make();
	c.add(0, 0, 0, 1, 0, false);
	EXPECT_EQ(c.add(97, 0, 0, 3, 0, false), Combo::Add_result::refused);

	const auto msgs = Combo::refusal_messages();
	ASSERT_EQ(msgs.size(), 2u);
	EXPECT_EQ(msgs[0].type, 0);
	EXPECT_EQ(msgs[0].payload, bytes(std::string("Selected object is too far from others\0", 39)));
	EXPECT_EQ(msgs[1].type, 52);
	EXPECT_TRUE(msgs[1].payload.empty());
}

TEST_F(Combo_test, BaseStartAndReflectedFrames) {
	Combo c = make();
	// 2 tiles wide, 2 lifts high, at lift 4: lift = (4 + 2 + 1) / 2 = 3.
	c.add(100, 60, 4, 2, 0, false);
	EXPECT_EQ(c.get_start_tx(), 93);
	EXPECT_EQ(c.get_start_ty(), 53);
	EXPECT_EQ(c.get_footprint_x(), 99);
	EXPECT_EQ(c.get_footprint_w(), 2);
	// The start only moves up and left.
	c.add(110, 70, 0, 1, 0, false);
	EXPECT_EQ(c.get_start_tx(), 93);

	// Shape 3 is 3 x 1; frame 32 shows it reflected, 1 x 3.
	Combo r = make();
	r.add(10, 10, 0, 3, 32, false);
	EXPECT_EQ(r.get_footprint_x(), 10);
	EXPECT_EQ(r.get_footprint_y(), 8);
	EXPECT_EQ(r.get_footprint_w(), 1);
	EXPECT_EQ(r.get_footprint_h(), 3);
	EXPECT_EQ(r.get_start_tx(), 10 - 1 - 1 - 2);
	EXPECT_EQ(r.get_start_ty(), 10 - 3 - 1 - 2);

	// A shape without information has no base.
	Combo none = make();
	none.add(5, 5, 0, 999, 0, false);
	EXPECT_EQ(none.get_footprint_w(), 0);
	EXPECT_EQ(none.get_start_tx(), 5 - 0 - 0 - 2);
}

TEST_F(Combo_test, HotSpotRule) {
	struct M {
		int tx, ty, tz;
	};
	const struct {
		const char*    what;
		std::vector<M> members;
		int            hot;
	} cases[] = {
	        {"lowest lift", {{10, 20, 2}, {5, 5, 1}}, 1},
	        {"greater y", {{10, 21, 0}, {12, 20, 0}}, 0},
	        {"greater x", {{10, 20, 0}, {9, 20, 0}, {11, 20, 0}}, 2},
	        {"complete tie, later wins", {{10, 20, 0}, {10, 20, 0}}, 1},
	};
	for (const auto& t : cases) {
		SCOPED_TRACE(t.what);
		Combo c     = make();
		int   frame = 0;
		for (const M& m : t.members) {
			c.add(m.tx, m.ty, m.tz, 1, frame++, false); // Frames keep them apart.
		}
		EXPECT_EQ(c.get_hot_index(), t.hot);
		// Reading the entry keeps the stored hot spot.
		const auto entry = c.write();
		Combo      back  = make();
		back.read(entry.data(), entry.size());
		EXPECT_EQ(back.get_hot_index(), t.hot);
	}
}

TEST_F(Combo_test, RemoveAndMove) {
	Combo c = make();
	c.add(10, 10, 1, 1, 0, false);
	c.add(12, 10, 0, 1, 0, false); // Hot: lowest lift.
	c.add(11, 10, 0, 1, 0, false);
	c.add(30, 10, 1, 1, 0, false);
	ASSERT_EQ(c.get_hot_index(), 1);
	const int sx = c.get_start_tx();
	c.remove(1);
	EXPECT_EQ(c.get_hot_index(), 1); // (11, 10, 0), now at index 1.
	EXPECT_EQ(c.get_start_tx(), sx);
	EXPECT_EQ(c.get_footprint_x(), 10);
	EXPECT_EQ(c.get_footprint_w(), 21);
	c.remove(3);
	c.remove(-1);
	EXPECT_EQ(c.get_members().size(), 3u);

	// Moving the hot-spot member, or others across it, keeps it the hot spot.
	c.move_member(1, 2);
	EXPECT_EQ(c.get_hot_index(), 2);
	c.move_member(0, 2);
	EXPECT_EQ(c.get_hot_index(), 1);
	c.move_member(2, 0);
	EXPECT_EQ(c.get_hot_index(), 2);
	EXPECT_EQ(c.get_members()[c.get_hot_index()].tx, 11);

	c.remove(0);
	c.remove(0);
	c.remove(0);
	EXPECT_EQ(c.get_hot_index(), -1);
	EXPECT_EQ(c.get_footprint_w(), 0);
	EXPECT_EQ(c.get_start_tx(), sx);
}

TEST_F(Combo_test, ReadIsBoundedByTheEntry) {
	Combo full = make();
	full.set_name("well");
	full.add(10, 10, 0, 1, 0, false);
	full.add(12, 10, 0, 2, 0, false);
	const auto entry = full.write();

	// Cut at every length: no read past the end, members only when whole.
	for (std::size_t cut = 0; cut < entry.size(); cut++) {
		Combo c = make();
		EXPECT_FALSE(c.read(entry.data(), cut));
		EXPECT_LE(c.get_members().size(), (cut > 16 ? cut - 16 : 0) / 10);
		EXPECT_TRUE(c.get_hot_index() < static_cast<int>(c.get_members().size()));
	}

	auto patched = [&](std::size_t at, std::uint16_t v) {
		auto e    = entry;
		e[at]     = static_cast<std::uint8_t>(v & 0xff);
		e[at + 1] = static_cast<std::uint8_t>(v >> 8);
		return e;
	};
	const std::size_t hot_at = 8, count_at = 14;

	Combo big = make();
	auto  e   = patched(count_at, 0x7fff);
	EXPECT_FALSE(big.read(e.data(), e.size()));
	EXPECT_EQ(big.get_members().size(), 2u);

	Combo negative = make();
	e              = patched(count_at, 0xffff);
	EXPECT_TRUE(negative.read(e.data(), e.size()));
	EXPECT_TRUE(negative.get_members().empty());
	EXPECT_EQ(negative.get_hot_index(), -1);

	// A stored hot spot naming no member is found again by the rule.
	for (const std::uint16_t hot : {2, 0x7fff, 0xfffe, 0xffff}) {
		Combo c = make();
		e       = patched(hot_at, hot);
		EXPECT_TRUE(c.read(e.data(), e.size()));
		EXPECT_EQ(c.get_hot_index(), 1);
	}

	// A name longer than the entry.
	Combo named = make();
	auto  n     = entry;
	n[3]        = 0xff;
	EXPECT_FALSE(named.read(n.data(), n.size()));
	EXPECT_TRUE(named.get_name().empty());
	EXPECT_TRUE(named.get_members().empty());
}

TEST_F(Combo_test, DrawPlacesMembersAndOutlinesTheSelection) {
	// Shapes 1, 2 and 4 of a small file; frames are w x 3 with the hot spot
	// at the lower right, so the upper-left corner is (w - 1, 2) up-left.
	Temp_dir dir;
	write_whole_file(dir.file("shapes.vga"),
	                 fixtures::flex_of({"", fixtures::rle_shape_entry(1, 10),
	                                    fixtures::rle_shape_entry(2, 20), "",
	                                    fixtures::rle_shape_entry(1, 40)}));
	Shapes_vga_file file(dir.file("shapes.vga").c_str());
	set_infos(file);
	Combo c(&file);
	c.add(10, 10, 0, 1, 0, false);
	c.add(12, 11, 2, 2, 1, false);
	c.add(11, 10, 0, 4, 0, false);
	c.add(11, 11, 0, 2, 5, false); // No frame 5: not drawn.
	const int sx = c.get_start_tx(), sy = c.get_start_ty();

	Recording_painter p;
	c.draw(p, 1, 3, 4);
	ASSERT_EQ(p.calls.size(), 4u);
	const auto expect_call = [&](std::size_t i, char kind, int x, int y, int extra) {
		SCOPED_TRACE(i);
		EXPECT_EQ(p.calls[i].kind, kind);
		EXPECT_EQ(p.calls[i].x, x);
		EXPECT_EQ(p.calls[i].y, y);
		EXPECT_EQ(p.calls[i].extra, extra);
	};
	expect_call(0, 's', 3 + (10 - sx) * 8 - 1, 4 + (10 - sy) * 8 - 2, 0);
	// Frame 1 of shape 2 is 3 wide; lift 2 moves it 8 pixels up and left.
	expect_call(1, 's', 3 + (12 - sx) * 8 - 8 - 2, 4 + (11 - sy) * 8 - 8 - 2, 0);
	expect_call(2, 's', 3 + (11 - sx) * 8 - 1, 4 + (10 - sy) * 8 - 2, 1); // Translucent.
	expect_call(3, 'o', p.calls[1].x, p.calls[1].y, 2 * 1000 + 50);

	// A selection that was not drawn gets no outline.
	p.calls.clear();
	c.draw(p, 3, 0, 0);
	EXPECT_EQ(p.calls.size(), 3u);
	p.calls.clear();
	c.draw(p, 9, 0, 0);
	EXPECT_EQ(p.calls.size(), 3u);
}
