// The archive layouts, their format tests, object reads and the Flex writer.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <streambuf>

#include "files/Flex.h"
#include "files/IFF.h"
#include "files/Table.h"
#include "files/U7file.h"
#include "files/exceptions.h"
#include "tests/files/test_archive_bytes.h"
#include "tests/support/testsupport.h"

namespace {
	// Opens bytes as an archive of kind T, held in memory. The locator serves as a name; it is
	// what the exception texts below print as "mem".
	template <class T> std::unique_ptr<U7DataBuffer<T>> in_memory(const std::string& bytes) {
		return std::make_unique<U7DataBuffer<T>>(File_locator("mem"), memory_source(bytes));
	}

	// An output stream that accepts at most limit bytes, like a full disk.
	class Limited_buf : public std::streambuf {
	public:
		explicit Limited_buf(std::size_t limit) : left(limit) {}

	protected:
		// No put area is set, so each byte written arrives here. Returning eof makes the ostream
		// turn bad, which is the failure that the writer has to notice; a byte that fits is
		// counted and thrown away.
		int_type overflow(int_type c) override {
			if (left == 0 || traits_type::eq_int_type(c, traits_type::eof())) {
				return traits_type::eof();
			}
			left--;
			return c;
		}
		// Positioning fails as well, so the stream cannot be taken back to the table once the
		// objects are written.
		pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
			return pos_type(off_type(-1));
		}

	private:
		std::size_t left;
	};
} // namespace

// --- Flex writer ------------------------------------------------------------

TEST(FlexWriter, WritesHeaderAndTableByteForByte) {
	OBufferDataSource out;
	{
		Flex_writer writer(out, "Written by ZorelStudio", 2);
		out.write_string("abcde");
		writer.finish_object();
		writer.finish_object(); // An object with no bytes.
	}                           // The destructor writes the table.
	const std::string& b = out.get_buffer();
	// 128 bytes of header, two table entries of 8 bytes each, 5 bytes of data.
	ASSERT_EQ(b.size(), 149u);
	std::string title("Written by ZorelStudio");
	title.resize(80, '\0');
	EXPECT_EQ(b.substr(0, 80), title);
	Bytes rest;
	rest.u32le(0xFFFF1A00).u32le(2).u32le(0xCC).zeros(36);
	// Table entries are offset, then size. The data starts at 144, and the empty object is entered
	// where the next byte would go, at 144 + 5 = 149.
	rest.u32le(144).u32le(5).u32le(149).u32le(0).str("abcde");
	EXPECT_EQ(b.substr(80), rest.s);
}

TEST(FlexWriter, VersionLongTitleAndUnfinishedObjects) {
	OBufferDataSource out;
	// The last argument is the version: 2 turns the third header word from 0xCC into 0xCC02. Three
	// entries move the data to 128 + 24 = 152.
	Flex_writer       writer(out, std::string(90, 'x'), 3, 2);
	out.write_string("zz");
	writer.finish_object();
	ASSERT_TRUE(writer.close());
	const std::string& b = out.get_buffer();
	EXPECT_EQ(b.substr(0, 80), std::string(80, 'x')); // Cut, no NUL.
	Bytes expect;
	expect.u32le(0xFFFF1A00).u32le(3).u32le(0xCC02).zeros(36);
	expect.u32le(152).u32le(2).zeros(16).str("zz"); // Objects 1, 2 stay {0, 0}.
	EXPECT_EQ(b.substr(80), expect.s);
}

TEST(FlexWriter, ExtraObjectsStayOutsideTheTableAndFailClose) {
	OBufferDataSource out;
	Flex_writer       writer(out, "t", 1);
	out.write_string("one");
	writer.finish_object();
	out.write_string("two");
	writer.finish_object(); // Beyond count: must not write past the table.
	// The false result is how the caller learns of the surplus object; its bytes remain in the
	// data, but no table entry leads to them.
	EXPECT_FALSE(writer.close());
	const std::string& b = out.get_buffer();
	ASSERT_EQ(b.size(), 128u + 8 + 6);
	EXPECT_EQ(b.substr(136), "onetwo");
	auto        flex = in_memory<Flex>(b);
	std::size_t len;
	EXPECT_EQ(as_string(flex->read_entry_buffer(0, len), len), "one");
}

