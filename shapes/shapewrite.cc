// Saving the shape information of Shapes_vga_file into <PATCH>.
#include "shapes/shapevga.h"

#include <cassert>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/datafile.h"
#include "shapes/datafunctors.h"
#include "shapes/gumpinf.h"

namespace {

	using SI = Shape_info;

	// Appends the writer of the next section of names, counted at once.
	struct Writer_maker {
		// All but the count are references, so the map, the names and the output list must outlive
		// the maker. The output list must start empty, since its size is used as the position of
		// the next name.
		std::map<int, SI>&                   map;
		int                                  num_shapes;
		const std::vector<std::string_view>& names;
		Writer_list&                         out;

		// The first call takes names[0], the tenth names[9]. An add call out of order would
		// therefore save its data under another section's name, and one call more than there are
		// names would read past their end.
		template <class Writer> void add() {
			const std::string name(names[out.size()]);
			out.push_back(
			        std::make_unique<Functor_multidata_writer<SI, Writer>>(name, map, num_shapes));
		}
	};

	// Takes the same item and flag bits as flag_reader in the reading code, so that a flag is
	// saved under the item it was loaded with.
	template <std::uint32_t item_bit, int flag_bit>
	using Flag_writer =
	        Bit_text_writer_functor<item_bit, std::uint16_t, SI, &SI::shape_flags, flag_bit>;

} // namespace

