// The NPC window beside the fake engine, on a game copied from the demo
// game (shapes 150 to 1023 are run-length objects, 0 to 149 flat tiles).
#ifndef ZOREL_TESTS_MAPEDIT_NPCFIXTURE_H
#define ZOREL_TESTS_MAPEDIT_NPCFIXTURE_H

#include <memory>
#include <string>

#include "files/utils.h"
#include "mapedit/npcedit.h"
#include "tests/mapedit/demostudio.h"
#include "tests/support/fake_engine.h"

class Npc_window_test : public Demo_studio_test {
protected:
	void SetUp() override {
		Demo_studio_test::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		engine = std::make_unique<Fake_engine>(get_system_path("<GAMEDAT>/zorelserver"));
		ASSERT_TRUE(studio->connect_to_server());
		ASSERT_TRUE(engine->wait_for_type(6, 0, 3000));
	}
	void TearDown() override {
		Studio_test::TearDown();
		engine.reset();
	}

	// The engine sends the NPC (message npc); returns once the window
	// holds its handle.
	void send_npc(const Engine_npc& npc) {
		ASSERT_TRUE(engine->send_frame(3, npc.payload()));
		ASSERT_TRUE(wait_until([&] {
			Npc_editor* ed = studio->get_npc_editor();
			return ed && window_shown() && ed->get_handle() == npc.handle;
		}));
		pump(20);
	}
	Npc_editor& editor() { return *studio->get_npc_editor(); }
	bool        window_shown() { return gtk_widget_get_visible(widget("npc_window")); }
	void        click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
	// The next frame of the type the engine received from index from on.
	Engine_frame next(int type, std::size_t from) {
		auto f = engine->wait_for_type(type, from, 2000);
		EXPECT_TRUE(f) << "no frame of type " << type;
		return f ? *f : Engine_frame{};
	}
	std::unique_ptr<Fake_engine> engine;
};

#endif