TEST(FlexWriter, CloseReportsAFailedStream) {
	// A whole archive would take 128 + 8 + 7 = 143 bytes. The limits stop the stream at once,
	// inside the title, inside the table and inside the payload.
	for (const std::size_t limit : {0, 50, 130, 140}) {
		Limited_buf       buf(limit);
		std::ostream      stream(&buf);
		OStreamDataSource out(&stream);
		Flex_writer       writer(out, "t", 1);
		out.write_string("payload");
		writer.finish_object();
		EXPECT_FALSE(writer.close()) << "limit " << limit;
	}
}

TEST(FlexWriter, ArchiveInsideAnotherKeepsTheOuterLayoutSound) {
	// An inner archive written as object 0 of an outer one: after the inner
	// table, writing continues at the end of the inner archive.
	OBufferDataSource out;
	// Both writers share out, so inner has to be closed before outer.finish_object() takes the
	// position as the end of object 0.
	Flex_writer       outer(out, "outer", 2);
	{
		Flex_writer inner(out, "inner", 1);
		out.write_string("hello");
		inner.finish_object();
		ASSERT_TRUE(inner.close());
	}
	outer.finish_object();
	out.write_string("tail");
	outer.finish_object();
	ASSERT_TRUE(outer.close());

	auto flex = in_memory<Flex>(out.get_buffer());
	ASSERT_EQ(flex->entry_count(), 2u);
	std::size_t len;
	EXPECT_EQ(as_string(flex->read_entry_buffer(1, len), len), "tail");
	// The inner archive read from its position in the outer data has
	// absolute offsets.
	const Entry_range inner = flex->get_entry_range(0);
	EXPECT_EQ(inner.size, 128u + 8 + 5);
	IDataSource* data = flex->get_data();
	data->seek(inner.offset);
	auto sub =
	        std::make_unique<IBufferDataSource>(out.get_buffer().data(), out.get_buffer().size());
	// The archive is taken to begin at the current position of the source, so the seek must come
	// before the source is handed over. The first inner object then lies at 144 + 136 = 280.
	sub->seek(inner.offset);
	U7DataBuffer<Flex> nested(File_locator("mem"), std::move(sub));
	ASSERT_EQ(nested.entry_count(), 1u);
	EXPECT_EQ(nested.get_entry_range(0).offset, inner.offset + 136);
	EXPECT_EQ(as_string(nested.read_entry_buffer(0, len), len), "hello");
}

TEST(FlexWriter, RoundTripThroughAFile) {
	Temp_dir          dir;
	const std::string path = dir.file("a.flx");
	{
		OFileDataSource out(path);
		Flex_writer     writer(out, "Written by ZorelStudio", 3);
		out.write_string("first");
		writer.finish_object();
		writer.finish_object();
		out.write_string("third!");
		writer.finish_object();
		// The table goes into the file on close, so this has to precede out.close(). The enclosing
		// block then ends both objects before the file is read again.
		ASSERT_TRUE(writer.close());
		out.close();
	}
	U7DataFile<Flex> flex(File_locator(path, -1));
	ASSERT_EQ(flex.entry_count(), 3u);
	EXPECT_STREQ(flex.get_header().title, "Written by ZorelStudio");
	const char* want[] = {"first", "", "third!"};
	for (std::uint32_t i = 0; i < 3; i++) {
		std::size_t len;
		auto        buf = flex.read_entry_buffer(i, len);
		ASSERT_TRUE(buf);
		EXPECT_EQ(as_string(buf, len), want[i]);
	}
}

TEST(FlexWriter, FailedCloseLeavesTheSavedFileAlone) {
	// The save pattern of the editor: a false close() throws, and the
	// unwinding drops the temporary file instead of committing it.
	Temp_dir          dir;
	const std::string path = dir.file("old.flx");
	write_whole_file(path, "previous");
	try {
		OFileDataSource out(path);
		Flex_writer     writer(out, "t", 1);
		writer.finish_object();
		writer.finish_object();
		if (!writer.close()) {
			throw file_write_exception(path);
		}
		out.close();
		FAIL() << "close() reported success";
	} catch (const file_write_exception&) {
	}
	EXPECT_EQ(read_whole_file(path), "previous");
}

