// The combat pages of the shape-information window on a copy of the demo
// game: every shape filled and saved back unchanged one after another in
// the same widgets, the mapping of each page, the hit usecode shared by two
// pages, and the equipment and usecode browse buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/databuf.h"
#include "mapedit/equipedit.h"
#include "mapedit/handlers.h"
#include "mapedit/shapeedit_pages.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/demostudio.h"

namespace {
	using SI = Shape_info;

	// Everything the combat pages may touch, as bytes and numbers.
	std::string combat_state(const Shape_info& info, Zorel_Game game) {
		// One buffer takes all parts in a fixed order, so two states compare as plain strings.
		// Flags are written beside each record's data, which makes an unwanted edit mark fail a
		// comparison even when the values agree.
		OBufferDataSource out;
		const auto        part = [&](const auto& p) {
            if (p) {
                p->write(out, 1, game);
                out.write_u32_le(p->get_flags());
            } else {
                // A missing record still leaves a byte, so that a record dropped or created by a
                // save shows up as a difference.
                out.write_u8(0xee);
            }
		};
		part(info.weapon);
		part(info.ammo);
		part(info.armor);
		part(info.monstinf);
		// The casts keep negative numbers distinct in the bytes: -1 becomes 0xffffffff here, and a
		// food of -300 becomes 0xfed4 below.
		out.write_u32_le(static_cast<std::uint32_t>(info.on_hit_usecode));
		out.write_u8(info.actor_flags);
		out.write_u16_le(static_cast<std::uint16_t>(info.monster_food));
		out.write_u32_le(info.edited_items);
		return out.get_buffer();
	}

	// Fixture for the combat pages. Its helpers run the fill and save functions on the studio's
	// widgets, which hold their contents between calls within a test, so one shape's values can
	// leak into the next if a page forgets to set or ignore a widget.
	class CombatPages : public Demo_shapes_test {
	protected:
		void SetUp() override {
			Demo_shapes_test::SetUp();
			// A skip or fatal failure in the base SetUp only returns from that function, so it has
			// to be checked here before shapes is used.
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			ASSERT_TRUE(shapes->is_info_read());
		}
		void fill(Shape_info& info) { fill_combat_pages(*studio, info, 0, 0); }
		void save(Shape_info& info) { save_combat_pages(*studio, info, 0, 0); }
		// Filled, the widgets changed by edit, saved: the information saved.
		Shape_info apply(const Shape_info& start, const std::function<void()>& edit = {}) {
			// Work is done on a copy, so start can be compared with the result or applied again
			// with another edit.
			Shape_info info(start);
			fill(info);
			// The edit has to run between fill and save: before fill its values would be
			// overwritten, and after save they would not reach the record.
			if (edit) {
				edit();
			}
			save(info);
			return info;
		}
		std::string state(const Shape_info& info) {
			return combat_state(info, studio->get_game_type());
		}
		// GTK reports the widget's own flag here, not whether a greyed parent also disables it.
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }
		void combo(const char* id, int index) { studio->set_combo_index(id, index); }
	};

	// Builds a shape with just a weapon record. Both kinds are narrowed to 16 bits, so they must
	// lie within -32768 to 32767; negative values are codes and the others shape numbers.
	Shape_info with_weapon(int ammo, int projectile) {
		Shape_info info;
		info.weapon             = std::make_unique<Weapon_info>();
		info.weapon->ammo       = static_cast<std::int16_t>(ammo);
		info.weapon->projectile = static_cast<std::int16_t>(projectile);
		info.weapon->speed      = 2;
		info.weapon->sfx        = -1;
		info.weapon->hitsfx     = 12;
		return info;
	}
} // namespace

