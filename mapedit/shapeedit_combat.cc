// The combat pages of the shape-information window: weapon, ammunition,
// the hit usecode they share, armour, NPC flags and monster; and the
// window's presets list.
//
// A value goes back as it was read unless the user changed its widget: the
// fill remembers, on each widget, what it showed and the stored value, so
// that kinds a combo does not know and numbers past a spin's range survive
// Apply.
#include "mapedit/shapeedit_pages.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"
#include "shapes/shapeinf/shapeinf.h"

namespace {
	using SI = Shape_info;

	// --- What the fill showed ------------------------------------------------

	struct Shown {
		// Read back from the widget after the fill, so it is what the widget really shows. A
		// stored 300 in a spin that ends at 255 leaves 255 here and 300 in stored.
		int         value = 0;  // the spin's value or the combo's index
		std::string text;       // an entry's text
		// The save returns this in place of the widget's value as long as the widget has not moved
		// from what the fill left in it.
		int         stored = 0; // the value read from the shape information
	};
	constexpr const char* shown_key = "zorel-shown";

	// The widget owns the record. Setting the key again runs the deleter on the earlier record, so
	// refilling for another shape does not leak, and an id without a widget is skipped.
	void remember(GtkWidget* w, Shown s) {
		if (w) {
			g_object_set_data_full(G_OBJECT(w), shown_key, new Shown(std::move(s)),
			                       [](gpointer p) { delete static_cast<Shown*>(p); });
		}
	}
	// Null when the widget is missing, was not filled, or was forgotten. The pointer belongs to
	// the widget and dies at the next remember or forget_shown on it, so don't keep it across a
	// fill.
	const Shown* shown_of(GtkWidget* w) {
		return w ? static_cast<const Shown*>(g_object_get_data(G_OBJECT(w), shown_key)) : nullptr;
	}
	// A page whose record is missing keeps other values in its widgets: they
	// say nothing about this shape.
	void forget_shown(GtkWidget* w) {
		if (!w) {
			return;
		}
		// Setting null data drops the key and runs the deleter given in remember.
		g_object_set_data(G_OBJECT(w), shown_key, nullptr);
		if (GTK_IS_CONTAINER(w)) {
			// GTK hands over a new list whose elements still belong to the container, so only the
			// list itself is the caller's to free. The recursion is needed because the remembered
			// widgets may sit in boxes within the page's box.
			const Glist_ptr children(gtk_container_get_children(GTK_CONTAINER(w)));
			for (GList* it = children.get(); it; it = it->next) {
				forget_shown(GTK_WIDGET(it->data));
			}
		}
	}

	// Pairs each fill method with a save method for the same builder id. A Page keeps nothing but
	// the studio reference: what was shown lives on the widgets, which is why the save can make a
	// new Page and still find what an earlier fill left.
	class Page {
	public:
		explicit Page(ZorelStudio& s) : studio(s) {}

		// Fill: sets the widget and remembers what it shows for stored.
		void spin(const char* id, int stored, bool sensitive = true) {
			// The widget must be set first, because remember_spin reads the value back from it,
			// after the spin has limited it to its range.
			studio.set_spin(id, stored, sensitive);
			remember_spin(id, stored);
		}
		void combo(const char* id, int index, int stored, bool sensitive = true) {
			studio.set_combo_index(id, index, sensitive);
			// Keeps the index the combo reports after being set, not the one asked for. A kind the
			// combo has no row for is thus still recognised as unchanged later, and its stored
			// value comes back.
			remember(studio.get_widget(id), {studio.get_combo_index(id), {}, stored});
		}
		// Takes stored and shown apart because some values have no sensible text: a hit usecode of
		// -1 is shown as 0, and an untouched entry still gives -1 back.
		void hex_entry(const char* id, int stored, int shown, bool sensitive = true) {
			studio.set_num_entry(id, shown, true, sensitive);
			const char* text = studio.get_text_entry(id);
			remember(studio.get_widget(id), {0, text ? text : "", stored});
		}
		void remember_spin(const char* id, int stored) {
			remember(studio.get_widget(id), {studio.get_spin(id), {}, stored});
		}

