// The NPC window in a real window beside the fake engine: engine NPCs
// coming back byte for byte (also with what the widgets cannot show), the
// new NPC through the engine's count and its placement, the flag toggles,
// schedules and engine buttons, and the refusals that keep the window.
#include "mapedit/npcedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/npcfixture.h"

namespace {

	// An NPC as the engine could send it, every value one the widgets show.
	Engine_npc plain_npc() {
		// Number 0x12 goes with usecode 0x412, that is 0x400 plus the number. Frame 5 is there on
		// purpose: the window shows frame 16 whatever arrives, so a 5 coming back would stand out.
		// The two schedules leave six of the eight time slots empty.
		Engine_npc n;
		n.handle  = 0x1122334455667788ull;
		n.tx      = 1000;
		n.ty      = 2000;
		n.tz      = 4;
		n.shape   = 400;
		n.frame   = 5;
		n.face    = 7;
		n.name    = "Mira";
		n.number  = 0x12;
		n.ident   = 3;
		n.usecode = 0x412;
		for (int i = 0; i < 12; i++) {
			n.properties[i] = 10 + i;
		}
		n.attack_mode = 2;
		n.alignment   = 1;
		n.oflags      = 1u | (1u << 31);
		n.xflags      = 1u << 3;
		n.type_flags  = 1u << 5;
		n.schedules   = {{0, 14, 100, 200, 0}, {3, 7, 120, 210, 1}};
		return n;
	}

	// What the window sends back for an NPC it showed: the place and the
	// frame are the editor's, the rest as it came.
	Engine_npc as_sent_back(Engine_npc n) {
		// The window sends -1 for all three coordinates, so saving an NPC does not move it. The
		// frame is what the frame spin holds, and that reads 16 after an NPC has been shown.
		n.tx = n.ty = n.tz = -1;
		n.frame            = 16;
		return n;
	}

	// One field for each value read_npc_message hands back, all starting at zero or empty. Tests
	// use it to check single values where comparing the whole payload would say less.
	struct Decoded {
		std::uint64_t             handle = 0;
		int                       tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, face = 0;
		std::string               name, usecode_name;
		std::int16_t              number = 0, ident = 0, attack = 0, alignment = 0;
		int                       usecode        = 0;
		int                       properties[12] = {};
		std::uint32_t             oflags = 0, xflags = 0, type_flags = 0;
		std::vector<Npc_schedule> schedules;
	};
	// The check is not fatal: when a payload cannot be read, the test goes on with whatever was
	// filled in, and the comparisons after it fail as well.
	Decoded decode(const Bytes& b) {
		Decoded d;
		EXPECT_TRUE(read_npc_message(b.data(), int(b.size()), d.handle, d.tx, d.ty, d.tz, d.shape,
		                             d.frame, d.face, d.name, d.number, d.ident, d.usecode,
		                             d.usecode_name, d.properties, d.attack, d.alignment, d.oflags,
		                             d.xflags, d.type_flags, d.schedules));
		return d;
	}

	// Takes labels and entries alike, since the schedule names and the editable fields are read
	// the same way. The text is copied out of the widget, so the result stays valid when the
	// widget changes afterwards.
	std::string text_of(GtkWidget* w) {
		return GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w))
		                       : gtk_entry_get_text(GTK_ENTRY(w));
	}

	class NpcWindow : public Npc_window_test {
	protected:
		// Counts over the whole log, not from a mark. The log holds what the studio sent, not what
		// the engine sent to it, so a count of 0 for type 3 means no save went out in this test,
		// even after the engine has delivered NPCs.
		std::size_t count_type(int type) {
			std::size_t n = 0;
			for (const Engine_frame& f : engine->frames()) {
				n += f.type == type;
			}
			return n;
		}
		// Pumps long enough for a sent frame to reach the engine's log.
		std::size_t settled_count(int type) {
			// Needed for checks that nothing was sent: there is no frame to wait for, and counting
			// at once would miss one still on its way.
			pump(150);
			return count_type(type);
		}
		void set_spin(const char* id, int v) {
			// GTK limits the value to the spin's range and signals a change only when the value
			// differs, so the editor reacts as it does to the user's typing.
			gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(id)), v);
		}
	};

} // namespace

