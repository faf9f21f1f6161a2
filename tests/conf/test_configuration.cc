/*
 * Runs Configuration against files in a temporary folder and checks lookups, type conversion,
 * editing, writing back and the refusal to replace a file that could not be read. A test plants a
 * file with write_whole_file, drives one or more Configuration objects, then compares the bytes
 * left on disk or the text captured from stderr. The working folder, the system paths and the
 * stream factories are process-wide, so the fixture sets up the first two for a test and undoes
 * changes to all three afterwards. Failed reads and writes are staged by swapping in a stream
 * factory.
 */
#include "conf/Configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "files/utils.h"
#include "tests/support/testsupport.h"

namespace {

	namespace fs = std::filesystem;

	// A temporary home with <CONFIG> in it, the working folder moved there.
	class ConfigTest : public ::testing::Test {
	protected:
		// The old working folder is noted before the move, as TearDown needs it. The cfg folder is
		// made here because writing into a folder that does not exist fails.
		void SetUp() override {
			old_cwd = fs::current_path();
			fs::current_path(dir.path());
			add_system_path("<HOME>", dir.path());
			add_system_path("<CONFIG>", dir.file("cfg"));
			fs::create_directory(dir.file("cfg"));
		}
		// GoogleTest runs this even after a failed ASSERT, so a factory still installed when a
		// test stops early does not reach the next one. The working folder moves back before dir
		// is destroyed.
		void TearDown() override {
			fs::current_path(old_cwd);
			set_input_stream_factory(nullptr);
			set_output_stream_factory(nullptr);
			clear_system_path("<HOME>");
			clear_system_path("<CONFIG>");
		}

		std::string config_path() const { return dir.file("cfg/zorel.cfg"); }

		Temp_dir dir;
		fs::path old_cwd;
	};

	// A file that breaks off mid-read, as a failing disk does: some bytes,
	// then the read itself fails.
	class Broken_readbuf : public std::streambuf {
	public:
		// The read pointers refer to the member data, so they are set only after the text has been
		// moved into it.
		explicit Broken_readbuf(std::string text) : data(std::move(text)) {
			setg(data.data(), data.data(), data.data() + data.size());
		}

	protected:
		// Called once the text is used up: instead of reporting end of file it throws. The istream
		// read functions turn that into badbit, while code reading the buffer directly gets the
		// exception itself.
		int_type underflow() override { throw std::ios_base::failure("read error"); }

	private:
		std::string data;
	};

	class Broken_istream : public std::istream {
	public:
		// The base is built before buf exists, so it starts without a buffer, which sets badbit.
		// Attaching buf in the body also clears that state.
		explicit Broken_istream(std::string text) : std::istream(nullptr), buf(std::move(text)) {
			rdbuf(&buf);
		}

	private:
		Broken_readbuf buf;
	};

	// Tests look up keys in this text and also compare the file on disk with it, so a change here
	// affects both the expected lists and the values.
	const char* const sample =
	        "<config>\n"
	        "  <!-- the user's own note -->\n"
	        "  <disk>\n"
	        "    <game>\n"
	        "      <blackgate><path>/games/bg</path></blackgate>\n"
	        "      <mygame type=\"devel\"><title>My &amp; Game</title></mygame>\n"
	        "      <serpentisle/>\n"
	        "    </game>\n"
	        "    <data_path>  data  </data_path>\n"
	        "  </disk>\n"
	        "</config>\n";

} // namespace

