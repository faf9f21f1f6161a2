// The binary shape data files, read_info and write_info over small games
// of N shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "shapes/datafile.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tests/shapes/game_folders.h"
#include "tests/shapes/info_fields.h"

namespace {

	std::string bytes(std::initializer_list<int> list) {
		std::string out;
		// Only the low 8 bits of each value are kept, so bytes above 127 can be given as plain
		// ints.
		for (int b : list) {
			out += static_cast<char>(b & 0xff);
		}
		return out;
	}

	std::string u16(int v) {
		// Low byte first: 300 becomes 2c 01.
		return bytes({v & 0xff, (v >> 8) & 0xff});
	}

	// A test calls make_game, writes the data files it needs, and calls open. It then checks or
	// edits records through at, saves with write_info and compares the patch copies, or calls open
	// again to see what a reload makes of them.
	class Data_files : public Game_folders {
	protected:
		// Gump_info and the equipment of Monster_info are shared by the whole program and outlive
		// a Shapes_vga_file. They are cleared before and after each test, or records left by one
		// would be counted in the next.
		void SetUp() override {
			Game_folders::SetUp();
			Gump_info::clear_all();
			Monster_info::clear_equip();
		}
		void TearDown() override {
			Gump_info::clear_all();
			Monster_info::clear_equip();
			Game_folders::TearDown();
		}
		// A shapes.vga of n empty shapes and the text files a game 3 needs.
		void make_game(int n) {
			write_shape_file(static_file("shapes.vga").c_str(), nullptr, n, false);
			// The manager is reset once shapes.vga has been rewritten, because a test may call
			// make_game again with another number of shapes.
			U7file_manager::get_ptr()->reset();
			for (const char* name :
			     {"shape_info.txt", "bodies.txt", "paperdol_info.txt", "gump_info.txt"}) {
				// Files that exist are kept, so a repeated make_game does not wipe the text files
				// a test has written.
				if (!path_exists(static_file(name))) {
					write_whole_file(static_file(name), "");
				}
			}
		}
		// Opens the game and reads its information (game 3 unless given).
		Shapes_vga_file& open(Zorel_Game game = DEVEL_GAME) {
			// A new object is made each time, since read_info does nothing on one that has already
			// read its information. Unsaved edits are lost with the old object.
			shapes = std::make_unique<Shapes_vga_file>("<STATIC>/shapes.vga");
			Cerr_capture err;
			moved  = shapes->read_info(game, true);
			errors = err.text.str();
			return *shapes;
		}
		// Throws std::out_of_range when the shape has no entry. Shapes that may have none are
		// looked up with info_for_shape instead.
		Shape_info& at(int shape) { return shapes->get_info_map().at(shape); }
		std::string patch(const char* name) { return read_whole_file(patch_file(name)); }

		std::unique_ptr<Shapes_vga_file> shapes;
		// The result of read_info: true when old monster abilities were moved to the actor flags.
		bool                             moved = false;
		std::string                      errors;
	};

} // namespace

TEST(Record_files, count_prefix) {
	// Counts up to 254 take one byte. The byte 255 announces a 16-bit count, low byte first, so
	// 255 itself needs the long form too, and 300 = 0x012c becomes ff 2c 01.
	const struct {
		int         n;
		std::string bytes;
	} cases[] = {{0, bytes({0})},
	             {254, bytes({0xfe})},
	             {255, bytes({0xff, 0xff, 0})},
	             {300, bytes({0xff, 0x2c, 0x01})}};
	for (const auto& c : cases) {
		OBufferDataSource out;
		write_count(out, c.n);
		EXPECT_EQ(out.get_buffer(), c.bytes) << c.n;
	}
}

