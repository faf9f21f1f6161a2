// The monster equipment window on a copy of the demo game: which records
// open, rows refreshed from the stored record, Apply keeping what the user
// did not touch, New up to 255 records and the equip.dat that save-all
// writes, Cancel, and the previews across a game change.
#include "mapedit/equipedit.h"

#include <gtest/gtest.h>

#include "files/utils.h"
#include "mapedit/codepage.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"
#include "shapes/shapeinf/monstinf.h"
#include "tests/mapedit/demostudio.h"

namespace {
	class EquipEditor : public Demo_studio_test {
	protected:
		void SetUp() override {
			Demo_studio_test::SetUp();
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			ASSERT_GE(Monster_info::get_equip_cnt(), 2) << "the demo game has equipment";
		}
		Equip_editor*  ed() { return studio->get_equip_editor(); }
		GtkSpinButton* spin(int row, int column) {
			return GTK_SPIN_BUTTON(ed()->row_widget(row, column));
		}
		int value(int row, int column) {
			return gtk_spin_button_get_value_as_int(spin(row, column));
		}
		void set(int row, int column, int v) { gtk_spin_button_set_value(spin(row, column), v); }
		bool shown() { return ed() && gtk_widget_get_visible(ed()->get_window()); }
	};
} // namespace

TEST_F(EquipEditor, OnlyRecordsOfTheListOpen) {
	studio->open_equip_window(0);
	studio->open_equip_window(Monster_info::get_equip_cnt() + 1);
	EXPECT_FALSE(shown());
	studio->open_equip_window(2);
	ASSERT_TRUE(shown());
	studio->open_equip_window(0);
	EXPECT_EQ(studio->get_spin("equip_recnum"), 2);
	EXPECT_TRUE(ed()->has_previews());
	pump(100);
	save_screenshot(ed()->get_window(), "equip_window");
}

TEST_F(EquipEditor, RowsShowTheStoredRecordEvenWhenTheNumberStays) {
	Equip_record& rec = Monster_info::equip_list()[0];
	rec.elements[0]   = {400, 35, 7};
	rec.elements[9]   = {0, 0, 0};
	studio->open_equip_window(1);
	EXPECT_EQ(value(0, 0), 400);
	EXPECT_EQ(value(0, 2), 35);
	EXPECT_EQ(value(0, 3), 7);
	// Names in UTF-8; an empty item has none, though shape 0 is named.
	const char* name = studio->get_shape_name(400);
	ASSERT_NE(name, nullptr);
	ASSERT_NE(studio->get_shape_name(0), nullptr);
	EXPECT_EQ(gtk_label_get_text(GTK_LABEL(ed()->row_widget(0, 1))),
	          codepage_to_utf8(name, studio->get_codepage().c_str()));
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ed()->row_widget(9, 1))), "");

	// Typed but not applied: opening record 1 again shows the stored one.
	set(0, 0, 401);
	set(0, 3, 9);
	studio->open_equip_window(1);
	EXPECT_EQ(value(0, 0), 400);
	EXPECT_EQ(value(0, 3), 7);
	// So does switching records and back.
	set(0, 2, 99);
	studio->set_spin("equip_recnum", 2);
	studio->set_spin("equip_recnum", 1);
	EXPECT_EQ(value(0, 2), 35);
}

TEST_F(EquipEditor, ApplyWritesEveryRowAndKeepsValuesTheUserLeft) {
	Equip_record& rec = Monster_info::equip_list()[0];
	rec.elements[0]   = {3000, 200, 150}; // beyond what the spins hold
	rec.elements[1]   = {500, 10, 1};
	rec.elements[2]   = {0, 0, 0};
	studio->open_equip_window(1);
	EXPECT_EQ(value(0, 0), 2047);
	EXPECT_EQ(value(0, 3), 100);
	set(1, 3, 4);
	set(2, 2, 50);
	studio->shape_info_modified = studio->shape_data_modified = false;
	gtk_button_clicked(GTK_BUTTON(widget("equip_apply")));

	const Equip_record& after = Monster_info::equip_list()[0];
	EXPECT_EQ(after.elements[0].shape, 3000);
	EXPECT_EQ(after.elements[0].probability, 200);
	EXPECT_EQ(after.elements[0].quantity, 150);
	EXPECT_EQ(after.elements[1].quantity, 4);
	EXPECT_EQ(after.elements[1].shape, 500);
	EXPECT_EQ(after.elements[2].probability, 50);
	EXPECT_EQ(after.elements[2].shape, 0);
	EXPECT_TRUE(studio->shape_info_modified);
	EXPECT_TRUE(studio->shape_data_modified);

	// A value the user changes is taken as the spin holds it, even the
	// limit it was shown at.
	set(0, 3, 99);
	set(0, 3, 100);
	gtk_button_clicked(GTK_BUTTON(widget("equip_okay")));
	EXPECT_EQ(Monster_info::equip_list()[0].elements[0].quantity, 100);
	EXPECT_EQ(Monster_info::equip_list()[0].elements[0].shape, 3000);
	EXPECT_FALSE(shown());
}

