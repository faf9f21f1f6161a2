// An in-memory folder tree for the fuzz targets: the file utilities'
// stream factories serve these bytes instead of the disk, and written
// files land back in the same map.
#ifndef ZOREL_FUZZ_VIRTUAL_FILES_H
#define ZOREL_FUZZ_VIRTUAL_FILES_H

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "files/U7fileman.h"
#include "files/utils.h"

class Virtual_files {
public:
	// <STATIC>, <PATCH> and <DATA> point into the tree, which starts empty.
	Virtual_files() {
		add_system_path("<STATIC>", "/fuzz/static");
		add_system_path("<PATCH>", "/fuzz/patch");
		add_system_path("<DATA>", "/fuzz/data");
		set_input_stream_factory([this](const char* path, std::ios_base::openmode) {
			const auto found = files.find(path);
			return found == files.end()
			               ? nullptr
			               : std::unique_ptr<std::istream>(new std::istringstream(found->second));
		});
		set_output_stream_factory([this](const char* path, std::ios_base::openmode) {
			return std::unique_ptr<std::ostream>(new Sink(files[path]));
		});
		U7file_manager::get_ptr()->reset();
	}
	~Virtual_files() {
		set_input_stream_factory(nullptr);
		set_output_stream_factory(nullptr);
		U7file_manager::get_ptr()->reset();
	}
	Virtual_files(const Virtual_files&)            = delete;
	Virtual_files& operator=(const Virtual_files&) = delete;

	// Files by expanded path ("/fuzz/static/text.flx").
	std::map<std::string, std::string> files;

private:
	// Collects its bytes into a string of the map when destroyed.
	struct Sink : std::ostringstream {
		explicit Sink(std::string& target) : target(target) {}
		~Sink() override { target = str(); }
		std::string& target;
	};
};

#endif
