/*
 * Loads the shape information in stages into one map keyed by shape number, with later stages
 * adding to or replacing what earlier ones left. read_info drives the stages: whole binary files
 * are decoded by hand, record and text files go through readers assembled from functor templates,
 * and the ready type and old monster abilities are settled last. Gump information and the
 * equipment list are static state of Gump_info and Monster_info, outside the map, so they are
 * cleared separately. info_read decides whether read_info does any work. Text sections are paired
 * with their readers by position, so name lists and reader lists must keep the same order.
 */
#include "shapes/shapevga.h"

#include <string_view>
#include <vector>

#include <iostream>
#include <iterator>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/datafile.h"
#include "shapes/datafunctors.h"
#include "shapes/gumpinf.h"

Shapes_vga_file::Shapes_vga_file(const char* name, int drag_type, const char* patch_name)
    : Vga_file(name, drag_type, patch_name) {}

Shapes_vga_file::~Shapes_vga_file() = default;

namespace {

	using SI = Shape_info;

	// Builds the reader of one section whose lines are keyed by a plain shape number. Data stores
	// the value in the entry and Patch does the bookkeeping for it; parts and vectors leave Patch
	// at Null_functor, while simple members of Shape_info need a functor that knows their item
	// bit.
	template <class Data, class Patch = Null_functor>
	std::unique_ptr<Base_reader> reader(std::map<int, SI>& map) {
		return std::make_unique<Functor_multidata_reader<SI, Data, Patch, ID_reader_functor>>(map);
	}

	// The two numbers belong to different sets: flag_bit selects a bit of the 16-bit shape_flags,
	// item_bit is the mask given to Patch_flags_functor. The writer of the same section must use
	// the same pair, or a value would be read under one item and saved under another.
	template <std::uint32_t item_bit, int flag_bit>
	std::unique_ptr<Base_reader> flag_reader(std::map<int, SI>& map) {
		return reader<Bit_text_reader_functor<std::uint16_t, SI, &SI::shape_flags, flag_bit>,
		              Patch_flags_functor<item_bit, SI>>(map);
	}

	// T has to be the exact type of the member, because the member pointer is declared with it; a
	// mismatch does not compile.
	template <std::uint32_t item_bit, class T, T SI::*member>
	std::unique_ptr<Base_reader> value_reader(std::map<int, SI>& map) {
		return reader<Text_reader_functor<T, SI, member>, Patch_flags_functor<item_bit, SI>>(map);
	}

} // namespace

// The position of a name is its link to the code: load_shape_info_text pushes its readers, and
// save_shape_info_text adds its writers, in this order. For example light_data is at index 9, and
// so are the Light_info reader and writer. A section added, removed or moved here needs the same
// change in both methods. The list is built on the first call and shared afterwards.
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

// Builds one reader per section name, then hands both lists to load_text_data_file. The kind of
// reader follows the storage: parts behind a unique_ptr use Class_reader_functor, lists use
// Vector_reader_functor, bits of shape_flags use flag_reader and single numbers use value_reader.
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
	// The actor flags are a whole bit field in one member, not one bit of shape_flags, and they
	// have a patch functor of their own. move_old_monster_abilities later adds bits to the same
	// member.
	r.push_back(reader<Bit_field_text_reader_functor<std::uint8_t, SI, &SI::actor_flags>,
	                   Actor_flags_functor>(info));
	// Vector sections store through an add method of Shape_info, so the entry itself decides how a
	// new element joins its list. The writers take the list member directly, here hpinf.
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
	// One line fills two members, and a single item bit covers both, so they are tracked as one
	// item.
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
	// Both lists must have the same length here, one reader for each of the names.
	load_text_data_file("shape_info", r, shape_info_sections(), editing, game,
	                    game == BLACK_GATE ? 7 : 4);
}

namespace {

	// The whole bytes of a file, "" when it is missing, cannot be opened or
	// is empty.
	std::string file_bytes(const std::string& path) {
		// Callers cannot tell a missing file from an empty one, and patch_or_static relies on that
		// to fall back. The open can still fail after this test, so file_open_exception is caught
		// as well; other exceptions pass through to read_info.
		if (!file_exists(path)) {
			return std::string();
		}
		try {
			const auto in = open_input_stream(path.c_str(), false);
			return std::string(std::istreambuf_iterator<char>(*in),
			                   std::istreambuf_iterator<char>());
		} catch (const file_open_exception&) {
			return std::string();
		}
	}

