// One property over the editor's windows: opened on every object of the
// demo game that they edit and accepted (OK or Apply) without a change,
// then save all, every file of the game reads as it did before: a file
// the editor wrote into the patch folder holds exactly the bytes of the
// file it stands in for. It guards against a window or a writer that
// changes what the user did not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/utils.h"
#include "mapedit/combobrowser.h"
#include "mapedit/comboeditor.h"
#include "mapedit/eggedit.h"
#include "mapedit/groupwindow.h"
#include "mapedit/npcedit.h"
#include "mapedit/objedit.h"
#include "mapedit/palettebrowser.h"
#include "mapedit/presetfile.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "shapes/shapeinf/monstinf.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/demostudio.h"
#include "tests/mapedit/guikit.h"
#include "tests/mapedit/mapobjkit.h"
#include "tests/support/fake_engine.h"

namespace fs = std::filesystem;

namespace {
	using Files = std::map<std::string, std::string>;

	class Untouched_game : public Whole_demo_studio_test {
	protected:
		void SetUp() override {
			Whole_demo_studio_test::SetUp();
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			before        = game_files();
			static_before = static_files();
		}

		// Every file below a folder of the game, by its path there.
		Files files_in(const char* part) const {
			Files          files;
			const fs::path top = home.file("testgame/") + part;
			for (const auto& e : fs::recursive_directory_iterator(top)) {
				if (e.is_regular_file()) {
					files[fs::relative(e.path(), top).string()] =
					        read_whole_file(e.path().string());
				}
			}
			return files;
		}
		// Every file of the game as the game reads it: the patch copy where
		// there is one.
		Files game_files() const {
			Files files = files_in("patch");
			files.merge(files_in("static"));
			return files;
		}
		Files static_files() const { return files_in("static"); }
		// Save all, then the names of the files that read differently.
		std::vector<std::string> changed_by_save_all() {
			EXPECT_TRUE(studio->save_all());
			const Files              after = game_files();
			std::vector<std::string> changed;
			std::set<std::string>    names;
			for (const auto& f : before) {
				names.insert(f.first);
			}
			for (const auto& f : after) {
				names.insert(f.first);
			}
			for (const std::string& name : names) {
				const auto was = before.find(name);
				const auto now = after.find(name);
				if (was == before.end() || now == after.end() || was->second != now->second) {
					changed.push_back(name);
				}
			}
			// The static folder is only read.
			EXPECT_TRUE(static_files() == static_before);
			return changed;
		}

		Shapes_vga_file* shapes() {
			Shape_file_info* f = studio->get_shapes_file();
			return f ? dynamic_cast<Shapes_vga_file*>(f->get_vga_file()) : nullptr;
		}
		void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
		bool visible(const char* id) { return gtk_widget_get_visible(widget(id)); }
		// Shows the file's browser in the main window, as choosing it does.
		Object_browser* show_file(const char* name) {
			EXPECT_TRUE(choose_in_file_list(widget("file_list"), name)) << name;
			wait_until([&] {
				Object_browser* b = studio->get_browser();
				return b && gtk_widget_get_mapped(b->get_widget());
			});
			pump(50);
			return studio->get_browser();
		}

		Files before, static_before;
	};
} // namespace

// The shape-information window on every shape with information, as the
// shape browser opens it, in eight parts that run side by side (each shape
// takes a while to show).
constexpr int shape_parts = 8;

class Untouched_shapes : public Untouched_game, public ::testing::WithParamInterface<int> {};

TEST_P(Untouched_shapes, ShapeInformationWindowOnEveryShapeWithInformation) {
	Shapes_vga_file* vga = shapes();
	ASSERT_NE(vga, nullptr);
	vga->read_info(studio->get_game_type(), true);
	std::vector<int> with_info;
	for (const auto& entry : vga->get_info_map()) {
		with_info.push_back(entry.first);
	}
	ASSERT_GT(with_info.size(), std::size_t(shape_parts));
	for (std::size_t i = std::size_t(GetParam()); i < with_info.size(); i += shape_parts) {
		const int shape             = with_info[i];
		studio->shape_info_modified = studio->shape_data_modified = true;
		studio->open_shape_window(shape, 0, studio->get_shapes_file(),
		                          studio->get_shape_name(shape), &vga->create_info(shape));
		ASSERT_TRUE(visible("shape_window"));
		ASSERT_FALSE(studio->shape_window_modified) << "shape " << shape;
		click("shinfo_okay");
		ASSERT_FALSE(visible("shape_window")) << "shape " << shape;
	}
	EXPECT_EQ(changed_by_save_all(), std::vector<std::string>{});
	EXPECT_TRUE(files_in("patch").count("tfa.dat")) << "the information was written";
}

