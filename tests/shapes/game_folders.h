// A test's own game folders: <STATIC>, <PATCH> and <DATA> under a
// temporary folder, with a fresh archive cache and empty text lists, and
// the engine archives built as small Flex files.
#ifndef ZOREL_TESTS_SHAPES_GAME_FOLDERS_H
#define ZOREL_TESTS_SHAPES_GAME_FOLDERS_H

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "files/U7fileman.h"
#include "files/utils.h"
#include "shapes/items.h"
#include "tests/support/testsupport.h"

class Game_folders : public ::testing::Test {
protected:
	void SetUp() override {
		for (const char* sub : {"static", "patch", "data"}) {
			make_directory(dir.file(sub).c_str());
		}
		add_system_path("<STATIC>", dir.file("static"));
		add_system_path("<PATCH>", dir.file("patch"));
		add_system_path("<DATA>", dir.file("data"));
		U7file_manager::get_ptr()->reset();
		reset_texts();
	}
	void TearDown() override {
		set_output_stream_factory(nullptr);
		for (const char* alias : {"<STATIC>", "<PATCH>", "<DATA>", "<BUNDLE>"}) {
			clear_system_path(alias);
		}
		U7file_manager::get_ptr()->reset();
		reset_texts();
	}

	std::string static_file(const std::string& name) const { return dir.file("static/" + name); }
	std::string patch_file(const std::string& name) const { return dir.file("patch/" + name); }
	// An engine archive in <DATA> with the given objects (by number).
	void write_engine_archive(const std::string&                              name,
	                          const std::vector<std::pair<int, std::string>>& objects) {
		std::vector<std::string> entries;
		for (const auto& [num, text] : objects) {
			if (entries.size() <= static_cast<std::size_t>(num)) {
				entries.resize(num + 1);
			}
			entries[num] = text;
		}
		write_whole_file(dir.file("data/" + name), make_flex(entries));
		U7file_manager::get_ptr()->reset();
	}
	// An output stream that takes the bytes but fails when flushed, so that
	// its commit fails.
	static std::unique_ptr<std::ostream> make_failing_stream() {
		struct Failing_buf : std::streambuf {
			int overflow(int c) override { return c; }
			int sync() override { return -1; }
		};
		struct Failing_stream : std::ostream {
			Failing_buf buf;
			Failing_stream() : std::ostream(nullptr) { rdbuf(&buf); }
		};
		return std::make_unique<Failing_stream>();
	}
	// Every output stream fails its commit.
	void make_commits_fail() {
		set_output_stream_factory(
		        [](const char*, std::ios_base::openmode) { return make_failing_stream(); });
	}

	Temp_dir dir;
};

#endif
