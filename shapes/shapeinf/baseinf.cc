/*
 * Reads and writes the binary record forms that share a deletion mark in the final byte.
 */
#include "shapes/shapeinf/baseinf.h"

#include "files/databuf.h"

#include <cstring>

bool read_binary_record(IDataSource& in, std::uint8_t* buf, std::size_t size) {
	// Clearing first keeps leftover 255 bytes in buf from passing as a deletion when data runs
	// short.
	std::memset(buf, 0, size);
	in.read(buf, size);
	return size > 0 && buf[size - 1] == 0xff;
}

void write_binary_deletion(ODataSource& out, int shapenum, std::size_t record_size) {
	out.write_u16_le(static_cast<std::uint32_t>(shapenum));
	for (std::size_t i = 2; i + 1 < record_size; i++) {
		out.write_u8(0);
	}
	out.write_u8(0xff);
}