TEST_F(Data_files, ready_bytes_both_ways_for_both_games) {
	// The lowest bit of the byte is the spell flag and the bits above it are the spot: 6 * 8 + 1 =
	// 49 is spot 6 with the flag set. The same spot can mean different types in the two games.
	const struct {
		Zorel_Game game;
		int        byte, type, alt1, alt2;
	} cases[] = {
	        {BLACK_GATE, 8, 3, 8, 2},      // spot 1
	        {BLACK_GATE, 18 * 8, 3, 8, 2}, // spot 18 reads as spot 1
	        {BLACK_GATE, 6 * 8 + 1, 4, 7, 255},
	        {BLACK_GATE, 200, 1, 255, 255}, // 255, then the default 1
	        {SERPENT_ISLE, 200, 8, 255, 255},
	        {SERPENT_ISLE, 19 * 8, 8, 255, 255}, // 255 as well
	        {SERPENT_ISLE, 20 * 8, 18, 12, 255},
	        {SERPENT_ISLE, 15 * 8, 1, 255, 255},
	};
	make_game(30);
	for (const auto& c : cases) {
		write_whole_file(patch_file("ready.dat"),
		                 bytes({1}) + u16(7) + bytes({c.byte, 0, 0, 0, 0, 0, 0}));
		// Black Gate cannot be read without a static tfa.dat, while game 3 can. The size is 3
		// bytes for each of 1024 shapes and 512 bytes of animation codes, two shapes to a byte.
		write_whole_file(static_file("tfa.dat"), std::string(3584, '\0'));
		write_engine_archive(c.game == BLACK_GATE ? "zorel_bg.flx" : "zorel_si.flx", {});
		open(c.game);
		EXPECT_EQ(at(7).ready_type, c.type) << c.byte;
		EXPECT_EQ(at(7).alt_ready1, c.alt1) << c.byte;
		EXPECT_EQ(at(7).alt_ready2, c.alt2) << c.byte;
		EXPECT_EQ(at(7).spell, (c.byte & 1) != 0);
		EXPECT_EQ(at(7).patch_items & 1u, 1u);
	}
	// Writing: the table of the game, 248 above 22, the spell bit kept.
	const struct {
		// Type 255 with a spell gives 248 + 1 = 249, and type 22 of Serpent Isle gives 18 * 8 + 1
		// = 145.
		Zorel_Game game;
		int        type;
		bool       spell;
		int        byte;
	} writes[] = {{BLACK_GATE, 3, false, 8},
	              {BLACK_GATE, 255, true, 249},
	              {SERPENT_ISLE, 0, false, 32},
	              {SERPENT_ISLE, 22, true, 145}};
	for (const auto& w : writes) {
		make_game(30);
		Shapes_vga_file file("<STATIC>/shapes.vga");
		file.create_info(7).ready_type = static_cast<std::uint8_t>(w.type);
		file.create_info(7).spell      = w.spell;
		// The flag marks the value as edited. ready.dat is not one of the files that a save writes
		// even when nothing has changed.
		file.create_info(7).edited_items |= Shape_info::ready_type_flag;
		// write_info refuses information that was neither read nor declared complete.
		file.mark_info_built();
		file.write_info(w.game);
		EXPECT_EQ(patch("ready.dat"), bytes({1}) + u16(7) + bytes({w.byte, 0, 0, 0, 0, 0, 0}));
	}
}

TEST_F(Data_files, weapon_in_hand_tables) {
	make_game(1024);
	Shapes_vga_file file("<STATIC>/shapes.vga");
	// The file begins with a 2-byte offset for each shape, followed by a 64-byte table of 32 x, y
	// pairs for each shape that has offsets. For 1024 shapes the first table is at 2048 and the
	// second at 2112, and the file ends at 2176. Frame 31, used next, is the last one a table can
	// hold.
	file.create_info(10).set_weapon_offset(0, 1, 2);
	file.create_info(20).set_weapon_offset(31, 5, 6);
	file.mark_info_built();
	file.write_info(DEVEL_GAME);
	const std::string wihh = patch("wihh.dat");
	ASSERT_EQ(wihh.size(), 2176u);
	EXPECT_EQ(wihh.substr(20, 2), u16(2048));
	EXPECT_EQ(wihh.substr(40, 2), u16(2112));

	// A file written for 200 shapes reads back (its tables start at 400);
	// a pair with a value of 64 or more reads as none.
	make_game(200);
	std::string small = std::string(400, '\0');
	// Just shape 3 gets an offset. The 0 left for the other shapes means that they have no table,
	// as the check on shape 4 shows.
	small.replace(2 * 3, 2, u16(400));
	std::string table(64, '\x01');
	// Bytes 8 and 9 are the pair of frame 4. One value out of range is enough to drop the whole
	// pair, although the 3 would be valid.
	table[8] = 70, table[9] = 3;
	write_whole_file(patch_file("wihh.dat"), small + table);
	open();
	int x = 0, y = 0;
	EXPECT_TRUE(at(3).get_weapon_offset(0, x, y));
	EXPECT_EQ(x, 1);
	EXPECT_FALSE(at(3).get_weapon_offset(4, x, y));
	EXPECT_FALSE(at(4).weapon_offsets);
}

