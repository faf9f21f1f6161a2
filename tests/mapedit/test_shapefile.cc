// The open-file table and objects: where each file comes from, how it is
// written back into the patch folder, the NPC list over a scripted engine
// exchange, and the browsers made and deleted through the registered
// makers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/U7file.h"
#include "files/exceptions.h"
#include "mapedit/shapefile.h"
#include "shapes/vgafile.h"
#include "tests/shapes/game_folders.h"

namespace {

	// Plays the editor's surroundings for the file table and records what it is told. The exchange
	// and send hooks start out empty, so a test that sets neither runs with no engine to talk to.
	struct Test_env : Shape_file_env {
		std::vector<std::string>               alerts;
		// The exception's message of each failure, beside its alert.
		std::vector<std::string>               reasons;
		std::vector<std::string>               prompts;
		int                                    answer = 0;
		Engine_exchange                        exchange;
		Engine_send                            send;
		std::vector<std::vector<std::uint8_t>> sent;

		Shapes_vga_file* main_shapes_file() override { return nullptr; }
		Zorel_Game       game_type() override { return DEVEL_GAME; }
		void             shape_info_converted() override {}
		void             alert(const std::string& m) override { alerts.push_back(m); }
		// Adds to both lists, while a plain alert adds to alerts alone. The two therefore line up
		// by index only as long as a test provokes nothing but failures.
		void alert_failure(const std::string& m, const std::exception& failure) override {
			alerts.push_back(m);
			reasons.push_back(failure.what());
		}
		int              prompt(const std::string& m, const char*, const char*) override {
            prompts.push_back(m);
            return answer;
		}
		std::string            codepage() override { return "ASCII"; }
		// Handed out by reference from the member, so a test can assign env.exchange or env.send
		// after the list was built and later calls see the new function.
		const Engine_exchange& engine_exchange() override { return exchange; }
		const Engine_send&     engine_send() override { return send; }
	};

	// One frame: a flat 8x8 tile whose first four pixels are given, or a
	// small run-length picture.
	std::unique_ptr<Shape_frame> flat_frame(std::uint32_t first_word = 7) {
		std::vector<std::uint8_t> pix(64, 9);
		for (int i = 0; i < 4; i++) {
			// Low byte first: 129 gives the pixels 129, 0, 0, 0, so the start of the frame's data
			// reads back as the little-endian word 129. The other 60 pixels stay 9.
			pix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first_word >> (8 * i));
		}
		return std::make_unique<Shape_frame>(pix.data(), 8, 8, 0, 0, false);
	}
	// All 12 pixels of the 4x3 picture share one colour, so looking at the first pixel is enough
	// to tell which frame was loaded.
	std::unique_ptr<Shape_frame> rle_frame(std::uint8_t colour) {
		std::vector<std::uint8_t> pix(12, colour);
		return std::make_unique<Shape_frame>(pix.data(), 4, 3, 0, 0, true);
	}

	// A shape archive of count one-frame shapes (colour = number % 200).
	void write_shapes(const std::string& path, int count) {
		// The first vector owns the shapes and the second holds the bare pointers that the writer
		// takes, so the owners have to live until write_shape_file returns.
		std::vector<std::unique_ptr<Shape>> shapes;
		std::vector<Shape*>                 list;
		for (int i = 0; i < count; i++) {
			shapes.push_back(
			        std::make_unique<Shape>(rle_frame(static_cast<std::uint8_t>(i % 200))));
			// A save stores data for changed or patch shapes and leaves other entries empty, as
			// the flush test below checks. These shapes are new, so each is marked as changed to
			// get its data written.
			shapes.back()->set_modified();
			list.push_back(shapes.back().get());
		}
		write_shape_file(path.c_str(), list.data(), count, false);
	}

	// Opens the archive afresh from disk, so it counts what was really written and not what the
	// editor holds in memory. Lengths are appended to sizes, which is not cleared first.
	std::size_t flex_count(const std::string& path, std::vector<std::size_t>* sizes = nullptr) {
		U7DataFile<Flex> flex{File_locator(path)};
		if (sizes) {
			for (std::uint32_t i = 0; i < flex.entry_count(); i++) {
				std::size_t len = 0;
				flex.read_entry_buffer(i, len);
				sizes->push_back(len);
			}
		}
		return flex.entry_count();
	}

	// Gives each test a fresh file table over the game folders of the base class. The table keeps
	// a pointer to env, which is declared before it and so is destroyed after it.
	class Open_files : public Game_folders {
	protected:
		void SetUp() override {
			Game_folders::SetUp();
			list = std::make_unique<Shape_file_list>(&env, DEVEL_GAME);
		}
		void TearDown() override {
			// The table goes first, while the folders its files came from still exist.
			list.reset();
			// A failed ASSERT leaves a test at once, possibly with the patch folder still
			// read-only. Write permission is given back here so that its contents can be removed.
			chmod(dir.file("patch").c_str(), 0755);
			Game_folders::TearDown();
		}
		Test_env                         env;
		std::unique_ptr<Shape_file_list> list;
	};

} // namespace

