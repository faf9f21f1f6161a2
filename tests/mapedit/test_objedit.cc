// The object, container and barge editors in real windows against the fake
// engine: objects sent back byte for byte, also with values the widgets
// cannot show, names kept as their bytes, refused shapes and failed sends
// that keep the edits, the frame bound, rotation, show gump, the discard
// prompt and the new barge with its placement.
#include "mapedit/objedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mapedit/handlers.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/linkkit.h"
#include "tests/mapedit/mapobjkit.h"

namespace {
	std::uint64_t handle_of(const Bytes& payload) {
		std::uint64_t h = 0;
		for (int i = 7; i >= 0; --i) {
			h = (h << 8) | payload[std::size_t(i)];
		}
		return h;
	}

	class ObjectEditors : public Map_object_test {
	protected:
		// The engine's object is shown in the window of the type.
		void arrives(int type, const Bytes& payload) {
			const char*         win = type == 1    ? "obj_window"
			                          : type == 40 ? "cont_window"
			                                       : "barge_window";
			const std::uint64_t h   = handle_of(payload);
			engine_sends(type, payload, [&] { return visible(win) && handle_shown(type) == h; });
		}
		std::uint64_t handle_shown(int type) {
			Map_object_window* w = studio->get_barge_editor();
			if (type == 1) {
				w = studio->get_obj_editor();
			} else if (type == 40) {
				w = studio->get_cont_editor();
			}
			return w ? w->get_handle() : ~0ull;
		}
		int spin(const char* id) {
			return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(id)));
		}
		void set_spin(const char* id, int v) {
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(id)), v);
		}
		std::string text(const char* id) { return gtk_entry_get_text(GTK_ENTRY(widget(id))); }
		Vga_file*   shapes() { return studio->get_shapes_file()->get_vga_file(); }
	};
} // namespace