	// A whole file: the patch copy when it exists and is not empty, else
	// the static copy.
	std::string patch_or_static(const char* name) {
		// The choice is made for the file as a whole, with no merging: a patch copy that holds
		// fewer records than the static one hides the static records past its end too.
		std::string bytes = file_bytes(std::string("<PATCH>/") + name);
		return bytes.empty() ? file_bytes(std::string("<STATIC>/") + name) : bytes;
	}

	// Reads records of size bytes from bytes into shapes first, first + 1,
	// ... while data remains and the shape is below n; a record cut short
	// gets the bytes that exist.
	template <class Apply>
	void for_each_record(const std::string& bytes, std::size_t size, int first, int n,
	                     Apply apply) {
		// With 5 bytes and a size of 2, three shapes are visited with have 2, 2 and 1. The size
		// must not exceed 3, the length of rec. Bytes past have are 0 in rec, so apply must look
		// at have where a missing byte should leave the old value alone.
		for (std::size_t at = 0; at < bytes.size() && first < n; at += size, first++) {
			std::uint8_t      rec[3] = {0, 0, 0};
			const std::size_t have   = std::min(size, bytes.size() - at);
			std::copy_n(bytes.data() + at, have, rec);
			apply(first, rec, have);
		}
	}

	// The part's own bit goes to the class reader, which is why no separate patch functor is given
	// here. Part_writer in the saving code takes the same three arguments and must be used with
	// the same ones.
	template <class Part, std::unique_ptr<Part> SI::*member, std::uint32_t part_bit>
	using Part_reader =
	        Functor_multidata_reader<SI, Class_reader_functor<Part, SI, member, part_bit>,
	                                 Null_functor, ID_reader_functor>;

	using Container_reader = Functor_multidata_reader<SI, Gump_reader_functor,
	                                                  Patch_flags_functor<SI::gump_shape_flag, SI>,
	                                                  ID_reader_functor>;
	using Ready_reader =
	        Functor_multidata_reader<SI,
	                                 Binary_reader_functor<std::uint8_t, SI, &SI::ready_type, 6>,
	                                 Ready_type_functor, ID_reader_functor>;

	// The part record files: armor, weapons, ammo, monsters.
	template <class Reader>
	void read_static_and_patch(std::map<int, SI>& info, const char* name, Zorel_Game game,
	                           bool patch_too = true) {
		// One reader object handles both copies, static first, so that the patch records come on
		// top. The bool passed to read_binary_file tells it which copy it is reading.
		Reader reader(info);
		reader.read_binary_file((std::string("<STATIC>/") + name).c_str(), false, game);
		if (patch_too) {
			reader.read_binary_file((std::string("<PATCH>/") + name).c_str(), true, game);
		}
	}

	// armor.dat (unless only the old files are read again), weapons.dat,
	// ammo.dat and monsters.dat; the patch copies unless only static.
	void read_part_files(std::map<int, SI>& info, Zorel_Game game, bool with_patch) {
		// read_record_files passes true and gets all four files with their patch copies.
		// fix_old_shape_info passes false, which skips armor.dat and reads the static copies of
		// the other three.
		if (with_patch) {
			read_static_and_patch<Part_reader<Armor_info, &SI::armor, SI::armor_part>>(
			        info, "armor.dat", game, true);
		}
		read_static_and_patch<Part_reader<Weapon_info, &SI::weapon, SI::weapon_part>>(
		        info, "weapons.dat", game, with_patch);
		read_static_and_patch<Part_reader<Ammo_info, &SI::ammo, SI::ammo_part>>(info, "ammo.dat",
		                                                                        game, with_patch);
		read_static_and_patch<Part_reader<Monster_info, &SI::monstinf, SI::monster_part>>(
		        info, "monsters.dat", game, with_patch);
	}

	// Ties an ability of Monster_info to its bit in actor_flags. The pointer to member lets one
	// loop test and clear any of the abilities.
	struct Old_ability {
		bool Monster_info::*ability;
		std::uint8_t        flag;
		const char*         message;
	};
	// Each flag is a single bit, so abilities of one monster combine: teleporting and summoning
	// give 4 | 8 = 12. A new row needs a bit of its own.
	const Old_ability old_abilities[] = {
	        {&Monster_info::teleports, 4,
	         " is a monster that can teleport, teleport flag moved from Monster info ( monster.dat "
	         ") "
	         "to Actor info ( shape_info.txt ) as NPC flags."},
	        {&Monster_info::summons, 8,
	         " is a monster that can summon, summon flag moved from Monster info ( monster.dat ) "
	         "to "
	         "Actor info ( shape_info.txt ) as NPC flags."},
	        {&Monster_info::turns_invisible, 16,
	         " is a monster that can be invisible, invisible flag moved from Monster info ( "
	         "monster.dat ) to Actor info ( shape_info.txt ) as NPC flags."}};

} // namespace

