// The editor started on a game copied from the demo game (its static
// folder; the patch folder starts empty), for the windows that need a whole
// game: shapes, shape information, palette, item names.
#ifndef ZOREL_TESTS_MAPEDIT_DEMOSTUDIO_H
#define ZOREL_TESTS_MAPEDIT_DEMOSTUDIO_H

#include <string>

#include "tests/mapedit/guikit.h"

class Demo_studio_test : public Studio_test {
protected:
	void SetUp() override {
		Studio_test::SetUp();
		if (IsSkipped()) {
			return;
		}
		write_demo_game_copy_config();
		start();
		ASSERT_TRUE(studio->game_is_open());
	}
	std::string patch_file(const std::string& name) const {
		return home.file("testgame/patch/" + name);
	}
};

#endif