// Word 0 is oflags, 1 is xflags and 2 is type_flags, the order behind the "of", "si" and "tf"
// names. Bits run from 0 to 31, so "of_32" is refused, as are missing digits and trailing letters.
// "of-7" gives bit 7, not a negative number.
TEST(Npc_names, FlagPropertyAndScheduleNames) {
	const struct {
		const char* name;
		int         word, bit; // word -1: not a flag toggle
	} flags[] = {
	        {"npc_flag_of_31", 0, 31}, {"npc_flag_si_03", 1, 3},  {"npc_flag_tf_05", 2, 5},
	        {"npc_flag_of-7", 0, 7},   {"npc_flag_of_32", -1, 0}, {"npc_flag_xx_01", -1, 0},
	        {"npc_flag_of_", -1, 0},   {"npc_flag_of_1a", -1, 0}, {"npc_prop_01", -1, 0},
	};
	for (const auto& c : flags) {
		SCOPED_TRACE(c.name);
		// Reset for each name, so that a result left from the name before cannot pass for this
		// one's. For refused names only the return value is checked.
		int word = -1, bit = -1;
		EXPECT_EQ(parse_npc_flag_name(c.name, word, bit), c.word >= 0);
		if (c.word >= 0) {
			EXPECT_EQ(word, c.word);
			EXPECT_EQ(bit, c.bit);
		}
	}
	// Property names need exactly two digits, from 00 to 11 for the twelve properties; anything
	// else gives -1, also the similarly named table.
	EXPECT_EQ(parse_npc_prop_name("npc_prop_00"), 0);
	EXPECT_EQ(parse_npc_prop_name("npc_prop_11"), 11);
	EXPECT_EQ(parse_npc_prop_name("npc_prop_12"), -1);
	EXPECT_EQ(parse_npc_prop_name("npc_prop_3"), -1);
	EXPECT_EQ(parse_npc_prop_name("npc_props_table"), -1);
	// Types 0 to 31 have names. Any other type gives the dashes, the same text an empty schedule
	// slot shows.
	EXPECT_STREQ(npc_schedule_name(0), "Combat");
	EXPECT_STREQ(npc_schedule_name(26), "Eat at Inn");
	EXPECT_STREQ(npc_schedule_name(31), "Follow");
	EXPECT_STREQ(npc_schedule_name(32), "-----");
	EXPECT_STREQ(npc_schedule_name(-1), "-----");
}

