// The egg editor in a real window against the fake engine: eggs of every
// kind sent back byte for byte, values the widgets cannot show kept, the
// new egg and its placement, refusals and failed sends that keep the edits,
// the position, locate and audio controls, the cancel given back.
#include "mapedit/eggedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapesingle.h"
#include "tests/mapedit/linkkit.h"
#include "tests/mapedit/mapobjkit.h"

namespace {
	// The egg as the editor sends it back: tile x, y, z, shape and frame -1.
	Bytes sent_back(Bytes payload) {
		// Bytes 0 to 7 hold the handle, so 8 to 27 are five four-byte integers. Filled with 0xff,
		// each reads as -1, and the rest of the payload must match the engine's egg exactly.
		std::fill(payload.begin() + 8, payload.begin() + 28, 0xff);
		return payload;
	}

	// Each helper works through the real widgets or through frames, so a test sees what a user and
	// the engine would see. The widget ids are those of the egg window, whose notebook pages
	// follow the egg kinds: kind n is on page n - 1.
	class EggEditor : public Map_object_test {
	protected:
		// The engine's egg is shown in the window.
		void engine_egg_arrives(const Bytes& egg) {
			// The handle is little-endian, so its first byte is the whole value as long as a test
			// picks a handle below 256.
			const std::uint64_t handle = egg[0];
			// Visibility alone would not do: the window may still be open on an earlier egg.
			// Waiting for the handle as well makes sure the new egg has been filled in.
			engine_sends(2, egg, [&] {
				Egg_editor* ed = studio->get_egg_editor();
				return ed && visible("egg_window") && ed->get_handle() == handle;
			});
		}
		Egg_editor* ed() { return studio->get_egg_editor(); }
		int  page() { return gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))); }
		void show_page(int p) {
			gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), p);
		}
		void set_text(const char* id, const char* text) {
			gtk_entry_set_text(GTK_ENTRY(widget(id)), text);
		}
		void new_egg() {
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_egg1")));
			// A failed ASSERT inside a helper returns from the helper alone; the test body that
			// called it carries on.
			ASSERT_TRUE(visible("egg_window"));
		}
		// Data 2 and the text of the egg frame the editor sent.
		void decode(const Engine_frame& f, int& data2, std::string& text) {
			std::uint64_t h;
			int           v[11], d1, d3;
			bool          b[4];
			// The first nine integers are x, y, z, shape, frame, kind, criteria, probability and
			// distance, followed by four flags and the three data values. Callers get data2 and
			// the text, and the rest is read to satisfy the signature.
			ASSERT_TRUE(read_egg_message(f.payload.data(), int(f.payload.size()), h, v[0], v[1],
			                             v[2], v[3], v[4], v[5], v[6], v[7], v[8], b[0], b[1], b[2],
			                             b[3], d1, data2, d3, text));
		}
	};
} // namespace

