/*
 * Checks the preset files for shapes and NPCs by comparing whole files with bytes built by hand,
 * then reading them back. Both kinds share one frame: a text ended by a zero byte, a 16-bit
 * version, a 32-bit count and the records, all numbers low byte first. Presets keep their
 * attributes as text, and attributes that a record marks as unset are absent after reading. A
 * wrong header refuses the file, while a file cut short keeps the records held whole. Modified
 * flags on the file and its presets are followed through edits, writes, failed writes and imports.
 */
#include "mapedit/presetfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "files/databuf.h"
#include "files/utils.h"
#include "tests/support/testsupport.h"

namespace {
	// 25 characters of text, the zero byte and the version give 28 bytes. The version is built
	// with an explicit length, because its second byte is zero and would end a plain literal.
	const std::string header =
	        std::string("ZorelStudio shape presets") + '\0' + std::string("\x01\x00", 2);

	std::string le32(std::uint32_t v) {
		return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
		        static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
	}
	// A 16-bit name length, the name without a terminator, and the shape number in 32 bits: 10
	// bytes plus the name less 4, so 10 for Tree.
	std::string record(const std::string& name, std::uint32_t shape) {
		return std::string{static_cast<char>(name.size() & 0xff),
		                   static_cast<char>(name.size() >> 8)} +
		       name + le32(shape);
	}

	std::string bytes_of(const Shape_preset_file& file) {
		OBufferDataSource out;
		file.write(out);
		return out.get_buffer();
	}
} // namespace

TEST(Presetfile, TreeFromShape500IsFortyTwoBytes) {
	Temp_dir          dir;
	Shape_preset_file file(dir.file("shapes.vga.pre"));
	Shape_preset*     tree = file.create("Tree");
	// Creating a preset changes the list, so only the file counts as modified; the preset itself
	// does once an attribute is set. A successful write clears both flags.
	EXPECT_TRUE(file.is_modified());
	EXPECT_FALSE(tree->is_modified());
	tree->set("shape_number", "500");
	EXPECT_TRUE(tree->is_modified());
	ASSERT_TRUE(file.write());
	EXPECT_FALSE(file.is_modified());
	EXPECT_FALSE(tree->is_modified());

	// 28 bytes of header, 4 of count and 10 of record make 42. 500 is 0x1F4, so it is stored as F4
	// 01 00 00.
	const std::string expected = header + le32(1) + std::string("\x04\x00Tree\xf4\x01\x00\x00", 10);
	EXPECT_EQ(read_whole_file(file.get_path()), expected);
	EXPECT_EQ(expected.size(), 42u);
}

TEST(Presetfile, WrittenFileReadsBack) {
	Temp_dir          dir;
	Shape_preset_file file(dir.file("p.pre"));
	// The four presets cover a usual number, none at all, the number 0 under an empty name, and a
	// name with bytes above 127. 0 has to stay distinct from a missing number.
	file.create("Tree")->set("shape_number", "500");
	file.create("No number");
	file.create("")->set("shape_number", "0");
	file.create("B\xc3\xa4r")->set("shape_number", "2047");
	ASSERT_TRUE(file.write());
	// The preset without a number is stored as -1.
	EXPECT_NE(read_whole_file(file.get_path()).find("No number\xff\xff\xff\xff"),
	          std::string::npos);

	auto back = Shape_preset_file::read_new(file.get_path());
	ASSERT_TRUE(back);
	EXPECT_FALSE(back->is_modified());
	ASSERT_EQ(back->get_presets().size(), 4u);
	for (std::size_t i = 0; i < 4; i++) {
		const auto& a = *file.get_presets()[i];
		const auto& b = *back->get_presets()[i];
		EXPECT_EQ(a.get_name(), b.get_name());
		EXPECT_EQ(a.get_data(), b.get_data());
		EXPECT_FALSE(b.is_modified());
		EXPECT_EQ(b.get_owner(), back.get());
	}
	// The stored -1 turns back into a missing attribute, not into the text "-1", and get gives an
	// empty string for it. That is why writing the file again yields the same bytes.
	EXPECT_FALSE(back->get_presets()[1]->has("shape_number"));
	EXPECT_EQ(back->get_presets()[1]->get("shape_number"), "");
	EXPECT_EQ(bytes_of(*back), bytes_of(file));
	auto opened = Shape_preset_file::open(file.get_path());
	ASSERT_TRUE(opened);
	EXPECT_EQ(bytes_of(*opened), bytes_of(file));
}