TEST_F(ConfigTest, ReadsCommentsAttributesAndEntities) {
	write_whole_file(config_path(), sample);
	Configuration cfg;
	ASSERT_TRUE(cfg.read_config_file("zorel.cfg"));
	std::string s;
	// The blanks around the text in the file are not part of the value.
	cfg.value("config/disk/data_path", s, "none");
	EXPECT_EQ(s, "data");
	// An attribute belongs to the key exactly as spelled, quotes included, and &amp; comes back as
	// a plain ampersand.
	cfg.value("config/disk/game/mygame type=\"devel\"/title", s, "");
	EXPECT_EQ(s, "My & Game");
	// The first part of a key is not matched against the root element's name, so anyword finds
	// what config would.
	cfg.value("anyword/disk/game/blackgate/path", s, "");
	EXPECT_EQ(s, "/games/bg");
	// With false the names come without their path. The empty element keeps its slash, and the
	// attribute stays in the name.
	EXPECT_EQ(cfg.listkeys("config/disk/game", false),
	          (std::vector<std::string>{"blackgate", "mygame type=\"devel\"", "serpentisle/"}));
	EXPECT_EQ(cfg.listkeys("config/disk/game")[0], "config/disk/game/blackgate");
	EXPECT_TRUE(cfg.listkeys("config/disk/nothing").empty());
	// A comment is held as a child node of its own, which is how it can survive a rewrite.
	EXPECT_EQ(cfg.listkeys("config", false)[0], "!-- the user's own note --");
}

TEST_F(ConfigTest, ValuesConvertAndMissingKeysGiveDefaults) {
	Configuration cfg;
	cfg.read_config_string("<config><b1>yes</b1><b2>Yes</b2><b3>YES</b3><f1>no</f1><f2>y</f2>"
	                       "<f3>true</f3><f4></f4><i1> 42abc</i1><i2>abc</i2><i3>-7</i3>"
	                       "<i4>99999999999999999999</i4></config>");
	for (const char* key : {"config/b1", "config/b2", "config/b3"}) {
		// Starting from the opposite of the expected result shows that value really assigned it.
		bool b = false;
		cfg.value(key, b, false);
		EXPECT_TRUE(b) << key;
	}
	// Only yes, in whatever case, counts as true here. A key that is present but says something
	// else, or nothing, gives false and not the default true.
	for (const char* key : {"config/f1", "config/f2", "config/f3", "config/f4"}) {
		bool b = true;
		cfg.value(key, b, true);
		EXPECT_FALSE(b) << key;
	}
	bool b = false;
	cfg.value("config/missing", b, true);
	EXPECT_TRUE(b);

	// Leading blanks and trailing letters are dropped, so " 42abc" gives 42. Text without a number
	// gives 0, not the default 5, and a number too large stops at 2147483647.
	const std::pair<const char*, int> ints[] = {{"config/i1", 42}, {"config/i2", 0},
	                                            {"config/i3", -7}, {"config/i4", 2147483647},
	                                            {"config/f4", 0},  {"config/missing", 5}};
	for (const auto& [key, expected] : ints) {
		int i = -1;
		cfg.value(key, i, 5);
		EXPECT_EQ(i, expected) << key;
	}
	// An element that is present but empty yields the empty string; the default is for missing
	// keys alone.
	std::string s = "x";
	cfg.value("config/f4", s, "default");
	EXPECT_EQ(s, "");
	EXPECT_TRUE(cfg.key_exists("config/f4"));
	EXPECT_FALSE(cfg.key_exists("config/missing"));
}

TEST_F(ConfigTest, MissingFileIsCreatedByTheFirstWrite) {
	Configuration cfg;
	// False says that nothing was read, yet the object keeps the name, so the later set knows
	// where to write.
	EXPECT_FALSE(cfg.read_config_file("zorel.cfg"));
	int scale = 0;
	cfg.value("config/zstudio/shape_scale", scale, 1);
	EXPECT_EQ(scale, 1);
	EXPECT_FALSE(path_exists(config_path()));

	// The last argument true writes the file at once. The missing zstudio element is created on
	// the way to shape_scale.
	cfg.set("config/zstudio/shape_scale", 2, true);
	EXPECT_EQ(read_whole_file(config_path()), "<config>\n"
	                                          "  <zstudio>\n"
	                                          "    <shape_scale>2</shape_scale>\n"
	                                          "  </zstudio>\n"
	                                          "</config>\n");
	// Written through a temporary file that did not stay behind.
	EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("cfg")), fs::directory_iterator()), 1);

	Configuration again;
	ASSERT_TRUE(again.read_config_file("zorel.cfg"));
	// Both the old content of scale and the default are 1, so a 2 can only have come from the
	// file.
	again.value("config/zstudio/shape_scale", scale, 1);
	EXPECT_EQ(scale, 2);
}

