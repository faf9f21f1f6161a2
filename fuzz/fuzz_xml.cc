// Reads arbitrary text as a configuration, then walks, writes and rereads
// the tree: the reader must end on any text without looping or reading
// past its end, and what the writer writes must read again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "conf/Configuration.h"
#include "conf/XMLEntity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	const std::string text(reinterpret_cast<const char*>(data), size);

	XML_node    node;
	std::size_t pos = 0;
	node.parse(text, pos);
	if (pos > text.size()) {
		__builtin_trap();
	}
	const std::string  written = node.dump(0);
	std::ostringstream stream;
	node.dump(stream, "  ", 0);
	Key_value_list pairs;
	node.collect_subkeys(pairs, node.id() + "/a", "");

	Configuration cfg;
	cfg.read_config_string(text);
	std::vector<std::string> keys = cfg.listkeys("config");
	for (const std::string& key : keys) {
		std::string value;
		cfg.value(key, value, "");
		int number = 0;
		cfg.value(key, number, 0);
		cfg.listkeys(key);
	}
	cfg.set("config/a/b", "x&<>", false);
	cfg.remove("config/a/b", false);

	// What the writer wrote must read again without trouble.
	XML_node    again;
	std::size_t at = 1;
	if (!written.empty() && written[0] == '<') {
		again.parse(written, at);
	}
	(void)again.dump(0);
	return 0;
}