TEST(Presetfile, OtherFilesAreRefused) {
	const struct {
		const char* what;
		std::string bytes;
	} cases[] = {
	        {"version 2", std::string("ZorelStudio shape presets") + '\0' +
	                              std::string("\x02\x00", 2) + le32(0)},
	        {"no zero at offset 25", std::string("ZorelStudio shape presetsX") + '\0' +
	                                         std::string("\x01\x00", 2) + le32(0)},
	        {"NPC presets",
	         std::string("ZorelStudio NPC presets") + '\0' + std::string("\x01\x00", 2) + le32(0)},
	        {"header without a zero byte", std::string(200, 'Z')},
	        {"header only", std::string("ZorelStudio shape presets") + '\0'},
	        {"empty", ""},
	};
	Temp_dir dir;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		write_whole_file(dir.file("x.pre"), c.bytes);
		// The file starts with another path and an old preset. A refused read still takes the new
		// path and drops the old list, so nothing of the earlier content can be saved over the
		// refused file.
		Shape_preset_file file("elsewhere");
		file.create("old");
		EXPECT_FALSE(file.read(dir.file("x.pre")));
		EXPECT_TRUE(file.get_presets().empty());
		EXPECT_EQ(file.get_path(), dir.file("x.pre"));
		EXPECT_FALSE(Shape_preset_file::read_new(dir.file("x.pre")));
		// Opened for the game, such a file is an empty list at its path.
		auto opened = Shape_preset_file::open(dir.file("x.pre"));
		ASSERT_TRUE(opened);
		EXPECT_TRUE(opened->get_presets().empty());
		EXPECT_EQ(opened->get_path(), dir.file("x.pre"));
		EXPECT_FALSE(opened->is_modified());
	}
	// For a missing file read_new gives nothing, while open gives an empty list that remembers the
	// path, just as for a refused file above.
	EXPECT_FALSE(Shape_preset_file::read_new(dir.file("missing.pre")));
	auto missing = Shape_preset_file::open(dir.file("missing.pre"));
	ASSERT_TRUE(missing);
	EXPECT_TRUE(missing->get_presets().empty());
	EXPECT_EQ(missing->get_path(), dir.file("missing.pre"));
}

TEST(Presetfile, ReadingStopsAtTheFirstRecordNotHeldWhole) {
	// A count of 2147483647 in a 36-byte file reads nothing, at once.
	const std::string huge_bytes = header + le32(0x7fffffff) + std::string("\x00\x00\x01\x02", 4);
	ASSERT_EQ(huge_bytes.size(), 36u);
	// After the count come a name length of 0 and only two of the four bytes of the number, so not
	// even one record is whole. The time limit catches a reader that loops or allocates by the
	// claimed count.
	IBufferDataSource huge(huge_bytes.data(), huge_bytes.size());
	Shape_preset_file file("p");
	const auto        start = std::chrono::steady_clock::now();
	EXPECT_TRUE(file.read(huge));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
	EXPECT_TRUE(file.get_presets().empty());

	// Two records claimed, the second cut at every length: the first stays.
	const std::string full = header + le32(2) + record("One", 1) + record("Second", 2);
	// The second record takes 2 + 6 + 4 = 12 bytes, so the cuts run from none of it to all but its
	// last byte. The same file object is read into each time, and the size of 1 shows that a read
	// replaces the list.
	for (std::size_t cut = full.size() - 12; cut < full.size(); cut++) {
		IBufferDataSource in(full.data(), cut);
		ASSERT_TRUE(file.read(in));
		ASSERT_EQ(file.get_presets().size(), 1u);
		EXPECT_EQ(file.get_presets()[0]->get("shape_number"), "1");
	}
	// A count of 0 or less means none.
	const std::string negative_bytes = header + le32(0xffffffff) + record("One", 1);
	// A count of FF FF FF FF is taken as -1, so the whole record behind it is ignored.
	IBufferDataSource negative(negative_bytes.data(), negative_bytes.size());
	EXPECT_TRUE(file.read(negative));
	EXPECT_TRUE(file.get_presets().empty());
}

TEST(Presetfile, FailedWriteKeepsFileAndModified) {
	Temp_dir          dir;
	Shape_preset_file file(dir.file("shapes.vga.pre"));
	file.create("Tree")->set("shape_number", "500");
	ASSERT_TRUE(file.write());
	const std::string before = read_whole_file(file.get_path());

	file.find("Tree")->set_name("Oak");
	// Every output stream now fails, until the factory is reset below. The reset has to come
	// before anything else writes a file, or that write would fail too.
	set_output_stream_factory([](const char*, std::ios_base::openmode) {
		return std::unique_ptr<std::ostream>(new Failing_ostream);
	});
	EXPECT_FALSE(file.write());
	set_output_stream_factory(nullptr);
	// After a failed write both flags stay set, so the change still counts as unsaved, and the old
	// contents remain on disk.
	EXPECT_TRUE(file.is_modified());
	EXPECT_TRUE(file.find("Oak")->is_modified());
	EXPECT_EQ(read_whole_file(file.get_path()), before);

	// The directory none does not exist, so this write fails without the replaced factory.
	Shape_preset_file nowhere(dir.file("none/shapes.vga.pre"));
	nowhere.create("x");
	EXPECT_FALSE(nowhere.write());
	EXPECT_TRUE(nowhere.is_modified());
}

