// The NPC browser on the demo game beside the fake engine serving the
// demo's NPCs: the list fetched with messages 31 and 37, the NPCs never
// shown, status texts, the unused NPCs' outline, Locate, edit requests,
// drags, the frame spin and the Frames toggle, group drops and update_npc.
#include "mapedit/npcbrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/utils.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/demostudio.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/fake_engine.h"

namespace {
	class NpcBrowser : public Demo_game_read_test {
	protected:
		void SetUp() override {
			Demo_game_read_test::SetUp();
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			make_directory(home.file("gamedat").c_str(), 0755, true);
			add_system_path("<GAMEDAT>", home.file("gamedat"));
			engine = std::make_unique<Fake_engine>(home.file("gamedat/zorelserver"));
			npcs   = Fake_engine::demo_npcs();
		}
		void TearDown() override {
			if (window) {
				gtk_widget_destroy(window);
			}
			if (studio) {
				studio->disconnect_from_server();
			}
			Studio_test::TearDown();
			engine.reset();
		}

		Vga_file* shapes() { return studio->get_shapes_file()->get_vga_file(); }
		void      connect() {
			     engine->serve_npcs(npcs);
			     ASSERT_TRUE(studio->connect_to_server());
		}
		Npcs_file_info* list() {
			return dynamic_cast<Npcs_file_info*>(studio->get_shape_file_info("npcs"));
		}
		// The main window's NPC browser, hosted in a window.
		Npc_chooser& browser() {
			auto* b = dynamic_cast<Npc_chooser*>(
			        list()->get_browser(studio->get_shapes_file(), studio->get_palette().data()));
			EXPECT_NE(b, nullptr);
			host(b->get_widget());
			return *b;
		}
		void host(GtkWidget* w) {
			window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
			gtk_window_set_default_size(GTK_WINDOW(window), 700, 400);
			gtk_container_add(GTK_CONTAINER(window), w);
			gtk_widget_show_all(window);
			wait_until([&] { return gtk_widget_get_mapped(w) != 0; });
			pump(100);
		}
		// The entry showing NPC n, -1 when none.
		static int entry_of(const Npc_chooser& b, int n) {
			const auto& e = b.get_layout().entries();
			for (std::size_t i = 0; i < e.size(); i++) {
				if (e[i].shape == n) {
					return int(i);
				}
			}
			return -1;
		}
		void press(Npc_chooser& b, int n, bool twice = false) {
			const int i = entry_of(b, n);
			ASSERT_GE(i, 0) << "NPC " << n << " not shown";
			const Shape_entry& e = b.get_layout().entries()[std::size_t(i)];
			const int          x = e.x + e.width / 2,
			          y          = e.y + e.height / 2 - b.get_layout().scroll_offset();
			b.button_pressed(1, x, y, false, nullptr);
			if (twice) {
				b.button_pressed(1, x, y, true, nullptr);
			}
		}
		// A shape of the demo game with at least four frames.
		int many_frames() {
			for (int s = 150; s < shapes()->get_num_shapes(); s++) {
				shapes()->get_shape(s, 0);
				if (shapes()->get_num_frames(s) >= 4) {
					return s;
				}
			}
			ADD_FAILURE() << "no shape with four frames";
			return 150;
		}
		std::vector<Engine_frame> frames_of(int type, std::size_t from = 0) {
			std::vector<Engine_frame> out;
			const auto                all = engine->frames();
			for (std::size_t i = from; i < all.size(); i++) {
				if (all[i].type == type) {
					out.push_back(all[i]);
				}
			}
			return out;
		}

		std::unique_ptr<Fake_engine>  engine;
		std::vector<Fake_engine::Npc> npcs;
		GtkWidget*                    window = nullptr;
	};
} // namespace

// The list comes with one count request and an info request for each NPC
// in order; the engine's own NPCs, bad shapes and numbers past the list are
// never shown, also not in a group; an NPC dropped into a group joins it.
TEST_F(NpcBrowser, TheListIsFetchedAndOnlyUsableNpcsAreShown) {
	connect();
	Npc_chooser& b     = browser();
	const auto   count = frames_of(31);
	ASSERT_EQ(count.size(), 1u);
	EXPECT_TRUE(count[0].payload.empty());
	const auto info = frames_of(37);
	ASSERT_EQ(info.size(), 362u);
	for (std::size_t i = 0; i < info.size(); i++) {
		EXPECT_EQ(info[i].payload, (Bytes{std::uint8_t(i & 0xff), std::uint8_t(i >> 8)}));
	}
	EXPECT_EQ(b.get_layout().entry_count(), 362 - 4 - 2);
	for (int hidden : {9, 11, 356, 357, 358, 359}) {
		EXPECT_EQ(entry_of(b, hidden), -1) << hidden;
	}
	EXPECT_GE(entry_of(b, 360), 0);

	Shape_group grp("people", list()->get_groups());
	for (int n : {357, 5, 9, 900}) {
		grp.add(n);
	}
	std::unique_ptr<Object_browser> made(
	        list()->create_browser(studio->get_shapes_file(), studio->get_palette().data(), &grp));
	auto* g = dynamic_cast<Npc_chooser*>(made.get());
	ASSERT_NE(g, nullptr);
	g->reset_layout(false);
	ASSERT_EQ(g->get_layout().entry_count(), 1);
	EXPECT_EQ(g->get_layout().entries()[0].shape, 5);
	const std::string text = "file:///U7NPCID.20";
	const auto*       p    = reinterpret_cast<const unsigned char*>(text.data());
	EXPECT_FALSE(g->dropped({"U7CHUNKID", 8, p, int(text.size())}));
	EXPECT_FALSE(b.dropped({"U7NPCID", 8, p, int(text.size())})); // no group
	EXPECT_TRUE(g->dropped({"U7NPCID", 8, p, int(text.size())}));
	EXPECT_EQ(g->get_layout().entry_count(), 2);
	EXPECT_EQ(grp[grp.size() - 1], 20);
}

