// A small second game beside the demo game, <out>/fixture: a few
// shapes whose shape information holds every part record and list, and
// the values the editor's widgets cannot show one to one (ready types and
// classes without a combo entry, mountain tops, barge and field types out
// of range, counts equal to the frame count, numbers beyond the spins),
// with gumps of every class, in its static folder and again as its patch.
// The editor's tests open every shape of it
// and expect it written back unchanged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/U7file.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tools/gamegen.h"

namespace {

	constexpr int fixture_shapes = 24;

	// Frame counts that the tests need: 5 frames, a 4-frame animation
	// recycling at its count, an 8-frame shape, 40 frames (reflected ones
	// and frames past the weapon-in-hand table).
	int frames_of(int shape) {
		switch (shape) {
		case 3:
			return 5;
		case 13:
			return 4;
		case 15:
			return 40;
		case 16:
			return 8;
		default:
			return 3;
		}
	}

	std::unique_ptr<Shape> make_shape(int shape) {
		auto shp = std::make_unique<Shape>();
		for (int f = 0; f < frames_of(shape); f++) {
			const int                 w = 4 + (shape + f) % 5, h = 3 + (shape + f) % 4;
			std::vector<std::uint8_t> pix(std::size_t(w * h));
			for (int i = 0; i < w * h; i++) {
				pix[std::size_t(i)] = static_cast<std::uint8_t>((shape * 7 + f * 3 + i) % 250 + 1);
			}
			shp->add_frame(std::make_unique<Shape_frame>(pix.data(), w, h, w - 1, h - 1, true), f);
		}
		shp->set_modified();
		return shp;
	}

	void copy_file(const std::string& from, const std::string& to) {
		IFileDataSource in(from);
		std::string     bytes(in.get_size(), '\0');
		in.read(bytes.data(), bytes.size());
		OFileDataSource out(to);
		out.write(bytes.data(), bytes.size());
		if (!out.good()) {
			throw file_write_exception(to, "tools/gamegen_fixture", __LINE__);
		}
		out.close();
	}

	template <class Record> std::unique_ptr<Record> part() {
		return std::make_unique<Record>(edited_flag);
	}

