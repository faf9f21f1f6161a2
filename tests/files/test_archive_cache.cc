// The archive cache, nested archives and the object access classes.
#include <gtest/gtest.h>

#include "files/Flex.h"
#include "files/U7fileman.h"
#include "files/U7obj.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tests/files/test_archive_bytes.h"
#include "tests/support/testsupport.h"

namespace {
	// Gives each test two fresh directories mounted as <STATIC> and <PATCH>. The manager is one
	// shared object that caches archives by locator, so it is reset before and after: otherwise a
	// test could be served an archive that an earlier one opened under the same name.
	class ArchiveCache : public ::testing::Test {
	protected:
		void SetUp() override {
			make_directory(dir.file("static").c_str());
			make_directory(dir.file("patch").c_str());
			add_system_path("<STATIC>", dir.file("static"));
			add_system_path("<PATCH>", dir.file("patch"));
			manager->reset();
		}
		void TearDown() override {
			// Done before the members go, so that cached archives are dropped while dir still
			// exists.
			manager->reset();
			clear_system_path("<STATIC>");
			clear_system_path("<PATCH>");
		}
		// Writes name (beginning with an alias) with the given bytes.
		void put(const std::string& name, const std::string& bytes) {
			write_whole_file(get_system_path(name), bytes);
		}

		Temp_dir        dir;
		U7file_manager* manager = U7file_manager::get_ptr();
	};

	std::vector<std::string> numbered(std::size_t count, const std::string& tag) {
		std::vector<std::string> objs;
		for (std::size_t i = 0; i < count; i++) {
			objs.push_back(tag + std::to_string(i));
		}
		return objs;
	}
} // namespace

TEST_F(ArchiveCache, OpensOnceUntilReset) {
	put("<STATIC>/a.flx", make_flex({"x"}));
	const File_locator loc("<STATIC>/a.flx");
	U7file*            first = manager->get_file_object(loc);
	ASSERT_TRUE(first);
	// The same pointer shows that the second call was answered from the cache. Since the cache
	// holds the archive, first is not used after the reset below.
	EXPECT_EQ(manager->get_file_object(loc), first);
	EXPECT_TRUE(manager->contains(loc));
	EXPECT_EQ(archive_entry_count(loc), 1u);
	manager->reset();
	EXPECT_FALSE(manager->contains(loc));
	EXPECT_TRUE(manager->get_file_object(loc));
}

TEST_F(ArchiveCache, MissingFile) {
	const File_locator loc("<PATCH>/nothing.flx");
	try {
		// The second argument decides what a missing file does: false throws, true returns null.
		// Neither leaves an entry in the cache.
		manager->get_file_object(loc, false);
		FAIL() << "no exception";
	} catch (const file_open_exception& e) {
		EXPECT_STREQ(e.what(), "Error opening file <PATCH>/nothing.flx");
		EXPECT_STREQ(e.source_file, "files/U7fileman");
		EXPECT_EQ(e.source_line, 83);
	}
	EXPECT_EQ(manager->get_file_object(loc, true), nullptr);
	EXPECT_FALSE(manager->contains(loc));
	EXPECT_EQ(archive_entry_count(loc), 0u);
	put("<PATCH>/nothing.flx", make_flex({})); // Probed afresh next time.
	EXPECT_TRUE(manager->get_file_object(loc, true));
}

TEST_F(ArchiveCache, PlainFileKinds) {
	Bytes table;
	// One record, size 2 at offset 6, then the terminator. The range covers the terminator itself
	// and ends at byte 8, the end of the file, which still counts as a table.
	table.u16le(2).u32le(6).u16le(0xFFFF);
	Bytes iff;
	// The form length counts what follows it: 4 bytes of type, 8 of chunk header and 2 of data,
	// stored big-endian.
	iff.str("FORM").u32be(4 + 8 + 2).str("TYPE").str("AAAA").u32be(2).str("hi");
	put("<STATIC>/t", table.s);
	put("<STATIC>/i", iff.s);
	put("<STATIC>/f", make_flex({"a", "b"}));
	put("<STATIC>/plain.txt", "just text");
	put("<STATIC>/empty", "");
	const std::pair<const char*, const char*> cases[] = {{"<STATIC>/t", "TABLE"},
	                                                     {"<STATIC>/i", "IFF"},
	                                                     {"<STATIC>/f", "FLEX"},
	                                                     {"<STATIC>/plain.txt", "FLAT"},
	                                                     {"<STATIC>/empty", "FLAT"}};
	for (const auto& [name, kind] : cases) {
		U7file* archive = manager->get_file_object(File_locator(name));
		ASSERT_TRUE(archive) << name;
		EXPECT_STREQ(archive->archive_type_name(), kind) << name;
	}
	std::size_t len;
	// The final true asks for a NUL behind the data, which the comparison as a C string needs.
	auto        text = manager->get_file_object(File_locator("<STATIC>/plain.txt"))
	                    ->read_entry_buffer(0, len, true);
	EXPECT_STREQ(reinterpret_cast<char*>(text.get()), "just text");
}