TEST_F(ConfigTest, ChangesReachTheFileOnlyWhenWrittenOut) {
	write_whole_file(config_path(), sample);
	Configuration cfg("zorel.cfg");
	// With false the change stays in memory until write_back.
	cfg.set("config/zstudio/a", "1", false);
	cfg.set(std::string("config/zstudio/b"), std::string("2"), false);
	EXPECT_EQ(read_whole_file(config_path()), sample);
	ASSERT_TRUE(cfg.write_back());
	const std::string written = read_whole_file(config_path());
	// Fragments are compared, not the whole text, as the layout may change on writing. The
	// ampersand must be escaped again, and the closing tag must not repeat the attribute.
	EXPECT_NE(written.find("<!-- the user's own note -->"), std::string::npos);
	EXPECT_NE(written.find("<a>1</a>"), std::string::npos);
	EXPECT_NE(written.find("<b>2</b>"), std::string::npos);
	EXPECT_NE(written.find("<title>My &amp; Game</title>"), std::string::npos);
	EXPECT_NE(written.find("</mygame>"), std::string::npos);

	// A configuration read from a string has no file behind it, so even a set with true changes
	// memory alone and write_back returns false.
	Configuration text_only;
	text_only.read_config_string("<config><a>1</a></config>");
	text_only.set("config/a", "2", true);
	EXPECT_FALSE(text_only.write_back());
}

TEST_F(ConfigTest, AValueWithAControlByteIsWrittenAsXmlAllowsIt) {
	Configuration cfg("zorel.cfg");
	cfg.set("config/disk/game/mine/title", std::string("Caf\x03 \x01\x1f"), false);
	ASSERT_TRUE(cfg.write_back());
	const std::string written = read_whole_file(config_path());
	for (const char c : written) {
		// Where char is signed, a byte above 0x7f would compare as negative and fail the test
		// below without this cast.
		const auto b = static_cast<unsigned char>(c);
		EXPECT_TRUE(b >= 0x20 || b == '\n' || b == '\t' || b == '\r') << int(b);
	}
	Configuration again("zorel.cfg");
	std::string   title;
	again.value("config/disk/game/mine/title", title);
	EXPECT_EQ(title, "Caf? ??");
}

TEST_F(ConfigTest, OldFileInTheWorkingFolderIsCopiedOnce) {
	write_whole_file(dir.file("zorel.cfg"), "<config><old>1</old></config>\n");
	testing::internal::CaptureStderr();
	Configuration cfg;
	EXPECT_TRUE(cfg.read_config_file("zorel.cfg"));
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Warning: configuration file 'zorel.cfg' is being copied to file "
	          "'<CONFIG>/zorel.cfg' and will no longer be used.\n");
	EXPECT_TRUE(cfg.key_exists("config/old"));
	EXPECT_TRUE(path_exists(dir.file("zorel.cfg")));
	EXPECT_EQ(read_whole_file(config_path()), "<config><old>1</old></config>\n");

	// The old file gets a different key, so the key found below tells which file was read: the
	// copy made the first time wins and is not refreshed.
	write_whole_file(dir.file("zorel.cfg"), "<config><newer>1</newer></config>\n");
	testing::internal::CaptureStderr();
	Configuration second;
	EXPECT_TRUE(second.read_config_file("zorel.cfg"));
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Warning: configuration file 'zorel.cfg' is being ignored in favor of "
	          "file '<CONFIG>/zorel.cfg'.\n");
	EXPECT_TRUE(second.key_exists("config/old"));
}

