/*
 * Checks where the home, save and data folders are found, and how console output falls back to log
 * files. Tests that change the environment or close streams do so in EXPECT_EXIT children, which
 * report through their exit code, and the parent then looks at the files left behind. The data
 * folder search runs mainly in the parent, so that test clears the path aliases and resets the
 * working directory itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "files/utils.h"
#include "tests/support/testsupport.h"

// Each case runs in a child process: the home folder is computed once per
// process, and the data-folder search may end the program.
namespace {
	// Path aliases are shared by the whole process, so a value left from an earlier setup could
	// decide the result of the next one.
	void clear_aliases() {
		for (const char* a :
		     {"<HOME>", "<CONFIG>", "<SAVEHOME>", "<GAMEHOME>", "<DATA>", "<BUNDLE>"}) {
			clear_system_path(a);
		}
	}
} // namespace

TEST(HomeDir, FromTheUserDataFolderAndCreated) {
	Temp_dir dir;
	// The variable has to be set before the paths are set up. The test does not create the xdg
	// folder, so the final existence check shows that setup made it along with its parent. Exit
	// code 3 means a mismatch.
	EXPECT_EXIT(
	        {
		        clear_aliases();
		        setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
		        setup_program_paths();
		        const bool ok = get_system_path("<HOME>") == dir.file("xdg/Zorel") &&
		                        get_system_path("<CONFIG>") == dir.file("xdg/Zorel") &&
		                        get_system_path("<SAVEHOME>") == dir.file("xdg/Zorel") &&
		                        get_system_path("<GAMEHOME>") == "." &&
		                        path_exists(dir.file("xdg/Zorel"));
		        std::exit(ok ? 0 : 3);
	        },
	        ::testing::ExitedWithCode(0), "");
	// Without XDG_DATA_HOME the folder is built from HOME, giving .local/share/Zorel below it.
	EXPECT_EXIT(
	        {
		        clear_aliases();
		        unsetenv("XDG_DATA_HOME");
		        setenv("HOME", dir.path().c_str(), 1);
		        std::exit(get_home_dir() == dir.file(".local/share/Zorel") ? 0 : 3);
	        },
	        ::testing::ExitedWithCode(0), "");
	// A relative XDG_DATA_HOME is ignored; without HOME the password
	// database's home is used.
	EXPECT_EXIT(
	        {
		        clear_aliases();
		        setenv("XDG_DATA_HOME", "relative", 1);
		        unsetenv("HOME");
		        const passwd* pw = getpwuid(getuid());
		        const bool    ok = pw && pw->pw_dir &&
		                        get_home_dir() == std::string(pw->pw_dir) + "/.local/share/Zorel";
		        std::exit(ok ? 0 : 3);
	        },
	        ::testing::ExitedWithCode(0), "");
}

TEST(HomeDir, PortableModeKeepsDot) {
	// An alias of "." set before setup survives it, and the config and save folders follow it
	// instead of the user data folder.
	EXPECT_EXIT(
	        {
		        clear_aliases();
		        add_system_path("<HOME>", ".");
		        setup_program_paths();
		        const bool ok = get_home_dir() == "." && get_system_path("<HOME>") == "." &&
		                        get_system_path("<CONFIG>") == "." &&
		                        get_system_path("<SAVEHOME>") == ".";
		        std::exit(ok ? 0 : 3);
	        },
	        ::testing::ExitedWithCode(0), "");
}

TEST(DataDir, SearchOrder) {
	Temp_dir dir;
	make_directory(dir.file("configured").c_str());
	make_directory(dir.file("data").c_str());
	// The bin folder does not exist yet, so this call has to create it as well.
	make_directory(dir.file("bin/data").c_str(), 0755, true);
	write_whole_file(dir.file("data/zorel.flx"), "");
	write_whole_file(dir.file("bin/data/zorel.flx"), "");
	// The search also tries a relative "data" folder, which resolves against the working
	// directory.
	ASSERT_EQ(chdir(dir.path().c_str()), 0);

	clear_aliases();
	// The configured folder holds zorel.flx, so it wins over the others.
	setup_data_dir(dir.file("data"), "/nowhere/zorel_studio");
	EXPECT_EQ(get_system_path("<DATA>"), dir.file("data"));
	// This folder exists but has no zorel.flx, so the search moves on to "data" in the working
	// directory and stores that relative name.
	setup_data_dir(dir.file("configured"), "/nowhere/zorel_studio");
	EXPECT_EQ(get_system_path("<DATA>"), "data");
	std::remove(dir.file("data/zorel.flx").c_str());
	// With that file gone, the data folder beside the program's own path is next.
	setup_data_dir("", (dir.path() + "/bin/zorel_studio").c_str());
	EXPECT_EQ(get_system_path("<DATA>"), dir.file("bin/data"));
	std::remove(dir.file("bin/data/zorel.flx").c_str());
	// No candidate holds the file now, so the call ends the process, which is why it runs in a
	// child. The expected text is a regular expression, hence the escaped parentheses.
	EXPECT_EXIT(setup_data_dir("", "zorel_studio"), ::testing::ExitedWithCode(255),
	            "Could not find 'zorel.flx' anywhere.\n"
	            "Please make sure Zorel is correctly installed,\n"
	            "and the Zorel data path is specified in the configuration file.\n"
	            "\\(See the README file for more information\\)\n");
	// With a bundle alias set, the configured path is accepted although no zorel.flx is in it.
	add_system_path("<BUNDLE>", "b");
	setup_data_dir("configured", "zorel_studio");
	EXPECT_EQ(get_system_path("<DATA>"), "configured");
	clear_aliases();
	// Leaves the temporary folder so that later tests in this process do not run from inside it.
	ASSERT_EQ(chdir("/"), 0);
}

TEST(ConsoleLogs, ClosedStreamsGoToLogsAndEmptyLogsGo) {
	Temp_dir dir;
	EXPECT_EXIT(
	        {
		        set_home_dir(dir.path());
		        close(1);
		        close(2);
		        redirect_output("studio_");
		        std::fputs("hello\n", stdout);
		        cleanup_output("studio_");
		        cleanup_output("studio_"); // Safe a second time.
		        std::exit(0);
	        },
	        ::testing::ExitedWithCode(0), "");
	EXPECT_EQ(read_whole_file(dir.file("studio_out.txt")), "hello\n");
	// Nothing was written to standard error, so clean-up removed its empty log and kept the one
	// with text.
	EXPECT_FALSE(path_exists(dir.file("studio_err.txt")));

	// Clean-up under another prefix never deletes a file that is not the
	// stream's own log, empty as it may be.
	Temp_dir moved;
	// The open log is studio_err.txt, so clean-up under "other_" finds a matching name that the
	// stream does not own.
	EXPECT_EXIT(
	        {
		        set_home_dir(moved.path());
		        close(2);
		        redirect_output("studio_");
		        write_whole_file(moved.file("other_err.txt"), "");
		        cleanup_output("other_");
		        std::exit(0);
	        },
	        ::testing::ExitedWithCode(0), "");
	EXPECT_TRUE(path_exists(moved.file("other_err.txt")));

	// Streams that are connected are left alone: no log files.
	Temp_dir other;
	EXPECT_EXIT(
	        {
		        set_home_dir(other.path());
		        redirect_output("studio_");
		        cleanup_output("studio_");
		        std::exit(0);
	        },
	        ::testing::ExitedWithCode(0), "");
	EXPECT_FALSE(path_exists(other.file("studio_out.txt")));
	EXPECT_FALSE(path_exists(other.file("studio_err.txt")));
}