TEST_F(ArchiveCache, NestedArchives) {
	Bytes table;
	table.u16le(2).u32le(6).u16le(0xFFFF); // Terminator in its last bytes.
	Bytes iff;
	iff.str("FORM").u32be(4 + 8 + 2).str("TYPE").str("AAAA").u32be(2).str("hi");
	Bytes runs_off; // Table records whose values fit, up to the very end.
	runs_off.u16le(1).u32le(2).u16le(1).u32le(2);
	const std::string inner = make_flex({"in0", "in1"});
	put("<STATIC>/outer.flx",
	    make_flex({inner, iff.s, table.s, "plain", "abc", "", runs_off.s, "ab"}));
	// The five bytes of "plain" open as flat data, while the objects of three bytes or fewer do
	// not. The 12 bytes of runs_off have no terminator and are refused, and index 8 is one past
	// the last object.
	struct Case {
		int         index;
		const char* kind; // Null: not opened.
	} cases[] = {{0, "FLEX"},  {1, "IFF"},   {2, "TABLE"}, {3, "FLAT"}, {4, nullptr},
	             {5, nullptr}, {6, nullptr}, {7, nullptr}, {8, nullptr}};
	for (const auto& c : cases) {
		U7file* archive =
		        manager->get_file_object(File_locator("<STATIC>/outer.flx", c.index), true);
		if (!c.kind) {
			EXPECT_FALSE(archive) << c.index;
			continue;
		}
		ASSERT_TRUE(archive) << c.index;
		EXPECT_STREQ(archive->archive_type_name(), c.kind) << c.index;
	}
	// Offsets of a nested archive are positions inside its object.
	U7file* nested = manager->get_file_object(File_locator("<STATIC>/outer.flx", 0));
	// The inner archive has a 128-byte header and two 8-byte table entries, so its data starts at
	// 144. Positions in the outer file would add 192 more, the 128 + 8 * 8 bytes before object 0.
	EXPECT_EQ(nested->get_entry_range(0).offset, 128u + 16);
	std::size_t len;
	EXPECT_EQ(as_string(nested->read_entry_buffer(1, len), len), "in1");
	U7file* flat = manager->get_file_object(File_locator("<STATIC>/outer.flx", 3));
	EXPECT_EQ(as_string(flat->read_entry_buffer(0, len), len), "plain");
	EXPECT_THROW(manager->get_file_object(File_locator("<STATIC>/outer.flx", 5)),
	             file_open_exception);
	EXPECT_FALSE(manager->get_file_object(File_locator("<STATIC>/none.flx", 0), true));
}

TEST_F(ArchiveCache, NestedSourcesOwnTheirBytes) {
	put("<STATIC>/a.flx", make_flex({"zero", "one"}));
	// The locator's own index is ignored.
	auto source = make_nested_source(File_locator("<STATIC>/a.flx", 7), 1);
	// Emptying the cache first proves that the source does not read through the cached archive.
	manager->reset();
	ASSERT_TRUE(source->good());
	ASSERT_EQ(source->get_size(), 3u);
	std::string s;
	source->read_string(s, 3);
	EXPECT_EQ(s, "one");
	for (int objnum : {2, -1}) {
		IZorelDataSource none(File_locator("<STATIC>/a.flx"), objnum);
		EXPECT_FALSE(none.good());
		EXPECT_TRUE(none.fail());
		EXPECT_EQ(none.get_size(), 0u);
	}
	IZorelDataSource absent(File_locator("<STATIC>/none.flx"), 0);
	EXPECT_FALSE(absent.good());
}

TEST_F(ArchiveCache, ArchiveObjectRetrieve) {
	put("<STATIC>/a.flx", make_flex({"zero", ""}));
	// A nonzero start value shows that retrieve writes len. An empty object gives a buffer of
	// length 0, a missing object or archive gives null.
	std::size_t len   = 5;
	auto        empty = Archive_object(File_locator("<STATIC>/a.flx"), 1).retrieve(len);
	EXPECT_TRUE(empty);
	EXPECT_EQ(len, 0u);
	EXPECT_FALSE(Archive_object(File_locator("<STATIC>/a.flx"), 2).retrieve(len));
	EXPECT_FALSE(Archive_object(File_locator("<STATIC>/b.flx"), 0).retrieve(len));
	EXPECT_EQ(len, 0u);
}