		// Save: the stored value while the widget shows what the fill put
		// there, else the widget's value (or mapped from it).
		int spin(const char* id) {
			const int v = studio.get_spin(id);
			// Dereferencing is valid here because unchanged_number is true only when the widget
			// has a Shown.
			return unchanged_number(id, v) ? shown_of(studio.get_widget(id))->stored : v;
		}
		// The caller works out mapped from the current index beforehand; it is used only when the
		// index has moved or nothing was remembered.
		int combo(const char* id, int mapped) {
			return unchanged_number(id, studio.get_combo_index(id))
			               ? shown_of(studio.get_widget(id))->stored
			               : mapped;
		}
		int hex_entry(const char* id) {
			const Shown* s    = shown_of(studio.get_widget(id));
			const char*  text = studio.get_text_entry(id);
			// The comparison is on text, not on the number, so any retyping that leaves different
			// characters counts as a change and the entry is parsed.
			if (s && text && s->text == text) {
				return s->stored;
			}
			return studio.get_num_entry(id);
		}
		// Two widgets (a combo and its shape spin, two combos) hold one
		// value together.
		int joint(const char* first, const char* second, int mapped) {
			// Both widgets must be unmoved, and the answer is the first one's stored value, so the
			// first id has to be the widget that was given the whole value. For ammo -2 the combo
			// remembers -2 but the shape spin remembers 0; swapping the ids would save 0.
			if (unchanged_number(first, current(first)) &&
			    unchanged_number(second, current(second))) {
				return shown_of(studio.get_widget(first))->stored;
			}
			return mapped;
		}

		bool toggle(const char* id) { return studio.get_toggle(id); }
		void toggle(const char* id, bool on, bool sensitive = true) {
			studio.set_toggle(id, on, sensitive);
		}
		// Toggles carry no Shown: their state is read and stored directly. The count of 8 is
		// fixed, so each id table passed in needs eight entries.
		unsigned bits(const char* const* ids) { return studio.get_bit_toggles(ids, 8); }
		void     bits(const char* const* ids, unsigned v) { studio.set_bit_toggles(ids, 8, v); }

		// The page's check and box; a missing record forgets the box's
		// widgets.
		bool page(const char* check, const char* box, bool exists) {
			studio.set_toggle(check, exists);
			studio.set_visible(box, exists);
			if (!exists) {
				// Without this, switching the page on for a shape that has no record would find
				// the widgets unchanged since an earlier shape and save that shape's stored
				// numbers, even ones the widgets could not show.
				forget_shown(studio.get_widget(box));
			}
			return exists;
		}

		ZorelStudio& studio;

	private:
		// A spin's value or a combo's index.
		int current(const char* id) {
			// The widget's type decides how to read it, so joint can mix a combo with a spin or
			// take two combos.
			GtkWidget* w = studio.get_widget(id);
			return w && GTK_IS_SPIN_BUTTON(w) ? studio.get_spin(id) : studio.get_combo_index(id);
		}
		bool unchanged_number(const char* id, int now) {
			// A widget with nothing remembered counts as changed, so a newly created record takes
			// its values from what the widgets show.
			const Shown* s = shown_of(studio.get_widget(id));
			return s && s->value == now;
		}
	};

	// Stores v into a record's field when it differs, marking the record.
	template <class T> void store(Base_info& rec, T& field, int v) {
		// The comparison is made after the cast to the field's type, so a value that only differs
		// as an int is no edit: -1 against an unsigned byte holding 255 compares equal. The edited
		// mark is only ever set here, so one changed field is enough to mark the record.
		if (field != static_cast<T>(v)) {
			field = static_cast<T>(v);
			rec.set_edited(true);
		}
	}
	template <class T> void store_bool(Base_info& rec, T& field, bool v) {
		if (field != v) {
			field = v;
			rec.set_edited(true);
		}
	}
	// A Shape_info value with its data-item bit.
	template <class T> void store_item(Shape_info& info, T& field, int v, std::uint32_t bit) {
		// These values sit in Shape_info itself and have no record to mark, so the change is noted
		// as a bit in edited_items instead.
		if (field != static_cast<T>(v)) {
			field = static_cast<T>(v);
			info.edited_items |= bit;
		}
	}

