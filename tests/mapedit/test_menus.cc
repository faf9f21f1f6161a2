// The menus, tool controls and main-window events in a real window against
// the fake engine: every engine command frame by frame, terrain editing,
// the unused-shapes listing, palette cycling, save-all, the new-file
// commands, the close prompt with the engine's state, and the keys written
// at shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "conf/Configuration.h"
#include "files/utils.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/payloads.h"
#include "mapedit/shapedraw.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/guikit.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/fake_engine.h"

namespace {
	// Builds the engine's answer to the state request. With length 18 the last byte of the usual
	// 19 is cut off, and the studio then takes the map as unmodified whatever map_modified says.
	Bytes info_state(bool map_modified, int length = 19) {
		Payload_buffer buf;
		const int      n = encode_info_message(buf, 0, 0, 255, true, false, map_modified, 0);
		Bytes          b(buf.begin(), buf.begin() + n);
		b.resize(length);
		return b;
	}

	// The reload_usecode frame with this byte marks the end of an action:
	// what was sent before it, the action sent.
	const Bytes sentinel{0xEE};
	// Differs from the sentinel, because a second sent_by starts with the previous sentinel as the
	// last frame and must not take it for its own mark.
	const Bytes start_mark{0xED};

	class Menus : public Engine_studio_test {
	protected:
		void connect() {
			start_engine();
			ASSERT_TRUE(studio->connect_to_server());
			// The state request that comes with the connection has to be in before a test counts
			// frames or queues a reply of type 6.
			ASSERT_TRUE(engine->wait_for_type(6, 0, 3000).has_value());
		}
		// The frames the action sent, in order.
		std::vector<Engine_frame> sent_by(const std::function<void()>& action) {
			// Everything sent before has arrived.
			studio->send_to_server(Server_message_type::reload_usecode, start_mark.data(), 1);
			// The marks share type 12 with the reload command, whose own payload is empty, so type
			// and payload are compared together.
			EXPECT_TRUE(wait_until(
			        [&] {
				        const auto all = engine->frames();
				        return !all.empty() && all.back().type == 12 &&
				               all.back().payload == start_mark;
			        },
			        3000));
			// The start mark is the last frame counted here, so index from is the first frame of
			// the action.
			const std::size_t from = engine->frame_count();
			action();
			// Frames arrive in the order they were sent, so once this one is in, what the action
			// sent is in as well. Anything the action leaves to the main loop has to be pumped
			// inside it.
			studio->send_to_server(Server_message_type::reload_usecode, sentinel.data(), 1);
			std::vector<Engine_frame> got;
			EXPECT_TRUE(wait_until(
			        [&] {
				        const auto all = engine->frames();
				        return !all.empty() && all.back().type == 12 &&
				               all.back().payload == sentinel && all.size() > from;
			        },
			        3000));
			const auto all = engine->frames();
			// The bound i + 1 leaves out the sentinel at the end; an action that sent nothing
			// gives an empty list.
			for (std::size_t i = from; i + 1 < all.size(); ++i) {
				got.push_back(all[i]);
			}
			return got;
		}
		void activate(const char* id) { gtk_menu_item_activate(GTK_MENU_ITEM(widget(id))); }
		// GTK raises the signal on a change, so activating the item that is already active sends
		// no frame.
		void set_radio(const char* id) {
			gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget(id)), TRUE);
		}
		// Index -1 clears the choice, which also counts as a change.
		void set_combo(const char* id, int index) {
			gtk_combo_box_set_active(GTK_COMBO_BOX(widget(id)), index);
		}
		void set_spin_value(const char* id, int v) {
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(id)), v);
		}
		void set_toggle(const char* id, bool on) {
			gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(id)), on);
		}
		// Writes type and payload in decimal: type 18 with bytes 1 and 0 becomes "18: 1 0; ", and
		// an empty payload of type 7 becomes "7:; ".
		std::string frames_text(const std::vector<Engine_frame>& frames) {
			std::string s;
			for (const auto& f : frames) {
				s += std::to_string(f.type) + ":";
				for (auto b : f.payload) {
					s += " " + std::to_string(b);
				}
				s += "; ";
			}
			return s;
		}
		std::string msg_text() { return text_view_text(widget("msg_text")); }
	};

	using Frames = std::vector<std::pair<int, Bytes>>;
} // namespace

