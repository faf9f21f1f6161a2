// The built program run as a user would: the usage text, the exits before
// any window, and their messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/mapedit/guikit.h"

namespace {

	// The status is the program's exit code, or -1 when it did not end by exiting, so a crash by
	// signal cannot pass for an expected code.
	struct Run_result {
		int         status = -1;
		std::string out;
		std::string err;
	};

	// Runs program in folder with args; display false runs it without one.
	// A run that has not ended after 30 s is killed (status -1).
	Run_result run_program(const std::string& program, const Temp_dir& folder,
	                       std::vector<std::string> args, bool display) {
		// The child uses the first entry both as the file to execute and as the program's argv[0],
		// so the path has to come first.
		args.insert(args.begin(), program);
		const std::string out_path = folder.file("out.txt");
		const std::string err_path = folder.file("err.txt");
		const pid_t       pid      = fork();
		if (pid == 0) {
			if (chdir(folder.path().c_str()) != 0) {
				// _exit rather than exit: the forked child must not run the test program's exit
				// handlers or flush its copied output buffers.
				_exit(127);
			}
			// Output goes to files, not pipes: the parent reads nothing until the run is over, and
			// a full pipe would block the child.
			dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
			dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
			if (!display) {
				unsetenv("DISPLAY");
				unsetenv("WAYLAND_DISPLAY");
			}
			// The pointers lead into the strings of args, which must stay unchanged until execv;
			// the null entry added last ends the list.
			std::vector<char*> argv;
			for (std::string& a : args) {
				argv.push_back(a.data());
			}
			argv.push_back(nullptr);
			execv(argv[0], argv.data());
			_exit(127);
		}
		Run_result result;
		int        status = 0;
		// With WNOHANG, waitpid returns 0 while the child still runs. Each round sleeps 10 ms and
		// adds 10 to the count, so the limit of 30000 is about 30 s.
		for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
			if (waited > 30000) {
				kill(pid, SIGKILL);
				// This wait blocks until the killed child is reaped, and it fills status with an
				// end by signal, which becomes -1 below.
				waitpid(pid, &status, 0);
				break;
			}
			usleep(10000);
		}
		result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		result.out    = read_whole_file(out_path);
		result.err    = read_whole_file(err_path);
		return result;
	}

	Run_result run_studio(const Temp_dir& folder, std::vector<std::string> args, bool display) {
		return run_program(ZOREL_STUDIO_PROGRAM, folder, std::move(args), display);
	}

	bool has_display() {
		return g_getenv("DISPLAY") != nullptr;
	}

} // namespace

TEST(StudioProgram, HelpPrintsTheUsageWithoutADisplay) {
	Temp_dir         dir;
	const Run_result r = run_studio(dir, {"-s", "-h"}, false);
	EXPECT_EQ(r.status, 1);
	// Position 0 means that nothing may be printed to the error output ahead of the usage text.
	EXPECT_EQ(r.err.find("Usage: zorel_studio [--help|-h]"), 0u);
	EXPECT_NE(r.err.find("Start vith <game> and <mod>"), std::string::npos);
	EXPECT_EQ(r.out, "");
}

TEST(StudioProgram, WithoutADisplayGtksMessageAndStatus1) {
	Temp_dir         dir;
	const Run_result r = run_studio(dir, {"-p"}, false);
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("cannot open display"), std::string::npos);
}

TEST(StudioProgram, NoDataFolderEndsWithStatus255) {
	if (!has_display()) {
		GTEST_SKIP() << "no display";
	}
	// A copy of the program with no data folder beside it.
	Temp_dir dir;
	write_whole_file(dir.file("zorel_studio"), read_whole_file(ZOREL_STUDIO_PROGRAM));
	// Only the bytes were copied, so the execute permission has to be set before execv can start
	// the copy.
	chmod(dir.file("zorel_studio").c_str(), 0755);
	write_whole_file(dir.file("zorel.cfg"), "<config><disk><data_path>" + dir.file("nothing") +
	                                                "</data_path></disk></config>\n");
	const Run_result r =
	        run_program(dir.file("zorel_studio"), dir, {"-p", "-c", dir.file("zorel.cfg")}, true);
	// The system keeps the low eight bits of an exit code, so a program ending with -1 is seen
	// here as 255.
	EXPECT_EQ(r.status, 255);
	EXPECT_NE(r.err.find("Could not find 'zorel.flx' anywhere.\n"), std::string::npos);
}

TEST(StudioProgram, EmptyBuilderFolderEndsWithStatus1) {
	if (!has_display()) {
		GTEST_SKIP() << "no display";
	}
	Temp_dir dir;
	Temp_dir empty;
	// The data path is a real one here, unlike in the test above, so the empty builder folder is
	// what ends the run.
	write_whole_file(dir.file("zorel.cfg"), "<config><disk><data_path>" + build_data_dir() +
	                                                "</data_path></disk></config>\n");
	const Run_result r =
	        run_studio(dir, {"-p", "-c", dir.file("zorel.cfg"), "-x", empty.path()}, true);
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("Couldn't load builder file: "), std::string::npos);
	EXPECT_NE(r.out.find("ZorelStudio compiled with GTK+ "), std::string::npos);
}
