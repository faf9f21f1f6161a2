// The combo editor in a real window on a game copied from the demo game:
// picks from the engine (messages 22 and 23), the refusal sent back byte
// for byte to the fake engine, Apply storing one entry, the discard prompt.
#include "mapedit/comboeditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/utils.h"
#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/demostudio.h"
#include "tests/mapedit/guikit.h"
#include "tests/support/fake_engine.h"

namespace {
	// Returns the n bytes that the encoder reports as used, not the whole fixed-size buffer, so
	// that the size later given to combo_picked is the length of the message itself. The frame and
	// the tile position stay free for the caller.
	Bytes object_payload(int tx, int ty, int tz, int shape, int frame) {
		Payload_buffer buf{};
		const int      n = encode_object_message(buf, 1, tx, ty, tz, shape, frame, 0, "");
		return Bytes(buf.begin(), buf.begin() + n);
	}

	class ComboEditor : public Demo_game_read_test {
	protected:
		// Hands the encoded message straight to combo_picked, so a test needs no connection to an
		// engine. The frame is fixed at 0. With toggle set, an object that is already a member is
		// taken out instead of kept.
		void pick(int tx, int ty, int tz, int shape, bool toggle) {
			const Bytes p = object_payload(tx, ty, tz, shape, 0);
			studio->combo_picked(p.data(), int(p.size()), toggle);
		}

		// Looks the file up anew at each call, so a check sees the state after the last click. The
		// cast gives null when the entry is no Flex_file_info, and the callers use the result
		// without testing it.
		Flex_file_info* combos() {
			return dynamic_cast<Flex_file_info*>(studio->get_files()->create("combos.flx"));
		}
	};
} // namespace

TEST_F(ComboEditor, PicksMakeTheComboAndApplyStoresOneEntry) {
	pick(10, 10, 0, 1, false);
	Combo_editor* ed = studio->get_combo_editor();
	ASSERT_NE(ed, nullptr);
	EXPECT_TRUE(gtk_widget_get_visible(widget("combo_win")));
	EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("pick_for_combo1"))));
	EXPECT_EQ(ed->get_combo()->get_members().size(), 1u);
	pick(10, 10, 0, 1, false); // the same object again: kept once
	EXPECT_EQ(ed->get_combo()->get_members().size(), 1u);
	pick(10, 10, 0, 1, true); // toggled: out
	EXPECT_EQ(ed->get_combo()->get_members().size(), 0u);
	pick(10, 10, 0, 1, false);
	EXPECT_EQ(studio->get_combo_editor(), ed); // the shown editor takes the picks

	std::string printed;
	{
		// The capture covers descriptor 1 and ends with the block, so the text has to be copied to
		// printed while out still exists. Three bytes are too few to decode as an object message.
		Fd_capture          out(1);
		const unsigned char junk[3] = {1, 2, 3};
		studio->combo_picked(junk, 3, false);
		printed = out.text();
	}
	EXPECT_NE(printed.find("Error decoding object\n"), std::string::npos);

	gtk_entry_set_text(GTK_ENTRY(widget("combo_name")), "abc");
	EXPECT_TRUE(ed->is_modified());
	// The size before Apply is also the index of the entry to be appended: with n entries the last
	// is n - 1 and the new one gets n.
	const std::size_t before = combos()->size();
	gtk_button_clicked(GTK_BUTTON(widget("combo_apply")));
	// The second click must write over the entry made by the first. If the editor did not remember
	// its file index after the first Apply, the file would grow by two.
	gtk_button_clicked(GTK_BUTTON(widget("combo_apply")));
	ASSERT_EQ(combos()->size(), before + 1);
	EXPECT_EQ(ed->get_file_index(), int(before));
	EXPECT_FALSE(ed->is_modified());
	std::size_t len   = 0;
	const auto* entry = combos()->get(unsigned(before), len);
	ASSERT_EQ(len, 25u);
	// The name is stored as a four-byte length, low byte first, followed by its characters: 4 + 3
	// = 7 of the 25 bytes. The other 18 hold the rest of the one-member combo.
	EXPECT_EQ(Bytes(entry, entry + 7), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
	EXPECT_TRUE(combos()->is_modified());

	// A modified combo asks before it is closed; "no" keeps the window.
	gtk_entry_set_text(GTK_ENTRY(widget("combo_name")), "abcd");
	// The answer has to be set before the click, because the prompt is raised and answered while
	// the click is being handled.
	responder->answer_choice(2);
	gtk_button_clicked(GTK_BUTTON(widget("combo_cancel")));
	ASSERT_FALSE(responder->asked().empty());
	EXPECT_EQ(responder->asked().back().text, "Combo has unsaved changes. Discard them?");
	EXPECT_TRUE(gtk_widget_get_visible(widget("combo_win")));
	gtk_button_clicked(GTK_BUTTON(widget("combo_ok")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("combo_win")));
	// A pick while hidden starts a new combo.
	pick(20, 20, 0, 1, false);
	ASSERT_NE(studio->get_combo_editor(), nullptr);
	// An index of -1 marks a combo that has no entry in the file yet, so Apply on it would append
	// instead of overwriting the entry stored above.
	EXPECT_EQ(studio->get_combo_editor()->get_file_index(), -1);
}

