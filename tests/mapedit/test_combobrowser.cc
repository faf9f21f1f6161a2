// The combo browser on a game opened from the demo game: the demo's patch
// combos, status texts, cells drawn by the combo model, Move and Delete
// kept in step with the archive and the combo editor, Find, and the drag
// message and payload.
#include "mapedit/combobrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/U7obj.h"
#include "files/utils.h"
#include "mapedit/comboeditor.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/demostudio.h"
#include "tests/mapedit/guikit.h"
#include "tests/support/fake_engine.h"

namespace {
	struct Sent {
		int   type;
		Bytes payload;
	};

	// Paints a combo as the browser's cells must show it: frames at their
	// upper-left corners into a buffer the size of one cell.
	class Cell_painter : public Combo_painter {
	public:
		Cell_painter() : buf(128, 128) { buf.fill8(255); }
		void draw_shape(Shape_frame* f, int x, int y, bool) override {
			f->paint(&buf, x + f->get_xleft(), y + f->get_yabove());
		}
		void          draw_shape_outline(int, int, int, int, unsigned char) override {}
		Image_buffer8 buf;
	};

	std::vector<int> members_of(const Shape_group& g) {
		std::vector<int> m;
		for (int i = 0; i < g.size(); i++) {
			m.push_back(g[i]);
		}
		return m;
	}

	class ComboBrowser : public Demo_game_read_test {
	protected:
		void write_game() override {
			Demo_game_read_test::write_game();
			if (with_demo_combos) {
				std::filesystem::copy_file(std::string(ZOREL_DEMO_GAME) + "/patch/combos.flx",
				                           patch_file("combos.flx"));
			}
		}
		void SetUp() override {
			Demo_game_read_test::SetUp();
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			shapes = dynamic_cast<Shapes_vga_file*>(studio->get_shapes_file()->get_vga_file());
			ASSERT_NE(shapes, nullptr);
			shapes->read_info(studio->get_game_type(), true);
		}
		void TearDown() override {
			if (window) {
				gtk_widget_destroy(window);
			}
			Studio_test::TearDown();
		}

		Flex_file_info* combos() {
			return dynamic_cast<Flex_file_info*>(studio->get_files()->create("combos.flx"));
		}
		// A combo of 1 x 1 objects (shape one_tile) at the tiles given, lift 0.
		Combo make_combo(const std::string& name, const std::vector<std::pair<int, int>>& at) {
			Combo c(shapes);
			for (const auto& [tx, ty] : at) {
				c.add(tx, ty, 0, one_tile(), 0, false);
			}
			c.set_name(name);
			return c;
		}
		void store(const Combo& c) {
			const auto bytes = c.write();
			auto       data  = std::make_unique<std::uint8_t[]>(bytes.size());
			std::copy(bytes.begin(), bytes.end(), data.get());
			combos()->set(unsigned(combos()->size()), std::move(data), int(bytes.size()));
		}
		void store_named(int count) {
			for (int i = 0; i < count; i++) {
				store(make_combo("c" + std::to_string(i), {{10 + i, 10}}));
			}
		}
		// The main window's browser of combos.flx, hosted in a window.
		Combo_chooser& browser() {
			auto* b = dynamic_cast<Combo_chooser*>(
			        combos()->get_browser(studio->get_shapes_file(), studio->get_palette().data()));
			EXPECT_NE(b, nullptr);
			b->set_sender([this](int type, const unsigned char* data, int len) {
				sent.push_back({type, Bytes(data, data + len)});
				return 0;
			});
			window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
			gtk_window_set_default_size(GTK_WINDOW(window), 700, 400);
			gtk_container_add(GTK_CONTAINER(window), b->get_widget());
			gtk_widget_show_all(window);
			wait_until([&] { return gtk_widget_get_mapped(b->get_widget()) != 0; });
			pump(100);
			return *b;
		}
		// Presses button 1 on entry i of the browser's layout.
		void press_entry(Combo_chooser& b, int i, bool twice = false) {
			const Shape_entry& e = b.get_layout().entries()[std::size_t(i)];
			b.button_pressed(1, e.x + 64, e.y + 64, false, nullptr);
			if (twice) {
				b.button_pressed(1, e.x + 64, e.y + 64, true, nullptr);
			}
		}
		// A shape whose frame 0 exists and covers one tile.
		int one_tile() {
			for (int s = 150; s < shapes->get_num_shapes(); s++) {
				const Shape_info& si = shapes->info_for_shape(s);
				if (si.get_3d_xtiles(0) == 1 && si.get_3d_ytiles(0) == 1 &&
				    shapes->get_shape(s, 0)) {
					return s;
				}
			}
			ADD_FAILURE() << "no one-tile shape in the demo game";
			return 150;
		}

