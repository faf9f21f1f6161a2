// The shape-information window in a real window on the fixture game (a
// copy per test): the modified rule, per-frame hot spots, Apply, Cancel,
// the gump page, the pages' mappings, and the round trip that opens every
// shape and gump, applies nothing and must write the files a forced save
// of the untouched game writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/utils.h"
#include "mapedit/shapeedit.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/gumpinf.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/guikit.h"

namespace fs = std::filesystem;

namespace {
	class Shape_window : public Studio_test {
	protected:
		void SetUp() override {
			Studio_test::SetUp();
			if (IsSkipped()) {
				return;
			}
			write_config("<default_game>testgame</default_game>");
			fs::copy(std::string(ZOREL_DEMO_GAME) + "/fixture/static", home.file("testgame/static"),
			         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
			restore_patch();
			start();
			ASSERT_TRUE(studio->game_is_open());
			ASSERT_NE(shapes(), nullptr);
		}

		Shapes_vga_file* shapes() {
			Shape_file_info* f = studio->get_shapes_file();
			return f ? dynamic_cast<Shapes_vga_file*>(f->get_vga_file()) : nullptr;
		}
		Shape_file_info* gumps() { return studio->get_shape_file_info("gumps.vga"); }
		Shape_info&      info(int shape) { return shapes()->create_info(shape); }

		// As the shape browser opens it.
		void open(int shape, int frame = 0) {
			studio->open_shape_window(shape, frame, studio->get_shapes_file(),
			                          studio->get_shape_name(shape), &info(shape));
		}
		void open_gump(int gump) { studio->open_shape_window(gump, 0, gumps(), nullptr, nullptr); }

		void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
		int  spin(const char* id) {
			 return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(id)));
		}
		void set_spin(const char* id, int v) {
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(id)), v);
		}
		int  combo(const char* id) { return gtk_combo_box_get_active(GTK_COMBO_BOX(widget(id))); }
		void set_combo(const char* id, int i) {
			gtk_combo_box_set_active(GTK_COMBO_BOX(widget(id)), i);
		}
		bool toggle(const char* id) {
			return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
		}
		void set_toggle(const char* id, bool on) {
			gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(id)), on);
		}
		bool visible(const char* id) { return gtk_widget_get_visible(widget(id)); }
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }

		std::string patch() const { return home.file("testgame/patch"); }
		// Every file of the patch folder, by name.
		std::map<std::string, std::string> patch_files() const {
			std::map<std::string, std::string> files;
			for (const auto& e : fs::directory_iterator(patch())) {
				if (e.is_regular_file()) {
					files[e.path().filename().string()] = read_whole_file(e.path().string());
				}
			}
			return files;
		}
		// The fixture's patch folder as the generator wrote it.
		void restore_patch() {
			fs::remove_all(patch());
			fs::copy(std::string(ZOREL_DEMO_GAME) + "/fixture/patch", patch(),
			         fs::copy_options::recursive);
		}
		// The lines of a section of a shape-information text file.
		std::string section(const std::string& file, const std::string& name) const {
			const std::string text = read_whole_file(patch() + "/" + file);
			const auto        at   = text.find("%%section " + name + "\n");
			if (at == std::string::npos) {
				return "";
			}
			const auto from = at + name.size() + 11;
			return text.substr(from, text.find("%%endsection", from) - from);
		}
	};
} // namespace