TEST_F(Open_files, sources_by_where_the_file_is) {
	write_shapes(static_file("gumps.vga"), 3);
	write_shapes(static_file("faces.vga"), 2);
	write_shapes(patch_file("faces.vga"), 2);
	write_shapes(patch_file("sprites.vga"), 4);
	// Three placements: only in the static folder, in both, and only in the patch folder. With
	// faces.vga in both, the patch copy has to be the path that is reported.
	struct Case {
		const char* name;
		std::string path;
		int         kind;
	} cases[] = {{"gumps.vga", "<STATIC>/gumps.vga", SF_GUMPS_VGA},
	             {"faces.vga", "<PATCH>/faces.vga", SF_FACES_VGA},
	             {"sprites.vga", "<PATCH>/sprites.vga", SF_SPRITES_VGA}};
	for (const Case& c : cases) {
		Shape_file_info* file = list->create(c.name);
		ASSERT_NE(file, nullptr) << c.name;
		EXPECT_EQ(file->get_pathname(), c.path);
		ASSERT_NE(file->get_vga_file(), nullptr);
		EXPECT_EQ(file->get_vga_file()->get_drag_type(), c.kind);
		EXPECT_NE(file->get_groups(), nullptr);
	}
	// Names are matched without regard to case, and a second request returns the object that is
	// already open, so the table stays at three entries.
	EXPECT_EQ(list->create("GUMPS.VGA"), list->create("gumps.vga"));
	EXPECT_EQ(list->size(), 3u);
	// A shape file found in no folder gives null without an alert, unlike the .flx and .pal names
	// further down, which are created when missing.
	EXPECT_EQ(list->create("nothing.vga"), nullptr);
	EXPECT_TRUE(env.alerts.empty());
}

TEST_F(Open_files, engine_supplied_files_come_from_the_archive_under_the_patch_copy) {
	std::string serif;
	{
		// The file is written only to obtain the bytes of a valid two-shape archive. It is removed
		// again, and the bytes then become entry 30 of the engine's archive.
		write_shapes(static_file("tmp.vga"), 2);
		serif = read_whole_file(static_file("tmp.vga"));
		std::remove(static_file("tmp.vga").c_str());
	}
	write_engine_archive("zorel.flx", {{30, serif}});
	Shape_file_info* file = list->create("fonts_serif.vga");
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(file->get_pathname(), "<DATA>/zorel.flx");
	EXPECT_EQ(file->get_vga_file()->get_num_shapes(), 2);
	EXPECT_EQ(file->get_vga_file()->get_drag_type(), SF_FONTS_VGA);
	auto image = dynamic_cast<Image_file_info*>(file);
	ASSERT_NE(image, nullptr);
	// Sources run from the base to the overlay, so the patch copy comes last. It is listed even
	// though no such file exists yet, while the reported path is that of the archive.
	ASSERT_EQ(image->get_sources().size(), 2u);
	EXPECT_EQ(image->get_sources()[0], File_locator("<DATA>/zorel.flx", 30));
	EXPECT_EQ(image->get_sources()[1], File_locator("<PATCH>/fonts_serif.vga"));
}

