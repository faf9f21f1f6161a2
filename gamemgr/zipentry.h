// Members of a zip archive as outside data: which names may become files
// below a folder, and reading a member's bytes in bounded pieces, whatever
// size its directory record declares.
#ifndef ZOREL_GAMEMGR_ZIPENTRY_H
#define ZOREL_GAMEMGR_ZIPENTRY_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class Zip_reader;

// True when name, split at '/' and '\', stays below the folder it is
// written into: not absolute, no drive prefix, not beginning with '<' (an
// alias), no NUL, and no empty, "." or ".." component (the trailing '/' of
// a directory entry aside).
bool is_safe_member_name(std::string_view name);

// The largest piece read at once: no declared size drives an allocation.
constexpr std::size_t member_chunk = 64 * 1024;

// Reads the open current member of zip, which declares size bytes, in
// pieces of at most member_chunk bytes through buf (grown when smaller:
// throws std::bad_alloc), handing each piece to sink. 0 when exactly size
// bytes came; otherwise the negative read result, or Zip_reader::bad_zip
// when the member ends early. The member stays open either way: closing
// it checks its CRC.
int read_member(Zip_reader& zip, std::uint64_t size, std::vector<char>& buf,
                const std::function<void(const char* data, std::size_t len)>& sink);

#endif