// --- Flex reader ------------------------------------------------------------

namespace {
	// The 128 bytes before the table: title padded to 80, three words, 36 zeros. count is written
	// as given and need not match the entries a test appends, which lets a test claim more objects
	// than there are.
	std::string flex_header(std::uint32_t count) {
		Bytes b;
		b.str("title").zeros(75).u32le(0xFFFF1A00).u32le(count).u32le(0xCC).zeros(36);
		return b.s;
	}
} // namespace

TEST(FlexReader, EmptyEntriesAndIndexBounds) {
	Bytes b;
	// Three entries end at 128 + 24 = 152: ten bytes there, an all-zero entry, then four bytes at
	// 162.
	b.str(flex_header(3)).u32le(152).u32le(10).u32le(0).u32le(0).u32le(162).u32le(4);
	b.str("0123456789").str("wxyz");
	auto flex = in_memory<Flex>(b.s);
	ASSERT_EQ(flex->entry_count(), 3u);
	EXPECT_STREQ(flex->archive_type_name(), "FLEX");
	// The 99 shows that len is reset. An empty object is a non-null buffer with length 0, which
	// keeps it apart from the null of a bad index.
	std::size_t len   = 99;
	auto        empty = flex->read_entry_buffer(1, len);
	EXPECT_TRUE(empty);
	EXPECT_EQ(len, 0u);
	// With the NUL requested, even an empty object has one readable byte.
	empty = flex->read_entry_buffer(1, len, true);
	ASSERT_TRUE(empty);
	EXPECT_EQ(empty[0], 0);
	EXPECT_EQ(len, 0u);
	EXPECT_EQ(as_string(flex->read_entry_buffer(2, len), len), "wxyz");
	auto with_nul = flex->read_entry_buffer(0, len, true);
	EXPECT_EQ(len, 10u);
	EXPECT_EQ(with_nul[10], 0);
	EXPECT_FALSE(flex->read_entry_buffer(3, len));
	EXPECT_EQ(len, 0u);
	// get_entry returns the offset and puts the size in len. A bad index gives 0 for both, the
	// same as an all-zero entry, so the index has to be checked against entry_count() to tell them
	// apart.
	EXPECT_EQ(flex->get_entry(2, len), 162u);
	EXPECT_EQ(len, 4u);
	EXPECT_EQ(flex->get_entry(3, len), 0u);
	EXPECT_EQ(len, 0u);
}

TEST(FlexReader, CountIsBoundedByTheData) {
	Bytes b;
	b.str(flex_header(0xFFFFFFF0)).u32le(136).u32le(2).str("ok").zeros(5);
	auto flex = in_memory<Flex>(b.s);
	EXPECT_EQ(flex->entry_count(), 1u); // (143 - 128) / 8 entries fit.
	// The header keeps the stored number, so loops over the objects must use entry_count().
	EXPECT_EQ(flex->get_header().count, 0xFFFFFFF0u);
	std::size_t len;
	EXPECT_EQ(as_string(flex->read_entry_buffer(0, len), len), "ok");
}

TEST(FlexReader, RangesBeyondTheData) {
	Bytes b;
	// Four entries put the data at 160, and its four bytes end at 164.
	b.str(flex_header(4));
	b.u32le(160).u32le(6);          // Runs 2 bytes past the end.
	b.u32le(160).u32le(0x7FFFFFFF); // Longer than all the data.
	b.u32le(5000).u32le(2);         // Starts beyond the end.
	b.u32le(160).u32le(2);
	b.str("abcd");
	Temp_dir dir;
	write_whole_file(dir.file("f.flx"), b.s);
	std::vector<std::unique_ptr<U7file>> kinds;
	kinds.push_back(in_memory<Flex>(b.s));
	kinds.push_back(std::make_unique<U7DataFile<Flex>>(File_locator(dir.file("f.flx"))));
	for (auto& flex : kinds) {
		std::size_t len = 1;
		auto        buf = flex->read_entry_buffer(0, len);
		ASSERT_TRUE(buf);
		EXPECT_EQ(len, 6u);
		EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.get()), 6), std::string("abcd\0\0", 6));
		EXPECT_FALSE(flex->read_entry_buffer(1, len));
		EXPECT_EQ(len, 0u);
		EXPECT_FALSE(flex->read_entry_buffer(2, len));
		EXPECT_EQ(len, 0u);
		// The short reads before must not hide a sound object.
		EXPECT_EQ(as_string(flex->read_entry_buffer(3, len), len), "ab");
	}
}

