// The text data-file framework through shape_info.txt: both copies, the
// section rules, the versions of each copy and the patch copy written back.
#include <gtest/gtest.h>

#include <string>

#include "files/exceptions.h"
#include "shapes/shapevga.h"
#include "tests/shapes/game_folders.h"

namespace {

	// Compared byte for byte at the start of a written patch copy, so the tabs and the final
	// newline count.
	const std::string header = "#\tZorel 1.13.1git text message file.\tWritten by ZorelStudio.\n";

	// The lines passed in must end with their own newline, since none is added before
	// %%endsection: ":7\n" under "version" gives "%%section version\n:7\n%%endsection\n".
	std::string section(const std::string& name, const std::string& lines) {
		return "%%section " + name + "\n" + lines + "%%endsection\n";
	}
	std::string version(int v) {
		return section("version", ":" + std::to_string(v) + "\n");
	}

	class Shape_info_text : public Game_folders {
	protected:
		// Loads shape_info.txt (game 3) from these copies into a fresh file.
		void load(const std::string& static_text, const std::string& patch_text = "",
		          bool editing = true) {
			write_whole_file(static_file("shape_info.txt"), static_text);
			// An empty patch_text stands for no patch copy at all, not for an empty file. An
			// earlier load() or saved() in the same test may have left one, so it has to be
			// removed or it would be layered over the new static text.
			if (!patch_text.empty()) {
				write_whole_file(patch_file("shape_info.txt"), patch_text);
			} else {
				remove_file(patch_file("shape_info.txt").c_str());
			}
			// Replacing the object drops the entries of the previous load, so a reference taken
			// through at() must not be used after the next load().
			shapes = std::make_unique<Shapes_vga_file>();
			Cerr_capture err;
			shapes->load_shape_info_text(editing, DEVEL_GAME);
			errors = err.text.str();
		}
		// Needs an existing entry, so tests ask has() first where a line may have created none.
		Shape_info& at(int shape) { return shapes->get_info_map().at(shape); }
		bool        has(int shape) { return shapes->get_info_map().count(shape) != 0; }
		// Returns the patch file as it stands after the save, which is the old content if the save
		// wrote nothing. An absent file also reads as "", so telling it from an empty one takes a
		// separate path_exists check.
		std::string saved() {
			shapes->save_shape_info_text(DEVEL_GAME);
			return read_whole_file(patch_file("shape_info.txt"));
		}

		std::unique_ptr<Shapes_vga_file> shapes;
		std::string                      errors;
	};

} // namespace

TEST_F(Shape_info_text, section_read_rules) {
	// The expected value is what the patch line leaves after the static line has set something
	// else. A value left out is not a no-op: ":300" over ":300/9" gives monster_food 0, and over
	// ":300/1/1" it gives 255 in both altready fields. Flags are replaced as a whole: ":300/1/0/1"
	// sets bits 0 and 2, which is 5, and clears the six others that the static line had set.
	struct Case {
		const char* section;
		const char* static_line; // applied first
		const char* line;        // the patch line
		// The entry to inspect, which can differ from the key as spelled: ":abc/1" is looked up
		// under shape 0.
		int         shape;
		// A plain function pointer, so the lambdas in the table cannot capture anything. The
		// altready ones pack two bytes into one int: 3 and 255 give 3 * 256 + 255 = 1023.
		int (*value)(const Shape_info&);
		int expected;
	} cases[] = {
	        {"usecode_events", ":300/0", ":300", 300,
	         [](const Shape_info& i) { return int(i.shape_flags); }, 1},
	        {"usecode_events", ":300", ":300/0", 300,
	         [](const Shape_info& i) { return int(i.shape_flags); }, 0},
	        {"is_mirror", ":300/0", ":300/7", 300,
	         [](const Shape_info& i) { return int(i.shape_flags); }, 128},
	        {"monster_food", ":300/9", ":300", 300,
	         [](const Shape_info& i) { return int(i.monster_food); }, 0},
	        {"monster_food", ":300/9", ":300/-5", 300,
	         [](const Shape_info& i) { return int(i.monster_food); }, -5},
	        {"monster_food", ":0/9", ":abc/1", 0,
	         [](const Shape_info& i) { return int(i.monster_food); }, 0},
	        {"field_type", ":300/3", ":300/255", 300,
	         [](const Shape_info& i) { return int(i.field_type); }, -1},
	        {"altready", ":300/1/1", ":300", 300,
	         [](const Shape_info& i) { return i.alt_ready1 * 256 + i.alt_ready2; }, 255 * 257},
	        {"altready", ":300/1/1", ":300/3", 300,
	         [](const Shape_info& i) { return i.alt_ready1 * 256 + i.alt_ready2; }, 3 * 256 + 255},
	        {"actor_flags", ":300/1/1/1/1/1/1/1/1", ":300/1/0/1", 300,
	         [](const Shape_info& i) { return int(i.actor_flags); }, 5},
	        {"actor_flags", ":300/1/1/1/1/1/1/1/1", ":300", 300,
	         [](const Shape_info& i) { return int(i.actor_flags); }, 0},
	        {"on_hit_usecode", ":300/7", ":300/1234", 300,
	         [](const Shape_info& i) { return int(i.on_hit_usecode); }, 1234},
	};
	for (const auto& c : cases) {
		load(version(7) + section(c.section, std::string(c.static_line) + "\n"),
		     version(7) + section(c.section, std::string(c.line) + "\n"));
		ASSERT_TRUE(has(c.shape)) << c.section << c.line;
		EXPECT_EQ(c.value(at(c.shape)), c.expected) << c.section << " " << c.line;
		// Short lines and the non-numeric key must pass without a message too.
		EXPECT_EQ(errors, "");
	}
	// A negative key creates no entry at all.
	load(version(7) + section("monster_food", ":-5/1\n"));
	EXPECT_TRUE(shapes->get_info_map().empty());
}