TEST(Presetfile, LookupRemoveAndImport) {
	Shape_preset_file file("p");
	Shape_preset*     first = file.create("Tree");
	file.create("Rock");
	Shape_preset* second = file.create("Tree");
	// Two presets may share a name; find gives the earlier one. Once that is removed, the same
	// lookup reaches the later one.
	EXPECT_EQ(file.find("Tree"), first);
	EXPECT_EQ(file.index_of("Rock"), 1);
	EXPECT_EQ(file.index_of("tree"), -1); // Case matters.
	EXPECT_EQ(file.find("none"), nullptr);

	file.set_modified(false);
	file.remove(first);
	EXPECT_TRUE(file.is_modified());
	EXPECT_EQ(file.find("Tree"), second);
	file.set_modified(false);
	Shape_preset_file other("o");
	// The preset is named Rock like one of this file's own, so removal has to go by the pointer
	// and not by the name.
	file.remove(other.create("Rock")); // Not this file's: nothing.
	EXPECT_FALSE(file.is_modified());
	EXPECT_EQ(file.get_presets().size(), 2u);

	// Importing Tree twice leaves one "Tree imported", with the second's
	// data, marked modified even without a number.
	Shape_preset_file imported("i");
	imported.create("Tree")->set("shape_number", "7");
	file.import_from(imported);
	// Empties the source, so that the second import can be told from the first: the 7 must vanish
	// from the target instead of lingering.
	imported.find("Tree")->clear();
	file.set_modified(false);
	file.import_from(imported);
	EXPECT_TRUE(file.is_modified());
	ASSERT_EQ(file.get_presets().size(), 3u);
	const Shape_preset* target = file.find("Tree imported");
	ASSERT_NE(target, nullptr);
	EXPECT_FALSE(target->has("shape_number"));
	EXPECT_TRUE(target->is_modified());
}

// --- NPC presets ---------------------------------------------------------

namespace {
	// 23 characters, the zero byte and the version: 26 bytes, two fewer than for shapes.
	const std::string npc_header =
	        std::string("ZorelStudio NPC presets") + '\0' + std::string("\x01\x00", 2);

	std::string le16(std::uint32_t v) {
		return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
	}

	// The attributes a new NPC numbered 298 gives a preset.
	void fill_as_new_npc(Npc_preset& p) {
		p.set("face", "298");
		// The shape and the schedules are set to the text "-1", the value that stands for unset in
		// the record. They are present here but absent after reading.
		p.set("shape", "-1");
		for (int i = 0; i < 10; i++) {
			p.set("prop_" + std::to_string(i), "12");
		}
		p.set("alignment", "0");
		p.set("attack_mode", "0");
		p.set("oflags", "0");
		p.set("xflags", "0");
		p.set("type_flags", "32");
		for (int i = 0; i < 8; i++) {
			p.set("sched_" + std::to_string(i), "-1");
		}
	}
} // namespace

TEST(Npc_presetfile, GuardFromANewNpcIs117BytesAndReadsBackWithoutShapeOrSchedules) {
	Temp_dir        dir;
	Npc_preset_file file(dir.file("npcs.pre"));
	fill_as_new_npc(*file.create("Guard"));
	ASSERT_TRUE(file.write());

	// The record without its name takes 82 bytes: 2 for the name's length, 4 for face, 4 for
	// shape, 40 of properties, 2 + 2 for alignment and attack mode, 12 of flags and 8 * 2 of
	// schedules. With Guard that is 87, and 26 + 4 + 87 = 117.
	std::string record = le16(5) + "Guard" + le32(298) + le32(0xffffffff);
	for (int i = 0; i < 10; i++) {
		record += le32(12);
	}
	record += le16(0) + le16(0) + le32(0) + le32(0) + le32(32);
	for (int i = 0; i < 8; i++) {
		record += le16(0xffff);
	}
	const std::string expected = npc_header + le32(1) + record;
	EXPECT_EQ(expected.size(), 117u);
	EXPECT_EQ(read_whole_file(file.get_path()), expected);

	auto back = Npc_preset_file::read_new(file.get_path());
	ASSERT_TRUE(back);
	ASSERT_EQ(back->get_presets().size(), 1u);
	const Npc_preset& guard = *back->get_presets()[0];
	EXPECT_EQ(guard.get_name(), "Guard");
	EXPECT_FALSE(guard.is_modified());
	EXPECT_FALSE(guard.has("shape"));
	EXPECT_EQ(guard.get("face"), "298");
	EXPECT_EQ(guard.get("prop_9"), "12");
	EXPECT_EQ(guard.get("type_flags"), "32");
	for (int i = 0; i < 8; i++) {
		EXPECT_FALSE(guard.has("sched_" + std::to_string(i))) << i;
	}
	// Read back and written again, the bytes stay.
	Temp_dir        again;
	Npc_preset_file copy(again.file("npcs.pre"));
	// The copied data lacks shape and schedules, so equal bytes show that a missing one is written
	// just like "-1".
	copy.create("Guard")->copy_data(guard);
	ASSERT_TRUE(copy.write());
	EXPECT_EQ(read_whole_file(copy.get_path()), expected);
}

