/*
 * Checks the usecode symbol table's reader and writer on images held in memory. Small helpers
 * build the bytes piece by piece: numbers make up symbols, symbols make up scopes, and the magic
 * words go in front. read_table then tests the magic and reads on from the same stream, keeping
 * apart whether the image was a table at all and whether it was read to its end. One test starts
 * from the table's own writer instead, and the rest feed hand-made bytes, many of them broken on
 * purpose.
 */
#include "usecode/ucsymtbl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {
	// Little-endian bytes of the file layout, for hand-made tables.
	std::string le16(int v) {
		// Low byte first, and higher bits are dropped: 0xabcd becomes the bytes cd ab.
		return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
	}
	// Takes 64 bits so that both -1 and 0xffffffff can be passed; the cast turns either into four
	// ff bytes.
	std::string le32(std::int64_t v) {
		const auto u = static_cast<std::uint32_t>(v);
		return le16(static_cast<int>(u & 0xffff)) + le16(static_cast<int>(u >> 16));
	}
	std::string magic() {
		return le32(0xffffffff) + le32(0x55435359);
	}
	// The part all kinds share: name, NUL, two bytes of kind, four of value. Kind 6 needs a le32
	// shape number after it and kind 4 a member scope and two le16 counts, which the caller
	// appends.
	std::string sym(const std::string& name, int kind, int value) {
		return name + std::string(1, '\0') + le16(kind) + le32(value);
	}
	// A class symbol with an empty member scope, no methods, no variables.
	std::string empty_class(const std::string& name, int value) {
		return sym(name, 4, value) + le32(0) + le32(0) + le16(0) + le16(0);
	}

	// Reads a whole file image the way the browser does.
	struct Read_result {
		Usecode_symbol_table table;
		bool                 is_table = false;
		// Stays false when the magic is refused, since read is then not called.
		bool                 complete = false;
	};
	void read_table(const std::string& bytes, Read_result& r) {
		std::istringstream in(bytes);
		r.is_table = Usecode_symbol_table::is_symbol_table(in);
		if (r.is_table) {
			r.complete = r.table.read(in);
		}
	}

	// One symbol for each thing that could get lost on the way: a shape number, a nested class, an
	// empty name, a value wider than 16 bits, an unknown kind and a negative value.
	void fill_sample(Usecode_symbol_table& t) {
		t.add_sym(std::make_unique<Usecode_symbol>("util", 1, 0x401));
		t.add_sym(std::make_unique<Usecode_symbol>("shapefn", 6, 0x401, 500));
		auto cls = std::make_unique<Usecode_class_symbol>("Gate", 0);
		cls->add_sym(std::make_unique<Usecode_symbol>("open", 7, 0x900));
		// Numbered 0 like Gate, because classes are counted afresh in each scope.
		cls->add_sym(std::make_unique<Usecode_class_symbol>("Inner", 0));
		cls->add_method(0x900);
		// The largest number that fits in two bytes; it must not come back as -1.
		cls->add_method(0xffff);
		cls->set_num_vars(3);
		t.add_sym(std::move(cls));
		t.add_sym(std::make_unique<Usecode_symbol>("", 7, 0x123456));
		t.add_sym(std::make_unique<Usecode_symbol>("odd", 0xabcd, -5));
	}
} // namespace