// Shape 10 is in the static copy alone, 11 in both and 12 in the patch copy alone. The marks are
// compared for equality, so a stray extra bit fails as well. Saving does not copy lines verbatim:
// ":12" comes back with its default spelled out, as ":12/1".
TEST_F(Shape_info_text, patch_marks_and_section_order) {
	load(version(7) + section("monster_food", ":10/4\n:11/5\n"),
	     version(7) + section("monster_food", ":11/6\n") + section("lightweight_object", ":12\n"));
	EXPECT_EQ(at(10).monster_food, 4);
	EXPECT_EQ(at(10).patch_items, 0u);
	EXPECT_EQ(at(11).monster_food, 6);
	EXPECT_EQ(at(11).patch_items, unsigned(Shape_info::monster_food_flag));
	EXPECT_EQ(at(12).patch_items, unsigned(Shape_info::lightweight_flag));
	// Only what came from the patch copy is written, in table order.
	EXPECT_EQ(saved(), header + version(7) + section("monster_food", ":11/6\n") +
	                           section("lightweight_object", ":12/1\n"));
}

TEST_F(Shape_info_text, each_copy_has_its_own_version) {
	const std::string animation = section("animation", ":20/0/4/1/0\n");
	// Animation lines need version 5: the static copy's line counts, the
	// patch copy (version 4) is ignored.
	load(version(7) + animation, version(4) + section("animation", ":21/0/4/1/0\n"));
	EXPECT_TRUE(at(20).aniinf);
	// Accepts both outcomes of an ignored line: no entry for the shape, or an entry without the
	// animation.
	EXPECT_FALSE(has(21) && at(21).aniinf);
	// Without a version section a copy is version 1.
	load(animation);
	EXPECT_FALSE(has(20) && at(20).aniinf);
	// One message, because this load has a single copy and that copy lacks the section.
	EXPECT_EQ(errors, "No version number in text message file\n");
}

TEST_F(Shape_info_text, one_edited_value_gives_seven_lines) {
	load(version(7) + section("monster_food", ":5/2\n"));
	at(5).monster_food = -3;
	// The value came from the static copy, and such values are not written on their own. This bit
	// marks the item as edited and so brings it into the patch copy.
	at(5).edited_items |= Shape_info::monster_food_flag;
	// One header line and three lines for each of the two sections make the seven.
	EXPECT_EQ(saved(), "#\tZorel 1.13.1git text message file.\tWritten by ZorelStudio.\n"
	                   "%%section version\n:7\n%%endsection\n"
	                   "%%section monster_food\n:5/-3\n%%endsection\n");
}