void Shapes_vga_file::read_whole_files(Zorel_Game game) {
	// The shape count bounds the loops over shpdims, wgtvol, tfa and wihh records, so the shapes
	// must be loaded before the information is read.
	const int n = get_num_shapes();
	if (n > 150) {
		// The file starts at shape 150: its bytes 0 and 1 belong to shape 150, bytes 2 and 3 to
		// shape 151. With 150 shapes or fewer there is nothing to read.
		for_each_record(patch_or_static("shpdims.dat"), 2, 150, n,
		                [&](int shape, const std::uint8_t* rec, std::size_t have) {
			                std::copy_n(rec, have, info[shape].shpdims);
		                });
	}
	for_each_record(patch_or_static("wgtvol.dat"), 2, 0, n,
	                [&](int shape, const std::uint8_t* rec, std::size_t have) {
		                Shape_info& e = info[shape];
		                e.weight      = rec[0];
		                // A record cut after its first byte sets the weight and leaves the volume
		                // as it was.
		                if (have > 1) {
			                e.volume = rec[1];
		                }
	                });
	for_each_record(patch_or_static("tfa.dat"), 3, 0, n,
	                [&](int shape, const std::uint8_t* rec, std::size_t have) {
		                Shape_info& e = info[shape];
		                std::copy_n(rec, have, e.tfa);
		                // The sizes are unpacked from the entry's own tfa bytes, after the copy.
		                // The first two are stored one less than their value, so they range from 1
		                // to 8; the third is stored as it is, from 0 to 7. A tfa[2] of 0x0A gives
		                // tiles 3 and 2, and a tfa[0] of 0x60 gives 3.
		                e.tiles[0] = static_cast<std::uint8_t>((e.tfa[2] & 7) + 1);
		                e.tiles[1] = static_cast<std::uint8_t>(((e.tfa[2] >> 3) & 7) + 1);
		                e.tiles[2] = static_cast<std::uint8_t>(e.tfa[0] >> 5);
	                });
	if (game == BLACK_GATE || game == SERPENT_ISLE) {
		// The animation codes live only in the static copy, 512 bytes after
		// 1024 records; bytes the file lacks read as 0 (no animation).
		const std::string bytes = file_bytes("<STATIC>/tfa.dat");
		// Here a missing static file is an error, although the records above may have come from
		// the patch copy. The exception makes read_info drop everything it has read.
		if (bytes.empty()) {
			throw file_open_exception("<STATIC>/tfa.dat", "shapes/shapevga", 788);
		}
		for (int shape = 0; shape < 1024; shape++) {
			// 1024 records of 3 bytes end at 3072, and each byte after them serves two shapes, the
			// even one in its low half. Shapes 4 and 5 share byte 3074: a value of 0x3A gives
			// shape 4 code 10 and shape 5 code 3.
			const std::size_t at   = 3072 + shape / 2;
			const int         byte = at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
			const int         code = (shape & 1) ? byte >> 4 : byte & 15;
			if (code != 0) {
				// The frame count is asked for only when frame 0 of the shape is found; otherwise
				// the animation is created with 0 frames.
				const int   frames = get_shape(shape, 0) ? get_num_frames(shape) : 0;
				Shape_info& e      = info[shape];
				e.aniinf           = Animation_info::create(code, frames);
				// A static part: removing it must be saved as its deletion.
				e.static_parts |= SI::animation_part;
			}
		}
	}
	const std::string wihh = patch_or_static("wihh.dat");
	if (!wihh.empty()) {
		IBufferDataView       in(wihh.data(), wihh.size());
		std::vector<unsigned> offsets(static_cast<std::size_t>(n));
		for (unsigned& off : offsets) {
			// A file that ends inside its offset table gives the remaining shapes 0xffff. The
			// range test below then rejects that offset, so these shapes count as having no table.
			off = in.at_end() ? 0xffff : in.read_u16_le();
		}
		for (int shape = 0; shape < n; shape++) {
			const unsigned off = offsets[static_cast<std::size_t>(shape)];
			// Tables follow this file's own offset table. A shape without
			// one gets no entry for it: a huge shape count costs nothing.
			if (off == 0 || off < 2u * static_cast<unsigned>(n) || off + 64 > wihh.size()) {
				// An entry that already exists loses its table, so that it matches the file just
				// read. find is used because indexing the map would create the entry.
				if (const auto found = info.find(shape); found != info.end()) {
					found->second.weapon_offsets.reset();
				}
				continue;
			}
			Shape_info& e    = info[shape];
			// 64 bytes hold an x and a y for each of 32 frames. The range test above has made sure
			// that all of them lie inside the file.
			e.weapon_offsets = std::make_unique<std::uint8_t[]>(64);
			for (int frame = 0; frame < 32; frame++) {
				const std::uint8_t x        = static_cast<std::uint8_t>(wihh[off + 2 * frame]);
				const std::uint8_t y        = static_cast<std::uint8_t>(wihh[off + 2 * frame + 1]);
				// If either coordinate is 64 or more, both become 255: a stored pair of 70 and 10
				// turns into 255 and 255. Code that uses the table can test either one. Saved
				// again, the pair still reads as none.
				const bool         none     = x >= 64 || y >= 64;
				e.weapon_offsets[2 * frame] = none ? 255 : x;
				e.weapon_offsets[2 * frame + 1] = none ? 255 : y;
			}
		}
	}
	const std::string occlude = patch_or_static("occlude.dat");
	// Bit j of byte k belongs to shape 8k + j, so shape 19 is bit 3 of byte 2. At most 256 bytes
	// are used, which covers shapes 0 to 2047.
	for (std::size_t k = 0; k < occlude.size() && k < 256; k++) {
		for (int j = 0; j < 8; j++) {
			const int shape = static_cast<int>(8 * k) + j;
			if (shape < n && ((static_cast<std::uint8_t>(occlude[k]) >> j) & 1)) {
				info[shape].occludes = true;
			}
		}
	}
	// The list is static and outlives this object's map. It is emptied even when equip.dat is
	// missing, so records of an earlier load cannot remain.
	Monster_info::clear_equip();
	const std::string equip = patch_or_static("equip.dat");
	if (!equip.empty()) {
		IBufferDataView in(equip.data(), equip.size());
		int             count = in.read_u8();
		// A count up to 254 fits in the first byte. The value 255 is not a count but says that the
		// real one follows in 16 bits, so 300 records are stored as 255 and then 300.
		if (count == 255) {
			count = in.read_u16_le();
		}
		// The count is only what the file claims: stop where the data ends.
		for (int i = 0; i < count && !in.at_end(); i++) {
			Equip_record rec;
			for (Equip_element& el : rec.elements) {
				el.shape       = in.read_u16_le();
				el.probability = in.read_u8();
				el.quantity    = in.read_u8();
				// An element takes 6 bytes, of which the last two carry nothing that is kept. They
				// must still be skipped, or the next element would start too early.
				in.skip(2);
			}
			Monster_info::add_equip(rec);
		}
	}
}

