// The shape information of the synthetic game: the twelve .dat files,
// shape_info.txt, bodies.txt, paperdol_info.txt and gump_info.txt, all
// written by the editor's own saver (Shapes_vga_file::write_info) from a
// filled map, so no second copy of any format lives here.
#include <cstdint>
#include <string>
#include <vector>

#include "files/utils.h"
#include "shapes/gumpinf.h"
#include "shapes/shapevga.h"
#include "tools/gamegen.h"

namespace {

	// Fills the information of each shape in shapes.vga, then the gump and shortcut tables, with
	// random values and has the shape file save them. For each shape the text values come first,
	// then the data values, then the fixed showcase values, which replace what the random steps
	// left. Text, data and gumps draw from separate generators, so one more draw in one group does
	// not shift the others. Monster equipment and gump information sit in static tables, which are
	// therefore cleared before the filling and again after the saving. The patch writer starts
	// from its own shape file object and adds entries to one shape.
	int pick(std::mt19937& rng, int lo, int hi) {
		// Both ends are included: pick(rng, 0, 99) is rng() % 100, so 0 to 99. hi must not be
		// below lo, as hi = lo - 1 would divide by zero. The plain remainder gives the same number
		// with every standard library, which uniform_int_distribution does not promise.
		return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
	}

	// These two must match the counts that gamegen_shapes.cc writes, 64 gumps and 96 paperdoll
	// pieces. Larger values here would give references to shapes that those files do not hold.
	constexpr int num_gumps     = 64; // gumps.vga
	constexpr int num_paperdoll = 96; // paperdol.vga

	template <class Element> Element edited() {
		Element e;
		e.set_flags(edited_flag);
		return e;
	}