TEST_F(ComboEditor, AnObjectTooFarIsRefusedToTheEngine) {
	// The folder must exist before the fake engine opens its server file there, and <GAMEDAT> must
	// name it before connect_to_server looks for that file.
	make_directory(home.file("gamedat").c_str(), 0755, true);
	add_system_path("<GAMEDAT>", home.file("gamedat"));
	Fake_engine engine(home.file("gamedat/zorelserver"));
	ASSERT_TRUE(studio->connect_to_server());
	pick(0, 0, 0, 1, false);
	// Taken after the accepted first pick, so the waits below look at frames caused by the refused
	// pick alone.
	const std::size_t from = engine.frame_count();
	pick(200, 0, 0, 1, false);
	auto text = engine.wait_for_type(0, from, 3000);
	ASSERT_TRUE(text.has_value());
	const std::string msg = "Selected object is too far from others";
	Bytes             want(msg.begin(), msg.end());
	// The text travels with its closing zero byte: 38 characters make a payload of 39 bytes.
	want.push_back(0);
	EXPECT_EQ(text->payload, want);
	// This wait starts from the same frame as the one above, so the test asks that both messages
	// arrive, not in which order.
	auto rejected = engine.wait_for_type(52, from, 3000);
	ASSERT_TRUE(rejected.has_value());
	EXPECT_TRUE(rejected->payload.empty());
	EXPECT_EQ(studio->get_combo_editor()->get_combo()->get_members().size(), 1u);
	studio->disconnect_from_server();
}

TEST_F(ComboEditor, SaveCombosWritesThePatchFile) {
	pick(10, 10, 0, 1, false);
	// Apply stores the combo in the loaded file and marks that file as modified. Writing it to the
	// patch folder and clearing the mark is left to the menu item.
	gtk_button_clicked(GTK_BUTTON(widget("combo_apply")));
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("save_combos1")));
	EXPECT_FALSE(combos()->is_modified());
	EXPECT_TRUE(std::filesystem::exists(home.file("testgame/patch/combos.flx")));
}