TEST_F(Open_files, paperdoll_rules_by_game_type) {
	Temp_dir serpent;
	add_system_path("<SERPENT_STATIC>", serpent.path());
	write_shapes(serpent.file("paperdol.vga"), 2);
	write_engine_archive("zorel_bg.flx", {{3, read_whole_file(serpent.file("paperdol.vga"))}});
	{
		// The game type given to the constructor picks the rule here, since env still answers
		// DEVEL_GAME. For this game the engine's archive entry is layered over the file from the
		// other game's static folder.
		Shape_file_list bg(&env, BLACK_GATE);
		auto*           file = dynamic_cast<Image_file_info*>(bg.create("paperdol.vga"));
		ASSERT_NE(file, nullptr);
		ASSERT_EQ(file->get_sources().size(), 3u);
		EXPECT_EQ(file->get_sources()[0].name, "<SERPENT_STATIC>/paperdol.vga");
		EXPECT_EQ(file->get_sources()[1], File_locator("<DATA>/zorel_bg.flx", 3));
		EXPECT_EQ(file->get_pathname(), "<SERPENT_STATIC>/paperdol.vga");
	}
	{
		// Here the static folder's own file is the base and no engine archive is added, which
		// leaves two sources instead of three.
		Shape_file_list si(&env, SERPENT_ISLE);
		auto*           file = dynamic_cast<Image_file_info*>(si.create("paperdol.vga"));
		ASSERT_NE(file, nullptr);
		ASSERT_EQ(file->get_sources().size(), 2u);
		EXPECT_EQ(file->get_sources()[0].name, "<SERPENT_STATIC>/paperdol.vga");
		EXPECT_EQ(file->get_vga_file()->get_drag_type(), SF_PAPERDOL_VGA);
	}
	// The path was registered outside the fixture's own folders and points into a temporary
	// directory that ends with this test, so it is taken out by hand.
	clear_system_path("<SERPENT_STATIC>");
}

TEST_F(Open_files, missing_archives_and_palettes_are_made_empty) {
	Shape_file_info* combos = list->create("combos.flx");
	ASSERT_NE(combos, nullptr);
	// An archive without entries is just its 128-byte header, so the new file is not zero bytes
	// long.
	EXPECT_EQ(read_whole_file(patch_file("combos.flx")).size(), 128u);
	EXPECT_EQ(dynamic_cast<Flex_file_info*>(combos)->size(), 0u);

	// A missing palette file is created too, but it opens in the flat form and has no groups.
	Shape_file_info* pal = list->create("my.pal");
	ASSERT_NE(pal, nullptr);
	EXPECT_TRUE(path_exists(patch_file("my.pal")));
	EXPECT_TRUE(dynamic_cast<Flex_file_info*>(pal)->is_flat());
	EXPECT_EQ(pal->get_groups(), nullptr);

	// Another archive name is written, then found to hold no shapes.
	Cerr_capture err;
	EXPECT_EQ(list->create("foo.flx"), nullptr);
	EXPECT_TRUE(path_exists(patch_file("foo.flx")));
	EXPECT_NE(err.text.str().find("Error opening image file 'foo.flx'."), std::string::npos);
	// The file now exists on disk, yet the second request fails like the first: the failed open
	// was not kept in the table, and an archive without shapes still cannot be opened as an image
	// file.
	EXPECT_EQ(list->create("foo.flx"), nullptr);
}

TEST_F(Open_files, an_unwritable_patch_folder_refuses_the_new_file_until_it_can_be_written) {
	// Permission bits do not stop the superuser, so the write below would succeed and the test
	// would fail for no fault of the table.
	if (geteuid() == 0) {
		GTEST_SKIP() << "the superuser writes into any folder";
	}
	chmod(dir.file("patch").c_str(), 0555);
	EXPECT_EQ(list->create("combos.flx"), nullptr);
	ASSERT_EQ(env.alerts.size(), 1u);
	EXPECT_EQ(env.alerts[0], "Error writing '<PATCH>/combos.flx'");
	chmod(dir.file("patch").c_str(), 0755);
	// The refusal is not remembered: once the folder can be written, the same request creates the
	// file.
	EXPECT_NE(list->create("combos.flx"), nullptr);
}