// Each case sends an NPC, presses Okay without an edit and compares the whole returned payload. A
// value a widget cannot hold must therefore be remembered from the incoming NPC, not read back
// from the widget.
TEST_F(NpcWindow, AnEngineNpcComesBackAsItCameButForPlaceAndFrame) {
	struct Case {
		const char* what;
		Engine_npc  sent;
		Engine_npc  back;
	};
	std::vector<Case> cases;
	{
		const Engine_npc n = plain_npc();
		cases.push_back({"values the window shows", n, as_sent_back(n)});
	}
	{
		// Bits without a toggle, properties and numbers past the spins'
		// ranges, indexes past the combo boxes' entries, usecode 0, a
		// name byte of the code page's upper half.
		Engine_npc n    = plain_npc();
		n.handle        = 0x99;
		// The literal is split because a hex escape takes every hex digit that follows: written in
		// one piece, the "e" would become part of the escape.
		n.name          = "Zo\x81"
		                  "e";
		n.number        = 0x120;
		n.ident         = -5;
		// Usecode 0 has to come back as 0 and must not be replaced by 0x400 plus the number, the
		// value a new NPC is given.
		n.usecode       = 0;
		n.face          = 2000;
		n.properties[0] = 1000;
		n.properties[5] = -3;
		n.attack_mode   = 20;
		n.alignment     = 7;
		n.oflags        = 0xdeadbeef;
		n.xflags        = 0xffffffff;
		n.type_flags    = 0x80000001;
		// The fields are time, type, x, y and z. Type 31 is the last one with a name, and y 60000
		// does not fit a signed 16-bit number, so it would come back negative if it were narrowed
		// that way.
		n.schedules     = {{1, 31, 5000, 60000, 40}};
		cases.push_back({"values the widgets cannot show", n, as_sent_back(n)});
	}
	{
		// A named usecode goes back as its name; slots hold one entry each
		// (the later of two wins) and only times 0 to 7 and types 0 to 31.
		Engine_npc n    = plain_npc();
		n.handle        = 0x77;
		n.number        = 0x130;
		n.usecode       = 0x530;
		n.usecode_name  = "guard_talk";
		// Traced: time 2 first gets type 3, then type 5 replaces it; time 8 has no slot; type
		// 0xffff at time 4 is past 31. One schedule is left.
		n.schedules     = {{2, 3, 1, 1, 0}, {8, 4, 9, 9, 0}, {2, 5, 7, 8, 0}, {4, 0xffff, 3, 3, 0}};
		Engine_npc back = as_sent_back(n);
		// The name takes the place of the number, so 0x530 goes back as 0 beside "guard_talk".
		back.usecode    = 0;
		back.schedules  = {{2, 5, 7, 8, 0}};
		cases.push_back({"a named usecode and schedules the slots cannot hold", n, back});
	}
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Marked before anything is sent, so that next() finds this case's save and not the one of
		// an earlier case.
		const std::size_t from = engine->frame_count();
		send_npc(c.sent);
		// Filling the widgets sets off their change signals; these must not count as edits, or
		// every NPC would ask about unsaved changes.
		EXPECT_FALSE(editor().is_modified());
		studio->npcs_modified = false;
		click("npc_okay_btn");
		const Engine_frame f = next(3, from);
		EXPECT_EQ(f.payload, c.back.payload());
		EXPECT_FALSE(window_shown());
		EXPECT_TRUE(studio->npcs_modified);
	}

	// What the first NPC showed.
	send_npc(plain_npc());
	// The cases above closed the window with Okay, so the plain NPC is sent once more. Its number
	// 0x12 is below 0x100, and for such an NPC the usecode is shown but cannot be edited.
	EXPECT_EQ(text_of(widget("npc_name_entry")), "Mira");
	EXPECT_EQ(text_of(widget("npc_num_entry")), "0x12");
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_num_entry")));
	EXPECT_EQ(text_of(widget("npc_usecode_entry")), "0x412");
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_usecode_entry")));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("npc_frame"))), 16);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("npc_face_frame"))), "Face #7");
	EXPECT_EQ(text_of(widget("npc_sched0")), "Sleep");
	EXPECT_EQ(text_of(widget("npc_sched3")), "Tend Shop");
	EXPECT_EQ(text_of(widget("npc_sched1")), "-----");
	// Locate is available only for a slot that has a position: slot 0 came with one, slot 1 is
	// empty.
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("sched_loc0_locate")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("sched_loc1_locate")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("npc_okay_btn")));
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("npc_show_gump")));
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("npc_locate_frame")));
	ASSERT_NE(editor().get_shape_preview(), nullptr);
	ASSERT_NE(editor().get_face_preview(), nullptr);
	// For the picture, a shape that has a frame 16.
	Vga_file* shapes = studio->get_shapes_file()->get_vga_file();
	int       tall   = 150;
	// Frame 16 needs at least 17 frames. The search stops at the last shape even if none has that
	// many; only the picture depends on it, no check does.
	while (tall < shapes->get_num_shapes() - 1 &&
	       shapes->get_shape_all_frames(tall)->get_num_frames() <= 16) {
		tall++;
	}
	set_spin("npc_shape", tall);
	pump(100);
	save_screenshot(widget("npc_window"), "npc_window");
	gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("npc_notebook")), 2);
	pump(100);
	save_screenshot(widget("npc_window"), "npc_window_schedules");
	gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("npc_notebook")), 0);
	// Another NPC numbered 0x100 with a usecode name shows the name, editable.
	Engine_npc named   = plain_npc();
	named.handle       = 5;
	named.number       = 0x100;
	named.usecode_name = "guard_talk";
	// The answer has to be queued before the NPC is sent, because the question comes up while the
	// arriving NPC is handled. In this prompt 1 is Yes and 2 is No.
	responder->answer_choice(1); // the shape changed for the picture: discard
	send_npc(named);
	EXPECT_EQ(text_of(widget("npc_usecode_entry")), "guard_talk");
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("npc_usecode_entry")));
}