	void fill_info(int shape, Shape_info& info) {
		const auto mark = [&](std::uint32_t bit) { info.edited_items |= bit; };
		info.set_shape_class(2);
		info.set_3d(1, 1, 0);
		switch (shape) {
		case 1:
		case 2:
		case 3:
		case 4: // ready types without an entry of their own
			info.ready_type = static_cast<std::uint8_t>(shape == 1   ? 7
			                                            : shape == 2 ? 12
			                                            : shape == 3 ? 13
			                                                         : 21);
			info.spell      = shape == 4;
			mark(Shape_info::ready_type_flag);
			break;
		case 5:
		case 6:
		case 7: // classes the class combo shows as its first entry
			info.set_shape_class(shape == 5 ? 1 : shape == 6 ? 10 : 15);
			break;
		case 8:
			info.alt_ready1 = 9;
			info.alt_ready2 = 22;
			mark(Shape_info::altready_type_flag);
			break;
		case 9:
			info.mountain_top = 3;
			mark(Shape_info::mountain_top_flag);
			break;
		case 10: // a mountain top on a class that offers none
			info.mountain_top = 2;
			mark(Shape_info::mountain_top_flag);
			break;
		case 11:
			info.barge_type = 7;
			mark(Shape_info::barge_type_flag);
			break;
		case 12:
			info.field_type = 6;
			mark(Shape_info::field_type_flag);
			break;
		case 13: { // recycling at its frame count, no sound delay
			auto a                 = part<Animation_info>();
			a->type                = 3;
			a->frame_count         = 4;
			a->frame_delay         = 300;
			a->sfx_delay           = 0;
			a->freeze_first_chance = 50;
			a->recycle             = 4;
			info.aniinf            = std::move(a);
			info.tfa[0] |= 4;
			break;
		}
		case 14: { // numbers beyond the spins
			info.body              = part<Body_info>();
			info.body->body_shape  = 15;
			info.body->body_frame  = 200;
			info.explosion         = part<Explosion_info>();
			info.explosion->sprite = 500;
			info.explosion->sfx    = 7;
			info.sfxinf            = part<SFX_info>();
			info.sfxinf->sfx       = 20000;
			info.sfxinf->range     = 0;
			info.sfxinf->chance    = 150;
			info.sfxinf->clock_sfx = 5;
			info.sfxinf->volume    = 5000;
			info.sfxinf->frame     = 2000;
			info.gump_shape        = 3;
			info.gump_font         = 300;
			mark(Shape_info::gump_shape_flag);
			break;
		}
		case 15: { // a 2 x 3 footprint, a weapon held in hand
			info.set_3d(2, 3, 1);
			info.weapon         = part<Weapon_info>();
			info.weapon->damage = 12;
			info.weapon->ammo   = -2;
			info.weapon->sfx    = -1;
			info.weapon->speed  = 2;
			for (int f = 0; f < 32; f++) {
				info.set_weapon_offset(f, f, 31 - f);
			}
			info.npcpaperdoll             = part<Paperdoll_npc>();
			info.npcpaperdoll->body_shape = -5;
			info.npcpaperdoll->is_female  = true;
			break;
		}
		case 16: {
			auto a         = part<Animation_info>();
			a->type        = 0;
			a->frame_count = 4;
			a->frame_delay = 2;
			a->sfx_delay   = -1;
			info.aniinf    = std::move(a);
			break;
		}
		case 17: // combat records
			info.armor              = part<Armor_info>();
			info.armor->protection  = 3;
			info.armor->immunities  = 0xc0;
			info.ammo               = part<Ammo_info>();
			info.ammo->family_shape = 17;
			info.ammo->sprite       = -3;
			info.monstinf           = part<Monster_info>();
			info.monstinf->set_stats(10, 11, 12, 13, 2, 3, 1);
			info.monster_food   = -7;
			info.actor_flags    = 0x80;
			info.on_hit_usecode = 0x600;
			mark(Shape_info::monster_food_flag | Shape_info::actor_flags_flag |
			     Shape_info::on_hit_usecode_flag);
			break;
		case 18: { // every list
			Effective_hp_info hp(-1, -1, 200, edited_flag);
			info.add_effective_hp_info(hp);
			Light_info light;
			light.set_flags(edited_flag);
			light.frame = 1;
			light.light = 12;
			info.add_light_info(light);
			Warmth_info warm;
			warm.set_flags(edited_flag);
			warm.frame  = -1;
			warm.warmth = 3;
			info.add_warmth_info(warm);
			info.add_content_rule(Content_rules(-1, true, edited_flag));
			Frame_flags_info fl;
			fl.set_flags(edited_flag);
			fl.frame = 0, fl.quality = -1, fl.flags = 0x30001;
			info.add_frame_flags(fl);
			info.add_frame_usecode_info(
			        Frame_usecode_info(2, -1, -1, "fixture_usecode", edited_flag));
			Frame_name_info name(0, -1, 0, 1, -1, edited_flag);
			info.add_frame_name_info(name);
			Paperdoll_item doll;
			doll.set_flags(edited_flag);
			doll.world_frame = -1, doll.spot = 3, doll.shape = 4;
			doll.frame = {{1, -1, -1, -1}};
			info.add_paperdoll_info(doll);
			break;
		}
		case 19: // every attribute bit and shape flag
			info.tfa[0] |= 0x1b;
			info.tfa[1] |= 0xf0;
			info.tfa[2] |= 0xc0;
			info.shpdims[0]  = 3;
			info.shpdims[1]  = 5;
			info.occludes    = true;
			info.weight      = 255;
			info.volume      = 255;
			info.shape_flags = 0x3ff;
			mark(0x3ff * Shape_info::usecode_events_flag);
			break;
		case 20: // a real mountain top, barge and field
			info.set_shape_class(14);
			info.mountain_top = 1;
			info.barge_type   = 3;
			info.field_type   = 2;
			mark(Shape_info::mountain_top_flag | Shape_info::barge_type_flag |
			     Shape_info::field_type_flag);
			break;
		case 21:
			info.ready_type = 3;
			info.alt_ready1 = 1;
			info.alt_ready2 = 8;
			mark(Shape_info::ready_type_flag | Shape_info::altready_type_flag);
			break;
		default:
			break;
		}
	}