TEST_F(Open_files, an_unwritable_new_file_is_reported_and_not_remembered) {
	// The folder stays writable here and the failure comes from the output stream, so this reaches
	// the error path even when run as the superuser.
	make_commits_fail();
	EXPECT_EQ(list->create("combos.flx"), nullptr);
	ASSERT_EQ(env.alerts.size(), 1u);
	EXPECT_EQ(env.alerts[0], "Error writing '<PATCH>/combos.flx'");
	ASSERT_EQ(env.reasons.size(), 1u);
	EXPECT_NE(env.reasons[0].find("combos.flx"), std::string::npos) << env.reasons[0];
	// A file that could not be created must not stay in the table, or the retry below would get
	// the broken entry back instead of a new attempt.
	EXPECT_EQ(list->size(), 0u);
	set_output_stream_factory(nullptr);
	EXPECT_NE(list->create("combos.flx"), nullptr);
}

TEST_F(Open_files, flush_writes_only_changed_and_patch_shapes) {
	write_shapes(static_file("shapes.vga"), 1024);
	Shape_file_info* file = list->create("shapes.vga");
	ASSERT_NE(file, nullptr);
	// Nothing has been changed yet, so this flush must not leave a patch file behind.
	file->flush();
	EXPECT_FALSE(path_exists(patch_file("shapes.vga")));

	file->get_vga_file()->get_shape_all_frames(5)->set_frame(rle_frame(3), 0);
	// Replacing a frame does not stand in for this call: the file has its own modified flag, which
	// the test sets itself and which the flush clears once the write has succeeded.
	file->set_modified();
	std::vector<std::vector<std::uint8_t>> sent;
	env.send = [&](Server_message_type type, const std::vector<std::uint8_t>& payload) {
		EXPECT_EQ(type, Server_message_type::reload_shapes);
		sent.push_back(payload);
		return true;
	};
	file->flush();
	EXPECT_FALSE(file->is_modified());
	std::vector<std::size_t> sizes;
	// The patch archive keeps all 1024 entries so that shape numbers still match the static file,
	// but only entry 5 has data. A zero length means that the static shape stays in use.
	ASSERT_EQ(flex_count(patch_file("shapes.vga"), &sizes), 1024u);
	for (std::size_t i = 0; i < sizes.size(); i++) {
		EXPECT_EQ(sizes[i] != 0, i == 5) << i;
	}
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{0, 0}));
}

TEST_F(Open_files, a_failed_write_keeps_the_changes_unsaved_and_sends_nothing) {
	write_shapes(static_file("gumps.vga"), 4);
	Shape_file_info* file = list->create("gumps.vga");
	ASSERT_NE(file, nullptr);
	file->get_vga_file()->get_shape_all_frames(1)->set_frame(rle_frame(3), 0);
	file->set_modified();
	int sends = 0;
	// The comma expression counts the call and then reports success, so a message sent in spite of
	// the failed write would show up in sends.
	env.send = [&](Server_message_type, const std::vector<std::uint8_t>&) { return ++sends, true; };
	make_commits_fail();
	// For an image file the failure comes back as an alert and not as an exception. The flag stays
	// set so the edit can be saved later, and no partial patch file is left.
	file->flush();
	EXPECT_TRUE(file->is_modified());
	ASSERT_EQ(env.alerts.size(), 1u);
	EXPECT_EQ(env.alerts[0], "Error writing '<PATCH>/gumps.vga'");
	ASSERT_EQ(env.reasons.size(), 1u);
	EXPECT_NE(env.reasons[0].find("gumps.vga"), std::string::npos) << env.reasons[0];
	EXPECT_EQ(sends, 0);
	EXPECT_FALSE(path_exists(patch_file("gumps.vga")));
}