TEST_F(Menus, EveryEngineCommandSendsItsFrame) {
	connect();
	struct Case {
		const char*           what;
		std::function<void()> action;
		Frames                expected;
	};
	// The cases share one window and run from top to bottom, so each starts from the state the
	// previous one left: "move" sends a frame because another mode is active, "move again" sends
	// none. Numbers travel as two bytes, low byte first: 22 is {22, 0}, -1 is {0xff, 0xff} and -2
	// is {0xfe, 0xff}.
	const Case cases[] = {
	        {"save map", [&] { activate("save_map_menu"); }, {{7, {}}}},
	        {"read map", [&] { activate("read_map_menu"); }, {{8, {}}}},
	        {"minimap", [&] { activate("write_minimap_menu"); }, {{48, {}}}},
	        {"reload usecode", [&] { activate("reload_usecode_menu"); }, {{12, {}}}},
	        {"cut", [&] { activate("cut1"); }, {{28, {0}}}},
	        {"copy", [&] { activate("copy1"); }, {{28, {1}}}},
	        {"paste", [&] { activate("paste1"); }, {{29, {}}}},
	        {"properties", [&] { activate("properties1"); }, {{32, {0}}}},
	        {"basic properties", [&] { activate("basic_properties1"); }, {{32, {1}}}},
	        {"paint", [&] { set_radio("paint1"); }, {{21, {1, 0}}}},
	        {"paint with chunks", [&] { set_radio("paint_with_chunks1"); }, {{21, {2, 0}}}},
	        {"pick for combo", [&] { set_radio("pick_for_combo1"); }, {{21, {3, 0}}}},
	        {"select chunks", [&] { set_radio("select_chunks1"); }, {{21, {4, 0}}}},
	        {"pick for edit", [&] { set_radio("pick_for_edit1"); }, {{21, {5, 0}}}},
	        {"move", [&] { set_radio("move1"); }, {{21, {0, 0}}}},
	        {"move again: no change", [&] { set_radio("move1"); }, {}},
	        {"tile grid on", [&] { set_toggle("tile_grid_button", true); }, {{10, {1, 0}}}},
	        {"tile grid off", [&] { set_toggle("tile_grid_button", false); }, {{10, {0, 0}}}},
	        {"bbox 3", [&] { set_combo("bbox_color_combo", 3); }, {{49, {22, 0}}}},
	        {"bbox 0", [&] { set_combo("bbox_color_combo", 0); }, {{49, {0xff, 0xff}}}},
	        {"bbox 8", [&] { set_combo("bbox_color_combo", 8); }, {{49, {94, 0}}}},
	        {"bbox none", [&] { set_combo("bbox_color_combo", -1); }, {{49, {0xff, 0xff}}}},
	        {"egg 9", [&] { set_combo("egg_area_combo", 9); }, {{56, {8, 0}}}},
	        {"egg 10", [&] { set_combo("egg_area_combo", 10); }, {{56, {10, 0}}}},
	        {"egg 12", [&] { set_combo("egg_area_combo", 12); }, {{56, {0xfe, 0xff}}}},
	        {"egg 1", [&] { set_combo("egg_area_combo", 1); }, {{56, {0xff, 0xff}}}},
	        {"edit lift", [&] { set_spin_value("edit_lift_spin", 5); }, {{11, {5, 0}}}},
	        {"hide lift", [&] { set_spin_value("hide_lift_spin", 7); }, {{24, {7, 0}}}},
	};
	for (const Case& c : cases) {
		const auto got = sent_by(c.action);
		Frames     frames;
		for (const auto& f : got) {
			frames.push_back({f.type, f.payload});
		}
		// EXPECT rather than ASSERT, so that one wrong command does not hide the results of those
		// after it.
		EXPECT_EQ(frames, c.expected) << c.what << ": " << frames_text(got);
	}
	// The whole frame, byte for byte, once.
	set_combo("bbox_color_combo", 0);
	// The combo was put at 0 outside the action, so that choosing 3 is a change and gives the one
	// frame looked at.
	const auto got = sent_by([&] { set_combo("bbox_color_combo", 3); });
	ASSERT_EQ(got.size(), 1u);
	// After 0x81 0xF3 come the payload length 2 with its low byte first, the type 0x31, which is
	// 49, and the payload 0x16 0x00, which is 22.
	EXPECT_EQ(Fake_engine::frame(got[0].type, got[0].payload),
	          (Bytes{0x81, 0xF3, 0x02, 0x00, 0x31, 0x16, 0x00}));
	// Saving the map clears the NPC flag first.
	studio->npcs_modified = true;
	activate("save_map_menu");
	EXPECT_FALSE(studio->npcs_modified);
}