TEST_F(CombatPages, EveryShapeGoesBackAsReadThroughTheSameWidgets) {
	// Edge values beside the demo game's shapes: kinds the combos do not
	// know, numbers past the spins, bits the combos do not show.
	Shape_info odd            = with_weapon(-2, -2);
	odd.weapon->frames        = 0xf7;
	// A speed of 0 must survive an unchanged save, although a record newly made from the first
	// speed choice gets 1.
	odd.weapon->speed         = 0;
	odd.weapon->damage        = 200;
	odd.weapon->usecode       = 0xffff;
	odd.weapon->powers        = 0x80;
	odd.on_hit_usecode        = 0x1a0;
	odd.ammo                  = std::make_unique<Ammo_info>(from_patch_flag);
	odd.ammo->family_shape    = 3000;
	odd.ammo->sprite          = -7;
	odd.ammo->special         = true;
	odd.ammo->drop_type       = 0; // special ammunition has none
	odd.armor                 = std::make_unique<Armor_info>(in_static_flag);
	odd.armor->immunities     = 0xc0;
	odd.actor_flags           = 0x80;
	odd.monstinf              = std::make_unique<Monster_info>();
	odd.monstinf->sfx         = 700;
	odd.monstinf->attack_mode = 6;
	odd.monster_food          = -300;
	Shape_info ammo_only;
	ammo_only.ammo           = std::make_unique<Ammo_info>();
	ammo_only.ammo->powers   = 0x80;
	ammo_only.on_hit_usecode = 0x77;

	int checked = 0;
	// The odd shape runs again after one that has no weapon, armour or monster record. The second
	// pass thus starts from widgets left by a very different shape and fails if any of that
	// remains.
	for (const Shape_info* info : {&odd, &ammo_only, &odd}) {
		EXPECT_EQ(state(apply(*info)), state(*info)) << "edge shape " << checked;
		checked++;
	}
	for (auto& [shape, info] : shapes->get_info_map()) {
		// Shapes with none of these are passed over; a shape having only a hit usecode or monster
		// food is not tried either.
		if (info.weapon || info.ammo || info.armor || info.monstinf || info.actor_flags) {
			EXPECT_EQ(state(apply(info)), state(info)) << "shape " << shape;
			checked++;
		}
	}
	// Three of the count are the edge shapes, so at least eight must come from the game's own map.
	// An empty map can't let the test pass unnoticed.
	EXPECT_GT(checked, 10);
}

TEST_F(CombatPages, WeaponKindsShowAndSave) {
	// Projectiles -3 and -2 both show as index 2, so the index alone can't tell them apart. The
	// save has to keep the stored code when the choice is untouched: the last row must come back
	// as -2, not -3.
	const struct {
		int         ammo, projectile;
		int         ammo_index, sprite_index;
		bool        shape_spins;
		const char* what;
	} shown[] = {
	        {-2, -3, 2, 2, false, "ammunition -2, projectile -3"},
	        {-1, -1, 1, 1, false, "ammunition -1, projectile -1"},
	        {-3, 400, 3, 0, false, "ammunition -3, projectile shape 400"},
	        {500, -2, 0, 2, true, "ammunition shape 500, projectile -2"},
	};
	for (const auto& c : shown) {
		SCOPED_TRACE(c.what);
		Shape_info info = with_weapon(c.ammo, c.projectile);
		fill(info);
		EXPECT_EQ(studio->get_combo_index("shinfo_weapon_ammo"), c.ammo_index);
		EXPECT_EQ(studio->get_combo_index("shinfo_weapon_sprite"), c.sprite_index);
		// A coded kind has no shape to show, so the spin reads 0 and is greyed; 500 is shown as it
		// is and can be edited.
		EXPECT_EQ(studio->get_spin("shinfo_weapon_ammo_shape"), c.ammo >= 0 ? c.ammo : 0);
		EXPECT_EQ(sensitive("shinfo_weapon_ammo_shape"), c.shape_spins);
		EXPECT_EQ(studio->get_spin("shinfo_weapon_sfx"), -1);
		save(info);
		EXPECT_EQ(info.weapon->ammo, c.ammo);
		EXPECT_EQ(info.weapon->projectile, c.projectile);
		EXPECT_EQ(info.weapon->sfx, -1);
		// Saving without a change must not mark the record as edited.
		EXPECT_FALSE(info.weapon->is_edited());
	}
	// Chosen kinds are stored as their codes, a shape as the spin's value.
	const struct {
		// Every row starts from -1 and -1. Choice 2 for the projectile now stores -3, as there is
		// no earlier -2 to keep; index 0 for both takes 640 and 641 from the spins.
		int ammo_index, sprite_index, ammo, projectile;
	} chosen[] = {{3, 1, -3, -1}, {2, 2, -2, -3}, {0, 0, 640, 641}};
	for (const auto& c : chosen) {
		const Shape_info info = apply(with_weapon(-1, -1), [&] {
			combo("shinfo_weapon_ammo", c.ammo_index);
			combo("shinfo_weapon_sprite", c.sprite_index);
			// The spins are set in every row, so the coded rows also prove that a spin's value is
			// ignored unless the combo stands at the shape choice.
			studio->set_spin("shinfo_weapon_ammo_shape", 640);
			studio->set_spin("shinfo_weapon_proj", 641);
		});
		EXPECT_EQ(info.weapon->ammo, c.ammo);
		EXPECT_EQ(info.weapon->projectile, c.projectile);
		EXPECT_TRUE(info.weapon->is_edited());
	}
}

