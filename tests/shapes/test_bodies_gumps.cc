// bodies.txt, paperdol_info.txt and gump_info.txt: their identifier rules,
// old versions, list rules and what a save writes back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shapes/datafunctors.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tests/shapes/game_folders.h"

namespace {

	// The caller ends each of lines with its own newline; without the last one, %%endsection would
	// run on into the final data line.
	std::string section(const std::string& name, const std::string& lines) {
		return "%%section " + name + "\n" + lines + "%%endsection\n";
	}
	std::string version(int v) {
		return section("version", ":" + std::to_string(v) + "\n");
	}

	// Fixture that writes a static and a patch copy of one text file, loads both and leaves the
	// result for the test to inspect. Bodies and paperdolls land in shapes, which a test can edit
	// and save again; gump data lands in the shared state behind Gump_info.
	class Text_files : public Game_folders {
	protected:
		void SetUp() override {
			Game_folders::SetUp();
			// Gump entries outlive the Shapes_vga_file that read them, so they are cleared on both
			// sides of a test to keep one test's gumps out of the next.
			Gump_info::clear_all();
		}
		void TearDown() override {
			Gump_info::clear_all();
			Game_folders::TearDown();
		}
		// Writes the copies of name (no patch copy when patch_text is empty).
		void copies(const std::string& name, const std::string& static_text,
		            const std::string& patch_text = "") {
			write_whole_file(static_file(name), static_text);
			if (patch_text.empty()) {
				// A patch copy may remain from an earlier load or save in the same test, and would
				// otherwise be read again.
				remove_file(patch_file(name).c_str());
			} else {
				write_whole_file(patch_file(name), patch_text);
			}
		}
		Shapes_vga_file& load_bodies(const std::string& s, const std::string& p = "") {
			copies("bodies.txt", s, p);
			// A new object for every load, so a value seen afterwards comes from these two copies
			// alone. References taken from the previous shapes, also through at(), dangle from
			// here on.
			shapes = std::make_unique<Shapes_vga_file>();
			shapes->load_bodies_text(true, DEVEL_GAME);
			return *shapes;
		}
		Shapes_vga_file& load_paperdolls(const std::string& s, const std::string& p = "") {
			copies("paperdol_info.txt", s, p);
			shapes = std::make_unique<Shapes_vga_file>();
			shapes->load_paperdoll_info_text(true, DEVEL_GAME);
			return *shapes;
		}
		// Returns what the load printed to std::cerr. The file object can be local because the
		// tests read the result through Gump_info.
		std::string load_gumps(const std::string& s, const std::string& p = "") {
			copies("gump_info.txt", s, p);
			Shapes_vga_file file;
			Cerr_capture    err;
			file.Read_Gumpinf_text_data_file(true, DEVEL_GAME);
			return err.text.str();
		}
		std::string saved(const char* name) { return read_whole_file(patch_file(name)); }
		Shape_info& at(int shape) { return shapes->get_info_map().at(shape); }

		std::unique_ptr<Shapes_vga_file> shapes;
	};

	// Written out in full, tabs included, because saved files are compared as whole strings.
	const std::string text_header =
	        "#\tZorel 1.13.1git text message file.\tWritten by ZorelStudio.\n";
	const std::string gump_header = "#\tZorel 1.13.1git gump info file.\tWritten by ZorelStudio.\n";

} // namespace

// In version 2 a line without a value sets the flag and "/0" clears it; version 1 lines have the
// form shape:value.
TEST_F(Text_files, body_shapes_by_version) {
	const struct {
		std::string text;
		bool        body;
	} cases[] = {
	        {version(2) + section("bodyshapes", ":400\n"), true},
	        {version(2) + section("bodyshapes", ":400/0\n"), false},
	        {version(1) + section("bodyshapes", "400:0\n"), false},
	        {version(1) + section("bodyshapes", "400:1\n"), true},
	};
	for (const auto& c : cases) {
		// The static copy always makes 400 a body, so a false result can only come from the patch
		// line.
		load_bodies(version(2) + section("bodyshapes", ":400/1\n:401/1\n"), c.text);
		EXPECT_EQ(at(400).get_shape_flag(Shape_info::is_body), c.body) << c.text;
		// The patch mark is set even when the patch line clears the flag.
		EXPECT_EQ(at(400).patch_items, unsigned(Shape_info::is_body_flag));
	}
}

