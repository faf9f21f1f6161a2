// The generated demo game's shape information: it loads, a save of what
// was loaded reproduces the whole files, and static plus that save loads
// to the same information.
// Usage: test_demo_game <static folder of the generated game>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/U7fileman.h"
#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tests/shapes/info_fields.h"
#include "tests/support/testsupport.h"

namespace {

	std::string static_dir;

	const char* const all_files[] = {
	        "shpdims.dat",    "wgtvol.dat",   "tfa.dat",           "wihh.dat",
	        "occlude.dat",    "equip.dat",    "armor.dat",         "weapons.dat",
	        "ammo.dat",       "monsters.dat", "container.dat",     "ready.dat",
	        "shape_info.txt", "bodies.txt",   "paperdol_info.txt", "gump_info.txt"};

	std::map<std::string, std::string> files_of(const std::string& folder) {
		std::map<std::string, std::string> out;
		for (const char* name : all_files) {
			if (path_exists(folder + "/" + name)) {
				out[name] = read_whole_file(folder + "/" + name);
			}
		}
		return out;
	}

	// An empty patch folder in dir.
	std::string empty_patch_folder(const Temp_dir& dir) {
		const std::string patch = dir.file("patch");
		make_directory(patch.c_str());
		return patch;
	}

	// Loads the game with <PATCH> at patch_dir.
	std::unique_ptr<Shapes_vga_file> load(const std::string& patch_dir) {
		add_system_path("<STATIC>", static_dir);
		add_system_path("<PATCH>", patch_dir);
		U7file_manager::get_ptr()->reset();
		Gump_info::clear_all();
		auto shapes = std::make_unique<Shapes_vga_file>("<STATIC>/shapes.vga");
		shapes->read_info(DEVEL_GAME, true);
		return shapes;
	}

	// Every value marked edited and saved into out_dir: a full dump of
	// the information, to compare two loads by.
	std::map<std::string, std::string> dump(Shapes_vga_file& shapes, const std::string& out_dir) {
		for (auto& [shape, info] : shapes.get_info_map()) {
			info.edited_items = 0x7ffff;
			for (Base_info* part : std::initializer_list<Base_info*>{
			             info.armor.get(), info.weapon.get(), info.ammo.get(), info.monstinf.get(),
			             info.sfxinf.get(), info.aniinf.get(), info.explosion.get(),
			             info.body.get(), info.npcpaperdoll.get()}) {
				if (part) {
					part->set_edited(true);
				}
			}
			const auto edit = [](auto& list) {
				for (auto& e : list) {
					e.set_edited(true);
				}
			};
			edit(info.objpaperdoll), edit(info.hpinf), edit(info.nameinf), edit(info.frflagsinf);
			edit(info.frucinf), edit(info.lightinf), edit(info.warminf), edit(info.cntrules);
		}
		for (auto& [gump, g] : Gump_info::get_all()) {
			g.container_modified = g.checkmark_modified = g.special_modified = true;
			g.snap_zones_modified = g.dynamic_buttons_modified = g.dynamic_texts_modified = true;
			g.dynamic_shapes_modified = g.dynamic_sliders_modified = g.name_modified = true;
		}
		make_directory(out_dir.c_str());
		add_system_path("<PATCH>", out_dir);
		shapes.write_info(DEVEL_GAME);
		return files_of(out_dir);
	}

} // namespace

TEST(Demo_game, shape_information_round_trip) {
	Temp_dir          dir;
	const std::string patch = empty_patch_folder(dir);
	Cerr_capture err;
	auto         first = load(patch);
	// Only the snap-zone log lines of gump_info.txt.
	std::istringstream lines(err.text.str());
	for (std::string line; std::getline(lines, line);) {
		EXPECT_EQ(line.rfind("[SnapZone] ", 0), 0u) << line;
	}
	const auto& map = first->get_info_map();
	ASSERT_EQ(map.size(), 1024u);
	int weapons = 0, monsters = 0, containers = 0, dolls = 0;
	for (const auto& kv : map) {
		weapons += kv.second.weapon && kv.second.weapon_offsets ? 1 : 0;
		monsters += kv.second.monstinf ? 1 : 0;
		containers += kv.second.gump_shape >= 0 ? 1 : 0;
		dolls += kv.second.npcpaperdoll ? 1 : 0;
	}
	EXPECT_GT(weapons, 10);
	EXPECT_GT(monsters, 10);
	EXPECT_GT(containers, 10);
	EXPECT_GT(dolls, 10);
	EXPECT_GT(Monster_info::get_equip_cnt(), 10);
	EXPECT_GT(Gump_info::get_all().size(), 20u);

	// Nothing edited: exactly the six whole files, as the static ones.
	first->write_info(DEVEL_GAME);
	const auto saved = files_of(patch);
	ASSERT_EQ(saved.size(), 6u);
	for (const auto& [name, bytes] : saved) {
		EXPECT_EQ(bytes, read_whole_file(static_dir + "/" + name)) << name;
	}

	// Static plus that save loads to the same information.
	const auto a      = dump(*first, dir.file("dump_a"));
	auto       second = load(patch);
	const auto b      = dump(*second, dir.file("dump_b"));
	EXPECT_EQ(a.size(), 16u);
	for (const auto& [name, bytes] : a) {
		EXPECT_EQ(bytes, b.at(name)) << name;
	}
	clear_system_path("<STATIC>");
	clear_system_path("<PATCH>");
}

// Every value of every shape reads the same after a save into an empty
// patch folder, in the same session and after a reload.
TEST(Demo_game, a_save_changes_no_value_of_any_shape) {
	Temp_dir          dir;
	const std::string patch = empty_patch_folder(dir);
	Cerr_capture err;
	auto         shapes = load(patch);
	const int    n      = shapes->get_num_shapes();
	ASSERT_GT(n, 0);
	const auto all = [n](Shapes_vga_file& file) {
		std::vector<std::string> out;
		for (int s = 0; s < n; s++) {
			out.push_back(info_fields::describe(file.info_for_shape(s)));
		}
		std::string equipment = "equipment:";
		for (const Equip_record& rec : Monster_info::equip_list()) {
			for (const Equip_element& el : rec.elements) {
				equipment += " " + std::to_string(el.shape) + "/" + std::to_string(el.probability) +
				             "/" + std::to_string(el.quantity);
			}
		}
		out.push_back(equipment);
		return out;
	};
	const auto before = all(*shapes);
	shapes->write_info(DEVEL_GAME);
	const auto saved = all(*shapes);
	auto       again = load(patch);
	const auto after = all(*again);
	for (std::size_t s = 0; s < before.size(); s++) {
		ASSERT_EQ(before[s], saved[s]) << "shape " << s << ", after the save";
		ASSERT_EQ(before[s], after[s]) << "shape " << s << ", after a reload";
	}
	clear_system_path("<STATIC>");
	clear_system_path("<PATCH>");
}

int main(int argc, char** argv) {
	::testing::InitGoogleTest(&argc, argv);
	if (argc != 2) {
		std::cerr << "Usage: test_demo_game <static folder>" << std::endl;
		return 2;
	}
	static_dir = argv[1];
	return RUN_ALL_TESTS();
}
