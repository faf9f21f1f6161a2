// Shape presets in the editor on a copy of the demo game: the file read at
// game opening, saving, the list of the shape-information window and every
// button, with the questions answered through the responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/utils.h"
#include "mapedit/handlers.h"
#include "mapedit/presetfile.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/demostudio.h"

namespace {
	// The expected file for one preset "Tree" with number 500, 42 bytes in all: title and NUL
	// (26), version (2), preset count (4), name length (2), name (4) and the number as f4 01 00
	// 00, which is 244 + 256. The pieces with NULs are given explicit lengths, as a plain literal
	// would end at the first one.
	const std::string tree_file = std::string("ZorelStudio shape presets") + '\0' +
	                              std::string("\x01\x00", 2) + std::string("\x01\x00\x00\x00", 4) +
	                              std::string("\x04\x00Tree\xf4\x01\x00\x00", 10);

	class ShapePresets : public Demo_shapes_test {
	protected:
		// Asks the studio on every call, so it also gives the right object after set_game() has
		// loaded a game again.
		Shape_preset_file& presets() { return *studio->get_shape_presets(); }
		// The window opened on a shape as the shape browser opens it.
		void show_window(int shape, Shape_info* info) {
			studio->open_shape_window(shape, 0, studio->get_shapes_file(),
			                          studio->get_shape_name(shape), info);
			// A failed assertion leaves only this helper; the calling test goes on.
			ASSERT_TRUE(gtk_widget_get_visible(widget("shape_window")));
		}
		// Selects by row position, counted from 0 in list order. The list must already be filled,
		// and the path stays ours to free after the selection has used it.
		void select(int row) {
			GtkTreeSelection* sel =
			        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("presets_list")));
			GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
			gtk_tree_selection_select_path(sel, path);
			gtk_tree_path_free(path);
		}
		struct Row {
			std::string name, number;
			int         width = 0, height = 0; // the picture's; 0 without one
		};
		// Reads the list as displayed, through its model, so tests can compare it with the presets
		// behind it. Column 0 is the name, 1 the picture and 2 the number.
		std::vector<Row> rows() {
			GtkTreeModel*    model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget("presets_list")));
			std::vector<Row> out;
			GtkTreeIter      iter;
			for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
			     ok      = gtk_tree_model_iter_next(model, &iter)) {
				gchar*     name = nullptr;
				gchar*     num  = nullptr;
				GdkPixbuf* pic  = nullptr;
				// GTK returns copies of the strings and a new reference to the picture, which is
				// why all three are released below. Any of them may be null.
				gtk_tree_model_get(model, &iter, 0, &name, 1, &pic, 2, &num, -1);
				Row r{name ? name : "", num ? num : ""};
				if (pic) {
					r.width  = gdk_pixbuf_get_width(pic);
					r.height = gdk_pixbuf_get_height(pic);
					g_object_unref(pic);
				}
				g_free(name);
				g_free(num);
				out.push_back(r);
			}
			return out;
		}
		// The signal is handled before this returns, so any answer the handler will ask for must
		// be given to the responder beforehand.
		void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
		// Puts the given bytes in place as the presets file and opens the game again, since the
		// file is read at opening.
		void reopen_with_file(const std::string& bytes) {
			make_directory(home.file("testgame/patch").c_str(), 0755, true);
			write_whole_file(patch_file("shapes.vga.pre"), bytes);
			studio->set_game("testgame", "");
		}
	};
} // namespace