TEST_F(Menus, CommandsWithoutALinkReportTheFailureOnce) {
	// Descriptor 2 is standard error. No engine is started here, so the three commands below have
	// no link to go through.
	Fd_capture err(2);
	activate("save_map_menu");
	set_combo("egg_area_combo", 4);
	set_radio("paint1");
	const std::string text = err.text();
	const auto        at   = text.find("Error sending to server");
	EXPECT_NE(at, std::string::npos) << text;
	// Searching on from just after the first message finds a second one, if the later commands
	// reported the failure again.
	EXPECT_EQ(text.find("Error sending", at + 1), std::string::npos) << text;
}

TEST_F(Menus, TerrainEditingOnAndOff) {
	connect();
	// A value other than 255, so that leaving terrain editing has something to put back.
	set_spin_value("hide_lift_spin", 10);
	responder->answer_choice(0); // "Ok, never warn again"
	auto on = sent_by([&] { set_toggle("edit_terrain_button", true); });
	// Type 18 switches terrain editing and type 21 sets the edit mode, here to 1, the same as the
	// paint item. Switching off sends mode 0, as the move item does.
	EXPECT_EQ(frames_text(on), "18: 1 0; 21: 1 0; ");
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Changing chunks in one place applies these changes to "
	                                      "all other instances of this chunk as well.");
	EXPECT_EQ(responder->asked()[0].buttons,
	          (std::vector<std::string>{"Ok, never warn again", "Ok"}));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("hide_lift_spin")));
	// The first button stores the answer in the configuration at once; the last part of the test
	// depends on it.
	EXPECT_NE(config_text().find("<terrain_warning>no</terrain_warning>"), std::string::npos)
	        << config_text();
	auto off = sent_by([&] { set_toggle("edit_terrain_button", false); });
	// The hide lift goes back to 255 between the two switches, and the engine is told so with type
	// 24.
	EXPECT_EQ(frames_text(off), "18: 0 0; 24: 255 0; 21: 0 0; ");
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("hide_lift_spin")));
	EXPECT_EQ(studio->get_spin("hide_lift_spin"), 255);
	// The warning key at "no": no prompt the next time.
	on = sent_by([&] { set_toggle("edit_terrain_button", true); });
	EXPECT_EQ(frames_text(on), "18: 1 0; 21: 1 0; ");
	EXPECT_EQ(responder->asked().size(), 1u);
}

