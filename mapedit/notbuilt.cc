/*
 * Remembers reported names in a static set, whose insert decides whether to print.
 */
#include "mapedit/notbuilt.h"

#include <iostream>
#include <set>
#include <string>

void not_built_yet(const char* name) {
	static std::set<std::string> reported;
	if (reported.insert(name).second) {
		std::cerr << "Not built yet: " << name << std::endl;
	}
}