// The main test: every shape and every gump opened in turn in the one
// window (so its widgets hold the previous one's values), OK without a
// change, save all. The files are those a forced save of the untouched
// game writes, byte for byte.
TEST_F(Shape_window, OpeningEveryShapeAndGumpAndOkWritesTheUntouchedFiles) {
	ASSERT_TRUE(studio->write_shape_info(true));
	const auto reference = patch_files();
	ASSERT_TRUE(reference.count("shape_info.txt"));
	ASSERT_TRUE(reference.count("gump_info.txt"));
	restore_patch();
	studio->set_game("testgame", "");
	ASSERT_NE(shapes(), nullptr);

	for (int shape = 0; shape < shapes()->get_num_shapes(); shape++) {
		for (int frame : {0, 1}) {
			open(shape, frame);
			ASSERT_TRUE(visible("shape_window"));
			ASSERT_FALSE(studio->shape_window_modified) << "shape " << shape;
			click("shinfo_okay");
			ASSERT_FALSE(visible("shape_window"));
		}
	}
	Vga_file* gump_file = gumps()->get_vga_file();
	for (int gump = 0; gump < gump_file->get_num_shapes(); gump++) {
		open_gump(gump);
		ASSERT_FALSE(studio->shape_window_modified) << "gump " << gump;
		click("shinfo_okay");
	}
	ASSERT_TRUE(studio->save_all());
	const auto written = patch_files();
	EXPECT_EQ(written.count("shapes.vga"), 0u) << "no hot spot moved";
	EXPECT_EQ(written.count("gumps.vga"), 0u);
	for (const auto& [name, bytes] : reference) {
		if (name == "text.flx" || name == "textmsg.txt") {
			continue; // Only the forced save writes the unchanged texts.
		}
		ASSERT_TRUE(written.count(name)) << name;
		EXPECT_EQ(written.at(name), bytes) << name;
	}
	for (const auto& [name, bytes] : written) {
		EXPECT_TRUE(reference.count(name)) << name << " written without a change";
	}

	// A reload reads the same information back.
	studio->set_game("testgame", "");
	const Shape_info& again = info(13);
	ASSERT_NE(again.aniinf, nullptr);
	EXPECT_EQ(again.aniinf->frame_count, 4);
	EXPECT_EQ(again.aniinf->recycle, 4);
	EXPECT_EQ(again.aniinf->sfx_delay, 0);
	EXPECT_EQ(info(1).ready_type, 7);
	EXPECT_EQ(info(6).get_shape_class(), 10);
	EXPECT_EQ(info(14).sfxinf->volume, 5000);
	EXPECT_EQ(info(14).gump_font, 300);
	EXPECT_EQ(info(12).field_type, 6);
	const Gump_info* container = Gump_info::get(1);
	ASSERT_NE(container, nullptr);
	EXPECT_FALSE(container->has_checkmark);
}

TEST_F(Shape_window, FillingNeverMarksModifiedAWiredWidgetDoesSomeDoNot) {
	open(15, 2);
	EXPECT_FALSE(studio->shape_window_modified);
	EXPECT_EQ(spin("shinfo_shape"), 15);
	EXPECT_FALSE(sensitive("shinfo_shape"));
	// A frame switch refills, changes nothing: frame 33 shows the 2 x 3
	// footprint as 3 x 2.
	set_spin("shinfo_frame", 33);
	EXPECT_EQ(spin("shinfo_xtiles"), 3);
	set_toggle("shinfo_tiles_preview", !toggle("shinfo_tiles_preview"));
	EXPECT_FALSE(studio->shape_window_modified);
	set_spin("shinfo_weight", spin("shinfo_weight") + 1);
	EXPECT_TRUE(studio->shape_window_modified);

	// Opening another shape asks first; "no" keeps the window as it is.
	responder->answer_choice(2);
	open(3);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(spin("shinfo_shape"), 15);
	EXPECT_TRUE(studio->shape_window_modified);
	responder->answer_choice(1);
	open(3, 2);
	EXPECT_EQ(spin("shinfo_shape"), 3);
	EXPECT_FALSE(studio->shape_window_modified);
	// Shape 3 has 5 frames.
	GtkAdjustment* frames = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget("shinfo_frame")));
	EXPECT_EQ(spin("shinfo_frame"), 2);
	EXPECT_EQ(gtk_adjustment_get_upper(frames), 4);
	pump(300);
	save_screenshot(widget("shape_window"), "shape_window");
}