TEST_F(ShapePresets, OpeningReadsTheGamesFileOrStartsAnEmptyOne) {
	ASSERT_NE(studio->get_shape_presets(), nullptr);
	EXPECT_TRUE(presets().get_presets().empty());
	EXPECT_EQ(presets().get_path(), get_system_path("<PATCH>") + "/shapes.vga.pre");
	EXPECT_FALSE(studio->shape_presets_modified());

	// copy_file throws if the target exists, so this relies on the first opening not having
	// created a presets file.
	std::filesystem::copy_file(std::string(ZOREL_DEMO_GAME) + "/patch/shapes.vga.pre",
	                           patch_file("shapes.vga.pre"));
	studio->set_game("testgame", "");
	ASSERT_EQ(presets().get_presets().size(), 4u);
	EXPECT_EQ(presets().get_presets()[0]->get("shape_number"), "300");
	// The fourth preset has no number, which is a valid state and not a reading error.
	EXPECT_FALSE(presets().get_presets()[3]->has("shape_number"));
	// Reading presets must not count as a change.
	EXPECT_FALSE(studio->need_to_save());

	// A file of another version gives an empty list, and the next save of
	// changed presets replaces it.
	reopen_with_file(std::string("ZorelStudio shape presets") + '\0' + std::string("\x02\x00", 2) +
	                 std::string(4, '\0'));
	EXPECT_TRUE(presets().get_presets().empty());
	presets().create("Tree")->set("shape_number", "500");
	EXPECT_TRUE(studio->need_to_save());
	// The menu handler is called directly and needs neither of its arguments.
	on_save_presets1_activate(nullptr, nullptr);
	EXPECT_FALSE(studio->shape_presets_modified());
	EXPECT_EQ(read_whole_file(patch_file("shapes.vga.pre")), tree_file);
}

TEST_F(ShapePresets, SaveAllWritesChangedPresetsAndAFailureStaysUnsaved) {
	presets().create("Tree")->set("shape_number", "500");
	// A folder where the file should be: the write fails.
	make_directory(patch_file("shapes.vga.pre").c_str(), 0755, true);
	EXPECT_FALSE(studio->save_all());
	ASSERT_FALSE(responder->asked().empty());
	EXPECT_EQ(responder->asked()[0].text,
	          "Couldn't write the shape presets to '" + patch_file("shapes.vga.pre") + "'.");
	// Under it, the file layer's own reason.
	EXPECT_FALSE(responder->asked()[0].detail.empty());
	// The failed save leaves the flag set, so the same presets are written by the next save_all()
	// once the folder is gone.
	EXPECT_TRUE(studio->shape_presets_modified());
	EXPECT_TRUE(studio->need_to_save());
	std::filesystem::remove(patch_file("shapes.vga.pre"));
	EXPECT_TRUE(studio->save_all());
	EXPECT_FALSE(studio->shape_presets_modified());
	EXPECT_EQ(read_whole_file(patch_file("shapes.vga.pre")), tree_file);
	// Unchanged presets are not written again.
	std::filesystem::remove(patch_file("shapes.vga.pre"));
	EXPECT_TRUE(studio->save_all());
	EXPECT_FALSE(file_exists(patch_file("shapes.vga.pre")));
}

TEST_F(ShapePresets, NewStoresTheWindowsShapeUnderTheName) {
	// The name is checked before the window: with no name the first question appears although the
	// window is closed as well.
	studio->set_entry("preset_name_entry", "");
	click("preset_new");
	EXPECT_EQ(responder->last_question(), "Please enter a preset name");
	studio->set_entry("preset_name_entry", "Tree");
	click("preset_new");
	EXPECT_EQ(responder->last_question(), "Please open the shape info window first");
	// The entry is cleared even when the preset is refused for want of an open window.
	EXPECT_STREQ(studio->get_text_entry("preset_name_entry"), "");
	EXPECT_TRUE(presets().get_presets().empty());

	Shape_info info;
	show_window(500, &info);
	studio->set_entry("preset_name_entry", "Tree");
	click("preset_new");
	studio->set_entry("preset_name_entry", "Rock");
	click("preset_new");
	ASSERT_EQ(presets().get_presets().size(), 2u);
	EXPECT_STREQ(studio->get_text_entry("preset_name_entry"), "");
	ASSERT_TRUE(studio->save_shape_presets());
	// Bytes 0 to 27 are title, NUL and version, the same for any list; the four after them are the
	// count, now 2.
	EXPECT_EQ(read_whole_file(patch_file("shapes.vga.pre")).substr(0, 32),
	          tree_file.substr(0, 28) + std::string("\x02\x00\x00\x00", 4));

	// The same name again: the number replaced, the place kept.
	studio->set_spin("shinfo_shape", 300, false);
	studio->set_entry("preset_name_entry", "Tree");
	click("preset_new");
	ASSERT_EQ(presets().get_presets().size(), 2u);
	EXPECT_EQ(presets().get_presets()[0]->get_name(), "Tree");
	EXPECT_EQ(presets().get_presets()[0]->get("shape_number"), "300");
	// The row's picture is frame 0 at half size.
	const Gobject_ptr<GdkPixbuf> full = studio->get_shape_pixbuf(shapes, 300, 0, true, false);
	ASSERT_NE(full, nullptr);
	const std::vector<Row> shown = rows();
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].name, "Tree");
	EXPECT_EQ(shown[0].number, "300");
	EXPECT_EQ(shown[0].width, std::max(1, gdk_pixbuf_get_width(full.get()) / 2));
	EXPECT_EQ(shown[0].height, std::max(1, gdk_pixbuf_get_height(full.get()) / 2));

	// A negative number keeps the emptied preset.
	studio->set_spin("shinfo_shape", -1, false);
	studio->set_entry("preset_name_entry", "Rock");
	click("preset_new");
	EXPECT_EQ(responder->last_question(), "Invalid shape number");
	EXPECT_FALSE(presets().find("Rock")->has("shape_number"));
	studio->fill_presets_list();
	EXPECT_EQ(rows()[1].number, "");
	EXPECT_EQ(rows()[1].width, 0);
}

