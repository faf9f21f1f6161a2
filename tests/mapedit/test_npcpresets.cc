// The NPC presets in the NPC window: made from a new NPC and saved, the
// list with its pictures, applying (and the widgets it greys), clone,
// rename, delete, export and import through the responder, the file read
// at game opening and the unsaved-changes test.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "files/utils.h"
#include "mapedit/npcedit.h"
#include "mapedit/presetfile.h"
#include "tests/mapedit/npcfixture.h"

namespace {

	// The fixture adds list and widget helpers to the base window test. Tests change the window
	// through real widget signals, queue answers in the responder before each click, then compare
	// the list rows, the stored presets and the questions asked.
	class NpcPresets : public Npc_window_test {
	protected:
		// Dereferences without a check, so a test that reopens the game first asserts that
		// get_npc_presets() is not null. Asking the studio on each call means no test holds on to
		// an earlier game's file object.
		Npc_preset_file& presets() { return *studio->get_npc_presets(); }
		GtkTreeModel*    list_model() {
			   return gtk_tree_view_get_model(GTK_TREE_VIEW(widget("npc_presets_list")));
		}
		int rows() { return gtk_tree_model_iter_n_children(list_model(), nullptr); }
		// Row i's name and whether it has a face and a shape picture.
		std::string row(int i, bool* face = nullptr, bool* shape = nullptr) {
			GtkTreeIter iter;
			// A missing row returns "(none)" and leaves both flags untouched, so callers start the
			// flags at the opposite of what they expect.
			if (!gtk_tree_model_iter_nth_child(list_model(), &iter, nullptr, i)) {
				return "(none)";
			}
			gchar*     name = nullptr;
			GdkPixbuf *f = nullptr, *s = nullptr;
			// Columns are 0 name, 1 face and 2 shape; -1 ends the list. GTK hands back a copy of
			// the string and a new reference to each picture, which is why the name is freed and
			// both pixbufs are unreferenced below.
			gtk_tree_model_get(list_model(), &iter, 0, &name, 1, &f, 2, &s, -1);
			std::string out = name ? name : "";
			g_free(name);
			if (face) {
				*face = f != nullptr;
			}
			if (shape) {
				*shape = s != nullptr;
			}
			if (f) {
				g_object_unref(f);
			}
			if (s) {
				g_object_unref(s);
			}
			return out;
		}
		void select(int i) {
			GtkTreeSelection* sel =
			        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("npc_presets_list")));
			GtkTreeIter iter;
			// A fatal assertion in a helper leaves only the helper, so after a bad index the
			// calling test goes on with its old selection.
			ASSERT_TRUE(gtk_tree_model_iter_nth_child(list_model(), &iter, nullptr, i));
			gtk_tree_selection_select_iter(sel, &iter);
		}
		void open_new_npc() {
			// The counts must be ready before the menu item asks for them. 0x12a is 298 in
			// decimal, the face that the first test finds in the preset made from this new NPC.
			engine->serve_npc_count(0x100, 0x12a);
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_npc1")));
			ASSERT_TRUE(window_shown());
		}
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }
		int  spin(const char* id) {
			 return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(id)));
		}
	};

} // namespace