TEST_F(EggEditor, EveryKindGoesBackAsItCameAndClosingGivesItBack) {
	// The page is the notebook page expected for the egg, or -1 when its kind has none.
	struct Case {
		const char* what;
		Bytes       egg;
		int         page;
	};
	// The arguments are handle, kind, criteria, probability, distance, flag bits, data1, data2,
	// data3 and an optional text. For the first monster 0x215 is schedule 2, count 5 and alignment
	// 1 (2 << 8 | 5 << 2 | 1), and 3572 is frame 3 with shape 500 (3 << 10 | 500).
	const Case cases[] = {
	        {"monster 500/3", engine_egg(11, 1, 2, 50, 10, 0b0001, 0x215, 3572, 0), 0},
	        {"monster 1100/3", engine_egg(12, 1, 0, 100, 3, 0b0010, 0x215, 3, 1100), 0},
	        {"jukebox", engine_egg(13, 2, 1, 0, 0, 0b0100, 0x105, -1, 0), 1},
	        {"sound effect", engine_egg(14, 3, 3, 7, 1, 0b1000, 7, -1, 0), 2},
	        {"speech", engine_egg(15, 4, 4, 1, 2, 0, 9, -1, 0), 3},
	        {"usecode by name", engine_egg(16, 5, 5, 2, 3, 0, 0x2a, 0, 0, "my_func"), 4},
	        {"usecode by number", engine_egg(17, 5, 6, 3, 4, 0, 5, 0x650, 0), 4},
	        {"usecode 0", engine_egg(18, 5, 6, 3, 4, 0, 5, 0, 0), 4},
	        {"missile", engine_egg(19, 6, 7, 4, 5, 0, 560, 0x302, 0), 5},
	        {"teleport to 0xa05, 0x310", engine_egg(20, 7, 0, 5, 6, 0, 0x2eff, 0x1005, 4), 6},
	        {"teleport to egg 7", engine_egg(21, 7, 1, 6, 7, 0, 7, -1, 0), 6},
	        {"weather", engine_egg(22, 8, 2, 8, 8, 0, 0xa02, -1, 0), 7},
	        {"path", engine_egg(23, 9, 3, 9, 9, 0, 12, -1, 0), 8},
	        {"button", engine_egg(24, 10, 4, 10, 10, 0, 5, -1, 0), 9},
	        {"intermap map 2", engine_egg(25, 11, 5, 11, 11, 0, 0x2e02, 0x1005, 3), 10},
	        // Values the widgets cannot show: criteria, schedule, direction and
	        // weather past their combo boxes, numbers past their spins, a kind
	        // without a page, a name that is not UTF-8.
	        {"past the widgets, monster",
	         engine_egg(26, 1, 12, 250, 77, 0b1111, (1 | (40 << 8)) + 20, 3572, 0), 0},
	        {"past the widgets, missile",
	         engine_egg(27, 6, 9, 101, 32, 0, 2047, (300 << 8) | 11, 0), 5},
	        {"past the widgets, weather", engine_egg(28, 8, 0, 0, 0, 0, (300 << 8) | 9, -1, 0), 7},
	        {"a kind without a page", engine_egg(29, 12, 1, 2, 3, 0, 0x1234, 0x5678, 9, "x"), -1},
	        {"usecode name not UTF-8", engine_egg(30, 5, 0, 0, 0, 0, 1, 0, 0, "f\xe9"), 4},
	};
	// The window is reused from case to case, so a value left over from one egg would show up as a
	// difference in the next one's payload.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Counted before the egg arrives, since filling the window already sends the position
		// request. Frames of earlier cases are left out by the same mark.
		const std::size_t from = engine->frame_count();
		engine_egg_arrives(c.egg);
		if (c.page >= 0) {
			EXPECT_EQ(page(), c.page);
		}
		// The position request that tells the egg's map.
		ASSERT_TRUE(sent(34, from).has_value());
		// Nothing was edited, yet Okay still sends the egg, gives it back with a cancel and closes
		// the window.
		click("egg_okay_btn");
		const auto back = sent(2, from);
		ASSERT_TRUE(back.has_value());
		// Values beyond a widget's range must come from the egg as received, not from the widget.
		// A weather length of 300, for example, would otherwise return as the spin's limit.
		EXPECT_EQ(back->payload, sent_back(c.egg));
		const auto cancel = sent(5, from);
		ASSERT_TRUE(cancel.has_value());
		EXPECT_TRUE(cancel->payload.empty());
		EXPECT_FALSE(visible("egg_window"));
	}
	// The cancel is the bare frame 81 F3 00 00 05, after the egg.
	const auto frames = engine->frames();
	// These are the last two frames of the final case. The order matters because the cancel ends
	// the edit, so the egg has to reach the engine before it.
	EXPECT_EQ(frames.back().type, 5);
	EXPECT_EQ(frames[frames.size() - 2].type, 2);
	EXPECT_EQ(Fake_engine::frame(5), (Bytes{0x81, 0xf3, 0x00, 0x00, 0x05}));
}