TEST(Ucsymtbl, WriterToReaderRoundTrip) {
	Usecode_symbol_table sample;
	fill_sample(sample);
	std::ostringstream out;
	sample.write(out);
	Read_result r;
	read_table(out.str(), r);
	ASSERT_TRUE(r.is_table);
	ASSERT_TRUE(r.complete);

	const auto& syms = r.table.get_symbols();
	ASSERT_EQ(syms.size(), 5u);
	EXPECT_EQ(syms[0]->get_name(), "util");
	EXPECT_EQ(syms[0]->get_kind(), 1);
	EXPECT_EQ(syms[0]->get_val(), 0x401);
	EXPECT_EQ(syms[0]->get_extra(), 0);
	EXPECT_EQ(syms[1]->get_extra(), 500);
	// Keyed by the shape number, 500, and giving the symbol's value, not its place in the list.
	EXPECT_EQ(r.table.get_shape_functions().at(500), 0x401);
	EXPECT_EQ(syms[3]->get_name(), "");
	EXPECT_EQ(syms[3]->get_val(), 0x123456);
	EXPECT_EQ(syms[4]->get_kind(), 0xabcd); // Kept, though not interpreted.
	EXPECT_EQ(syms[4]->get_val(), -5);

	ASSERT_EQ(r.table.get_classes().size(), 1u);
	const Usecode_class_symbol* gate = r.table.get_classes()[0];
	EXPECT_EQ(gate, syms[2].get()); // The same object, owned once.
	EXPECT_EQ(gate->get_name(), "Gate");
	EXPECT_EQ(gate->get_extra(), -1);
	EXPECT_EQ(gate->get_methods(), (std::vector<int>{0x900, 0xffff}));
	EXPECT_EQ(gate->get_num_vars(), 3);
	ASSERT_EQ(gate->get_symbols().size(), 2u);
	ASSERT_EQ(gate->get_classes().size(), 1u);

	// Writing what was read gives the same bytes.
	std::ostringstream again;
	// Comparing bytes also covers fields that the checks above don't ask for.
	r.table.write(again);
	EXPECT_EQ(again.str(), out.str());
}

// The first two heads are each off by one in a single word, the last two are too short. With three
// ff bytes the body's first byte completes the word, giving 0x01ffffff. After a refusal the stream
// must be usable and back at its start.
TEST(Ucsymtbl, OtherMagicWordsRewindAndListNothing) {
	const std::string body = le32(1) + le32(0) + sym("f", 1, 1);
	for (const std::string& head :
	     {le32(0xfffffffe) + le32(0x55435359), le32(0xffffffff) + le32(0x55435358),
	      std::string("\xff\xff\xff"), std::string()}) {
		std::istringstream in(head + body);
		in.seekg(0);
		EXPECT_FALSE(Usecode_symbol_table::is_symbol_table(in));
		EXPECT_TRUE(in.good());
		EXPECT_EQ(in.tellg(), 0);
	}
	Read_result r;
	read_table(le32(0) + le32(0x55435359) + body, r);
	EXPECT_FALSE(r.is_table);
	EXPECT_TRUE(r.table.get_symbols().empty());
}

TEST(Ucsymtbl, HugeCountInShortFileGivesWhatIsThere) {
	// A billion symbols claimed, two present: reading must neither reserve
	// for the claim nor lose the two.
	Read_result r;
	read_table(magic() + le32(1000000000) + le32(0) + sym("a", 1, 10) + sym("b", 7, 11), r);
	ASSERT_TRUE(r.is_table);
	EXPECT_FALSE(r.complete);
	ASSERT_EQ(r.table.get_symbols().size(), 2u);
	EXPECT_EQ(r.table.get_symbols()[1]->get_name(), "b");
	// Far above the two symbols present and far below the claimed billion, so it fails only if the
	// claim was used to reserve memory.
	EXPECT_LT(r.table.get_symbols().capacity(), 100u);
}