TEST_F(Text_files, body_deletions_are_written_back) {
	const std::string static_text = version(2) + section("bodylist", ":500/400/3\n");
	load_bodies(static_text, version(2) + section("bodylist", ":500/-255\n:501/-255\n"));
	// The patch deletes 500, which has a static entry, and 501, which has none. The first loses
	// its body; the second keeps one marked invalid. Both deletions must survive the save.
	EXPECT_FALSE(at(500).body);
	ASSERT_TRUE(at(501).body);
	EXPECT_TRUE(at(501).body->is_invalid());
	shapes->save_bodies_text(DEVEL_GAME);
	const std::string written = saved("bodies.txt");
	EXPECT_EQ(written, text_header + version(2) + section("bodylist", ":500/-255\n:501/-255\n"));
	// Without the written -255 line, the static :500/400/3 would bring the body back.
	load_bodies(static_text, written);
	EXPECT_FALSE(at(500).body);
}

TEST_F(Text_files, paperdoll_characters_and_items) {
	// The eleven values after the shape number; the /57 added below is a twelfth, the gump.
	const std::string npc = "0/0/400/3/401/0/0/402/0/1/2";
	// "%" names are skipped; version 2 lines carry the container gump.
	load_paperdolls(version(2) +
	                section("characters", ":%Avatar/" + npc + "\n:7/" + npc + "/57\n"));
	// The skipped name must not end up as an entry for shape 0 either.
	EXPECT_EQ(shapes->get_info_map().count(0), 0u);
	ASSERT_TRUE(at(7).npcpaperdoll);
	EXPECT_EQ(at(7).gump_shape, 57);
	EXPECT_EQ(at(7).gump_font, -1);
	EXPECT_EQ(at(7).edited_items & 2u, 2u);
	// The same value already in place still marks the gump edited.
	at(7).edited_items = 0;
	std::istringstream gump("57");
	Paperdoll_npc_functor()(gump, 2, false, DEVEL_GAME, at(7));
	EXPECT_EQ(at(7).edited_items & 2u, 2u);
	// Version 3 never touches the gump.
	load_paperdolls(version(3) + section("characters", ":7/" + npc + "/57\n"));
	// shapes was replaced by this load, so -1 is the unset value and the earlier 57 cannot linger.
	EXPECT_EQ(at(7).gump_shape, -1);

	// Items: static ones are not written, a deleted static one is.
	load_paperdolls(version(3) +
	                section("items", ":9/0/0/1/0/0/900/0/-1/-1/-1\n:9/1/0/1/0/0/900/1/-1/-1/-1\n"));
	EXPECT_EQ(at(9).objpaperdoll.size(), 2u);
	shapes->save_paperdoll_info_text(DEVEL_GAME);
	// Both items come from the static copy, so there is nothing to save and no patch file appears.
	EXPECT_FALSE(path_exists(patch_file("paperdol_info.txt")));
	at(9).objpaperdoll[1].set_invalid(true);
	shapes->save_paperdoll_info_text(DEVEL_GAME);
	const std::string written = saved("paperdol_info.txt");
	EXPECT_NE(written.find("%%section items\n:9/1/"), std::string::npos);
	EXPECT_EQ(written.find(":9/0/"), std::string::npos);
}

TEST_F(Text_files, gump_areas_lists_and_names) {
	const std::string static_text =
	        version(1) + section("container_area", ":1/10/20/30/40/5\n:2/1/2/3/4\n") +
	        section("dynamic_buttons", ":1/1/2/3/4/5/6/7/8/9/10\n:1/2/2/3/4/5/6/7/8/9/10\n") +
	        section("snap_zones", ":3/a/1/2/3/4/5/6/7/slot\n") +
	        section("checkmark_pos", ":1/5/6/0\n:2/5/6/80\n");
	const std::string patch_text =
	        version(1) + section("container_area", ":1/11/21/31/41\n:2/1/2/3/4/x\n") +
	        section("dynamic_buttons", ":1/9/9/9/9/9/9/9/9/9/9\n:1/8/8/8/8/8/8/8/8/8/8\n") +
	        section("snap_zones", ":3/b/1/2/0/4/5/6/7/slot\n") +
	        section("gump_name", ":4/ Big/bag  \n");
	const std::string err = load_gumps(static_text, patch_text);
	const Gump_info*  g1  = Gump_info::get(1);
	ASSERT_TRUE(g1);
	EXPECT_EQ(g1->container_x, 11);
	EXPECT_EQ(g1->container_extra, 5); // kept from the static line
	// Neither line for gump 2 has a number in fifth place: the static one stops after four values
	// and the patch one has "x". The result is 63.
	EXPECT_EQ(Gump_info::get(2)->container_extra, 63);
	// Two buttons, not four: the patch lines replace the static list, yet the second patch line
	// adds to the first instead of replacing it.
	ASSERT_EQ(g1->dynamic_buttons.size(), 2u);
	EXPECT_EQ(g1->dynamic_buttons[0].values[0], 9);
	EXPECT_EQ(g1->dynamic_buttons[1].values[0], 8);
	// Zone b has a zero in its third dimension value and is rejected, but its patch line still
	// removes the static zone a.
	EXPECT_TRUE(Gump_info::get(3)->snap_zones.empty());
	EXPECT_EQ(err, "[SnapZone] Parsed: id='a' zone=(1,2,3,4) snap=(5,6) priority=7 type='slot'\n"
	               "[SnapZone] Added to gump\n"
	               "[SnapZone] Parsed: id='b' zone=(1,2,0,4) snap=(5,6) priority=7 type='slot'\n"
	               "[SnapZone] REJECTED - invalid dimensions\n");
	// The name runs to the end of the line: the leading space and the "/" stay, the two trailing
	// spaces go.
	EXPECT_EQ(Gump_info::get(4)->name, " Big/bag");
	// Check mark shape 0 marks nothing; 80 gets an entry of its own.
	EXPECT_FALSE(Gump_info::get(0));
	ASSERT_TRUE(Gump_info::get(80));
	EXPECT_TRUE(Gump_info::get(80)->is_checkmark);
	EXPECT_FALSE(Gump_info::get(80)->has_area);
}