TEST(FlexReader, WrongKindAndNoData) {
	try {
		in_memory<Flex>(std::string(200, 'x'));
		FAIL() << "no exception";
	} catch (const wrong_file_type_exception& e) {
		EXPECT_STREQ(e.what(), "File mem is not of type FLEX");
		EXPECT_STREQ(e.source_file, "files/Flex");
		EXPECT_EQ(e.source_line, 107);
	}
	try {
		U7DataBuffer<Flex> none(File_locator("<STATIC>/x.flx"), nullptr);
		FAIL() << "no exception";
	} catch (const file_read_exception& e) {
		EXPECT_STREQ(e.what(), "Error reading from file <STATIC>/x.flx");
		EXPECT_STREQ(e.source_file, "files/Flex");
		EXPECT_EQ(e.source_line, 102);
	}
	Temp_dir         dir;
	// An absent file gives an archive with no entries and no exception; a file with the wrong
	// contents throws.
	U7DataFile<Flex> missing(File_locator(dir.file("absent.flx")));
	EXPECT_EQ(missing.entry_count(), 0u);
	write_whole_file(dir.file("text.flx"), std::string(300, 'x'));
	EXPECT_THROW(U7DataFile<Flex>(File_locator(dir.file("text.flx"))), wrong_file_type_exception);
}

// --- Format tests -----------------------------------------------------------

TEST(FormatTests, KindFromBytes) {
	// Contains the fixed word at byte 80 but not all 128 header bytes, so a check of that word
	// alone would accept it.
	std::string flex100 = flex_header(0).substr(0, 100);
	Bytes       table;
	// One record, size 2 at offset 8. Cut to 8 bytes it still passes, because an offset equal to
	// the data size is allowed; the 9999 in bad_table is beyond it.
	table.u16le(2).u32le(8).u16le(0xFFFF).str("ab");
	Bytes bad_table;
	bad_table.u16le(2).u32le(9999).u16le(0xFFFF);
	struct Case {
		const char* what;
		std::string bytes;
		bool        flex, iff, table;
	} cases[] = {
	        {"flex header", flex_header(0), true, false, false},
	        {"100-byte flex", flex100, false, false, false},
	        {"form", std::string("FORM\0\0\0\4abcd", 12), false, true, false},
	        {"3 bytes", "FOR", false, false, false},
	        {"table", table.s, false, false, true},
	        {"table ending at its end", table.s.substr(0, 8), false, false, true},
	        {"offset beyond data", bad_table.s, false, false, false},
	        {"1 byte", "x", false, false, false},
	        {"no terminator", std::string(6, '\0'), false, false, false},
	};
	using Test         = bool (*)(IDataSource&);
	// Must stay in the order of the flags in want, which t indexes together with this array.
	const Test tests[] = {&Flex::is_flex, &IFF::is_iff, &Table::is_table};
	for (const auto& c : cases) {
		const bool want[] = {c.flex, c.iff, c.table};
		for (int t = 0; t < 3; t++) {
			IBufferDataSource in(c.bytes.data(), c.bytes.size());
			// The tests judge the data from its first byte whatever the position is, and on a
			// match leave the position at 1 again.
			in.seek(1);
			EXPECT_EQ(tests[t](in), want[t]) << c.what << " test " << t;
			if (want[t]) {
				EXPECT_EQ(in.get_pos(), 1u) << c.what;
			}
		}
	}
	IBufferDataSource empty(nullptr, 0);
	EXPECT_FALSE(Table::is_table(empty));
	EXPECT_FALSE(Flex::is_flex(static_cast<IDataSource*>(nullptr)));
}