	// A page's part record for the save: null when its toggle is off (the
	// record deleted); created zero-filled and marked edited when missing,
	// so that it is written even with every field 0.
	template <class Part>
	Part* record_for_save(Page& p, const char* check, std::unique_ptr<Part>& part) {
		// The page's check alone decides whether the record lives on. The returned pointer stays
		// owned by part, so callers must stop on null and must not keep it after the save.
		if (!p.toggle(check)) {
			part.reset();
			return nullptr;
		}
		if (!part) {
			part = std::make_unique<Part>(edited_flag);
		}
		return part.get();
	}

	// Negative shape numbers: kinds of ammunition (-1 to -3) and sprites
	// (-1, -3).
	int sprite_index(int v) {
		// Everything below -1 shares index 2. A stored -2 therefore looks like -3 in the combo,
		// and survives only because joint returns the stored value while neither widget is
		// touched.
		return v >= 0 ? 0 : v == -1 ? 1 : 2;
	}
	// An index of -1, with no row selected, falls through to the shape number just as index 0
	// does.
	int sprite_value(int index, int shape) {
		return index == 1 ? -1 : index == 2 ? -3 : shape;
	}

	const char* const weapon_powers[8] = {
	        "shinfo_weapon_pow0", "shinfo_weapon_pow1", "shinfo_weapon_pow2", "shinfo_weapon_pow3",
	        "shinfo_weapon_pow4", "shinfo_weapon_pow5", "shinfo_weapon_pow6", "shinfo_weapon_pow7"};
	const char* const ammo_powers[8] = {"shinfo_ammo_pow0", "shinfo_ammo_pow1", "shinfo_ammo_pow2",
	                                    "shinfo_ammo_pow3", "shinfo_ammo_pow4", "shinfo_ammo_pow5",
	                                    "shinfo_ammo_pow6", "shinfo_ammo_pow7"};
	const char* const armor_immunities[8] = {"shinfo_armor_immun0", "shinfo_armor_immun1",
	                                         "shinfo_armor_immun2", "shinfo_armor_immun3",
	                                         "shinfo_armor_immun4", "shinfo_armor_immun5",
	                                         "shinfo_armor_immun6", "shinfo_armor_immun7"};
	const char* const actor_flags[8]      = {
	             "shinfo_actor_flag0", "shinfo_actor_flag1", "shinfo_actor_flag2", "shinfo_actor_flag3",
	             "shinfo_actor_flag4", "shinfo_actor_flag5", "shinfo_actor_flag6", "shinfo_actor_flag7"};
	const char* const monster_vulns[8]      = {"shinfo_monster_vuln0", "shinfo_monster_vuln1",
	                                           "shinfo_monster_vuln2", "shinfo_monster_vuln3",
	                                           "shinfo_monster_vuln4", "shinfo_monster_vuln5",
	                                           "shinfo_monster_vuln6", "shinfo_monster_vuln7"};
	const char* const monster_immunities[8] = {"shinfo_monster_immun0", "shinfo_monster_immun1",
	                                           "shinfo_monster_immun2", "shinfo_monster_immun3",
	                                           "shinfo_monster_immun4", "shinfo_monster_immun5",
	                                           "shinfo_monster_immun6", "shinfo_monster_immun7"};
	const char* const monster_flags[8]      = {"shinfo_monster_flag0", "shinfo_monster_flag1",
	                                           "shinfo_monster_flag2", "shinfo_monster_flag3",
	                                           "shinfo_monster_flag4", "shinfo_monster_flag5",
	                                           "shinfo_monster_flag6", "shinfo_monster_flag7"};

	// The eleven monster toggles and their fields.
	struct Monster_toggle {
		const char* id;
		// A pointer to member lets the fill and save loops share this table: a row added here is
		// both shown and saved.
		bool Monster_info::*field;
	};
	const Monster_toggle monster_toggles[] = {
	        {"shinfo_monster_splits", &Monster_info::splits},
	        {"shinfo_monster_cant_yell", &Monster_info::cant_yell},
	        {"shinfo_monster_cant_bleed", &Monster_info::cant_bleed},
	        {"shinfo_monster_sleep_safe", &Monster_info::sleep_safe},
	        {"shinfo_monster_charm_safe", &Monster_info::charm_safe},
	        {"shinfo_monster_curse_safe", &Monster_info::curse_safe},
	        {"shinfo_monster_paralysis_safe", &Monster_info::paralysis_safe},
	        {"shinfo_monster_poison_safe", &Monster_info::poison_safe},
	        {"shinfo_monster_death_safe", &Monster_info::death_safe},
	        {"shinfo_monster_power_safe", &Monster_info::power_safe},
	        {"shinfo_monster_cant_die", &Monster_info::cant_die},
	};