TEST_F(Data_files, too_many_weapon_tables_are_refused) {
	make_game(2048);
	Shapes_vga_file file("<STATIC>/shapes.vga");
	// The offsets take 2 * 2048 = 4096 bytes, so the last of 1000 tables would start at 4096 + 999
	// * 64 = 68032, more than a 16-bit offset can hold.
	for (int shape = 0; shape < 1000; shape++) {
		file.create_info(shape).set_weapon_offset(0, 1, 1);
	}
	file.mark_info_built();
	EXPECT_THROW(file.write_info(DEVEL_GAME), zorel_exception);
	// No wgtvol.dat either, although a save writes it before wihh.dat: the refusal has to come
	// before the first file is written, or the patch folder would hold half a save.
	EXPECT_FALSE(path_exists(patch_file("wihh.dat")));
	EXPECT_FALSE(path_exists(patch_file("wgtvol.dat")));
}

TEST_F(Data_files, short_occlude_and_old_container_files) {
	make_game(300);
	// There is one bit per shape, so 10 bytes cover shapes 0 to 79 and shape 80 has to read as not
	// occluding.
	write_whole_file(static_file("occlude.dat"), std::string(10, '\xff'));
	// The first byte is the version, the second the count. Records of version 1 are a shape and a
	// gump without a font, which is why the font reads as -1.
	write_whole_file(static_file("container.dat"),
	                 bytes({1, 2}) + u16(5) + u16(40) + u16(6) + u16(41));
	open();
	EXPECT_TRUE(at(79).occludes);
	EXPECT_FALSE(shapes->info_for_shape(80).occludes);
	EXPECT_EQ(at(5).gump_shape, 40);
	EXPECT_EQ(at(5).gump_font, -1);
	EXPECT_EQ(at(6).gump_shape, 41);
}

TEST_F(Data_files, counts_beyond_the_data_invent_no_records) {
	make_game(100);
	// Three armour records claimed, one there; five equipment records, one.
	write_whole_file(static_file("armor.dat"),
	                 bytes({3}) + u16(9) + bytes({4, 0, 0, 0, 0, 0, 0, 0}));
	// An equipment record takes 60 bytes, so there is data for one of the five.
	write_whole_file(static_file("equip.dat"), bytes({5}) + std::string(60, '\x01'));
	open();
	EXPECT_EQ(at(9).get_armor(), 4);
	int armours = 0;
	// The whole map is searched, because a record made up from missing bytes could turn up under
	// another shape number.
	for (const auto& kv : shapes->get_info_map()) {
		armours += kv.second.armor ? 1 : 0;
	}
	EXPECT_EQ(armours, 1);
	EXPECT_EQ(Monster_info::get_equip_cnt(), 1);
}

TEST_F(Data_files, a_long_count_cut_short_reads_nothing) {
	make_game(100);
	// 255 announces a 16-bit count; the file ends after its first byte.
	write_whole_file(static_file("armor.dat"), bytes({255, 1}));
	open();
	// Taking the cut count for a number of records would give armour to shapes that have none.
	for (const auto& kv : shapes->get_info_map()) {
		EXPECT_FALSE(kv.second.armor) << kv.first;
	}
}

TEST_F(Data_files, deleted_static_weapon_round_trip) {
	make_game(100);
	std::string weapon = u16(12) + std::string(19, '\0');
	weapon[2]          = 7; // ammo
	write_whole_file(static_file("weapons.dat"), bytes({1}) + weapon);
	open();
	ASSERT_TRUE(at(12).weapon);
	at(12).weapon.reset();
	shapes->write_info(DEVEL_GAME);
	// A removed static record cannot just be left out of the patch copy, as the static one would
	// come back on the next load. It is written as a deletion: the shape, zeros, and 255 in the
	// last byte.
	EXPECT_EQ(patch("weapons.dat"), bytes({1}) + u16(12) + std::string(18, '\0') + bytes({255}));
	open();
	EXPECT_FALSE(at(12).weapon);
	// The static part stays noted although the weapon is gone, so it is still known that there is
	// a record to be hidden.
	EXPECT_EQ(at(12).static_parts & Shape_info::weapon_part, unsigned(Shape_info::weapon_part));
}