TEST_F(Menus, UnusedShapesAskFirstAndListTheEnginesAnswer) {
	connect();
	// Choices are button numbers counted from 0, so 1 declines and nothing may be sent. Answers
	// are queued before the action, because the question comes up while it runs.
	responder->answer_choice(1);
	EXPECT_TRUE(sent_by([&] { activate("unused_shapes1"); }).empty());
	responder->answer_choice(0);
	EXPECT_EQ(frames_text(sent_by([&] { activate("unused_shapes1"); })), "26:; ");
	EXPECT_EQ(responder->asked().back().text,
	          "Finding unused shapes may take several minutes\nProceed?");
	const std::string head = "The following shapes were not found.\n"
	                         "Note that some may be created by usecode (script)\n\n";
	// 18 bytes: the heading only.
	Bytes bitmap(18, 0);
	// The engine answers with the type of the request. These 18 zero bytes stand for shapes 0 to
	// 143, all marked as not found, yet none of them is listed.
	ASSERT_TRUE(engine->send_frame(26, bitmap));
	ASSERT_TRUE(wait_until([&] { return gtk_widget_get_visible(widget("msg_win")); }));
	EXPECT_EQ(msg_text(), head);
	// 19 bytes: shapes 150 and 151 (bits 6 and 7 of the last byte) clear.
	bitmap.assign(19, 0xff);
	// Byte 18 holds shapes 144 to 151, lowest bit first. 0x3f sets bits 0 to 5 and leaves 6 and 7
	// clear, which are shapes 150 and 151.
	bitmap[18] = 0x3f;
	// Called directly, so the text is there on return and no wait is needed.
	studio->show_unused_shapes(bitmap.data(), static_cast<int>(bitmap.size()));
	EXPECT_EQ(msg_text(), head + "  Shape  150:    \n  Shape  151:    \n");
}

TEST_F(Menus, PaletteCyclesItsRangesEveryTick) {
	std::vector<std::uint8_t> pal(768);
	for (int i = 0; i < 768; ++i) {
		// With the remainder by 251, colours less than 251 apart start with different bytes, so no
		// two colours of the cycling ranges can be confused.
		pal[i] = static_cast<std::uint8_t>(i % 251);
	}
	Studio_test_access::set_palette(*studio, pal);
	// A colour is three bytes, so colour 252 starts at byte 756.
	auto triple = [&](const std::vector<std::uint8_t>& p, int c) {
		return Bytes(p.begin() + 3 * c, p.begin() + 3 * c + 3);
	};
	ZorelStudio::palette_cycle_tick(studio.get());
	// Held by reference, so that the checks after later ticks see the palette as it is then.
	const auto& now = studio->get_palette();
	// A tick moves each colour of a range down by one entry and the first to the end: 252 takes
	// 253 and 254 takes the old 252. Entries 223 and 255 lie outside the ranges.
	EXPECT_EQ(triple(now, 252), triple(pal, 253));
	EXPECT_EQ(triple(now, 253), triple(pal, 254));
	EXPECT_EQ(triple(now, 254), triple(pal, 252));
	EXPECT_EQ(triple(now, 224), triple(pal, 225));
	EXPECT_EQ(triple(now, 231), triple(pal, 224));
	EXPECT_EQ(triple(now, 223), triple(pal, 223));
	EXPECT_EQ(triple(now, 255), triple(pal, 255));
	ZorelStudio::palette_cycle_tick(studio.get());
	ZorelStudio::palette_cycle_tick(studio.get());
	// Three ticks in all bring the range of three back to its start, while 224, in a range of
	// eight, has come as far as 227.
	for (int c = 252; c <= 254; ++c) {
		EXPECT_EQ(triple(now, c), triple(pal, c)) << c;
	}
	EXPECT_EQ(triple(now, 224), triple(pal, 227));
	// Five more ticks make eight. G_SOURCE_CONTINUE matters because a timer callback that returns
	// anything false is removed by GLib.
	for (int t = 3; t < 8; ++t) {
		EXPECT_EQ(ZorelStudio::palette_cycle_tick(studio.get()), G_SOURCE_CONTINUE);
	}
	// All of 224 to 251 being home after eight ticks means that their ranges have lengths that
	// divide eight.
	for (int c = 224; c <= 251; ++c) {
		EXPECT_EQ(triple(now, c), triple(pal, c)) << c;
	}
}