	// --- Weapon ----------------------------------------------------------------

	// The hit usecode widgets of one page: filled when its record exists.
	void fill_hit_usecode(Page& p, const Shape_info& info, unsigned powers, const char* check,
	                      const char* entry, const char* browse) {
		// Bit 7 of the powers governs only whether the widgets can be used. The check still shows
		// whether a usecode is set, so a shape with a usecode but without the bit appears ticked
		// and greyed.
		const bool bit7 = powers & 0x80;
		const int  uc   = info.on_hit_usecode;
		p.toggle(check, uc >= 0, bit7);
		// Remembers uc itself, even when it is -1 and the entry shows 0.
		p.hex_entry(entry, uc, uc >= 0 ? uc : 0, bit7 && uc >= 0);
		p.studio.set_sensitive(browse, bit7 && uc >= 0);
	}

	void fill_weapon(Page& p, const Shape_info& info) {
		const Weapon_info* w = info.weapon.get();
		// A missing record ends the fill here, leaving the widgets as they were but with their
		// remembered values dropped by page.
		if (!p.page("shinfo_weapon_check", "shinfo_weapon_box", w)) {
			return;
		}
		// Shown as a signed byte, so 255 appears as -1. On the way back store casts to the field's
		// type before comparing.
		p.spin("shinfo_weapon_damage", static_cast<std::int8_t>(w->damage));
		p.combo("shinfo_weapon_type", w->damage_type, w->damage_type);
		p.spin("shinfo_weapon_range", w->range);
		// Kinds -1 to -3 become rows 1 to 3, and row 0 means a shape number. An unknown -5 also
		// lands on row 0 with the spin at 0, yet an untouched pair saves -5 again.
		const int ammo_index = w->ammo >= 0 ? 0 : -w->ammo <= 3 ? -w->ammo : 0;
		p.combo("shinfo_weapon_ammo", ammo_index, w->ammo);
		// For a negative kind this spin is greyed and remembers 0, not the kind; the combo above
		// holds the real value, and is therefore named first in the save's joint.
		p.spin("shinfo_weapon_ammo_shape", w->ammo >= 0 ? w->ammo : 0, w->ammo >= 0);
		p.combo("shinfo_weapon_sprite", sprite_index(w->projectile), w->projectile);
		p.spin("shinfo_weapon_proj", w->projectile >= 0 ? w->projectile : 0, w->projectile >= 0);
		p.combo("shinfo_weapon_uses", w->uses, w->uses);
		p.spin("shinfo_weapon_sfx", w->sfx);
		p.spin("shinfo_weapon_hitsfx", w->hitsfx);
		p.hex_entry("shinfo_weapon_uc", w->usecode, w->usecode);
		p.bits(weapon_powers, w->powers);
		p.toggle("shinfo_weapon_flag0", w->flag0);
		p.toggle("shinfo_weapon_flag1", w->flag1);
		p.toggle("shinfo_weapon_flag2", w->flag2);
		p.toggle("shinfo_weapon_flag3", w->flag3);
		p.toggle("shinfo_weapon_always", w->always);
		p.toggle("shinfo_weapon_target", w->needs_target, false);
		p.toggle("shinfo_weapon_returns", w->returns);
		// Bits 0-1 pick this row and bits 2-3 the projectile's: 0x0E gives rows 2 and 3. Both
		// combos remember the whole byte, not their own part, so that joint can return it
		// unaltered.
		p.combo("shinfo_weapon_frames", w->frames & 3, w->frames);
		p.combo("shinfo_proj_frames", (w->frames >> 2) & 3, w->frames);
		p.spin("shinfo_proj_rotation", w->rotation);
		// Speeds 1 to 4 map to rows 0 to 3. Any other speed shows row 0 but is remembered, so 7
		// stays 7 until another row is picked.
		p.combo("shinfo_proj_speed", w->speed >= 1 && w->speed <= 4 ? w->speed - 1 : 0, w->speed);
		fill_hit_usecode(p, info, w->powers, "shinfo_weapon_usecode_check", "shinfo_weapon_usecode",
		                 "shinfo_weapon_usecode_browse");
	}