TEST_F(ShapePresets, ApplyCopiesTheTemplateAndKeepsTheOldestBackup) {
	// The three weights 11, 22 and 33 tell which information a shape holds after each copy. Only
	// 701 has armor, to show that parts are copied and removed as well as plain values.
	Shape_info& target = shapes->create_info(700);
	target.weight      = 11;
	Shape_info& first  = shapes->create_info(701);
	first.weight       = 22;
	first.armor        = std::make_unique<Armor_info>();
	Shape_info& second = shapes->create_info(702);
	second.weight      = 33;
	presets().create("First")->set("shape_number", "701");
	presets().create("Second")->set("shape_number", "702");
	presets().create("Self")->set("shape_number", "700");
	presets().create("Empty");

	// The selection is checked first, so this message comes although no window is open either.
	click("preset_apply");
	EXPECT_EQ(responder->last_question(), "Please select a preset to apply");
	// The presets were made directly and not through the buttons, so the list has to be filled by
	// hand.
	studio->fill_presets_list();
	select(0);
	click("preset_apply");
	EXPECT_EQ(responder->last_question(), "Please open the shape info window first");
	show_window(700, &target);
	select(0);
	click("preset_apply"); // answered neither Yes nor No
	EXPECT_EQ(responder->last_question(), "Apply this preset to the current shape?");
	EXPECT_EQ(target.weight, 11);
	// A backup is made only when a copy really happens, not when the question is put.
	EXPECT_FALSE(studio->shape_info_backup);

	// Asked, answered Yes: the information is copied, the window modified.
	responder->answer_choice(0);
	select(0);
	click("preset_apply");
	EXPECT_EQ(responder->last_question(), "Apply this preset to the current shape?");
	EXPECT_EQ(responder->asked().back().buttons, (std::vector<std::string>{"Yes", "No"}));
	EXPECT_EQ(target.weight, 22);
	EXPECT_TRUE(target.armor);
	EXPECT_TRUE(studio->shape_info_modified);
	EXPECT_TRUE(studio->shape_window_modified);
	ASSERT_TRUE(studio->shape_info_backup);
	// The backup is taken before the copy, so it still has the 11 that the copy overwrote.
	EXPECT_EQ(studio->shape_info_backup->weight, 11);
	// The pages show the copied information.
	EXPECT_TRUE(studio->get_toggle("shinfo_armor_check"));

	// A second copy keeps the backup from before the first.
	responder->answer_choice(0);
	select(1);
	click("preset_apply");
	EXPECT_EQ(target.weight, 33);
	// The copy replaces the whole information and does not merge: the armor from the first preset
	// is gone because 702 has none.
	EXPECT_FALSE(target.armor);
	EXPECT_EQ(studio->shape_info_backup->weight, 11);

	// The edited shape itself, or a preset without a number: nothing asked.
	const std::size_t asked = responder->asked().size();
	select(2);
	click("preset_apply");
	select(3);
	click("preset_apply");
	EXPECT_EQ(responder->asked().size(), asked);

	// From a shape without information: the default information.
	studio->set_spin("preset_apply_shape_spin", 1999);
	responder->answer_choice(0);
	click("preset_apply_from_shape");
	EXPECT_EQ(responder->last_question(),
	          "Apply shape #1999 properties to the current shape #700?");
	EXPECT_EQ(target.weight, shapes->info_for_shape(1999).weight);
	// Both calls give the same shared default object, which proves that reading from 1999 did not
	// create an entry for it.
	EXPECT_EQ(&shapes->info_for_shape(1999), &shapes->info_for_shape(1998)) << "no entry made";
	// "No" changes nothing.
	target.weight = 44;
	responder->answer_choice(1);
	studio->set_spin("preset_apply_shape_spin", 701);
	click("preset_apply_from_shape");
	EXPECT_EQ(target.weight, 44);
}