TEST_F(Menus, SaveAllWithNothingChangedWritesAndSendsNothing) {
	make_directory(home.file("patch").c_str(), 0755, true);
	add_system_path("<PATCH>", home.file("patch"));
	EXPECT_TRUE(studio->save_all());
	EXPECT_TRUE(responder->asked().empty());
	GDir* dir = g_dir_open(home.file("patch").c_str(), 0, nullptr);
	ASSERT_NE(dir, nullptr);
	// A null name on the first read means that the folder is empty.
	EXPECT_EQ(g_dir_read_name(dir), nullptr);
	g_dir_close(dir);
	// Linked: only the state request; a map marked modified is written.
	connect();
	// Queued after connect(), so that the state request of the connection does not use it up.
	engine->reply_once(6, {Fake_engine::frame(6, info_state(false))});
	EXPECT_EQ(frames_text(sent_by([&] { studio->save_all(); })), "6:; ");
	engine->reply_once(6, {Fake_engine::frame(6, info_state(true))});
	// Cleared so that the map write in the next line can come from the engine's answer alone.
	studio->npcs_modified = false;
	EXPECT_EQ(frames_text(sent_by([&] { activate("save_all1"); })), "6:; 7:; ");
}

TEST_F(Menus, AFailedTextWriteKeepsItsFlagAndSaveAllSaysSo) {
	add_system_path("<PATCH>", home.file("no/such/folder"));
	studio->texts_modified = true;
	// The folder does not exist, so the write fails. The flag has to stay set, or the next save
	// would pass over the texts and lose them.
	EXPECT_FALSE(studio->write_shape_info(false));
	EXPECT_TRUE(studio->texts_modified);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_NE(responder->asked()[0].text.find("textmsg.txt"), std::string::npos)
	        << responder->asked()[0].text;
	EXPECT_FALSE(studio->save_all());
	EXPECT_TRUE(studio->texts_modified);
	// Written once the folder exists.
	make_directory(home.file("no/such/folder").c_str(), 0755, true);
	// The flag kept through both failures is what makes this call write the texts at last.
	EXPECT_TRUE(studio->save_all());
	EXPECT_FALSE(studio->texts_modified);
	EXPECT_TRUE(file_exists(home.file("no/such/folder/textmsg.txt")));
}

TEST_F(Menus, NewShapeFilesHaveTheirExactSizes) {
	struct Case {
		const char* item;
		const char* file;
		const char* title;
		const char* pattern;
		std::size_t size;
	};
	const Case cases[] = {{"new_shapes_file", "empty.vga", "Write new .vga file", "*.vga", 128},
	                      {"new_shape_file", "one.shp", "Write new .shp file", "*.shp", 82}};
	for (const Case& c : cases) {
		// The path is given before the item is activated, because the file dialog is answered
		// inside the handler.
		responder->answer_path(home.file(c.file));
		activate(c.item);
		const Question& q = responder->asked().back();
		EXPECT_EQ(q.kind, Question_kind::save_file) << c.item;
		EXPECT_EQ(q.text, c.title);
		EXPECT_EQ(q.filter_pattern, c.pattern);
		EXPECT_EQ(read_whole_file(home.file(c.file)).size(), c.size) << c.item;
	}
	// Cancelled: nothing written.
	responder->answer_choice(-1);
	activate("new_shape_file");
	// The answer -1 means cancelled and must not end up as a file name.
	EXPECT_FALSE(file_exists(home.file("-1")));
}

TEST_F(Menus, ClosingAsksOnlyWhenSomethingIsUnsaved) {
	// A delete handler that returns FALSE lets GTK close the window, and TRUE keeps it. The
	// handler is called directly, so the window survives the whole test.
	GtkWidget* win = studio->get_main_window();
	// Nothing modified, no link: closes without a question.
	EXPECT_FALSE(on_main_window_delete_event(win, nullptr, nullptr));
	EXPECT_TRUE(responder->asked().empty());
	connect();
	// An 18-byte state: the map counts as unmodified.
	engine->reply_once(6, {Fake_engine::frame(6, info_state(true, 18))});
	EXPECT_FALSE(on_main_window_delete_event(win, nullptr, nullptr));
	EXPECT_TRUE(responder->asked().empty());
	// The engine's map modified: Cancel keeps the window.
	engine->reply_always(6, {Fake_engine::frame(6, info_state(true))});
	// Choice 2 is Cancel. The reply above is a lasting one because closing with Yes asks for the
	// state more than once.
	responder->answer_choice(2);
	EXPECT_TRUE(on_main_window_delete_event(win, nullptr, nullptr));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "File(s) modified.  Save?");
	EXPECT_EQ(responder->asked()[0].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
	// Yes saves: the map is written, and the window closes.
	responder->answer_choice(0);
	// Starts as TRUE so that the check below passes only if the handler really returned FALSE.
	gboolean   keep   = TRUE;
	const auto frames = sent_by([&] { keep = on_main_window_delete_event(win, nullptr, nullptr); });
	EXPECT_FALSE(keep);
	// The first state request decides whether to ask at all. The second one and the map write come
	// from the save itself, as in save_all().
	EXPECT_EQ(frames_text(frames), "6:; 6:; 7:; ");
}