TEST_F(Open_files, a_shape_with_a_missing_frame_blocks_the_save) {
	write_shapes(static_file("sprites.vga"), 3);
	Shape_file_info* file  = list->create("sprites.vga");
	Shape*           shape = file->get_vga_file()->get_shape_all_frames(2);
	shape->resize(6);
	// Frame 0 came from the file and 1, 2, 4 and 5 are filled in here, so of the six frames only
	// number 3 is missing. That one gap stops the whole file from being written.
	for (int f : {1, 2, 4, 5}) {
		shape->set_frame(rle_frame(4), f);
	}
	file->set_modified();
	file->flush();
	EXPECT_TRUE(file->is_modified());
	ASSERT_EQ(env.alerts.size(), 1u);
	EXPECT_EQ(env.alerts[0], "Shape 2 has missing frames, or mixes 8x8 flat and RLE frames, so "
	                         "'sprites.vga' was not saved.");
	EXPECT_FALSE(path_exists(patch_file("sprites.vga")));
}

TEST_F(Open_files, flat_shapes_that_read_back_as_rle_are_asked_about) {
	write_shapes(static_file("faces.vga"), 3);
	struct Case {
		std::uint32_t first;
		bool          warns;
	} cases[] = {{128, true}, {127, true}, {129, false}};
	for (const Case& c : cases) {
		// A new table per case reopens the file from disk, so the edits of the previous case do
		// not carry over.
		Shape_file_list  table(&env, DEVEL_GAME);
		Shape_file_info* file  = table.create("faces.vga");
		Shape*           shape = file->get_vga_file()->get_shape_all_frames(1);
		shape->resize(2);
		shape->set_frame(flat_frame(c.first), 0);
		shape->set_frame(flat_frame(), 1);
		file->set_modified();
		env.prompts.clear();
		env.answer = 1; // No
		file->flush();
		EXPECT_EQ(env.prompts.size(), c.warns ? 1u : 0u) << c.first;
		// Answering No leaves the file unsaved and still modified. In the 129 case there is no
		// prompt, the save goes through and the flag is cleared.
		EXPECT_EQ(file->is_modified(), c.warns) << c.first;
		if (c.warns) {
			EXPECT_EQ(env.prompts[0].rfind("Shape 1 is an 8x8 flat", 0), 0u);
		}
		// The 129 case leaves a patch copy, which would otherwise be picked up by a case added
		// after it.
		std::remove(patch_file("faces.vga").c_str());
	}
}

TEST_F(Open_files, palette_files_are_written_flat_or_as_an_archive) {
	write_whole_file(static_file("one.pal"), std::string(768, '\x05'));
	auto* pal = dynamic_cast<Flex_file_info*>(list->create("one.pal"));
	ASSERT_NE(pal, nullptr);
	std::size_t len = 0;
	ASSERT_NE(pal->get(0, len), nullptr);
	EXPECT_EQ(len, 768u);
	pal->set_modified();
	pal->flush();
	// A single palette is written back as its bare 768 bytes, with no archive header around it.
	EXPECT_EQ(read_whole_file(patch_file("one.pal")), std::string(768, '\x05'));

	auto second = std::make_unique<std::uint8_t[]>(768);
	// An index equal to the current size appends, so entry 1 is accepted after entry 0. With two
	// entries the size is 2, and index 5 would leave a gap, so that call changes nothing.
	pal->set(1, std::move(second), 768);
	pal->set(5, nullptr, 0); // past the end: ignored
	EXPECT_EQ(pal->size(), 2u);
	pal->set_modified();
	pal->flush();
	// Two palettes cannot be told apart in a flat file, so the same name is now written as an
	// archive.
	EXPECT_EQ(flex_count(patch_file("one.pal")), 2u);
}

