// The editor started on the game "testgame" made of the demo game's data.
// Each fixture below names which copy of the demo game that is; a test
// fixture that needs more before start-up overrides write_game().
#ifndef ZOREL_TESTS_MAPEDIT_DEMOSTUDIO_H
#define ZOREL_TESTS_MAPEDIT_DEMOSTUDIO_H

#include <string>

#include "mapedit/shapefile.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/guikit.h"

class Demo_game_test : public Studio_test {
protected:
	void SetUp() override {
		Studio_test::SetUp();
		if (IsSkipped()) {
			return;
		}
		write_game();
		start();
		ASSERT_TRUE(studio->game_is_open());
	}
	// Writes the configuration and the folders of the game opened.
	virtual void write_game() = 0;
	std::string  patch_file(const std::string& name) const {
		 return home.file("testgame/patch/" + name);
	}
};

// The demo game's static folder read in place, the patch folder empty, for
// the windows that never write the static folder.
class Demo_game_read_test : public Demo_game_test {
protected:
	void write_game() override { write_demo_game_config(); }
};

// A copy of the demo game's static folder, the patch folder empty, for the
// windows that need a whole game: shapes, shape information, palette,
// item names.
class Demo_studio_test : public Demo_game_test {
protected:
	void write_game() override { write_demo_game_copy_config(); }
};

// The same with the game's shapes file at hand.
class Demo_shapes_test : public Demo_studio_test {
protected:
	void SetUp() override {
		Demo_studio_test::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		shapes = dynamic_cast<Shapes_vga_file*>(studio->get_shapes_file()->get_vga_file());
		ASSERT_NE(shapes, nullptr);
	}

	Shapes_vga_file* shapes = nullptr;
};

// A copy of the whole demo game, its patch folder included.
class Whole_demo_studio_test : public Demo_game_test {
protected:
	void write_game() override { write_whole_demo_game_copy_config(); }
};

#endif