	// The values of shape_info.txt: a realistic share of shapes gets each
	// kind, all marked edited.
	void fill_text_items(std::mt19937& rng, int shape, Shape_info& info) {
		// chance(4) holds for the draws 0 to 3 out of 0 to 99. Each call uses up a number even
		// when it fails, so adding, removing or moving a call changes the values that follow,
		// those of later shapes included.
		const auto chance = [&](int percent) { return pick(rng, 0, 99) < percent; };
		// Values that are plain fields of Shape_info have no flags of their own, so their edited
		// mark is a bit in edited_items. Records such as Explosion_info carry edited_flag
		// themselves.
		const auto mark   = [&](std::uint32_t bit) { info.edited_items |= bit; };
		if (chance(4)) {
			info.explosion         = std::make_unique<Explosion_info>(edited_flag);
			info.explosion->sprite = pick(rng, 0, 20);
			info.explosion->sfx    = chance(50) ? -1 : pick(rng, 0, 120);
		}
		if (chance(6)) {
			info.sfxinf            = std::make_unique<SFX_info>(edited_flag);
			info.sfxinf->sfx       = pick(rng, 0, 120);
			info.sfxinf->random    = chance(30);
			info.sfxinf->range     = pick(rng, 1, 3);
			info.sfxinf->chance    = pick(rng, 10, 100);
			info.sfxinf->clock_sfx = -1;
			info.sfxinf->volume    = 100;
			info.sfxinf->frame     = -1;
		}
		if (chance(8)) {
			// Drawn first because the fields below depend on it: type 1 has the fixed delay 1, and
			// only type 3 gets a freeze chance below 100 or a recycle value above 0.
			const int type                   = pick(rng, 0, 4);
			info.aniinf                      = std::make_unique<Animation_info>(edited_flag);
			info.aniinf->type                = type;
			info.aniinf->frame_count         = pick(rng, 2, 8);
			info.aniinf->frame_delay         = type == 1 ? 1 : pick(rng, 1, 4);
			info.aniinf->sfx_delay           = 0;
			info.aniinf->freeze_first_chance = type == 3 ? pick(rng, 10, 90) : 100;
			info.aniinf->recycle             = type == 3 ? pick(rng, 0, 2) : 0;
		}
		// In each row, flag is the number for set_shape_flag and item the bit for edited_items.
		// Both must belong to the same property, or one property would be set and another marked.
		const struct {
			int           percent, flag;
			std::uint32_t item;
		} flags[] = {{5, Shape_info::usecode_events, Shape_info::usecode_events_flag},
		             {4, Shape_info::lightweight, Shape_info::lightweight_flag},
		             {4, Shape_info::quantity_frames, Shape_info::quantity_frames_flag},
		             {2, Shape_info::locked, Shape_info::locked_flag},
		             {2, Shape_info::is_volatile, Shape_info::is_volatile_flag},
		             {1, Shape_info::jawbone, Shape_info::jawbone_flag},
		             {1, Shape_info::mirror, Shape_info::mirror_flag},
		             {2, Shape_info::on_fire, Shape_info::on_fire_flag},
		             {1, Shape_info::extradimensional_storage,
		              Shape_info::extradimensional_storage_flag}};
		for (const auto& f : flags) {
			if (chance(f.percent)) {
				// About 15 in 100 of the chosen flags are set to false and still marked edited, so
				// the data holds explicit "off" values as well as "on".
				info.set_shape_flag(f.flag, chance(85));
				mark(f.item);
			}
		}
		if (chance(3)) {
			info.mountain_top = static_cast<std::uint8_t>(pick(rng, 1, 2));
			mark(Shape_info::mountain_top_flag);
		}
		if (chance(4)) {
			info.monster_food = static_cast<std::int16_t>(pick(rng, -1, 30));
			mark(Shape_info::monster_food_flag);
		}
		if (chance(3)) {
			// The mask clears bits 2, 3 and 4 (0x1c = 4 + 8 + 16): a draw of 255 gives 227, a draw
			// of 4 gives 0. fill_data_items sets bit 2 again for some monsters.
			info.actor_flags = static_cast<std::uint8_t>(pick(rng, 1, 255) & ~0x1c);
			mark(Shape_info::actor_flags_flag);
		}
		if (chance(3)) {
			info.alt_ready1 = static_cast<std::uint8_t>(pick(rng, 0, 22));
			info.alt_ready2 = chance(50) ? 255 : static_cast<std::uint8_t>(pick(rng, 0, 22));
			mark(Shape_info::altready_type_flag);
		}
		if (chance(2)) {
			info.barge_type = static_cast<std::uint8_t>(pick(rng, 1, 5));
			mark(Shape_info::barge_type_flag);
		}
		if (chance(3)) {
			info.field_type = static_cast<std::int8_t>(pick(rng, 0, 4));
			mark(Shape_info::field_type_flag);
		}
		if (chance(2)) {
			// The number follows from the shape without a draw: shape 256 gets 0x700 here and
			// 0xa00 - 0x100 = 0x900 for its frame usecode further down.
			info.on_hit_usecode = 0x600 + shape;
			mark(Shape_info::on_hit_usecode_flag);
		}
		if (chance(6)) {
			auto hp  = edited<Effective_hp_info>();
			hp.frame = -1, hp.quality = -1, hp.hps = static_cast<std::uint8_t>(pick(rng, 5, 60));
			info.add_effective_hp_info(hp);
		}
		if (chance(5)) {
			auto light  = edited<Light_info>();
			light.frame = static_cast<std::int16_t>(chance(50) ? -1 : pick(rng, 0, 7));
			light.light = static_cast<std::uint8_t>(pick(rng, 1, 31));
			info.add_light_info(light);
		}
		if (chance(3)) {
			auto warm   = edited<Warmth_info>();
			warm.frame  = -1;
			warm.warmth = static_cast<std::uint8_t>(pick(rng, 1, 10));
			info.add_warmth_info(warm);
		}
		if (chance(3)) {
			auto rule   = edited<Content_rules>();
			rule.shape  = pick(rng, 0, 1023);
			rule.accept = chance(30);
			info.add_content_rule(rule);
		}
		if (chance(5)) {
			// One to three entries for consecutive frames from 0, so no frame occurs twice. n is
			// drawn once, before the first round.
			for (int frame = 0, n = pick(rng, 1, 3); frame < n; frame++) {
				auto name  = edited<Frame_name_info>();
				name.frame = static_cast<std::int16_t>(frame), name.quality = -1;
				name.type  = 0;
				name.msgid = pick(rng, 0, 255);
				info.add_frame_name_info(name);
			}
		}
		if (chance(3)) {
			auto powers  = edited<Frame_flags_info>();
			powers.frame = -1, powers.quality = -1;
			powers.flags = static_cast<std::uint32_t>(pick(rng, 1, 0xffff));
			info.add_frame_flags(powers);
		}
		if (chance(2)) {
			auto uc  = edited<Frame_usecode_info>();
			uc.frame = static_cast<std::int16_t>(pick(rng, 0, 3)), uc.quality = -1;
			uc.usecode = 0x800 + shape;
			info.add_frame_usecode_info(uc);
		}
	}

