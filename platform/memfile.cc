/*
 * Builds the streams on fmemopen() and open_memstream(). The destructors close what is still open;
 * finish() closes first, because the buffer and its size are settled only by a flush or close.
 */
#include "platform/memfile.h"

#include <cstdlib>

namespace platform {

	Memory_input_file::Memory_input_file(const void* data, std::size_t len) {
		if (data && len > 0) {
			fp = fmemopen(const_cast<void*>(data), len, "rb");
		}
	}

	Memory_input_file::~Memory_input_file() {
		if (fp) {
			std::fclose(fp);
		}
	}

	Memory_output_file::Memory_output_file() : fp(open_memstream(&buf, &size)) {}

	Memory_output_file::~Memory_output_file() {
		if (fp) {
			std::fclose(fp);
		}
		std::free(buf);
	}

	bool Memory_output_file::finish(std::string& out) {
		out.clear();
		if (!fp) {
			return false;
		}
		const bool failed = std::ferror(fp) != 0;
		const bool closed = std::fclose(fp) == 0;
		fp                = nullptr;
		if (!failed && closed && buf) {
			out.assign(buf, size);
		}
		// The buffer is ours to free once the stream is closed; the null keeps the destructor from
		// freeing it again.
		std::free(buf);
		buf  = nullptr;
		size = 0;
		return !failed && closed;
	}

} // namespace platform
