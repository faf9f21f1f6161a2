// Shape groups and the groups file: the object layout, reading patch or
// static copy, writing through the replacing writer, and built-in groups
// over a small shapes.vga with shape information made in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"
#include "mapedit/shapegroup.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tests/shapes/game_folders.h"

namespace {

	// Stores the low 16 bits of v, low byte first, so 300 (0x12c) becomes the bytes 2c 01. Higher
	// bits are dropped without notice.
	std::string u16(int v) {
		return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
	}

	// One groups-file object as stored.
	std::string object(const std::string& name, std::initializer_list<int> members) {
		// The NUL goes in explicitly because it ends the name in the file, and the count follows
		// as two bytes. For "abc" with {5, 300} that makes 4 + 2 + 4 = 10 bytes.
		std::string out = name + '\0' + u16(static_cast<int>(members.size()));
		for (int m : members) {
			out += u16(m);
		}
		return out;
	}

	// The application's side, recording what the groups file asks of it.
	struct Test_env : Shape_group_env {
		// Stays null in the plain Groups tests. Builtin_groups points it at a file it owns and
		// clears it before that file is destroyed.
		Shapes_vga_file*         shapes    = nullptr;
		int                      converted = 0;
		std::vector<std::string> alerts;
		// The exception's message of each failure, beside its alert.
		std::vector<std::string> reasons;

		Shapes_vga_file* main_shapes_file() override { return shapes; }
		Zorel_Game       game_type() override { return DEVEL_GAME; }
		void             shape_info_converted() override { converted++; }
		void             alert(const std::string& message) override { alerts.push_back(message); }
		// Fills both lists, while alert() fills only the first, so equal indexes in the two match
		// only while no plain alert has been recorded.
		void alert_failure(const std::string& message, const std::exception& failure) override {
			alerts.push_back(message);
			reasons.push_back(failure.what());
		}
	};

	class Groups : public Game_folders {
	protected:
		void write_static(const std::vector<std::string>& objects) {
			write_whole_file(static_file("shapes.vga.grp"), make_flex(objects));
		}
		void write_patch(const std::vector<std::string>& objects) {
			write_whole_file(patch_file("shapes.vga.grp"), make_flex(objects));
		}
		// Every call constructs a new object that reads the disk again, so a test that opens after
		// write() sees what was really stored. The object keeps working with &env, which the
		// fixture owns, so it must not outlive the test body.
		std::unique_ptr<Shape_group_file> open() {
			return std::make_unique<Shape_group_file>("shapes.vga.grp", &env);
		}
		std::string written() { return read_whole_file(patch_file("shapes.vga.grp")); }

		Test_env env;
	};

	std::vector<int> members_of(const Shape_group& grp) {
		return grp.get_members();
	}

} // namespace

TEST_F(Groups, written_file_layout_and_round_trip) {
	auto file = open();
	EXPECT_EQ(file->size(), 0);
	// No user groups: a Flex archive with no objects.
	ASSERT_TRUE(file->write());
	// With no objects the archive ends right after its header: there is no table entry and no
	// data.
	EXPECT_EQ(written().size(), Flex_header::SIZE);

	// The group is told its file at construction, but belongs to the test until insert() takes the
	// pointer over.
	auto abc = std::make_unique<Shape_group>("abc", file.get());
	abc->add(5);
	abc->add(300);
	file->insert(0, std::move(abc));
	ASSERT_TRUE(file->write());
	const std::string bytes = written();
	// The object "abc" is 10 bytes long, so it has to start at 146 - 10 = 136, the offset compared
	// below.
	ASSERT_EQ(bytes.size(), 146u);
	EXPECT_EQ(bytes.substr(0, 24), "ZorelStudio shape groups");
	EXPECT_EQ(bytes.substr(136), object("abc", {5, 300}));
	// add() and insert() had set the flag; a successful write clears it.
	EXPECT_FALSE(file->is_modified());

	// An empty name is a lone NUL; 70000 keeps its low 16 bits.
	auto unnamed = std::make_unique<Shape_group>("", file.get());
	// 70000 is 0x11170, and the two stored bytes hold 0x1170, which reads back as 4464.
	unnamed->add(70000);
	unnamed->add(2);
	file->insert(1, std::move(unnamed));
	ASSERT_TRUE(file->write());
	auto back = open();
	ASSERT_EQ(back->size(), 2);
	EXPECT_EQ(back->get(0)->get_name(), "abc");
	EXPECT_EQ(members_of(*back->get(0)), (std::vector<int>{5, 300}));
	EXPECT_EQ(back->get(1)->get_name(), "");
	EXPECT_EQ(members_of(*back->get(1)), (std::vector<int>{4464, 2}));
	EXPECT_TRUE(env.alerts.empty());
}

