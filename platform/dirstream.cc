/*
 * Wraps the POSIX directory calls. open() makes an object only around a handle that opendir()
 * gave, so next() and the destructor need no null test.
 */
#include "platform/dirstream.h"

#include <dirent.h>

std::unique_ptr<Directory_stream> Directory_stream::open(const char* path) {
	DIR* d = opendir(path);
	if (!d) {
		return nullptr;
	}
	return std::unique_ptr<Directory_stream>(new Directory_stream(d));
}

Directory_stream::~Directory_stream() {
	closedir(static_cast<DIR*>(dir));
}

bool Directory_stream::next(std::string& name) {
	const dirent* entry = readdir(static_cast<DIR*>(dir));
	if (!entry) {
		return false;
	}
	name = entry->d_name;
	return true;
}