void Shapes_vga_file::read_record_files(Zorel_Game game) {
	read_part_files(info, game, true);
	Container_reader container(info, true);
	if (game == BLACK_GATE || game == SERPENT_ISLE) {
		// The static containers of these two games come from a numbered resource, other games use
		// a file. The patch copy is read afterwards by the same reader in both cases.
		container.read_binary_resource(game, game == BLACK_GATE ? 11 : 8);
	} else {
		container.read_binary_file("<STATIC>/container.dat", false, game);
	}
	container.read_binary_file("<PATCH>/container.dat", true, game);
	read_static_and_patch<Ready_reader>(info, "ready.dat", game);
}

// Sets moved when something was moved and otherwise leaves it alone, so the caller must start it
// at false.
void Shapes_vga_file::move_old_monster_abilities(bool& moved) {
	for (auto& [shape, e] : info) {
		if (!e.monstinf) {
			continue;
		}
		for (const Old_ability& old : old_abilities) {
			if (!(e.monstinf.get()->*old.ability)) {
				continue;
			}
			std::cerr << "Shape " << shape << old.message << std::endl;
			// A bit that is already set does not mark the actor flags as edited. A monster with
			// flags 4 that both teleports and summons ends with 12, and only the summon bit causes
			// the mark.
			if (!(e.actor_flags & old.flag)) {
				e.actor_flags = static_cast<std::uint8_t>(e.actor_flags | old.flag);
				e.edited_items |= SI::actor_flags_flag;
			}
			// Clearing the ability keeps a later pass from moving it again. The part is marked
			// edited so that the cleared value is saved along with the new actor flag; saving one
			// without the other would leave the two files in disagreement.
			e.monstinf.get()->*old.ability = false;
			e.monstinf->set_edited(true);
			moved = true;
		}
	}
}

