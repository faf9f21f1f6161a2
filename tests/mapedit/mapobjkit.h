// The editors of the engine's map objects beside the fake engine: a copy of
// the demo game open (its shapes and palette for the previews) and the link
// made. The engine's frames are compared byte for byte.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/utils.h"
#include "tests/mapedit/demostudio.h"
#include "tests/support/fake_engine.h"

class Map_object_test : public Demo_studio_test {
protected:
	void SetUp() override {
		Demo_studio_test::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		make_directory(home.file("gamedat").c_str(), 0755, true);
		add_system_path("<GAMEDAT>", home.file("gamedat"));
		engine = std::make_unique<Fake_engine>(home.file("gamedat/zorelserver"));
		ASSERT_TRUE(studio->connect_to_server());
		ASSERT_TRUE(engine->wait_for_type(6, 0, 3000).has_value());
	}
	void TearDown() override {
		Studio_test::TearDown();
		engine.reset();
	}

	// The engine sends a frame; the main loop runs until done holds.
	void engine_sends(int type, const Bytes& payload, const std::function<bool()>& done) {
		ASSERT_TRUE(engine->send_frame(type, payload));
		ASSERT_TRUE(wait_until(done, 5000)) << "frame of type " << type << " not taken";
	}
	// The first frame of type the editor sent at or after index from.
	std::optional<Engine_frame> sent(int type, std::size_t from) {
		return engine->wait_for_type(type, from, 3000);
	}
	// No frame of type arrived at or after from (waiting briefly).
	bool none_sent(int type, std::size_t from) {
		pump(100);
		return !engine->wait_for_type(type, from, 100).has_value();
	}
	bool visible(const char* id) const { return gtk_widget_get_visible(widget(id)); }
	bool sensitive(const char* id) const { return gtk_widget_get_sensitive(widget(id)); }
	void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
	// The message a status bar shows.
	std::string status_text(const char* id) const { return statusbar_text(widget(id)); }
	// The texts of the message boxes and prompts shown so far.
	std::vector<std::string> shown() const {
		std::vector<std::string> texts;
		for (const Question& q : responder->asked()) {
			texts.push_back(q.text);
		}
		return texts;
	}

	std::unique_ptr<Fake_engine> engine;
};
