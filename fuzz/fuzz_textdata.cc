// Arbitrary text as the static and patch copies of shape_info.txt (byte 0
// gives where the static copy ends, as a share of the rest): loaded, saved,
// read back over the same static copy and saved again. The two saves must
// give the same bytes: a save already holds only what the patch copy
// contributes, in the form it is read back in.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "files/exceptions.h"
#include "fuzz/virtual_files.h"
#include "shapes/shapevga.h"

namespace {
	const char* const patch_path = "/fuzz/patch/shape_info.txt";

	// Loads static plus the current patch copy and saves; the saved bytes
	// ("" when nothing was written).
	std::string load_and_save(Virtual_files& vfs) {
		Shapes_vga_file shapes;
		shapes.load_shape_info_text(false, DEVEL_GAME);
		vfs.files.erase(patch_path);
		shapes.save_shape_info_text(DEVEL_GAME);
		const auto found = vfs.files.find(patch_path);
		return found == vfs.files.end() ? std::string() : found->second;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size == 0) {
		return 0;
	}
	const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
	const std::size_t split = text.size() * data[0] / 255;
	Virtual_files     vfs;
	vfs.files["/fuzz/static/shape_info.txt"] = text.substr(0, split);
	vfs.files[patch_path]                    = text.substr(split);
	std::streambuf* old_err                  = std::cerr.rdbuf(nullptr);
	try {
		const std::string first = load_and_save(vfs);
		if (!first.empty()) {
			vfs.files[patch_path] = first;
		}
		const std::string second = load_and_save(vfs);
		if (first != second) {
			std::cerr.rdbuf(old_err);
			std::cerr << "first save:\n" << first << "second save:\n" << second;
			std::abort();
		}
	} catch (const zorel_exception&) {
	}
	std::cerr.rdbuf(old_err);
	return 0;
}