	void save_weapon(Page& p, Shape_info& info) {
		// From here on w is either the shape's own record or a new one already marked edited; null
		// means the record has just been deleted.
		Weapon_info* w = record_for_save(p, "shinfo_weapon_check", info.weapon);
		if (!w) {
			return;
		}
		store(*w, w->damage, p.spin("shinfo_weapon_damage"));
		// With no row selected the index is -1, which must not reach the field, so the fallback is
		// 0. It counts only if the combo no longer shows what the fill left.
		const int type = p.studio.get_combo_index("shinfo_weapon_type");
		store(*w, w->damage_type, p.combo("shinfo_weapon_type", type < 0 ? 0 : type));
		store(*w, w->range, p.spin("shinfo_weapon_range"));
		const int ammo_index = p.studio.get_combo_index("shinfo_weapon_ammo");
		const int ammo_shape = p.studio.get_spin("shinfo_weapon_ammo_shape");
		// Rows 1 to 3 turn back into -1 to -3; any other row takes the spin. Moving from row 2 to
		// row 0 with 500 in the spin changes -2 into 500.
		store(*w, w->ammo,
		      p.joint("shinfo_weapon_ammo", "shinfo_weapon_ammo_shape",
		              ammo_index >= 1 && ammo_index <= 3 ? -ammo_index : ammo_shape));
		const int sprite = p.studio.get_combo_index("shinfo_weapon_sprite");
		// The combo comes first for the same reason as with the ammunition: the shape spin
		// remembers only 0 for a negative sprite.
		store(*w, w->projectile,
		      p.joint("shinfo_weapon_sprite", "shinfo_weapon_proj",
		              sprite_value(sprite, p.studio.get_spin("shinfo_weapon_proj"))));
		const int uses = p.studio.get_combo_index("shinfo_weapon_uses");
		store(*w, w->uses, p.combo("shinfo_weapon_uses", uses < 0 ? 0 : uses));
		store(*w, w->sfx, p.spin("shinfo_weapon_sfx"));
		store(*w, w->hitsfx, p.spin("shinfo_weapon_hitsfx"));
		store(*w, w->usecode, p.hex_entry("shinfo_weapon_uc"));
		store(*w, w->powers, static_cast<int>(p.bits(weapon_powers)));
		store_bool(*w, w->flag0, p.toggle("shinfo_weapon_flag0"));
		store_bool(*w, w->flag1, p.toggle("shinfo_weapon_flag1"));
		store_bool(*w, w->flag2, p.toggle("shinfo_weapon_flag2"));
		store_bool(*w, w->flag3, p.toggle("shinfo_weapon_flag3"));
		store_bool(*w, w->always, p.toggle("shinfo_weapon_always"));
		store_bool(*w, w->needs_target, p.toggle("shinfo_weapon_target"));
		store_bool(*w, w->returns, p.toggle("shinfo_weapon_returns"));
		// The two frame counts share one byte; its other bits stay.
		const int wf = p.studio.get_combo_index("shinfo_weapon_frames");
		const int pf = p.studio.get_combo_index("shinfo_proj_frames");
		// With 0xA6 stored the rows are 2 and 1. Choosing row 3 for the projectile gives 0xA0 | 2
		// | 0x0C, that is 0xAE, with the upper four bits kept from the record.
		const int frames =
		        (w->frames & 0xf0) | ((wf < 0 ? 0 : wf) & 3) | (((pf < 0 ? 0 : pf) & 3) << 2);
		store(*w, w->frames, p.joint("shinfo_weapon_frames", "shinfo_proj_frames", frames));
		store(*w, w->rotation, p.spin("shinfo_proj_rotation"));
		const int speed = p.studio.get_combo_index("shinfo_proj_speed");
		// Undoes the fill's minus one, so row 2 is speed 3 and no selection becomes speed 1.
		store(*w, w->speed, p.combo("shinfo_proj_speed", (speed < 0 ? 0 : speed) + 1));
	}

