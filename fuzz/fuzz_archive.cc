// Opens arbitrary bytes as every archive kind, as a plain file found by the
// archive cache and as an archive nested in a Flex, and reads its objects.
// The files live in memory, served through the input stream factory, so
// that no input costs a file written and read back.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "files/Flex.h"
#include "files/IFF.h"
#include "files/Table.h"
#include "files/U7fileman.h"
#include "files/U7obj.h"
#include "files/exceptions.h"
#include "files/utils.h"

namespace {
	// The folder the files seem to be in; nothing is ever created there.
	const std::string folder = "/zorel-fuzz-archive-in-memory";

	// Path -> contents of the files of the current input.
	std::map<std::string, std::string>& memory_files() {
		static std::map<std::string, std::string> files;
		return files;
	}

	std::unique_ptr<std::istream> open_in_memory_file(const char*             path,
	                                                  std::ios_base::openmode mode) {
		const auto& files = memory_files();
		const auto  it    = files.find(path);
		if (it == files.end()) {
			return nullptr;
		}
		return std::make_unique<std::istringstream>(it->second, mode);
	}

	// Reads objects until a byte budget is spent, so that a table of many
	// large ranges over the same bytes stays fast.
	void read_objects(U7file& archive) {
		std::size_t budget = 1 << 20;
		for (std::uint32_t i = 0; i < archive.entry_count() && budget > 0; i++) {
			std::size_t len;
			auto        buf = archive.read_entry_buffer(i, len, (i & 1) != 0);
			if (buf && len) {
				volatile std::uint8_t sink = buf[len - 1];
				static_cast<void>(sink);
			}
			budget -= std::min(budget, len + 1);
		}
	}

	template <class T> void open_in_memory(const std::uint8_t* data, std::size_t size) {
		try {
			U7DataBuffer<T> archive(File_locator("mem"),
			                        std::make_unique<IBufferDataSource>(data, size));
			read_objects(archive);
		} catch (const file_exception&) {
		}
	}

	void write_file(const std::string& path, const std::string& bytes) {
		memory_files()[path] = bytes;
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
	set_input_stream_factory(open_in_memory_file);
	add_system_path("<FUZZ>", folder);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	open_in_memory<Flex>(data, size);
	open_in_memory<IFF>(data, size);
	open_in_memory<Table>(data, size);
	open_in_memory<Flat>(data, size);

	const std::string bytes(reinterpret_cast<const char*>(data), size);
	write_file(folder + "/plain", bytes);
	OBufferDataSource outer;
	{
		Flex_writer writer(outer, "fuzz", 2);
		outer.write_string(bytes);
		writer.finish_object();
		static_cast<void>(writer.close());
	}
	write_file(folder + "/outer.flx", outer.get_buffer());

	U7file_manager* manager = U7file_manager::get_ptr();
	try {
		for (const File_locator& loc :
		     {File_locator("<FUZZ>/plain"), File_locator("<FUZZ>/outer.flx", 0),
		      File_locator("<FUZZ>/outer.flx", 1), File_locator("<FUZZ>/plain", 0)}) {
			if (U7file* archive = manager->get_file_object(loc, true)) {
				read_objects(*archive);
			}
		}
		Layered_object layers(File_locator("<FUZZ>/outer.flx", 0), File_locator("<FUZZ>/plain"));
		for (std::uint32_t i = 0; i < 4; i++) {
			std::size_t len;
			bool        from_patch;
			static_cast<void>(layers.retrieve(i, len, from_patch));
			Buffered_object one(File_locator("<FUZZ>/plain"), File_locator("<FUZZ>/outer.flx", 0),
			                    i);
			static_cast<void>(one.retrieve(len, true));
		}
	} catch (const file_exception&) {
	}
	manager->reset();
	return 0;
}