TEST_F(Menus, AFailedSaveOnCloseKeepsTheWindowUntilNo) {
	add_system_path("<PATCH>", home.file("missing"));
	studio->texts_modified = true;
	GtkWidget* win         = studio->get_main_window();
	// Yes, but the patch folder is missing and the texts cannot be written, so closing now would
	// lose them.
	responder->answer_choice(0);
	EXPECT_TRUE(on_main_window_delete_event(win, nullptr, nullptr));
	EXPECT_TRUE(studio->texts_modified);
	// Quit alike keeps running; No then closes.
	responder->answer_choice(1);
	// No closes without saving, and so leaves the flag as it was.
	EXPECT_FALSE(on_main_window_delete_event(win, nullptr, nullptr));
	EXPECT_TRUE(studio->texts_modified);
}

TEST_F(Menus, ResizingClampsHideLiftWithoutTellingTheEngine) {
	connect();
	// The range is widened first, since a spin button holds its value within its limits and would
	// not take 300 otherwise.
	studio->set_spin_with_range("hide_lift_spin", 300, 0, 400);
	ASSERT_EQ(studio->get_spin("hide_lift_spin"), 300);
	const auto frames = sent_by(
	        [&] { on_main_window_configure_event(studio->get_main_window(), nullptr, nullptr); });
	// Setting this spin normally sends a frame of type 24, so the handler has to keep its own
	// correction from going out.
	EXPECT_TRUE(frames.empty()) << frames_text(frames);
	EXPECT_EQ(studio->get_spin("hide_lift_spin"), 255);
	// A real resize as well.
	gtk_window_resize(GTK_WINDOW(studio->get_main_window()), 700, 500);
	// The resize is carried out by the main loop, so it is pumped inside the action; otherwise its
	// events would come after the sentinel.
	const auto after = sent_by([&] { pump(200); });
	EXPECT_TRUE(after.empty()) << frames_text(after);
}

TEST_F(Menus, ShutDownWritesTheFourKeys) {
	// Ends the studio made by the fixture, so that a new one can start with other arguments.
	studio.reset();
	start({"-z", "300"});
	gtk_window_resize(GTK_WINDOW(studio->get_main_window()), 600, 400);
	// The window manager has to act on the resize before the size is remembered.
	pump(200);
	studio->remember_window_size();
	// Read back from the window, because it need not get the 600 by 400 asked for, and read before
	// the studio goes.
	const int w = gtk_widget_get_allocated_width(studio->get_main_window());
	const int h = gtk_widget_get_allocated_height(studio->get_main_window());
	studio.reset();
	// Opened after the studio is gone, because the keys are written as it shuts down.
	Configuration conf(config_path(), "config");
	std::string   text;
	conf.value("config/zstudio/shape_scale", text);
	EXPECT_EQ(text, "6");
	conf.value("config/zstudio/shape_bilinear", text);
	EXPECT_EQ(text, "no");
	conf.value("config/zstudio/main/width", text);
	EXPECT_EQ(text, std::to_string(w));
	conf.value("config/zstudio/main/height", text);
	EXPECT_EQ(text, std::to_string(h));
}