TEST_F(EggEditor, TheMonsterPreviewShowsTheEggsShapeAndIsRebuiltForANewGame) {
	// Data2 is 1 << 10 | 500 = 1524, which the preview must split into frame 1 and shape 500.
	engine_egg_arrives(engine_egg(40, 1, 0, 100, 3, 0, 0x215, (1 << 10) | 500, 0));
	ASSERT_NE(ed()->get_monster_preview(), nullptr);
	EXPECT_EQ(ed()->get_monster_preview()->shown_shape(), 500);
	EXPECT_EQ(ed()->get_monster_preview()->shown_frame(500), 1);
	// Runs the main loop for a while so that the preview is drawn before the screenshot is taken.
	pump(200);
	save_screenshot(widget("egg_window"), "egg_window_monster");
	show_page(6);
	pump(100);
	save_screenshot(widget("egg_window"), "egg_window_teleport");

	// Opening a game gives the engine its egg back and drops the previews,
	// which the next opening makes for the new game's shapes.
	const std::size_t from = engine->frame_count();
	// The egg window is still open on the engine's egg here, so changing the game has to end that
	// edit itself.
	studio->set_game("testgame", "");
	ASSERT_TRUE(sent(5, from).has_value());
	EXPECT_FALSE(visible("egg_window"));
	EXPECT_EQ(ed()->get_monster_preview(), nullptr);
	// Opening without egg data starts a new egg, which is enough to have the previews built again.
	studio->open_egg_window(nullptr, 0);
	EXPECT_NE(ed()->get_monster_preview(), nullptr);
}

TEST_F(EggEditor, ANewEggIsPlacedByTheEnginesReplyAndCancellingItSendsNothing) {
	new_egg();
	// A new egg has no Okay button; Apply sends it and the window then waits for the placement.
	EXPECT_FALSE(visible("egg_okay_btn"));
	EXPECT_FALSE(visible("egg_status"));
	std::size_t from = engine->frame_count();
	click("egg_cancel_btn");
	EXPECT_FALSE(visible("egg_window"));
	// The engine holds no egg for this window, so there is nothing to give back and no cancel
	// frame may go out.
	EXPECT_TRUE(none_sent(5, from));

	new_egg();
	show_page(1);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("juke_song")), 5);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("juke_cont")), TRUE);
	from = engine->frame_count();
	click("egg_apply_btn");
	const auto egg = sent(2, from);
	ASSERT_TRUE(egg.has_value());
	// An egg without text takes 64 bytes. The offsets checked next are the handle at 0, the kind
	// at 28, data1 at 48 and data2 at 52.
	ASSERT_EQ(egg->payload.size(), 64u);
	// A zero handle marks the egg as new to the engine.
	EXPECT_EQ(Bytes(egg->payload.begin(), egg->payload.begin() + 8), Bytes(8, 0));
	EXPECT_EQ(Bytes(egg->payload.begin() + 28, egg->payload.begin() + 32), (Bytes{2, 0, 0, 0}));
	// Song 5 with the continuous bit is 0x105, little-endian 05 01 00 00. Data2 is unused by a
	// jukebox and goes as -1.
	EXPECT_EQ(Bytes(egg->payload.begin() + 48, egg->payload.begin() + 56),
	          (Bytes{0x05, 0x01, 0, 0, 0xff, 0xff, 0xff, 0xff}));
	EXPECT_TRUE(visible("egg_status"));
	EXPECT_EQ(status_text("egg_status"), "Click on map at place to insert egg");
	// Both buttons stay grey until the engine answers, which keeps a second egg from being sent or
	// the window cancelled while a placement is pending.
	EXPECT_FALSE(sensitive("egg_apply_btn"));
	EXPECT_FALSE(sensitive("egg_cancel_btn"));
	EXPECT_FALSE(ed()->is_modified());
	// Frame 4 is the engine's word that the egg was placed, and it closes the window.
	engine_sends(4, {}, [&] { return !visible("egg_window"); });
	// The mark still dates from before Apply, so this covers the whole placement: a placed egg is
	// not followed by a cancel.
	EXPECT_TRUE(none_sent(5, from));

	// The next opening starts clean.
	new_egg();
	EXPECT_TRUE(sensitive("egg_apply_btn"));
	EXPECT_FALSE(visible("egg_status"));
}

