// GUI tests that talk to the fake engine: the editor with a game open and
// the engine's port file in its <GAMEDAT> folder.
#pragma once

#include <memory>
#include <string>

#include "files/utils.h"
#include "tests/mapedit/guikit.h"
#include "tests/support/fake_engine.h"

class Engine_studio_test : public Studio_test {
protected:
	void SetUp() override {
		Studio_test::SetUp();
		if (IsSkipped()) {
			return;
		}
		start();
		make_directory(home.file("gamedat").c_str(), 0755, true);
		add_system_path("<GAMEDAT>", home.file("gamedat"));
		Studio_test_access::open_game(*studio, 0, -1, "ASCII");
	}
	void TearDown() override {
		Studio_test::TearDown();
		engine.reset();
	}
	std::string  port_file() const { return home.file("gamedat/zorelserver"); }
	Fake_engine& start_engine() {
		engine = std::make_unique<Fake_engine>(port_file());
		return *engine;
	}

	std::unique_ptr<Fake_engine> engine;
};

// How often part stands in text, occurrences not overlapping.
inline std::size_t count_of(const std::string& text, const std::string& part) {
	std::size_t n = 0;
	for (std::size_t at = text.find(part); at != std::string::npos;
	     at             = text.find(part, at + part.size())) {
		++n;
	}
	return n;
}