TEST_F(NpcPresets, GuardFromANewNpcIsSavedAndCountsAsUnsavedUntilThen) {
	open_new_npc();
	EXPECT_FALSE(studio->npc_presets_modified());
	gtk_entry_set_text(GTK_ENTRY(widget("npc_preset_name_entry")), "Guard");
	click("npc_preset_new");
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("npc_preset_name_entry"))), "");
	ASSERT_EQ(rows(), 1);
	// Both start as true so that false below proves row() really looked at the pictures.
	bool face = true, shape = true;
	EXPECT_EQ(row(0, &face, &shape), "Guard");
	EXPECT_FALSE(shape); // shape -1
	EXPECT_FALSE(face);  // face 298: the demo game has no such face
	EXPECT_TRUE(studio->npc_presets_modified());
	EXPECT_TRUE(studio->need_to_save());
	const Npc_preset* guard = presets().find("Guard");
	ASSERT_NE(guard, nullptr);
	// In memory the unset values are kept as the text "-1"; the check after reading the file back
	// shows that they do not survive the save.
	EXPECT_EQ(guard->get("shape"), "-1");
	EXPECT_EQ(guard->get("sched_4"), "-1");
	EXPECT_EQ(guard->get("type_flags"), "32");
	EXPECT_FALSE(guard->has("prop_10"));

	// A write that fails says so and keeps the presets unsaved.
	set_output_stream_factory([](const char*, std::ios_base::openmode) {
		return std::unique_ptr<std::ostream>(new Failing_ostream);
	});
	EXPECT_FALSE(studio->save_npc_presets());
	// Restores normal file output. Without this the save_all() below would still get the failing
	// stream.
	set_output_stream_factory(nullptr);
	EXPECT_EQ(responder->last_question(),
	          "Could not write the NPC presets to '" + presets().get_path() + "'.");
	EXPECT_TRUE(studio->npc_presets_modified());
	// The failed save must not leave an empty or partial file behind.
	EXPECT_FALSE(file_exists(presets().get_path()));

	// Save all asks the engine whether its map changed: it did not.
	engine->reply_always(6, {Fake_engine::frame(6, Bytes(19, 0))});
	ASSERT_TRUE(studio->save_all());
	EXPECT_FALSE(studio->npc_presets_modified());
	const std::string path = get_system_path("<PATCH>") + "/npcs.pre";
	EXPECT_EQ(presets().get_path(), path);
	// The exact size ties the test to the file layout and to the set of values written, so a
	// change to either one shows up here.
	EXPECT_EQ(read_whole_file(path).size(), 117u);
	// Reads from disk into a separate object, so the checks see what was written and not the
	// studio's copy.
	auto back = Npc_preset_file::read_new(path);
	ASSERT_TRUE(back);
	ASSERT_EQ(back->get_presets().size(), 1u);
	// Shape was "-1" in memory but is absent here, while face 298 is kept: a missing key after
	// loading stands for an unset value.
	EXPECT_FALSE(back->get_presets()[0]->has("shape"));
	EXPECT_FALSE(back->get_presets()[0]->has("sched_0"));
	EXPECT_EQ(back->get_presets()[0]->get("face"), "298");

	// Storing under the same name replaces that preset in its place.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("npc_shape")), 400);
	gtk_entry_set_text(GTK_ENTRY(widget("npc_preset_name_entry")), "Guard");
	click("npc_preset_new");
	ASSERT_EQ(rows(), 1);
	EXPECT_EQ(presets().find("Guard")->get("shape"), "400");
	row(0, &face, &shape);
	EXPECT_TRUE(shape);
	// The save-presets command writes it.
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("save_presets1")));
	EXPECT_FALSE(studio->npc_presets_modified());
	EXPECT_EQ(Npc_preset_file::read_new(path)->get_presets()[0]->get("shape"), "400");
}

TEST_F(NpcPresets, ApplyingSetsTheWindowAndGreysUntilTheNextNpc) {
	Npc_preset* p = presets().create("Mage");
	p->set("face", "5");
	p->set("shape", "400");
	// Fills prop_0 to prop_9 with 20 to 29, so the widget npc_prop_09 must show 29. Preset keys
	// have no leading zero, unlike the widget names. prop_10 is left out on purpose, to check that
	// its widget stays editable.
	for (int i = 0; i < 10; i++) {
		p->set("prop_" + std::to_string(i), std::to_string(20 + i));
	}
	p->set("alignment", "2");
	p->set("attack_mode", "3");
	p->set("oflags", "1");
	p->set("type_flags", "32");
	p->set("sched_0", "14");
	Engine_npc npc;
	npc.handle = 9;
	npc.shape  = 300;
	// The NPC brings a schedule that the preset lacks; after applying, slot 3 must read "-----"
	// and only slot 0 has an activity.
	npc.schedules.push_back({3, 7, 5, 5, 0});
	send_npc(npc);
	ASSERT_EQ(rows(), 1);
	bool face = false, shape = false;
	row(0, &face, &shape);
	EXPECT_TRUE(face);
	EXPECT_TRUE(shape);

	// Nothing is selected yet, so this asks for a selection and never reaches the confirmation.
	click("npc_preset_apply");
	EXPECT_EQ(responder->last_question(), "Please select a preset to apply");
	select(0);
	responder->answer_choice(1); // No
	click("npc_preset_apply");
	EXPECT_EQ(responder->last_question(), "Apply this preset to the current NPC?");
	EXPECT_EQ(spin("npc_shape"), 300);

	responder->answer_choice(0);
	// Clears both flags so that whatever is set afterwards comes from applying alone. Creating the
	// preset above would otherwise hide a wrong change to the preset flag.
	studio->npcs_modified = false;
	presets().set_modified(false);
	click("npc_preset_apply");
	EXPECT_EQ(spin("npc_face"), 5);
	EXPECT_EQ(spin("npc_shape"), 400);
	EXPECT_EQ(spin("npc_prop_09"), 29);
	EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("npc_alignment"))), 2);
	EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("npc_attack_mode"))), 3);
	for (const char* id :
	     {"npc_face", "npc_shape", "npc_prop_00", "npc_alignment", "npc_attack_mode"}) {
		EXPECT_FALSE(sensitive(id)) << id;
	}
	// A preset greys only the widgets it holds a value for, and this one has no prop_10.
	EXPECT_TRUE(sensitive("npc_prop_10"));
	// The flag values are bit masks: oflags 1 is bit 0, so of_00 is on, and type_flags 32 is 1 <<
	// 5, so tf_05 is on.
	EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("npc_flag_of_00"))));
	EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("npc_flag_tf_05"))));
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("npc_sched0"))), "Sleep");
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("npc_sched3"))), "-----");
	EXPECT_TRUE(studio->npcs_modified);
	EXPECT_TRUE(editor().is_modified());
	EXPECT_FALSE(studio->npc_presets_modified()); // applying changes no preset
	gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("npc_notebook")), 3);
	pump(100);
	save_screenshot(widget("npc_window"), "npc_window_presets");

	// The next NPC makes them editable again; so does a new NPC.
	Engine_npc next = npc;
	// A different handle makes this another NPC, though the rest of its data is the same.
	next.handle     = 10;
	responder->answer_choice(1); // discard the applied values
	send_npc(next);
	for (const char* id :
	     {"npc_face", "npc_shape", "npc_prop_00", "npc_alignment", "npc_attack_mode"}) {
		EXPECT_TRUE(sensitive(id)) << id;
	}
	select(0);
	responder->answer_choice(0);
	click("npc_preset_apply");
	EXPECT_FALSE(sensitive("npc_shape"));
	// Applying has modified the window again, so opening a new NPC needs the same answer to
	// discard the changes.
	responder->answer_choice(1);
	open_new_npc();
	EXPECT_TRUE(sensitive("npc_shape"));
	EXPECT_TRUE(sensitive("npc_prop_03"));
}

