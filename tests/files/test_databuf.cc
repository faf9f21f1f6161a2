/*
 * Checks binary reading and writing over memory, string streams and real files, plus the text and
 * errno kept by the file exceptions. The memory tests mostly read one shared constant array, so an
 * expected value can be worked out from its offset. One set of writes runs through the base output
 * type, so different backings have to give the same bytes. Disk tests work inside a Temp_dir, and
 * the output tests compare the target before and after the writer's scope ends, since the moment
 * of replacement is what they pin down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tests/support/testsupport.h"

namespace {
	// The ten values are all different, so a read at the wrong offset or in the wrong byte order
	// gives a different number.
	const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x02};
}

TEST(MemorySource, ReadsBothByteOrders) {
	IBufferDataView in(bytes, sizeof(bytes));
	EXPECT_EQ(in.read_u8(), 0x12);
	EXPECT_EQ(in.read_u16_le(), 0x5634);
	EXPECT_EQ(in.read_u16_be(), 0x789a);
	// Five bytes are used up by now, so this reads bc de f0 01, and the last of them becomes the
	// top byte: 0x01f0debc.
	EXPECT_EQ(in.read_u32_le(), 0x01f0debcu);
	EXPECT_EQ(in.get_pos(), 9u);
	EXPECT_TRUE(in.good());
	in.seek(0);
	EXPECT_EQ(in.read_u32_be(), 0x12345678u);
	// Peeking leaves the position at 4, just after the four bytes read.
	EXPECT_EQ(in.peek(), 0x9a);
	EXPECT_EQ(in.get_pos(), 4u);
}

// A short read gives all ones in the width asked for, sets fail and still moves by the full width.
// With 3 bytes left, a 4-byte read goes from position 7 to 11 in a 10-byte buffer.
TEST(MemorySource, ShortReadsFailAndStillAdvance) {
	struct Case {
		std::size_t   available;
		int           width;
		std::uint32_t expected;
	};
	for (const Case& c : {Case{3, 4, 0xffffffffu}, Case{1, 2, 0xffffu}, Case{0, 1, 0xffu}}) {
		IBufferDataView in(bytes, sizeof(bytes));
		// Places the reader so that exactly the case's number of bytes is left, one fewer than the
		// read needs.
		in.seek(sizeof(bytes) - c.available);
		const std::size_t before = in.get_pos();
		std::uint32_t     v      = c.width == 4   ? in.read_u32_le()
		                           : c.width == 2 ? in.read_u16_be()
		                                          : in.read_u8();
		EXPECT_EQ(v, c.expected) << c.width;
		EXPECT_TRUE(in.fail());
		EXPECT_EQ(in.get_pos(), before + c.width);
		EXPECT_TRUE(in.at_end());
		EXPECT_FALSE(in.good());
		// The failure is sticky until cleared; a position past the end stays bad.
		in.clear_error();
		EXPECT_FALSE(in.good());
	}
}

TEST(MemorySource, BlockReadsCopyWhatIsLeft) {
	IBufferDataView in(bytes, sizeof(bytes));
	in.seek(6);
	char buf[10];
	std::memset(buf, 'x', sizeof(buf));
	// Four of the ten bytes asked for exist, de f0 01 02. They fill buf[0] to buf[3], buf[4] keeps
	// its filler, and the position still goes from 6 to 16.
	in.read(buf, 10);
	EXPECT_TRUE(in.fail());
	EXPECT_EQ(in.get_pos(), 16u);
	EXPECT_EQ(static_cast<std::uint8_t>(buf[0]), 0xde);
	EXPECT_EQ(buf[4], 'x');

	// Nothing left: nothing copied and no failure, but the position moves.
	IBufferDataView empty_tail(bytes, sizeof(bytes));
	empty_tail.seek(sizeof(bytes));
	empty_tail.read(buf, 10);
	EXPECT_FALSE(empty_tail.fail());
	EXPECT_EQ(empty_tail.get_pos(), sizeof(bytes) + 10);

	std::string     s = "keep";
	IBufferDataView text("abcdefg", 7);
	text.seek(5);
	// A short string read replaces the old text with the two characters that are left, where a
	// fixed-size buffer would keep its tail.
	text.read_string(s, 5);
	EXPECT_EQ(s, "fg");
	EXPECT_TRUE(text.fail());
	s = "keep";
	// With nothing left the string is not even emptied, so a caller that reuses one sees its
	// earlier text.
	text.read_string(s, 3);
	EXPECT_EQ(s, "keep");
}

TEST(MemorySource, PeekAtEndFailsAndEmptySourceIsBad) {
	IBufferDataView in(bytes, 1);
	in.read_u8();
	// In memory, taking the last byte already ends good(), while the file source below stays good
	// at the same point.
	EXPECT_FALSE(in.good());
	EXPECT_FALSE(in.fail()); // At the end, but nothing failed yet.
	EXPECT_EQ(in.peek(), -1);
	EXPECT_TRUE(in.fail());

	IBufferDataView none(nullptr, 0);
	EXPECT_TRUE(none.fail());
	EXPECT_TRUE(none.bad());
	EXPECT_FALSE(none.good());
}

TEST(MemorySource, SubSourceIsBoundedByWhatIsLeft) {
	IBufferDataView in(bytes, sizeof(bytes));
	in.seek(8);
	// The length is cut from 100 to the 2 bytes left. The parent moves past them and does not
	// fail, whereas the file source reports a cut length as a failure.
	auto sub = in.make_sub_source(100);
	EXPECT_EQ(sub->get_size(), 2u);
	EXPECT_EQ(sub->read_u16_be(), 0x0102);
	EXPECT_TRUE(in.at_end());
	EXPECT_FALSE(in.fail());
	in.seek(1000); // Far beyond: accepted, the next read fails.
	in.read_u8();
	EXPECT_TRUE(in.fail());
}

TEST(MemorySource, OwningSourceCopiesAndCopiesOut) {
	IBufferDataSource in(bytes, 4);
	OBufferDataSource out;
	in.read_u8();
	// Copying starts at the current position, so the byte read before it is not in the output.
	in.copy_to(out);
	EXPECT_EQ(out.get_buffer(), std::string("\x34\x56\x78", 3));
	EXPECT_TRUE(in.at_end());
}

TEST(StreamOutput, WritesBothByteOrders) {
	// The explicit length is needed because the third byte is zero and would end the string early.
	// "ab" is a separate literal because a hex escape would take a and b as further digits.
	const std::string expected("\x12\x34\x00\x1a\xff\xff\xff"
	                           "ab"
	                           "\x78\x56\x12\x34\x56\x78",
	                           15);
	auto              write_all = [](ODataSource& out) {
        out.write_u16_be(0x1234);
        out.write_u32_le(0xFFFF1A00u);
        // A value too wide for its field loses its high bits: 0x1ff is written as ff, and 0xab5678
        // below as 78 56.
        out.write_u8(0x1ff);
        out.write_string("ab");
        out.write_u16_le(0xab5678);
        out.write_u32_be(0x12345678u);
	};
	OBufferDataSource memory;
	write_all(memory);
	EXPECT_EQ(memory.get_buffer(), expected);

	std::ostringstream os;
	OStreamDataSource  stream(&os);
	write_all(stream);
	EXPECT_EQ(os.str(), expected);
	EXPECT_EQ(stream.get_pos(), expected.size());
	EXPECT_EQ(stream.get_size(), expected.size());
	EXPECT_TRUE(stream.good());
}

TEST(FileSource, MissingFileIsNotGoodAndThrowsNothing) {
	Temp_dir        dir;
	// Opening a missing file gives an empty source instead of an exception, so callers have to
	// test good() themselves.
	IFileDataSource in(dir.file("missing.dat"));
	EXPECT_FALSE(in.good());
	EXPECT_EQ(in.get_size(), 0u);
	in.read_u8();
	EXPECT_TRUE(in.fail());
}

TEST(FileSource, ReadsAndBoundsLengthsByTheFile) {
	Temp_dir dir;
	write_whole_file(dir.file("a.dat"), std::string("\x01\x02\x03\x04\x05", 5));
	IFileDataSource in(dir.file("a.dat"));
	EXPECT_EQ(in.get_size(), 5u);
	EXPECT_EQ(in.read_u32_be(), 0x01020304u);
	EXPECT_TRUE(in.good()); // Still good after reading what is there.
	EXPECT_EQ(in.read_u8(), 5);
	EXPECT_TRUE(in.good());
	EXPECT_TRUE(in.at_end());

	// A huge length read from a file never allocates beyond the file.
	in.clear_error();
	in.seek(1);
	auto sub = in.make_sub_source(0xffffffffu);
	EXPECT_EQ(sub->get_size(), 4u);
	// Asking for more than the file holds marks the parent as failed, so the error has to be
	// cleared before the next check.
	EXPECT_TRUE(in.fail());
	in.clear_error();
	in.seek(3);
	std::string s;
	in.read_string(s, 1u << 30);
	EXPECT_EQ(s, "\x04\x05");
	EXPECT_TRUE(in.fail());

	// copy_to takes what is left and ends at the end.
	in.clear_error();
	in.seek(2);
	OBufferDataSource out;
	in.copy_to(out);
	EXPECT_EQ(out.get_buffer(), "\x03\x04\x05");
	EXPECT_TRUE(in.at_end());
}

TEST(FileOutput, ReplacesTheTargetOnlyWhenComplete) {
	Temp_dir          dir;
	const std::string target = dir.file("out.dat");
	write_whole_file(target, "old contents");
	{
		OFileDataSource out(target);
		out.write_string("new");
		EXPECT_EQ(read_whole_file(target), "old contents"); // Not yet in place.
		out.close();
	}
	EXPECT_EQ(read_whole_file(target), "new");

	// A writer that fails half way leaves the good file alone.
	try {
		// The exception destroys the writer without a close(). That must drop the new contents,
		// although leaving a scope normally, as in the next block, commits them.
		OFileDataSource out(target);
		out.write_string("half");
		throw std::runtime_error("writer failed");
	} catch (const std::runtime_error&) {
	}
	EXPECT_EQ(read_whole_file(target), "new");

	// Relying on destruction commits too.
	{
		OFileDataSource out(target);
		out.write_u8('z');
	}
	EXPECT_EQ(read_whole_file(target), "z");
	// No temporary files are left behind.
	std::vector<std::string> names;
	list_files(dir.file("*"), names, true);
	EXPECT_EQ(names.size(), 3u); // ".", ".." and out.dat.
}

TEST(FileOutput, SavingThroughALinkKeepsTheLink) {
	Temp_dir          dir;
	const std::string real = dir.file("real.dat");
	const std::string link = dir.file("link.dat");
	write_whole_file(real, "old");
	// The link and its target are separate paths, so replacing the link itself would leave the old
	// text in real.dat.
	ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
	{
		OFileDataSource out(link);
		out.write_string("new");
		out.close();
	}
	EXPECT_EQ(read_whole_file(real), "new");
	char target[256] = {};
	// readlink adds no terminator, so the zeroed buffer and the size less one supply it. It
	// returns -1 for a path that is not a link, so a positive result shows that the link survived.
	EXPECT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0);
	EXPECT_EQ(std::string(target), real);
}

TEST(FileOutput, UnwritableTargetThrowsOpenException) {
	Temp_dir dir;
	EXPECT_THROW(OFileDataSource(dir.file("no/such/folder/x.dat")), file_open_exception);
	// The target here is an existing folder, while the case above lacks the parent folder.
	EXPECT_THROW(OFileDataSource(dir.path()), file_open_exception);
}

TEST(FileExceptions, MessagesAndErrno) {
	errno = ENOENT;
	file_open_exception open("<PATCH>/shapes.vga", "files/Flex", 12);
	// Clearing errno after construction shows that the exception took its own copy when it was
	// built.
	errno = 0;
	EXPECT_STREQ(open.what(), "Error opening file <PATCH>/shapes.vga");
	EXPECT_EQ(open.error_number, ENOENT);
	EXPECT_STREQ(open.source_file, "files/Flex");
	EXPECT_EQ(open.source_line, 12);
	EXPECT_STREQ(wrong_file_type_exception("x.flx", "FLEX").what(),
	             "File x.flx is not of type FLEX");
	EXPECT_STREQ(file_read_exception("").what(), "Error reading from file ");
	EXPECT_STREQ(file_write_exception("a").what(), "Error writing to file a");
	const zorel_exception& base = open;
	// Code that catches the general base can still tell a file error apart at run time.
	EXPECT_NE(dynamic_cast<const file_exception*>(&base), nullptr);
}
