// The files of the demo game that opening it in the editor needs beyond the
// shapes and palettes: translucency tables, the terrain file, a patch folder
// over the static one, a palette file, user groups and a static font file
// the file list never shows.
#include <cstdint>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/U7file.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tools/gamegen.h"

namespace {

	std::string u16(unsigned v) {
		return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
	}

	// One groups-file object: name, NUL, count, members.
	std::string group_object(const std::string& name, const std::vector<unsigned>& members) {
		std::string obj = name + '\0' + u16(static_cast<unsigned>(members.size()));
		for (unsigned m : members) {
			obj += u16(m);
		}
		return obj;
	}

	// The bytes as the whole file, through the replacing writer.
	void write_bytes(const std::string& path, const std::string& bytes) {
		OFileDataSource out(path);
		out.write(bytes.data(), bytes.size());
		if (!out.good()) {
			throw file_write_exception(path, "tools/gamegen_opening", __LINE__);
		}
		out.close();
	}

	std::string read_bytes(const std::string& path) {
		IFileDataSource in(path);
		std::string     bytes(in.get_size(), '\0');
		in.read(bytes.data(), bytes.size());
		return bytes;
	}

	std::string static_entry(const Game_generator& gen, const char* file, unsigned index) {
		U7DataFile<Flex> flex(File_locator(gen.static_path(file)));
		std::size_t      len  = 0;
		auto             data = flex.read_entry_buffer(index, len);
		return data ? std::string(reinterpret_cast<const char*>(data.get()), len) : std::string();
	}

} // namespace

// 20 tables, each blending towards one colour ramp.
void write_xform_tbl(const Game_generator& gen) {
	auto                     rng = gen.rng_for("xform.tbl");
	std::vector<std::string> tables;
	for (int t = 0; t < 20; t++) {
		std::string table(256, '\0');
		const int   ramp = static_cast<int>(rng() % 16);
		for (int c = 0; c < 256; c++) {
			table[static_cast<std::size_t>(c)] = static_cast<char>(ramp * 16 + (c % 16) / 2 + 4);
		}
		tables.push_back(table);
	}
	write_flex_file(gen.static_path("xform.tbl"), tables);
}

// 64 terrain chunks of 16 x 16 tiles, each a u16 shape and frame.
void write_u7chunks(const Game_generator& gen) {
	auto        rng = gen.rng_for("u7chunks");
	std::string chunks;
	for (int chunk = 0; chunk < 64; chunk++) {
		for (int tile = 0; tile < 256; tile++) {
			const unsigned shape = static_cast<unsigned>(rng() % 150);
			chunks += u16(shape);
		}
	}
	write_bytes(gen.static_path("u7chunks"), chunks);
}

// The patch folder: shape 200 replaced (by the look of shape 300) and one
// palette of its own.
void write_patch_folder(const Game_generator& gen) {
	make_directory(gen.game_path("patch").c_str(), 0755, false);
	std::vector<std::string> shapes(1024);
	shapes[200] = static_entry(gen, "shapes.vga", 300);
	write_flex_file(gen.game_path("patch/shapes.vga"), shapes);
	std::string pal = static_entry(gen, "palettes.flx", 1);
	write_flex_file(gen.game_path("patch/palettes.flx"), {pal});
}

// A palette file of one palette, the second of palettes.flx.
void write_pal_file(const Game_generator& gen) {
	write_bytes(gen.static_path("demo.pal"), static_entry(gen, "palettes.flx", 2));
}

void write_shape_groups(const Game_generator& gen) {
	write_flex_file(gen.static_path("shapes.vga.grp"), {group_object("Trees", {300, 301, 302, 310}),
	                                                    group_object("Walls", {150, 151, 152})});
}

// A font file of the old layout; the engine's own fonts replace it.
void write_font0000_vga(const Game_generator& gen) {
	write_bytes(gen.static_path("font0000.vga"), read_bytes(gen.static_path("fonts.vga")));
}