INSTANTIATE_TEST_SUITE_P(Parts, Untouched_shapes, ::testing::Range(0, shape_parts));

// The shape-information window on every gump, every monster equipment
// record, and every shape preset shown and applied on its own template.
TEST_F(Untouched_game, GumpsEquipmentAndShapePresets) {
	Shapes_vga_file* vga = shapes();
	ASSERT_NE(vga, nullptr);
	Shape_file_info* gumps = studio->get_shape_file_info("gumps.vga");
	ASSERT_NE(gumps, nullptr);
	for (int gump = 0; gump < gumps->get_vga_file()->get_num_shapes(); gump++) {
		studio->open_shape_window(gump, 0, gumps, nullptr, nullptr);
		ASSERT_FALSE(studio->shape_window_modified) << "gump " << gump;
		click("shinfo_okay");
	}
	vga->read_info(studio->get_game_type(), true);
	ASSERT_GE(Monster_info::get_equip_cnt(), 1);
	for (int rec = 1; rec <= Monster_info::get_equip_cnt(); rec++) {
		studio->open_equip_window(rec);
		click("equip_okay");
	}
	Shape_preset_file* presets = studio->get_shape_presets();
	ASSERT_NE(presets, nullptr);
	ASSERT_FALSE(presets->get_presets().empty());
	for (int i = 0; i < int(presets->get_presets().size()); i++) {
		const std::string number = presets->get_presets()[std::size_t(i)]->get("shape_number");
		if (number.empty()) {
			continue;
		}
		const int shape             = std::stoi(number);
		studio->shape_info_modified = studio->shape_data_modified = true;
		studio->open_shape_window(shape, 0, studio->get_shapes_file(),
		                          studio->get_shape_name(shape), &vga->create_info(shape));
		GtkTreeView* list = GTK_TREE_VIEW(widget("presets_list"));
		GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
		gtk_tree_view_set_cursor(list, path, nullptr, FALSE);
		gtk_tree_view_row_activated(list, path, gtk_tree_view_get_column(list, 0));
		gtk_tree_path_free(path);
		click("preset_apply");
		ASSERT_FALSE(studio->shape_window_modified) << "preset " << i;
		click("shinfo_okay");
	}
	EXPECT_EQ(changed_by_save_all(), std::vector<std::string>{});
}

// The palette editor's chooser on every colour of every palette of every
// palette file, each accepted as it came.
TEST_F(Untouched_game, EveryColourOfEveryPalette) {
	Shown_colour_chooser chooser;
	set_responder([&](const Question& q) { return chooser.accept(q); });
	int palettes = 0;
	for (const char* name : {"palettes.flx", "demo.pal"}) {
		auto* edit = dynamic_cast<Palette_edit*>(show_file(name));
		ASSERT_NE(edit, nullptr) << name;
		GtkWidget* area = edit->get_draw_area();
		const int  w    = gtk_widget_get_allocated_width(area);
		const int  h    = gtk_widget_get_allocated_height(area);
		for (int p = 0; p < edit->get_model().count(); p++, palettes++) {
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(edit->get_palette_spin()), p);
			ASSERT_EQ(edit->get_model().get_current(), p);
			for (int n = 0; n < 256; n++) {
				const Palette_cell c = palette_cell(n, w, h);
				for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_2BUTTON_PRESS}) {
					GdkEventButton ev{};
					ev.type      = type;
					ev.x         = c.x + 1;
					ev.y         = c.y + 1;
					ev.button    = 1;
					gboolean ret = FALSE;
					g_signal_emit_by_name(area, "button-press-event", &ev, &ret);
				}
			}
		}
	}
	EXPECT_GT(palettes, 1);
	EXPECT_EQ(chooser.questions(), 256 * palettes);
	set_responder(nullptr);
	EXPECT_EQ(changed_by_save_all(), std::vector<std::string>{});
	EXPECT_TRUE(files_in("patch").count("demo.pal")) << "the palettes were written";
}