TEST_F(ShapePresets, RowActivationShowsTheTemplateNumberOnly) {
	Shape_info& target = shapes->create_info(700);
	target.weight      = 11;
	presets().create("Tree")->set("shape_number", "300");
	// Creating the preset set the flag; it is cleared so that the last check sees only what the
	// activation does.
	presets().set_modified(false);
	show_window(700, &target);
	select(0);
	// All arguments are null, so the handler works from the selected row, which is why select()
	// comes first.
	on_presets_list_row_activated(nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(studio->get_spin("shinfo_shape"), 300);
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("shinfo_shape")));
	EXPECT_EQ(target.weight, 11);
	EXPECT_FALSE(studio->shape_presets_modified());
}

TEST_F(ShapePresets, CloneRenameAndDelete) {
	presets().create("Tree")->set("shape_number", "300");
	presets().create("Rock")->set("shape_number", "301");
	Shape_info info;
	show_window(500, &info);
	presets().set_modified(false);

	// One dialog round each. The steps build on one another, so the names listed are the state
	// after all steps so far. Cancel, an empty new name and cloning under the preset's own name
	// leave the list alone, while a clone may take the name of another preset, giving two called
	// "Rock".
	struct Step {
		const char*              button;
		std::string              answer; // typed name; "-" for Cancel
		std::string              question;
		std::vector<std::string> names;
	};
	const Step steps[] = {
	        {"preset_clone", "-", "Enter name for cloned preset:", {"Tree", "Rock"}},
	        {"preset_clone", "Tree", "Enter name for cloned preset:", {"Tree", "Rock"}},
	        {"preset_clone", "Rock", "Enter name for cloned preset:", {"Tree", "Rock", "Rock"}},
	        {"preset_rename", "", "Enter new name for preset:", {"Tree", "Rock", "Rock"}},
	        {"preset_rename", "Oak", "Enter new name for preset:", {"Oak", "Rock", "Rock"}},
	};
	for (const Step& s : steps) {
		SCOPED_TRACE(std::string(s.button) + " " + s.answer);
		select(0);
		if (s.answer == "-") {
			responder->answer_choice(-1);
		} else {
			responder->answer_text(s.answer);
		}
		click(s.button);
		EXPECT_EQ(responder->asked().back().text, s.question);
		EXPECT_EQ(responder->asked().back().kind, Question_kind::text);
		// Row 0 is still "Tree" whenever a question is put; only the last step renames it, after
		// its question was recorded.
		EXPECT_EQ(responder->asked().back().initial_text, "Tree");
		std::vector<std::string> names;
		for (const auto& p : presets().get_presets()) {
			names.push_back(p->get_name());
		}
		EXPECT_EQ(names, s.names);
	}
	// The clone took 300 from "Tree" and not 301 from the preset whose name it shares.
	EXPECT_EQ(presets().get_presets()[2]->get("shape_number"), "300") << "the clone's data";
	EXPECT_TRUE(studio->shape_presets_modified());
	EXPECT_EQ(rows().size(), 3u);

	// Index 1 is "No", so the first attempt must leave all three presets.
	responder->answer_choice(1);
	select(1);
	click("preset_delete");
	EXPECT_EQ(responder->last_question(), "Are you sure you want to delete preset 'Rock'?");
	EXPECT_EQ(presets().get_presets().size(), 3u);
	responder->answer_choice(0);
	select(1);
	click("preset_delete");
	ASSERT_EQ(presets().get_presets().size(), 2u);
	EXPECT_EQ(presets().get_presets()[1]->get_name(), "Rock");
	// Both candidates were called "Rock", so only the number shows which one went: 301 was deleted
	// and the clone with 300 moved up to its place.
	EXPECT_EQ(presets().get_presets()[1]->get("shape_number"), "300");

	gtk_tree_selection_unselect_all(
	        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("presets_list"))));
	// With nothing selected each button stops at its own message, before any dialog for a name or
	// a file.
	for (const auto& [button, message] :
	     {std::pair{"preset_clone", "Please select a preset to clone"},
	      std::pair{"preset_rename", "Please select a preset to rename"},
	      std::pair{"preset_delete", "Please select a preset to delete"},
	      std::pair{"preset_export", "Please select a preset to export"}}) {
		click(button);
		EXPECT_EQ(responder->last_question(), message);
	}
}