TEST_F(ConfigTest, PortableModeNeitherWarnsNorCopies) {
	// Replaces the fixture's paths. With <CONFIG> being the working folder, the file found there
	// is the configuration file itself, so there is nothing to copy or warn about.
	add_system_path("<HOME>", ".");
	add_system_path("<CONFIG>", ".");
	write_whole_file(dir.file("zorel.cfg"), "<config><here>1</here></config>\n");
	testing::internal::CaptureStderr();
	Configuration cfg;
	EXPECT_TRUE(cfg.read_config_file("zorel.cfg"));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_TRUE(cfg.key_exists("config/here"));
	EXPECT_FALSE(path_exists(config_path()));
}

TEST_F(ConfigTest, ExplicitNamesAreReadWhereTheyAre) {
	write_whole_file(dir.file("mine.cfg"), "<config><x>abs</x></config>");
	// TearDown clears only the fixture's own two paths, so this one is cleared at the end of the
	// loop's checks.
	add_system_path("<ELSEWHERE>", dir.path());
	for (const std::string& name :
	     {dir.file("mine.cfg"), std::string("./mine.cfg"), std::string("<ELSEWHERE>/mine.cfg")}) {
		testing::internal::CaptureStderr();
		Configuration cfg;
		EXPECT_TRUE(cfg.read_config_file(name)) << name;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
		std::string s;
		cfg.value("config/x", s, "");
		EXPECT_EQ(s, "abs") << name;
	}
	EXPECT_FALSE(path_exists(dir.file("cfg/mine.cfg")));
	clear_system_path("<ELSEWHERE>");

	// A drive letter says where the file is; a bare folder name does not.
	const std::pair<const char*, const char*> names[] = {
	        {"C:\\games\\my.cfg", "C:\\games\\my.cfg"},
	        {"d:/my.cfg", "d:/my.cfg"},
	        {"sub/my.cfg", "<CONFIG>/sub/my.cfg"},
	        {"C:my.cfg", "<CONFIG>/C:my.cfg"},
	};
	// None of these files exists, so the read fails, but the resolved name can still be asked for.
	// C:my.cfg has no slash after the colon and is treated as a bare name.
	for (const auto& [name, used] : names) {
		Configuration cfg;
		EXPECT_FALSE(cfg.read_config_file(name)) << name;
		EXPECT_EQ(cfg.get_file_name(), used) << name;
	}
}

TEST_F(ConfigTest, ByteOrderMarkIsSkippedAndBlankTextReadsEmpty) {
	write_whole_file(config_path(), "\xEF\xBB\xBF\n  <config><k>v</k></config>");
	Configuration cfg("zorel.cfg");
	std::string   s;
	cfg.value("config/k", s, "");
	EXPECT_EQ(s, "v");

	// Blank text reads as false, like a missing file, but does not block writing: the set below
	// replaces it.
	write_whole_file(config_path(), " \n\t\r\n ");
	Configuration blank;
	EXPECT_FALSE(blank.read_config_file("zorel.cfg"));
	EXPECT_TRUE(blank.listkeys("config").empty());
	blank.set("config/k", "w", true);
	EXPECT_EQ(read_whole_file(config_path()), "<config>\n  <k>w</k>\n</config>\n");
}