	// --- Ammunition ------------------------------------------------------------

	void fill_ammo(Page& p, const Shape_info& info) {
		const Ammo_info* a = info.ammo.get();
		if (!p.page("shinfo_ammo_check", "shinfo_ammo_box", a)) {
			return;
		}
		p.spin("shinfo_ammo_family", a->family_shape);
		p.spin("shinfo_ammo_damage", a->damage);
		p.combo("shinfo_ammo_type", a->damage_type, a->damage_type);
		p.combo("shinfo_ammo_sprite", sprite_index(a->sprite), a->sprite);
		// Greyed at 0 for a negative sprite, whose real value is remembered by the combo on the
		// line before.
		p.spin("shinfo_ammo_proj", a->sprite >= 0 ? a->sprite : 0, a->sprite >= 0);
		p.bits(ammo_powers, a->powers);
		p.toggle("shinfo_ammo_flag0", a->flag0);
		p.toggle("shinfo_ammo_flag1", a->flag1);
		p.toggle("shinfo_ammo_flag2", a->flag2);
		p.toggle("shinfo_ammo_flag3", a->flag3);
		p.toggle("shinfo_ammo_flag6", a->flag6);
		p.toggle("shinfo_ammo_special", a->special);
		// Greyed for special ammunition, since the save then ignores the combo.
		p.combo("shinfo_ammo_drop", a->drop_type, a->drop_type, !a->special);
		// Only mirrors bit 7 of the powers and is greyed. save_ammo does not read it; the bit is
		// saved through the power toggles.
		p.toggle("shinfo_ammo_flag7", a->powers & 0x80, false);
		// Shows the same on_hit_usecode as the weapon page, but greyed by the ammunition's own
		// powers, so the two pages can differ in what is usable.
		fill_hit_usecode(p, info, a->powers, "shinfo_ammo_usecode_check", "shinfo_ammo_usecode",
		                 "shinfo_ammo_usecode_browse");
	}

	void save_ammo(Page& p, Shape_info& info) {
		Ammo_info* a = record_for_save(p, "shinfo_ammo_check", info.ammo);
		if (!a) {
			return;
		}
		store(*a, a->family_shape, p.spin("shinfo_ammo_family"));
		store(*a, a->damage, p.spin("shinfo_ammo_damage"));
		const int type = p.studio.get_combo_index("shinfo_ammo_type");
		store(*a, a->damage_type, p.combo("shinfo_ammo_type", type < 0 ? 0 : type));
		const int sprite = p.studio.get_combo_index("shinfo_ammo_sprite");
		store(*a, a->sprite,
		      p.joint("shinfo_ammo_sprite", "shinfo_ammo_proj",
		              sprite_value(sprite, p.studio.get_spin("shinfo_ammo_proj"))));
		store(*a, a->powers, static_cast<int>(p.bits(ammo_powers)));
		store_bool(*a, a->flag0, p.toggle("shinfo_ammo_flag0"));
		store_bool(*a, a->flag1, p.toggle("shinfo_ammo_flag1"));
		store_bool(*a, a->flag2, p.toggle("shinfo_ammo_flag2"));
		store_bool(*a, a->flag3, p.toggle("shinfo_ammo_flag3"));
		store_bool(*a, a->flag6, p.toggle("shinfo_ammo_flag6"));
		const bool special = p.toggle("shinfo_ammo_special");
		store_bool(*a, a->special, special);
		// Special ammunition is stored with drop type 0 whatever the combo shows or remembers, so
		// a nonzero type read with the special flag is replaced and the record marked edited.
		if (special) {
			store(*a, a->drop_type, 0);
		} else {
			const int drop = p.studio.get_combo_index("shinfo_ammo_drop");
			store(*a, a->drop_type, p.combo("shinfo_ammo_drop", drop < 0 ? 0 : drop));
		}
	}