TEST_F(NpcPresets, ButtonsWithoutWhatTheyNeedSaySo) {
	presets().create("Guard");
	// No NPC is opened in this test, so the list is filled by hand; select(0) further down needs
	// the row.
	studio->update_npc_presets_list();
	const struct {
		const char* button;
		const char* message;
	} cases[] = {
	        {"npc_preset_apply", "Please select a preset to apply"},
	        {"npc_preset_clone", "Please select a preset to clone"},
	        {"npc_preset_rename", "Please select a preset to rename"},
	        {"npc_preset_delete", "Please select a preset to delete"},
	        {"npc_preset_export", "Please select a preset to export"},
	        {"npc_preset_new", "Please enter a preset name"},
	};
	// The window is closed during these clicks too, yet the messages are about the selection or
	// the name: those checks come before the one for an open window.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.button);
		click(c.button);
		EXPECT_EQ(responder->last_question(), c.message);
	}
	// The window is not shown.
	gtk_entry_set_text(GTK_ENTRY(widget("npc_preset_name_entry")), "Other");
	click("npc_preset_new");
	EXPECT_EQ(responder->last_question(), "Please open the NPC info window first");
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("npc_preset_name_entry"))), "");
	select(0);
	click("npc_preset_apply");
	EXPECT_EQ(responder->last_question(), "Please open the NPC info window first");
	// The refused "Other" was not stored, although its name was cleared from the entry.
	EXPECT_EQ(presets().get_presets().size(), 1u);
}

TEST_F(NpcPresets, CloneRenameAndDelete) {
	presets().create("Guard")->set("face", "3");
	presets().set_modified(false);
	open_new_npc();
	select(0);
	// Its own name, or Cancel: nothing.
	responder->answer_text("Guard");
	click("npc_preset_clone");
	EXPECT_EQ(responder->last_question(), "Enter name for cloned preset:");
	EXPECT_EQ(responder->asked().back().initial_text, "Guard");
	// The prompt is still the last question, so giving the preset its own name ends without any
	// further message.
	EXPECT_EQ(responder->asked().back().kind, Question_kind::text);
	responder->answer_choice(1);
	click("npc_preset_clone");
	EXPECT_EQ(rows(), 1);
	EXPECT_FALSE(studio->npc_presets_modified());

	responder->answer_text("Captain");
	click("npc_preset_clone");
	ASSERT_EQ(rows(), 2);
	EXPECT_EQ(row(1), "Captain");
	EXPECT_EQ(presets().find("Captain")->get("face"), "3");
	EXPECT_TRUE(studio->npc_presets_modified());

	// Cleared so that the flag tested below is set by the rename and not left over from the clone.
	presets().set_modified(false);
	select(1);
	responder->answer_text("Sergeant");
	click("npc_preset_rename");
	EXPECT_EQ(responder->last_question(), "Enter new name for preset:");
	EXPECT_EQ(row(1), "Sergeant");
	EXPECT_TRUE(studio->npc_presets_modified());

	select(0);
	responder->answer_choice(1); // No
	click("npc_preset_delete");
	EXPECT_EQ(responder->last_question(), "Are you sure you want to delete preset 'Guard'?");
	EXPECT_EQ(rows(), 2);
	select(0);
	responder->answer_choice(0);
	click("npc_preset_delete");
	ASSERT_EQ(rows(), 1);
	EXPECT_EQ(row(0), "Sergeant");
}