TEST_F(Shape_window, AnOriginTypedOnAFrameIsKeptUntilApplyOrCancel) {
	Shape_frame* f1 = shapes()->get_shape(15, 1);
	ASSERT_NE(f1, nullptr);
	const int right = f1->get_xright(), below = f1->get_ybelow();
	open(15, 1);
	EXPECT_EQ(spin("shinfo_originx"), right);
	set_spin("shinfo_originx", right - 2);
	set_spin("shinfo_originy", below - 1);
	set_spin("shinfo_frame", 2);
	EXPECT_EQ(spin("shinfo_originx"), shapes()->get_shape(15, 2)->get_xright());
	set_spin("shinfo_frame", 1);
	EXPECT_EQ(spin("shinfo_originx"), right - 2);
	EXPECT_EQ(spin("shinfo_originy"), below - 1);

	// Cancel forgets it.
	responder->answer_choice(1);
	click("shinfo_cancel");
	EXPECT_FALSE(visible("shape_window"));
	EXPECT_EQ(f1->get_xright(), right);
	open(15, 1);
	EXPECT_EQ(spin("shinfo_originx"), right);

	// Typed again, kept through a switch, applied to frame 1 only.
	set_spin("shinfo_originx", right - 2);
	set_spin("shinfo_originy", below - 1);
	set_spin("shinfo_frame", 2);
	studio->get_shapes_file()->set_modified(false);
	click("shinfo_apply");
	EXPECT_EQ(f1->get_xright(), right - 2);
	EXPECT_EQ(f1->get_ybelow(), below - 1);
	EXPECT_TRUE(studio->get_shapes_file()->is_modified());
	EXPECT_TRUE(shapes()->get_shape_all_frames(15)->get_modified());
	click("shinfo_okay");
	ASSERT_TRUE(studio->save_all());
	ASSERT_TRUE(fs::exists(patch() + "/shapes.vga"));
	Vga_file saved((patch() + "/shapes.vga").c_str());
	ASSERT_NE(saved.get_shape(15, 1), nullptr);
	EXPECT_EQ(saved.get_shape(15, 1)->get_xright(), right - 2);
	EXPECT_EQ(saved.get_shape(15, 1)->get_ybelow(), below - 1);
	EXPECT_EQ(saved.get_shape(15, 2)->get_xright(), shapes()->get_shape(15, 2)->get_xright());
}

TEST_F(Shape_window, WeaponInHandPerFrameAndFootprintOfReflectedFrames) {
	open(15, 39); // past the weapon-in-hand table
	EXPECT_EQ(spin("shinfo_wihx"), 255);
	EXPECT_EQ(spin("shinfo_wihy"), 255);
	set_spin("shinfo_frame", 3);
	EXPECT_EQ(spin("shinfo_wihx"), 3);
	EXPECT_EQ(spin("shinfo_wihy"), 28);
	// Frame 33 is reflected: its footprint shows x and y exchanged.
	set_spin("shinfo_frame", 33);
	EXPECT_EQ(spin("shinfo_xtiles"), 3);
	EXPECT_EQ(spin("shinfo_ytiles"), 2);
	click("shinfo_apply");
	EXPECT_EQ(info(15).get_3d_xtiles(0), 2);
	EXPECT_EQ(info(15).get_3d_ytiles(0), 3);
	// A change on the reflected frame is stored back unreflected.
	set_spin("shinfo_xtiles", 4);
	click("shinfo_apply");
	EXPECT_EQ(info(15).get_3d_xtiles(0), 2);
	EXPECT_EQ(info(15).get_3d_ytiles(0), 4);
	// The tile spins: x and y 1 to 8, z 0 to 7.
	GtkAdjustment* x = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget("shinfo_xtiles")));
	GtkAdjustment* z = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget("shinfo_ztiles")));
	EXPECT_EQ(gtk_adjustment_get_lower(x), 1);
	EXPECT_EQ(gtk_adjustment_get_upper(x), 8);
	EXPECT_EQ(gtk_adjustment_get_lower(z), 0);
	EXPECT_EQ(gtk_adjustment_get_upper(z), 7);
}