TEST_F(EggEditor, ANewEggUsedAtOnceSendsOnlyValuesItsWindowOffers) {
	// The window's first use, page by page without a change (the monster
	// page needs its shape typed): every choice is an entry of its combo
	// box and the egg can fire.
	const auto entries = [&](const char* id) {
		// With a null parent GTK counts the top-level rows, which are the entries of the combo
		// box.
		return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(widget(id))),
		                                      nullptr);
	};
	// A combo box with nothing chosen reports -1, so the lower bound matters as much as the upper
	// one.
	const auto offered = [&](int index, const char* id) {
		return index >= 0 && index < entries(id);
	};
	// Eleven pages for kinds 1 to 11. Each round opens a new egg, because a sent one leaves the
	// window waiting for its placement.
	for (int p = 0; p <= 10; ++p) {
		SCOPED_TRACE("page " + std::to_string(p));
		new_egg();
		show_page(p);
		if (p == 0) {
			set_text("monst_shape", "500");
		}
		const std::size_t from = engine->frame_count();
		click("egg_apply_btn");
		const auto f = sent(2, from);
		ASSERT_TRUE(f.has_value());
		std::uint64_t h;
		int           v[9], d1, d2, d3;
		bool          b[4];
		std::string   text;
		ASSERT_TRUE(read_egg_message(f->payload.data(), int(f->payload.size()), h, v[0], v[1], v[2],
		                             v[3], v[4], v[5], v[6], v[7], v[8], b[0], b[1], b[2], b[3], d1,
		                             d2, d3, text));
		EXPECT_EQ(v[5], p + 1);
		EXPECT_TRUE(offered(v[6], "criteria")) << v[6];
		// An egg with probability 0 could not fire, so the default has to be at least 1.
		EXPECT_GT(v[7], 0);
		EXPECT_LE(v[7], 100);
		if (p == 0) {
			// Data1 of a monster holds the schedule from bit 8 up, the count in bits 2 to 7 and
			// the alignment in bits 0 and 1. A count of 0 would hatch nothing.
			EXPECT_TRUE(offered(d1 >> 8, "monst_schedule")) << d1;
			EXPECT_TRUE(offered(d1 & 3, "monst_align")) << d1;
			EXPECT_GE((d1 >> 2) & 0x3F, 1) << d1;
		} else if (p == 5) {
			EXPECT_TRUE(offered(d2 & 0xFF, "missile_dir")) << d2;
		} else if (p == 7) {
			EXPECT_TRUE(offered(d1 & 0xFF, "weather_type")) << d1;
		}
		// The placement reply closes the window so that the next page starts from a fresh new egg.
		engine_sends(4, {}, [&] { return !visible("egg_window"); });
	}
}

TEST_F(EggEditor, UsecodeNumbersGoAsNumbersAndOnlyOtherTextsAsNames) {
	struct Case {
		const char* entry;
		int         number;
		const char* name;
	};
	const Case cases[] = {{"my_func", 0, "my_func"},
	                      {"0x650", 0x650, ""},
	                      {"0", 0, ""},
	                      {"", 0, ""},
	                      {"42", 42, ""}};
	new_egg();
	show_page(4);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.entry);
		set_text("usecode_number", c.entry);
		const std::size_t from = engine->frame_count();
		// Called directly because the first send greys Apply while the placement is pending, and
		// clicking it again would do nothing.
		ASSERT_TRUE(studio->save_egg_window());
		const auto f = sent(2, from);
		ASSERT_TRUE(f.has_value());
		// Starts at -1 so that an expected 0 has to come from the frame.
		int         data2 = -1;
		std::string text;
		decode(*f, data2, text);
		EXPECT_EQ(data2, c.number);
		EXPECT_EQ(text, c.name);
	}
}