TEST_F(ArchiveCache, LayeredObjectPatchRule) {
	auto stat  = numbered(100, "s");
	auto patch = numbered(120, "p");
	patch[6]   = "";
	put("<STATIC>/x.flx", make_flex(stat));
	put("<PATCH>/x.flx", make_flex(patch));
	put("<PATCH>/short.flx", make_flex(numbered(3, "p")));
	Layered_object layers(File_locator("<STATIC>/x.flx"), File_locator("<PATCH>/x.flx"));
	// The larger layer sets the count, so objects that exist in the patch alone, such as 110, can
	// be reached.
	EXPECT_EQ(layers.entry_count(), 120u);
	struct Case {
		std::uint32_t objnum;
		const char*   want;
		bool          patch;
	} cases[] = {{5, "p5", true}, {6, "s6", false}, {110, "p110", true}, {120, "", false}};
	for (const auto& c : cases) {
		std::size_t len;
		// Starts as true so that the cases expecting false prove it was written.
		bool        from_patch = true;
		auto        buf        = layers.retrieve(c.objnum, len, from_patch);
		EXPECT_EQ(as_string(buf, len), c.want) << c.objnum;
		EXPECT_EQ(from_patch, c.patch) << c.objnum;
		EXPECT_EQ(buf == nullptr, *c.want == '\0') << c.objnum;
	}
	Layered_object short_patch(File_locator("<STATIC>/x.flx"), File_locator("<PATCH>/short.flx"));
	std::size_t    len;
	bool           from_patch;
	EXPECT_EQ(as_string(short_patch.retrieve(5, len, from_patch), len), "s5");
	EXPECT_FALSE(from_patch);
	Layered_object no_patch(File_locator("<STATIC>/x.flx"), File_locator("<PATCH>/none.flx"));
	EXPECT_EQ(no_patch.entry_count(), 100u);
	EXPECT_EQ(as_string(no_patch.retrieve(1, len, from_patch), len), "s1");
	EXPECT_EQ(Layered_object(std::vector<File_locator>{}).entry_count(), 0u);
}

TEST_F(ArchiveCache, BufferedObject) {
	put("<STATIC>/pal.flx", make_flex({"stat", "s1"}));
	put("<PATCH>/pal.flx", make_flex({"", "patch1"}));
	const File_locator lower("<STATIC>/pal.flx"), upper("<PATCH>/pal.flx");

	Buffered_object zero(lower, upper, 0); // Empty patch copy: static wins.
	EXPECT_EQ(zero.get_source(), lower);
	Buffered_object one(lower, upper, 1);
	EXPECT_EQ(one.get_source(), upper);
	manager->reset(); // Loaded bytes outlive the cache.
	std::size_t len;
	// The NUL asked for here is not counted: len is 4 for "stat".
	auto        bytes = zero.retrieve(len, true);
	ASSERT_TRUE(bytes);
	EXPECT_EQ(len, 4u);
	EXPECT_STREQ(reinterpret_cast<char*>(bytes.get()), "stat");
	// one is overwritten after the copy, so copy must still yield the bytes it was made with.
	Buffered_object copy(one);
	one = zero;
	EXPECT_EQ(as_string(copy.retrieve(len), len), "patch1");
	EXPECT_EQ(as_string(one.retrieve(len), len), "stat");

	Buffered_object none(lower, upper, 9);
	EXPECT_FALSE(none.retrieve(len));
	EXPECT_EQ(len, 0u);
	// With the object in neither archive, the lower locator is reported as the source.
	EXPECT_EQ(none.get_source(), lower);
	// Both archives hold object 1, and upper supplies it although it is first in this list and
	// last in the two-locator form.
	Buffered_object listed(std::vector<File_locator>{upper, lower}, 1);
	EXPECT_EQ(listed.get_source(), upper);
	EXPECT_EQ(Buffered_object(std::vector<File_locator>{}, 0).get_source(), File_locator());
	// Three of the four files do not exist and are passed over.
	Buffered_object four(File_locator("<PATCH>/a"), File_locator("<PATCH>/b"), lower,
	                     File_locator("<PATCH>/d"), 1);
	EXPECT_EQ(as_string(four.retrieve(len), len), "s1");

	IZorelDataSource layered(lower, upper, 1);
	EXPECT_EQ(layered.get_size(), 6u);
	IZorelDataSource fallback(lower, upper, 0);
	EXPECT_EQ(fallback.get_size(), 4u);
}

TEST_F(ArchiveCache, DamagedTableEntriesAreSkipped) {
	Bytes flex;
	// A 128-byte header by hand: 80 bytes of title, three words, 36 zeros. Two table entries
	// follow, so the data starts at 144 and the file ends at 148.
	flex.str("t").zeros(79).u32le(0xFFFF1A00).u32le(2).u32le(0xCC).zeros(36);
	flex.u32le(144).u32le(0xFFFFFF00).u32le(144).u32le(20).str("abcd");
	put("<PATCH>/bad.flx", flex.s);
	put("<STATIC>/bad.flx", make_flex({"good"}));
	const File_locator lower("<STATIC>/bad.flx"), upper("<PATCH>/bad.flx");
	Buffered_object    huge(lower, upper, 0);
	EXPECT_EQ(huge.get_source(), lower); // The patch range is unreachable.
	std::size_t len;
	EXPECT_EQ(as_string(huge.retrieve(len), len), "good");
	// 20 bytes from 144 would reach 164, so the 16 behind the end of the file read as zeros. The
	// size is smaller than the whole file, unlike that of object 0, which is refused.
	Buffered_object past_end(upper, 1); // Runs past the end: zero-filled.
	EXPECT_EQ(past_end.get_size(), 20u);
	EXPECT_EQ(as_string(past_end.retrieve(len), len), std::string("abcd") + std::string(16, '\0'));
}