TEST_F(Shape_window, ClassAndReadyMappingsShowAndStoreByTheTables) {
	const struct {
		int cls, entry;
	} classes[] = {{0, 0}, {1, 0}, {2, 1}, {9, 8}, {10, 0}, {11, 9}, {14, 12}, {15, 0}};
	for (const auto& c : classes) {
		info(22).set_shape_class(c.cls);
		open(22);
		EXPECT_EQ(combo("shinfo_shape_class"), c.entry) << "class " << c.cls;
		click("shinfo_okay");
		EXPECT_EQ(info(22).get_shape_class(), c.cls) << "untouched class " << c.cls;
	}
	const struct { int entry, cls; } back[] = {{0, 0}, {1, 2}, {8, 9}, {9, 11}, {12, 14}};
	for (const auto& b : back) {
		info(22).set_shape_class(13); // entry 11
		open(22);
		set_combo("shinfo_shape_class", b.entry);
		click("shinfo_okay");
		EXPECT_EQ(info(22).get_shape_class(), b.cls) << "entry " << b.entry;
	}

	const struct {
		int type, entry;
	} ready[] = {{0, 11}, {3, 1}, {7, 6}, {8, 0}, {12, 0}, {21, 0}, {22, 18}, {30, 0}};
	for (const auto& r : ready) {
		info(22).ready_type = static_cast<std::uint8_t>(r.type);
		open(22);
		EXPECT_EQ(combo("shinfo_ready_spot"), r.entry) << "type " << r.type;
	}
	// Ready type 7 is shown as entry 6, which stands for 4: kept while
	// the combo is, even when the spell flag beside it changes.
	info(22).ready_type   = 7;
	info(22).edited_items = 0;
	open(22);
	set_toggle("shinfo_is_spell_check", true);
	click("shinfo_okay");
	EXPECT_EQ(info(22).ready_type, 7);
	EXPECT_TRUE(info(22).spell);
	EXPECT_EQ(info(22).edited_items, Shape_info::ready_type_flag);
	// Shown as entry 6 again after a change and back: still as read.
	open(22);
	set_combo("shinfo_ready_spot", 0);
	set_combo("shinfo_ready_spot", 6);
	click("shinfo_okay");
	EXPECT_EQ(info(22).ready_type, 7);
	info(22).ready_type = 8;
	open(22);
	set_combo("shinfo_ready_spot", 6);
	click("shinfo_okay");
	EXPECT_EQ(info(22).ready_type, 4);

	// Alternate spots: 255 and unknown spots show entry 0; entry 0 is 255.
	open(8);
	EXPECT_EQ(combo("shinfo_altready1_spot"), 0);
	EXPECT_EQ(combo("shinfo_altready2_spot"), 0);
	set_combo("shinfo_altready2_spot", 3);
	click("shinfo_okay");
	EXPECT_EQ(info(8).alt_ready1, 9);
	EXPECT_EQ(info(8).alt_ready2, 20);
	open(21);
	EXPECT_EQ(combo("shinfo_altready1_spot"), 8);
	EXPECT_EQ(combo("shinfo_altready2_spot"), 1);
	set_combo("shinfo_altready1_spot", 0);
	click("shinfo_okay");
	EXPECT_EQ(info(21).alt_ready1, 255);
}

