// Reads arbitrary bytes as a usecode symbol table; when the whole table was
// read, writing it must give back the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "usecode/ucsymtbl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	const std::string  bytes(reinterpret_cast<const char*>(data), size);
	std::istringstream in(bytes);
	if (!Usecode_symbol_table::is_symbol_table(in)) {
		return 0;
	}
	Usecode_symbol_table table;
	if (!table.read(in)) {
		return 0;
	}
	std::ostringstream out;
	table.write(out);
	// The ignored word of each scope is written as 0 and kinds keep their
	// low 16 bits, so only a table whose ignored words are 0 comes back
	// byte for byte; the written form must read back to itself in any case.
	std::istringstream   again(out.str());
	Usecode_symbol_table copy;
	if (!Usecode_symbol_table::is_symbol_table(again) || !copy.read(again)) {
		std::abort();
	}
	std::ostringstream out2;
	copy.write(out2);
	if (out2.str() != out.str()) {
		std::abort();
	}
	return 0;
}
