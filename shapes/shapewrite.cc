// Saving the shape information of Shapes_vga_file into <PATCH>.
#include "shapes/shapevga.h"

#include "shapes/datafile.h"
#include "shapes/datafunctors.h"

namespace {

	using SI = Shape_info;

	// Appends the writer of the next section of names, counted at once.
	struct Writer_maker {
		std::map<int, SI>&                   map;
		int                                  num_shapes;
		const std::vector<std::string_view>& names;
		Writer_list&                         out;

		template <class Writer> void add() {
			const std::string name(names[out.size()]);
			out.push_back(
			        std::make_unique<Functor_multidata_writer<SI, Writer>>(name, map, num_shapes));
		}
	};

	template <std::uint32_t item_bit, int flag_bit>
	using Flag_writer =
	        Bit_text_writer_functor<item_bit, std::uint16_t, SI, &SI::shape_flags, flag_bit>;

} // namespace

void Shapes_vga_file::save_shape_info_text(Zorel_Game game) {
	Writer_list  w;
	Writer_maker make{info, get_num_shapes(), shape_info_sections(), w};
	make.add<Class_writer_functor<Explosion_info, SI, &SI::explosion, SI::explosion_part>>();
	make.add<Class_writer_functor<SFX_info, SI, &SI::sfxinf, SI::sfx_part>>();
	make.add<Class_writer_functor<Animation_info, SI, &SI::aniinf, SI::animation_part>>();
	make.add<Flag_writer<SI::usecode_events_flag, SI::usecode_events>>();
	make.add<Text_writer_functor<SI::mountain_top_flag, std::uint8_t, SI, &SI::mountain_top>>();
	make.add<Text_writer_functor<SI::monster_food_flag, std::int16_t, SI, &SI::monster_food>>();
	make.add<Bit_field_text_writer_functor<SI::actor_flags_flag, std::uint8_t, SI,
	                                       &SI::actor_flags>>();
	make.add<Vector_writer_functor<Effective_hp_info, SI, &SI::hpinf>>();
	make.add<Flag_writer<SI::lightweight_flag, SI::lightweight>>();
	make.add<Vector_writer_functor<Light_info, SI, &SI::lightinf>>();
	make.add<Vector_writer_functor<Warmth_info, SI, &SI::warminf>>();
	make.add<Flag_writer<SI::quantity_frames_flag, SI::quantity_frames>>();
	make.add<Flag_writer<SI::locked_flag, SI::locked>>();
	make.add<Vector_writer_functor<Content_rules, SI, &SI::cntrules>>();
	make.add<Flag_writer<SI::is_volatile_flag, SI::is_volatile>>();
	make.add<Vector_writer_functor<Frame_name_info, SI, &SI::nameinf>>();
	make.add<Text_pair_writer_functor<SI::altready_type_flag, std::uint8_t, SI, &SI::alt_ready1,
	                                  &SI::alt_ready2>>();
	make.add<Text_writer_functor<SI::barge_type_flag, std::uint8_t, SI, &SI::barge_type>>();
	make.add<Vector_writer_functor<Frame_flags_info, SI, &SI::frflagsinf>>();
	make.add<Flag_writer<SI::jawbone_flag, SI::jawbone>>();
	make.add<Flag_writer<SI::mirror_flag, SI::mirror>>();
	make.add<Flag_writer<SI::on_fire_flag, SI::on_fire>>();
	make.add<Flag_writer<SI::extradimensional_storage_flag, SI::extradimensional_storage>>();
	make.add<Text_writer_functor<SI::field_type_flag, std::int8_t, SI, &SI::field_type>>();
	make.add<Vector_writer_functor<Frame_usecode_info, SI, &SI::frucinf>>();
	make.add<Text_writer_functor<SI::on_hit_usecode_flag, std::int32_t, SI, &SI::on_hit_usecode>>();
	save_text_data_file("shape_info", w, 7, game);
}