TEST_F(Data_files, nothing_edited_writes_the_six_whole_files) {
	make_game(200);
	write_whole_file(static_file("weapons.dat"), bytes({1}) + u16(12) + std::string(19, '\0'));
	open();
	shapes->write_info(DEVEL_GAME);
	std::vector<std::string> files;
	for (const char* name :
	     {"shpdims.dat", "wgtvol.dat", "tfa.dat", "wihh.dat", "occlude.dat", "equip.dat",
	      "armor.dat", "weapons.dat", "ammo.dat", "monsters.dat", "container.dat", "ready.dat",
	      "shape_info.txt", "bodies.txt", "paperdol_info.txt", "gump_info.txt"}) {
		if (path_exists(patch_file(name))) {
			files.push_back(name);
		}
	}
	// weapons.dat is missing from the list: its record was read from the static folder and not
	// edited, so it is not copied to the patch. The names are in the order of the loop above, not
	// in the order of writing.
	EXPECT_EQ(files, (std::vector<std::string>{"shpdims.dat", "wgtvol.dat", "tfa.dat", "wihh.dat",
	                                           "occlude.dat", "equip.dat"}));
	EXPECT_EQ(patch("shpdims.dat").size(), 100u);
	// 200 shapes take 3 bytes each in tfa.dat and 2 bytes each in wihh.dat. occlude.dat has 256
	// bytes, although 200 bits would fit in 25.
	EXPECT_EQ(patch("tfa.dat").size(), 600u);
	EXPECT_EQ(patch("wihh.dat").size(), 400u);
	EXPECT_EQ(patch("occlude.dat").size(), 256u);
	EXPECT_EQ(patch("equip.dat"), bytes({0}));
}

TEST_F(Data_files, read_info_defaults_and_old_monster_abilities) {
	make_game(100);
	// Monster 20 can teleport (byte 20 bit 0 of the 23 after the shape);
	// monster 21 too, with the actor flag already given.
	std::string monster = std::string(23, '\0');
	monster[13]         = 0x01; // byte 15 of the record
	write_whole_file(static_file("monsters.dat"),
	                 bytes({2}) + u16(20) + monster + u16(21) + monster);
	// Shape 21 already has the flag here, the third value being bit 2 of the actor flags, which is
	// the 4 expected for shape 20 below.
	write_whole_file(static_file("shape_info.txt"),
	                 "%%section version\n:7\n%%endsection\n%%section "
	                 "actor_flags\n:21/0/0/1\n%%endsection\n");
	open();
	ASSERT_TRUE(at(20).monstinf);
	EXPECT_TRUE(moved);
	EXPECT_EQ(at(20).actor_flags, 4);
	EXPECT_EQ(at(20).edited_items & Shape_info::actor_flags_flag,
	          unsigned(Shape_info::actor_flags_flag));
	// The monster record counts as edited as well, because the flag was taken out of it.
	EXPECT_TRUE(at(20).monstinf->is_edited());
	EXPECT_FALSE(at(20).monstinf->teleports);
	// Shape 21 is reported like shape 20, but its actor flags did not change and so are not marked
	// as edited.
	EXPECT_EQ(at(21).edited_items & Shape_info::actor_flags_flag, 0u);
	EXPECT_EQ(errors,
	          "Shape 20 is a monster that can teleport, teleport flag moved from Monster info ( "
	          "monster.dat ) to Actor info ( shape_info.txt ) as NPC flags.\n"
	          "Shape 21 is a monster that can teleport, teleport flag moved from Monster info ( "
	          "monster.dat ) to Actor info ( shape_info.txt ) as NPC flags.\n");
	EXPECT_EQ(at(21).ready_type, 8);
	// The default ready type holds even for a shape number past the 100 shapes of the file.
	EXPECT_EQ(shapes->info_for_shape(500).ready_type, 8);
	// A second call changes nothing, even with new patch files.
	write_whole_file(patch_file("armor.dat"),
	                 bytes({1}) + u16(9) + bytes({4, 0, 0, 0, 0, 0, 0, 0}));
	// The information has already been read, so the call returns false and the new armor.dat is
	// not looked at.
	EXPECT_FALSE(shapes->read_info(DEVEL_GAME, true));
	EXPECT_FALSE(shapes->info_for_shape(9).armor);
}