TEST_F(Open_files, a_failed_archive_write_throws_and_stays_modified) {
	auto* combos = dynamic_cast<Flex_file_info*>(list->create("combos.flx"));
	ASSERT_NE(combos, nullptr);
	combos->set(0, std::make_unique<std::uint8_t[]>(4), 4);
	combos->set_modified();
	make_commits_fail();
	// Unlike an image file, this type lets the write error out to the caller. The modified flag
	// survives the exception, which is why the second flush below writes the entry.
	EXPECT_THROW(combos->flush(), zorel_exception);
	EXPECT_TRUE(combos->is_modified());
	set_output_stream_factory(nullptr);
	combos->flush();
	EXPECT_FALSE(combos->is_modified());
	EXPECT_EQ(flex_count(patch_file("combos.flx")), 1u);
}

TEST_F(Open_files, revert_reads_both_layers_again) {
	write_shapes(static_file("gumps.vga"), 4);
	{
		std::vector<std::unique_ptr<Shape>> shapes(4);
		std::vector<Shape*>                 list_of(4, nullptr);
		shapes[2] = std::make_unique<Shape>(rle_frame(77));
		shapes[2]->set_modified();
		for (int i = 0; i < 4; i++) {
			list_of[static_cast<std::size_t>(i)] = shapes[static_cast<std::size_t>(i)].get();
		}
		// The other three shapes have no frames, so the patch file carries data for shape 2 alone.
		// Its colour 77 differs from the static colour 2, which shows which layer a shape came
		// from.
		shapes[0] = std::make_unique<Shape>();
		shapes[1] = std::make_unique<Shape>();
		shapes[3] = std::make_unique<Shape>();
		for (int i = 0; i < 4; i++) {
			list_of[static_cast<std::size_t>(i)] = shapes[static_cast<std::size_t>(i)].get();
		}
		write_shape_file(patch_file("gumps.vga").c_str(), list_of.data(), 4, false);
	}
	Shape_file_info* file = list->create("gumps.vga");
	// This pointer is used again after the revert, so the reload has to refill the same object and
	// not replace it.
	Vga_file*        vga  = file->get_vga_file();
	ASSERT_EQ(vga->get_num_shapes(), 4);
	vga->get_shape_all_frames(1)->set_frame(rle_frame(9), 0);
	file->set_modified();
	EXPECT_TRUE(file->revert());
	EXPECT_FALSE(file->is_modified());
	// The static shapes and the patch shape are back, not one shape of a
	// whole archive.
	ASSERT_EQ(vga->get_num_shapes(), 4);
	// Shape 1 is back to its static colour 1 instead of the edited 9, and shape 2 has the patch
	// colour 77.
	EXPECT_EQ(vga->get_shape(1, 0)->get_first_pixel(-1), 1);
	EXPECT_EQ(vga->get_shape(2, 0)->get_first_pixel(-1), 77);
}

// --- The NPC list -------------------------------------------------------------

TEST(Npc_replies, are_length_checked) {
	EXPECT_FALSE(Npcs_file_info::decode_count({}));
	EXPECT_FALSE(Npcs_file_info::decode_count({4}));
	// The count is two bytes, low byte first: 0x00, 0x04 is 0x0400, or 1024. Shorter replies give
	// no value.
	EXPECT_EQ(*Npcs_file_info::decode_count({0x00, 0x04}), 1024u);
	// A reply needs five bytes before the name: number, shape and the unused flag. This one has
	// four, and the next has enough but answers for NPC 1 when 2 was asked.
	EXPECT_FALSE(Npcs_file_info::decode_info(1, {1, 0, 5, 0}));
	EXPECT_FALSE(Npcs_file_info::decode_info(2, {1, 0, 5, 0, 0}));
	// The shape is a signed 16-bit value, so 0xffff becomes -1. A reply that stops after the flag
	// is valid and gives an empty name.
	auto bare = Npcs_file_info::decode_info(1, {1, 0, 0xff, 0xff, 1});
	ASSERT_TRUE(bare);
	EXPECT_EQ(bare->shape, -1);
	EXPECT_TRUE(bare->unused);
	EXPECT_EQ(bare->name, "");
	// The name ends at the first zero byte or at the end of the reply, whichever comes first, so a
	// missing terminator is accepted.
	auto cut = Npcs_file_info::decode_info(1, {1, 0, 5, 0, 0, 'I', 'o'});
	ASSERT_TRUE(cut);
	EXPECT_EQ(cut->name, "Io");
	auto ended = Npcs_file_info::decode_info(1, {1, 0, 5, 0, 0, 'A', 0, 'B'});
	EXPECT_EQ(ended->name, "A");
}