TEST_F(Groups, groups_saved_unchanged_keep_the_title_their_file_had) {
	const std::vector<std::string> objects = {object("Trees", {300, 301}), object("Walls", {150})};
	// The three cases are a title of 23 characters, the title make_flex gives by itself, and one
	// that fills the 80 bytes of the Flex title field and leaves no room for a NUL.
	for (const std::string& title :
	     {std::string("Written by another tool"), std::string(), std::string(80, 'T')}) {
		std::string bytes = make_flex(objects);
		// Overwrites as many bytes as the title has, so the offsets behind it stay right. The
		// empty title replaces nothing.
		bytes.replace(0, title.size(), title);
		write_whole_file(static_file("shapes.vga.grp"), bytes);
		// The previous turn saved a patch copy, which would be read in place of the static file
		// just written.
		std::remove(patch_file("shapes.vga.grp").c_str());
		auto file = open();
		ASSERT_EQ(file->size(), 2) << title;
		// Nothing was edited, yet write() still produces the patch copy, and the whole archive is
		// compared, not just its title.
		ASSERT_TRUE(file->write());
		EXPECT_EQ(written(), bytes) << title;
	}
}

TEST_F(Groups, reading_keeps_members_as_stored_and_patch_replaces_static) {
	write_static({object("static one", {1}), object("static two", {2})});
	auto from_static = open();
	ASSERT_EQ(from_static->size(), 2);
	EXPECT_EQ(from_static->get(1)->get_name(), "static two");

	write_patch({object("dups", {7, 7, 3})});
	auto file = open();
	// One group, not three: the patch copy takes the place of the static one and the two are not
	// merged.
	ASSERT_EQ(file->size(), 1);
	Shape_group& dups = *file->get(0);
	// The repeated 7 survives reading. Only add() refuses a member that is already there, so a
	// list may hold duplicates that came from the file.
	EXPECT_EQ(members_of(dups), (std::vector<int>{7, 7, 3}));
	// Groups read from disk get their file pointer too; without it an edit to a member could not
	// mark the file modified.
	EXPECT_EQ(dups.get_file(), file.get());
	EXPECT_FALSE(file->is_modified());
	// Adding a member already there changes nothing, not even the flag.
	dups.add(3);
	EXPECT_EQ(dups.size(), 3);
	EXPECT_FALSE(file->is_modified());
	dups.add(9);
	EXPECT_EQ(dups[3], 9);
	EXPECT_TRUE(file->is_modified());

	// Neither copy: no groups and nothing reported.
	Shape_group_file none("u7chunks.grp", &env);
	EXPECT_EQ(none.size(), 0);
	EXPECT_TRUE(env.alerts.empty());
}

