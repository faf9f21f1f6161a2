// The files of the demo game that opening it in the editor needs beyond the
// shapes and palettes: translucency tables, the terrain file, a patch folder
// over the static one (with combos), a palette file, user groups and a
// static font file the file list never shows.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/U7file.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/vgafile.h"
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

	// An object shape whose frame 0 is at most 24 pixels each way.
	int small_object(Vga_file& shapes, std::mt19937& rng) {
		for (;;) {
			const int    shape = 150 + static_cast<int>(rng() % 874);
			Shape_frame* f     = shapes.get_shape(shape, 0);
			if (f && f->is_rle() && f->get_width() <= 24 && f->get_height() <= 24) {
				return shape;
			}
		}
	}

	struct Member {
		int tx, ty, tz, shape, frame;
	};

	// One combos.flx entry: name, hot spot (lowest lift, then the greatest
	// y, then the greatest x, the later member winning a tie), a start
	// that shows the leftmost and topmost pictures, and the members.
	std::string combo_entry(Vga_file& shapes, const std::string& name,
	                        const std::vector<Member>& members) {
		int hot = -1, sx = 3072, sy = 3072;
		for (std::size_t i = 0; i < members.size(); i++) {
			const Member& m = members[i];
			if (hot < 0) {
				hot = 0;
			} else {
				const Member& h = members[static_cast<std::size_t>(hot)];
				if (m.tz < h.tz ||
				    (m.tz == h.tz && (m.ty > h.ty || (m.ty == h.ty && m.tx >= h.tx)))) {
					hot = static_cast<int>(i);
				}
			}
			Shape_frame* f    = shapes.get_shape(m.shape, m.frame);
			const int    left = f ? (f->get_xleft() + 7) / 8 : 0;
			const int    up   = f ? (f->get_yabove() + 7) / 8 : 0;
			sx                = std::min(sx, m.tx - left - (m.tz + 1) / 2 - 1);
			sy                = std::min(sy, m.ty - up - (m.tz + 1) / 2 - 1);
		}
		std::string e = u16(static_cast<unsigned>(name.size())) + u16(0) + name;
		for (int v : {hot, sx, sy, static_cast<int>(members.size())}) {
			e += u16(static_cast<unsigned>(v) & 0xffff);
		}
		for (const Member& m : members) {
			for (int v : {m.tx, m.ty, m.tz, m.shape, m.frame}) {
				e += u16(static_cast<unsigned>(v) & 0xffff);
			}
		}
		return e;
	}

	// The patch combos.flx: named and unnamed combos of small objects.
	void write_combos(const Game_generator& gen) {
		auto                     rng = gen.rng_for("combos.flx");
		Vga_file                 shapes(gen.static_path("shapes.vga").c_str());
		const char* const        names[] = {"Well", "", "fence row", "hut", "", "Camp fire"};
		std::vector<std::string> entries;
		for (const char* name : names) {
			std::vector<Member> members;
			const int           count = 2 + static_cast<int>(rng() % 4);
			for (int i = 0; i < count; i++) {
				members.push_back({1000 + static_cast<int>(rng() % 8),
				                   1000 + static_cast<int>(rng() % 8), static_cast<int>(rng() % 3),
				                   small_object(shapes, rng), 0});
			}
			entries.push_back(combo_entry(shapes, name, members));
		}
		write_flex_file(gen.game_path("patch/combos.flx"), entries);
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

// 64 terrain chunks in the form with a header: 16 x 16 tiles of a u16
// shape and a u8 frame each. The ground is flat tiles of one shape per
// chunk (its frames at random); now and then a small object's picture lies
// over it.
void write_u7chunks(const Game_generator& gen) {
	auto        rng = gen.rng_for("u7chunks");
	Vga_file    shapes(gen.static_path("shapes.vga").c_str());
	std::string chunks("\xff\xff\xff\xffzorl\0\0", 10);
	for (int chunk = 0; chunk < 64; chunk++) {
		const int ground = static_cast<int>(rng() % 150);
		const int frames = std::max(1, shapes.get_num_frames(ground));
		for (int tile = 0; tile < 256; tile++) {
			int shape = ground, frame = static_cast<int>(rng() % static_cast<unsigned>(frames));
			if (rng() % 24 == 0) {
				shape = small_object(shapes, rng);
				frame = 0;
			}
			chunks += u16(static_cast<unsigned>(shape));
			chunks += static_cast<char>(frame);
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
	write_combos(gen);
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
