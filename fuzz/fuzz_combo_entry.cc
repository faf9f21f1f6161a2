// A combos.flx entry on arbitrary bytes: reading never goes past the entry
// and leaves a hot spot that names a member (or -1 without members); the
// entry written from what was read reads back whole and writes the same
// bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mapedit/combo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	// A copy of exactly size bytes, so a read past the entry is caught.
	const std::vector<std::uint8_t> entry(data, data + size);
	Combo                           c(nullptr);
	c.read(entry.data(), entry.size());
	const int members = static_cast<int>(c.get_members().size());
	if (c.get_hot_index() >= members || (members > 0 && c.get_hot_index() < 0)) {
		std::abort();
	}
	if (static_cast<std::size_t>(members) * 10 > size) {
		std::abort();
	}
	const std::vector<std::uint8_t> written = c.write();
	Combo                           again(nullptr);
	if (!again.read(written.data(), written.size()) || again.write() != written) {
		std::abort();
	}
	return 0;
}