	// Gumps of every class: 1 a container without a checkmark position,
	// 2 with one whose checkmark (5) is special too, 3 special, 4 an area
	// wider than the spins, 6 a checkmark position alone.
	void fill_gumps() {
		Gump_info& container = Gump_info::get_or_create(1);
		container.has_area = container.container_modified = true;
		container.container_x = 10, container.container_y = 12;
		container.container_w = 40, container.container_h = 30;
		Gump_info& marked = Gump_info::get_or_create(2);
		marked.has_area = marked.container_modified = true;
		marked.container_x = 4, marked.container_y = 4, marked.container_w = 20;
		marked.container_h   = 20;
		marked.has_checkmark = marked.checkmark_modified = true;
		marked.checkmark_x = 3, marked.checkmark_y = 9, marked.checkmark_shape = 5;
		Gump_info& special = Gump_info::get_or_create(3);
		special.is_special = special.special_modified = true;
		Gump_info& wide                               = Gump_info::get_or_create(4);
		wide.has_area = wide.container_modified = true;
		wide.container_x = 2, wide.container_y = 2, wide.container_w = 1500;
		wide.container_h = 1200;
		Gump_info& mark  = Gump_info::get_or_create(5);
		mark.is_special = mark.special_modified = true;
		Gump_info& position                     = Gump_info::get_or_create(6);
		position.has_checkmark = position.checkmark_modified = true;
		position.checkmark_x = 10, position.checkmark_y = 12, position.checkmark_shape = 2;
	}

	class Patch_at {
	public:
		explicit Patch_at(const std::string& folder) { add_system_path("<PATCH>", folder); }
		~Patch_at() { clear_system_path("<PATCH>"); }
		Patch_at(const Patch_at&)            = delete;
		Patch_at& operator=(const Patch_at&) = delete;
	};

} // namespace

void write_fixture_game(const Game_generator& gen) {
	const std::string dir = gen.game_path("fixture/static");
	make_directory(dir.c_str(), 0755, true);
	for (const char* name : {"palettes.flx", "text.flx", "fonts.vga", "faces.vga", "sprites.vga",
	                         "paperdol.vga", "gumps.vga", "xform.tbl"}) {
		copy_file(gen.static_path(name), dir + "/" + name);
	}
	std::vector<std::unique_ptr<Shape>> shapes;
	std::vector<Shape*>                 list;
	for (int s = 0; s < fixture_shapes; s++) {
		shapes.push_back(make_shape(s));
		list.push_back(shapes.back().get());
	}
	const std::string shapes_path = dir + "/shapes.vga";
	write_shape_file(shapes_path.c_str(), list.data(), fixture_shapes, false);

	// The same information as the static data and as a patch over it, so
	// that a save has every record to write back.
	const std::string patch_dir = gen.game_path("fixture/patch");
	make_directory(patch_dir.c_str(), 0755, true);
	for (const std::string& folder : {dir, patch_dir}) {
		Shapes_vga_file info(shapes_path.c_str());
		Monster_info::clear_equip();
		Gump_info::clear_all();
		for (int s = 0; s < fixture_shapes; s++) {
			fill_info(s, info.create_info(s));
		}
		fill_gumps();
		const Patch_at patch(folder);
		info.mark_info_built();
		info.write_info(DEVEL_GAME);
	}
	Monster_info::clear_equip();
	Gump_info::clear_all();
}

// Maps 1 and 3 beside the main map: each a folder with an empty map file.
void write_maps(const Game_generator& gen) {
	for (const char* map : {"map01", "map03"}) {
		const std::string folder = gen.static_path(map);
		make_directory(folder.c_str(), 0755, true);
		const std::string       path = folder + "/u7map";
		const std::vector<char> zeros(144 * 256 * 2, 0);
		OFileDataSource         out(path);
		out.write(zeros.data(), zeros.size());
		if (!out.good()) {
			throw file_write_exception(path, "tools/gamegen_fixture", __LINE__);
		}
		out.close();
	}
}