TEST_F(Data_files, failed_read_info_drops_everything_and_blocks_saving) {
	make_game(100);
	write_whole_file(static_file("gump_info.txt"),
	                 "%%section version\n:1\n%%endsection\n%%section special\n:3\n%%endsection\n");
	write_whole_file(static_file("equip.dat"), bytes({1}) + std::string(60, '\x01'));
	// The engine's archive is in place, so the static tfa.dat is what stops the read.
	write_engine_archive("zorel_bg.flx", {});
	shapes = std::make_unique<Shapes_vga_file>("<STATIC>/shapes.vga");
	try {
		shapes->read_info(BLACK_GATE, true);
		FAIL() << "read without the static tfa.dat";
	} catch (const file_open_exception& e) {
		EXPECT_STREQ(e.what(), "Error opening file <STATIC>/tfa.dat");
		EXPECT_EQ(e.source_line, 788);
	}
	// The equipment was there to be read, but a failed read keeps nothing, not even in the shared
	// tables. The object then counts as unread, which makes write_info refuse instead of saving
	// empty data over the patch.
	EXPECT_FALSE(shapes->is_info_read());
	EXPECT_TRUE(shapes->get_info_map().empty());
	EXPECT_EQ(Monster_info::get_equip_cnt(), 0);
	EXPECT_THROW(shapes->write_info(BLACK_GATE), zorel_exception);
	EXPECT_FALSE(path_exists(patch_file("tfa.dat")));

	// A retry with the file in place succeeds; an animation block cut short
	// reads its missing codes as 0.
	std::string tfa(3073, '\0');
	// 3073 bytes are the 3072 of the shape records and a single animation byte. Its low half is
	// the code of shape 0 and its high half that of shape 1, so shape 5 has no code in the file.
	tfa[3072] = 0x10; // shape 1: code 1, shape 0: none
	write_whole_file(static_file("tfa.dat"), tfa);
	// The same object is used again: a failed read must not count as having been read.
	EXPECT_NO_THROW(shapes->read_info(BLACK_GATE, true));
	EXPECT_FALSE(at(0).aniinf);
	EXPECT_FALSE(at(5).aniinf);
	EXPECT_NO_THROW(shapes->write_info(BLACK_GATE));
}

TEST_F(Data_files, fix_old_shape_info_restores_static_weapons) {
	make_game(100);
	write_whole_file(static_file("weapons.dat"),
	                 bytes({1}) + u16(12) + bytes({7}) + std::string(18, '\0'));
	write_whole_file(patch_file("weapons.dat"), bytes({2}) + u16(12) + bytes({9}) +
	                                                    std::string(18, '\0') + u16(13) +
	                                                    bytes({5}) + std::string(18, '\0'));
	open();
	ASSERT_TRUE(at(12).weapon && at(13).weapon);
	EXPECT_EQ(at(12).weapon->ammo, 9);
	// Weapon 12 goes back to its static record, ammo 7, and no longer counts as coming from the
	// patch. Weapon 13 has no static record to go back to and keeps its patch values.
	shapes->fix_old_shape_info(DEVEL_GAME);
	EXPECT_EQ(at(12).weapon->ammo, 7);
	EXPECT_FALSE(at(12).weapon->from_patch());
	EXPECT_EQ(at(13).weapon->ammo, 5);
}

TEST_F(Data_files, fix_old_shape_info_leaves_armour_alone) {
	make_game(100);
	write_whole_file(static_file("armor.dat"),
	                 bytes({1}) + u16(9) + bytes({4, 0, 0, 0, 0, 0, 0, 0}));
	write_whole_file(patch_file("armor.dat"),
	                 bytes({1}) + u16(9) + bytes({6, 0, 0, 0, 0, 0, 0, 0}));
	open();
	shapes->fix_old_shape_info(DEVEL_GAME);
	// Unlike weapons, armour keeps its patch value of 6 where the static record has 4.
	EXPECT_EQ(at(9).get_armor(), 6);
}

TEST_F(Data_files, patch_deletion_without_static_part_stays_a_deletion) {
	make_game(100);
	const std::string deletion = u16(30) + std::string(18, '\0') + bytes({255});
	write_whole_file(patch_file("weapons.dat"), bytes({1}) + deletion);
	open();
	ASSERT_TRUE(at(30).weapon);
	// With no static record to hide, the deletion is kept in memory as an invalid weapon. Dropping
	// it on load would lose it from the patch copy at the next save.
	EXPECT_TRUE(at(30).weapon->is_invalid());
	shapes->write_info(DEVEL_GAME);
	EXPECT_EQ(patch("weapons.dat"), bytes({1}) + deletion);
}