TEST_F(Groups, member_and_list_edits_set_modified) {
	// The names differ only by a longer tail or by case, so that find() is shown to compare whole
	// names exactly.
	write_patch({object("ab", {1, 2, 3}), object("abc", {}), object("Ab", {4})});
	// Each edit gets a file of its own. Were they run on one object, the first would set the flag
	// and the others would prove nothing.
	const std::vector<std::pair<const char*, std::function<void(Shape_group_file&)>>> edits = {
	        {"del", [](Shape_group_file& f) { f.get(0)->del(1); }},
	        {"swap", [](Shape_group_file& f) { f.get(0)->swap(0); }},
	        {"insert",
	         [](Shape_group_file& f) { f.insert(7, std::make_unique<Shape_group>("new", &f)); }},
	        {"replace",
	         [](Shape_group_file& f) {
		         // replace() hands the group that was at the position back to the caller, here
		         // "abc" from position 1.
		         auto old = f.replace(1, std::make_unique<Shape_group>("x", &f));
		         EXPECT_EQ(old->get_name(), "abc");
	         }},
	        {"remove", [](Shape_group_file& f) { EXPECT_EQ(f.remove(2), nullptr); }},
	};
	for (const auto& [what, edit] : edits) {
		auto file = open();
		edit(*file);
		EXPECT_TRUE(file->is_modified()) << what;
	}

	auto file = open();
	EXPECT_EQ(file->find("ab"), 0);
	EXPECT_EQ(file->find("Ab"), 2);
	EXPECT_EQ(file->find("a"), -1);
	EXPECT_EQ(file->find("abcd"), -1);
	// Both calls take positions, not shape numbers: swap(1) exchanges positions 1 and 2, turning
	// {1, 2, 3} into {1, 3, 2}, and del(0) then leaves {3, 2}.
	file->get(0)->swap(1);
	file->get(0)->del(0);
	EXPECT_EQ(members_of(*file->get(0)), (std::vector<int>{3, 2}));
	auto kept = file->remove(0, false);
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(kept->get_name(), "ab");
	// The groups behind the removed one move up, so "Ab" goes from 2 to 1. An index kept across a
	// removal is stale.
	EXPECT_EQ(file->find("Ab"), 1);
	file->insert(0, std::move(kept));
	EXPECT_EQ(file->find("ab"), 0);
}

TEST(Group_objects, broken_layouts_are_refused) {
	// An object is valid only if it has a NUL, two count bytes and then exactly twice the count in
	// bytes. The smallest is therefore three bytes, an empty name with no members. The "one member
	// missing" case keeps 7 of 8 bytes, half of the last member, and a count of 0xffff would need
	// 131070 bytes where only two follow.
	const struct {
		const char* what;
		std::string bytes;
		bool        valid;
	} cases[] = {
	        {"empty", "", false},
	        {"two bytes", std::string("\0\0", 2), false},
	        {"no NUL", "abcdef", false},
	        {"name without a count", std::string("ab\0\x01", 4), false},
	        {"one member missing", object("g", {1, 2}).substr(0, 7), false},
	        {"a byte too many", object("g", {1}) + 'x', false},
	        {"count larger than the object", std::string("g\0\xff\xff", 4) + u16(1), false},
	        {"no name, no members", std::string("\0\0\0", 3), true},
	        {"NUL in a member", object("g", {0x100, 0}), true},
	};
	for (const auto& c : cases) {
		// The size is passed along because the bytes may hold NULs anywhere; parse() cannot rely
		// on a terminator.
		const auto* data   = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
		const auto  parsed = Shape_group::parse(data, c.bytes.size());
		EXPECT_EQ(parsed.has_value(), c.valid) << c.what;
	}
	// 0x100 is stored as 00 01, so NUL bytes also occur behind the name. Only the first one ends
	// the name.
	const std::string bytes = object("g", {0x100, 0});
	const auto        parsed =
	        Shape_group::parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
	ASSERT_TRUE(parsed);
	EXPECT_EQ(parsed->name, "g");
	EXPECT_EQ(parsed->members, (std::vector<int>{0x100, 0}));
}

TEST_F(Groups, broken_objects_are_skipped_with_a_line) {
	write_patch({object("first", {1}), "no nul", "", object("last", {2})});
	// Has to exist before open(), since the objects are read, and the complaints printed, during
	// construction.
	Cerr_capture err;
	auto         file = open();
	ASSERT_EQ(file->size(), 2);
	EXPECT_EQ(file->get(0)->get_name(), "first");
	EXPECT_EQ(file->get(1)->get_name(), "last");
	EXPECT_FALSE(file->is_modified());
	const std::string text = err.text.str();
	// The numbers count objects in the archive, not groups kept: "last" was object 3 but ends up
	// as group 1.
	EXPECT_NE(text.find("Skipping group 1 of '<PATCH>/shapes.vga.grp'"), std::string::npos);
	EXPECT_NE(text.find("Skipping group 2 of"), std::string::npos);
}