// The combo editor on every combo, every window of every group of every
// groups file, each accepted with OK.
TEST_F(Untouched_game, EveryComboAndEveryGroup) {
	auto* combos = dynamic_cast<Combo_chooser*>(show_file("combos.flx"));
	ASSERT_NE(combos, nullptr);
	ASSERT_GT(combos->combo_count(), 0);
	for (int i = 0; i < combos->combo_count(); i++) {
		combos->select(i);
		combos->edit_combo();
		Combo_editor* ed = studio->get_combo_editor();
		ASSERT_NE(ed, nullptr);
		ASSERT_EQ(ed->get_file_index(), i);
		ASSERT_FALSE(ed->is_modified()) << "combo " << i;
		click("combo_ok");
		ASSERT_FALSE(visible("combo_win")) << "combo " << i;
	}
	int groups = 0;
	show_file("shapes.vga");
	for (const auto& file : *studio->get_files()) {
		Shape_group_file* grp_file = file->get_groups();
		for (int g = 0; grp_file && g < grp_file->size(); g++, groups++) {
			Group_window* win = studio->open_group_window(grp_file->get(g));
			ASSERT_NE(win, nullptr);
			gtk_button_clicked(
			        GTK_BUTTON(gtk_builder_get_object(win->get_builder(), "group_okay")));
		}
	}
	EXPECT_GT(groups, 0);
	EXPECT_TRUE(studio->get_group_windows().empty());
	EXPECT_EQ(changed_by_save_all(), std::vector<std::string>{});
	EXPECT_TRUE(files_in("patch").count("shapes.vga.grp")) << "the groups were written";
}

namespace {
	// The engine's side: every map-object window, opened by the engine on
	// objects made from the demo game and accepted with OK, sends back what
	// the engine sent (the place, shape and frame of an egg or a barge,
	// which their windows do not edit, go back as -1; an NPC's place and
	// frame as well).
	class Untouched_map_objects : public Map_object_test {
	protected:
		// The engine sends payload; once shown_handle gives its handle, OK;
		// the payload the editor sent back.
		Bytes accepted(int type, const Bytes& payload, const std::function<std::uint64_t()>& shown,
		               const char* okay) {
			std::uint64_t handle = 0;
			for (int i = 7; i >= 0; --i) {
				handle = (handle << 8) | payload[std::size_t(i)];
			}
			const std::size_t from = engine->frame_count();
			EXPECT_TRUE(engine->send_frame(type, payload));
			EXPECT_TRUE(wait_until([&] { return shown() == handle; }, 5000)) << okay;
			click(okay);
			const auto back = sent(type, from);
			return back ? back->payload : Bytes{};
		}
		// The handle a window shows; 0 while hidden or not made.
		template <class Editor> std::uint64_t handle_in(Editor* ed, const char* window) {
			return ed && visible(window) ? ed->get_handle() : 0;
		}
		Vga_file*        vga() { return studio->get_shapes_file()->get_vga_file(); }
		Shapes_vga_file* shapes_info() {
			auto* s = dynamic_cast<Shapes_vga_file*>(vga());
			EXPECT_NE(s, nullptr);
			s->read_info(studio->get_game_type(), true);
			return s;
		}
		// An object of the shape: its last frame, a place and quality that
		// differ by shape, its item name.
		Bytes object_of(int shape) {
			const char* name   = studio->get_shape_name(shape);
			const int   frames = vga()->get_shape_all_frames(shape)->get_num_frames();
			return engine_object(0x1000 + std::uint64_t(shape), shape * 3, shape * 5 % 3072,
			                     shape % 16, shape, frames - 1, shape % 256, name ? name : "");
		}
		static Bytes minus_ones(Bytes payload) {
			std::fill(payload.begin() + 8, payload.begin() + 28, 0xff);
			return payload;
		}
	};
} // namespace

// Each round trip waits for the link's poll: every eighth object shape.
TEST_F(Untouched_map_objects, ObjectShapesInTheObjectWindow) {
	const auto shown = [&] { return handle_in(studio->get_obj_editor(), "obj_window"); };
	int        count = 0;
	for (int shape = 0; shape < vga()->get_num_shapes(); shape++) {
		if (studio->is_object_shape(shape) && shape % 8 == 0) {
			const Bytes sent = object_of(shape);
			ASSERT_EQ(accepted(1, sent, shown, "obj_okay_btn"), sent) << "shape " << shape;
			count++;
		}
	}
	EXPECT_GT(count, 50);
}

// Every container shape (class 6), with every combination of its flags.
TEST_F(Untouched_map_objects, EveryContainerShapeInTheContainerWindow) {
	const auto       shown = [&] { return handle_in(studio->get_cont_editor(), "cont_window"); };
	Shapes_vga_file* info  = shapes_info();
	int              count = 0;
	for (int shape = 0; shape < vga()->get_num_shapes(); shape++) {
		if (studio->is_object_shape(shape) && info->info_for_shape(shape).get_shape_class() == 6) {
			const Bytes sent =
			        engine_container(object_of(shape), shape % 256, shape & 1, shape & 2);
			ASSERT_EQ(accepted(40, sent, shown, "cont_okay_btn"), sent) << "shape " << shape;
			count++;
		}
	}
	EXPECT_GT(count, 0);
}