TEST_F(Shape_window, ShapeFlagsAndSwitchedOnRecordsAreWritten) {
	open(22);
	EXPECT_FALSE(toggle("shinfo_explosion_check"));
	EXPECT_FALSE(visible("shinfo_explosion_box"));
	EXPECT_FALSE(toggle("shinfo_body_check"));
	set_toggle("shinfo_shape_flag3", true);
	// The explosion page switched on at sprite 0 and "none".
	set_toggle("shinfo_explosion_check", true);
	EXPECT_TRUE(visible("shinfo_explosion_box"));
	set_spin("shinfo_explosion_sprite", 0);
	set_toggle("shinfo_explosion_sfx_type", true);
	EXPECT_FALSE(sensitive("shinfo_explosion_sfx_number"));
	// The body page switched on at shape 0, frame 0.
	set_toggle("shinfo_body_check", true);
	set_spin("shinfo_body_shape", 0);
	set_spin("shinfo_body_frame", 0);
	info(22).edited_items = 0;
	click("shinfo_okay");
	const Shape_info& i = info(22);
	EXPECT_EQ(i.edited_items, Shape_info::quantity_frames_flag);
	ASSERT_NE(i.explosion, nullptr);
	EXPECT_EQ(i.explosion->sprite, 0);
	EXPECT_EQ(i.explosion->sfx, -1);
	EXPECT_TRUE(i.explosion->is_edited());
	ASSERT_NE(i.body, nullptr);
	EXPECT_TRUE(i.body->is_edited());
	ASSERT_TRUE(studio->save_all());
	EXPECT_EQ(section("shape_info.txt", "quantity_frames"), ":19/1\n:22/1\n");
	EXPECT_NE(section("shape_info.txt", "explosions").find(":22/0\n"), std::string::npos);
	EXPECT_NE(read_whole_file(patch() + "/bodies.txt").find(":22/0/0"), std::string::npos);

	// Switched off, the records go.
	open(22);
	EXPECT_TRUE(toggle("shinfo_explosion_check"));
	set_toggle("shinfo_explosion_check", false);
	set_toggle("shinfo_body_check", false);
	click("shinfo_okay");
	EXPECT_EQ(info(22).explosion, nullptr);
	EXPECT_EQ(info(22).body, nullptr);
}

TEST_F(Shape_window, AnimationAndOtherPagesShowTheirRules) {
	open(16); // 8 frames, a record of 4
	gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("shinfo_notebook")), 12);
	pump(300);
	save_screenshot(widget("shape_window"), "shape_window_animation");
	EXPECT_TRUE(toggle("shinfo_animation_check"));
	EXPECT_FALSE(toggle("shinfo_animation_frtype"));
	EXPECT_EQ(spin("shinfo_animation_frcount"), 4);
	EXPECT_TRUE(sensitive("shinfo_animation_frcount"));
	EXPECT_TRUE(toggle("shinfo_animation_sfxsynch"));
	EXPECT_FALSE(sensitive("shinfo_animation_sfxdelay"));
	EXPECT_FALSE(sensitive("shinfo_animation_freezefirst")); // type 0
	set_toggle("shinfo_animation_sfxsynch", false);
	EXPECT_TRUE(sensitive("shinfo_animation_sfxdelay"));
	set_toggle("shinfo_animation_sfxsynch", true);
	click("shinfo_okay");
	EXPECT_EQ(info(16).aniinf->frame_count, 4);
	info(16).aniinf->frame_count = -1;
	open(16);
	EXPECT_TRUE(toggle("shinfo_animation_frtype"));
	EXPECT_EQ(spin("shinfo_animation_frcount"), 8);
	EXPECT_FALSE(sensitive("shinfo_animation_frcount"));
	// All frames typed as a count of 8 is stored as -1.
	set_toggle("shinfo_animation_frtype", false);
	click("shinfo_okay");
	EXPECT_EQ(info(16).aniinf->frame_count, -1);
	// Type 3 with recycling at the frame count: the count shows as all.
	open(13);
	EXPECT_EQ(combo("shinfo_animation_type"), 3);
	EXPECT_TRUE(toggle("shinfo_animation_frtype"));
	EXPECT_EQ(combo("shinfo_animation_freezefirst"), 2);
	EXPECT_EQ(spin("shinfo_animation_freezechance"), 50);
	EXPECT_EQ(spin("shinfo_animation_sfxdelay"), 1);
	set_combo("shinfo_animation_type", 2); // not timed
	EXPECT_FALSE(sensitive("shinfo_animation_ticks"));
	EXPECT_FALSE(sensitive("shinfo_animation_recycle"));
	set_combo("shinfo_animation_type", 3);
	EXPECT_TRUE(sensitive("shinfo_animation_freezechance"));
	responder->answer_choice(1);
	click("shinfo_cancel");

	// Field type -1: box hidden, index 0; on with a type stores it.
	open(22);
	EXPECT_FALSE(toggle("shinfo_fieldinfo_check"));
	EXPECT_FALSE(visible("shinfo_fieldinfo_box"));
	EXPECT_EQ(combo("shinfo_fieldinfo_type"), 0);
	click("shinfo_okay");
	EXPECT_EQ(info(22).field_type, -1);
	EXPECT_EQ(info(22).edited_items & Shape_info::field_type_flag, 0u);
	open(20); // mountain top 1 on the class of entry 12, barge 3, field 2
	EXPECT_TRUE(toggle("shinfo_mountaintop_check"));
	EXPECT_EQ(combo("shinfo_mountaintop_type"), 1);
	EXPECT_EQ(combo("shinfo_barge_type"), 3);
	EXPECT_EQ(combo("shinfo_fieldinfo_type"), 3);
	set_toggle("shinfo_fieldinfo_check", false);
	EXPECT_FALSE(visible("shinfo_fieldinfo_box"));
	click("shinfo_okay");
	EXPECT_EQ(info(20).field_type, -1);
	EXPECT_EQ(info(20).mountain_top, 1);
	// The sound page of numbers beyond its spins keeps them.
	open(14);
	EXPECT_TRUE(toggle("shinfo_sound_check"));
	EXPECT_TRUE(toggle("shinfo_single_sfx")); // a count of 0 reads as 1
	EXPECT_FALSE(sensitive("shinfo_sfx_count"));
	EXPECT_TRUE(toggle("shinfo_sfx_clock_check"));
	set_spin("shinfo_sfx_chance", 40);
	click("shinfo_okay");
	EXPECT_EQ(info(14).sfxinf->chance, 40);
	EXPECT_EQ(info(14).sfxinf->volume, 5000);
	EXPECT_EQ(info(14).sfxinf->frame, 2000);
	EXPECT_EQ(info(14).sfxinf->sfx, 20000);
	EXPECT_EQ(info(14).body->body_frame, 200);
}