	// The hit usecode: from the entry whose check is active on a page that
	// is switched on, the weapon's first. A check on a page that is off
	// still holds an earlier shape's state and never counts.
	void save_hit_usecode(Page& p, Shape_info& info) {
		const bool weapon_on = p.toggle("shinfo_weapon_check");
		const bool ammo_on   = p.toggle("shinfo_ammo_check");
		// With both pages off there is no widget to speak for the usecode, so the stored value is
		// left alone rather than cleared.
		if (!weapon_on && !ammo_on) {
			return;
		}
		// Stays -1, meaning no usecode, when a page is on but no check counts. With the weapon's
		// check off and the ammunition's on, the ammunition's entry is used.
		int uc = -1;
		if (weapon_on && p.toggle("shinfo_weapon_usecode_check")) {
			uc = p.hex_entry("shinfo_weapon_usecode");
		} else if (ammo_on && p.toggle("shinfo_ammo_usecode_check")) {
			uc = p.hex_entry("shinfo_ammo_usecode");
		}
		// The value belongs to the shape, not to the weapon or ammunition record, so neither
		// record is marked by it.
		store_item(info, info.on_hit_usecode, uc, SI::on_hit_usecode_flag);
	}

	// --- Armour and NPC flags ----------------------------------------------------

	void fill_armor(Page& p, const Shape_info& info) {
		const Armor_info* a = info.armor.get();
		if (!p.page("shinfo_armor_check", "shinfo_armor_box", a)) {
			return;
		}
		p.spin("shinfo_armor_value", a->protection);
		p.bits(armor_immunities, a->immunities);
	}

	void save_armor(Page& p, Shape_info& info) {
		Armor_info* a = record_for_save(p, "shinfo_armor_check", info.armor);
		if (!a) {
			return;
		}
		store(*a, a->protection, p.spin("shinfo_armor_value"));
		store(*a, a->immunities, static_cast<int>(p.bits(armor_immunities)));
	}

	void fill_npc_flags(Page& p, const Shape_info& info) {
		// There is no record to test for, so a nonzero value stands for one, and the page is
		// handled here without Page::page.
		const bool any = info.actor_flags != 0;
		p.toggle("shinfo_npcflags_check", any);
		p.studio.set_visible("shinfo_npcflags_box", any);
		if (any) {
			p.bits(actor_flags, info.actor_flags);
		}
	}

	void save_npc_flags(Page& p, Shape_info& info) {
		// An unticked check saves 0, which the next fill shows as a page switched off.
		const int flags =
		        p.toggle("shinfo_npcflags_check") ? static_cast<int>(p.bits(actor_flags)) : 0;
		store_item(info, info.actor_flags, flags, SI::actor_flags_flag);
	}

	// --- Monster -----------------------------------------------------------------

	void fill_monster(Page& p, const Shape_info& info) {
		const Monster_info* m = info.monstinf.get();
		if (!p.page("shinfo_monster_check", "shinfo_monster_box", m)) {
			return;
		}
		p.spin("shinfo_monster_str", m->strength);
		p.spin("shinfo_monster_dex", m->dexterity);
		p.spin("shinfo_monster_intel", m->intelligence);
		p.spin("shinfo_monster_cmb", m->combat);
		p.spin("shinfo_monster_armor", m->armor);
		p.spin("shinfo_monster_wpn", m->weapon);
		p.spin("shinfo_monster_reach", m->reach);
		p.spin("shinfo_monster_equip", m->equip_offset);
		p.spin("shinfo_monster_sfx", m->sfx);
		p.combo("shinfo_monster_align", m->alignment, m->alignment);
		p.combo("shinfo_monster_attackmode", m->attack_mode, m->attack_mode);
		p.bits(monster_vulns, m->vulnerable);
		p.bits(monster_immunities, m->immune);
		p.bits(monster_flags, m->monster_flags);
		for (const Monster_toggle& t : monster_toggles) {
			p.toggle(t.id, m->*t.field);
		}
		// The food is kept in Shape_info, but its spin is on this page, so it is filled only when
		// there is a monster record.
		p.spin("shinfo_monster_food", info.monster_food);
	}