	// The values of the binary files and of bodies.txt and paperdol_info.txt.
	void fill_data_items(std::mt19937& rng, int shape, Shape_info& info) {
		const auto chance = [&](int percent) { return pick(rng, 0, 99) < percent; };
		// The floor tiles, shapes 0 to 149, get fixed values and return before the first draw, so
		// the data generator starts to move at shape 150.
		if (shape < 150) {
			info.set_shape_class(0);
			info.set_3d(1, 1, 0);
			return;
		}
		const int cls = pick(rng, 1, 14);
		info.set_shape_class(cls);
		info.set_3d(pick(rng, 1, 4), pick(rng, 1, 4), pick(rng, 0, 5));
		info.tfa[0]     = static_cast<std::uint8_t>(info.tfa[0] | (chance(20) ? 8 : 0));
		info.weight     = static_cast<std::uint8_t>(pick(rng, 0, 120));
		info.volume     = static_cast<std::uint8_t>(pick(rng, 0, 60));
		// Each byte packs a value of 0 to 7 into bits 1 to 3 and a yes or no into bit 0. The shift
		// binds tighter than the |, so 5 with the bit set gives 5 << 1 | 1 = 11.
		info.shpdims[0] = static_cast<std::uint8_t>(pick(rng, 0, 7) << 1 | (chance(30) ? 1 : 0));
		info.shpdims[1] = static_cast<std::uint8_t>(pick(rng, 0, 7) << 1 | (chance(30) ? 1 : 0));
		info.occludes   = chance(8);
		if (chance(12)) {
			info.ready_type = static_cast<std::uint8_t>(pick(rng, 0, 22));
			info.spell      = chance(10);
			// The bit is added with |= because fill_text_items has already put its own marks into
			// edited_items for this shape.
			info.edited_items |= Shape_info::ready_type_flag;
		}
		if (chance(6)) { // weapons, with where they sit in the hand
			info.weapon         = std::make_unique<Weapon_info>(edited_flag);
			info.weapon->damage = static_cast<std::uint8_t>(pick(rng, 1, 40));
			info.weapon->range  = static_cast<std::uint8_t>(pick(rng, 1, 20));
			info.weapon->uses   = static_cast<std::uint8_t>(pick(rng, 0, 3));
			info.weapon->sfx    = static_cast<std::int16_t>(pick(rng, -1, 100));
			info.weapon->hitsfx = -1;
			// All 32 frames get an offset, whatever number of frames the shape itself has.
			for (int frame = 0; frame < 32; frame++) {
				info.set_weapon_offset(frame, pick(rng, 0, 63), pick(rng, 0, 63));
			}
		}
		if (chance(5)) {
			info.armor             = std::make_unique<Armor_info>(edited_flag);
			info.armor->protection = static_cast<std::uint8_t>(pick(rng, 1, 12));
			info.armor->immunities = static_cast<std::uint8_t>(chance(20) ? pick(rng, 1, 255) : 0);
		}
		if (chance(3)) {
			info.ammo               = std::make_unique<Ammo_info>(edited_flag);
			// References to other shapes are drawn from 150 to 1023, here and for the equipment
			// and bodies below, so they do not land on a floor tile.
			info.ammo->family_shape = pick(rng, 150, 1023);
			info.ammo->sprite       = -1;
			info.ammo->damage       = static_cast<std::uint8_t>(pick(rng, 1, 20));
			info.ammo->drop_type    = static_cast<std::uint8_t>(pick(rng, 0, 2));
		}
		if (chance(6)) { // monsters with equipment, no old abilities
			info.monstinf = std::make_unique<Monster_info>(edited_flag);
			info.monstinf->set_stats(pick(rng, 5, 40), pick(rng, 5, 40), pick(rng, 5, 30),
			                         pick(rng, 5, 40), pick(rng, 0, 10), pick(rng, 0, 10),
			                         pick(rng, 1, 3));
			info.monstinf->set_edited(true);
			info.monstinf->alignment = static_cast<std::uint8_t>(pick(rng, 0, 3));
			info.monstinf->sfx       = static_cast<std::int16_t>(pick(rng, -1, 100));
			Equip_record rec;
			// Only the first n elements of the record are filled; the others keep the defaults of
			// Equip_record.
			for (int i = 0, n = pick(rng, 1, 4); i < n; i++) {
				rec.elements[i] = {static_cast<std::uint16_t>(pick(rng, 150, 1023)),
				                   static_cast<std::uint8_t>(pick(rng, 10, 100)),
				                   static_cast<std::uint8_t>(pick(rng, 1, 5))};
			}
			Monster_info::add_equip(rec);
			// The count is taken after the record was added, so the offset counts from 1 and the
			// first monster gets 1, given the empty table that write_shape_info starts with. The
			// cast keeps eight bits, enough for 255 records; 6 in 100 of the 874 objects makes
			// about 52.
			info.monstinf->equip_offset = static_cast<std::uint8_t>(Monster_info::get_equip_cnt());
			// actor_flags may already hold a value from fill_text_items, so bit 2 is added to it:
			// 227 becomes 231. The field is marked edited for every monster, also when the bit is
			// not set.
			info.actor_flags = static_cast<std::uint8_t>(info.actor_flags | (chance(30) ? 4 : 0));
			info.edited_items |= Shape_info::actor_flags_flag;
		}
		if (chance(5)) { // containers on gumps of gumps.vga
			info.gump_shape = static_cast<std::int16_t>(pick(rng, 0, num_gumps - 1));
			info.gump_font  = static_cast<std::int16_t>(chance(50) ? -1 : pick(rng, 0, 9));
			info.edited_items |= Shape_info::gump_shape_flag;
		}
		if (chance(3)) {
			// is_body is missing from the flag table in fill_text_items because it is set here,
			// together with the Body_info that belongs to it.
			info.set_shape_flag(Shape_info::is_body, true);
			info.edited_items |= Shape_info::is_body_flag;
			info.body             = std::make_unique<Body_info>(edited_flag);
			info.body->body_shape = pick(rng, 150, 1023);
			info.body->body_frame = pick(rng, 0, 7);
		}
		if (chance(4)) { // paperdolls on paperdol.vga
			// npc is a reference to the owning pointer inside info, so the assignment stores the
			// new record there and replaces an earlier one.
			auto& npc             = info.npcpaperdoll;
			npc                   = std::make_unique<Paperdoll_npc>(edited_flag);
			npc->is_female        = chance(50);
			npc->body_shape       = static_cast<std::int16_t>(pick(rng, 0, num_paperdoll - 1));
			npc->head_shape       = static_cast<std::int16_t>(pick(rng, 0, num_paperdoll - 1));
			npc->arms_shape       = static_cast<std::int16_t>(pick(rng, 0, num_paperdoll - 1));
			npc->head_frame_helm  = static_cast<std::int16_t>(pick(rng, 0, 3));
			npc->arms_frame_2h    = 1;
			npc->arms_frame_staff = 2;
		}
		if (chance(6)) {
			Paperdoll_item item;
			item.set_flags(edited_flag);
			item.world_frame = -1;
			item.spot        = static_cast<std::int16_t>(pick(rng, 0, 17));
			// Only spots 0 and 3 get a type from 0 to 3. For the other spots the type is 0 and no
			// number is drawn.
			item.type = static_cast<std::int16_t>(item.spot == 0 || item.spot == 3 ? pick(rng, 0, 3)
			                                                                       : 0);
			item.shape = static_cast<std::int16_t>(pick(rng, 0, num_paperdoll - 1));
			item.frame = {{static_cast<std::int16_t>(pick(rng, 0, 5)), -1, -1, -1}};
			info.add_paperdoll_info(item);
		}
	}