TEST_F(CombatPages, PagesSwitchedOnAndOff) {
	// A weapon page switched on for a shape without one, every widget at 0:
	// a record of speed 1, edited; the hit usecode becomes -1.
	Shape_info plain;
	plain.on_hit_usecode = 0x55;
	Shape_info none;
	fill(none); // the weapon page off: its widgets keep what they had
	const Shape_info on = apply(plain, [&] {
		studio->set_toggle("shinfo_weapon_check", true);
		// Widgets of a page that is off hold leftovers, so each is set by hand to make the new
		// record independent of what was shown before.
		for (const char* id :
		     {"shinfo_weapon_damage", "shinfo_weapon_range", "shinfo_weapon_ammo_shape",
		      "shinfo_weapon_proj", "shinfo_weapon_sfx", "shinfo_weapon_hitsfx",
		      "shinfo_proj_rotation"}) {
			studio->set_spin(id, 0);
		}
		for (const char* id : {"shinfo_weapon_type", "shinfo_weapon_ammo", "shinfo_weapon_sprite",
		                       "shinfo_weapon_uses", "shinfo_weapon_frames", "shinfo_proj_frames",
		                       "shinfo_proj_speed"}) {
			combo(id, 0);
		}
		// This entry is separate from shinfo_weapon_usecode, the one that supplies the hit
		// usecode.
		studio->set_entry("shinfo_weapon_uc", "0");
		studio->set_toggle("shinfo_weapon_usecode_check", false);
	});
	// Fatal on failure, because the next lines dereference the record.
	ASSERT_TRUE(on.weapon);
	// Index 0 of the speed combo stands for 1, so a new record does not get speed 0.
	EXPECT_EQ(on.weapon->speed, 1);
	EXPECT_EQ(on.weapon->ammo, 0);
	EXPECT_TRUE(on.weapon->is_edited());
	EXPECT_EQ(on.on_hit_usecode, -1);
	EXPECT_TRUE(on.edited_items & SI::on_hit_usecode_flag);

	// The monster page switched off deletes the record and keeps the food.
	Shape_info monster;
	monster.monstinf     = std::make_unique<Monster_info>();
	monster.monster_food = 7;
	const Shape_info off =
	        apply(monster, [&] { studio->set_toggle("shinfo_monster_check", false); });
	EXPECT_FALSE(off.monstinf);
	EXPECT_EQ(off.monster_food, 7);
	// The food was neither changed nor cleared, so its bit stays off even though the record beside
	// it is gone.
	EXPECT_FALSE(off.edited_items & SI::monster_food_flag);
	// With the page on, a changed food is stored with its bit.
	const Shape_info fed = apply(monster, [&] { studio->set_spin("shinfo_monster_food", 9); });
	EXPECT_EQ(fed.monster_food, 9);
	EXPECT_TRUE(fed.edited_items & SI::monster_food_flag);

	// Armour immunity bits 6 and 7 and actor flags 0x80 survive, unmarked.
	Shape_info armour;
	armour.armor             = std::make_unique<Armor_info>();
	armour.armor->immunities = 0xc0;
	armour.actor_flags       = 0x80;
	const Shape_info kept    = apply(armour);
	EXPECT_EQ(kept.armor->immunities, 0xc0);
	EXPECT_FALSE(kept.armor->is_edited());
	EXPECT_EQ(kept.actor_flags, 0x80);
	EXPECT_FALSE(kept.edited_items & SI::actor_flags_flag);
	// Unchecking the NPC flags clears them, with the bit.
	const Shape_info cleared =
	        apply(armour, [&] { studio->set_toggle("shinfo_npcflags_check", false); });
	EXPECT_EQ(cleared.actor_flags, 0);
	EXPECT_TRUE(cleared.edited_items & SI::actor_flags_flag);

	// Special ammunition saves drop type 0 whatever the combo shows.
	Shape_info ammo;
	ammo.ammo                = std::make_unique<Ammo_info>();
	ammo.ammo->drop_type     = 1;
	const Shape_info special = apply(ammo, [&] {
		// Both the starting drop type 1 and the chosen 2 must give way to 0 once the special
		// toggle is on.
		studio->set_toggle("shinfo_ammo_special", true);
		combo("shinfo_ammo_drop", 2);
	});
	EXPECT_TRUE(special.ammo->special);
	EXPECT_EQ(special.ammo->drop_type, 0);
}