TEST_F(EggEditor, RefusalsAndFailedSendsKeepTheWindowAndItsEdits) {
	// A valid monster, shape 500, so the refusals below come from the typed shape alone.
	engine_egg_arrives(engine_egg(50, 1, 0, 100, 3, 0, 0x215, 3572, 0));
	// A flat terrain shape, and a negative shape, are no monster.
	for (const char* shape : {"10", "-5"}) {
		set_text("monst_shape", shape);
		EXPECT_TRUE(ed()->is_modified());
		const std::size_t from = engine->frame_count();
		click("egg_okay_btn");
		// The refusal is the latest message shown. It comes before anything is sent, so neither
		// the egg nor the cancel that would close the edit goes out.
		EXPECT_EQ(shown().back(), "You must set a valid monster shape #.");
		EXPECT_TRUE(visible("egg_window"));
		EXPECT_TRUE(ed()->is_modified());
		EXPECT_TRUE(none_sent(2, from));
		EXPECT_TRUE(none_sent(5, from));
	}
	// A usecode name too long for a frame.
	show_page(4);
	set_text("usecode_number", std::string(760, 'f').c_str());
	// Captures standard output from here to the end of the test, so the count at the end includes
	// both failures.
	Fd_capture  out(1);
	std::size_t from = engine->frame_count();
	click("egg_okay_btn");
	EXPECT_NE(out.text().find("Error sending egg data to server\n"), std::string::npos);
	EXPECT_TRUE(visible("egg_window"));
	EXPECT_TRUE(ed()->is_modified());
	// The handle must survive the failure: without it a later try could not tell the engine which
	// egg is meant.
	EXPECT_EQ(ed()->get_handle(), 50u);
	EXPECT_TRUE(none_sent(2, from));
	// Without a link.
	set_text("usecode_number", "f");
	// The name is short again, so the missing link is the one thing left that can fail the send.
	studio->disconnect_from_server();
	click("egg_apply_btn");
	EXPECT_EQ(count_of(out.text(), "Error sending egg data to server\n"), 2u);
	EXPECT_TRUE(ed()->is_modified());
}

TEST_F(EggEditor, AnEggArrivingOverChangesAsksAndNoKeepsTheOldOne) {
	engine_egg_arrives(engine_egg(60, 9, 0, 100, 3, 0, 12, -1, 0));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("pathegg_num")), 13);
	// Queued before the egg is sent, because the question comes up as soon as the frame is
	// handled. Choice 2 is the refusal.
	responder->answer_choice(2);
	// Sent directly: engine_egg_arrives would wait for handle 61, which must not appear here.
	ASSERT_TRUE(engine->send_frame(2, engine_egg(61, 4, 0, 100, 3, 0, 9, -1, 0)));
	ASSERT_TRUE(wait_until([&] { return responder->asked().size() == 1; }));
	EXPECT_EQ(shown().back(), "Egg has unsaved changes. Discard them?");
	// The old egg stays on its path page, 8; the speech egg would have switched to page 3.
	EXPECT_EQ(ed()->get_handle(), 60u);
	EXPECT_EQ(page(), 8);
	// A damaged egg changes nothing either.
	Fd_capture out(1);
	// One byte short of the 64 that an egg without text needs, so decoding must fail before the
	// window is touched.
	ASSERT_TRUE(engine->send_frame(2, Bytes(63, 0)));
	ASSERT_TRUE(wait_until(
	        [&] { return out.text().find("Error decoding egg\n") != std::string::npos; }));
	EXPECT_EQ(ed()->get_handle(), 60u);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("pathegg_num"))), 13);
}

