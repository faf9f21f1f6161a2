// The data folder the build writes: every object of the archives read
// back through the readers the editor uses.
#include <gtest/gtest.h>

#include <string>

#include "files/Flex.h"
#include "files/U7file.h"
#include "files/U7fileman.h"
#include "files/locator.h"
#include "files/utils.h"
#include "gamemgr/zorel_game.h"
#include "shapes/gumpinf.h"
#include "shapes/items.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"
#include "tests/support/testsupport.h"

namespace {

	// ZOREL_BUILD_DIR has to be a string literal, since it is joined to "/data" at compile time.
	const std::string data = ZOREL_BUILD_DIR "/data";

	// The archive is open only for the length of the call; what comes back is a plain number, so
	// nothing points into it afterwards.
	std::size_t object_count(const std::string& path) {
		U7DataFile<Flex> archive{File_locator(path)};
		return archive.entry_count();
	}

} // namespace

// The numbers mirror write_engine_archive: object 29 is the plain font, 30 the serif one, each
// drawn in the inks 0, 15 and 64, hence three shapes. Object 31 is the shortcut bar with twelve
// buttons.
TEST(DataArchives, FontsAndShortcutBarAreShapeArchivesOfZorelFlx) {
	for (const int object : {29, 30}) {
		Vga_file fonts({File_locator(data + "/zorel.flx", object)});
		// Fatal on a mismatch, because the loop below indexes the shapes by number.
		ASSERT_EQ(fonts.get_num_shapes(), 3) << object;
		for (int font = 0; font < 3; ++font) {
			Shape* shape = fonts.get_shape_all_frames(font);
			ASSERT_NE(shape, nullptr);
			EXPECT_EQ(shape->get_num_frames(), 128);
			// Letters are drawn, control codes are blank.
			Shape_frame* a = fonts.get_shape(font, 'A');
			ASSERT_NE(a, nullptr);
			EXPECT_TRUE(a->is_rle());
			EXPECT_NE(fonts.get_shape(font, 65), nullptr);
		}
	}
	Vga_file bar({File_locator(data + "/zorel.flx", 31)});
	ASSERT_EQ(bar.get_num_shapes(), 1);
	EXPECT_EQ(bar.get_shape_all_frames(0)->get_num_frames(), 12);
}

// Object 3 holds a body of four frames and arms of two, object 4 one face of three. The Serpent
// Isle archive is only looked for here; its shape data is read in the last test.
TEST(DataArchives, PaperdollAndFacesOfTheBlackGateArchive) {
	Vga_file paperdoll({File_locator(data + "/zorel_bg.flx", 3)});
	EXPECT_EQ(paperdoll.get_num_shapes(), 2);
	EXPECT_EQ(paperdoll.get_shape_all_frames(0)->get_num_frames(), 4);
	Vga_file faces({File_locator(data + "/zorel_bg.flx", 4)});
	ASSERT_EQ(faces.get_num_shapes(), 1);
	EXPECT_EQ(faces.get_shape_all_frames(0)->get_num_frames(), 3);
	EXPECT_TRUE(path_exists(data + "/zorel_si.flx"));
}

TEST(DataArchives, NewGameStarterFilesOpenEmpty) {
	const std::string dir = data + "/zstudio/new";
	for (const char* name :
	     {"shapes.vga", "faces.vga", "gumps.vga", "sprites.vga", "fonts.vga", "paperdol.vga"}) {
		Vga_file file((dir + "/" + name).c_str());
		EXPECT_TRUE(file.is_flex()) << name;
		EXPECT_EQ(file.get_num_shapes(), 0) << name;
	}
	// One palette of 256 colours with three bytes each makes the 768 bytes expected below.
	U7DataFile<Flex> palettes{File_locator(dir + "/palettes.flx")};
	ASSERT_EQ(palettes.entry_count(), 1u);
	// Filled in by read_entry_buffer, so it says nothing before that call.
	std::size_t len = 0;
	EXPECT_NE(palettes.read_entry_buffer(0, len, false), nullptr);
	EXPECT_EQ(len, 768u);
	EXPECT_EQ(object_count(dir + "/text.flx"), 0u);
	EXPECT_FALSE(path_exists(dir + "/initgame.dat"));
}