// Follows a new NPC from the menu item through a refused and an accepted Apply to the engine's
// answer, which closes the window.
TEST_F(NpcWindow, ANewNpcTakesTheEnginesNumberAndWaitsForItsPlace) {
	engine->serve_npc_count(0x100, 0x12a); // the reply 00 01 2A 01
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_npc1")));
	ASSERT_TRUE(window_shown());
	// The reply holds two 16-bit numbers, low byte first: 00 01 is 0x100 and 2A 01 is 0x12a. The
	// second becomes the NPC's number, 0x400 + 0x12a = 0x52a its usecode, and 298, the same number
	// in decimal, its face.
	EXPECT_EQ(text_of(widget("npc_num_entry")), "0x12a");
	EXPECT_EQ(text_of(widget("npc_usecode_entry")), "0x52a");
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("npc_usecode_entry")));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("npc_face"))), 298);
	EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("npc_face_frame"))), "Face #298");
	// The engine does not have this NPC yet, which handle 0 stands for: there is nothing to locate
	// and no gump to show, and only Apply is offered.
	EXPECT_FALSE(gtk_widget_get_visible(widget("npc_okay_btn")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_show_gump")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_locate_frame")));
	EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("npc_flag_tf_05"))));
	EXPECT_EQ(editor().get_handle(), 0u);

	// Shape -1 is refused and nothing is sent.
	click("npc_apply_btn");
	EXPECT_EQ(responder->last_question(), "You must set a valid shape #.");
	EXPECT_EQ(settled_count(3), 0u);
	EXPECT_TRUE(window_shown());
	EXPECT_FALSE(studio->npcs_modified);

	set_spin("npc_shape", 400);
	const std::size_t from = engine->frame_count();
	click("npc_apply_btn");
	const Engine_frame f = next(3, from);
	Engine_npc         expected;
	expected.tx = expected.ty = expected.tz = -1;
	expected.shape                          = 400;
	expected.face                           = 298;
	expected.number                         = 0x12a;
	expected.usecode                        = 0x52a;
	// Every property of a new NPC starts at 12.
	for (int& p : expected.properties) {
		p = 12;
	}
	expected.type_flags = 1u << 5;
	EXPECT_EQ(f.payload.size(), 114u);
	EXPECT_EQ(f.payload, expected.payload());
	EXPECT_TRUE(studio->npcs_modified);
	// The NPC is sent but not placed. Until the engine answers, the status text shows and neither
	// Apply nor Cancel can be pressed, so it cannot be sent twice or dropped halfway.
	EXPECT_TRUE(gtk_widget_get_visible(widget("npc_status")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_apply_btn")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("npc_cancel_btn")));
	EXPECT_TRUE(window_shown());

	// The engine placed it.
	ASSERT_TRUE(engine->send_frame(4));
	// The answer comes over the socket, so the main loop has to run before the window can close.
	EXPECT_TRUE(wait_until([&] { return !window_shown(); }));
	EXPECT_FALSE(Studio_test_access::reply_awaited(*studio));
}

// Three ways to fail: No at the prompt, a reply without a usable number, and no link. After each
// one the NPC shown before must still be there with its handle and edits.
TEST_F(NpcWindow, ANewNpcThatCannotBeSetUpChangesNothing) {
	const Engine_npc shown = plain_npc();
	send_npc(shown);
	gtk_entry_set_text(GTK_ENTRY(widget("npc_name_entry")), "Edited");
	ASSERT_TRUE(editor().is_modified());

	// The discard prompt comes first; No keeps the NPC and asks nothing
	// of the engine.
	responder->answer_choice(2);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_npc1")));
	EXPECT_EQ(responder->last_question(), "NPC has unsaved changes. Discard them?");
	EXPECT_EQ(settled_count(31), 0u);
	EXPECT_EQ(editor().get_handle(), shown.handle);

	// Replies that give no number: too short, or of another type.
	const struct {
		const char* what;
		Bytes       reply;
	} bad[] = {
	        {"three bytes", Fake_engine::frame(31, {0x00, 0x01, 0x2a})},
	        {"another type", Fake_engine::frame(30, {0x00, 0x01, 0x2a, 0x01})},
	};
	// The edits survive each failed round, so the discard question comes again and every round
	// needs its own Yes.
	for (const auto& c : bad) {
		SCOPED_TRACE(c.what);
		engine->reply_once(31, {c.reply});
		responder->answer_choice(1);
		std::string printed;
		{
			// The message goes to standard output, where googletest also reports failures. The
			// capture ends before the checks, so their reports are not swallowed.
			Fd_capture out(1);
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_npc1")));
			printed = out.text();
		}
		EXPECT_NE(printed.find("Error reading the NPC count from server."), std::string::npos);
		EXPECT_EQ(editor().get_handle(), shown.handle);
		EXPECT_EQ(text_of(widget("npc_name_entry")), "Edited");
		EXPECT_EQ(text_of(widget("npc_num_entry")), "0x12");
		// Setting up a new NPC hides Okay, so finding it visible shows that the window was not
		// left halfway.
		EXPECT_TRUE(gtk_widget_get_visible(widget("npc_okay_btn")));
	}

	// Without the link.
	studio->disconnect_from_server();
	std::string printed;
	{
		Fd_capture out(1);
		gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_npc1")));
		printed = out.text();
	}
	EXPECT_NE(printed.find("Error sending data to server.\n"), std::string::npos);
	EXPECT_EQ(editor().get_handle(), shown.handle);
}

TEST_F(NpcWindow, TogglesAndChosenSchedulesAreSent) {
	// With all flags and schedules cleared, whatever the saved NPC contains was set by this test.
	Engine_npc n = plain_npc();
	n.oflags = n.xflags = n.type_flags = 0;
	n.schedules.clear();
	send_npc(n);

	// The frame spin only shows another picture.
	set_spin("npc_frame", 3);
	EXPECT_FALSE(editor().is_modified());

	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("npc_flag_of_31")), TRUE);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("npc_flag_si_03")), TRUE);
	EXPECT_TRUE(editor().is_modified());
	std::string printed;
	{
		Fd_capture out(1);
		// One dialog serves all slots, so each choice must go to the slot whose button opened it.
		// Slot 5 is filled before slot 1 to show that the payload follows slot order, not the
		// order of choosing.
		click("npc_set_sched5");
		EXPECT_TRUE(gtk_widget_get_visible(widget("schedule_dialog")));
		click("sched7");
		click("npc_set_sched1");
		click("sched14");
		printed = out.text();
	}
	EXPECT_FALSE(gtk_widget_get_visible(widget("schedule_dialog")));
	EXPECT_NE(printed.find("Chose schedule 7\n"), std::string::npos);
	EXPECT_EQ(text_of(widget("npc_sched1")), "Sleep");
	EXPECT_EQ(text_of(widget("npc_sched5")), "Tend Shop");
	set_spin("sched_loc5_x", 33);
	set_spin("sched_loc5_y", 44);
	set_spin("sched_loc5_z", 2);

	const std::size_t from = engine->frame_count();
	click("npc_apply_btn");
	const Decoded d = decode(next(3, from).payload);
	EXPECT_EQ(d.oflags, 1u << 31);
	EXPECT_EQ(d.xflags, 1u << 3);
	EXPECT_EQ(d.type_flags, 0u);
	// The frame is sent although changing it alone did not mark the NPC as modified.
	EXPECT_EQ(d.frame, 3);
	ASSERT_EQ(d.schedules.size(), 2u);
	// Slot 1 was given a type but no position, so it goes out with zeros.
	EXPECT_EQ(d.schedules[0], (Npc_schedule{1, 14, 0, 0, 0}));
	EXPECT_EQ(d.schedules[1], (Npc_schedule{5, 7, 33, 44, 2}));
	EXPECT_TRUE(window_shown()); // Apply keeps it
	EXPECT_FALSE(editor().is_modified());
}