TEST(Ucsymtbl, FaultsEndTheReadingAndKeepWhatCameBefore) {
	const std::string good = sym("kept", 1, 1);
	// Except for the negative count, each scope claims two symbols, a good one and then the faulty
	// one.
	const struct {
		const char* what;
		std::string scope;
	} cases[] = {
	        {"negative count", le32(-1) + le32(0)},
	        {"name of 256 bytes", le32(2) + le32(0) + good + sym(std::string(256, 'x'), 1, 2)},
	        {"name without NUL", le32(2) + le32(0) + good + "abc"},
	        {"kind cut short", le32(2) + le32(0) + good + "f" + std::string(1, '\0') + "\x01"},
	        {"shape number missing", le32(2) + le32(0) + good + sym("s", 6, 3)},
	        {"class numbered 1 first", le32(2) + le32(0) + good + empty_class("C", 1)},
	        {"class numbered -1", le32(2) + le32(0) + good + empty_class("C", -1)},
	        {"class without its members", le32(2) + le32(0) + good + sym("C", 4, 0)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Read_result r;
		read_table(magic() + c.scope, r);
		EXPECT_FALSE(r.complete);
		const auto& syms = r.table.get_symbols();
		if (std::string(c.what) == "negative count") {
			EXPECT_TRUE(syms.empty());
		} else {
			// At least one, because the test leaves open whether the faulty symbol is listed as
			// well.
			ASSERT_GE(syms.size(), 1u);
			EXPECT_EQ(syms[0]->get_name(), "kept");
		}
	}
	// A name of exactly 255 bytes is fine.
	Read_result r;
	read_table(magic() + le32(1) + le32(0) + sym(std::string(255, 'n'), 1, 2), r);
	EXPECT_TRUE(r.complete);
	EXPECT_EQ(r.table.get_symbols().at(0)->get_name().size(), 255u);
}

TEST(Ucsymtbl, ClassNumbersAndShapeFunctions) {
	// Class values 0 and 1 in the top level, 0 again inside the first
	// class; the second shape function for shape 7 wins; count 0 is valid.
	const std::string inner = le32(2) + le32(0) + empty_class("A", 0) + empty_class("B", 1);
	// A class symbol, then its members in place of the empty scope, then zero methods and zero
	// variables.
	const std::string outer = sym("Outer", 4, 0) + inner + le16(0) + le16(0);
	Read_result       r;
	// Second is numbered 1 although A and B come before it in the file: those count only inside
	// Outer. The le32(7) after s1 and s2 is their shape number.
	read_table(magic() + le32(4) + le32(0) + outer + sym("s1", 6, 0x10) + le32(7) +
	                   sym("s2", 6, 0x20) + le32(7) + empty_class("Second", 1),
	           r);
	ASSERT_TRUE(r.complete);
	EXPECT_EQ(r.table.get_symbols().size(), 4u);
	ASSERT_EQ(r.table.get_classes().size(), 2u);
	EXPECT_EQ(r.table.get_classes()[1]->get_val(), 1);
	ASSERT_EQ(r.table.get_classes()[0]->get_classes().size(), 2u);
	EXPECT_EQ(r.table.get_classes()[0]->get_classes()[1]->get_name(), "B");
	EXPECT_EQ(r.table.get_shape_functions().size(), 1u);
	EXPECT_EQ(r.table.get_shape_functions().at(7), 0x20);

	Read_result empty;
	read_table(magic() + le32(0) + le32(0), empty);
	EXPECT_TRUE(empty.complete);
	EXPECT_TRUE(empty.table.get_symbols().empty());
}

TEST(Ucsymtbl, NestingIsBounded) {
	// depth classes, each the only member of the one before.
	auto nested = [](int depth) {
		// Built from the inside out: the innermost scope is empty, and each turn wraps what is
		// there in one more class. Depth 2 gives a class c holding an empty class c.
		std::string s = le32(0) + le32(0);
		for (int i = 0; i < depth; i++) {
			s = le32(1) + le32(0) + sym("c", 4, 0) + s + le16(0) + le16(0);
		}
		return magic() + s;
	};
	Read_result deep;
	read_table(nested(Usecode_scope_symbol::max_depth), deep);
	EXPECT_TRUE(deep.complete);
	Read_result too_deep;
	// One level past the limit must stop the reading, while the test above shows that the limit
	// itself is still allowed.
	read_table(nested(Usecode_scope_symbol::max_depth + 1), too_deep);
	EXPECT_FALSE(too_deep.complete);
	EXPECT_EQ(too_deep.table.get_classes().size(), 1u); // The outer ones stay.
}