TEST_F(Groups, file_that_is_no_flex_is_reported_and_kept_until_groups_are_saved) {
	write_whole_file(patch_file("shapes.vga.grp"), "not an archive at all");
	auto file = open();
	EXPECT_EQ(file->size(), 0);
	EXPECT_FALSE(file->is_modified());
	ASSERT_EQ(env.alerts.size(), 1u);
	EXPECT_EQ(env.alerts[0], "File <PATCH>/shapes.vga.grp is not of type FLEX. Its groups are "
	                         "not shown; saving groups replaces it.");
	// Opening leaves the unreadable file as it was. Only the write() below, made after a group was
	// added, replaces it.
	EXPECT_EQ(written(), "not an archive at all");

	file->insert(0, std::make_unique<Shape_group>("mine", file.get()));
	ASSERT_TRUE(file->write());
	EXPECT_TRUE(Flex::is_flex(File_locator(patch_file("shapes.vga.grp"))));
}

TEST_F(Groups, failed_write_keeps_the_file_and_the_modified_flag) {
	write_patch({object("old", {1})});
	const std::string                                                before   = written();
	const std::vector<std::pair<const char*, std::function<void()>>> failures = {
	        {"commit fails", [this] { make_commits_fail(); }},
	        {"folder missing", [this] { add_system_path("<PATCH>", dir.file("nowhere")); }},
	};
	for (const auto& [what, fail] : failures) {
		auto file = open();
		file->get(0)->add(2);
		// Both lists are emptied so that the counts below cover this turn alone.
		env.alerts.clear();
		env.reasons.clear();
		// Comes after open() and add(), so the groups were read normally and only the save meets
		// the failure.
		fail();
		EXPECT_FALSE(file->write()) << what;
		EXPECT_TRUE(file->is_modified()) << what;
		EXPECT_EQ(env.alerts, std::vector<std::string>{"Error writing '<PATCH>/shapes.vga.grp'"})
		        << what;
		// With the file layer's own reason.
		ASSERT_EQ(env.reasons.size(), 1u) << what;
		EXPECT_NE(env.reasons[0].find("shapes.vga.grp"), std::string::npos) << env.reasons[0];
		// Undoes both kinds of failure, whichever was set up, so that the second save can succeed.
		set_output_stream_factory(nullptr);
		add_system_path("<PATCH>", dir.file("patch"));
		EXPECT_EQ(written(), before) << what;
		// The next save succeeds and clears the flag.
		EXPECT_TRUE(file->write()) << what;
		EXPECT_FALSE(file->is_modified()) << what;
		// Puts back the group with member 1 only. Otherwise the next turn would read {1, 2},
		// add(2) would change nothing, and the flag expected after the failed write would never be
		// set.
		write_whole_file(patch_file("shapes.vga.grp"), before);
	}
}

// --- Built-in groups --------------------------------------------------------

namespace {

	class Builtin_groups : public Groups {
	protected:
		void SetUp() override {
			Groups::SetUp();
			// These tables are static and shared by the whole process, so they are cleared before
			// and after each test to keep entries from leaking between tests.
			Gump_info::clear_all();
			Monster_info::clear_equip();
		}
		void TearDown() override {
			// The environment holds a plain pointer to the shapes file, so it is cleared before
			// the file is destroyed.
			env.shapes = nullptr;
			shapes.reset();
			Gump_info::clear_all();
			Monster_info::clear_equip();
			Groups::TearDown();
		}
		// A shapes.vga of n empty shapes and the text files a game 3 needs.
		void make_game(int n) {
			write_shape_file(static_file("shapes.vga").c_str(), nullptr, n, false);
			for (const char* name :
			     {"shape_info.txt", "bodies.txt", "paperdol_info.txt", "gump_info.txt"}) {
				write_whole_file(static_file(name), "");
			}
			// Done after the files are written and before the shapes file is opened, so that
			// loading starts from the new files.
			U7file_manager::get_ptr()->reset();
			shapes     = std::make_unique<Shapes_vga_file>("<STATIC>/shapes.vga");
			env.shapes = shapes.get();
		}
		std::unique_ptr<Shapes_vga_file> shapes;
	};

} // namespace