// Text that reads as a number, decimal or with 0x, goes as a number with an empty name; 1106 is
// 0x452. Other text goes as a name with number 0. The NPC's number 0x130 is high enough for the
// entry to be editable.
TEST_F(NpcWindow, UsecodeEntryTextGoesAsNumberOrName) {
	Engine_npc n = plain_npc();
	n.number     = 0x130;
	send_npc(n);
	const struct {
		const char* text;
		int         number;
		const char* name;
	} cases[] = {
	        {"0x452", 0x452, ""},
	        {"guard_talk", 0, "guard_talk"},
	        {"0", 0, ""},
	        {"1106", 1106, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		gtk_entry_set_text(GTK_ENTRY(widget("npc_usecode_entry")), c.text);
		const std::size_t from = engine->frame_count();
		// Apply keeps the window open, so one NPC serves all cases; Okay would close it after the
		// first.
		click("npc_apply_btn");
		const Decoded d = decode(next(3, from).payload);
		EXPECT_EQ(d.usecode, c.number);
		EXPECT_EQ(d.usecode_name, c.name);
	}
}

TEST_F(NpcWindow, EngineButtonsAndSchedulePositions) {
	Engine_npc n = plain_npc();
	n.number     = 0x12a;
	n.schedules.clear();
	send_npc(n);

	std::size_t from = engine->frame_count();
	click("npc_locate");
	Engine_frame f = next(38, from);
	// After the two leading bytes come the length, 02 00 for two bytes, the type, 0x26 for 38, and
	// the number 0x12a with its low byte first.
	EXPECT_EQ(Fake_engine::frame(f.type, f.payload),
	          (Bytes{0x81, 0xF3, 0x02, 0x00, 0x26, 0x2A, 0x01}));

	from = engine->frame_count();
	click("npc_show_gump");
	// The gump is asked for by handle, not by number: 0x1122334455667788 as eight bytes, lowest
	// first.
	EXPECT_EQ(next(41, from).payload, (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));

	// The engine's position: a short reply is no position.
	engine->reply_once(34, {Fake_engine::position_frame(34, 500, 600, 2, 0, 6)});
	click("sched_loc2_here");
	// The position arrives later through the main loop. Waiting for the reply to be dealt with
	// matters most here, since the spin reads 0 both before the short reply and after it is turned
	// down.
	ASSERT_TRUE(wait_until([&] { return !Studio_test_access::reply_awaited(*studio); }));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc2_x"))), 0);
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("sched_loc2_locate")));
	engine->reply_once(34, {Fake_engine::position_frame(34, 500, 600, 2, 0)});
	click("sched_loc2_here");
	ASSERT_TRUE(wait_until([&] { return !Studio_test_access::reply_awaited(*studio); }));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc2_x"))), 500);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc2_y"))), 600);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc2_z"))), 2);
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("sched_loc2_locate")));

	from = engine->frame_count();
	click("sched_loc2_locate");
	// Each coordinate takes four bytes, low byte first: 500 is 0x1f4 and 600 is 0x258.
	EXPECT_EQ(next(20, from).payload, (Bytes{0xf4, 0x01, 0, 0, 0x58, 0x02, 0, 0}));

	// Picking on the map: the buttons wait for the engine's answer; a
	// cancel gives them back and keeps the position.
	click("sched_loc6_pick");
	EXPECT_TRUE(gtk_widget_get_visible(widget("npc_status")));
	for (const char* id : {"npc_okay_btn", "npc_apply_btn", "npc_cancel_btn"}) {
		EXPECT_FALSE(gtk_widget_get_sensitive(widget(id))) << id;
	}
	ASSERT_TRUE(engine->send_frame(5));
	ASSERT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(widget("npc_apply_btn")); }));
	EXPECT_FALSE(gtk_widget_get_visible(widget("npc_status")));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc6_x"))), 0);
	click("sched_loc6_pick");
	ASSERT_TRUE(engine->send(Fake_engine::position_frame(53, 70, 0, 1, 0)));
	ASSERT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(widget("npc_okay_btn")); }));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("sched_loc6_x"))), 70);
	// Position 70, 0, 1 counts as set although y is 0, so Locate becomes available.
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("sched_loc6_locate")));
}

