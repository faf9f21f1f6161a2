/*
 * Checks path aliases, name and quoting helpers, integer functions, and file and folder operations
 * against a real file system. The alias table, the working folder, the umask and the stream
 * factories belong to the whole process, so the fixtures or the tests put back what they change.
 * Many file tests define an alias for a temporary folder, call the function through the alias and
 * then look at the plain path, so that a wrong expansion shows as a missing effect. Calls expected
 * to end the program run as death tests, and removals aimed at the root run in a forked child
 * under chroot.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tests/support/testsupport.h"

namespace {
	// Each test starts and ends with an empty alias table.
	class Aliases : public ::testing::Test {
	protected:
		void        SetUp() override { store_empty(); }
		void        TearDown() override { store_empty(); }
		static void store_empty() {
			// An alias that a test defines but that is missing from this list would stay defined
			// for the tests that run after it.
			for (const char* a : {"<STATIC>", "<PATCH>", "<GAMEDAT>", "<A>", "<B>", "<HOME>",
			                      "<DATA>", "<BUNDLE>", "<CONFIG>", "<SAVEHOME>", "<GAMEHOME>"}) {
				clear_system_path(a);
			}
			// Covers the chain <C0> to <C8> built by the look-up limit test, and keeps <C9>
			// undefined, which that test depends on.
			for (int i = 0; i <= 10; i++) {
				clear_system_path("<C" + std::to_string(i) + ">");
			}
		}
	};
} // namespace

TEST_F(Aliases, ExpandAndConvertSeparators) {
	add_system_path("<STATIC>", "C:/games/u7/static/");
	add_system_path("<GAMEDAT>", "D:\\u7");
	add_system_path("<PATCH>", "<GAMEDAT>/patch");
	// One separator at the end of a definition is dropped, so <STATIC>/shapes.vga gets no double
	// slash. A path that itself ends in a separator gets a dot after it. An undefined alias stays
	// in the text, but the separators behind it are still converted.
	struct {
		const char* in;
		const char* out;
	} cases[] = {
	        {"<STATIC>/shapes.vga", "C:/games/u7/static/shapes.vga"},
	        {"<STATIC>", "C:/games/u7/static"},
	        {"<STATIC>/", "C:/games/u7/static/."},
	        {"<PATCH>/a", "D:/u7/patch/a"},
	        {"<UNDEFINED>\\x", "<UNDEFINED>/x"},
	        {"<no bracket", "<no bracket"},
	        {"a\\b\\", "a/b/."},
	        {"", ""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(get_system_path(c.in), c.out) << c.in;
	}
}

TEST_F(Aliases, DefineRemoveAndClone) {
	// Dropping one slash leaves "x/", and the look-up then adds the dot because the result still
	// ends in a separator.
	add_system_path("<A>", "x//");
	EXPECT_EQ(get_system_path("<A>"), "x/."); // Only one separator is dropped.
	// Defining an alias as empty text removes it.
	add_system_path("<A>", "");
	EXPECT_FALSE(is_system_path_defined("<A>"));
	add_system_path("<STATIC>", "s");
	// The first argument is the target and the second the source. <A> is undefined here, so
	// cloning it removes <STATIC> instead of leaving the old value "s".
	clone_system_path("<STATIC>", "<A>");
	EXPECT_FALSE(is_system_path_defined("<STATIC>"));
	add_system_path("<B>", "b");
	clone_system_path("<A>", "<B>");
	EXPECT_EQ(get_system_path("<A>/f"), "b/f");
	// The stored copy holds <A> as "b", so the reset must undo the change made in between.
	store_system_paths();
	add_system_path("<A>", "changed");
	reset_system_paths();
	EXPECT_EQ(get_system_path("<A>"), "b");
}

TEST_F(Aliases, NineLookupsExpandATenthEndsTheProgram) {
	// Links <C0> to <C1> and so on up to <C7> to <C8>, each link adding one "/s". With <C8> as
	// "end" that makes nine look-ups and eight "/s", the longest chain allowed.
	for (int i = 0; i < 8; i++) {
		add_system_path("<C" + std::to_string(i) + ">", "<C" + std::to_string(i + 1) + ">/s");
	}
	add_system_path("<C8>", "end");
	EXPECT_EQ(get_system_path("<C0>"), "end/s/s/s/s/s/s/s/s");
	add_system_path("<C8>", "<C9>/s"); // <C9> is undefined: still a tenth look-up.
	EXPECT_EXIT(get_system_path("<C0>"), ::testing::ExitedWithCode(1),
	            "Could not convert path '<C0>' into a filesystem path, due to mutually "
	            "recursive system paths.\nExpansion resulted in '<C9>/s");
}

TEST_F(Aliases, SelfReferenceEndsTheProgram) {
	// Direct self-reference is caught when the alias is defined.
	EXPECT_EXIT(add_system_path("<A>", "x/<A>/y"), ::testing::ExitedWithCode(1),
	            "Error: system path '<A>' is being defined in terms of itself: 'x/<A>/y'.");
	// Neither of these definitions names itself, so the loop passes unnoticed until a look-up runs
	// into the limit.
	add_system_path("<A>", "<B>");
	add_system_path("<B>", "<A>");
	EXPECT_EXIT(get_system_path("<A>"), ::testing::ExitedWithCode(1), "mutually recursive");
}

TEST(Names, UpperCaseAndParts) {
	EXPECT_EQ(to_upper(std::string("shapes.vga_1")), "SHAPES.VGA_1");
	// A name right below a drive or the root has an empty directory part, so an empty result does
	// not prove that the path is relative.
	EXPECT_EQ(directory_part("C:/x"), "");
	EXPECT_EQ(directory_part("a/b/c"), "a/b");
	EXPECT_EQ(directory_part("/x"), "");
	EXPECT_EQ(file_name_part("a/b/"), "");
	EXPECT_EQ(file_name_part("a\\b"), "b");
	EXPECT_EQ(file_name_part("plain"), "plain");
}

TEST(Names, MappedNamesAreBounded) {
	// Map 0 leaves the name alone. Other numbers go in as two hex digits in front of the last name
	// part: 26 is 0x1a, hence map1a. Numbers outside 0 to 255, and names without a separator to
	// insert at, give an empty string.
	EXPECT_EQ(Get_mapped_name("<STATIC>/", 0), "<STATIC>/");
	EXPECT_EQ(Get_mapped_name("<STATIC>/", 5), "<STATIC>/map05/");
	EXPECT_EQ(Get_mapped_name("<PATCH>/u7map", 26), "<PATCH>/map1a/u7map");
	EXPECT_EQ(Get_mapped_name("<PATCH>/u7map", 255), "<PATCH>/mapff/u7map");
	EXPECT_EQ(Get_mapped_name("<PATCH>/u7map", 256), "");
	EXPECT_EQ(Get_mapped_name("<PATCH>/u7map", -1), "");
	EXPECT_EQ(Get_mapped_name("noslash", 3), "");
	// The caller supplies the buffer; the longest result here takes 19 characters and a NUL.
	// Unlike the string form, this one hands back the name unchanged when it cannot be mapped.
	char to[32];
	EXPECT_STREQ(Get_mapped_name("<PATCH>/u7map", 26, to), "<PATCH>/map1a/u7map");
	EXPECT_STREQ(Get_mapped_name("noslash", 3, to), "noslash");
}

TEST(Names, Quoting) {
	// The input is a, backslash, quote, b. Backslashes in front of a quote are doubled and the
	// quote gets one of its own, which makes three in a row.
	EXPECT_EQ(quote_for_command_line("a\\\"b"), "\"a\\\\\\\"b\"");
	// A backslash at the end is doubled too, or it would escape the closing quote.
	EXPECT_EQ(quote_for_command_line("dir\\"), "\"dir\\\\\"");
	EXPECT_EQ(quote_for_command_line(""), "\"\"");
	EXPECT_EQ(quote_for_command_line("a\\b"), "\"a\\b\"");
	// Nothing can be escaped inside single quotes in a shell, so the text is closed, an escaped
	// quote is added and the quoting is opened again.
	EXPECT_EQ(quote_for_shell("it's"), "'it'\\''s'");
	EXPECT_THROW(newstrdup(nullptr), std::invalid_argument);
	// The copy belongs to the caller and comes from new[], so it needs delete[].
	char* copy = newstrdup("abc");
	EXPECT_STREQ(copy, "abc");
	delete[] copy;
}

TEST(Names, IntegerFunctions) {
	// Zero gives zero from all three functions. For 5 the powers around it are 4 and 8, and a
	// power of two such as 64 is its own floor and ceiling. Above 0x80000000 the next power would
	// be 2^32, which does not fit in 32 bits, so the ceiling is 0.
	struct {
		std::uint32_t n, log, floor, ceil;
	} cases[] = {{0, 0, 0, 0},
	             {1, 0, 1, 1},
	             {5, 2, 4, 8},
	             {64, 6, 64, 64},
	             {0x80000001u, 31, 0x80000000u, 0}};
	for (const auto& c : cases) {
		EXPECT_EQ(floor_log2(c.n), c.log) << c.n;
		EXPECT_EQ(floor_power_of_two(c.n), c.floor) << c.n;
		EXPECT_EQ(ceil_power_of_two(c.n), c.ceil) << c.n;
	}
}

// Adds a temporary folder to the clean alias table. The test framework builds a new fixture object
// for each test, so no test sees files left by another.
class Files : public Aliases {
protected:
	Temp_dir dir;
};

TEST_F(Files, OpenRetriesWithUpperCaseNames) {
	add_system_path("<STATIC>", dir.path());
	// Only the upper-case name exists, so the open succeeds on its second try. This needs a file
	// system that tells letter case apart.
	write_whole_file(dir.file("SHAPES.VGA"), "upper");
	auto in = open_input_stream("<STATIC>/shapes.vga");
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*in), {}), "upper");
	EXPECT_TRUE(file_exists("<STATIC>/shapes.vga"));

	// The tries are mixed.vga and MIXED.VGA, never a search through the folder, so Mixed.vga is
	// not found. The message gives the name as asked for, with the alias expanded.
	write_whole_file(dir.file("Mixed.vga"), "x");
	try {
		open_input_stream("<STATIC>/mixed.vga");
		FAIL() << "no exception";
	} catch (const file_open_exception& e) {
		EXPECT_EQ(std::string(e.what()), "Error opening file " + dir.path() + "/mixed.vga");
	}
}

TEST_F(Files, FoldersExistButAreNoInput) {
	EXPECT_TRUE(file_exists(dir.path().c_str()));
	// On Linux a plain file stream can open a folder and fail only at the first read, so the
	// refusal has to come at opening time.
	EXPECT_THROW(open_input_stream(dir.path().c_str()), file_open_exception);
	EXPECT_NE(open_directory(dir.path().c_str()), nullptr);
	EXPECT_EQ(open_directory(dir.file("none").c_str()), nullptr);
}

TEST_F(Files, UndefinedAliasTouchesNothing) {
	// A relative folder named like the alias must not be used.
	ASSERT_EQ(change_directory(dir.path().c_str()), 0);
	make_directory("<PATCH>", 0755);
	// Created through its full path, so the file really is there in the working folder. The open
	// of "<PATCH>x" below must fail all the same: an undefined alias counts even with no separator
	// behind it.
	write_whole_file(dir.file("<PATCH>x"), "");
	EXPECT_EQ(make_directory("<PATCH>/sub"), -1);
	EXPECT_FALSE(path_exists(dir.file("<PATCH>/sub")));
	EXPECT_THROW(open_output_stream("<PATCH>/x"), file_open_exception);
	EXPECT_THROW(open_input_stream("<PATCH>x"), file_open_exception);
	EXPECT_FALSE(file_exists("<PATCH>"));
	std::vector<std::string> out;
	list_files("<PATCH>/*", out, true);
	EXPECT_TRUE(out.empty());
	EXPECT_EQ(remove_directory("<PATCH>"), -1);
	// The working folder outlives the test, so it must not stay inside the temporary one.
	EXPECT_EQ(change_directory("/"), 0);
}

TEST_F(Files, ListFilesMatchesIgnoringCaseSorted) {
	for (const char* name : {"b.FLX", "a.flx", "c.txt"}) {
		write_whole_file(dir.file(name), "");
	}
	add_system_path("<A>", dir.path());
	// Matches are appended and the entry already there is kept, so the results start at index 1.
	// Only the new names are expected in order: a.flx comes first although b.FLX was written
	// first.
	std::vector<std::string> out{"kept"};
	EXPECT_EQ(list_files("<A>/*.flx", out), 0);
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[1], dir.path() + "/a.flx");
	EXPECT_EQ(out[2], dir.path() + "/b.FLX");

	testing::internal::CaptureStderr();
	// With the last argument false, a pattern without matches is reported on stderr, and the
	// vector stays as it was.
	list_files("<A>/*.none", out, false);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Error while listing files: No such file or directory\n");
	EXPECT_EQ(out.size(), 3u);

	// A folder part that is a file: the system's own reason.
	testing::internal::CaptureStderr();
	list_files("<A>/c.txt/*", out, false);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Error while listing files: Not a directory\n");
	EXPECT_EQ(out.size(), 3u);
}

TEST_F(Files, Crc32OfFile) {
	write_whole_file(dir.file("abc"), "abc");
	write_whole_file(dir.file("empty"), "");
	// This checksum starts at 0 and is not inverted at the end, so it differs from the usual
	// CRC-32 of "abc".
	EXPECT_EQ(crc32_of_file(dir.file("abc").c_str()), 0xca6598d0u);
	EXPECT_EQ(crc32_of_file(dir.file("empty").c_str()), 0u);
	testing::internal::CaptureStderr();
	// A file that cannot be opened gives 0 just as an empty file does, so only the message tells
	// the two apart.
	EXPECT_EQ(crc32_of_file(dir.file("none").c_str()), 0u);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Could not open file '" + dir.file("none") + "\n");
}

TEST_F(Files, MakeDirectoryWithParents) {
	const std::string deep = dir.file("a/b/c");
	EXPECT_EQ(make_directory(deep.c_str(), 0755, true), 0);
	EXPECT_TRUE(file_exists(deep.c_str()));
	// A last folder that already exists is a failure, even when parents may be created.
	EXPECT_EQ(make_directory(deep.c_str(), 0755, true), -1);
	EXPECT_EQ(make_directory((dir.file("x") + "/").c_str()), 0); // Trailing separator.
	// The mode argument has no effect: a folder is always 0755.
	const mode_t mask = umask(0);
	EXPECT_EQ(make_directory(dir.file("m").c_str(), 0), 0);
	// The mask was cleared so that it could not hide permission bits from the check below, and it
	// is restored at once because it applies to the whole process.
	umask(mask);
	struct stat st;
	ASSERT_EQ(stat(dir.file("m").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(Files, RemoveFileTakesOnlyTheFormAnOpenFinds) {
	write_whole_file(dir.file("DATA.DAT"), "upper");
	write_whole_file(dir.file("data.dat"), "lower");
	add_system_path("<A>", dir.path());
	// Each call removes at most one file: the first takes data.dat, and only when that is gone
	// does the second fall back to DATA.DAT.
	remove_file("<A>/data.dat"); // The name as given is found first.
	EXPECT_FALSE(path_exists(dir.file("data.dat")));
	EXPECT_TRUE(path_exists(dir.file("DATA.DAT")));
	remove_file("<A>/data.dat");
	EXPECT_FALSE(path_exists(dir.file("DATA.DAT")));

	// A link to a folder under the name asked for is passed over, as an
	// open would pass it over.
	ASSERT_EQ(symlink(dir.path().c_str(), dir.file("list.txt").c_str()), 0);
	// The open would skip list.txt, which leads to a folder, and go on to LIST.TXT, so that is the
	// file to be removed.
	write_whole_file(dir.file("LIST.TXT"), "");
	remove_file("<A>/list.txt");
	EXPECT_TRUE(path_exists(dir.file("list.txt")));
	EXPECT_FALSE(path_exists(dir.file("LIST.TXT")));
}

TEST_F(Files, RemoveDirectoryRecursiveNeverFollowsLinks) {
	// The link target lies in a separate temporary folder, so clearing the tree cannot reach it
	// except by following the link.
	Temp_dir outside;
	write_whole_file(outside.file("precious"), "keep");
	make_directory(dir.file("tree/sub").c_str(), 0755, true);
	write_whole_file(dir.file("tree/f"), "");
	write_whole_file(dir.file("tree/sub/g"), "");
	ASSERT_EQ(symlink(outside.path().c_str(), dir.file("tree/link").c_str()), 0);
	EXPECT_EQ(remove_directory(dir.file("tree").c_str(), true), 0);
	EXPECT_FALSE(path_exists(dir.file("tree")));
	EXPECT_EQ(read_whole_file(outside.file("precious")), "keep");

	// A link given as the folder itself goes as a link.
	ASSERT_EQ(symlink(outside.path().c_str(), dir.file("link2").c_str()), 0);
	EXPECT_EQ(remove_directory(dir.file("link2").c_str(), true), 0);
	EXPECT_TRUE(path_exists(outside.file("precious")));
	EXPECT_EQ(remove_directory(dir.file("none").c_str()), -1);
}

TEST_F(Files, RemoveDirectoryStaysInsideItsFolder) {
	// A folder named "..\victim" inside the tree is removed as that folder,
	// never read again as "../victim".
	make_directory(dir.file("victim").c_str());
	write_whole_file(dir.file("victim/precious"), "keep");
	make_directory(dir.file("tree").c_str());
	// The system call is used directly because path expansion turns the backslash into a
	// separator, which would make this tree/../victim.
	ASSERT_EQ(mkdir((dir.file("tree") + "/..\\victim").c_str(), 0755), 0);
	write_whole_file(dir.file("tree") + "/..\\victim/f", "");
	EXPECT_EQ(remove_directory(dir.file("tree").c_str(), true), 0);
	EXPECT_FALSE(path_exists(dir.file("tree")));
	EXPECT_EQ(read_whole_file(dir.file("victim/precious")), "keep");

	// Nothing and the root are no folders to clear. (Asked without
	// recursion: a fault here must not be able to empty the machine.)
	EXPECT_EQ(remove_directory(""), -1);
	EXPECT_EQ(remove_directory("/"), -1);
	// The refusal has to look at the expanded path, since the text "<A>/" does not look like the
	// root.
	add_system_path("<A>", "/");
	EXPECT_EQ(remove_directory("<A>/"), -1);
}

namespace {
	// Runs body in a child process shut in jail (chroot, in a user
	// namespace of its own when not root), so that a fault that reaches the
	// root can clear only the jail. The child never goes on unless the
	// jail's marker is at its root. Its result: 0 when body holds, 77 when
	// no jail could be made, else 1.
	int run_in_jail(const std::string& jail, const std::function<bool()>& body) {
		// The jail's own path is part of the token, so a marker left by some other jail does not
		// match.
		const std::string token = "jail " + jail;
		write_whole_file(jail + "/jail-marker", token);
		// The child gets a copy of unwritten output, and writing to cerr also flushes cout, so the
		// text would appear twice.
		std::cout.flush();
		std::cerr.flush();
		const pid_t pid = fork();
		if (pid == 0) {
			bool jailed = chroot(jail.c_str()) == 0;
			// Without root rights chroot fails with EPERM. A new user namespace gives the child
			// the needed capability inside it, so the second try may succeed.
			if (!jailed && errno == EPERM && unshare(CLONE_NEWUSER) == 0) {
				jailed = chroot(jail.c_str()) == 0;
			}
			// After chroot the working folder is still outside the jail, and relative paths would
			// resolve there, so the change to "/" comes before anything is removed.
			if (!jailed || chdir("/") != 0 || read_whole_file("/jail-marker") != token) {
				_exit(77);
			}
			const bool held = body();
			std::cerr.flush();
			// Leaves without running destructors or exit handlers, which belong to the parent's
			// test run.
			_exit(held ? 0 : 1);
		}
		int status = 0;
		// A failed fork or wait, or a child killed by a signal, gives -1, which a caller can
		// confuse with neither success nor the skip code.
		if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
			return -1;
		}
		return WEXITSTATUS(status);
	}
} // namespace

TEST_F(Files, RemoveDirectoryRefusesTheRootInEverySpelling) {
	// Inside the jail: the marker and a file in /x, links /l -> /x and
	// /x/l -> /, and /y/z to be removed through "/y/z/..".
	const std::string jail = dir.file("jail");
	make_directory((jail + "/x").c_str(), 0755, true);
	make_directory((jail + "/y/z").c_str(), 0755, true);
	write_whole_file(jail + "/x/keep", "keep");
	// Absolute link targets are resolved against the root of the process, so they mean the jail's
	// folders only for the child.
	ASSERT_EQ(symlink("/x", (jail + "/l").c_str()), 0);
	ASSERT_EQ(symlink("/", (jail + "/x/l").c_str()), 0);
	// A failed expectation inside the child would never reach the parent's test run, so the body
	// collects a bool that comes back as the exit status.
	const int result = run_in_jail(jail, [] {
		// Defined only in the child's copy of the alias table, so the fixture has no need to clear
		// <R>.
		add_system_path("<R>", "/");
		bool held = true;
		// Some spellings need the links resolved: /l leads to /x, so "/l/.." is the root, and the
		// separator at the end of "/x/l/" makes the link be followed. "x/..", "." and ".." reach
		// the root because the working folder is "/".
		for (const char* spelling :
		     {"", "/", "//", "/.", "/./", "/./.", "/..", "/../", "\\.\\", "\\..", "<R>", "<R>/",
		      "<R>/..", "<R>/./..", "/x/..", "//x//..//", "/x/./../.", "x/..", ".", "..", "./",
		      "/l/..", "/x/l/", "/x/l/.", "/x/l/..", "/x/l/./"}) {
			if (remove_directory(spelling, true) != -1 || !path_exists("/jail-marker") ||
			    read_whole_file("/x/keep") != "keep") {
				std::cerr << "the root went or was not refused as \"" << spelling << "\"\n";
				held = false;
			}
		}
		// Folders named through dots still go; a link as the last name
		// goes as a link.
		if (remove_directory("/y/z/..", true) != 0 || path_exists("/y") ||
		    remove_directory("/x/l", true) != 0 || path_exists("/x/l") ||
		    read_whole_file("/x/keep") != "keep") {
			// "/y/z/.." names /y, so all of /y has to go, while "/x/l" without a separator at its
			// end names the link and not the root behind it.
			std::cerr << "a folder named through dots, or a link, was not removed\n";
			held = false;
		}
		return held;
	});
	if (result == 77) {
		GTEST_SKIP() << "no chroot jail can be made here";
	}
	EXPECT_EQ(result, 0);
	EXPECT_TRUE(path_exists(jail + "/jail-marker"));
}

TEST_F(Files, MakeDirectoryCreatesNoAliasNames) {
	ASSERT_EQ(change_directory(dir.path().c_str()), 0);
	// Two of the names have separators inside the brackets. Creating parents by cutting at each
	// separator would make a folder called "<a", which is checked for below.
	for (const char* path : {"<a/b>/x", "<PATCH>/x/y", "<a/b/c>"}) {
		EXPECT_EQ(make_directory(path, 0755, true), -1) << path;
	}
	EXPECT_EQ(change_directory("/"), 0);
	EXPECT_FALSE(path_exists(dir.file("<a")));
	EXPECT_FALSE(path_exists(dir.file("<PATCH>")));
}

TEST_F(Files, CopyFile) {
	write_whole_file(dir.file("src"), std::string(100000, 'q'));
	copy_file(dir.file("src").c_str(), dir.file("dst").c_str());
	EXPECT_EQ(read_whole_file(dir.file("dst")), std::string(100000, 'q'));

	// The target still holds 100000 bytes, so the copy has to empty it. Streaming an empty buffer
	// sets the stream's fail bit, which must not be taken for a copy error.
	write_whole_file(dir.file("empty"), "");
	EXPECT_NO_THROW(copy_file(dir.file("empty").c_str(), dir.file("dst").c_str()));
	EXPECT_EQ(read_whole_file(dir.file("dst")), "");

	// Onto itself, through an alias and through letter case: never emptied.
	add_system_path("<A>", dir.path());
	write_whole_file(dir.file("SELF"), "self");
	// "<A>/self" reaches SELF only by the upper-case retry. Opening the target for writing before
	// noticing that both are one file would empty it.
	copy_file("<A>/self", (dir.path() + "/SELF").c_str());
	copy_file((dir.path() + "/SELF").c_str(), "<A>/SELF");
	EXPECT_EQ(read_whole_file(dir.file("SELF")), "self");

	EXPECT_THROW(copy_file(dir.file("none").c_str(), dir.file("x").c_str()), file_open_exception);
	EXPECT_THROW(copy_file(dir.file("src").c_str(), dir.file("no/x").c_str()), file_open_exception);
}

TEST_F(Files, FindNextMap) {
	add_system_path("<STATIC>", dir.file("static"));
	add_system_path("<PATCH>", dir.file("patch"));
	make_directory("<STATIC>", 0755, true);
	make_directory("<PATCH>/map02", 0755, true);
	// The arguments are the first map and how many to try: maps 1 to 3 include map02, which exists
	// only under <PATCH>.
	EXPECT_EQ(find_next_map(1, 3), 2);
	EXPECT_EQ(find_next_map(3, 10), -1);
	EXPECT_EQ(find_next_map(0, 1), 0);
	EXPECT_EQ(find_next_map(1, 0), -1);
	EXPECT_EQ(find_next_map(250, 100), -1);  // Clipped at map 255.
	EXPECT_EQ(find_next_map(2, INT_MAX), 2); // No overflow of start + count.
	EXPECT_EQ(find_next_map(INT_MAX, INT_MAX), -1);
}

TEST_F(Files, StreamFactoriesRedirectOpening) {
	// The factory replaces the file system altogether, so a name that does not exist opens. The
	// fixture does not reset it, so the test must do so itself.
	set_input_stream_factory([](const char*, std::ios_base::openmode) {
		return std::make_unique<std::istringstream>("from factory");
	});
	auto        in = open_input_stream("anything");
	std::string word;
	*in >> word;
	EXPECT_EQ(word, "from");
	set_input_stream_factory(nullptr);
	// With the factory gone the normal opening is back, and it refuses a folder again.
	EXPECT_THROW(open_input_stream(dir.path().c_str()), file_open_exception);
}