TEST_F(ObjectEditors, WhatTheEngineSendsGoesBackAsItCame) {
	struct Case {
		const char* what;
		int         type;
		Bytes       payload;
		const char* okay;
		Bytes       expected; // empty: the payload
	};
	const Bytes past_object = engine_object(0x55, 4000, -3, 20, 2000, 50, 5000, "Bo\x81x");
	const Bytes barge       = engine_barge(0x99, 10, -1, 2, 961, 0, 8, 4, 3);
	const Bytes past_barge  = engine_barge(0x9a, 1, 2, 3, 4, 5, 300, -2, 6);
	auto        minus_ones  = [](Bytes b) {
        std::fill(b.begin() + 8, b.begin() + 28, 0xff);
        return b;
	};
	const Case cases[] = {
	        {"the Box", 1, engine_box_object(), "obj_okay_btn", {}},
	        {"the Box as a container",
	         40,
	         engine_box_container(0x34, true, false),
	         "cont_okay_btn",
	         {}},
	        {"a barge", 36, barge, "barge_okay_btn", minus_ones(barge)},
	        // Past the spins' ranges, a frame past the shape's bound, a name
	        // byte of the code page, a direction the combo box lacks.
	        {"an object past the widgets", 1, past_object, "obj_okay_btn", {}},
	        {"a container past the widgets",
	         40,
	         engine_container(past_object, 255, false, true),
	         "cont_okay_btn",
	         {}},
	        {"a barge past the widgets", 36, past_barge, "barge_okay_btn", minus_ones(past_barge)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::size_t from = engine->frame_count();
		arrives(c.type, c.payload);
		click(c.okay);
		const auto back = sent(c.type, from);
		ASSERT_TRUE(back.has_value());
		EXPECT_EQ(back->payload, c.expected.empty() ? c.payload : c.expected);
	}
	// The name byte shows converted; no preview writes into the entry.
	EXPECT_EQ(text("obj_name"), "Bo\xc3\xbcx");
	EXPECT_EQ(text("cont_name"), "Bo\xc3\xbcx");
	EXPECT_FALSE(visible("obj_window"));
	EXPECT_FALSE(visible("cont_window"));
	EXPECT_FALSE(visible("barge_window"));
	// An engine barge waits for nothing.
	EXPECT_FALSE(Studio_test_access::reply_awaited(*studio));
}

TEST_F(ObjectEditors, InvalidShapesAreRefusedAndFailedSendsKeepTheEdits) {
	// Shape 100 is shown as it came and refused, never sent as 150.
	arrives(1, engine_object(0x61, 1, 2, 0, 100, 0, 0, "Rock"));
	EXPECT_EQ(spin("obj_shape"), 100);
	for (int shape : {100, 149, 2048}) {
		SCOPED_TRACE(shape);
		if (shape != 100) {
			set_spin("obj_shape", shape);
			EXPECT_TRUE(studio->get_obj_editor()->is_modified());
		}
		const std::size_t from = engine->frame_count();
		click("obj_okay_btn");
		EXPECT_EQ(shown().back(), "You must set a valid object shape #.");
		EXPECT_TRUE(visible("obj_window"));
		EXPECT_TRUE(none_sent(1, from));
	}
	EXPECT_EQ(studio->get_obj_editor()->get_handle(), 0x61u);
	EXPECT_TRUE(studio->get_obj_editor()->is_modified());

	// Without a link.
	arrives(40, engine_box_container(1, false, false));
	set_spin("cont_quality", 9);
	std::string printed;
	{
		Fd_capture out(1);
		studio->disconnect_from_server();
		click("cont_okay_btn");
		printed = out.text();
	}
	EXPECT_NE(printed.find("Error sending container data to server\n"), std::string::npos);
	EXPECT_TRUE(visible("cont_window"));
	EXPECT_TRUE(studio->get_cont_editor()->is_modified());
}

TEST_F(ObjectEditors, TheFrameBoundCountsTheReflectedFrames) {
	int eight = -1;
	for (int s = 150; s < shapes()->get_num_shapes() && eight < 0; ++s) {
		shapes()->get_shape(s, 0);
		if (shapes()->get_num_frames(s) == 8) {
			eight = s;
		}
	}
	ASSERT_GE(eight, 0) << "no shape of 8 frames in the demo game";
	EXPECT_EQ(object_frame_bound(shapes(), eight), 39);
	EXPECT_EQ(object_frame_bound(shapes(), shapes()->get_num_shapes()), -1);
	EXPECT_EQ(object_frame_bound(shapes(), 5000), -1);
	arrives(1, engine_object(0x70, 1, 2, 0, eight, 3, 0, "Eight"));
	double low = 0, high = 0;
	gtk_spin_button_get_range(GTK_SPIN_BUTTON(widget("obj_frame")), &low, &high);
	EXPECT_EQ(high, 39);
	ASSERT_NE(studio->get_obj_editor()->get_preview(), nullptr);
	EXPECT_EQ(studio->get_obj_editor()->get_preview()->shown_shape(), eight);
	pump(200);
	save_screenshot(widget("obj_window"), "obj_window");

	// Rotating: nothing without a shape, else the shape information's turn.
	const int frame = spin("obj_frame");
	gtk_entry_set_text(GTK_ENTRY(widget("obj_shape")), "0");
	click("obj_rotate");
	EXPECT_EQ(spin("obj_frame"), frame);
	set_spin("obj_shape", eight);
	auto* vga = dynamic_cast<Shapes_vga_file*>(shapes());
	ASSERT_NE(vga, nullptr);
	click("obj_rotate");
	EXPECT_EQ(spin("obj_frame"), vga->info_for_shape(eight).get_rotated_frame(frame, 1));

	// Opening a game hides the window and drops the preview, which the next
	// object makes for the new game's shapes.
	studio->set_game("testgame", "");
	EXPECT_FALSE(visible("obj_window"));
	EXPECT_EQ(studio->get_obj_editor()->get_preview(), nullptr);
	const Bytes again = engine_object(0x71, 1, 2, 0, eight, 3, 0, "Eight");
	studio->open_obj_window(again.data(), int(again.size()));
	EXPECT_TRUE(visible("obj_window"));
	EXPECT_NE(studio->get_obj_editor()->get_preview(), nullptr);
}

TEST_F(ObjectEditors, AnObjectArrivingOverChangesAsksAndNoKeepsTheOldHandle) {
	arrives(40, engine_box_container(0x34, true, false));
	pump(200);
	save_screenshot(widget("cont_window"), "cont_window");
	set_spin("cont_resistance", 99);
	responder->answer_choice(2);
	ASSERT_TRUE(engine->send_frame(
	        40, engine_container(engine_object(0x80, 0, 0, 0, 500, 0, 0, "Sack"), 0, 0, 0)));
	ASSERT_TRUE(wait_until([&] { return !responder->asked().empty(); }));
	EXPECT_EQ(shown().back(), "Container has unsaved changes. Discard them?");
	EXPECT_EQ(studio->get_cont_editor()->get_handle(), 0x0102030405060708ull);
	EXPECT_EQ(spin("cont_resistance"), 99);

	// Damaged or short payloads of each type change nothing.
	Fd_capture  out(1);
	const Bytes box = engine_box_object();
	ASSERT_TRUE(engine->send_frame(40, box));
	ASSERT_TRUE(engine->send_frame(1, Bytes(box.begin(), box.end() - 1)));
	ASSERT_TRUE(engine->send_frame(36, Bytes(39, 0)));
	ASSERT_TRUE(wait_until([&] {
		const std::string t = out.text();
		return t.find("Error decoding container\n") != std::string::npos &&
		       t.find("Error decoding object\n") != std::string::npos &&
		       t.find("Error decoding barge\n") != std::string::npos;
	}));
	EXPECT_EQ(studio->get_cont_editor()->get_handle(), 0x0102030405060708ull);
	EXPECT_FALSE(visible("obj_window"));
	EXPECT_FALSE(visible("barge_window"));
	EXPECT_EQ(responder->asked().size(), 1u);

	// Show gump sends the handle of the container shown.
	const std::size_t from = engine->frame_count();
	click("cont_show_gump");
	const auto gump = sent(41, from);
	ASSERT_TRUE(gump.has_value());
	EXPECT_EQ(gump->payload, engine_hex("08 07 06 05 04 03 02 01"));
}

TEST_F(ObjectEditors, ANewBargeUsedAtOnceIsOneTileFacingTheFirstDirection) {
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_barge1")));
	ASSERT_TRUE(visible("barge_window"));
	const std::size_t from = engine->frame_count();
	click("barge_apply_btn");
	const auto f = sent(36, from);
	ASSERT_TRUE(f.has_value());
	EXPECT_EQ(f->payload, engine_barge(0, -1, -1, -1, -1, -1, 1, 1, 0));
}

TEST_F(ObjectEditors, ANewBargeWaitsForItsPlaceAndTheReplyHidesIt) {
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_barge1")));
	ASSERT_TRUE(visible("barge_window"));
	EXPECT_FALSE(visible("barge_okay_btn"));
	EXPECT_FALSE(visible("barge_status"));
	set_spin("barge_xtiles", 12);
	set_spin("barge_ytiles", 5);
	gtk_combo_box_set_active(GTK_COMBO_BOX(widget("barge_dir")), 2);
	std::size_t from = engine->frame_count();
	click("barge_apply_btn");
	const auto f = sent(36, from);
	ASSERT_TRUE(f.has_value());
	EXPECT_EQ(f->payload, engine_barge(0, -1, -1, -1, -1, -1, 12, 5, 2));
	EXPECT_TRUE(visible("barge_status"));
	EXPECT_EQ(status_text("barge_status"), "Click on map to set lower-right corner of  barge");
	EXPECT_FALSE(sensitive("barge_apply_btn"));
	EXPECT_FALSE(sensitive("barge_cancel_btn"));
	EXPECT_TRUE(Studio_test_access::reply_awaited(*studio));
	pump(200);
	save_screenshot(widget("barge_window"), "barge_window");
	engine_sends(4, {}, [&] { return !visible("barge_window"); });

	// The next opening starts clean; Cancel of an unchanged barge hides it.
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_barge1")));
	EXPECT_TRUE(sensitive("barge_apply_btn"));
	EXPECT_FALSE(visible("barge_status"));
	click("barge_cancel_btn");
	EXPECT_FALSE(visible("barge_window"));
	EXPECT_TRUE(responder->asked().empty());
}