TEST_F(EggEditor, PositionsComeFromTheEngineAndShortRepliesAreIgnored) {
	// Reads the entry afresh at each call, since the texts change as replies arrive.
	auto text = [&](const char* id) {
		return std::string(gtk_entry_get_text(GTK_ENTRY(widget(id))));
	};
	// The egg's map comes with the reply to the fill's request.
	engine->reply_once(34, {Fake_engine::frame(34, engine_position(1, 1, 0, 2))});
	// The reply above has to be queued first, as filling the window sends the request by itself.
	// The last argument of that reply, 2, is the map.
	engine_egg_arrives(engine_egg(70, 7, 0, 100, 3, 0, 0x2eff, 0x1005, 4));
	ASSERT_TRUE(wait_until([&] { return ed()->get_egg_mapnum() == 2; }));
	EXPECT_TRUE(sensitive("intermap_show_egg"));
	// Data1 is 0x2eff, and 0x2e = 46 = 3 * 12 + 10. So x is 10 * 256 + 5 = 0xa05 and y is 3 * 256
	// + 0x10 = 0x310, with the low bytes taken from data2, 0x1005.
	EXPECT_EQ(text("teleport_x"), "0xa05");
	EXPECT_EQ(text("teleport_y"), "0x310");
	EXPECT_TRUE(sensitive("teleport_locate"));

	// A short game position fills nothing; a whole one fills decimal, greyed.
	engine->reply_once(34, {Fake_engine::frame(34, {1, 0, 2, 0})});
	// Mind the two names: on_teleport_loc_clicked asks for the game's current position, while
	// on_teleport_loc_click, further down, starts a pick on the map.
	on_teleport_loc_clicked(nullptr, nullptr);
	// Waits until the reply is no longer awaited. Otherwise the check below could pass just
	// because the short reply had not been read yet.
	engine_sends(30, {0, 0}, [&] { return !Studio_test_access::reply_awaited(*studio); });
	EXPECT_EQ(text("teleport_x"), "0xa05");
	engine->reply_once(34, {Fake_engine::frame(34, engine_position(300, 400, 5, 0))});
	on_teleport_loc_clicked(nullptr, nullptr);
	ASSERT_TRUE(wait_until([&] { return text("teleport_x") == "300"; }));
	EXPECT_EQ(text("teleport_y"), "400");
	EXPECT_EQ(text("teleport_z"), "5");
	EXPECT_FALSE(sensitive("teleport_x"));

	// A pick greys the buttons until the engine answers, with a place or a
	// cancel.
	on_teleport_loc_click(nullptr, nullptr);
	EXPECT_TRUE(visible("egg_status"));
	EXPECT_EQ(status_text("egg_status"), "Click on map to set teleport position");
	EXPECT_FALSE(sensitive("egg_okay_btn"));
	EXPECT_FALSE(sensitive("egg_cancel_btn"));
	// Frame 53 carries the picked place. It fills the fields and also ends the wait, which brings
	// the buttons back.
	engine_sends(53, engine_position(7, 8, 1, 0), [&] { return text("teleport_x") == "7"; });
	EXPECT_TRUE(sensitive("egg_okay_btn"));
	EXPECT_FALSE(visible("egg_status"));
	on_intermap_set_ingame(nullptr, nullptr);
	EXPECT_FALSE(sensitive("egg_apply_btn"));
	// Here frame 5 travels from the engine to the editor and means that the pick was cancelled, so
	// the fields stay empty.
	engine_sends(5, {}, [&] { return sensitive("egg_apply_btn"); });
	EXPECT_EQ(text("intermap_x"), "");
	engine->reply_once(34, {Fake_engine::frame(34, engine_position(9, 10, 2, 3))});
	on_intermap_set_pos(nullptr, nullptr);
	ASSERT_TRUE(wait_until([&] { return text("intermap_x") == "9"; }));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("intermap_mapnum"))), 3);

	// Locating and showing, byte for byte.
	struct Case {
		const char* what;
		void (*press)(GtkButton*, gpointer);
		int         type;
		std::string bytes;
	};
	// Integers are little-endian: E8 03 is 1000 and D0 07 is 2000, so the egg's own place is 1000,
	// 2000, 5. Frame 55 adds a two-byte map after x, y and z: 3 for the intermap target and 2 for
	// the egg, as the replies above set them.
	const Case cases[] = {
	        {"teleport target", on_teleport_loc_locate, 20, "07 00 00 00 08 00 00 00"},
	        {"the egg", on_teleport_show_egg, 20, "E8 03 00 00 D0 07 00 00 05 00 00 00"},
	        {"intermap target", on_intermap_locate, 55,
	         "09 00 00 00 0A 00 00 00 02 00 00 00 03 00"},
	        {"the egg on its map", on_intermap_show_egg, 55,
	         "E8 03 00 00 D0 07 00 00 05 00 00 00 02 00"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::size_t from = engine->frame_count();
		c.press(nullptr, nullptr);
		const auto f = sent(c.type, from);
		ASSERT_TRUE(f.has_value());
		EXPECT_EQ(f->payload, engine_hex(c.bytes));
	}
	// By egg number: 7 goes with the egg's own place, 300 sends nothing.
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("teleport_coord")), FALSE);
	EXPECT_TRUE(sensitive("teleport_eggnum"));
	EXPECT_FALSE(sensitive("teleport_x"));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("teleport_eggnum")), 7);
	std::size_t from = engine->frame_count();
	on_teleport_loc_locate(nullptr, nullptr);
	auto f = sent(54, from);
	ASSERT_TRUE(f.has_value());
	// The egg number takes two bytes, then x 1000 and y 2000 take four each.
	EXPECT_EQ(f->payload, engine_hex("07 00 E8 03 00 00 D0 07 00 00"));
	// A plain set_value would clamp to the spin's range, so the range is widened to get 300 in, as
	// happens when an egg holds a number past the spin.
	fill_spin_widening(widget("teleport_eggnum"), 300);
	from = engine->frame_count();
	on_teleport_loc_locate(nullptr, nullptr);
	EXPECT_TRUE(none_sent(54, from));
}