TEST_F(Data_files, failed_commit_stops_the_save) {
	make_game(100);
	open();
	// The old copy is written after the load, so that it plays no part in what was read.
	write_whole_file(patch_file("tfa.dat"), "old");
	// tfa.dat cannot be completed; every other file is written as usual.
	set_output_stream_factory([](const char* path, std::ios_base::openmode mode) {
		// Looking for the name anywhere in the path also matches a temporary file whose name
		// contains it.
		if (std::string(path).find("tfa.dat") != std::string::npos) {
			return make_failing_stream();
		}
		// The pointer is given its base type by name, because both returns of the lambda must have
		// the same type.
		return std::unique_ptr<std::ostream>(new std::ofstream(path, mode));
	});
	try {
		shapes->write_info(DEVEL_GAME);
		FAIL() << "a failed commit was reported as saved";
	} catch (const file_write_exception& e) {
		EXPECT_STREQ(e.what(), "Error writing to file <PATCH>/tfa.dat");
	}
	EXPECT_EQ(patch("wgtvol.dat").size(), 200u);
	EXPECT_EQ(patch("tfa.dat"), "old");
	// wgtvol.dat comes before tfa.dat in a save and wihh.dat after it, so the first is complete
	// and the second was never begun.
	EXPECT_FALSE(path_exists(patch_file("wihh.dat")));
}

namespace {

	// A part record of size bytes for shape: the shape, one value byte,
	// zeros.
	std::string record(int shape, int value, std::size_t size) {
		// The size counts the two shape bytes and must be at least 3, or the unsigned subtraction
		// wraps. record(9, 4, 10) gives 09 00 04 and seven zeros.
		return u16(shape) + bytes({value}) + std::string(size - 3, '\0');
	}

	// Describes a file of fixed-size part records, so that one test body can run over all four
	// kinds. The functions test for the part and remove it from a shape's information.
	struct Part_file {
		const char* name;
		std::size_t size;
		int         shape;
		bool (*has)(const Shape_info&);
		void (*remove)(Shape_info&);
	};
	const Part_file part_files[] = {
	        {"armor.dat", 10, 9, [](const Shape_info& i) { return bool(i.armor); },
	         [](Shape_info& i) { i.armor.reset(); }},
	        {"weapons.dat", 21, 12, [](const Shape_info& i) { return bool(i.weapon); },
	         [](Shape_info& i) { i.weapon.reset(); }},
	        {"ammo.dat", 13, 14, [](const Shape_info& i) { return bool(i.ammo); },
	         [](Shape_info& i) { i.ammo.reset(); }},
	        {"monsters.dat", 25, 20, [](const Shape_info& i) { return bool(i.monstinf); },
	         [](Shape_info& i) { i.monstinf.reset(); }},
	};

	// The first shape below n whose values differ between two lists of
	// described shapes, as a message; "" when they are all the same.
	std::string first_difference(const std::vector<std::string>& a,
	                             const std::vector<std::string>& b) {
		for (std::size_t s = 0; s < a.size() && s < b.size(); s++) {
			if (a[s] != b[s]) {
				return "shape " + std::to_string(s) + ":\n" + a[s] + "--- became ---\n" + b[s];
			}
		}
		// The loop stops at the end of the shorter list, so a difference in length has to be
		// reported separately.
		return a.size() == b.size() ? "" : "a different number of shapes";
	}

} // namespace

TEST_F(Data_files, removing_the_last_patch_record_empties_the_patch_copy) {
	for (const Part_file& f : part_files) {
		SCOPED_TRACE(f.name);
		make_game(100);
		write_whole_file(patch_file(f.name), bytes({1}) + record(f.shape, 4, f.size));
		open();
		ASSERT_TRUE(f.has(at(f.shape)));
		f.remove(at(f.shape));
		shapes->write_info(DEVEL_GAME);
		// No static record exists, so no deletion is needed. The file is still rewritten with a
		// count of 0, since leaving it alone would bring the record back on the next load.
		EXPECT_EQ(patch(f.name), bytes({0}));
		open();
		EXPECT_FALSE(f.has(shapes->info_for_shape(f.shape)));
		remove_file(patch_file(f.name).c_str());
	}
}