TEST_F(Shape_window, ApplyActsOnTheShapeItWasOpenedForAndKeepsNames) {
	const char* name = studio->get_shape_name(5);
	ASSERT_NE(name, nullptr);
	const std::string old = name;
	open(5);
	// A preset row can put another number into the shape spin.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_shape")), 6);
	set_spin("shinfo_weight", 77);
	gtk_entry_set_text(GTK_ENTRY(widget("shinfo_name")), "fixture name");
	studio->texts_modified = false;
	click("shinfo_okay");
	EXPECT_EQ(info(5).weight, 77);
	EXPECT_NE(info(6).weight, 77);
	EXPECT_STREQ(studio->get_shape_name(5), "fixture name");
	EXPECT_EQ(studio->get_shape_name(6), std::string(get_item_name(6)));
	EXPECT_TRUE(studio->texts_modified);
	// A name left as shown is not written back.
	studio->texts_modified = false;
	open(5);
	click("shinfo_okay");
	EXPECT_FALSE(studio->texts_modified);
}

TEST_F(Shape_window, APresetBackupReturnsToItsShapeOnCancelOrTheNextOpen) {
	open(17);
	// What a preset application does: keep a copy, replace, refill.
	studio->shape_info_backup     = std::make_unique<Shape_info>(info(17));
	info(17).weight               = 99;
	studio->shape_window_modified = true;
	responder->answer_choice(1); // discard
	open(18);
	EXPECT_NE(info(17).weight, 99);
	EXPECT_EQ(studio->shape_info_backup, nullptr);
	EXPECT_NE(info(18).weight, 99);

	studio->shape_info_backup     = std::make_unique<Shape_info>(info(18));
	info(18).weight               = 98;
	studio->shape_window_modified = true;
	responder->answer_choice(1);
	click("shinfo_cancel");
	EXPECT_NE(info(18).weight, 98);
	EXPECT_EQ(studio->shape_info_backup, nullptr);
	EXPECT_FALSE(visible("shape_window"));
}