// The user's file is never lost: what could not be read is not overwritten.
TEST_F(ConfigTest, UnreadableFileIsNeverOverwritten) {
	const std::string locked = "<config><secret>1</secret></config>\n";
	write_whole_file(config_path(), locked);
	// Opening throws for paths that contain zorel.cfg alone; other files open as usual.
	set_input_stream_factory(
	        [](const char* path, std::ios_base::openmode mode) -> std::unique_ptr<std::istream> {
		        if (std::string(path).find("zorel.cfg") != std::string::npos) {
			        throw std::ios_base::failure("permission denied");
		        }
		        return std::make_unique<std::ifstream>(path, mode);
	        });
	Configuration cfg;
	EXPECT_FALSE(cfg.read_config_file("zorel.cfg"));
	// The factory is taken out before the write, so that only the object's memory of the failed
	// read can prevent it.
	set_input_stream_factory(nullptr);

	testing::internal::CaptureStderr();
	cfg.set("config/other", "2", true);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("could not be read, so it is not overwritten"), std::string::npos) << err;
	EXPECT_EQ(read_whole_file(config_path()), locked);

	// A read that fails half-way is no reason to replace the file by half
	// of it, and no reason to fail the program either.
	set_input_stream_factory(
	        [](const char* path, std::ios_base::openmode mode) -> std::unique_ptr<std::istream> {
		        if (std::string(path).find("zorel.cfg") != std::string::npos) {
			        return std::make_unique<Broken_istream>("<config>\n<secret>1</sec");
		        }
		        return std::make_unique<std::ifstream>(path, mode);
	        });
	// The text breaks off inside the secret element. The part already read is discarded, the
	// exception does not escape, and write_back refuses.
	Configuration broken;
	EXPECT_FALSE(broken.read_config_file("zorel.cfg"));
	set_input_stream_factory(nullptr);
	EXPECT_FALSE(broken.key_exists("config/secret"));
	testing::internal::CaptureStderr();
	EXPECT_FALSE(broken.write_back());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(read_whole_file(config_path()), locked);

	// Text that is no element at all is not ours to replace either.
	write_whole_file(config_path(), "setting=1\n");
	Configuration other;
	EXPECT_FALSE(other.read_config_file("zorel.cfg"));
	testing::internal::CaptureStderr();
	EXPECT_FALSE(other.write_back());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(read_whole_file(config_path()), "setting=1\n");

	// Reading a good file again lifts the protection.
	write_whole_file(config_path(), locked);
	// The same object that has just refused to write is used again, which shows that a successful
	// read resets its state.
	ASSERT_TRUE(other.read_config_file("zorel.cfg"));
	EXPECT_TRUE(other.write_back());
}

TEST_F(ConfigTest, FailedWriteIsReportedAndKeepsTheOldFile) {
	write_whole_file(config_path(), sample);
	Configuration cfg("zorel.cfg");
	// Installed after the sample is in place, so that only the configuration's own write meets the
	// failing stream. The old content must still be whole afterwards.
	set_output_stream_factory([](const char*, std::ios_base::openmode) {
		return std::unique_ptr<std::ostream>(new Failing_ostream);
	});
	testing::internal::CaptureStderr();
	cfg.set("config/new", "1", true);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to write configuration file"),
	          std::string::npos);
	EXPECT_EQ(read_whole_file(config_path()), sample);

	// A file in a folder that is not there cannot even be opened.
	set_output_stream_factory(nullptr);
	// The read fails but leaves the path set, so write_back tries it and reports the missing
	// folder with the same message.
	Configuration nowhere;
	EXPECT_FALSE(nowhere.read_abs_config_file(dir.file("none/zorel.cfg")));
	testing::internal::CaptureStderr();
	EXPECT_FALSE(nowhere.write_back());
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to write configuration file"),
	          std::string::npos);
}

TEST_F(ConfigTest, SubkeysAndRemove) {
	Configuration cfg;
	cfg.read_config_string("<config><a><b>1</b><c><d>2</d></c></a><e>3</e></config>");
	Key_value_list pairs;
	// Keys come relative to config/a, a parent before its children. c has no text of its own and
	// is still listed, with an empty value.
	cfg.subkeys(pairs, "config/a");
	EXPECT_EQ(pairs, (Key_value_list{{"b", "1"}, {"c", ""}, {"c/d", "2"}}));
	// Removing d leaves c with neither text nor children, so c goes too, while a stays because it
	// still holds b.
	cfg.remove("config/a/c/d", false);
	EXPECT_FALSE(cfg.key_exists("config/a/c"));
	EXPECT_TRUE(cfg.key_exists("config/a/b"));
	std::ostringstream out;
	// The dump puts blanks around values, unlike the written file, where they stand directly
	// between the tags.
	cfg.dump(out, "  ");
	EXPECT_EQ(out.str(), "<config>\n  <a>\n    <b> 1 </b>\n  </a>\n  <e> 3 </e>\n</config>\n");
}