TEST_F(NpcPresets, ExportAndImportThroughFiles) {
	Temp_dir    out;
	Npc_preset* game_copy = presets().create("Guard imported");
	game_copy->set("face", "1");
	// The exported "Guard" has no prop_1, so this value must be gone after the import; merging the
	// two presets would keep it.
	game_copy->set("prop_1", "99");
	presets().create("Guard")->set("face", "7");
	presets().set_modified(false);
	open_new_npc();

	// Export "Guard" alone.
	select(1);
	const std::string exported = out.file("guard.pre");
	responder->answer_path(exported);
	click("npc_preset_export");
	// Export asks twice, first the file chooser and then the result message, so the chooser is the
	// second from the end.
	const Question& q = responder->asked()[responder->asked().size() - 2];
	EXPECT_EQ(q.text, "Export NPC Preset to File");
	EXPECT_EQ(q.kind, Question_kind::save_file);
	EXPECT_EQ(q.filter_name, "NPC Preset files (*.pre)");
	EXPECT_EQ(q.filter_pattern, "*.pre");
	EXPECT_EQ(q.start_folder, get_system_path("<PATCH>"));
	EXPECT_EQ(responder->last_question(), "NPC preset exported successfully");
	EXPECT_FALSE(studio->npc_presets_modified());
	auto file = Npc_preset_file::read_new(exported);
	ASSERT_TRUE(file);
	ASSERT_EQ(file->get_presets().size(), 1u);
	EXPECT_EQ(file->get_presets()[0]->get_name(), "Guard");
	// The folder does not exist, so the write fails. The row is still selected from before,
	// otherwise the click would ask for a selection.
	responder->answer_path(out.file("missing/guard.pre"));
	click("npc_preset_export");
	EXPECT_EQ(responder->last_question(), "Failed to export NPC preset");

	// Importing it replaces "Guard imported" instead of adding another.
	responder->answer_path(exported);
	click("npc_preset_import");
	EXPECT_EQ(responder->last_question(), "NPC presets imported successfully");
	EXPECT_EQ(responder->asked()[responder->asked().size() - 2].text, "Import NPC Presets File");
	ASSERT_EQ(presets().get_presets().size(), 2u);
	// Import adds " imported" to the name in the file, so "Guard" lands on the existing "Guard
	// imported". Comparing all the data shows a full replacement.
	EXPECT_EQ(presets().find("Guard imported")->get_data(), file->get_presets()[0]->get_data());
	EXPECT_EQ(rows(), 2);
	EXPECT_TRUE(studio->npc_presets_modified());

	// Other files are refused; a cancelled chooser does nothing.
	write_whole_file(out.file("shape.pre"), std::string("ZorelStudio shape presets") + '\0' +
	                                                std::string("\x01\0\0\0\0\0", 6));
	responder->answer_path(out.file("shape.pre"));
	click("npc_preset_import");
	EXPECT_EQ(responder->last_question(), "This is not an NPC preset. Import aborted.");
	const std::size_t asked = responder->asked().size();
	click("npc_preset_import"); // the default answer cancels
	// Exactly one more question means that only the chooser appeared, with no message after the
	// cancel.
	EXPECT_EQ(responder->asked().size(), asked + 1);
	EXPECT_EQ(presets().get_presets().size(), 2u);
}

TEST_F(NpcPresets, OpeningAGameReadsItsPresetsAndADamagedFileGivesNone) {
	const std::string path = get_system_path("<PATCH>") + "/npcs.pre";
	{
		Npc_preset_file file(path);
		file.create("Guard")->set("shape", "400");
		ASSERT_TRUE(file.write());
	}
	studio->set_game("testgame", "");
	ASSERT_NE(studio->get_npc_presets(), nullptr);
	ASSERT_EQ(presets().get_presets().size(), 1u);
	EXPECT_EQ(presets().find("Guard")->get("shape"), "400");
	// Loading must not count as a change, or every opened game would ask to be saved.
	EXPECT_FALSE(studio->npc_presets_modified());

	// The heading is right but the data stops two bytes later. The length 2 is given because a
	// string built from the literal alone would end at its zero byte.
	write_whole_file(path,
	                 std::string("ZorelStudio NPC presets") + '\0' + std::string("\x02\0", 2));
	studio->set_game("testgame", "");
	ASSERT_NE(studio->get_npc_presets(), nullptr);
	EXPECT_TRUE(presets().get_presets().empty());
	// The damaged file gives an empty set that still knows its path, which lets the save below
	// write to the same place.
	EXPECT_EQ(presets().get_path(), path);
	// A later save replaces the damaged file.
	presets().create("New");
	ASSERT_TRUE(studio->save_npc_presets());
	EXPECT_EQ(Npc_preset_file::read_new(path)->get_presets().size(), 1u);
}
