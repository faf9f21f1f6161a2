// A folder opened for reading its entry names (POSIX opendir/readdir).
#ifndef ZOREL_PLATFORM_DIRSTREAM_H
#define ZOREL_PLATFORM_DIRSTREAM_H

#include <memory>
#include <string>

class Directory_stream {
public:
	// Null when the folder cannot be opened.
	static std::unique_ptr<Directory_stream> open(const char* path);
	~Directory_stream();
	Directory_stream(const Directory_stream&)            = delete;
	Directory_stream& operator=(const Directory_stream&) = delete;

	// The next entry name ("." and ".." included); false at the end.
	bool next(std::string& name);

private:
	explicit Directory_stream(void* handle) : dir(handle) {}
	void* dir;
};

#endif