namespace {
	// A game with a 200-shape shapes.vga, its empty shape data files and a
	// patch folder, opened at start-up.
	class Saving : public Studio_test {
	protected:
		void SetUp() override {
			Studio_test::SetUp();
			if (IsSkipped()) {
				return;
			}
			// The configuration and the files of the game must be in place before start(), which
			// opens the default game. No engine runs in these tests.
			write_config("<default_game>testgame</default_game>");
			const std::string st = home.file("testgame/static/");
			write_shape_file((st + "shapes.vga").c_str(), nullptr, 200, false);
			for (const char* name :
			     {"shape_info.txt", "bodies.txt", "paperdol_info.txt", "gump_info.txt"}) {
				write_whole_file(st + name, "");
			}
			make_directory(home.file("testgame/patch").c_str(), 0755, false);
			start();
			ASSERT_NE(studio->get_shapes_file(), nullptr);
		}
		std::string patch(const char* name) const {
			return home.file(std::string("testgame/patch/") + name);
		}
		std::vector<std::string> patch_files() const {
			std::vector<std::string> names;
			GDir* dir = g_dir_open(home.file("testgame/patch").c_str(), 0, nullptr);
			for (const char* n; dir && (n = g_dir_read_name(dir));) {
				names.push_back(n);
			}
			if (dir) {
				g_dir_close(dir);
			}
			std::sort(names.begin(), names.end());
			return names;
		}
	};
} // namespace

TEST_F(Saving, ShapeInformationClearsItsFlagsAndForcedWritesTheTexts) {
	// Counts are compared with this one, so that questions asked during start-up do not matter.
	const std::size_t asked     = responder->asked().size();
	studio->shape_info_modified = true;
	studio->shape_data_modified = true;
	// Without force the texts are left alone, since their own flag is not set; the missing
	// textmsg.txt shows it.
	EXPECT_TRUE(studio->write_shape_info(false));
	EXPECT_FALSE(studio->shape_info_modified);
	EXPECT_FALSE(studio->shape_data_modified);
	EXPECT_FALSE(file_exists(patch("textmsg.txt")));
	// Forced: the texts too, whatever the flags.
	EXPECT_TRUE(studio->write_shape_info(true));
	EXPECT_TRUE(file_exists(patch("textmsg.txt")));
	EXPECT_EQ(responder->asked().size(), asked);
}

TEST_F(Saving, AFailedFlushIsShownAndTheRestIsStillSaved) {
	// A folder where the shapes file would go: its replacement fails.
	make_directory(patch("shapes.vga").c_str(), 0755, false);
	studio->get_shapes_file()->set_modified();
	studio->texts_modified = true;
	const std::size_t n    = responder->asked().size();
	// The result is false as soon as one part fails, but the parts after it still have to be
	// written.
	EXPECT_FALSE(studio->save_all());
	EXPECT_GT(responder->asked().size(), n);
	// The failed file stays marked, which is also why need_to_save() still says yes below, while
	// the texts are written and their flag is cleared.
	EXPECT_TRUE(studio->get_shapes_file()->is_modified());
	EXPECT_FALSE(studio->texts_modified);
	EXPECT_TRUE(file_exists(patch("textmsg.txt")));
	EXPECT_TRUE(studio->need_to_save());
}

TEST_F(Saving, FixingOldShapeInformationAsksTwice) {
	const std::string text =
	        "Older versions of Zorel Studio lost information when saving the following files:\n"
	        "\t\t\"AMMO.DAT\", \"MONSTERS.DAT\", \"WEAPONS.DAT\"\n"
	        "If you click \"yes\", Zorel Studio will reload the STATIC version of the above\n"
	        "data files to recover the lost data. This will overwrite any modifications you\n"
	        "may have done to the data of the shapes in the aforementioned files. For example,\n"
	        "the Death Scythe's weapon information would be reloaded from the static file,\n"
	        "but if you had added weapon information to a moongate, it would remain intact.\n"
	        "\n"
	        "\t\tAre you sure you want to proceed?";
	const std::size_t n = responder->asked().size();
	// Declining the first question must leave the data and its flags untouched, with no second
	// question.
	responder->answer_choice(1);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("fix_old_shape_info")));
	ASSERT_EQ(responder->asked().size(), n + 1);
	EXPECT_EQ(responder->asked()[n].text, text);
	EXPECT_EQ(responder->asked()[n].buttons, (std::vector<std::string>{"Yes", "No"}));
	EXPECT_FALSE(studio->shape_info_modified);
	responder->answer_choice(0);
	// Two answers in a row: Yes to the reload, then No to saving. With the refusal above that
	// makes three questions.
	responder->answer_choice(1);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("fix_old_shape_info")));
	ASSERT_EQ(responder->asked().size(), n + 3);
	EXPECT_EQ(responder->asked()[n + 2].text,
	          "The data has been reloaded. You should save shape information now.\n\n\t\tDo you "
	          "wish to save the shape information now?");
	// The reload marks both as modified, and declining the save leaves them so, which keeps the
	// recovered data due for saving.
	EXPECT_TRUE(studio->shape_info_modified);
	EXPECT_TRUE(studio->shape_data_modified);
}