TEST(FormatTests, OnFiles) {
	Temp_dir dir;
	Bytes    table;
	table.u16le(2).u32le(8).u16le(0xFFFF).str("ab");
	write_whole_file(dir.file("t"), table.s);
	write_whole_file(dir.file("f"), flex_header(0));
	write_whole_file(dir.file("i"), std::string("FORM\0\0\0\4abcd", 12));
	write_whole_file(dir.file("empty"), "");
	EXPECT_TRUE(Table::is_table(File_locator(dir.file("t"))));
	EXPECT_TRUE(Flex::is_flex(File_locator(dir.file("f"))));
	EXPECT_TRUE(IFF::is_iff(File_locator(dir.file("i"))));
	EXPECT_FALSE(Table::is_table(File_locator(dir.file("empty"))));
	EXPECT_FALSE(IFF::is_iff(File_locator(dir.file("f"))));
	EXPECT_FALSE(Flex::is_flex(File_locator(dir.file("nothing"))));
}

// --- IFF --------------------------------------------------------------------

TEST(IFFReader, ChunksPaddingAndEnd) {
	Bytes b;
	// The form length is 28: type 4, first chunk 8 + 5, pad 1, second chunk 8 + 2. The chunk's own
	// size leaves the pad byte out, so a reader that did not skip it would look for BBBB one byte
	// early.
	b.str("FORM").u32be(4 + 8 + 5 + 1 + 8 + 2).str("TYPE");
	b.str("AAAA").u32be(5).str("hello").u8(0); // Odd size: one pad byte.
	b.str("BBBB").u32be(2).str("hi");
	auto iff = in_memory<IFF>(b.s);
	ASSERT_EQ(iff->entry_count(), 2u);
	EXPECT_STREQ(iff->archive_type_name(), "IFF");
	std::size_t len;
	EXPECT_EQ(as_string(iff->read_entry_buffer(0, len), len), "hello");
	EXPECT_EQ(as_string(iff->read_entry_buffer(1, len), len), "hi");

	Bytes only_type;
	only_type.str("FORM").u32be(12).str("TYPE");
	EXPECT_EQ(in_memory<IFF>(only_type.s)->entry_count(), 0u);
	// The loop stops at the form length itself, not 8 bytes later: a chunk
	// starting at byte 12 of a form of length 12 is not read.
	only_type.str("AAAA").u32be(2).str("hi");
	EXPECT_EQ(in_memory<IFF>(only_type.s)->entry_count(), 0u);

	Bytes zero_chunk; // A zero-size chunk ends the index.
	zero_chunk.str("FORM").u32be(40).str("TYPE").str("AAAA").u32be(0).str("BBBB").u32be(1).str("x");
	EXPECT_EQ(in_memory<IFF>(zero_chunk.s)->entry_count(), 0u);
}

TEST(IFFReader, HostileLengthsEnd) {
	Bytes b;
	// The form claims 4 GB where 23 bytes exist. Indexing must still come to an end; the count is
	// checked only as a minimum, with the real chunk first.
	b.str("FORM").u32be(0xFFFFFFFF).str("TYPE").str("AAAA").u32be(3).str("abc");
	auto iff = in_memory<IFF>(b.s);
	ASSERT_GE(iff->entry_count(), 1u);
	std::size_t len;
	EXPECT_EQ(as_string(iff->read_entry_buffer(0, len), len), "abc");
	try {
		in_memory<IFF>("FORX....");
		FAIL() << "no exception";
	} catch (const wrong_file_type_exception& e) {
		EXPECT_STREQ(e.what(), "File mem is not of type IFF");
		EXPECT_STREQ(e.source_file, "files/IFF");
		EXPECT_EQ(e.source_line, 46);
	}
}

// --- Table ------------------------------------------------------------------