TEST_F(Data_files, a_patch_copy_holding_no_records_keeps_its_bytes) {
	make_game(100);
	// These are four ways to hold no records: a count of 0 with bytes after it, no bytes at all,
	// version 2 with a count of 0, and a long count of 0. None is rewritten into a tidier form.
	const struct {
		const char* name;
		std::string bytes;
	} files[] = {{"armor.dat", bytes({0}) + "tail"},
	             {"weapons.dat", ""},
	             {"container.dat", bytes({2, 0})},
	             {"ready.dat", bytes({255, 0, 0})}};
	for (const auto& f : files) {
		write_whole_file(patch_file(f.name), f.bytes);
	}
	open();
	shapes->write_info(DEVEL_GAME);
	for (const auto& f : files) {
		EXPECT_EQ(patch(f.name), f.bytes) << f.name;
	}
}

TEST_F(Data_files, fix_old_shape_info_is_saved_over_the_old_patch_copy) {
	make_game(100);
	write_whole_file(static_file("weapons.dat"), bytes({1}) + record(12, 7, 21));
	write_whole_file(patch_file("weapons.dat"), bytes({1}) + record(12, 9, 21));
	open();
	shapes->fix_old_shape_info(DEVEL_GAME);
	shapes->write_info(DEVEL_GAME);
	// The patch record with ammo 9 has to leave the file, or it would win over the static one
	// again on reload.
	EXPECT_EQ(patch("weapons.dat"), bytes({0}));
	open();
	ASSERT_TRUE(at(12).weapon);
	EXPECT_EQ(at(12).weapon->ammo, 7);
}

TEST_F(Data_files, a_record_cut_short_is_neither_read_nor_saved) {
	struct Case {
		const char* name;
		std::string whole, cut; // the file up to its last record, that record cut
		int         cut_shape;
	};
	std::vector<Case> cases;
	for (const Part_file& f : part_files) {
		// The count claims two records. The second belongs to the next shape number and loses its
		// last byte, so it is a byte short of complete.
		cases.push_back({f.name, bytes({2}) + record(f.shape, 4, f.size),
		                 record(f.shape + 1, 5, f.size), f.shape + 1});
		cases.back().cut.pop_back();
	}
	cases.push_back(
	        {"container.dat", bytes({2, 2}) + u16(5) + u16(40) + u16(6), u16(6) + u16(41), 6});
	// A version 2 container record has 6 bytes and the case above cuts it to 4, a whole version 1
	// record. Here a version 1 record of 4 bytes is cut to 3.
	cases.push_back({"container.dat", bytes({1, 2}) + u16(5) + u16(40), u16(6) + bytes({41}), 6});
	cases.push_back({"ready.dat", bytes({2}) + u16(7) + bytes({8, 0, 0, 0, 0, 0, 0}),
	                 u16(8) + bytes({8}), 8});
	// The patch copy after a load and a save of these bytes as the patch
	// copy of a fresh game.
	const auto saved = [&](const Case& c, const std::string& file) {
		// The patch folder is made anew on each call, so the two calls compared below do not
		// affect each other, whichever runs first.
		remove_directory(dir.file("patch").c_str(), true);
		make_directory(dir.file("patch").c_str());
		make_game(100);
		write_whole_file(patch_file(c.name), file);
		open();
		// The cut record must not even leave an empty entry for its shape in the map.
		EXPECT_EQ(shapes->get_info_map().count(c.cut_shape), 0u);
		shapes->write_info(DEVEL_GAME);
		return patch(c.name);
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.whole.size()));
		// Saved as if the cut record were not there at all.
		std::string whole                                     = c.whole;
		// The count is the first byte, except in container.dat, where the version comes before it.
		// It is lowered to 1 to match the one whole record.
		whole[c.name == std::string("container.dat") ? 1 : 0] = 1; // its count
		EXPECT_EQ(saved(c, c.whole + c.cut), saved(c, whole));
	}
}