TEST_F(CombatPages, HitUsecodeComesFromACheckOnAPageThatIsOn) {
	Shape_info both     = with_weapon(0, 0);
	// Bit 7 of powers on both records makes fill turn on both checks, giving each case below the
	// same start with the hit usecode at 0x10.
	both.weapon->powers = 0x80;
	both.ammo           = std::make_unique<Ammo_info>();
	both.ammo->powers   = 0x80;
	both.on_hit_usecode = 0x10;
	fill(both);
	EXPECT_TRUE(studio->get_toggle("shinfo_weapon_usecode_check"));
	EXPECT_STREQ(studio->get_text_entry("shinfo_weapon_usecode"), "0x10");
	EXPECT_TRUE(sensitive("shinfo_weapon_usecode_browse"));

	// A check counts only while its page is on, and the weapon page is asked first. In the third
	// row the weapon's check is set but its page is off, so 0x1a0 is passed over and 0x2b0 stored.
	// With a page on but no check that counts, the result is -1; with both pages off nothing is
	// written.
	const struct {
		bool        weapon_on, weapon_check, ammo_on, ammo_check;
		int         expected;
		const char* what;
	} cases[] = {
	        {true, true, true, true, 0x1a0, "both on: the weapon's"},
	        {true, false, true, true, 0x2b0, "the ammunition's check alone"},
	        {false, true, true, true, 0x2b0, "the weapon's check on a page that is off"},
	        {false, true, true, false, -1, "only a check on a page that is off"},
	        {true, false, true, false, -1, "no check"},
	        {false, true, false, true, 0x10, "both pages off: unchanged"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const Shape_info info = apply(both, [&] {
			// The two entries get different numbers, so the stored value tells which page it came
			// from.
			studio->set_entry("shinfo_weapon_usecode", "0x1a0");
			studio->set_entry("shinfo_ammo_usecode", "0x2b0");
			studio->set_toggle("shinfo_weapon_usecode_check", c.weapon_check);
			studio->set_toggle("shinfo_ammo_usecode_check", c.ammo_check);
			studio->set_toggle("shinfo_weapon_check", c.weapon_on);
			studio->set_toggle("shinfo_ammo_check", c.ammo_on);
		});
		EXPECT_EQ(info.on_hit_usecode, c.expected);
		// The edit bit is expected exactly when the number moved away from 0x10, which here is
		// every row but the last.
		EXPECT_EQ(bool(info.edited_items & SI::on_hit_usecode_flag), c.expected != 0x10);
	}
	// Without power bit 7 the check and the entry are greyed.
	Shape_info plain     = with_weapon(0, 0);
	plain.on_hit_usecode = -1;
	fill(plain);
	EXPECT_FALSE(studio->get_toggle("shinfo_weapon_usecode_check"));
	EXPECT_FALSE(sensitive("shinfo_weapon_usecode_check"));
	EXPECT_FALSE(sensitive("shinfo_weapon_usecode"));
	// A usecode of -1 means none, and the greyed entry shows it as 0x0 rather than as a negative
	// number.
	EXPECT_STREQ(studio->get_text_entry("shinfo_weapon_usecode"), "0x0");
}

TEST_F(CombatPages, EquipmentAndUsecodeButtons) {
	// The editor is expected to open at the record number standing in this spin.
	studio->set_spin("shinfo_monster_equip", 2);
	gtk_button_clicked(GTK_BUTTON(widget("open_equip_button")));
	ASSERT_NE(studio->get_equip_editor(), nullptr);
	EXPECT_TRUE(gtk_widget_get_visible(studio->get_equip_editor()->get_window()));
	EXPECT_EQ(studio->get_spin("equip_recnum"), 2);
	studio->close_equip_window();

	// The chosen function's number goes into the entry, in hexadecimal:
	// its name would be read back as 0.
	for (const char* button : {"shinfo_weapon_uc_browse", "shinfo_weapon_usecode_browse",
	                           "shinfo_ammo_usecode_browse"}) {
		SCOPED_TRACE(button);
		// Dropping the seven characters of "_browse" gives the entry's id: shinfo_weapon_uc_browse
		// becomes shinfo_weapon_uc.
		const std::string entry = std::string(button).substr(0, std::string(button).size() - 7);
		studio->set_entry(entry.c_str(), "0x5", false);
		// The timer must be queued before the click. The entry is checked straight after the click
		// returns, so the chooser has to be answered from within it; queued afterwards, nothing
		// would press its buttons. The lambda captures nothing because GLib takes a plain function
		// pointer, hence the lookup through get_instance.
		g_timeout_add(
		        30,
		        [](gpointer) -> gboolean {
			        ZorelStudio*  t     = ZorelStudio::get_instance();
			        GtkTreeView*  view  = GTK_TREE_VIEW(t->get_widget("usecodes_treeview"));
			        GtkTreeModel* model = gtk_tree_view_get_model(view);
			        GtkTreeIter   iter;
			        for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
			             ok      = gtk_tree_model_iter_next(model, &iter)) {
				        gchar* name = nullptr;
				        // For a string column GTK hands back a newly allocated copy, which has to
				        // be freed on each pass, after the comparison.
				        gtk_tree_model_get(model, &iter, 0, &name, -1);
				        const bool found = name && std::string(name) == "shapefn";
				        g_free(name);
				        if (found) {
					        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view),
					                                       &iter);
				        }
			        }
			        // OK is pressed even if no row matched, so a missing function shows as a
			        // failed check on the entry instead of a chooser left open.
			        gtk_button_clicked(GTK_BUTTON(t->get_widget("usecodes_ok")));
			        return G_SOURCE_REMOVE;
		        },
		        nullptr);
		gtk_button_clicked(GTK_BUTTON(widget(button)));
		EXPECT_STREQ(studio->get_text_entry(entry.c_str()), "0x401");
		// Choosing a function must also leave the entry open to editing.
		EXPECT_TRUE(sensitive(entry.c_str()));
		// Cancel leaves the entry.
		g_timeout_add(
		        30,
		        [](gpointer) -> gboolean {
			        ZorelStudio* t = ZorelStudio::get_instance();
			        gtk_button_clicked(GTK_BUTTON(t->get_widget("usecodes_cancel")));
			        return G_SOURCE_REMOVE;
		        },
		        nullptr);
		// The entry still holds 0x401 from the first round, so a cancel that wrote or cleared
		// anything would show.
		gtk_button_clicked(GTK_BUTTON(widget(button)));
		EXPECT_STREQ(studio->get_text_entry(entry.c_str()), "0x401");
	}
}