TEST_F(Saving, QuitEndsTheLoopUnlessTheSaveFailed) {
	// Nothing modified: the loop ends.
	g_idle_add(
	        [](gpointer) -> gboolean {
		        // Runs from an idle callback, because quitting needs a main loop already running
		        // inside run().
		        on_main_window_quit(nullptr, nullptr);
		        return G_SOURCE_REMOVE;
	        },
	        nullptr);
	studio->run();
	// A text write that fails keeps the loop running.
	add_system_path("<PATCH>", home.file("missing"));
	studio->texts_modified = true;
	// Yes to saving, which fails for want of the folder, so quitting has to be refused.
	responder->answer_choice(0);
	// A lambda passed as a C callback cannot capture, so the flag is static. It is set again on
	// the next line because a static keeps its value if the test is repeated.
	static bool quit_by_timer = false;
	quit_by_timer             = false;
	g_idle_add(
	        [](gpointer) -> gboolean {
		        on_main_window_quit(nullptr, nullptr);
		        return G_SOURCE_REMOVE;
	        },
	        nullptr);
	g_timeout_add(
	        300,
	        [](gpointer) -> gboolean {
		        // Reached only while the loop still runs after the refused quit, so the flag tells
		        // the two ways out of run() apart. Without this timer the test would not end.
		        quit_by_timer = true;
		        gtk_main_quit();
		        return G_SOURCE_REMOVE;
	        },
	        nullptr);
	studio->run();
	EXPECT_TRUE(quit_by_timer);
	EXPECT_TRUE(studio->texts_modified);
	// Puts the path back to the fixture's folder, since the one set above does not exist.
	add_system_path("<PATCH>", home.file("testgame/patch"));
}

TEST_F(Saving, TheTimerReloadsTheCyclingColoursOfAShownBrowser) {
	// Path "0:0" is the first child of the first row; moving the cursor there opens its browser.
	GtkTreePath* p = gtk_tree_path_new_from_string("0:0");
	gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("file_list")), p, nullptr, FALSE);
	gtk_tree_path_free(p);
	pump(50);
	// Gives null if no browser is open or if it is not one that draws shapes.
	auto* drawer = dynamic_cast<Shape_draw*>(studio->get_browser());
	ASSERT_NE(drawer, nullptr);
	std::vector<std::uint8_t> pal(768);
	for (int i = 0; i < 768; ++i) {
		// Colours 252, 253 and 254 start with 24, 27 and 30 here, so a step of the cycle changes
		// what each of them shows.
		pal[i] = static_cast<std::uint8_t>(i % 61);
	}
	Studio_test_access::set_palette(*studio, pal);
	ZorelStudio::palette_cycle_tick(studio.get());
	// After the first tick 252 shows the colour that starts with 27 and 253 the one with 30. The
	// second tick must bring the latter to 252, in the drawer's own table and not just in the
	// studio's palette.
	const std::uint32_t c252 = drawer->get_palette_colors()[252];
	const std::uint32_t c253 = drawer->get_palette_colors()[253];
	ZorelStudio::palette_cycle_tick(studio.get());
	EXPECT_NE(drawer->get_palette_colors()[252], c252);
	EXPECT_EQ(drawer->get_palette_colors()[252], c253);
	save_screenshot(studio->get_main_window(), "menus_browser_shown");
}