	// Every kind of gump information: container areas and check marks on
	// most gumps, special gumps, snap zones, dynamic elements, names and
	// the shortcut bar.
	void fill_gumps(std::mt19937& rng) {
		const auto chance = [&](int percent) { return pick(rng, 0, 99) < percent; };
		for (int gump = 0; gump < num_gumps; gump++) {
			// g refers to the entry in the shared table, so the changes below stay after the loop.
			// Each kind of value has its own modified mark, set in the same branch that fills it.
			Gump_info& g = Gump_info::get_or_create(gump);
			if (chance(60)) {
				g.has_area    = true;
				g.container_x = pick(rng, 10, 40), g.container_y = pick(rng, 10, 40);
				g.container_w = pick(rng, 40, 120), g.container_h = pick(rng, 30, 100);
				g.container_extra    = chance(10) ? pick(rng, 1, 9) : 0;
				g.container_modified = true;
			}
			if (chance(40)) {
				g.has_checkmark = true;
				g.checkmark_x = pick(rng, 0, 40), g.checkmark_y = pick(rng, 0, 40);
				// Starts at 1, so gump 0 is not used as a check mark.
				g.checkmark_shape    = pick(rng, 1, num_gumps - 1);
				g.checkmark_modified = true;
			}
			if (chance(10)) {
				g.is_special = g.special_modified = true;
			}
			if (chance(10)) {
				// A braced list is evaluated from left to right, so the three draws are taken in
				// the order written.
				g.snap_zones.push_back({"slot" + std::to_string(gump), 4, 4, pick(rng, 8, 32),
				                        pick(rng, 8, 32), 2, 2, pick(rng, 0, 9), "item"});
				g.snap_zones_modified = true;
			}
			if (chance(8)) {
				Gump_dynamic_button b;
				for (int& v : b.values) {
					v = pick(rng, 0, 99);
				}
				g.dynamic_buttons.push_back(b);
				g.dynamic_buttons_modified = true;
			}
			// A text and a shape are added as a pair, and their values are drawn in turn:
			// t.values[0], s.values[0], t.values[1] and so on.
			if (chance(8)) {
				Gump_dynamic_text  t;
				Gump_dynamic_shape s;
				for (int i = 0; i < 6; i++) {
					t.values[i] = pick(rng, 0, 99);
					s.values[i] = pick(rng, 0, 99);
				}
				g.dynamic_texts.push_back(t);
				g.dynamic_shapes.push_back(s);
				g.dynamic_texts_modified = g.dynamic_shapes_modified = true;
			}
			if (chance(5)) {
				Gump_dynamic_slider sl;
				for (int& v : sl.values) {
					v = pick(rng, 0, 99);
				}
				g.dynamic_sliders.push_back(sl);
				g.dynamic_sliders_modified = true;
			}
			if (chance(30)) {
				g.name          = "gump " + std::to_string(gump);
				g.name_modified = true;
			}
		}
		for (int id = 0; id < 8; id++) {
			// Each id holds a pair of icon variants, of which only the first is filled here.
			Shortcutbar_icon_variant& v = Shortcutbar_icon_info::get_all()[id].first;
			v.value1 = pick(rng, 0, 63), v.value2 = pick(rng, 0, 9);
			v.present = v.from_patch    = true;
			Shortcutbar_action_entry& a = Shortcutbar_action_entry::get_all()[id];
			a.text1                     = "action" + std::to_string(id);
			a.flag1                     = chance(50);
			a.present = a.from_patch = true;
		}
	}