	void save_monster(Page& p, Shape_info& info) {
		Monster_info* m = record_for_save(p, "shinfo_monster_check", info.monstinf);
		if (!m) {
			return; // The food stays.
		}
		// All seven arguments are plain ints, so the compiler would not notice two ids swapped;
		// keep them in the order set_stats expects.
		m->set_stats(p.spin("shinfo_monster_str"), p.spin("shinfo_monster_dex"),
		             p.spin("shinfo_monster_intel"), p.spin("shinfo_monster_cmb"),
		             p.spin("shinfo_monster_armor"), p.spin("shinfo_monster_wpn"),
		             p.spin("shinfo_monster_reach"));
		store(*m, m->equip_offset, p.spin("shinfo_monster_equip"));
		store(*m, m->sfx, p.spin("shinfo_monster_sfx"));
		const int align = p.studio.get_combo_index("shinfo_monster_align");
		store(*m, m->alignment, p.combo("shinfo_monster_align", align < 0 ? 0 : align));
		const int mode = p.studio.get_combo_index("shinfo_monster_attackmode");
		store(*m, m->attack_mode, p.combo("shinfo_monster_attackmode", mode < 0 ? 0 : mode));
		store(*m, m->vulnerable, static_cast<int>(p.bits(monster_vulns)));
		store(*m, m->immune, static_cast<int>(p.bits(monster_immunities)));
		store(*m, m->monster_flags, static_cast<int>(p.bits(monster_flags)));
		for (const Monster_toggle& t : monster_toggles) {
			// Writes through the same member pointer the fill read, marking the record only for
			// toggles that differ.
			store_bool(*m, m->*t.field, p.toggle(t.id));
		}
		// Saved apart from the record's fields, with its own bit in edited_items.
		store_item(info, info.monster_food, p.spin("shinfo_monster_food"), SI::monster_food_flag);
	}

	// --- Usecode browse buttons --------------------------------------------------

	// The chosen function's number into the entry: a name there would be
	// read back as 0.
	void browse_usecode(const char* entry) {
		ZorelStudio& s      = *ZorelStudio::get_instance();
		const char*  chosen = s.choose_usecode(true);
		// Asked for after choose_usecode has returned, because the number belongs to the choice
		// just made.
		const int    number = s.get_chosen_usecode_number();
		// An empty choice or a negative number leaves the entry as it was, and with it the
		// remembered text, so a stored value still survives Apply.
		if (chosen && *chosen && number >= 0) {
			// Written in the same number format as hex_entry uses. A different number gives a
			// different text, so the save parses the entry instead of returning the stored value.
			s.set_num_entry(entry, number, true, true);
		}
	}
} // namespace

void fill_combat_pages(ZorelStudio& studio, Shape_info& info, int, int) {
	Page p(studio);
	fill_weapon(p, info);
	fill_ammo(p, info);
	fill_armor(p, info);
	fill_npc_flags(p, info);
	fill_monster(p, info);
}

// Expects fill_combat_pages to have run last for this same shape. Unchanged widgets give back the
// values remembered from the latest fill, so saving into another shape would copy the filled
// shape's numbers to it.
void save_combat_pages(ZorelStudio& studio, Shape_info& info, int, int) {
	Page p(studio);
	save_weapon(p, info);
	save_ammo(p, info);
	save_hit_usecode(p, info);
	save_armor(p, info);
	save_npc_flags(p, info);
	save_monster(p, info);
}

void refresh_shape_presets(ZorelStudio& studio) {
	studio.fill_presets_list();
}

G_MODULE_EXPORT void on_open_equip_button_clicked(GtkButton*, gpointer) {
	ZorelStudio& s = *ZorelStudio::get_instance();
	// Uses the number now in the spin, so an edit that has not been applied yet is followed too.
	s.open_equip_window(s.get_spin("shinfo_monster_equip"));
}

// This is the weapon's own usecode, stored in its record, not the hit usecode shared with the
// ammunition page.
G_MODULE_EXPORT void on_shinfo_weapon_uc_browse_clicked(GtkButton*, gpointer) {
	browse_usecode("shinfo_weapon_uc");
}

G_MODULE_EXPORT void on_shinfo_weapon_usecode_browse_clicked(GtkButton*, gpointer) {
	browse_usecode("shinfo_weapon_usecode");
}

// Fills only this page's entry. While the weapon page is on with its hit usecode ticked, the save
// reads that page's entry instead.
G_MODULE_EXPORT void on_shinfo_ammo_usecode_browse_clicked(GtkButton*, gpointer) {
	browse_usecode("shinfo_ammo_usecode");
}