TEST_F(EggEditor, PlayButtonsSendTheEggsAudio) {
	engine_egg_arrives(engine_egg(80, 2, 0, 100, 3, 0, 0x105, -1, 0));
	// The egg is a jukebox, so the sound effect and speech pages have to be given their numbers by
	// hand.
	fill_spin_widening(widget("sfx_number"), 7);
	fill_spin_widening(widget("speech_number"), 9);
	struct Case {
		void (*press)(GtkButton*, gpointer);
		int         type;
		std::string bytes;
	};
	// The first byte tells the sort of audio (0 song, 1 sound effect, 2 speech) and the next two
	// its number. The last byte is 1 for the song alone, whose egg has the continuous bit set.
	// Stopping sends frame 51 without a payload.
	const Case cases[] = {
	        {on_juke_song_play_clicked, 50, "00 05 00 64 00 01"},
	        {on_egg_sfx_play_clicked, 50, "01 07 00 64 00 00"},
	        {on_speech_play_clicked, 50, "02 09 00 64 00 00"},
	        {on_juke_song_stop_clicked, 51, ""},
	        {on_speech_stop_clicked, 51, ""},
	};
	for (const Case& c : cases) {
		const std::size_t from = engine->frame_count();
		c.press(nullptr, nullptr);
		const auto f = sent(c.type, from);
		ASSERT_TRUE(f.has_value()) << c.bytes;
		EXPECT_EQ(f->payload, engine_hex(c.bytes));
	}
}