void Shapes_vga_file::save_shape_info_text(Zorel_Game game) {
	Writer_list  w;
	// The calls below follow shape_info_sections one by one, and no name is given in them. The
	// types and item bits must also agree with the readers in load_shape_info_text.
	Writer_maker make{info, get_num_shapes(), shape_info_sections(), w};
	make.add<Class_writer_functor<Explosion_info, SI, &SI::explosion, SI::explosion_part>>();
	make.add<Class_writer_functor<SFX_info, SI, &SI::sfxinf, SI::sfx_part>>();
	make.add<Class_writer_functor<Animation_info, SI, &SI::aniinf, SI::animation_part>>();
	make.add<Flag_writer<SI::usecode_events_flag, SI::usecode_events>>();
	make.add<Text_writer_functor<SI::mountain_top_flag, std::uint8_t, SI, &SI::mountain_top>>();
	make.add<Text_writer_functor<SI::monster_food_flag, std::int16_t, SI, &SI::monster_food>>();
	make.add<Bit_field_text_writer_functor<SI::actor_flags_flag, std::uint8_t, SI,
	                                       &SI::actor_flags>>();
	// Lists are written straight from their member, though they are filled through an add method
	// when read.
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

namespace {

	// One whole file into <PATCH>, committed at once; a failed commit keeps
	// the old copy and raises file_write_exception.
	template <class Fill> void write_patch_file(const char* name, Fill fill) {
		// The data goes through fill into the opened stream and counts only once the commit
		// succeeds. The stream state is tested first, so after a failed write the commit is not
		// even tried.
		const std::string path = std::string("<PATCH>/") + name;
		auto              out  = open_output_stream(path.c_str(), false);
		OStreamDataSource ds(out.get());
		fill(ds);
		if (!out->good() || !commit_output_stream(*out)) {
			throw file_write_exception(path, "shapes/shapewrite", __LINE__);
		}
	}

	// Builds the writer for one record file and runs it at once. Of the files written here,
	// container.dat alone passes a version byte; the others keep the default of -1.
	template <class Writer>
	void write_record_file(std::map<int, SI>& info, int num_shapes, const char* name,
	                       Zorel_Game game, int version_byte = -1) {
		Functor_multidata_writer<SI, Writer> writer(std::string("<PATCH>/") + name, info,
		                                            num_shapes, version_byte);
		writer.write_binary(game);
	}

	template <class Part, std::unique_ptr<Part> SI::*member, std::uint32_t part_bit>
	using Part_writer = Class_writer_functor<Part, SI, member, part_bit>;

	// The entry of a shape, or the values of an empty one for a shape
	// without an entry, which is not made an entry by a save: what a later
	// lookup of it sees stays the same.
	const SI& entry_or_empty(const std::map<int, SI>& info, int shape) {
		// The function returns a reference, so the empty entry has to be static: a local one would
		// be gone before the caller used it. It also means that one empty entry serves all shapes.
		static const SI none;
		const auto      found = info.find(shape);
		return found != info.end() ? found->second : none;
	}

} // namespace

void Shapes_vga_file::write_whole_files() {
	const int n = get_num_shapes();
	const auto at = [this](int shape) -> const Shape_info& { return entry_or_empty(info, shape); };
	// wihh.dat: refuse tables that 16-bit offsets cannot reach, before any
	// file is written.
	long tables = 0;
	// The tables are counted in a pass of their own because the limit depends on their number, and
	// the check has to come before the first write_patch_file call.
	for (int shape = 0; shape < n; shape++) {
		tables += at(shape).weapon_offsets ? 1 : 0;
	}
	// The sum is the offset of the last table, the largest one to be stored. With 1024 shapes, 992
	// tables give 2048 + 64 * 991 = 65472, which fits; one more gives 65536 and is refused.
	if (tables > 0 && 2L * n + 64 * (tables - 1) > 0xffff) {
		throw zorel_exception("Too many weapon-in-hand tables for wihh.dat (" +
		                              std::to_string(tables) + "): their offsets exceed 16 bits",
		                      "shapes/shapewrite", __LINE__);
	}
	// The file has no records for the first 150 shapes, and read_whole_files counts from the same
	// number. The two must change together.
	if (n > 150) {
		write_patch_file("shpdims.dat", [&](ODataSource& out) {
			for (int shape = 150; shape < n; shape++) {
				out.write(at(shape).shpdims, 2);
			}
		});
	}
	write_patch_file("wgtvol.dat", [&](ODataSource& out) {
		for (int shape = 0; shape < n; shape++) {
			out.write_u8(at(shape).weight);
			out.write_u8(at(shape).volume);
		}
	});
	// Only the three raw bytes are saved. The tiles values are derived from them on reading, so a
	// changed size has to be put into tfa to survive a save. The animation codes are not appended,
	// as the reader takes them from the static copy alone.
	write_patch_file("tfa.dat", [&](ODataSource& out) {
		for (int shape = 0; shape < n; shape++) {
			out.write(at(shape).tfa, 3);
		}
	});
	write_patch_file("wihh.dat", [&](ODataSource& out) {
		// Tables start right after the offset table and follow each other without gaps. With 1000
		// shapes the first shape that has a table gets offset 2000 and the next one 2064. A shape
		// without a table gets 0, which the reader takes as none.
		std::uint32_t next = 2u * static_cast<std::uint32_t>(n);
		for (int shape = 0; shape < n; shape++) {
			const bool has = at(shape).weapon_offsets != nullptr;
			out.write_u16_le(has ? next : 0);
			next += has ? 64 : 0;
		}
		// The tables must come in the same shape order as the offsets above, since each offset was
		// computed by counting the tables before it.
		for (int shape = 0; shape < n; shape++) {
			if (const auto& table = at(shape).weapon_offsets) {
				out.write(table.get(), 64);
			}
		}
	});
	write_patch_file("occlude.dat", [&](ODataSource& out) {
		std::uint8_t bits[256] = {};
		// The file has a fixed size of 256 bytes, 8 shapes to a byte, so shapes from 2048 on have
		// no bit in it. Shape 19 sets bit 3 of byte 2, as the reader expects.
		for (int shape = 0; shape < n && shape < 2048; shape++) {
			if (at(shape).occludes) {
				bits[shape / 8] = static_cast<std::uint8_t>(bits[shape / 8] | (1 << (shape % 8)));
			}
		}
		out.write(bits, sizeof(bits));
	});
	write_patch_file("equip.dat", [&](ODataSource& out) {
		const auto& list = Monster_info::equip_list();
		// The count must have the form that read_whole_files understands: one byte, or 255
		// followed by 16 bits.
		write_count(out, static_cast<int>(list.size()));
		for (const Equip_record& rec : list) {
			for (const Equip_element& el : rec.elements) {
				out.write_u16_le(el.shape);
				out.write_u8(el.probability);
				out.write_u8(el.quantity);
				// Fills the two bytes that the reader skips, keeping each element at 6 bytes.
				out.write_u16_le(0);
			}
		}
	});
}

void Shapes_vga_file::write_record_files(Zorel_Game game) {
	const int n = get_num_shapes();
	write_record_file<Part_writer<Armor_info, &SI::armor, SI::armor_part>>(info, n, "armor.dat",
	                                                                       game);
	write_record_file<Part_writer<Weapon_info, &SI::weapon, SI::weapon_part>>(info, n,
	                                                                          "weapons.dat", game);
	write_record_file<Part_writer<Ammo_info, &SI::ammo, SI::ammo_part>>(info, n, "ammo.dat", game);
	write_record_file<Part_writer<Monster_info, &SI::monstinf, SI::monster_part>>(
	        info, n, "monsters.dat", game);
	// Gump shape and gump font are saved as one pair under a single item bit, with version byte 2
	// for the file.
	write_record_file<Binary_pair_writer_functor<SI::gump_shape_flag, std::int16_t, SI,
	                                             &SI::gump_shape, &SI::gump_font>>(
	        info, n, "container.dat", game, 2);
	write_record_file<Readytype_writer_functor<SI>>(info, n, "ready.dat", game);
}

void Shapes_vga_file::write_info(Zorel_Game game) {
	// The assert is gone in builds with NDEBUG. The text joined by && is always true and only
	// makes the failure message readable.
	assert(is_system_path_defined("<PATCH>") && "have_patch_path");
	// Tested before info_read, because a failed load leaves that false as well: in the other order
	// the user would be told that the information was never read.
	if (info_failed) {
		throw zorel_exception("The shape information did not load, so it is not saved: the "
		                      "game's data files stay as they are",
		                      "shapes/shapewrite", __LINE__);
	}
	// Saving a map that was never filled would write empty values over
	// every whole file of the patch folder.
	if (!info_read) {
		throw zorel_exception("The shape information was never read, so it is not saved: the "
		                      "game's data files stay as they are",
		                      "shapes/shapewrite", __LINE__);
	}
	// Has to stay first: it checks the size of the weapon tables before writing, so a refusal
	// leaves the whole patch folder untouched. The gump information comes last and is written from
	// its own maps, not from info.
	write_whole_files();
	write_record_files(game);
	save_shape_info_text(game);
	save_bodies_text(game);
	save_paperdoll_info_text(game);
	write_gump_info_file();
}

// Section names and order match load_bodies_text: the is_body bit of the shape flags first, then
// the body parts. The names are spelled out here because Writer_maker is not used.
void Shapes_vga_file::save_bodies_text(Zorel_Game game) {
	Writer_list w;
	w.push_back(std::make_unique<Functor_multidata_writer<
	                    SI, Bit_text_writer_functor<SI::is_body_flag, std::uint16_t, SI,
	                                                &SI::shape_flags, SI::is_body>>>(
	        "bodyshapes", info, get_num_shapes()));
	w.push_back(std::make_unique<
	            Functor_multidata_writer<SI, Part_writer<Body_info, &SI::body, SI::body_part>>>(
	        "bodylist", info, get_num_shapes()));
	save_text_data_file("bodies", w, 2, game);
}

// The paperdoll data of characters is a single part per entry, while items are a list, so the two
// sections need different writers. Their names and order match load_paperdoll_info_text.
void Shapes_vga_file::save_paperdoll_info_text(Zorel_Game game) {
	Writer_list w;
	w.push_back(std::make_unique<Functor_multidata_writer<
	                    SI, Part_writer<Paperdoll_npc, &SI::npcpaperdoll, SI::npcpaperdoll_part>>>(
	        "characters", info, get_num_shapes()));
	w.push_back(std::make_unique<Functor_multidata_writer<
	                    SI, Vector_writer_functor<Paperdoll_item, SI, &SI::objpaperdoll>>>(
	        "items", info, get_num_shapes()));
	save_text_data_file("paperdol_info", w, 3, game);
}