TEST_F(Shape_info_text, nothing_to_write_leaves_the_patch_copy) {
	load(version(7) + section("monster_food", ":5/2\n") + section("animation", ":6/0/4/1/0\n"));
	EXPECT_EQ(saved(), "");
	EXPECT_FALSE(path_exists(patch_file("shape_info.txt")));
	// Placed after the load, so the loaded shapes know nothing of these bytes. A save that opened
	// the file for writing before finding nothing to write would lose them.
	write_whole_file(patch_file("shape_info.txt"), "old bytes\n");
	shapes->save_shape_info_text(DEVEL_GAME);
	EXPECT_EQ(read_whole_file(patch_file("shape_info.txt")), "old bytes\n");
}

TEST_F(Shape_info_text, removing_the_last_patch_entries_empties_the_patch_copy) {
	// The patch copy's last entries are removed in the editor: the patch
	// copy is written without them (deletions of static parts stay), so
	// that they do not come back on the next load.
	const struct {
		const char* what;
		std::string static_text, patch_text;
		// Takes one part out of the loaded entry and sets no edited flag, so the save has to
		// notice the removal by itself.
		void (*remove)(Shape_info&);
		int         shape;
		std::string expected;
	} cases[] = {
	        {"a patch animation", version(7), version(7) + section("animation", ":6/0/4/1/0\n"),
	         [](Shape_info& i) { i.aniinf.reset(); }, 6, header + version(7)},
	        {"a patch light list", version(7), version(7) + section("light_data", ":6/0/5\n"),
	         [](Shape_info& i) { i.lightinf.clear(); }, 6, header + version(7)},
	        {"beside a static deletion", version(7) + section("animation", ":30/0/4/1/0\n"),
	         version(7) + section("animation", ":30/-255\n:31/0/4/1/0\n"),
	         [](Shape_info& i) { i.aniinf.reset(); }, 31,
	         header + version(7) + section("animation", ":30/-255\n")},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		load(c.static_text, c.patch_text);
		c.remove(at(c.shape));
		const std::string written = saved();
		EXPECT_EQ(written, c.expected);
		// Loading the written text over the same static copy shows whether the removed part
		// returns.
		load(c.static_text, written);
		EXPECT_FALSE(has(c.shape) && (at(c.shape).aniinf || !at(c.shape).lightinf.empty()));
		// Matters in the last case, where the static copy still holds the animation of shape 30
		// and the written ":30/-255" must keep suppressing it. In the other cases shape 30 does
		// not occur and the check passes trivially.
		EXPECT_FALSE(has(30) && at(30).aniinf);
	}
	// A patch copy with no entries of these sections keeps its bytes.
	const std::string nothing = header + version(7) + section("no_such_section", ":5/1\n");
	load(version(7) + section("animation", ":6/0/4/1/0\n"), nothing);
	// Equality with the loaded text, unknown section included, shows that the copy was left alone.
	EXPECT_EQ(saved(), nothing);
}

TEST_F(Shape_info_text, removed_static_animation_is_written_as_deletion) {
	const std::string static_text = version(7) + section("animation", ":30/0/4/1/0\n:31/0/6/1/0\n");
	load(static_text);
	// No edited flag is set here: the missing part of a shape that had one in the static copy is
	// enough to write ":30/-255". Shape 31 is unchanged and so does not appear in the output.
	at(30).aniinf.reset();
	const std::string written = saved();
	EXPECT_EQ(written, header + version(7) + section("animation", ":30/-255\n"));
	load(static_text, written);
	EXPECT_FALSE(at(30).aniinf);
	EXPECT_TRUE(at(31).aniinf);
	// The static bit stays, so the deletion is written again.
	EXPECT_EQ(saved(), written);

	// A deletion for a shape without the part stays an invalid part and is
	// written back as such.
	load(version(7), version(7) + section("animation", ":32/-255\n"));
	// Must stop the test on failure, as the next line dereferences the part.
	ASSERT_TRUE(at(32).aniinf);
	EXPECT_TRUE(at(32).aniinf->is_invalid());
	EXPECT_EQ(saved(), header + version(7) + section("animation", ":32/-255\n"));
}

