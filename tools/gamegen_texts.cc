// The texts and the text shape data of the synthetic game: text.flx (item
// names, messages, misc names) and shape_info.txt, which is written by the
// editor's own saver from a filled map, so no second copy of its format
// lives here.
#include <cstdint>
#include <string>
#include <vector>

#include "files/utils.h"
#include "shapes/shapevga.h"
#include "tools/gamegen.h"

namespace {

	int pick(std::mt19937& rng, int lo, int hi) {
		return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
	}

	const char* const adjectives[] = {"old",    "rusty", "small", "large", "bright",
	                                  "broken", "red",   "green", "heavy", "fine"};
	const char* const nouns[]      = {"stone",  "barrel", "sword", "lamp",   "chair", "table",
	                                  "bottle", "tree",   "wall",  "shield", "door",  "crate",
	                                  "rug",    "bench",  "torch", "bell",   "pot",   "scroll"};
	const char* const verbs[]      = {"opens", "closes", "breaks", "glows", "falls", "rings"};

	template <std::size_t N> const char* one_of(std::mt19937& rng, const char* const (&words)[N]) {
		return words[rng() % N];
	}

	// Runs the map's saver with <PATCH> pointed at the static folder.
	class Patch_at_static {
	public:
		explicit Patch_at_static(const Game_generator& gen) {
			const std::string path = gen.static_path("x");
			add_system_path("<PATCH>", path.substr(0, path.size() - 2));
		}
		~Patch_at_static() { clear_system_path("<PATCH>"); }
		Patch_at_static(const Patch_at_static&)            = delete;
		Patch_at_static& operator=(const Patch_at_static&) = delete;
	};

	template <class Element> Element edited() {
		Element e;
		e.set_flags(edited_flag);
		return e;
	}

	// Fills the lines of one shape: a realistic share of shapes gets each
	// kind of value, all marked edited.
	void fill_shape(std::mt19937& rng, int shape, Shape_info& info) {
		const auto chance = [&](int percent) { return pick(rng, 0, 99) < percent; };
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
			const int type                   = pick(rng, 0, 4);
			info.aniinf                      = std::make_unique<Animation_info>(edited_flag);
			info.aniinf->type                = type;
			info.aniinf->frame_count         = pick(rng, 2, 8);
			info.aniinf->frame_delay         = type == 1 ? 1 : pick(rng, 1, 4);
			info.aniinf->sfx_delay           = 0;
			info.aniinf->freeze_first_chance = type == 3 ? pick(rng, 10, 90) : 100;
			info.aniinf->recycle             = type == 3 ? pick(rng, 0, 2) : 0;
		}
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

} // namespace

void write_text_flx(const Game_generator& gen) {
	std::mt19937             rng = gen.rng_for("text.flx");
	std::vector<std::string> objects;
	const auto               text = [](const std::string& s) { return s + std::string(1, '\0'); };
	for (int shape = 0; shape < 1024; shape++) {
		// A few shapes have no name at all.
		objects.push_back(pick(rng, 0, 49) == 0 ? ""
		                                        : text(std::string(one_of(rng, adjectives)) + " " +
		                                               one_of(rng, nouns)));
	}
	for (int msg = 0; msg < 256; msg++) {
		objects.push_back(
		        text(std::string("The ") + one_of(rng, nouns) + " " + one_of(rng, verbs) + "."));
	}
	for (int misc = 0; misc < 256; misc++) {
		objects.push_back(pick(rng, 0, 29) == 0 ? ""
		                                        : text(std::string(one_of(rng, nouns)) + " " +
		                                               std::to_string(misc)));
	}
	write_flex_file(gen.static_path("text.flx"), objects);
}

void write_shape_info_txt(const Game_generator& gen) {
	std::mt19937    rng = gen.rng_for("shape_info.txt");
	Shapes_vga_file shapes;
	for (int shape = 0; shape < 1024; shape++) {
		Shape_info info;
		fill_shape(rng, shape, info);
		if (info.edited_items || info.explosion || info.sfxinf || info.aniinf ||
		    !info.hpinf.empty() || !info.lightinf.empty() || !info.warminf.empty() ||
		    !info.cntrules.empty() || !info.nameinf.empty() || !info.frflagsinf.empty() ||
		    !info.frucinf.empty()) {
			shapes.create_info(shape) = std::move(info);
		}
	}
	const Patch_at_static patch(gen);
	shapes.save_shape_info_text(DEVEL_GAME);
}
