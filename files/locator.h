// A locator names an archive: a path (which may begin with a path alias)
// and, for an archive kept inside another archive, the number of the
// object that holds it. Locators key the archive cache.
#ifndef ZOREL_FILES_LOCATOR_H
#define ZOREL_FILES_LOCATOR_H

#include <string>
#include <tuple>
#include <utility>

#include "files/utils.h"

struct File_locator {
	std::string name;
	// -1: the file itself; n >= 0: object n of name, read as an archive.
	int index = -1;

	File_locator() = default;
	File_locator(std::string path, int idx = -1) : name(std::move(path)), index(idx) {}
	File_locator(const char* path, int idx = -1) : name(path), index(idx) {}

	// Whether the file (not the object) exists, with the letter-case retry.
	bool exists() const { return file_exists(name); }

	// Byte-wise by name, then by index; two spellings of one file differ.
	friend bool operator<(const File_locator& a, const File_locator& b) {
		return std::tie(a.name, a.index) < std::tie(b.name, b.index);
	}
	friend bool operator==(const File_locator& a, const File_locator& b) {
		return a.index == b.index && a.name == b.name;
	}
	friend bool operator!=(const File_locator& a, const File_locator& b) { return !(a == b); }
};

#endif