	// Runs the saver with <PATCH> pointed at the static folder.
	class Patch_at_static {
	public:
		// The path is set for as long as the object lives. The destructor removes it also when the
		// saver throws, so <PATCH> does not stay on the static folder.
		explicit Patch_at_static(const std::string& folder) { add_system_path("<PATCH>", folder); }
		~Patch_at_static() { clear_system_path("<PATCH>"); }
		// Copying is barred because the destructor of a copy would clear the path while the first
		// object still needs it.
		Patch_at_static(const Patch_at_static&)            = delete;
		Patch_at_static& operator=(const Patch_at_static&) = delete;
	};

	// The shape with entries on every list page of the shape window: these
	// in the static data, more and deletions of some in the patch folder.
	constexpr int list_showcase = 176;

	void add_list_showcase(Shape_info& info) {
		// The random steps have already run for this shape, so the lists are emptied first and
		// hold just the entries added here. Its other values, such as a weapon or armor, stay
		// random.
		info.clear_effective_hp_info(), info.clear_light_info(), info.clear_warmth_info(),
		        info.clear_paperdoll_info();
		info.clear_content_rules(), info.clear_frame_flags(), info.clear_frame_usecode_info();
		info.clear_frame_name_info();
		info.add_effective_hp_info(Effective_hp_info(0, -1, 12, edited_flag));
		info.add_effective_hp_info(Effective_hp_info(1, -1, 200, edited_flag));
		info.add_light_info(Light_info(1, 5, edited_flag));
		info.add_light_info(Light_info(-1, 2, edited_flag));
		info.add_warmth_info(Warmth_info(-1, 3, edited_flag));
		Paperdoll_item cloak(edited_flag);
		cloak.world_frame = -1, cloak.spot = 3, cloak.type = 1, cloak.shape = 10;
		info.add_paperdoll_info(cloak);
		Paperdoll_item ring(edited_flag);
		ring.world_frame = 0, ring.spot = 1, ring.shape = 11, ring.frame = {{1, -1, -1, -1}};
		info.add_paperdoll_info(ring);
		info.add_content_rule(Content_rules(500, true, edited_flag));
		info.add_content_rule(Content_rules(-1, false, edited_flag));
		info.add_frame_flags(Frame_flags_info(0, -1, 0x5, edited_flag));
		// The two entries show both ways to give the usecode: by number with no name, and by name
		// with -1 as the number.
		info.add_frame_usecode_info(Frame_usecode_info(1, -1, 0x900, nullptr, edited_flag));
		info.add_frame_usecode_info(Frame_usecode_info(2, -1, -1, "demo_use", edited_flag));
		info.add_frame_name_info(Frame_name_info(0, -1, 0, 30, -1, edited_flag));
		info.add_frame_name_info(Frame_name_info(1, -1, 1, 31, -255, edited_flag));
		info.add_frame_name_info(Frame_name_info(2, -1, 3, 32, 33, edited_flag));
	}

