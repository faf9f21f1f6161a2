// The demo game's usecode as the generator writes it: a symbol table the
// usecode browser lists, the source the compile window compiles, and an
// installed mod.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/utils.h"
#include "usecode/ucsymtbl.h"

TEST(DemoUsecode, TheSymbolTableReadsWholeWithEveryListedKind) {
	std::ifstream in(ZOREL_DEMO_GAME "/static/usecode", std::ios::binary);
	ASSERT_TRUE(in.good());
	ASSERT_TRUE(Usecode_symbol_table::is_symbol_table(in));
	Usecode_symbol_table table;
	ASSERT_TRUE(table.read(in));
	std::vector<int> kinds;
	bool             empty_name = false;
	bool             wide_value = false;
	for (const auto& sym : table.get_symbols()) {
		kinds.push_back(sym->get_kind());
		empty_name |= sym->get_name().empty();
		wide_value |= sym->get_val() > 0xfffff;
	}
	EXPECT_EQ(kinds, (std::vector<int>{1, 4, 6, 6, 7}));
	EXPECT_TRUE(empty_name);
	EXPECT_TRUE(wide_value);
	ASSERT_EQ(table.get_classes().size(), 1u);
	EXPECT_EQ(table.get_classes()[0]->get_symbols().size(), 2u);
	EXPECT_EQ(table.get_shape_functions().at(0x401), 0x401);
}

TEST(DemoUsecode, TheSourceAndTheSampleModAreThere) {
	EXPECT_TRUE(file_exists(ZOREL_DEMO_GAME "/source/usecode.uc"));
	EXPECT_TRUE(file_exists(ZOREL_DEMO_GAME "/mods/sample.cfg"));
	EXPECT_TRUE(file_exists(ZOREL_DEMO_GAME "/mods/sample/patch"));
	EXPECT_TRUE(file_exists(ZOREL_DEMO_GAME "/mods/sample/gamedat"));
}
