/*
 * Builds test fixtures on disk and in memory, binary throughout so that no byte is translated. A
 * folder that cannot be made or a file that cannot be written throws, which stops a test at its
 * setup.
 */
#include "tests/support/testsupport.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include "files/utils.h"

Temp_dir::Temp_dir() {
	const char* base    = std::getenv("TMPDIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorel_test_XXXXXX";
	// mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
	if (!mkdtemp(pattern.data())) {
		throw std::runtime_error("cannot make a temporary folder");
	}
	dir = pattern;
}

Temp_dir::~Temp_dir() {
	remove_directory(dir.c_str(), true);
}

std::string Temp_dir::file(const std::string& name) const {
	return dir + "/" + name;
}

void write_whole_file(const std::string& path, const std::string& bytes) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	// A failed open is caught here too, since writing to a failed stream leaves it failed.
	if (!out) {
		throw std::runtime_error("cannot write " + path);
	}
}

std::string read_whole_file(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool path_exists(const std::string& path) {
	// lstat does not follow links, so a dangling symbolic link counts as existing.
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

std::string make_flex(const std::vector<std::string>& entries) {
	const auto put_u32 = [](std::string& s, std::size_t at, std::uint32_t v) {
		for (int i = 0; i < 4; ++i) {
			s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
		}
	};
	std::string s(128 + 8 * entries.size(), '\0');
	put_u32(s, 80, 0xFFFF1A00);
	put_u32(s, 84, static_cast<std::uint32_t>(entries.size()));
	put_u32(s, 88, 0xCC);
	for (std::size_t i = 0; i < entries.size(); ++i) {
		if (!entries[i].empty()) {
			// The size before appending is the entry's offset: for {"ab", ""} the data starts at
			// 128 + 2 * 8 = 144, and the second pair stays 0, 0.
			put_u32(s, 128 + 8 * i, static_cast<std::uint32_t>(s.size()));
			put_u32(s, 132 + 8 * i, static_cast<std::uint32_t>(entries[i].size()));
			s += entries[i];
		}
	}
	return s;
}

std::vector<std::uint8_t> hex(const std::string& text) {
	std::vector<std::uint8_t> out;
	std::string               digits;
	for (char c : text) {
		if (std::isxdigit(static_cast<unsigned char>(c))) {
			digits += c;
		}
	}
	// Pairs form across separators, so "8 07" gives 0x80 and the odd last digit is dropped.
	for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
		out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
	}
	return out;
}