TEST(TableReader, RecordsAndValidation) {
	Bytes b;
	// Records are size, then offset: 10 bytes at 6 and 20 bytes at 16. Padding to 40 makes the
	// second range, which ends at 36, fit.
	b.u16le(10).u32le(6).u16le(20).u32le(16).u16le(0xFFFF);
	b.s.resize(40, '.');
	Temp_dir dir;
	write_whole_file(dir.file("t"), b.s);
	U7DataFile<Table> table(File_locator(dir.file("t")));
	ASSERT_EQ(table.entry_count(), 2u);
	EXPECT_STREQ(table.archive_type_name(), "TABLE");
	EXPECT_EQ(table.get_entry_range(0).offset, 6u);
	EXPECT_EQ(table.get_entry_range(0).size, 10u);
	EXPECT_EQ(table.get_entry_range(1).offset, 16u);
	EXPECT_EQ(table.get_entry_range(1).size, 20u);

	// In memory, a terminator in the last two bytes validates as in a file.
	Bytes tight;
	// A record of size 0 counts as an entry, whereas a zero-size IFF chunk ends its index.
	tight.u16le(0).u32le(0).u16le(0xFFFF);
	EXPECT_EQ(in_memory<Table>(tight.s)->entry_count(), 1u);

	Bytes far;
	// Offset 41 in 40 bytes is one more than the highest offset allowed, which is the data size
	// itself.
	far.u16le(1).u32le(41).u16le(0xFFFF);
	far.s.resize(40, '.');
	try {
		in_memory<Table>(far.s);
		FAIL() << "no exception";
	} catch (const wrong_file_type_exception& e) {
		EXPECT_STREQ(e.what(), "File mem is not of type TABLE");
		EXPECT_STREQ(e.source_file, "files/Table");
		EXPECT_EQ(e.source_line, 38);
	}
	EXPECT_THROW(in_memory<Table>(""), wrong_file_type_exception);
	// Two all-zero records fit in 12 bytes, but then the data ends without a terminator.
	EXPECT_THROW(in_memory<Table>(std::string(12, '\0')), wrong_file_type_exception);
}

// --- Flat -------------------------------------------------------------------

TEST(FlatReader, WholeDataForAnyIndex) {
	auto flat = in_memory<Flat>("some bytes");
	EXPECT_EQ(flat->entry_count(), 1u);
	EXPECT_STREQ(flat->archive_type_name(), "FLAT");
	const Entry_range r = flat->get_entry_range(7);
	EXPECT_EQ(r.offset, 0u);
	EXPECT_EQ(r.size, 10u);
	std::size_t len;
	EXPECT_EQ(as_string(flat->read_entry_buffer(0, len), len), "some bytes");
	EXPECT_FALSE(flat->read_entry_buffer(1, len)); // entry_count is 1.
}

// --- Damaged data -----------------------------------------------------------

TEST(DamagedArchives, EveryTruncationIsHandled) {
	Bytes iff;
	iff.str("FORM").u32be(4 + 8 + 3 + 1).str("TYPE").str("AAAA").u32be(3).str("abc").u8(0);
	Bytes table;
	// Record 0 is 3 bytes at 12 and covers the terminator; record 1 is the single byte at 14.
	table.u16le(3).u32le(12).u16le(1).u32le(14).u16le(0xFFFF).str("abcd");
	using Open                                 = std::unique_ptr<U7file> (*)(const std::string&);
	// The lambdas name their return type because the pointer to the concrete archive has to be
	// converted to one to U7file to match Open.
	const std::pair<std::string, Open> kinds[] = {
	        {make_flex({"first", "", "xyz"}),
	         [](const std::string& b) -> std::unique_ptr<U7file> { return in_memory<Flex>(b); }},
	        {iff.s,
	         [](const std::string& b) -> std::unique_ptr<U7file> { return in_memory<IFF>(b); }},
	        {table.s,
	         [](const std::string& b) -> std::unique_ptr<U7file> { return in_memory<Table>(b); }},
	};
	for (const auto& [whole, open] : kinds) {
		for (std::size_t cut = 0; cut <= whole.size(); cut++) {
			std::unique_ptr<U7file> archive;
			try {
				archive = open(whole.substr(0, cut));
			} catch (const file_exception&) {
				// Refusing with a file_exception is a valid outcome; another exception type would
				// fail the test.
				continue;
			}
			for (std::uint32_t i = 0; i < archive->entry_count(); i++) {
				std::size_t len;
				auto        buf = archive->read_entry_buffer(i, len, true);
				// A range that overruns the end is filled with zeros, so len may exceed the bytes
				// left behind its offset, but not the size of all the data.
				EXPECT_LE(len, cut);
				if (!buf) {
					EXPECT_EQ(len, 0u);
				}
			}
		}
	}
}