// Nothing is compared here; the test fills every combat page with visible values and leaves one
// picture per page.
TEST_F(CombatPages, ScreenshotsOfEveryCombatPage) {
	Shape_info info             = with_weapon(-2, 400);
	// Bit 7 is included so that the hit usecode below appears with its check on.
	info.weapon->powers         = 0x81;
	info.on_hit_usecode         = 0x1a0;
	info.ammo                   = std::make_unique<Ammo_info>();
	info.ammo->family_shape     = 722;
	info.armor                  = std::make_unique<Armor_info>();
	info.armor->protection      = 3;
	info.armor->immunities      = 0xc0;
	info.actor_flags            = 0x81;
	info.monstinf               = std::make_unique<Monster_info>(Monster_info::default_info());
	info.monstinf->equip_offset = 2;
	info.monster_food           = 4;
	studio->open_shape_window(500, 0, studio->get_shapes_file(), studio->get_shape_name(500),
	                          &info);
	GtkWidget* win = widget("shape_window");
	gtk_window_resize(GTK_WINDOW(win), 700, 760);
	for (const char* page : {"shinfo_weapon_page", "shinfo_ammo_page", "shinfo_armor_page",
	                         "shinfo_monster_page", "shinfo_npcflags_page"}) {
		GtkNotebook* book = GTK_NOTEBOOK(widget("shinfo_notebook"));
		// The page is found through its widget, so the order of the tabs is free to change. A
		// widget that is not a direct page would give -1, which GTK takes as the last page.
		gtk_notebook_set_current_page(book, gtk_notebook_page_num(book, widget(page)));
		// Events have to run for a while so that the new page is laid out and drawn before it is
		// captured.
		pump(150);
		save_screenshot(win, page);
	}
	gtk_widget_hide(win);
}
