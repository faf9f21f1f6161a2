// Arbitrary text as the static and patch copies of a text data file (byte
// 0: bits 0-1 pick shape_info.txt, bodies.txt, paperdol_info.txt or
// gump_info.txt, bits 2-7 where the static copy ends, as a share of the
// rest): loaded, saved, read back over the same static copy and saved
// again. The two saves must give the same bytes: a save already holds only
// what the patch copy contributes, in the form it is read back in.
// paperdol_info.txt gets one more round: an item whose first frame reads
// as -1 is written without frames (-1 ends the list), and a missing first
// frame reads as 0, so only the second and third saves must agree there.
// gump_info.txt too: a container extra of 0 is written as no extra, and a
// line without one keeps the static copy's extra, like an editor-cleared
// area that has no form in the patch file.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "files/exceptions.h"
#include "fuzz/virtual_files.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"

namespace {
	struct Text_file {
		const char* name;
		void (*load)(Shapes_vga_file&);
		void (*save)(Shapes_vga_file&);
	};
	const Text_file text_files[] = {
	        {"shape_info", [](Shapes_vga_file& s) { s.load_shape_info_text(false, DEVEL_GAME); },
	         [](Shapes_vga_file& s) { s.save_shape_info_text(DEVEL_GAME); }},
	        {"bodies", [](Shapes_vga_file& s) { s.load_bodies_text(false, DEVEL_GAME); },
	         [](Shapes_vga_file& s) { s.save_bodies_text(DEVEL_GAME); }},
	        {"paperdol_info",
	         [](Shapes_vga_file& s) { s.load_paperdoll_info_text(false, DEVEL_GAME); },
	         [](Shapes_vga_file& s) { s.save_paperdoll_info_text(DEVEL_GAME); }},
	        {"gump_info",
	         [](Shapes_vga_file& s) {
		         Gump_info::clear_all();
		         s.Read_Gumpinf_text_data_file(false, DEVEL_GAME);
	         },
	         [](Shapes_vga_file&) { write_gump_info_file(); }}};

	// Loads static plus the current patch copy and saves; the saved bytes
	// ("" when nothing was written).
	std::string load_and_save(Virtual_files& vfs, const Text_file& file, const std::string& path) {
		Shapes_vga_file shapes;
		file.load(shapes);
		vfs.files.erase(path);
		file.save(shapes);
		const auto found = vfs.files.find(path);
		return found == vfs.files.end() ? std::string() : found->second;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size == 0) {
		return 0;
	}
	const Text_file&  file = text_files[data[0] & 3];
	const std::string name = std::string(file.name) + ".txt";
	const std::string path = "/fuzz/patch/" + name;
	const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
	const std::size_t split = text.size() * (data[0] >> 2) / 63;
	Virtual_files     vfs;
	vfs.files["/fuzz/static/" + name] = text.substr(0, split);
	vfs.files[path]                   = text.substr(split);
	std::streambuf* old_err           = std::cerr.rdbuf(nullptr);
	try {
		const auto round = [&](const std::string& before) {
			if (!before.empty()) {
				vfs.files[path] = before;
			}
			return load_and_save(vfs, file, path);
		};
		std::string first = load_and_save(vfs, file, path);
		if (std::string(file.name) == "paperdol_info" || std::string(file.name) == "gump_info") {
			first = round(first);
		}
		const std::string second = round(first);
		if (first != second) {
			std::cerr.rdbuf(old_err);
			std::cerr << "first save:\n" << first << "second save:\n" << second;
			std::abort();
		}
	} catch (const zorel_exception&) {
	}
	Gump_info::clear_all();
	std::cerr.rdbuf(old_err);
	return 0;
}