TEST_F(ShapePresets, ExportAndImport) {
	presets().create("Tree")->set("shape_number", "500");
	// Saved first so that the flag is clear and the game's file has known bytes, against which
	// export is checked.
	ASSERT_TRUE(studio->save_shape_presets());
	const std::string game_file = read_whole_file(patch_file("shapes.vga.pre"));
	Shape_info        info;
	show_window(700, &info);

	// Export: the chosen file holds the one preset; the game's file and
	// flags stay.
	const std::string exported = home.file("tree.pre");
	select(0);
	responder->answer_path(exported);
	click("preset_export");
	// The success message is the last entry, so the file chooser is the one before it. The
	// reference points into the responder's list and is read before another click can add to that
	// list.
	const Question& save = responder->asked()[responder->asked().size() - 2];
	EXPECT_EQ(save.kind, Question_kind::save_file);
	EXPECT_EQ(save.text, "Export Preset to File");
	EXPECT_EQ(save.filter_name, "Preset files (*.pre)");
	EXPECT_EQ(save.filter_pattern, "*.pre");
	EXPECT_EQ(save.start_folder, get_system_path("<PATCH>"));
	EXPECT_EQ(responder->last_question(), "Preset exported successfully");
	// A single exported preset uses the same layout as the game's own file.
	EXPECT_EQ(read_whole_file(exported), tree_file);
	EXPECT_EQ(read_whole_file(patch_file("shapes.vga.pre")), game_file);
	EXPECT_FALSE(studio->shape_presets_modified());
	// A file that cannot be written.
	select(0);
	responder->answer_path(home.file("no/such/folder/x.pre"));
	click("preset_export");
	EXPECT_EQ(responder->last_question(), "Failed to export preset");

	// Import twice: one "Tree imported", with the file's data.
	for (int i = 0; i < 2; i++) {
		responder->answer_path(exported);
		click("preset_import");
		EXPECT_EQ(responder->last_question(), "Presets imported successfully");
	}
	EXPECT_EQ(responder->asked()[responder->asked().size() - 2].text, "Import Presets File");
	ASSERT_EQ(presets().get_presets().size(), 2u);
	EXPECT_EQ(presets().get_presets()[1]->get_name(), "Tree imported");
	EXPECT_EQ(presets().get_presets()[1]->get("shape_number"), "500");
	EXPECT_TRUE(studio->shape_presets_modified());
	EXPECT_EQ(rows().size(), 2u);

	// Not a presets file.
	write_whole_file(home.file("bad.pre"), std::string("ZorelStudio shape presetsX") + '\0');
	responder->answer_path(home.file("bad.pre"));
	click("preset_import");
	EXPECT_EQ(responder->last_question(), "This is not a Shape preset. Import aborted.");
	EXPECT_EQ(responder->asked().back().detail,
	          "File " + home.file("bad.pre") + " is not of type presets");
	EXPECT_EQ(presets().get_presets().size(), 2u);
	// Cancelled: nothing asked after the chooser.
	const std::size_t asked = responder->asked().size();
	// No path was prepared for this click, so the chooser counts as cancelled and is the only
	// question added.
	click("preset_import");
	EXPECT_EQ(responder->asked().size(), asked + 1);
}