// An engine without NPCs is asked once for the browser on a connection,
// not at every layout; a new connection asks again.
TEST_F(NpcBrowser, AnEmptyListIsFetchedOncePerConnection) {
	npcs.clear();
	connect();
	Npc_chooser& b = browser();
	for (int i = 0; i < 3; i++) {
		b.reset_layout(true);
	}
	EXPECT_EQ(frames_of(31).size(), 2u); // the file object's, then the browser's
	EXPECT_EQ(b.get_layout().entry_count(), 0);
	ASSERT_TRUE(studio->connect_to_server());
	b.reset_layout(true);
	b.reset_layout(true);
	EXPECT_EQ(frames_of(31).size(), 3u);
	// The Frames toggle changes nothing while nothing is shown.
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.get_frames_toggle()), TRUE);
	EXPECT_FALSE(b.get_frames_mode());
	EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b.get_frames_toggle())));
}

// Status texts, the red outline of unused NPCs (and none for used ones),
// and Locate refused for an unused NPC.
TEST_F(NpcBrowser, StatusOutlineAndLocate) {
	connect();
	Npc_chooser& b = browser();
	pump(100);
	const int first = b.get_layout().entries()[0].shape;
	b.button_pressed(1, 690, 390, false, nullptr);
	EXPECT_EQ(b.get_status_text(),
	          "NPCs " + std::to_string(first) + " to " + std::to_string(b.get_last_npc()));
	EXPECT_GT(b.get_last_npc(), 7);

	const Image_buffer8* buf = b.get_image_buffer();
	ASSERT_NE(buf, nullptr);
	EXPECT_EQ(b.get_unused_colour(), studio->find_palette_color(63, 5, 5));
	for (int n : {5, 7}) {
		const Shape_entry& e = b.get_layout().entries()[std::size_t(entry_of(b, n))];
		Shape_frame*       f = shapes()->get_shape(npcs[std::size_t(n)].shape, 0);
		ASSERT_TRUE(f && f->is_rle());
		Image_buffer8 want(e.width + 2, e.height + 2);
		want.fill8(255);
		f->paint(&want, 1 + f->get_xleft(), 1 + f->get_yabove());
		if (n == 7) {
			f->paint_rle_outline(&want, 1 + f->get_xleft(), 1 + f->get_yabove(),
			                     std::uint8_t(b.get_unused_colour()));
		}
		int differing = 0;
		for (int y = 1; y <= e.height; y++) {
			for (int x = 1; x <= e.width; x++) {
				differing += const_cast<Image_buffer8*>(buf)->get_pixel8(
				                     e.x + x - 1, e.y + y - 1) != want.get_pixel8(x, y);
			}
		}
		EXPECT_EQ(differing, 0) << "NPC " << n;
	}

	press(b, 5);
	EXPECT_EQ(b.get_status_text(), "Npc 5:  'Maren'");
	b.locate(false);
	auto frame = engine->wait_for_type(38, 0, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_EQ(frame->payload, (Bytes{0x05, 0x00}));
	press(b, 7);
	EXPECT_EQ(b.get_status_text(), "Npc 7:  'Orlan' (unused)");
	const std::size_t before = engine->frame_count();
	b.locate(true);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Npc 7 is unused.");
	pump(100);
	EXPECT_TRUE(frames_of(38, before).empty());
	save_screenshot(window, "npc_browser");
}

// A double click and the popup's "Edit..." ask for the NPC editor (39); a
// drag is announced (45) with its payload; a failed request says so.
TEST_F(NpcBrowser, EditRequestsAndDrag) {
	connect();
	Npc_chooser& b = browser();
	press(b, 5, true);
	auto edit = engine->wait_for_type(39, 0, 3000);
	ASSERT_TRUE(edit.has_value());
	EXPECT_EQ(edit->payload, (Bytes{0x05, 0x00}));
	const std::size_t from = engine->frame_count();
	const auto&       e    = b.get_layout().entries()[std::size_t(b.get_selected())];
	b.button_pressed(3, e.x + 1, e.y + 1, false, nullptr);
	GtkMenu* popup = b.get_popup();
	ASSERT_NE(popup, nullptr);
	std::vector<std::string> labels;
	GList*                   items = gtk_container_get_children(GTK_CONTAINER(popup));
	for (GList* it = items; it; it = it->next) {
		labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(it->data)));
		if (labels.back() == "Edit...") {
			gtk_menu_item_activate(GTK_MENU_ITEM(it->data));
		}
	}
	g_list_free(items);
	EXPECT_EQ(labels, (std::vector<std::string>{"Edit..."})); // no File... items
	edit = engine->wait_for_type(39, from, 3000);
	ASSERT_TRUE(edit.has_value());
	EXPECT_EQ(edit->payload, (Bytes{0x05, 0x00}));

	EXPECT_EQ(b.drag_payload(), "file:///U7NPCID.5");
	b.drag_begun(nullptr);
	auto drag = engine->wait_for_type(45, from, 3000);
	ASSERT_TRUE(drag.has_value());
	EXPECT_EQ(drag->payload, (Bytes{0x05, 0x00}));

	studio->disconnect_from_server();
	std::string errors;
	{
		Fd_capture err(2);
		b.request_npc_edit();
		errors = err.text();
	}
	EXPECT_NE(errors.find("Error sending data to server.\n"), std::string::npos);
}