TEST(Npc_presetfile, ValuesAsTheRecordStoresThem) {
	// Written from text, read back as text.
	const struct {
		const char* key;
		const char* written;
		const char* read; // nullptr: absent after reading
	} cases[] = {
	        {"face", "0", "0"},
	        {"shape", "0", "0"},
	        {"face", "-7", nullptr},
	        {"prop_3", "-5", "-5"},
	        {"prop_4", "junk", "0"},
	        {"alignment", "65537", "1"},
	        {"attack_mode", "-1", "65535"},
	        {"oflags", "4294967295", "4294967295"},
	        {"xflags", "2147483648", "2147483648"},
	        {"sched_3", "31", "31"},
	        {"sched_4", "32768", nullptr},
	        {"sched_5", "-1", nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.key) + "=" + c.written);
		OBufferDataSource out;
		Npc_preset_file   file("p");
		// Only one attribute is set, so the rest of the record holds what the writer puts in for
		// missing ones; the row checks its own key alone.
		file.create("x")->set(c.key, c.written);
		file.write(out);
		const std::string bytes = out.get_buffer();
		IBufferDataSource in(bytes.data(), bytes.size());
		Npc_preset_file   back("p");
		ASSERT_TRUE(back.read(in));
		ASSERT_EQ(back.get_presets().size(), 1u);
		const Npc_preset& p = *back.get_presets()[0];
		if (c.read) {
			EXPECT_EQ(p.get(c.key), c.read);
		} else {
			EXPECT_FALSE(p.has(c.key));
		}
	}
}

TEST(Npc_presetfile, OtherFilesAreRefusedAndShortOnesReadWhatTheyHold) {
	const struct {
		const char* what;
		std::string bytes;
	} refused[] = {
	        {"version 2", std::string("ZorelStudio NPC presets") + '\0' + le16(2) + le32(0)},
	        {"a 99-byte header without a zero byte",
	         "ZorelStudio NPC presets" + std::string(76, 'x') + '\0' + le16(1) + le32(0)},
	        {"shape presets", header + le32(0)},
	        {"text too short", std::string("ZorelStudio NPC preset") + '\0' + le16(1) + le32(0)},
	};
	for (const auto& c : refused) {
		SCOPED_TRACE(c.what);
		IBufferDataSource in(c.bytes.data(), c.bytes.size());
		Npc_preset_file   file("p");
		file.create("old");
		EXPECT_FALSE(file.read(in));
		EXPECT_TRUE(file.get_presets().empty());
	}

	// A name with a zero byte is read up to it; a file cut anywhere in the
	// second record keeps the first one only.
	Npc_preset_file file("p");
	file.create(std::string("Mage\0x", 6))->set("face", "3");
	file.create("Second")->set("shape", "400");
	OBufferDataSource out;
	file.write(out);
	const std::string full = out.get_buffer();
	// The second record takes 82 + 6 = 88 bytes, so the cuts leave between 1 and 87 of them.
	for (std::size_t cut = full.size() - 87; cut < full.size(); cut++) {
		SCOPED_TRACE(cut);
		IBufferDataSource in(full.data(), cut);
		Npc_preset_file   back("p");
		ASSERT_TRUE(back.read(in));
		ASSERT_EQ(back.get_presets().size(), 1u);
		EXPECT_EQ(back.get_presets()[0]->get_name(), "Mage");
		EXPECT_EQ(back.get_presets()[0]->get("face"), "3");
	}
	// The uncut bytes do give both presets, which shows that the second one was lost only to the
	// cuts.
	IBufferDataSource whole(full.data(), full.size());
	Npc_preset_file   back("p");
	ASSERT_TRUE(back.read(whole));
	ASSERT_EQ(back.get_presets().size(), 2u);
	EXPECT_EQ(back.get_presets()[1]->get("shape"), "400");
}