TEST_F(ShapePresets, CancelAfterTwoCopiesRestoresTheInformationFromBeforeTheFirst) {
	shapes->create_info(700).weight = 11;
	shapes->create_info(701).weight = 22;
	shapes->create_info(702).weight = 33;
	presets().create("First")->set("shape_number", "701");
	presets().create("Second")->set("shape_number", "702");
	// create_info() on a shape that already has an entry returns that entry, so the weight of 11
	// is still in it.
	show_window(700, &shapes->create_info(700));
	// Two copies are needed: with only one, a backup renewed at every copy would pass as well.
	// Here such a backup would hold 22 in place of 11.
	for (int row : {0, 1}) {
		responder->answer_choice(0);
		select(row);
		click("preset_apply");
	}
	EXPECT_EQ(shapes->info_for_shape(700).weight, 33);
	responder->answer_choice(1); // discard the changes
	click("shinfo_cancel");
	EXPECT_FALSE(gtk_widget_get_visible(widget("shape_window")));
	EXPECT_EQ(shapes->info_for_shape(700).weight, 11);
	// The backup is used up by the restore; left in place, it could be put back over later edits.
	EXPECT_FALSE(studio->shape_info_backup);
}

TEST_F(ShapePresets, ApplyAfterRowActivationWritesTheShapeTheWindowWasOpenedFor) {
	shapes->create_info(700).weight = 11;
	shapes->create_info(300).weight = 5;
	presets().create("Tree")->set("shape_number", "300");
	show_window(700, &shapes->create_info(700));
	select(0);
	on_presets_list_row_activated(nullptr, nullptr, nullptr, nullptr);
	// The window now shows 300 though it was opened for 700. Apply must go by the shape from the
	// opening, or the weight of 77 would land in the template.
	ASSERT_EQ(studio->get_spin("shinfo_shape"), 300);
	studio->set_spin("shinfo_weight", 77);
	click("shinfo_apply");
	EXPECT_EQ(shapes->info_for_shape(700).weight, 77);
	EXPECT_EQ(shapes->info_for_shape(300).weight, 5);
}

TEST_F(ShapePresets, OpeningAnotherShapeRestoresTheBackupIntoItsOwnShape) {
	shapes->create_info(700).weight = 11;
	shapes->create_info(701).weight = 22;
	shapes->create_info(702).weight = 33;
	presets().create("First")->set("shape_number", "701");
	show_window(700, &shapes->create_info(700));
	responder->answer_choice(0);
	select(0);
	click("preset_apply");
	ASSERT_EQ(shapes->info_for_shape(700).weight, 22);
	// Prepared before the window is opened again, because opening another shape over unsaved
	// changes is what asks the question.
	responder->answer_choice(1); // discard
	show_window(702, &shapes->create_info(702));
	// The backup belongs to 700 and has to go back there, although the window is already moving to
	// 702, whose weight must stay 33.
	EXPECT_EQ(shapes->info_for_shape(700).weight, 11);
	EXPECT_EQ(shapes->info_for_shape(702).weight, 33);
	EXPECT_FALSE(studio->shape_info_backup);
}

TEST_F(ShapePresets, Screenshot) {
	std::filesystem::copy_file(std::string(ZOREL_DEMO_GAME) + "/patch/shapes.vga.pre",
	                           patch_file("shapes.vga.pre"));
	studio->set_game("testgame", "");
	// Opening the game again loaded the shapes file anew, so it is fetched from the studio here
	// and the pointer from before is not used.
	auto* reopened = dynamic_cast<Shapes_vga_file*>(studio->get_shapes_file()->get_vga_file());
	ASSERT_NE(reopened, nullptr);
	Shape_info& edited = reopened->create_info(300);
	show_window(300, &edited);
	studio->fill_shape_info(&edited, widget("shinfo_notebook"), 300, 0);
	gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("shinfo_notebook")), 1);
	// Gives GTK time to lay out and draw the window; the picture and the sizes measured below
	// depend on it.
	pump(200);
	save_screenshot(widget("shape_window"), "shape_window_presets");
	// The list has room for six presets.
	GtkTreeView* list  = GTK_TREE_VIEW(widget("presets_list"));
	GtkTreePath* first = gtk_tree_path_new_first();
	GdkRectangle row, visible;
	// Without a column only the vertical position and the height are filled in, and the height is
	// all that is needed.
	gtk_tree_view_get_background_area(list, first, nullptr, &row);
	gtk_tree_path_free(first);
	gtk_tree_view_get_visible_rect(list, &visible);
	// A height of 0 would make the next comparison true for a list of any size.
	ASSERT_GT(row.height, 0);
	EXPECT_GE(visible.height, 6 * row.height);
}