namespace {

	// An engine that knows count NPCs, each named "N<number>" with shape
	// 200 + number; NPC 1 is unused.
	Engine_exchange scripted_engine(unsigned count, int* requests = nullptr) {
		// The counter is held by pointer, so it must outlive the returned function. The count is
		// copied.
		return [count, requests](Server_message_type              type,
		                         const std::vector<std::uint8_t>& p) -> std::optional<Link_reply> {
			if (requests) {
				++*requests;
			}
			Link_reply reply;
			reply.type = static_cast<int>(type);
			if (type == Server_message_type::npc_count) {
				reply.payload = {static_cast<std::uint8_t>(count & 0xff),
				                 static_cast<std::uint8_t>(count >> 8)};
				return reply;
			}
			const unsigned    npc  = p[0] | (p[1] << 8);
			const std::string name = "N" + std::to_string(npc);
			// Only the low byte of the shape is sent, so 200 + number holds up to NPC 55 and wraps
			// to 0 at 56. Tests that check shapes must stay below that.
			reply.payload          = {p[0], p[1], static_cast<std::uint8_t>(200 + npc), 0,
			                          static_cast<std::uint8_t>(npc == 1)};
			reply.payload.insert(reply.payload.end(), name.begin(), name.end());
			reply.payload.push_back(0);
			return reply;
		};
	}

} // namespace

TEST_F(Open_files, npcs_come_from_the_engine_without_a_file) {
	{
		Cerr_capture err;
		auto*        npcs = dynamic_cast<Npcs_file_info*>(list->create("npcs"));
		ASSERT_NE(npcs, nullptr);
		EXPECT_EQ(npcs->size(), 0u);
		EXPECT_EQ(err.text.str(), "Error sending data to server.\n");
		EXPECT_FALSE(path_exists(patch_file("npcs")));
	}
	int requests = 0;
	env.exchange = scripted_engine(3, &requests);
	// The list was opened while no engine answered and stays in the table, so this returns the
	// same object and the engine has to be asked again through setup.
	auto* npcs   = dynamic_cast<Npcs_file_info*>(list->create("npcs"));
	npcs->setup();
	ASSERT_EQ(npcs->size(), 3u);
	// One request for the count and one for each of the three NPCs.
	EXPECT_EQ(requests, 4);
	EXPECT_EQ((*npcs)[2].name, "N2");
	EXPECT_EQ((*npcs)[2].shape, 202);
	EXPECT_TRUE((*npcs)[1].unused);
	// Number 3 is one past the end, so the list grows by one. The scripted engine describes any
	// number it is asked for, whatever its count.
	EXPECT_TRUE(npcs->read_npc(3));
	EXPECT_EQ(npcs->size(), 4u);
	EXPECT_EQ((*npcs)[3].name, "N3");
}

TEST_F(Open_files, the_npc_count_is_bounded) {
	env.exchange = scripted_engine(1024);
	auto* npcs   = dynamic_cast<Npcs_file_info*>(list->create("npcs"));
	EXPECT_EQ(npcs->size(), 1024u);
	env.exchange = scripted_engine(1025);
	Cerr_capture err;
	npcs->setup();
	// A count over the limit empties the list, so the 1024 entries of the earlier setup do not
	// linger.
	EXPECT_EQ(npcs->size(), 0u);
	EXPECT_EQ(err.text.str(), "Invalid NPC count received from server: 1025\n");
}

namespace {
	// Stand-ins for the toolkit side's browser makers: each notes what it
	// was given and hands out its own token in place of a browser.
	struct Browser_call {
		int                    maker;
		const Shape_file_info* file;
		const Shape_file_info* shapes_file;
		const std::uint8_t*    palette;
		const Shape_group*     group;
	};
	// The fakes have no test object to write to, so their records are kept at namespace scope.
	// They are not cleared between tests.
	std::vector<Browser_call>    browser_calls;
	std::vector<Object_browser*> deleted_browsers;
	char                         browser_tokens[4];

