// The shape-information notebook: every page filled from a Shape_info and
// read back into it, in one order (mapedit/shapeedit_pages.h). A value is
// stored only when a widget that shows it was changed after the fill, so a
// mapping that cannot show every stored value (ready types, classes, spin
// ranges) never rewrites a value the user left alone.
#include "mapedit/shapeedit_pages.h"

#include <algorithm>
#include <array>

#include "mapedit/shapebrowser.h"
#include "mapedit/shapeedit.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	// Shape class (low 4 bits of tfa1) to the class combo, and back.
	constexpr std::array<int, 16> class_to_entry = {0, 0, 1, 2, 3,  4,  5,  6,
	                                                7, 8, 0, 9, 10, 11, 12, 0};
	// Classes 1, 10 and 15 have no entry of their own and show entry 0, which reads back as class
	// 0, so the two tables are not exact inverses. The others make the round trip: class 11 shows
	// entry 9, and entry 9 gives 11 again. A new entry has to be put into both tables.
	constexpr std::array<int, 13> entry_to_class = {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
	// Ready type to the ready-spot combo (types above 22 show entry 0), and back.
	constexpr std::array<int, 23> ready_to_entry = {11, 13, 14, 1, 6, 15, 16, 6, 0, 12, 3, 9,
	                                                0,  0,  10, 4, 7, 17, 2,  8, 5, 0,  18};
	// Several types share an entry, and only one of them comes back: types 4 and 7 both show entry
	// 6, which reads as 4, and types 12, 13 and 21 show entry 0, which reads as 8.
	constexpr std::array<int, 19> entry_to_ready = {8,  3, 18, 10, 15, 20, 4, 16, 19, 11,
	                                                14, 0, 9,  1,  2,  5,  6, 17, 22};
	// Alternate ready spots (255 = none) to their combos, and back.
	constexpr std::array<int, 9> entry_to_alt = {255, 8, 3, 20, 2, 12, 13, 21, 1};

	// An index outside the table, negative ones included, gives plain 0 instead of reading past
	// the end; ready type 40, for example, shows entry 0.
	template <std::size_t N> int lookup(const std::array<int, N>& table, int i) {
		return i >= 0 && std::size_t(i) < N ? table[std::size_t(i)] : 0;
	}

	// The search starts at 1 because entry 0 stands for 255. A spot that is not in the table falls
	// back to that entry too: 20 gives 3, while 255 and 5 both give 0.
	int alt_to_entry(int spot) {
		for (std::size_t i = 1; i < entry_to_alt.size(); ++i) {
			if (entry_to_alt[i] == spot) {
				return int(i);
			}
		}
		return 0;
	}

	// The position in this array is the flag number passed to get_shape_flag and set_shape_flag,
	// so the order matters.
	const char* const shape_flag_ids[] = {
	        "shinfo_shape_flag0", "shinfo_shape_flag1", "shinfo_shape_flag2", "shinfo_shape_flag3",
	        "shinfo_shape_flag4", "shinfo_shape_flag5", "shinfo_shape_flag6", "shinfo_shape_flag7",
	        "shinfo_shape_flag8", "shinfo_shape_flag9"};

	// An attribute toggle: a bit of one of the shape's bytes.
	struct Bit_toggle {
		const char* id;
		int         byte; // 0..2 tfa, 3 dims0, 4 dims1
		int         bit;
	};
	// Bit 4 of tfa[1] is left out because two toggles share it and save_shape_page combines them.
	// The low four bits of the same byte hold the shape class, so they must not be listed here
	// either.
	const Bit_toggle bit_toggles[] = {
	        {"shinfo_sfx_check", 0, 0},       {"shinfo_strange_check", 0, 1},
	        {"shinfo_animated_check", 0, 2},  {"shinfo_solid_check", 0, 3},
	        {"shinfo_water_check", 0, 4},     {"shinfo_door_check", 1, 5},
	        {"shinfo_barge_check", 1, 6},     {"shinfo_transp_check", 1, 7},
	        {"shinfo_light_check", 2, 6},     {"shinfo_transl_check", 2, 7},
	        {"shinfo_obstaclex_check", 4, 0}, {"shinfo_obstacley_check", 3, 0},
	};

	// Gives a reference, so one table serves both reading and writing; byte 4, for example, is
	// shpdims[1].
	std::uint8_t& attribute_byte(Shape_info& info, int byte) {
		return byte < 3 ? info.tfa[byte] : info.shpdims[byte - 3];
	}

	// The stored value while every listed widget is untouched, else the
	// value the widgets give now.
	int kept_or(ZorelStudio& s, std::initializer_list<const char*> ids, int stored, int now) {
		// The caller works out both values beforehand, so the widgets are read even when the
		// stored value wins.
		return untouched(s, ids) ? stored : now;
	}

	// A part record's field: stored, with the record's edited bit, when it
	// differs.
	template <class Record, class Field> void store(Record& rec, Field& field, int value) {
		// The comparison is made in the field's own type, so a value that only differs before
		// narrowing is no edit: 65535 given to a 16-bit signed field holding -1 leaves it
		// unmarked.
		if (field != static_cast<Field>(value)) {
			field = static_cast<Field>(value);
			rec.set_edited(true);
		}
	}

	// A Shape_info value with a data-item bit: stored, with its bit, when
	// it differs.
	template <class Field>
	void store_item(Shape_info& info, Field& field, int value, std::uint32_t bit) {
		// Compares after narrowing, as store does. The bit is added to those already set, so marks
		// from earlier pages or saves stay.
		if (field != static_cast<Field>(value)) {
			field = static_cast<Field>(value);
			info.edited_items |= bit;
		}
	}

	// Common rule of the pages of one part record: the toggle says whether
	// it exists; the box shows it. Returns the record when it exists.
	template <class Record>
	Record* fill_part(ZorelStudio& s, std::unique_ptr<Record>& part, const char* check,
	                  const char* box) {
		fill_toggle(s, check, part != nullptr);
		s.set_visible(box, part != nullptr);
		// On null the callers skip the page's other widgets, so these get no fill record and
		// untouched is false for them. If the user then switches the part on, the save takes what
		// the widgets show.
		return part.get();
	}

	// Deletes the record with its toggle off; creates one switched on, all
	// zero and marked edited, so that it is saved whatever its values.
	template <class Record>
	Record* save_part(ZorelStudio& s, std::unique_ptr<Record>& part, const char* check) {
		if (!s.get_toggle(check)) {
			part.reset();
			return nullptr;
		}
		if (!part) {
			// The zeros do not last: the widgets of a part that was absent at the fill count as
			// touched, so the caller's kept_or calls replace them with the widget values.
			part = std::make_unique<Record>();
			part->set_edited(true);
		}
		return part.get();
	}

	// Gives 0 when there is no shapes file, no image file or a negative shape number, so callers
	// must cope with a count of 0.
	int frame_count(ZorelStudio& s, int shape) {
		Shape_file_info* f   = s.get_shapes_file();
		Vga_file*        vga = f ? f->get_vga_file() : nullptr;
		if (!vga || shape < 0) {
			return 0;
		}
		vga->get_shape(shape, 0); // reading a frame tells the count
		return vga->get_num_frames(shape);
	}

	// --- Shape page ---------------------------------------------------------------

	void fill_shape_page(ZorelStudio& s, Shape_info& info) {
		fill_combo(s, "shinfo_shape_class", lookup(class_to_entry, info.get_shape_class()));
		fill_combo(s, "shinfo_ready_spot", lookup(ready_to_entry, info.ready_type));
		fill_toggle(s, "shinfo_is_spell_check", info.spell);
		fill_combo(s, "shinfo_altready1_spot", alt_to_entry(info.alt_ready1));
		fill_combo(s, "shinfo_altready2_spot", alt_to_entry(info.alt_ready2));
		fill_spin(s, "shinfo_weight", info.weight);
		fill_spin(s, "shinfo_volume", info.volume);
		for (const Bit_toggle& t : bit_toggles) {
			fill_toggle(s, t.id, (attribute_byte(info, t.byte) >> t.bit) & 1);
		}
		// Two toggles show this one value; save_shape_page joins them again.
		fill_toggle(s, "shinfo_poison_check", info.is_poisonous());
		fill_toggle(s, "shinfo_field_check", info.is_poisonous());
		fill_toggle(s, "shinfo_occludes_check", info.occludes);
		for (int i = 0; i < 10; ++i) {
			fill_toggle(s, shape_flag_ids[i], info.get_shape_flag(i));
		}
	}

	void save_shape_page(ZorelStudio& s, Shape_info& info, int frame) {
		// Without this test a shape of class 10, shown as entry 0, would become class 0 on any
		// Apply.
		if (!untouched(s, {"shinfo_shape_class"})) {
			info.set_shape_class(lookup(entry_to_class, s.get_combo_index("shinfo_shape_class")));
		}
		// The three sizes are stored by one call, so a change to one of them writes all three.
		if (!untouched(s, {"shinfo_xtiles", "shinfo_ytiles", "shinfo_ztiles"})) {
			int x = s.get_spin("shinfo_xtiles");
			int y = s.get_spin("shinfo_ytiles");
			// For a frame with bit 32 set the spins hold x and y exchanged, so they are swapped
			// back before storing. In frame 33, spins of 2 and 3 store x = 3 and y = 2.
			if (frame & 32) {
				std::swap(x, y);
			}
			info.set_3d(x, y, s.get_spin("shinfo_ztiles"));
		}
		// The ready type and the spell mark share one data-item bit, so they are compared and
		// stored together. With type 7 shown as entry 6, ticking only the spell box sets the bit
		// but keeps type 7; reading the combo would have turned it into 4.
		const int  ready = kept_or(s, {"shinfo_ready_spot"}, info.ready_type,
		                           lookup(entry_to_ready, s.get_combo_index("shinfo_ready_spot")));
		const bool spell = s.get_toggle("shinfo_is_spell_check");
		if (ready != info.ready_type || spell != info.spell) {
			info.ready_type = static_cast<std::uint8_t>(ready);
			info.spell      = spell;
			info.edited_items |= Shape_info::ready_type_flag;
		}
		// Both alternate spots share one bit as well. A stored spot without an entry, such as 5,
		// shows entry 0 and stays 5 until its combo is changed.
		const int alt1 = kept_or(s, {"shinfo_altready1_spot"}, info.alt_ready1,
		                         lookup(entry_to_alt, s.get_combo_index("shinfo_altready1_spot")));
		const int alt2 = kept_or(s, {"shinfo_altready2_spot"}, info.alt_ready2,
		                         lookup(entry_to_alt, s.get_combo_index("shinfo_altready2_spot")));
		if (alt1 != info.alt_ready1 || alt2 != info.alt_ready2) {
			info.alt_ready1 = static_cast<std::uint8_t>(alt1);
			info.alt_ready2 = static_cast<std::uint8_t>(alt2);
			info.edited_items |= Shape_info::altready_type_flag;
		}
		// Weight and volume are written directly, with no data-item bit. Both are narrowed to a
		// byte.
		info.weight = static_cast<std::uint8_t>(
		        kept_or(s, {"shinfo_weight"}, info.weight, s.get_spin("shinfo_weight")));
		info.volume = static_cast<std::uint8_t>(
		        kept_or(s, {"shinfo_volume"}, info.volume, s.get_spin("shinfo_volume")));
		// The pair 255, 255 stands for a frame without an offset. When none is stored and the
		// spins show 255, nothing is set; spins of 4 and 7 then differ and store an offset for
		// this frame alone.
		int wx = 255;
		int wy = 255;
		if (!info.get_weapon_offset(frame, wx, wy)) {
			wx = wy = 255;
		}
		if (wx != s.get_spin("shinfo_wihx") || wy != s.get_spin("shinfo_wihy")) {
			info.set_weapon_offset(frame, s.get_spin("shinfo_wihx"), s.get_spin("shinfo_wihy"));
		}
		// A toggle shows its bit exactly, so no untouched test is needed: writing an unchanged
		// toggle gives the same byte, and the byte's other bits, such as the shape class set
		// above, are kept.
		for (const Bit_toggle& t : bit_toggles) {
			std::uint8_t& b = attribute_byte(info, t.byte);
			b               = static_cast<std::uint8_t>(s.get_toggle(t.id) ? (b | (1u << t.bit))
			                                                               : (b & ~(1u << t.bit)));
		}
		// Either toggle sets the shared bit, and it is cleared only when both are off.
		const bool poison =
		        s.get_toggle("shinfo_field_check") || s.get_toggle("shinfo_poison_check");
		info.tfa[1] = static_cast<std::uint8_t>(poison ? (info.tfa[1] | 16) : (info.tfa[1] & ~16));
		info.occludes = s.get_toggle("shinfo_occludes_check");
		for (int i = 0; i < 10; ++i) {
			const bool on = s.get_toggle(shape_flag_ids[i]);
			if (on != info.get_shape_flag(i)) {
				info.set_shape_flag(i, on);
				// The data-item bits of the ten flags follow each other from usecode_events_flag;
				// flag 3 marks that bit shifted left by three.
				info.edited_items |= Shape_info::usecode_events_flag << i;
			}
		}
	}

	// --- Container, mountain top, barge and field ------------------------------------

	void fill_single_values(ZorelStudio& s, Shape_info& info) {
		const bool container = info.gump_shape >= 0;
		fill_toggle(s, "shinfo_container_check", container);
		s.set_visible("shinfo_container_box", container);
		// A negative shape means no container. The spin then shows 0, and only the toggle tells
		// this from a real shape 0.
		fill_spin(s, "shinfo_gump_num", std::max<int>(info.gump_shape, 0));
		fill_spin(s, "shinfo_gump_font", info.gump_font);

		// Values of 3 and above cannot be shown and appear as off; save_mountain_barge_field keeps
		// them while the widgets are untouched.
		const int  m    = info.mountain_top < 3 ? info.mountain_top : 0;
		// Reads the class combo, not the stored class, so fill_shape_page must have run first.
		// Entry 12 is class 14. For any other class the type combo shows 0 even when a mountain
		// top is stored.
		const bool peak = s.get_combo_index("shinfo_shape_class") == 12;
		fill_toggle(s, "shinfo_mountaintop_check", m != 0);
		s.set_visible("shinfo_mountaintop_box", m != 0);
		fill_combo(s, "shinfo_mountaintop_type", peak ? m : 0, m != 0 || peak);

		const int b = info.barge_type < 7 ? info.barge_type : 0;
		fill_toggle(s, "shinfo_bargetype_check", b != 0);
		s.set_visible("shinfo_barge_box", b != 0);
		// The combo can also be used when the barge attribute is on without a stored type. That
		// toggle is filled by the shape page, which therefore has to come first.
		fill_combo(s, "shinfo_barge_type", b, b != 0 || s.get_toggle("shinfo_barge_check"));

		// Types 0 to 4 show entries 1 to 5, and entry 0 means none. The box also appears without a
		// stored type when the field toggle, filled by the shape page, is on.
		const bool field = info.field_type >= 0 && info.field_type <= 4;
		const bool shown = field || s.get_toggle("shinfo_field_check");
		fill_toggle(s, "shinfo_fieldinfo_check", field);
		s.set_visible("shinfo_fieldinfo_box", shown);
		fill_combo(s, "shinfo_fieldinfo_type", field ? info.field_type + 1 : 0, shown);
	}

	void save_container(ZorelStudio& s, Shape_info& info) {
		if (!s.get_toggle("shinfo_container_check")) {
			// Shape and font are cleared together, and the bit is set only if one of them held
			// something, so a shape that never was a container is not marked.
			if (info.gump_shape != -1 || info.gump_font != -1) {
				info.gump_shape = info.gump_font = -1;
				info.edited_items |= Shape_info::gump_shape_flag;
			}
			return;
		}
		// The toggle belongs in the list of widgets. When a container is switched on and the spin
		// stays at its filled 0, the spin alone would count as untouched and the stored -1 would
		// be kept; with the toggle listed, 0 is stored.
		const int shape = kept_or(s, {"shinfo_container_check", "shinfo_gump_num"}, info.gump_shape,
		                          s.get_spin("shinfo_gump_num"));
		const int font  = kept_or(s, {"shinfo_container_check", "shinfo_gump_font"}, info.gump_font,
		                          s.get_spin("shinfo_gump_font"));
		if (shape != info.gump_shape || font != info.gump_font) {
			info.gump_shape = static_cast<std::int16_t>(shape);
			info.gump_font  = static_cast<std::int16_t>(font);
			info.edited_items |= Shape_info::gump_shape_flag;
		}
	}

	void save_mountain_barge_field(ZorelStudio& s, Shape_info& info) {
		const int top = s.get_toggle("shinfo_mountaintop_check")
		                        ? s.get_combo_index("shinfo_mountaintop_type")
		                        : 0;
		// With both widgets untouched a value that could not be shown survives: a stored 5 appears
		// as off, and 5 is written back, not 0.
		store_item(info, info.mountain_top,
		           kept_or(s, {"shinfo_mountaintop_check", "shinfo_mountaintop_type"},
		                   info.mountain_top, top),
		           Shape_info::mountain_top_flag);
		const int barge =
		        s.get_toggle("shinfo_bargetype_check") ? s.get_combo_index("shinfo_barge_type") : 0;
		store_item(
		        info, info.barge_type,
		        kept_or(s, {"shinfo_bargetype_check", "shinfo_barge_type"}, info.barge_type, barge),
		        Shape_info::barge_type_flag);
		// The reverse of the fill's shift by one: entry 4 gives type 3, and entry 0 or a toggle
		// switched off gives -1.
		const int field = s.get_toggle("shinfo_fieldinfo_check")
		                          ? s.get_combo_index("shinfo_fieldinfo_type") - 1
		                          : -1;
		store_item(info, info.field_type,
		           kept_or(s, {"shinfo_fieldinfo_check", "shinfo_fieldinfo_type"}, info.field_type,
		                   field),
		           Shape_info::field_type_flag);
	}

	// --- Body, explosion, sound, NPC paperdoll ---------------------------------------

	void fill_body(ZorelStudio& s, Shape_info& info) {
		if (Body_info* b = fill_part(s, info.body, "shinfo_body_check", "shinfo_coffin")) {
			fill_spin(s, "shinfo_body_shape", b->body_shape);
			// The range depends on the body shape and must be set before the value, or the spin
			// would clamp the frame to its earlier range. With 8 frames the range is 0 to 7, and
			// with none it is 0 to 0. A stored frame beyond the range is shown clamped, yet
			// save_body keeps it if the spin is left alone.
			s.set_spin_range("shinfo_body_frame", 0,
			                 std::max(frame_count(s, b->body_shape) - 1, 0));
			fill_spin(s, "shinfo_body_frame", b->body_frame);
		}
	}

	void save_body(ZorelStudio& s, Shape_info& info) {
		if (Body_info* b = save_part(s, info.body, "shinfo_body_check")) {
			const int shape = kept_or(s, {"shinfo_body_shape"}, b->body_shape,
			                          s.get_spin("shinfo_body_shape"));
			const int frame = kept_or(s, {"shinfo_body_frame"}, b->body_frame,
			                          s.get_spin("shinfo_body_frame"));
			// Shape and frame are compared as a pair, and the record is marked once if either
			// differs.
			if (shape != b->body_shape || frame != b->body_frame) {
				b->body_shape = shape;
				b->body_frame = frame;
				b->set_edited(true);
			}
		}
	}

	void fill_explosion(ZorelStudio& s, Shape_info& info) {
		if (Explosion_info* e = fill_part(s, info.explosion, "shinfo_explosion_check",
		                                  "shinfo_explosion_box")) {
			fill_spin(s, "shinfo_explosion_sprite", e->sprite);
			// A negative sound number is shown by the toggle alone; the number spin then holds 0
			// and is disabled.
			fill_toggle(s, "shinfo_explosion_sfx_type", e->sfx < 0);
			fill_spin(s, "shinfo_explosion_sfx_number", e->sfx < 0 ? 0 : e->sfx, e->sfx >= 0);
		}
	}

	void save_explosion(ZorelStudio& s, Shape_info& info) {
		if (Explosion_info* e = save_part(s, info.explosion, "shinfo_explosion_check")) {
			const int sprite = kept_or(s, {"shinfo_explosion_sprite"}, e->sprite,
			                           s.get_spin("shinfo_explosion_sprite"));
			// Both widgets decide this one field, so both are listed: changing either makes the
			// save read the pair, and the toggle wins with -1.
			const int sfx =
			        kept_or(s, {"shinfo_explosion_sfx_type", "shinfo_explosion_sfx_number"}, e->sfx,
			                s.get_toggle("shinfo_explosion_sfx_type")
			                        ? -1
			                        : s.get_spin("shinfo_explosion_sfx_number"));
			if (sprite != e->sprite || sfx != e->sfx) {
				e->sprite = sprite;
				e->sfx    = sfx;
				e->set_edited(true);
			}
		}
	}

	void fill_sound(ZorelStudio& s, Shape_info& info) {
		SFX_info* x = fill_part(s, info.sfxinf, "shinfo_sound_check", "shinfo_sfx_box");
		if (!x) {
			return;
		}
		fill_spin(s, "shinfo_sfx_first", x->sfx);
		// A range of 1 is a single sound. The count and the order of play can be set only for a
		// range above 1.
		fill_toggle(s, "shinfo_single_sfx", x->range == 1);
		fill_spin(s, "shinfo_sfx_count", x->range, x->range > 1);
		fill_combo(s, "shinfo_sfx_type", x->random ? 1 : 0, x->range > 1);
		fill_spin(s, "shinfo_sfx_chance", x->chance);
		fill_toggle(s, "shinfo_sfx_clock_check", x->clock_sfx >= 0);
		fill_spin(s, "shinfo_sfx_clock_sfx", x->clock_sfx, x->clock_sfx >= 0);
		fill_spin(s, "shinfo_sfx_volume", x->volume);
		fill_toggle(s, "shinfo_sfx_frame_check", x->frame >= 0);
		fill_spin(s, "shinfo_sfx_frame", x->frame < 0 ? 0 : x->frame, x->frame >= 0);
	}

	void save_sound(ZorelStudio& s, Shape_info& info) {
		SFX_info* x = save_part(s, info.sfxinf, "shinfo_sound_check");
		if (!x) {
			return;
		}
		store(*x, x->sfx, kept_or(s, {"shinfo_sfx_first"}, x->sfx, s.get_spin("shinfo_sfx_first")));
		// The toggle overrides the count: with it on, 1 is stored whatever the spin shows.
		store(*x, x->range,
		      kept_or(s, {"shinfo_single_sfx", "shinfo_sfx_count"}, x->range,
		              s.get_toggle("shinfo_single_sfx") ? 1 : s.get_spin("shinfo_sfx_count")));
		store(*x, x->random,
		      kept_or(s, {"shinfo_sfx_type"}, x->random,
		              s.get_combo_index("shinfo_sfx_type") != 0));
		store(*x, x->chance,
		      kept_or(s, {"shinfo_sfx_chance"}, x->chance, s.get_spin("shinfo_sfx_chance")));
		// A toggle that is off stores -1, which the fill reads as absent; the frame field below
		// follows the same rule.
		store(*x, x->clock_sfx,
		      kept_or(s, {"shinfo_sfx_clock_check", "shinfo_sfx_clock_sfx"}, x->clock_sfx,
		              s.get_toggle("shinfo_sfx_clock_check") ? s.get_spin("shinfo_sfx_clock_sfx")
		                                                     : -1));
		store(*x, x->volume,
		      kept_or(s, {"shinfo_sfx_volume"}, x->volume, s.get_spin("shinfo_sfx_volume")));
		store(*x, x->frame,
		      kept_or(s, {"shinfo_sfx_frame_check", "shinfo_sfx_frame"}, x->frame,
		              s.get_toggle("shinfo_sfx_frame_check") ? s.get_spin("shinfo_sfx_frame")
		                                                     : -1));
	}

	// The NPC paperdoll's spins, one field each.
	struct Doll_spin {
		const char*  id;
		// A pointer to member, so that one loop can fill all these spins and another can save
		// them; a new spin needs only a new row in the table.
		std::int16_t Paperdoll_npc::*field;
	};
	const Doll_spin doll_spins[] = {
	        {"shinfo_npcpaperdoll_bshape", &Paperdoll_npc::body_shape},
	        {"shinfo_npcpaperdoll_bframe", &Paperdoll_npc::body_frame},
	        {"shinfo_npcpaperdoll_hshape", &Paperdoll_npc::head_shape},
	        {"shinfo_npcpaperdoll_hframe", &Paperdoll_npc::head_frame},
	        {"shinfo_npcpaperdoll_hhelm", &Paperdoll_npc::head_frame_helm},
	        {"shinfo_npcpaperdoll_ashape", &Paperdoll_npc::arms_shape},
	        {"shinfo_npcpaperdoll_aframe", &Paperdoll_npc::arms_frame},
	        {"shinfo_npcpaperdoll_atwohanded", &Paperdoll_npc::arms_frame_2h},
	        {"shinfo_npcpaperdoll_astaff", &Paperdoll_npc::arms_frame_staff},
	};

	void fill_npc_paperdoll(ZorelStudio& s, Shape_info& info) {
		if (Paperdoll_npc* d = fill_part(s, info.npcpaperdoll, "shinfo_npcpaperdoll_check",
		                                 "shinfo_npcpaperdoll_box")) {
			fill_toggle(s, "shinfo_npcpaperdoll_female", d->is_female);
			fill_toggle(s, "shinfo_npcpaperdoll_trans", d->translucent);
			for (const Doll_spin& sp : doll_spins) {
				fill_spin(s, sp.id, d->*sp.field);
			}
		}
	}

	void save_npc_paperdoll(ZorelStudio& s, Shape_info& info) {
		if (Paperdoll_npc* d = save_part(s, info.npcpaperdoll, "shinfo_npcpaperdoll_check")) {
			// The toggles show their values exactly and need no untouched test; store marks the
			// record only on a real change.
			store(*d, d->is_female, s.get_toggle("shinfo_npcpaperdoll_female"));
			store(*d, d->translucent, s.get_toggle("shinfo_npcpaperdoll_trans"));
			for (const Doll_spin& sp : doll_spins) {
				store(*d, d->*sp.field, kept_or(s, {sp.id}, d->*sp.field, s.get_spin(sp.id)));
			}
		}
	}

	// --- Animation ------------------------------------------------------------------

	void fill_animation(ZorelStudio& s, Shape_info& info, int shape) {
		Animation_info* a =
		        fill_part(s, info.aniinf, "shinfo_animation_check", "shinfo_animation_box");
		if (!a) {
			return;
		}
		const int  n     = frame_count(s, shape);
		// Type 2 has neither frame delay nor sound delay to set, and only type 3 has the freeze
		// and recycle values. The widgets that do not apply are still filled, but disabled.
		const bool timed = a->type != 2;
		const bool three = a->type == 3;
		fill_combo(s, "shinfo_animation_type", a->type);
		// A negative count and a count equal to the shape's own both show as all frames. For a
		// shape of 8 frames, -1 and 8 look alike, with the spin disabled at 8.
		const bool all = a->frame_count < 0 || a->frame_count == n;
		fill_toggle(s, "shinfo_animation_frtype", all);
		fill_spin(s, "shinfo_animation_frcount", all ? n : a->frame_count, !all);
		fill_spin(s, "shinfo_animation_ticks", a->frame_delay, timed);
		fill_toggle(s, "shinfo_animation_sfxsynch", a->sfx_delay < 0, timed);
		// The spin shows 1 for a delay of 0 or less. A negative delay also switches the toggle on,
		// while 0 leaves it off, and a stored 0 is kept while both widgets are untouched.
		fill_spin(s, "shinfo_animation_sfxdelay", a->sfx_delay <= 0 ? 1 : a->sfx_delay,
		          a->sfx_delay >= 0 && timed);
		const int  chance = a->freeze_first_chance;
		const bool some   = chance >= 1 && chance <= 99;
		// 100 and 0 have entries of their own, and any other chance shows entry 2 with the spin. A
		// chance of 40 gives entry 2 and a spin of 40, enabled for type 3.
		fill_combo(s, "shinfo_animation_freezefirst",
		           chance == 100 ? 0
		           : chance == 0 ? 1
		                         : 2,
		           three);
		fill_spin(s, "shinfo_animation_freezechance", some ? chance : 1, three && some);
		// Recycle 0 means the whole animation, so the spin shows the frame count for it, disabled.
		fill_toggle(s, "shinfo_animation_rectype", a->recycle == 0, three);
		fill_spin(s, "shinfo_animation_recycle", a->recycle == 0 ? n : a->recycle,
		          three && a->recycle != 0);
	}

	void save_animation(ZorelStudio& s, Shape_info& info, int shape) {
		Animation_info* a = save_part(s, info.aniinf, "shinfo_animation_check");
		if (!a) {
			return;
		}
		const int n = frame_count(s, shape);
		// The type has to be stored first, since the early returns below test the new type, not
		// the one that was filled.
		store(*a, a->type,
		      kept_or(s, {"shinfo_animation_type"}, a->type,
		              s.get_combo_index("shinfo_animation_type")));
		const int count = s.get_spin("shinfo_animation_frcount");
		// A count equal to the number of frames is stored as -1, meaning all. For a shape of 8
		// frames, typing 8 stores -1 and typing 5 stores 5; an untouched 8 stays 8.
		store(*a, a->frame_count,
		      kept_or(s, {"shinfo_animation_frtype", "shinfo_animation_frcount"}, a->frame_count,
		              s.get_toggle("shinfo_animation_frtype") || count == n ? -1 : count));
		// The remaining fields do not apply to type 2 and keep what they held; the return for
		// types other than 3 below does the same.
		if (a->type == 2) {
			return;
		}
		store(*a, a->frame_delay,
		      kept_or(s, {"shinfo_animation_ticks"}, a->frame_delay,
		              s.get_spin("shinfo_animation_ticks")));
		store(*a, a->sfx_delay,
		      kept_or(s, {"shinfo_animation_sfxsynch", "shinfo_animation_sfxdelay"}, a->sfx_delay,
		              s.get_toggle("shinfo_animation_sfxsynch")
		                      ? -1
		                      : s.get_spin("shinfo_animation_sfxdelay")));
		if (a->type != 3) {
			return;
		}
		// The reverse of the fill: entry 0 gives 100, entry 1 gives 0, and any other entry takes
		// the spin.
		const int first  = s.get_combo_index("shinfo_animation_freezefirst");
		const int chance = first == 0   ? 100
		                   : first == 1 ? 0
		                                : s.get_spin("shinfo_animation_freezechance");
		store(*a, a->freeze_first_chance,
		      kept_or(s, {"shinfo_animation_freezefirst", "shinfo_animation_freezechance"},
		              a->freeze_first_chance, chance));
		const int r = s.get_toggle("shinfo_animation_rectype")
		                      ? n
		                      : s.get_spin("shinfo_animation_recycle");
		// The full frame count is stored as 0, whether it came from the toggle or was typed: with
		// 8 frames, 8 becomes 0 and 5 stays 5.
		store(*a, a->recycle,
		      kept_or(s, {"shinfo_animation_rectype", "shinfo_animation_recycle"}, a->recycle,
		              r == n ? 0 : r));
	}
} // namespace

