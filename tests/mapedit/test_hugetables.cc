// Shape files whose Flex header claims 0x7FFFFFFF entries, made from each
// shape file of the demo game: the table is bounded by the file, the
// entries read from its data are refused cheaply, so opening one and laying
// out every shape costs memory in proportion to the file (measured in a
// process of its own), and its browser lays out and draws its first page
// at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "files/utils.h"
#include "mapedit/shapebrowser.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/browserfixture.h"
#include "tests/support/testsupport.h"

extern char** environ;

namespace {
#if defined(__SANITIZE_ADDRESS__)
	// The sanitizers' own memory and speed say nothing of the editor's: the
	// paths are walked, the bounds not held.
	constexpr bool sanitized = true;
#else
	constexpr bool sanitized = false;
#endif

	// The shape files the editor opens, with the frame their browser shows.
	struct Kind {
		const char* name;
		int         frame;
	};
	const Kind kinds[] = {{"shapes.vga", 0},  {"faces.vga", 0},   {"gumps.vga", 0},
	                      {"fonts.vga", 65},  {"sprites.vga", 0}, {"paperdol.vga", 0}};

	std::string demo_static() {
		return std::string(ZOREL_DEMO_GAME) + "/static";
	}

	// The demo game's file with its entry count raised to 0x7FFFFFFF.
	std::string huge_count_copy(const std::string& name, const Temp_dir& dir) {
		std::string bytes = read_whole_file(demo_static() + "/" + name);
		EXPECT_GT(bytes.size(), 128u) << name;
		bytes.replace(84, 4, "\xff\xff\xff\x7f", 4);
		const std::string path = dir.file(name);
		write_whole_file(path, bytes);
		return path;
	}

	// A shape file opened as the editor opens it: the main shapes with
	// their information.
	std::unique_ptr<Vga_file> open_as_editor(const std::string& path, const Kind& kind,
	                                         Shapes_vga_file*& shapes) {
		shapes = nullptr;
		if (std::string(kind.name) != "shapes.vga") {
			return std::make_unique<Vga_file>(path.c_str());
		}
		auto made = std::make_unique<Shapes_vga_file>(path.c_str());
		made->read_info(DEVEL_GAME, true);
		shapes = made.get();
		return made;
	}

	// Opened, then the frame of every shape laid out, with every frame of
	// an animated one, as the browser does.
	void open_and_lay_out(const std::string& path, const Kind& kind) {
		add_system_path("<STATIC>", demo_static());
		Shapes_vga_file* shapes = nullptr;
		auto             file   = open_as_editor(path, kind, shapes);
		for (int s = 0; s < file->get_num_shapes(); s++) {
			file->get_shape(s, kind.frame);
			if (shapes && shapes->info_for_shape(s).is_animated()) {
				file->get_shape_all_frames(s);
			}
		}
	}
} // namespace

// Started by the test below in a process of its own; not run otherwise.
TEST(DISABLED_Huge_table_child, OpensAndLaysOut) {
	const char* path = std::getenv("ZOREL_HUGE_TABLE_FILE");
	const char* kind = std::getenv("ZOREL_HUGE_TABLE_KIND");
	ASSERT_TRUE(path && kind);
	for (const Kind& k : kinds) {
		if (std::string(k.name) == kind) {
			Cerr_capture quiet;
			open_and_lay_out(path, k);
			return;
		}
	}
	FAIL() << kind;
}

TEST(Huge_tables, OpeningCostsMemoryInProportionToTheFile) {
	Temp_dir dir;
	for (const Kind& kind : kinds) {
		SCOPED_TRACE(kind.name);
		const std::string path = huge_count_copy(kind.name, dir);
		const long long   size = static_cast<long long>(read_whole_file(path).size());
		std::string       file_var = "ZOREL_HUGE_TABLE_FILE=" + path;
		std::string       kind_var = std::string("ZOREL_HUGE_TABLE_KIND=") + kind.name;
		std::vector<char*> env;
		for (char** e = environ; *e; e++) {
			env.push_back(*e);
		}
		env.push_back(file_var.data());
		env.push_back(kind_var.data());
		env.push_back(nullptr);
		std::string self   = "/proc/self/exe";
		std::string filter = "--gtest_filter=DISABLED_Huge_table_child.OpensAndLaysOut";
		std::string also   = "--gtest_also_run_disabled_tests";
		char*       argv[] = {self.data(), filter.data(), also.data(), nullptr};
		posix_spawn_file_actions_t quiet;
		posix_spawn_file_actions_init(&quiet);
		posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
		pid_t     pid     = 0;
		const int spawned = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, env.data());
		posix_spawn_file_actions_destroy(&quiet);
		ASSERT_EQ(spawned, 0);
		int           status = 0;
		struct rusage usage {};
		ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
		const long long peak  = static_cast<long long>(usage.ru_maxrss) * 1024;
		const long long limit = 64LL * 1024 * 1024 + 2 * size;
		std::cout << kind.name << ": " << size << " bytes, peak " << peak / 1024 << " KiB"
		          << std::endl;
		if (!sanitized) {
			EXPECT_LT(peak, limit) << "peak resident memory " << peak;
		}
	}
}

class Huge_table_browser : public Demo_browser_test {};

// From being shown to its first page drawn within a second, for every kind.
TEST_F(Huge_table_browser, LaysOutAndDrawsTheFirstPageWithinASecond) {
	Temp_dir dir;
	for (const Kind& kind : kinds) {
		SCOPED_TRACE(kind.name);
		const std::string path = huge_count_copy(kind.name, dir);
		Cerr_capture      quiet;
		Shapes_vga_file*  main_shapes = nullptr;
		auto              file        = open_as_editor(path, kind, main_shapes);
		const auto        start       = std::chrono::steady_clock::now();
		auto chooser = std::make_unique<Shape_chooser>(file.get(), palette.data(), 400, 64,
		                                               nullptr, nullptr);
		chooser->set_shapes_file(main_shapes);
		chooser->set_default_frame(kind.frame);
		GtkWidget* area = chooser->get_drawing_area();
		host(chooser->get_widget(), 600, 400);
		cairo_surface_t* page = paint_offscreen(area);
		const double     took =
		        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		cairo_surface_destroy(page);
		EXPECT_GT(chooser->get_layout().entry_count(), 0);
		if (!sanitized) {
			EXPECT_LT(took, 1.0) << took << " s";
		}
		std::cout << kind.name << ": " << file->get_num_shapes() << " shapes, first page in "
		          << took << " s" << std::endl;
		chooser.reset();
		gtk_widget_destroy(window);
		window = nullptr;
	}
}