// Barges of every direction and of sizes up to the largest; eggs of every
// kind with every criterion and flag.
TEST_F(Untouched_map_objects, BargesAndEggs) {
	const auto barge_shown = [&] { return handle_in(studio->get_barge_editor(), "barge_window"); };
	for (int dir = 0; dir < 4; dir++) {
		for (int size : {1, 2, 17, 255}) {
			const Bytes sent = engine_barge(0x2000 + dir * 256 + size, 100, 200, 0, 961, 0, size,
			                                256 - size, dir);
			EXPECT_EQ(accepted(36, sent, barge_shown, "barge_okay_btn"), minus_ones(sent))
			        << "direction " << dir << ", size " << size;
		}
	}
	const auto egg_shown = [&] { return handle_in(studio->get_egg_editor(), "egg_window"); };
	// Data words each kind's page shows whole.
	const struct {
		int kind, data1, data2, data3;
	} kinds[] = {
	        {1, (2 | (3 << 8)) + 4 * 5, (1 << 10) | 500, 0},
	        {2, 0x105, -1, 0},
	        {3, 7, -1, 0},
	        {4, 9, -1, 0},
	        {5, 5, 0x650, 0},
	        {6, 560, 0x302, 0},
	        {7, 0x2eff, 0x1005, 4},
	        {7, 7, -1, 0},
	        {8, 0xa02, -1, 0},
	        {9, 12, -1, 0},
	        {10, 5, -1, 0},
	        {11, 0x2e02, 0x1005, 3},
	};
	std::uint64_t handle = 0x3000;
	for (const auto& k : kinds) {
		for (int criteria = 0; criteria < 8; criteria++) {
			const Bytes sent =
			        engine_egg(++handle, k.kind, criteria, 100 - criteria * 7, criteria * 4,
			                   criteria * 2 + (k.kind & 1), k.data1, k.data2, k.data3);
			EXPECT_EQ(accepted(2, sent, egg_shown, "egg_okay_btn"), minus_ones(sent))
			        << "kind " << k.kind << ", criteria " << criteria;
		}
	}
}

// An NPC for every NPC preset of the demo game, in the NPC window.
TEST_F(Untouched_map_objects, NpcsOfEveryNpcPreset) {
	const auto shown = [&] { return handle_in(studio->get_npc_editor(), "npc_window"); };
	const auto presets =
	        Npc_preset_file::read_new(std::string(ZOREL_DEMO_GAME) + "/patch/npcs.pre");
	ASSERT_NE(presets, nullptr);
	ASSERT_FALSE(presets->get_presets().empty());
	const auto value = [](const Npc_preset& p, const std::string& key) {
		const std::string v = p.get(key);
		return v.empty() ? 0 : int(std::stol(v));
	};
	int i = 0;
	for (const auto& preset : presets->get_presets()) {
		Engine_npc n;
		n.handle  = 0x4000 + std::uint64_t(i);
		n.tx      = 100 + i;
		n.ty      = 200 + i;
		n.tz      = i % 16;
		n.shape   = value(*preset, "shape");
		n.frame   = 16;
		n.face    = value(*preset, "face");
		n.name    = "Npc " + std::to_string(i);
		n.number  = i + 1;
		n.ident   = i % 32;
		n.usecode = 0x400 + i;
		for (int p = 0; p < 10; p++) {
			n.properties[p] = value(*preset, "prop_" + std::to_string(p));
		}
		n.attack_mode = value(*preset, "attack_mode");
		n.alignment   = value(*preset, "alignment");
		n.oflags      = std::uint32_t(value(*preset, "oflags"));
		n.xflags      = std::uint32_t(value(*preset, "xflags"));
		n.type_flags  = std::uint32_t(value(*preset, "type_flags"));
		for (int slot = 0; slot < 8; slot++) {
			const std::string type = preset->get("sched_" + std::to_string(slot));
			if (!type.empty() && std::stoi(type) >= 0) {
				n.schedules.push_back({slot, std::stoi(type), 10 * slot, 20 * slot, slot});
			}
		}
		Engine_npc back = n;
		back.tx = back.ty = back.tz = -1;
		EXPECT_EQ(accepted(3, n.payload(), shown, "npc_okay_btn"), back.payload())
		        << "preset " << preset->get_name();
		i++;
	}
}