void ZorelStudio::fill_shape_info(Shape_info* info, GtkWidget* notebook, int shape, int frame) {
	if (!info) {
		return;
	}
	Shape_window_state& st  = get_shape_window_state();
	// The earlier value is put back at the end instead of plain false, so a fill made while the
	// window is still opening does not end that state too soon.
	const bool          was = st.window_opening;
	st.window_opening       = true;
	// What was remembered for the shape shown before must go, or widgets this fill skips could
	// pass as untouched and keep a new part's zeros.
	st.filled.clear();
	fill_shape_page(*this, *info);
	set_frame_fields(frame);
	fill_combat_pages(*this, *info, shape, frame);
	// Has to follow fill_shape_page, as it reads the class, barge and field widgets filled there.
	fill_single_values(*this, *info);
	fill_body(*this, *info);
	fill_explosion(*this, *info);
	fill_sound(*this, *info);
	fill_npc_paperdoll(*this, *info);
	fill_animation(*this, *info, shape);
	fill_list_pages(*this, *info, shape, frame);
	st.window_opening = was;
	if (notebook) {
		gtk_widget_show(notebook);
	}
}

void ZorelStudio::save_shape_info(Shape_info* info, int shape, int frame) {
	if (!info) {
		return;
	}
	// The pages write straight into the information in this order, each setting its own edited
	// marks.
	save_shape_page(*this, *info, frame);
	save_combat_pages(*this, *info, shape, frame);
	save_container(*this, *info);
	save_mountain_barge_field(*this, *info);
	save_body(*this, *info);
	save_explosion(*this, *info);
	save_sound(*this, *info);
	save_npc_paperdoll(*this, *info);
	save_animation(*this, *info, shape);
	save_list_pages(*this, *info, shape, frame);
	// Both marks are set at every save, even when no value differed; the finer marks are in
	// edited_items and in the records.
	shape_info_modified = true;
	shape_data_modified = true;
	// The cast gives null when there is no browser or it is of another kind, and then no status is
	// refreshed.
	if (auto* chooser = dynamic_cast<Shape_chooser*>(browser)) {
		chooser->show_status();
	}
}