bool Shapes_vga_file::read_info(Zorel_Game game, bool editing) {
	if (info_read) {
		return false;
	}
	info_read = true;
	try {
		// The order matters where stages fill the same member: aniinf first comes from the codes
		// in tfa.dat, then the animation section of the text file works on top of it. The ready
		// type default has to wait until all of these are done.
		read_whole_files(game);
		read_record_files(game);
		load_shape_info_text(editing, game);
		load_bodies_text(editing, game);
		load_paperdoll_info_text(editing, game);
		Read_Gumpinf_text_data_file(editing, game);
	} catch (...) {
		// Half-read information must neither be shown nor saved over the
		// game's data.
		info.clear();
		// Clearing the map is not enough, because the gump information and the equipment list are
		// kept outside it.
		Gump_info::clear_all();
		Monster_info::clear_equip();
		info_read   = false;
		info_failed = true;
		throw;
	}
	info_failed              = false;
	// default_info gets the same ready type as the entries, so a shape without an entry answers
	// like one that has no ready type of its own. A value of 255 after loading means none was
	// given. No edited bit is set, so filling in the default does not count as an edit.
	const std::uint8_t ready = game == BLACK_GATE ? 1 : 8;
	default_info.ready_type  = ready;
	for (auto& kv : info) {
		if (kv.second.ready_type == 255) {
			kv.second.ready_type = ready;
		}
	}
	bool moved = false;
	move_old_monster_abilities(moved);
	return moved;
}

void Shapes_vga_file::fix_old_shape_info(Zorel_Game game) {
	if (!info_read) {
		read_info(game, true);
	}
	// Runs over the entries already loaded and replaces neither the map nor info_read.
	read_part_files(info, game, false);
}

bool Shapes_vga_file::reload_info(Zorel_Game game) {
	// Must be reset before the call below, which would otherwise return at once and leave the map
	// empty.
	info_read = false;
	info.clear();
	Gump_info::clear_all();
	return read_info(game, false);
}

void Shapes_vga_file::reload_shapes() {
	// Without a defined patch path or a patch file, load gets nullptr and uses the static shapes
	// alone.
	const bool patch = is_system_path_defined("<PATCH>") && file_exists("<PATCH>/shapes.vga");
	load("<STATIC>/shapes.vga", patch ? "<PATCH>/shapes.vga" : nullptr);
	info_read = false;
}

void Shapes_vga_file::load_bodies_text(bool editing, Zorel_Game game) {
	static const std::vector<std::string_view> names = {"bodyshapes", "bodylist"};
	Reader_list                                r;
	// This section needs its own ID reader, so it is built in full; the reader helper always uses
	// ID_reader_functor. It sets only the is_body bit, while the second section fills the body
	// part.
	r.push_back(
	        std::make_unique<Functor_multidata_reader<
	                SI, Bit_text_reader_functor<std::uint16_t, SI, &SI::shape_flags, SI::is_body>,
	                Patch_flags_functor<SI::is_body_flag, SI>, Body_ID_reader>>(info));
	r.push_back(reader<Class_reader_functor<Body_info, SI, &SI::body, SI::body_part>>(info));
	load_text_data_file("bodies", r, names, editing, game, game == BLACK_GATE ? 5 : 2);
}

void Shapes_vga_file::load_paperdoll_info_text(bool editing, Zorel_Game game) {
	static const std::vector<std::string_view> names = {"characters", "items"};
	Reader_list                                r;
	// The characters section has its own ID reader and patch functor, unlike the items, which are
	// keyed by shape number and collected in a list.
	r.push_back(std::make_unique<
	            Functor_multidata_reader<SI,
	                                     Class_reader_functor<Paperdoll_npc, SI, &SI::npcpaperdoll,
	                                                          SI::npcpaperdoll_part>,
	                                     Paperdoll_npc_functor, Paperdoll_npc_ID_reader>>(info));
	r.push_back(reader<Vector_reader_functor<Paperdoll_item, SI, &SI::add_paperdoll_info>>(info));
	load_text_data_file("paperdol_info", r, names, editing, game, game == BLACK_GATE ? 6 : 3);
}

void Shapes_vga_file::Read_Gumpinf_text_data_file(bool editing, Zorel_Game game) {
	if (gump_info_modified) {
		return;
	}
	read_gump_info_file(editing, game);
}