TEST(Builtin_list, positions_give_types) {
	// Positions -20 to 21 give the position plus 20, so -5 is 15 and 10 is 30. From 22 on the
	// classes come again: 22 is 0, 23 is 2, 30 is 9 and 31 is 11, which passes over 1 and 10.
	// Anything outside -20 to 34 gives -1.
	const std::pair<int, int> cases[] = {{-21, -1}, {-20, 0}, {-5, 15}, {-4, 16}, {-1, 19},
	                                     {0, 20},   {10, 30}, {21, 41}, {22, 0},  {23, 2},
	                                     {30, 9},   {31, 11}, {34, 14}, {35, -1}, {1000, -1}};
	for (const auto& [position, type] : cases) {
		EXPECT_EQ(Shape_group_file::builtin_type(position), type) << position;
	}
}

TEST_F(Builtin_groups, every_test_of_the_type_table) {
	make_game(60);
	Cerr_capture quiet;
	// The information is read before entries are added by hand, so get_builtin() finds it loaded
	// and has nothing to convert.
	ASSERT_FALSE(shapes->read_info(DEVEL_GAME, true));
	// Each property on its own shape; shape 50 has no entry at all.
	const struct {
		int                              type;
		std::function<void(Shape_info&)> give;
	} props[] = {
	        {20, [](Shape_info& i) { i.ammo = std::make_unique<Ammo_info>(); }},
	        {21, [](Shape_info& i) { i.armor = std::make_unique<Armor_info>(); }},
	        {22, [](Shape_info& i) { i.monstinf = std::make_unique<Monster_info>(); }},
	        {23, [](Shape_info& i) { i.weapon = std::make_unique<Weapon_info>(); }},
	        {24, [](Shape_info& i) { i.gump_shape = 0; }},
	        {25, [](Shape_info& i) { i.mountain_top = 1; }},
	        {26, [](Shape_info& i) { i.aniinf = std::make_unique<Animation_info>(); }},
	        {27, [](Shape_info& i) { i.barge_type = 2; }},
	        {28, [](Shape_info& i) { i.body = std::make_unique<Body_info>(); }},
	        {29, [](Shape_info& i) { i.explosion = std::make_unique<Explosion_info>(); }},
	        {31, [](Shape_info& i) { i.actor_flags = 4; }},
	        {32, [](Shape_info& i) { i.npcpaperdoll = std::make_unique<Paperdoll_npc>(); }},
	        {33, [](Shape_info& i) { i.sfxinf = std::make_unique<SFX_info>(); }},
	        {34, [](Shape_info& i) { i.cntrules.emplace_back(); }},
	        {35, [](Shape_info& i) { i.frflagsinf.emplace_back(); }},
	        {36, [](Shape_info& i) { i.hpinf.emplace_back(); }},
	        {37, [](Shape_info& i) { i.nameinf.emplace_back(); }},
	        {38, [](Shape_info& i) { i.frucinf.emplace_back(); }},
	        {39, [](Shape_info& i) { i.objpaperdoll.emplace_back(); }},
	        {40, [](Shape_info& i) { i.warminf.emplace_back(); }},
	        {41, [](Shape_info& i) { i.lightinf.emplace_back(); }},
	};
	for (const auto& p : props) {
		p.give(shapes->create_info(p.type));
	}
	// A monster with a weapon is a monster, not a weapon; a gump shape of
	// -1 and zero bytes select nothing.
	Shape_info& armed_monster         = shapes->create_info(1);
	armed_monster.monstinf            = std::make_unique<Monster_info>();
	armed_monster.weapon              = std::make_unique<Weapon_info>();
	shapes->create_info(2).gump_shape = -1;
	// The class is in the low four bits: 0xf5 & 0x0f is 5.
	shapes->create_info(45).tfa[1]    = 0xf5; // class 5, upper bits set
	shapes->create_info(46).tfa[1]    = 14;

	auto file = open();
	for (const auto& p : props) {
		const std::vector<int> expected =
		        p.type == 22 ? std::vector<int>{1, 22} : std::vector<int>{p.type};
		// Types 20 to 41 sit at positions 0 to 21, hence the subtraction.
		Shape_group* grp = file->get_builtin(p.type - 20, "property");
		ASSERT_NE(grp, nullptr) << p.type;
		EXPECT_EQ(grp->get_type(), p.type);
		EXPECT_EQ(members_of(*grp), expected) << p.type;
	}
	// These positions stand for types 30 and 16 to 19, which no shape here matches. They are
	// valid, so the result is an empty group, whereas a position outside the list gives null.
	for (int position : {10, -4, -3, -2, -1}) {
		Shape_group* none = file->get_builtin(position, "nothing");
		ASSERT_NE(none, nullptr) << position;
		EXPECT_EQ(none->size(), 0) << position;
	}
	EXPECT_EQ(members_of(*file->get_builtin(-15, "class 5")), (std::vector<int>{45}));
	EXPECT_EQ(members_of(*file->get_builtin(34, "class 14")), (std::vector<int>{46}));
	// Class 0 holds every other shape, those without an entry included.
	const auto& class0 = file->get_builtin(22, "class 0")->get_members();
	// Of the 60 shapes only 45 and 46 have another class, leaving 58. Shapes that also appear in a
	// property group are counted here as well.
	EXPECT_EQ(class0.size(), 58u);
	EXPECT_EQ(class0.front(), 0);
	EXPECT_EQ(class0.back(), 59);
	EXPECT_EQ(std::count(class0.begin(), class0.end(), 50), 1);

	// Built-in groups are not user groups and never change the flag.
	EXPECT_EQ(file->size(), 0);
	EXPECT_FALSE(file->is_modified());
	// The flag is set first to show that neither fetching a finished group nor making a new one
	// clears it.
	file->set_modified(true);
	file->get_builtin(-20, "other name"); // type 0, already made
	file->get_builtin(-19, "class 1");
	EXPECT_TRUE(file->is_modified());
	// Positions -20 and 22 both mean type 0 and share one object. It keeps the name from the first
	// request, so names passed later are ignored.
	EXPECT_EQ(file->get_builtin(-20, "other name"), file->get_builtin(22, "x"));
	EXPECT_EQ(file->get_builtin(22, "x")->get_name(), "class 0");
	EXPECT_EQ(file->get_builtin(35, "x"), nullptr);
	EXPECT_EQ(file->get_builtin(-21, "x"), nullptr);
	EXPECT_EQ(env.converted, 0);
}

TEST_F(Builtin_groups, first_group_reads_the_shape_information) {
	make_game(30);
	// Monster 20 can teleport: reading moves that into its actor flags,
	// which the application must save.
	std::string monster(23, '\0');
	monster[13] = 0x01;
	// One record: the count byte, the shape number in two bytes, then the 23 bytes prepared above.
	write_whole_file(static_file("monsters.dat"), std::string(1, '\1') + u16(20) + monster);
	auto         file = open();
	Cerr_capture quiet;
	// This first request makes the file read the information; position 2 is type 22.
	EXPECT_EQ(members_of(*file->get_builtin(2, "monsters")), (std::vector<int>{20}));
	EXPECT_EQ(members_of(*file->get_builtin(11, "actor flags")), (std::vector<int>{20}));
	// Reported once although two groups were asked for, because the second request finds the
	// information already read.
	EXPECT_EQ(env.converted, 1);
	EXPECT_FALSE(file->is_modified());

	// Without a main shapes file the groups are empty.
	Shape_group_file alone("u7chunks.grp");
	EXPECT_EQ(alone.get_builtin(2, "monsters")->size(), 0);
}