TEST_F(EquipEditor, CancelLeavesRecordAndFlags) {
	const Equip_record before = Monster_info::equip_list()[1];
	studio->open_equip_window(2);
	set(0, 0, 777);
	set(5, 2, 3);
	studio->shape_info_modified = studio->shape_data_modified = false;
	gtk_button_clicked(GTK_BUTTON(widget("equip_cancel")));
	EXPECT_FALSE(shown());
	const Equip_record& after = Monster_info::equip_list()[1];
	for (int i = 0; i < Equip_record::num_elements; i++) {
		EXPECT_EQ(after.elements[i].shape, before.elements[i].shape);
		EXPECT_EQ(after.elements[i].probability, before.elements[i].probability);
		EXPECT_EQ(after.elements[i].quantity, before.elements[i].quantity);
	}
	EXPECT_FALSE(studio->shape_info_modified);
	EXPECT_FALSE(studio->shape_data_modified);
	// The close box hides the window too.
	studio->open_equip_window(2);
	EXPECT_TRUE(on_equip_window_delete_event(ed()->get_window(), nullptr, nullptr));
	EXPECT_FALSE(shown());
}

TEST_F(EquipEditor, NewStopsAtRecord255AndSaveAllWritesThemAll) {
	while (Monster_info::get_equip_cnt() < 254) {
		Monster_info::add_equip(Equip_record{});
	}
	studio->open_equip_window(254);
	set(0, 0, 401); // replaced by the new record without being applied
	ASSERT_TRUE(gtk_widget_get_sensitive(widget("equip_new")));
	studio->shape_info_modified = studio->shape_data_modified = false;
	gtk_button_clicked(GTK_BUTTON(widget("equip_new")));
	EXPECT_EQ(Monster_info::get_equip_cnt(), 255);
	EXPECT_EQ(studio->get_spin("equip_recnum"), 255);
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("equip_new")));
	EXPECT_TRUE(studio->shape_info_modified);
	EXPECT_TRUE(studio->shape_data_modified);
	EXPECT_EQ(Monster_info::equip_list()[253].elements[0].shape, 0);
	for (int i = 0; i < Equip_record::num_elements; i++) {
		EXPECT_EQ(value(i, 0), 0);
		EXPECT_EQ(value(i, 2), 0);
		EXPECT_EQ(value(i, 3), 0);
	}
	on_equip_new_clicked(nullptr, nullptr); // the handler refuses a 256th
	EXPECT_EQ(Monster_info::get_equip_cnt(), 255);

	set(3, 0, 150);
	set(3, 2, 100);
	set(3, 3, 2);
	gtk_button_clicked(GTK_BUTTON(widget("equip_apply")));
	ASSERT_TRUE(studio->save_all());
	const std::string data = read_whole_file(patch_file("equip.dat"));
	ASSERT_EQ(data.size(), 3u + 255u * 60u);
	EXPECT_EQ(static_cast<unsigned char>(data[0]), 255);
	EXPECT_EQ(static_cast<unsigned char>(data[1]), 255);
	EXPECT_EQ(static_cast<unsigned char>(data[2]), 0);
	const std::size_t item = 3 + 254 * 60 + 3 * 6;
	EXPECT_EQ(data.substr(item, 6), std::string("\x96\x00\x64\x02\x00\x00", 6));
}

TEST_F(EquipEditor, AGameChangeDropsThePreviewsAndTheNextOpeningRebuildsThem) {
	studio->open_equip_window(1);
	ASSERT_TRUE(ed()->has_previews());
	studio->set_game("testgame", "");
	EXPECT_FALSE(shown());
	EXPECT_FALSE(ed()->has_previews());
	ASSERT_GE(Monster_info::get_equip_cnt(), 1);
	studio->open_equip_window(1);
	EXPECT_TRUE(shown());
	EXPECT_TRUE(ed()->has_previews());
	pump(50); // the previews draw on the new game's files
}

TEST_F(EquipEditor, OkayWithoutChangesWritesTheListAsRead) {
	// Values the spins cannot hold, as a damaged or foreign file has them.
	Monster_info::equip_list()[0].elements[4] = {4000, 255, 250};
	ASSERT_TRUE(studio->write_shape_info(true));
	const std::string before = read_whole_file(patch_file("equip.dat"));
	ASSERT_FALSE(before.empty());
	for (int rec = 1; rec <= Monster_info::get_equip_cnt(); rec++) {
		studio->open_equip_window(rec);
		gtk_button_clicked(GTK_BUTTON(widget("equip_okay")));
	}
	EXPECT_TRUE(studio->shape_info_modified);
	ASSERT_TRUE(studio->save_all());
	EXPECT_EQ(read_whole_file(patch_file("equip.dat")), before);
}