// In list mode every NPC shows frame 0 but the selected one, which keeps
// the frame chosen with the spin through relayouts; a frame past the
// shape's is ignored. Frames mode keeps the NPC in view, unselected.
TEST_F(NpcBrowser, FramesInListModeAndTheFramesToggle) {
	const int shape = many_frames();
	npcs[5].shape   = shape;
	connect();
	Npc_chooser& b = browser();
	press(b, 5);
	ASSERT_TRUE(gtk_widget_get_sensitive(b.get_frame_spin()));
	const int n = shapes()->get_num_frames(shape);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(b.get_frame_spin()), 2);
	b.choose_frame(n); // past the last frame
	b.reset_layout(true);
	for (const Shape_entry& e : b.get_layout().entries()) {
		EXPECT_EQ(e.frame, e.shape == 5 ? 2 : 0) << "NPC " << e.shape;
	}

	b.button_pressed(1, 690, 390, false, nullptr); // between pictures
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_FALSE(gtk_widget_get_sensitive(b.get_frame_spin()));

	// Frames mode from a selection far down the list.
	press(b, 5);
	b.search("Brina355", 1);
	ASSERT_EQ(b.get_selected_id(), 355);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.get_frames_toggle()), TRUE);
	ASSERT_TRUE(b.get_frames_mode());
	EXPECT_EQ(b.get_selected(), -1);
	EXPECT_TRUE(gtk_widget_get_visible(b.get_hscroll()));
	const int i = entry_of(b, 355);
	ASSERT_GE(i, 0);
	const Shape_entry& e  = b.get_layout().entries()[std::size_t(i)];
	const int          cy = e.y + e.height / 2 - b.get_layout().scroll_offset();
	EXPECT_GE(cy, 0);
	EXPECT_LT(cy, gtk_widget_get_allocated_height(b.get_drawing_area()));
	// One row per NPC holding every frame.
	int row_of_5 = 0;
	for (const Shape_entry& f : b.get_layout().entries()) {
		row_of_5 += f.shape == 5;
	}
	EXPECT_EQ(row_of_5, n);
	pump(50);
	save_screenshot(window, "npc_browser_frames");
}

// While linked, choosing the NPCs in the file list shows the NPC browser in
// the main window.
TEST_F(NpcBrowser, TheFileListShowsTheNpcBrowser) {
	connect();
	ASSERT_TRUE(choose_in_file_list(widget("file_list"), "NPCs"));
	auto* b = dynamic_cast<Npc_chooser*>(studio->get_browser());
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_file_info(), list());
	wait_until([&] { return b->get_layout().entry_count() > 0; });
	pump(100);
	// On a loaded machine the main window may still be laying the browser
	// out: the click is repeated until it lands on the laid-out NPC.
	EXPECT_TRUE(wait_until([&] {
		press(*b, 5);
		return b->get_selected_id() == 5;
	}));
	pump(100);
	EXPECT_EQ(b->get_status_text(), "Npc 5:  'Maren'");
	save_screenshot(studio->get_main_window(), "main_window_npcs");
}

// The NPC editor's call reads the NPC again and shows it.
TEST_F(NpcBrowser, UpdateNpcReadsItAgain) {
	connect();
	Npc_chooser& b = browser();
	press(b, 5);
	npcs[5].name   = "Maren the Bold";
	npcs[5].unused = true;
	engine->serve_npcs(npcs);
	const std::size_t from = engine->frame_count();
	studio->update_npc(5);
	// The engine logs a request just after its reply has gone out.
	ASSERT_TRUE(engine->wait_for_type(37, from, 2000));
	const auto again = frames_of(37, from);
	ASSERT_EQ(again.size(), 1u);
	EXPECT_EQ(again[0].payload, (Bytes{0x05, 0x00}));
	EXPECT_EQ(b.get_status_text(), "Npc 5:  'Maren the Bold' (unused)");
}