		bool              with_demo_combos = false;
		Shapes_vga_file*  shapes           = nullptr;
		GtkWidget*        window           = nullptr;
		std::vector<Sent> sent;
	};

	class DemoCombos : public ComboBrowser {
	protected:
		void SetUp() override {
			with_demo_combos = true;
			ComboBrowser::SetUp();
		}
	};
} // namespace

// The demo's patch combos: names in the status line, Find, and each cell
// painted exactly as the combo model paints it, clipped to the cell.
TEST_F(DemoCombos, StatusFindAndCellPictures) {
	Combo_chooser& b = browser();
	ASSERT_EQ(b.combo_count(), 6);
	ASSERT_EQ(b.get_layout().entry_count(), 6);
	b.select(3);
	EXPECT_EQ(b.get_status_text(), "Combo 3:  'hut'");
	b.select(1);
	EXPECT_EQ(b.get_status_text(), "Combo 1");

	// Find skips the unnamed combos and ignores case; forward from the
	// last match there is nothing more.
	b.button_pressed(1, 690, 390, false, nullptr); // between pictures: unselected
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_EQ(b.get_status_text(), "Combos 0 to 5");
	b.search("HU", 1);
	EXPECT_EQ(b.get_selected_id(), 3);
	b.search("HU", 1);
	EXPECT_EQ(b.get_selected_id(), 3);
	b.search("e", -1);
	EXPECT_EQ(b.get_selected_id(), 2); // "fence row"
	b.search("e", -1);
	EXPECT_EQ(b.get_selected_id(), 0); // "Well", past the unnamed combo 1

	pump(100);
	const Image_buffer8* buf = b.get_image_buffer();
	ASSERT_NE(buf, nullptr);
	for (int i : {0, 3}) {
		const Shape_entry& e = b.get_layout().entries()[std::size_t(i)];
		Cell_painter       want;
		b.get_combo(i)->draw(want, -1, 0, 0);
		int differing = 0, painted = 0;
		for (int y = 0; y < 128; y++) {
			for (int x = 0; x < 128; x++) {
				const auto got = const_cast<Image_buffer8*>(buf)->get_pixel8(e.x + x, e.y + y);
				differing += got != want.buf.get_pixel8(x, y);
				painted += got != 255;
			}
		}
		EXPECT_EQ(differing, 0) << "combo " << i;
		EXPECT_GT(painted, 0) << "combo " << i;
	}
	save_screenshot(window, "combo_browser");
}

// Choosing combos.flx in the file list shows its combo browser in the main
// window.
TEST_F(DemoCombos, TheFileListShowsTheComboBrowser) {
	ASSERT_TRUE(choose_in_file_list(widget("file_list"), "combos.flx"));
	auto* b = dynamic_cast<Combo_chooser*>(studio->get_browser());
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_file_info(), combos());
	wait_until([&] { return b->get_layout().entry_count() == 6; });
	b->select(3);
	pump(100);
	save_screenshot(studio->get_main_window(), "main_window_combos");
}