TEST_F(Text_files, gump_save_and_the_modified_flag) {
	const std::string static_text = version(1) + section("special", ":6\n:7\n");
	const std::string patch_text  = version(1) + section("container_area", ":1/1/2/3/4/0\n") +
	                               section("shortcutbar_icon", ":2/1/5/6\n") +
	                               section("shortcutbar_action", ":3/go/1\n");
	// Gumps 6 and 7 are special from the static copy only; gumps 1 to 3 come from the patch, so
	// only those are expected in the saved file along with edits.
	load_gumps(static_text, patch_text);
	EXPECT_EQ(Shortcutbar_icon_info::get(2)->second.value4, -1);
	EXPECT_EQ(Shortcutbar_action_entry::get(3)->text1, "go");
	// The editor clears a special flag and changes a check mark.
	Gump_info::get_or_create(6).is_special       = false;
	Gump_info::get_or_create(6).special_modified = true;
	Gump_info& g                                 = Gump_info::get_or_create(9);
	// The position is left unset, which gives the zeros in :9/0/0/4 below.
	g.has_checkmark = true, g.checkmark_modified = true, g.checkmark_shape = 4;
	gump_info_modified = true;
	write_gump_info_file();
	const std::string written = saved("gump_info.txt");
	// The save drops the zero fifth value of the container area and fills in the values the icon
	// and action lines left out. Clearing gump 6's special flag leaves no line at all.
	EXPECT_EQ(written, gump_header + version(1) + section("container_area", ":1/1/2/3/4\n") +
	                           section("checkmark_pos", ":9/0/0/4\n") +
	                           section("shortcutbar_icon", ":2/1/5/6/0/-1/0/-1/0/0/-1\n") +
	                           section("shortcutbar_action", ":3/go/1//0\n"));
	// While modified no load happens.
	load_gumps(static_text, "");
	// Gump 9 exists only through the edit above, so finding it shows that the load was passed
	// over. The flag outlasts the save; clear_all is what lets the next load run.
	EXPECT_TRUE(Gump_info::get(9));
	// After clear_all the written copy reads back the same, the cleared
	// special flag coming back from the static copy.
	Gump_info::clear_all();
	// The previous load_gumps call removed the patch file, so the saved text is put back from
	// written.
	load_gumps(static_text, written);
	EXPECT_TRUE(Gump_info::get(6)->is_special);
	write_gump_info_file();
	EXPECT_EQ(saved("gump_info.txt"),
	          gump_header + version(1) + section("container_area", ":1/1/2/3/4\n") +
	                  section("checkmark_pos", ":9/0/0/4\n") +
	                  section("shortcutbar_icon", ":2/1/5/6/0/-1/0/-1/0/0/-1\n") +
	                  section("shortcutbar_action", ":3/go/1//0\n"));
	// Nothing to write: no file, an existing one untouched.
	Gump_info::clear_all();
	// Removed first, so that a file found afterwards could only come from the write.
	remove_file(patch_file("gump_info.txt").c_str());
	write_gump_info_file();
	EXPECT_FALSE(path_exists(patch_file("gump_info.txt")));
}
