// Helpers shared by the tests: a temporary folder that is removed with its
// contents, whole-file reads and writes, small archives, a stream that
// fails and a capture of std::cerr.
#ifndef ZOREL_TESTS_SUPPORT_H
#define ZOREL_TESTS_SUPPORT_H

#include <cstdint>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

class Temp_dir {
public:
	Temp_dir();
	~Temp_dir();
	Temp_dir(const Temp_dir&)            = delete;
	Temp_dir& operator=(const Temp_dir&) = delete;

	const std::string& path() const { return dir; }
	// path() + "/" + name.
	std::string file(const std::string& name) const;

private:
	std::string dir;
};

// Writes bytes to path, creating or replacing the file (no atomic rename:
// tests use it to build fixtures).
void write_whole_file(const std::string& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string read_whole_file(const std::string& path);
bool        path_exists(const std::string& path);

// A Flex archive of the given entries (an empty entry has no data).
std::string make_flex(const std::vector<std::string>& entries);

// "08 07 0a" -> bytes: pairs of hexadecimal digits, anything else ignored.
std::vector<std::uint8_t> hex(const std::string& text);

// An output stream whose every write fails, as on a full disk.
class Failing_ostream : public std::ostream {
public:
	Failing_ostream() : std::ostream(&buf) {}

private:
	struct Failing_buf : std::streambuf {
		int_type overflow(int_type) override { return traits_type::eof(); }
	};
	Failing_buf buf;
};

// Collects what std::cerr receives while it lives.
struct Cerr_capture {
	std::ostringstream text;
	std::streambuf*    old;
	Cerr_capture() : old(std::cerr.rdbuf(text.rdbuf())) {}
	~Cerr_capture() { std::cerr.rdbuf(old); }
	Cerr_capture(const Cerr_capture&)            = delete;
	Cerr_capture& operator=(const Cerr_capture&) = delete;
};

#endif
