// Byte-level fixtures for the archive tests: little- and big-endian words
// appended to a string, and Flex archives built with Flex_writer.
#ifndef ZOREL_TESTS_ARCHIVE_BYTES_H
#define ZOREL_TESTS_ARCHIVE_BYTES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"

struct Bytes {
	std::string s;

	Bytes& u8(unsigned v) {
		s += static_cast<char>(v & 0xff);
		return *this;
	}
	Bytes& u16le(unsigned v) { return u8(v).u8(v >> 8); }
	Bytes& u32le(std::uint32_t v) { return u16le(v & 0xffff).u16le(v >> 16); }
	Bytes& u32be(std::uint32_t v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }
	Bytes& str(const std::string& t) {
		s += t;
		return *this;
	}
	Bytes& zeros(std::size_t n) {
		s.append(n, '\0');
		return *this;
	}
};

// A Flex archive (title "t") whose object i holds objects[i].
inline std::string make_flex(const std::vector<std::string>& objects) {
	OBufferDataSource out;
	{
		Flex_writer writer(out, "t", objects.size());
		for (const auto& obj : objects) {
			out.write_string(obj);
			writer.finish_object();
		}
		if (!writer.close()) {
			return {};
		}
	}
	return out.get_buffer();
}

inline std::unique_ptr<IDataSource> memory_source(const std::string& bytes) {
	return std::make_unique<IBufferDataSource>(bytes.data(), bytes.size());
}

// len by reference: it is read after the call that fills it.
inline std::string as_string(const std::unique_ptr<std::uint8_t[]>& buf, const std::size_t& len) {
	return buf ? std::string(reinterpret_cast<const char*>(buf.get()), len) : std::string();
}

#endif