	// The address serves as an identity to compare and must never be dereferenced, since no
	// browser lives there.
	Object_browser* token(int maker) {
		return reinterpret_cast<Object_browser*>(&browser_tokens[maker]);
	}

	template <int maker, typename File>
	Object_browser* fake_maker(File& file, Shape_file_info* shapes_file,
	                           const std::uint8_t* palette, Shape_group* group) {
		browser_calls.push_back({maker, &file, shapes_file, palette, group});
		return token(maker);
	}

	// The fakes registered for one test, none after it.
	struct Fake_makers {
		Fake_makers() {
			Browser_makers makers;
			makers.shapes  = fake_maker<0, Image_file_info>;
			makers.chunks  = fake_maker<1, Chunks_file_info>;
			makers.npcs    = fake_maker<2, Npcs_file_info>;
			makers.flex    = fake_maker<3, Flex_file_info>;
			// Notes the pointer instead of deleting it, as the tokens were never allocated.
			makers.destroy = [](Object_browser* browser) { deleted_browsers.push_back(browser); };
			set_browser_makers(makers);
		}
		~Fake_makers() { set_browser_makers({}); }
		// The destructor unregisters the makers, so a copy going out of scope would remove them
		// while the original is still in use.
		Fake_makers(const Fake_makers&)            = delete;
		Fake_makers& operator=(const Fake_makers&) = delete;
	};
} // namespace

TEST_F(Open_files, browsers_come_from_the_registered_makers_and_go_back_to_them) {
	write_shapes(static_file("gumps.vga"), 1);
	write_whole_file(static_file("u7chunks"), std::string(512, '\0'));
	write_whole_file(static_file("one.pal"), std::string(768, '\x05'));
	std::vector<Shape_file_info*> files;
	{
		Cerr_capture err; // The NPC list finds no engine.
		// The order matters: each name's position is the number of the maker expected for its
		// type, which the loop below relies on.
		for (const char* name : {"gumps.vga", "u7chunks", "npcs", "one.pal"}) {
			files.push_back(list->create(name));
			ASSERT_NE(files.back(), nullptr) << name;
		}
	}
	// Nothing registered: no browser, nothing to delete.
	for (Shape_file_info* file : files) {
		EXPECT_EQ(file->get_browser(files[0], nullptr), nullptr) << file->get_basename();
	}

	Fake_makers        registered;
	const std::uint8_t palette[768] = {};
	Shape_group        group("group", files[0]->get_groups());
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(files[i]->create_browser(files[0], palette, &group), token(i));
		ASSERT_EQ(browser_calls.size(), std::size_t(i + 1));
		const Browser_call& call = browser_calls.back();
		EXPECT_EQ(call.maker, i);
		EXPECT_EQ(call.file, files[i]);
		EXPECT_EQ(call.shapes_file, files[0]);
		EXPECT_EQ(call.palette, palette);
		EXPECT_EQ(call.group, &group);
	}
	EXPECT_TRUE(deleted_browsers.empty()); // The caller owns what create_browser made.

	// The main window's browser is made once, kept, and deleted with its
	// file.
	EXPECT_EQ(files[1]->get_browser(files[0], palette), token(1));
	EXPECT_EQ(files[1]->get_browser(files[0], palette), token(1));
	EXPECT_EQ(files[1]->get_main_browser(), token(1));
	// Four calls came from create_browser and one from the first get_browser. The second
	// get_browser returned the kept browser without calling a maker.
	EXPECT_EQ(browser_calls.size(), 5u);
	EXPECT_EQ(browser_calls.back().group, nullptr);
	// Done by hand while the makers are still registered, because they are gone by the time
	// TearDown runs. Only the kept browser is handed to destroy, not the four made for the caller.
	list.reset();
	EXPECT_EQ(deleted_browsers, std::vector<Object_browser*>{token(1)});
}