// Each case tries both Okay and Apply. Nothing may reach the engine, and the window, the edits and
// the handle must stay. The last two cases use the valid shape 400 so that the save gets past the
// shape check to the name or the size.
TEST_F(NpcWindow, RefusedAndFailedSavesKeepTheWindowItsEditsAndHandle) {
	Engine_npc n = plain_npc();
	n.shape      = 3000; // past the shapes file: shown as it is, refused at save
	send_npc(n);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("npc_shape"))), 3000);
	gtk_entry_set_text(GTK_ENTRY(widget("npc_name_entry")), "Mirabel");
	ASSERT_TRUE(editor().is_modified());

	const struct {
		const char* what;
		int         shape;
		std::string name;
		const char* message; // nullptr: not a message box
	} cases[] = {
	        {"shape past the file", 3000, "Mirabel", "You must set a valid shape #."},
	        {"a flat tile", 100, "Mirabel", "You must set a valid shape #."},
	        {"a name outside the code page", 400, "\xe6\x97\xa5\xe6\x9c\xac",
	         "The name \"\xe6\x97\xa5\xe6\x9c\xac\" cannot be written in the game's code page "
	         "(ASCII)."},
	        {"a payload over 818 bytes", 400, std::string(700, 'a'), nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		set_spin("npc_shape", c.shape);
		gtk_entry_set_text(GTK_ENTRY(widget("npc_name_entry")), c.name.c_str());
		// A failed send brings up no box, and last_question() would still give the box of an
		// earlier case, so the number of questions is compared instead.
		const std::size_t asked = responder->asked().size();
		studio->npcs_modified   = false;
		std::string printed;
		{
			Fd_capture out(1);
			click("npc_okay_btn");
			click("npc_apply_btn");
			printed = out.text();
		}
		if (c.message) {
			EXPECT_EQ(responder->last_question(), c.message);
		} else {
			EXPECT_EQ(responder->asked().size(), asked);
			EXPECT_NE(printed.find("Error sending npc data to server\n"), std::string::npos);
		}
		EXPECT_EQ(settled_count(3), 0u);
		EXPECT_TRUE(window_shown());
		EXPECT_TRUE(editor().is_modified());
		EXPECT_FALSE(studio->npcs_modified);
		EXPECT_EQ(editor().get_handle(), n.handle);
		EXPECT_EQ(text_of(widget("npc_name_entry")), c.name);
	}

	// A payload claiming 3 schedules and holding 2 is refused; the window
	// keeps what it shows.
	Engine_npc damaged        = plain_npc();
	// A handle of its own, so that get_handle() would give it away if the damaged NPC were taken
	// over.
	damaged.handle            = 42;
	damaged.claimed_schedules = 3;
	std::string printed;
	{
		Fd_capture out(1);
		ASSERT_TRUE(engine->send_frame(3, damaged.payload()));
		wait_until([&] { return out.text().find("Error decoding npc\n") != std::string::npos; });
		printed = out.text();
	}
	EXPECT_NE(printed.find("Error decoding npc\n"), std::string::npos);
	EXPECT_EQ(editor().get_handle(), n.handle);
	// The name still standing here is the 700 letters typed in the last case.
	EXPECT_EQ(text_of(widget("npc_name_entry")), std::string(700, 'a'));
	EXPECT_TRUE(editor().is_modified());
}