TEST_F(ComboBrowser, AnEmptyArchiveSaysNoCombosAndRightClicksFollowTheSelection) {
	Combo_chooser& b = browser();
	EXPECT_EQ(b.get_layout().entry_count(), 0);
	EXPECT_EQ(b.get_layout().total_height(), 4);
	b.button_pressed(1, 20, 20, false, nullptr);
	EXPECT_EQ(b.get_status_text(), "No combos");

	store_named(3);
	b.load(); // as a Revert does: read and laid out again
	ASSERT_EQ(b.get_layout().entry_count(), 3);
	press_entry(b, 1);
	GtkMenu*           none = b.get_popup();
	const Shape_entry& e    = b.get_layout().entries()[1];
	b.button_pressed(3, e.x + 10, e.y + 10, false, nullptr); // already selected: no popup
	EXPECT_EQ(b.get_popup(), none);
	const Shape_entry& f = b.get_layout().entries()[2];
	b.button_pressed(3, f.x + 10, f.y + 10, false, nullptr); // selects another: a popup
	EXPECT_NE(b.get_popup(), none);
	EXPECT_EQ(b.get_selected_id(), 2);
}

// Move exchanges the combos and the archive's entries (written by Save),
// the selection, the shown editor's entry and the groups of combo numbers
// follow; the ends and group browsers move nothing.
TEST_F(ComboBrowser, MoveReordersTheArchiveAndTheEditorFollows) {
	store_named(5);
	combos()->flush();
	Combo_chooser& b = browser();
	b.select(0);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_move_up()));
	b.move(true);
	b.select(4);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_move_down()));
	b.move(false);
	EXPECT_FALSE(combos()->is_modified());

	Shape_group_file* groups = combos()->get_groups();
	groups->insert(-1, std::make_unique<Shape_group>("mine", groups));
	Shape_group& mine = *groups->get(groups->size() - 1);
	for (int m : {2, 4, 3}) {
		mine.add(m);
	}
	press_entry(b, 3, true); // a double click opens combo 3 in the editor
	Combo_editor* ed = studio->get_combo_editor();
	ASSERT_NE(ed, nullptr);
	EXPECT_EQ(ed->get_file_index(), 3);
	EXPECT_EQ(ed->get_combo()->get_name(), "c3");
	b.select(2);
	EXPECT_TRUE(gtk_widget_get_sensitive(b.get_move_down()));
	b.move(false);
	EXPECT_EQ(b.get_selected_id(), 3);
	EXPECT_EQ(b.get_combo(3)->get_name(), "c2");
	EXPECT_EQ(b.get_status_text(), "Combo 3:  'c2'");
	EXPECT_EQ(ed->get_file_index(), 2);
	EXPECT_TRUE(combos()->is_modified());
	EXPECT_EQ(members_of(mine), (std::vector<int>{3, 4, 2})); // the group follows
	studio->save_combos();
	const File_locator saved(home.file("testgame/patch/combos.flx"));
	ASSERT_EQ(Layered_object(saved).entry_count(), 5u);
	for (unsigned i = 0; i < 5; i++) {
		std::size_t len  = 0;
		auto        data = Archive_object(saved, i).retrieve(len);
		Combo       c(shapes);
		ASSERT_TRUE(c.read(data.get(), len));
		const char* want[] = {"c0", "c1", "c3", "c2", "c4"};
		EXPECT_EQ(c.get_name(), want[i]);
	}

	Shape_group grp("g", combos()->get_groups());
	grp.add(2);
	grp.add(3);
	std::unique_ptr<Object_browser> g(combos()->create_browser(studio->get_shapes_file(),
	                                                           studio->get_palette().data(), &grp));
	auto*                           gb = dynamic_cast<Combo_chooser*>(g.get());
	ASSERT_NE(gb, nullptr);
	gb->reset_layout(false);
	gb->select(0);
	EXPECT_FALSE(gtk_widget_get_sensitive(gb->get_move_down()));
	gb->move(false);
	EXPECT_FALSE(combos()->is_modified());
	EXPECT_EQ(b.get_combo(2)->get_name(), "c3");
	// The group's browser shows the archive as the file's browser left it.
	b.select(0);
	b.move(false);
	gb->reset_layout(false);
	EXPECT_EQ(gb->get_combo(0)->get_name(), "c1");
}