TEST(DataArchives, WarningIconIsAPng) {
	const std::string icon = read_whole_file(data + "/icons/zorel_warning.png");
	// Fatal, so that a missing or cut icon ends the test before its first eight bytes, the PNG
	// signature, are compared.
	ASSERT_GT(icon.size(), 8u);
	EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(DataArchives, EngineMessagesLoadInEveryLanguage) {
	Temp_dir game;
	make_directory(game.file("static").c_str());
	write_whole_file(game.file("static/textmsg.txt"),
	                 "%%section shapes\n0:Apple\n%%endsection shapes\n");
	add_system_path("<STATIC>", game.file("static"));
	add_system_path("<DATA>", data);
	// The file manager is shared by the whole program, so it is reset once the paths point at this
	// test's folders and again after they are cleared.
	U7file_manager::get_ptr()->reset();
	for (int language = 0; language <= 3; language++) {
		setup_text(false, false, false, language, 0);
		ASSERT_NE(get_text_msg(256), nullptr) << language;
		EXPECT_STRNE(get_text_msg(256), "") << language;
		EXPECT_STREQ(get_item_name(0), "Apple");
	}
	// The loop ended with language 3, so English has to be loaded again before the comparison.
	setup_text(false, false, false, 0, 0);
	// Copied into a string, because the next setup_text may replace the text behind the returned
	// pointer.
	const std::string english = get_text_msg(256);
	setup_text(false, false, false, 1, 0);
	EXPECT_NE(english, get_text_msg(256));
	clear_system_path("<STATIC>");
	clear_system_path("<DATA>");
	U7file_manager::get_ptr()->reset();
	reset_texts();
}

TEST(DataArchives, DefaultShapeDataOfBothStandardGames) {
	// Each game gets its own folder and path set, taken down again at the end of the turn before
	// the folder's object goes out of scope.
	for (const Zorel_Game type : {BLACK_GATE, SERPENT_ISLE}) {
		// A standard game with a zeroed tfa.dat, its one required file.
		Temp_dir game;
		make_directory(game.file("static").c_str());
		make_directory(game.file("patch").c_str());
		add_system_path("<STATIC>", game.file("static"));
		add_system_path("<DATA>", data);
		add_system_path("<PATCH>", game.file("patch"));
		write_whole_file(game.file("static/tfa.dat"), std::string(3584, '\0'));
		// Gump_info keeps its entries in static storage. Emptying it first means that gump 1 below
		// must come from this game's archive and not from the previous turn.
		Gump_info::clear_all();
		U7file_manager::get_ptr()->reset();
		Shapes_vga_file shapes;
		shapes.read_info(type, false);
		for (int shape = 150; shape < 160; ++shape) {
			const Shape_info& info = shapes.info_for_shape(shape);
			ASSERT_NE(info.aniinf, nullptr) << type << " " << shape;
			// The same formula as in add_default_shape_data: shape 150 gives 4 + 2 = 6 frames, 151
			// gives 7 and 152 is back to 4.
			EXPECT_EQ(info.aniinf->frame_count, 4 + shape % 4);
			EXPECT_TRUE(info.get_shape_flag(Shape_info::lightweight));
		}
		// From here on the single shapes of the generator are checked: 400 with body 401, 402 with
		// a paperdoll, and container 800, whose gump 1 is 80 wide.
		ASSERT_NE(shapes.info_for_shape(400).body, nullptr) << type;
		EXPECT_EQ(shapes.info_for_shape(400).body->body_shape, 401);
		ASSERT_NE(shapes.info_for_shape(402).npcpaperdoll, nullptr) << type;
		EXPECT_EQ(shapes.info_for_shape(800).gump_shape, 1) << type;
		ASSERT_NE(Gump_info::get(1), nullptr) << type;
		EXPECT_EQ(Gump_info::get(1)->container_w, 80);
		Gump_info::clear_all();
		clear_system_path("<STATIC>");
		clear_system_path("<PATCH>");
		clear_system_path("<DATA>");
		U7file_manager::get_ptr()->reset();
	}
}