	// The list showcase's patch: an entry more on every page, and static
	// entries deleted on four pages.
	void add_list_showcase_patch(Shape_info& info) {
		// Each entry with these flags repeats the key of one from add_list_showcase: frame 1 for
		// the light, frame 0 and spot 1 for the ring, shape 500 for the content rule, frame 2 and
		// quality -1 for the name. When a key changes there, it must change here too, or the
		// deletion no longer names an existing entry.
		constexpr unsigned deleted = in_static_flag | invalid_flag;
		info.add_effective_hp_info(Effective_hp_info(2, -1, 7, edited_flag));
		info.add_light_info(Light_info(3, 9, edited_flag));
		info.add_light_info(Light_info(1, 0, deleted));
		info.add_warmth_info(Warmth_info(2, 4, edited_flag));
		Paperdoll_item belt(edited_flag);
		belt.world_frame = 1, belt.spot = 0, belt.type = 1, belt.shape = 12;
		info.add_paperdoll_info(belt);
		Paperdoll_item ring(deleted);
		ring.world_frame = 0, ring.spot = 1;
		info.add_paperdoll_info(ring);
		info.add_content_rule(Content_rules(600, true, edited_flag));
		info.add_content_rule(Content_rules(500, true, deleted));
		info.add_frame_flags(Frame_flags_info(1, -1, 0x2, edited_flag));
		info.add_frame_usecode_info(Frame_usecode_info(3, -1, 0x901, nullptr, edited_flag));
		info.add_frame_name_info(Frame_name_info(3, -1, 0, 34, -1, edited_flag));
		info.add_frame_name_info(Frame_name_info(2, -1, -1, -1, -1, deleted));
	}