// Selecting a member on combo_draw fills the member controls; editing them
// moves, lifts, reorders and removes that member, the hot spot staying on
// its member.
TEST_F(ComboEditor, MemberControlsEditTheSelectedMember) {
	pick(10, 10, 0, 406, false);
	pick(12, 11, 1, 407, false);
	Combo_editor* ed = studio->get_combo_editor();
	ASSERT_NE(ed, nullptr);
	// Storing the combo clears its modified flag, without which the later check that a selection
	// changes nothing could not tell the selection from the picks.
	gtk_button_clicked(GTK_BUTTON(widget("combo_apply")));
	ASSERT_FALSE(ed->is_modified());
	// A widget that has not been laid out reports a width of 1, so a larger one shows that the
	// drawing area has its real size.
	wait_until([&] { return gtk_widget_get_allocated_width(widget("combo_draw")) > 1; });
	// c refers to the editor's live combo and shows each edit below, while m is a copy that keeps
	// the member's position from before the edits.
	const Combo&       c = *ed->get_combo();
	const Combo_member m = c.get_members()[1];
	auto*        shapes = dynamic_cast<Shapes_vga_file*>(studio->get_shapes_file()->get_vga_file());
	Shape_frame* f      = shapes->get_shape(407, 0);
	ASSERT_NE(f, nullptr);
	// A point of member 1's picture (the last member wins an overlap).
	const int hx = (m.tx - c.get_start_tx()) * 8 - 4 * m.tz;
	const int hy = (m.ty - c.get_start_ty()) * 8 - 4 * m.tz;
	int       px = -1, py = -1;
	for (int dy = -f->get_yabove(); dy <= f->get_ybelow() && px < 0; dy++) {
		for (int dx = -f->get_xleft(); dx <= f->get_xright() && px < 0; dx++) {
			// The origin of a frame may be transparent, so the scan looks for a point that is
			// really drawn. has_point takes offsets from the origin, and hx and hy turn them into
			// drawing positions.
			if (f->has_point(dx, dy)) {
				px = hx + dx, py = hy + dy;
			}
		}
	}
	ASSERT_GE(px, 0);
	ed->pick(1, px, py);
	ASSERT_EQ(ed->get_selected(), 1);
	auto spin = [&](const char* id) {
		return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(id)));
	};
	// The location controls show tiles counted from the combo's start, not the world tiles held in
	// the member.
	EXPECT_EQ(spin("combo_locx"), m.tx - c.get_start_tx());
	EXPECT_EQ(spin("combo_locy"), m.ty - c.get_start_ty());
	EXPECT_EQ(spin("combo_locz"), 1);
	EXPECT_EQ(spin("combo_order"), 1);
	double lo = 0, hi = 0;
	gtk_spin_button_get_range(GTK_SPIN_BUTTON(widget("combo_locz")), &lo, &hi);
	EXPECT_EQ(hi, 15);
	for (const char* id :
	     {"combo_locx", "combo_locy", "combo_locz", "combo_order", "combo_remove"}) {
		EXPECT_TRUE(gtk_widget_get_sensitive(widget(id))) << id;
	}
	EXPECT_FALSE(ed->is_modified()); // a selection changes nothing

	// Setting a value takes effect on the member at once, with no Apply in between. The z control
	// gets an absolute lift, while x goes one tile further from what it shows.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("combo_locx")), spin("combo_locx") + 1);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("combo_locz")), 4);
	EXPECT_EQ(c.get_members()[1].tx, m.tx + 1);
	EXPECT_EQ(c.get_members()[1].tz, 4);
	EXPECT_TRUE(ed->is_modified());
	ASSERT_EQ(c.get_hot_index(), 0);
	// Moving shape 407 from place 1 to 0 pushes 406 to place 1. The selection follows 407 to 0 and
	// the hot index follows 406 to 1, so both indexes change although neither member did.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("combo_order")), 0);
	EXPECT_EQ(ed->get_selected(), 0);
	EXPECT_EQ(c.get_members()[0].shape, 407);
	EXPECT_EQ(c.get_hot_index(), 1); // still shape 406
	// With 407 gone, 406 slides back to place 0 and the hot index has to drop from 1 to 0, or it
	// would point past the single member left. No selection remains, so the controls are disabled.
	gtk_button_clicked(GTK_BUTTON(widget("combo_remove")));
	ASSERT_EQ(c.get_members().size(), 1u);
	EXPECT_EQ(c.get_members()[0].shape, 406);
	EXPECT_EQ(c.get_hot_index(), 0);
	EXPECT_EQ(ed->get_selected(), -1);
	for (const char* id : {"combo_locx", "combo_order", "combo_remove"}) {
		EXPECT_FALSE(gtk_widget_get_sensitive(widget(id))) << id;
	}
}