TEST_F(NpcWindow, AnNpcArrivingOverEditsAsksFirst) {
	send_npc(plain_npc());
	gtk_entry_set_text(GTK_ENTRY(widget("npc_name_entry")), "Edited");
	Engine_npc other = plain_npc();
	other.handle     = 0xabc;
	other.name       = "Other";
	responder->answer_choice(2); // No: keep the edits
	ASSERT_TRUE(engine->send_frame(3, other.payload()));
	ASSERT_TRUE(wait_until([&] { return !responder->asked().empty(); }));
	// Gives the window time to act on the answer, so the checks see the state after No and not the
	// one while the question is open.
	pump(50);
	EXPECT_EQ(responder->last_question(), "NPC has unsaved changes. Discard them?");
	EXPECT_EQ(editor().get_handle(), plain_npc().handle);
	EXPECT_EQ(text_of(widget("npc_name_entry")), "Edited");
	responder->answer_choice(1); // Yes
	send_npc(other);
	EXPECT_EQ(text_of(widget("npc_name_entry")), "Other");
	EXPECT_FALSE(editor().is_modified());
}

TEST_F(NpcWindow, AGameChangeClosesTheWindowAndThePreviewsFollowTheNewFiles) {
	send_npc(plain_npc());
	gtk_entry_set_text(GTK_ENTRY(widget("npc_name_entry")), "Edited");
	ASSERT_NE(editor().get_shape_preview(), nullptr);
	studio->set_game("testgame", "");
	EXPECT_FALSE(window_shown());
	EXPECT_FALSE(editor().is_modified());
	// The previews draw from the old game's shape files, which the change replaces, so they have
	// to go and are made anew for the next NPC.
	EXPECT_EQ(editor().get_shape_preview(), nullptr);
	EXPECT_EQ(editor().get_face_preview(), nullptr);
	// The new game's link: the engine has accepted it and holds its state
	// request, so what it sends now goes to the new connection.
	ASSERT_TRUE(studio->server_connected());
	ASSERT_TRUE(engine->wait_for_connections(2, 3000));
	ASSERT_TRUE(wait_until([&] {
		for (const Engine_frame& f : engine->frames()) {
			// The log also holds frames of the first connection, so the type alone would not tell
			// that the new one is ready.
			if (f.type == 6 && f.connection == 2) {
				return true;
			}
		}
		return false;
	}));

	Engine_npc again = plain_npc();
	again.handle     = 3;
	send_npc(again);
	ASSERT_NE(editor().get_shape_preview(), nullptr);
	EXPECT_EQ(editor().get_shape_preview()->get_vga_file(),
	          studio->get_shapes_file()->get_vga_file());
	EXPECT_EQ(editor().get_face_preview()->get_vga_file(),
	          studio->get_faces_file()->get_vga_file());
}

TEST_F(NpcWindow, ASavedNpcIsReadAgainForTheNpcList) {
	engine->serve_npcs(Fake_engine::demo_npcs());
	// Asking for the list fetches it, so there is a list to refresh when NPC 5 is saved.
	ASSERT_NE(dynamic_cast<Npcs_file_info*>(studio->get_shape_file_info("npcs")), nullptr);
	Engine_npc n = plain_npc();
	n.number     = 5;
	send_npc(n);
	// Taken after the list was fetched, which already sent a type 37 request for each NPC; only
	// one made after Okay can match.
	const std::size_t from = engine->frame_count();
	click("npc_okay_btn");
	next(3, from);
	EXPECT_EQ(next(37, from).payload, (Bytes{0x05, 0x00}));
}
