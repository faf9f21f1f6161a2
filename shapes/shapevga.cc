#include "shapes/shapevga.h"

#include <string_view>
#include <vector>

#include "shapes/datafile.h"
#include "shapes/datafunctors.h"

Shapes_vga_file::Shapes_vga_file(const char* name, int drag_type, const char* patch_name)
    : Vga_file(name, drag_type, patch_name) {}

Shapes_vga_file::~Shapes_vga_file() = default;

namespace {

	using SI = Shape_info;

	template <class Data, class Patch = Null_functor>
	std::unique_ptr<Base_reader> reader(std::map<int, SI>& map) {
		return std::make_unique<Functor_multidata_reader<SI, Data, Patch, ID_reader_functor>>(map);
	}

	template <std::uint32_t item_bit, int flag_bit>
	std::unique_ptr<Base_reader> flag_reader(std::map<int, SI>& map) {
		return reader<Bit_text_reader_functor<std::uint16_t, SI, &SI::shape_flags, flag_bit>,
		              Patch_flags_functor<item_bit, SI>>(map);
	}

	template <std::uint32_t item_bit, class T, T SI::*member>
	std::unique_ptr<Base_reader> value_reader(std::map<int, SI>& map) {
		return reader<Text_reader_functor<T, SI, member>, Patch_flags_functor<item_bit, SI>>(map);
	}

} // namespace

const std::vector<std::string_view>& Shapes_vga_file::shape_info_sections() {
	static const std::vector<std::string_view> names = {"explosions",
	                                                    "shape_sfx",
	                                                    "animation",
	                                                    "usecode_events",
	                                                    "mountain_tops",
	                                                    "monster_food",
	                                                    "actor_flags",
	                                                    "effective_hps",
	                                                    "lightweight_object",
	                                                    "light_data",
	                                                    "warmth_data",
	                                                    "quantity_frames",
	                                                    "locked_containers",
	                                                    "content_rules",
	                                                    "volatile_explosive",
	                                                    "framenames",
	                                                    "altready",
	                                                    "barge_type",
	                                                    "frame_powers",
	                                                    "is_jawbone",
	                                                    "is_mirror",
	                                                    "on_fire",
	                                                    "extradimensional_storage",
	                                                    "field_type",
	                                                    "frame_usecode",
	                                                    "on_hit_usecode"};
	return names;
}

void Shapes_vga_file::load_shape_info_text(bool editing, Zorel_Game game) {
	Reader_list r;
	r.push_back(
	        reader<Class_reader_functor<Explosion_info, SI, &SI::explosion, SI::explosion_part>>(
	                info));
	r.push_back(reader<Class_reader_functor<SFX_info, SI, &SI::sfxinf, SI::sfx_part>>(info));
	r.push_back(reader<Class_reader_functor<Animation_info, SI, &SI::aniinf, SI::animation_part>>(
	        info));
	r.push_back(flag_reader<SI::usecode_events_flag, SI::usecode_events>(info));
	r.push_back(value_reader<SI::mountain_top_flag, std::uint8_t, &SI::mountain_top>(info));
	r.push_back(value_reader<SI::monster_food_flag, std::int16_t, &SI::monster_food>(info));
	r.push_back(reader<Bit_field_text_reader_functor<std::uint8_t, SI, &SI::actor_flags>,
	                   Actor_flags_functor>(info));
	r.push_back(
	        reader<Vector_reader_functor<Effective_hp_info, SI, &SI::add_effective_hp_info>>(info));
	r.push_back(flag_reader<SI::lightweight_flag, SI::lightweight>(info));
	r.push_back(reader<Vector_reader_functor<Light_info, SI, &SI::add_light_info>>(info));
	r.push_back(reader<Vector_reader_functor<Warmth_info, SI, &SI::add_warmth_info>>(info));
	r.push_back(flag_reader<SI::quantity_frames_flag, SI::quantity_frames>(info));
	r.push_back(flag_reader<SI::locked_flag, SI::locked>(info));
	r.push_back(reader<Vector_reader_functor<Content_rules, SI, &SI::add_content_rule>>(info));
	r.push_back(flag_reader<SI::is_volatile_flag, SI::is_volatile>(info));
	r.push_back(reader<Vector_reader_functor<Frame_name_info, SI, &SI::add_frame_name_info>>(info));
	r.push_back(reader<Text_pair_reader_functor<std::uint8_t, SI, &SI::alt_ready1, &SI::alt_ready2>,
	                   Patch_flags_functor<SI::altready_type_flag, SI>>(info));
	r.push_back(value_reader<SI::barge_type_flag, std::uint8_t, &SI::barge_type>(info));
	r.push_back(reader<Vector_reader_functor<Frame_flags_info, SI, &SI::add_frame_flags>>(info));
	r.push_back(flag_reader<SI::jawbone_flag, SI::jawbone>(info));
	r.push_back(flag_reader<SI::mirror_flag, SI::mirror>(info));
	r.push_back(flag_reader<SI::on_fire_flag, SI::on_fire>(info));
	r.push_back(flag_reader<SI::extradimensional_storage_flag, SI::extradimensional_storage>(info));
	r.push_back(value_reader<SI::field_type_flag, std::int8_t, &SI::field_type>(info));
	r.push_back(reader<Vector_reader_functor<Frame_usecode_info, SI, &SI::add_frame_usecode_info>>(
	        info));
	r.push_back(value_reader<SI::on_hit_usecode_flag, std::int32_t, &SI::on_hit_usecode>(info));
	load_text_data_file("shape_info", r, shape_info_sections(), editing, game,
	                    game == BLACK_GATE ? 7 : 4);
}
