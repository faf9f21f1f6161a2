// C streams over memory, for code that speaks FILE* (libpng's I/O): a
// reading stream over bytes the caller keeps, and a writing stream whose
// bytes are collected in memory.
#ifndef ZOREL_PLATFORM_MEMFILE_H
#define ZOREL_PLATFORM_MEMFILE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

	// A read-only stream over len bytes of data, which must outlive it.
	// get() is null when the stream cannot be made (or len is 0).
	class Memory_input_file {
	public:
		Memory_input_file(const void* data, std::size_t len);
		~Memory_input_file();
		Memory_input_file(const Memory_input_file&)            = delete;
		Memory_input_file& operator=(const Memory_input_file&) = delete;

		std::FILE* get() const { return fp; }

	private:
		std::FILE* fp = nullptr;
	};

	// A write-only stream into memory; get() is null when it cannot be made.
	class Memory_output_file {
	public:
		Memory_output_file();
		~Memory_output_file();
		Memory_output_file(const Memory_output_file&)            = delete;
		Memory_output_file& operator=(const Memory_output_file&) = delete;

		std::FILE* get() const { return fp; }
		// Closes the stream and moves what was written into out; false when
		// the stream failed (out is then empty). The stream is gone after.
		bool finish(std::string& out);

	private:
		std::FILE*  fp   = nullptr;
		char*       buf  = nullptr;
		std::size_t size = 0;
	};

} // namespace platform

#endif