	// Fixed shapes the browsers show in every form: 160 to 164 animated
	// with a record of each type, 165 animated without a record, 166 with a
	// frame delay of 0, 167 and 168 translucent, 170 to 174 with a frame
	// name of each type.
	void add_browser_showcase(int shape, Shape_info& info) {
		// make_object draws the same range, 160 to 166, with 8 to 16 frames. Change the two ranges
		// together, or a shape marked animated may have a single frame.
		if (shape >= 160 && shape <= 166) {
			info.tfa[0] = static_cast<std::uint8_t>(info.tfa[0] | 4);
			// Drops the record that fill_text_items may have made by chance; without this, 165
			// could end up with one.
			info.aniinf.reset();
			if (shape != 165) {
				info.aniinf                      = std::make_unique<Animation_info>(edited_flag);
				// 160 to 164 give the types 0 to 4. 166 is set to 0 by hand, since 166 - 160 = 6
				// lies beyond them.
				info.aniinf->type                = shape == 166 ? 0 : shape - 160;
				info.aniinf->frame_count         = -1;
				info.aniinf->frame_delay         = shape == 166 ? 0 : 2;
				info.aniinf->freeze_first_chance = shape == 163 ? 40 : 100;
				info.aniinf->recycle             = shape == 163 ? 1 : 0;
			}
		} else if (shape == 167 || shape == 168) {
			info.tfa[2] = static_cast<std::uint8_t>(info.tfa[2] | 128);
		} else if (shape == list_showcase) {
			add_list_showcase(info);
		} else if (shape >= 170 && shape <= 174) {
			// The random names may already include frame 0, so they are removed before the one
			// fixed name is added.
			info.clear_frame_name_info();
			auto name     = edited<Frame_name_info>();
			name.frame    = 0;
			name.quality  = -1;
			name.type     = static_cast<std::int16_t>(shape - 170);
			name.msgid    = 10 + shape - 170;
			// The second message differs by type: -255 for shape 171, 20 for shape 172 and -1 for
			// the other three. msgid runs from 10 for shape 170 to 14 for shape 174.
			name.othermsg = shape == 171 ? -255 : shape == 172 ? 20 : -1;
			info.add_frame_name_info(name);
		}
	}

} // namespace

void write_shape_info(const Game_generator& gen) {
	std::mt19937    text_rng = gen.rng_for("shape_info.txt");
	std::mt19937    data_rng = gen.rng_for("shape data");
	std::mt19937    gump_rng = gen.rng_for("gump_info.txt");
	// shapes.vga must already be in the static folder, because its number of shapes sets the
	// length of the loop below.
	Shapes_vga_file shapes(gen.static_path("shapes.vga").c_str());
	Monster_info::clear_equip();
	Gump_info::clear_all();
	for (int shape = 0; shape < shapes.get_num_shapes(); shape++) {
		Shape_info& info = shapes.create_info(shape);
		// The text step must stay ahead of the data step: it assigns actor_flags outright, while
		// the data step adds a bit to it. The other way round, the assignment could wipe the bit
		// of a monster.
		fill_text_items(text_rng, shape, info);
		fill_data_items(data_rng, shape, info);
		add_browser_showcase(shape, info);
	}
	fill_gumps(gump_rng);
	// static_path is asked for a one-letter name so that cutting two characters, the separator and
	// the "x", leaves the folder: "demo/static/x" becomes "demo/static". A longer name would need
	// a longer cut.
	const std::string     path = gen.static_path("x");
	// The object needs a name. An unnamed one would be destroyed at the end of its own statement,
	// and the path would be gone before write_info runs.
	const Patch_at_static patch(path.substr(0, path.size() - 2));
	shapes.mark_info_built();
	shapes.write_info(DEVEL_GAME);
	Monster_info::clear_equip();
	Gump_info::clear_all();
}

void write_patch_shape_info(const Game_generator& gen) {
	const std::string patch = gen.game_path("patch");
	// The folder is made first, so that it exists when the savers below write into it.
	make_directory(patch.c_str(), 0755, true);
	Shapes_vga_file shapes(gen.static_path("shapes.vga").c_str());
	// This object has none of the values that write_shape_info filled in, so the patch gets the
	// entries of shape 176 without the random static data.
	add_list_showcase_patch(shapes.create_info(list_showcase));
	add_system_path("<PATCH>", patch);
	// Two text savers take the place of write_info here, because the patch entries are list
	// entries of shape_info.txt and paperdol_info.txt. <PATCH> has to stay set until both have
	// run.
	shapes.save_shape_info_text(DEVEL_GAME);
	shapes.save_paperdoll_info_text(DEVEL_GAME);
	clear_system_path("<PATCH>");
}
