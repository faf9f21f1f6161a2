// zorel_datagen <data-folder>: writes the editor's data archives, the
// starter files of a new game and the prompt's icon into <data-folder>,
// the same bytes on every run.
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/shapeinf/bodyinf.h"
#include "shapes/shapeinf/npcdollinf.h"
#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"
#include "tools/datagen.h"
#include "tools/engine_messages.h"
#include "tools/gamegen.h"

namespace {

	std::string read_file(const std::string& path) {
		auto        in = open_input_stream(path.c_str());
		std::string text((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
		return text;
	}

	// An archive of numbered objects; the ones not set stay empty.
	class Archive {
	public:
		void set(std::size_t index, std::string bytes) {
			if (objects.size() <= index) {
				objects.resize(index + 1);
			}
			objects[index] = std::move(bytes);
		}
		void write(const std::string& path) const { write_flex_file(path, objects); }

		std::vector<std::string> objects;
	};

	// The engine messages and their translations, objects 20 to 23.
	void add_engine_messages(Archive& archive) {
		put_engine_messages(archive.objects);
	}

	// The default shape data of a standard game, our own: a few animated
	// lightweight shapes, a body, an NPC paperdoll, a container and its gump,
	// written by the shape information's own writer into a work folder and
	// taken from there as archive objects.
	void add_default_shape_data(Archive& archive, const std::string& dir, bool serpent_isle) {
		const Zorel_Game game = serpent_isle ? SERPENT_ISLE : BLACK_GATE;
		Shapes_vga_file  shapes;
		Gump_info::clear_all();
		for (int shape = 150; shape < 160; ++shape) {
			Shape_info& info         = shapes.create_info(shape);
			info.aniinf              = std::make_unique<Animation_info>(edited_flag);
			info.aniinf->frame_count = 4 + shape % 4;
			info.aniinf->frame_delay = 1 + shape % 3;
			info.set_shape_flag(Shape_info::lightweight, true);
			info.edited_items |= Shape_info::lightweight_flag;
		}
		Shape_info& body = shapes.create_info(400);
		body.set_shape_flag(Shape_info::is_body, true);
		body.edited_items |= Shape_info::is_body_flag;
		body.body                    = std::make_unique<Body_info>(edited_flag);
		body.body->body_shape        = 401;
		body.body->body_frame        = 2;
		Shape_info& npc              = shapes.create_info(402);
		npc.npcpaperdoll             = std::make_unique<Paperdoll_npc>(edited_flag);
		npc.npcpaperdoll->body_shape = 1;
		npc.npcpaperdoll->head_shape = 0;
		npc.npcpaperdoll->arms_shape = 1;
		Shape_info& chest            = shapes.create_info(800);
		chest.gump_shape             = 1;
		chest.gump_font              = -1;
		chest.edited_items |= Shape_info::gump_shape_flag;
		Gump_info& gump  = Gump_info::get_or_create(1);
		gump.has_area    = true;
		gump.container_x = 20, gump.container_y = 20, gump.container_w = 80, gump.container_h = 60;
		gump.container_modified = true;

		const std::string work = dir + "/.shape_data";
		make_directory(work.c_str(), 0755, true);
		add_system_path("<PATCH>", work);
		shapes.mark_info_built();
		shapes.write_info(game);
		clear_system_path("<PATCH>");
		Gump_info::clear_all();
		struct Object {
			const char* name;
			int         black_gate, serpent_isle;
		};
		const Object objects[] = {{"bodies.txt", 5, 2},
		                          {"paperdol_info.txt", 6, 3},
		                          {"shape_info.txt", 7, 4},
		                          {"container.dat", 11, 8},
		                          {"gump_info.txt", 16, 20}};
		for (const Object& o : objects) {
			const std::string path = work + "/" + o.name;
			archive.set(serpent_isle ? o.serpent_isle : o.black_gate,
			            file_exists(path) ? read_file(path) : std::string());
		}
		remove_directory(work.c_str(), true);
	}

	void write_engine_archive(const std::string& dir) {
		Archive archive;
		add_engine_messages(archive);
		// Each is a whole fonts file: a shape archive of fonts in three inks.
		for (const bool serif : {false, true}) {
			std::vector<std::unique_ptr<Shape>> fonts;
			std::vector<Shape*>                 list;
			for (const int ink : {0, 15, 64}) {
				fonts.push_back(make_font_shape(serif, ink));
				list.push_back(fonts.back().get());
			}
			archive.set(serif ? 30 : 29, shape_archive_bytes(list));
		}
		auto bar = make_shortcut_bar_shape();
		archive.set(31, shape_archive_bytes({bar.get()}));
		archive.write(dir + "/zorel.flx");
	}

	void write_black_gate_archive(const std::string& dir) {
		Archive archive;
		auto    body = make_figure_shape(4, 24, 40, 64);
		auto    arms = make_figure_shape(2, 20, 30, 80);
		archive.set(3, shape_archive_bytes({body.get(), arms.get()}));
		auto face = make_figure_shape(3, 40, 44, 96);
		archive.set(4, shape_archive_bytes({face.get()}));
		add_default_shape_data(archive, dir, false);
		archive.write(dir + "/zorel_bg.flx");
	}

	void write_serpent_isle_archive(const std::string& dir) {
		Archive archive;
		add_default_shape_data(archive, dir, true);
		archive.write(dir + "/zorel_si.flx");
	}

	// The starter files of a new game: empty shape files, one grey palette
	// and an empty text archive, so that a new game opens cleanly.
	void write_new_game_files(const std::string& dir) {
		const std::string new_dir = dir + "/zstudio/new";
		make_directory(new_dir.c_str(), 0755, true);
		for (const char* name :
		     {"shapes.vga", "faces.vga", "gumps.vga", "sprites.vga", "fonts.vga", "paperdol.vga"}) {
			write_shape_file((new_dir + "/" + name).c_str(), nullptr, 0, false);
		}
		std::string palette(768, '\0');
		for (int i = 0; i < 256; ++i) {
			palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<char>(i / 4);
		}
		write_flex_file(new_dir + "/palettes.flx", {palette});
		write_flex_file(new_dir + "/text.flx", {});
	}

} // namespace

int main(int argc, char** argv) {
	if (argc != 2 || argv[1][0] == '-') {
		std::cerr << "Usage: zorel_datagen <data-folder>" << std::endl;
		return 2;
	}
	const std::string dir = argv[1];
	make_directory((dir + "/icons").c_str(), 0755, true);
	if (!file_exists(dir + "/icons")) {
		std::cerr << "zorel_datagen: cannot create " << dir << std::endl;
		return 1;
	}
	try {
		write_engine_archive(dir);
		write_black_gate_archive(dir);
		write_serpent_isle_archive(dir);
		write_new_game_files(dir);
		write_warning_icon(dir + "/icons/zorel_warning.png");
	} catch (const zorel_exception& e) {
		std::cerr << "zorel_datagen: " << e.what() << std::endl;
		return 1;
	}
	return 0;
}
