/*
 * Judges whether a member's name may become a file below a folder, and hands a member's bytes to a
 * caller's sink in bounded pieces.
 */
#include "gamemgr/zipentry.h"

#include <algorithm>
#include <cctype>

#include "gamemgr/zipsource.h"

bool is_safe_member_name(std::string_view name) {
	if (name.empty() || name[0] == '<' || name.find('\0') != std::string_view::npos) {
		return false;
	}
	if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
		return false;
	}
	// Strips a single '/', so "a//" still ends in an empty part and is refused, as is "/" alone.
	if (name.back() == '/') {
		name.remove_suffix(1);
	}
	// An absolute name begins with an empty component.
	for (std::size_t at = 0;;) {
		const std::size_t end  = std::min(name.find_first_of("/\\", at), name.size());
		const auto        part = name.substr(at, end - at);
		if (part.empty() || part == "." || part == "..") {
			return false;
		}
		if (end == name.size()) {
			return true;
		}
		at = end + 1;
	}
}

int read_member(Zip_reader& zip, std::uint64_t size, std::vector<char>& buf,
                const std::function<void(const char* data, std::size_t len)>& sink) {
	const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, member_chunk));
	if (buf.size() < want) {
		buf.resize(want);
	}
	for (std::uint64_t left = size; left > 0;) {
		// With a 65536-byte buffer, 150000 bytes are asked for as 65536, 65536 and 18928 when each
		// read is filled. A size of 0 reads nothing and succeeds.
		const auto n   = static_cast<unsigned>(std::min<std::uint64_t>(left, buf.size()));
		const int  got = zip.read(buf.data(), n);
		if (got < 0) {
			return got;
		}
		if (got == 0) {
			// Stale bytes of the buffer must never stand in for the rest.
			return Zip_reader::bad_zip;
		}
		sink(buf.data(), static_cast<std::size_t>(got));
		left -= static_cast<unsigned>(got);
	}
	return 0;
}