TEST_F(Shape_window, GumpPageShowsTheClassAndAppliesOnlyWhatChanged) {
	open_gump(1); // a container area, no checkmark position
	EXPECT_FALSE(visible("shinfo_notebook"));
	EXPECT_TRUE(visible("shinfo_gump_notebook"));
	EXPECT_EQ(combo("shinfo_gumpobj_class"), 1);
	EXPECT_EQ(spin("shinfo_gumpobj_container_x"), 10);
	EXPECT_EQ(spin("shinfo_gumpobj_container_h"), 30);
	EXPECT_TRUE(sensitive("shinfo_gumpobj_container_content"));
	EXPECT_TRUE(sensitive("shinfo_gumpobj_checkmark_content"));
	EXPECT_FALSE(sensitive("shinfo_gumpobj_checkmark_shape"));
	pump(300);
	save_screenshot(widget("shape_window"), "shape_window_gump");
	click("shinfo_okay");
	EXPECT_FALSE(Gump_info::get(1)->has_checkmark);

	open_gump(5); // another gump's checkmark, and special
	EXPECT_EQ(combo("shinfo_gumpobj_class"), 3);
	EXPECT_FALSE(sensitive("shinfo_gumpobj_class"));
	click("shinfo_okay");
	EXPECT_TRUE(Gump_info::get(5)->is_special);

	open_gump(4); // wider than the spins
	click("shinfo_okay");
	EXPECT_EQ(Gump_info::get(4)->container_w, 1500);

	// Class 2 on a gump without an entry stores the checkmark only.
	open_gump(8);
	EXPECT_EQ(combo("shinfo_gumpobj_class"), 0);
	set_combo("shinfo_gumpobj_class", 2);
	EXPECT_EQ(spin("shinfo_gumpobj_checkmark_shape"), 2);
	set_spin("shinfo_gumpobj_checkmark_x", 10);
	set_spin("shinfo_gumpobj_checkmark_y", 12);
	set_spin("shinfo_gumpobj_container_w", 33);
	click("shinfo_apply");
	const Gump_info* g = Gump_info::get(8);
	ASSERT_NE(g, nullptr);
	EXPECT_TRUE(g->has_checkmark);
	EXPECT_EQ(g->checkmark_x, 10);
	EXPECT_EQ(g->checkmark_y, 12);
	EXPECT_FALSE(g->has_area);
	click("shinfo_okay");
	ASSERT_TRUE(studio->save_all());
	EXPECT_NE(section("gump_info.txt", "checkmark_pos").find(":8/10/12/2\n"), std::string::npos);
	EXPECT_EQ(section("gump_info.txt", "container_area").find(":8/"), std::string::npos);
}

TEST_F(Shape_window, AGameChangeClosesTheWindowAndDropsItsPreviews) {
	open(15);
	EXPECT_FALSE(studio->get_shape_window_state().previews.empty());
	set_spin("shinfo_weight", 1);
	studio->set_game("testgame", "");
	EXPECT_FALSE(visible("shape_window"));
	EXPECT_TRUE(studio->get_shape_window_state().previews.empty());
	EXPECT_FALSE(studio->shape_window_modified);
	EXPECT_TRUE(responder->asked().empty());
}

// A hot spot the frame's 16-bit extents cannot hold is refused with a
// message, and the frame keeps the one it had.
TEST_F(Shape_window, AHotSpotBeyondTheFramesFieldsIsRefusedAndReported) {
	const int                 w = 20000;
	std::vector<std::uint8_t> row(w, 7);
	Shape*                    shape = shapes()->get_shape_all_frames(23);
	ASSERT_NE(shape, nullptr);
	shape->set_frame(std::make_unique<Shape_frame>(row.data(), w, 1, w - 1, 0, true), 0);
	open(23, 0);
	EXPECT_EQ(spin("shinfo_originx"), 0);
	set_spin("shinfo_originx", -w); // 39999 pixels left of the hot spot
	click("shinfo_apply");
	Shape_frame* f = shapes()->get_shape(23, 0);
	EXPECT_EQ(f->get_xright(), 0);
	EXPECT_EQ(f->get_xleft(), w - 1);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_NE(responder->asked()[0].text.find("Frame 0 keeps its hot spot"), std::string::npos);
	// One that fits is taken.
	set_spin("shinfo_originx", -5);
	click("shinfo_apply");
	EXPECT_EQ(f->get_xright(), -5);
	EXPECT_EQ(f->get_xleft(), w + 4);
}