TEST_F(Shape_info_text, static_copy_of_the_two_games_comes_from_the_engine) {
	const std::string text = version(7) + section("monster_food", ":7/9\n");
	struct Case {
		Zorel_Game  game;
		const char* archive;
		int         object;
	} cases[] = {{BLACK_GATE, "zorel_bg.flx", 7}, {SERPENT_ISLE, "zorel_si.flx", 4}};
	for (const auto& c : cases) {
		Shapes_vga_file missing;
		// Runs before this game's archive is written. The archive names differ, so the one left by
		// the first round does not serve the second.
		missing.load_shape_info_text(false, c.game); // no archive: nothing, silently
		EXPECT_TRUE(missing.get_info_map().empty());
		write_engine_archive(c.archive, {{c.object, text}});
		Shapes_vga_file file;
		file.load_shape_info_text(false, c.game);
		// The 7 is the shape number inside the text, the same for both games; it is not the object
		// number, which is 7 in one archive and 4 in the other.
		EXPECT_EQ(file.get_info_map().at(7).monster_food, 9) << c.archive;
	}
}

TEST_F(Shape_info_text, file_failures) {
	Shapes_vga_file file;
	try {
		file.load_shape_info_text(true, DEVEL_GAME);
		FAIL() << "loaded without a static copy";
	} catch (const file_open_exception& e) {
		EXPECT_STREQ(e.what(), "Error opening file <STATIC>/shape_info.txt");
	}
	// A patch copy that cannot be opened: ignored while editing, else an
	// error before anything is applied.
	write_whole_file(static_file("shape_info.txt"), version(7) + section("monster_food", ":1/1\n"));
	// A directory under the file's name exists but cannot be opened as a file.
	make_directory(patch_file("shape_info.txt").c_str());
	file.load_shape_info_text(true, DEVEL_GAME);
	EXPECT_EQ(file.get_info_map().at(1).monster_food, 1);
	// Without this, shape 1 from the load above would remain and hide whether the throwing load
	// applied the static copy.
	file.get_info_map().clear();
	EXPECT_THROW(file.load_shape_info_text(false, DEVEL_GAME), file_open_exception);
	EXPECT_TRUE(file.get_info_map().empty());
	// The name has to be free again before a regular file can be written there.
	remove_directory(patch_file("shape_info.txt").c_str());

	// A failed commit names the file; the old copy stays.
	write_whole_file(patch_file("shape_info.txt"), "old bytes\n");
	// The map is empty at this point, so an entry is created and marked. With nothing to write,
	// the save would leave the file alone and never reach the failing commit.
	file.create_info(1).edited_items |= Shape_info::monster_food_flag;
	make_commits_fail();
	try {
		file.save_shape_info_text(DEVEL_GAME);
		FAIL() << "a failed commit was reported as saved";
	} catch (const file_write_exception& e) {
		EXPECT_STREQ(e.what(), "Error writing to file <PATCH>/shape_info.txt");
	}
	EXPECT_EQ(read_whole_file(patch_file("shape_info.txt")), "old bytes\n");
}

TEST_F(Shape_info_text, lists_and_parts_round_trip) {
	const std::string patch = version(7) + section("explosions", ":40/704/9\n") +
	                          section("effective_hps", ":40/1/-1/20\n") +
	                          section("content_rules", ":41/500/0\n") +
	                          section("frame_usecode", ":42/3/-1/0/1234\n");
	load(version(7) + section("effective_hps", ":40/2/-1/30\n"), patch);
	ASSERT_TRUE(at(40).explosion);
	// The static element starts with 2 and the patch element with 1, so they stand side by side in
	// the list instead of one replacing the other.
	EXPECT_EQ(at(40).hpinf.size(), 2u);
	// The static element is not written; everything else comes back.
	const std::string written = saved();
	load(version(7) + section("effective_hps", ":40/2/-1/30\n"), written);
	// Compares one save with the next, not with the input text. Two saves that both lost an
	// element would still agree, which is why the lines below look for particular elements.
	EXPECT_EQ(saved(), written);
	EXPECT_NE(written.find(":40/1/-1/20\n"), std::string::npos);
	EXPECT_EQ(written.find(":40/2/-1/30\n"), std::string::npos);
}