// Delete asks first; the combo in the shown editor is refused, in a hidden
// one allowed; the editor's entry follows a removal before it, and its
// next save lands on its own entry, shown by the browser.
TEST_F(ComboBrowser, DeleteKeepsTheEditorsEntry) {
	store_named(4);
	Combo_chooser& b = browser();
	press_entry(b, 2, true);
	Combo_editor* ed = studio->get_combo_editor();
	ASSERT_NE(ed, nullptr);
	ASSERT_TRUE(gtk_widget_get_visible(ed->get_window()));
	EXPECT_TRUE(b.key_pressed(GDK_KEY_Delete));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Can't remove the combo you're editing");
	EXPECT_EQ(b.combo_count(), 4);
	EXPECT_FALSE(b.key_pressed(GDK_KEY_a));

	Shape_group_file* groups = combos()->get_groups();
	groups->insert(-1, std::make_unique<Shape_group>("mine", groups));
	Shape_group& mine = *groups->get(groups->size() - 1);
	for (int m : {0, 1, 3}) {
		mine.add(m);
	}
	b.select(0);
	responder->answer_choice(1);
	b.remove_selected();
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[1].text, "Okay to remove selected combo?");
	ASSERT_EQ(responder->asked()[1].buttons.size(), 2u);
	EXPECT_EQ(responder->asked()[1].buttons[1], "no");
	EXPECT_EQ(b.combo_count(), 4);
	responder->answer_choice(0);
	b.remove_selected();
	EXPECT_EQ(b.combo_count(), 3);
	EXPECT_EQ(combos()->size(), 3u);
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_EQ(ed->get_file_index(), 1);
	EXPECT_EQ(members_of(mine), (std::vector<int>{0, 2})); // 0 left, the rest shrank

	gtk_entry_set_text(GTK_ENTRY(widget("combo_name")), "renamed");
	gtk_button_clicked(GTK_BUTTON(widget("combo_ok")));
	EXPECT_FALSE(gtk_widget_get_visible(ed->get_window()));
	EXPECT_EQ(combos()->size(), 3u);
	EXPECT_EQ(b.get_combo(1)->get_name(), "renamed");
	b.select(1); // the hidden editor's combo
	responder->answer_choice(0);
	b.remove_selected();
	EXPECT_EQ(b.combo_count(), 2);
	EXPECT_EQ(b.get_combo(1)->get_name(), "c3");

	// A new combo from the editor is appended to the browser, as is one
	// handed over with an index past the list.
	studio->create_combo_editor();
	gtk_button_clicked(GTK_BUTTON(widget("combo_apply")));
	EXPECT_EQ(b.combo_count(), 3);
	EXPECT_EQ(combos()->size(), 3u);
	EXPECT_EQ(b.set_combo(std::make_unique<Combo>(shapes), 40), 3);
}

// A three-member combo with a 5 x 4 footprint whose hot member is at its
// lower-right tile; a combo without members gives neither message nor
// payload.
TEST_F(ComboBrowser, DragMessageAndPayload) {
	store(make_combo("three", {{10, 10}, {12, 11}, {14, 13}}));
	store(make_combo("empty", {}));
	Combo_chooser& b = browser();
	const Combo*   c = b.get_combo(0);
	ASSERT_EQ(c->get_footprint_w(), 5);
	ASSERT_EQ(c->get_footprint_h(), 4);
	b.select(0);
	std::string printed;
	std::string payload;
	{
		Fd_capture out(1);
		b.drag_begun(nullptr);
		payload = b.drag_payload();
		printed = out.text();
	}
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type, 44);
	EXPECT_EQ(sent[0].payload, (Bytes{0x03, 0x00, 0x05, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}));
	const std::string s = std::to_string(one_tile());
	EXPECT_EQ(payload, "file:///U7COMBOID.5.4.0.0.3.-4.-3.0." + s + ".0.-2.-2.0." + s +
	                           ".0.0.0.0." + s + ".0");
	EXPECT_NE(printed.find("In DRAG_BEGIN of Combo\n"), std::string::npos);
	EXPECT_NE(printed.find("Buflen = 158\n"), std::string::npos);
	EXPECT_NE(printed.find("Setting selection data (0) (" + std::to_string(payload.size()) + ") '" +
	                       payload + "'\n"),
	          std::string::npos);
	b.select(1);
	b.drag_begun(nullptr);
	EXPECT_EQ(sent.size(), 1u);
	EXPECT_EQ(b.drag_payload(), "");
}