TEST_F(Data_files, saving_information_that_was_never_read_is_refused) {
	make_game(100);
	const std::string weights(200, '\x02');
	write_whole_file(patch_file("wgtvol.dat"), weights);
	Shapes_vga_file file("<STATIC>/shapes.vga");
	try {
		file.write_info(DEVEL_GAME);
		FAIL() << "information that was never read was saved";
	} catch (const zorel_exception& e) {
		EXPECT_NE(std::string(e.what()).find("never read"), std::string::npos) << e.what();
	}
	// The refused save must leave the patch copy as it was, not fill it with the defaults of an
	// empty object.
	EXPECT_EQ(patch("wgtvol.dat"), weights);
	EXPECT_FALSE(path_exists(patch_file("tfa.dat")));
	// Read first, it saves what it read.
	file.read_info(DEVEL_GAME, true);
	file.write_info(DEVEL_GAME);
	EXPECT_EQ(patch("wgtvol.dat"), weights);
	// Information built in memory is saved once it is declared complete.
	Shapes_vga_file built("<STATIC>/shapes.vga");
	built.create_info(5).weight = 9;
	built.mark_info_built();
	built.write_info(DEVEL_GAME);
	// Weight and volume take a byte each, so shape 5 is at 5 * 2 = 10, with weight 9 and volume 0.
	EXPECT_EQ(patch("wgtvol.dat").substr(10, 2), bytes({9, 0}));
}

TEST_F(Data_files, a_deleted_animation_of_tfa_dat_stays_deleted) {
	const struct {
		Zorel_Game  game;
		const char* archive;
	} games[] = {{BLACK_GATE, "zorel_bg.flx"}, {SERPENT_ISLE, "zorel_si.flx"}};
	for (const auto& g : games) {
		SCOPED_TRACE(g.archive);
		make_game(100);
		// The deletion saved for the previous game must go, or shape 1 would have no animation
		// when this game is opened.
		remove_file(patch_file("shape_info.txt").c_str());
		std::string tfa(3584, '\0');
		tfa[3072] = 0x10; // shape 1: code 1
		write_whole_file(static_file("tfa.dat"), tfa);
		write_engine_archive(g.archive, {});
		open(g.game);
		ASSERT_TRUE(at(1).aniinf);
		EXPECT_EQ(at(1).static_parts & Shape_info::animation_part,
		          unsigned(Shape_info::animation_part));
		at(1).aniinf.reset();
		shapes->write_info(g.game);
		// The static tfa.dat still has the code, so the removal is recorded in shape_info.txt,
		// with -255 after the shape.
		EXPECT_NE(patch("shape_info.txt").find("%%section animation\n:1/-255\n"),
		          std::string::npos);
		open(g.game);
		EXPECT_FALSE(at(1).aniinf);
		// Untouched, it is not written.
		make_game(100);
		remove_file(patch_file("shape_info.txt").c_str());
		open(g.game);
		shapes->write_info(g.game);
		EXPECT_FALSE(path_exists(patch_file("shape_info.txt")));
	}
}

TEST_F(Data_files, a_save_changes_no_value_of_an_untouched_shape) {
	make_game(100);
	// Some shapes with information, most without.
	write_whole_file(static_file("weapons.dat"), bytes({1}) + record(12, 7, 21));
	write_whole_file(static_file("ready.dat"), bytes({1}) + u16(7) + bytes({8, 0, 0, 0, 0, 0, 0}));
	// 40 bytes at two per shape give weights and volumes to shapes 0 to 19 only.
	write_whole_file(static_file("wgtvol.dat"), std::string(40, '\x03'));
	// The lambda looks through shapes at each call, so after the second open it describes the
	// reloaded game.
	const auto all = [&] {
		std::vector<std::string> out;
		for (int s = 0; s < 100; s++) {
			out.push_back(info_fields::describe(shapes->info_for_shape(s)));
		}
		return out;
	};
	open();
	const auto before = all();
	shapes->write_info(DEVEL_GAME);
	// Saving must not alter the information in memory, for instance by filling in defaults.
	EXPECT_EQ(first_difference(before, all()), "") << "after the save";
	open();
	// tfa.dat cannot hold a footprint of 0 x 0: once it is saved, a shape
	// the game had no tfa record for has the 1 x 1 of a record of zeros.
	auto reloaded = before;
	for (std::string& text : reloaded) {
		const std::size_t at = text.find("tiles: 0 0 0\n");
		if (at != std::string::npos) {
			// 13 is the length of the text searched for, newline included. This is the only
			// difference allowed after a reload.
			text.replace(at, 13, "tiles: 1 1 0\n");
		}
	}
	EXPECT_EQ(first_difference(reloaded, all()), "") << "after a reload";
}
