// The list pages in the real shape window on a copy of the demo game: a
// fill then Apply that changes nothing, Update and Remove by the ordered
// search, the frame-name and paperdoll widgets, the class rule of the hit
// points, and a screenshot of a page.
#include "mapedit/shapeedit_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "mapedit/shapeedit_pages.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"
#include "tests/mapedit/demostudio.h"
#include "tests/mapedit/guikit.h"
#include "tests/mapedit/listrowskit.h"

namespace {
	class List_pages : public Whole_demo_studio_test {
	protected:
		void SetUp() override {
			Whole_demo_studio_test::SetUp();
			if (IsSkipped() || HasFatalFailure()) {
				return;
			}
			misc_before = get_num_misc_names();
			// An object shape with frames enough for every key below.
			for (test_shape = 150; test_shape < shapes()->get_num_shapes(); test_shape++) {
				shapes()->get_shape(test_shape, 0);
				if (shapes()->get_num_frames(test_shape) >= 8) {
					break;
				}
			}
			ASSERT_LT(test_shape, shapes()->get_num_shapes());
		}

		Vga_file* shapes() { return studio->get_shapes_file()->get_vga_file(); }

		// Opens the window on the shape with the information, after the
		// class the combo is to show (its index).
		void open(Shape_info& info, int shape_class_index = 0) {
			const int classes[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
			info.set_shape_class(classes[shape_class_index]);
			studio->close_shape_window();
			studio->open_shape_window(test_shape, 0, studio->get_shapes_file(), "apple", &info);
			ASSERT_TRUE(gtk_widget_get_visible(studio->get_shape_window()));
			ASSERT_EQ(studio->get_combo_index("shinfo_shape_class"), shape_class_index);
			pump(20);
		}
		void apply(Shape_info& info) { save_list_pages(*studio, info, test_shape, 0); }

		GtkTreeModel* model(const char* page) {
			const std::string id = std::string("shinfo_") + page + "_list";
			return gtk_tree_view_get_model(GTK_TREE_VIEW(widget(id.c_str())));
		}
		int rows(const char* page) { return gtk_tree_model_iter_n_children(model(page), nullptr); }
		// An int column of row i.
		int cell(const char* page, int i, int column) {
			GtkTreeIter iter;
			EXPECT_TRUE(gtk_tree_model_iter_nth_child(model(page), &iter, nullptr, i));
			int value = 0;
			gtk_tree_model_get(model(page), &iter, column, &value, -1);
			return value;
		}
		bool has_image(const char* page, int i, int column) {
			GtkTreeIter iter;
			EXPECT_TRUE(gtk_tree_model_iter_nth_child(model(page), &iter, nullptr, i));
			GdkPixbuf* pixbuf = nullptr;
			gtk_tree_model_get(model(page), &iter, column, &pixbuf, -1);
			if (pixbuf) {
				g_object_unref(pixbuf);
			}
			return pixbuf != nullptr;
		}
		void click(const char* id) { gtk_button_clicked(GTK_BUTTON(widget(id))); }
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }

		int misc_before = 0;
		int test_shape  = 0;
	};
} // namespace

TEST_F(List_pages, FillThenApplyChangesNothing) {
	Shape_info info   = list_sample();
	const auto before = describe_lists(info);
	open(info);
	// Every page shows its entries (the deleted ones hidden).
	const struct {
		const char* page;
		int         rows;
	} shown[] = {{"effhps", 2},   {"brightness", 2}, {"warmth", 1},       {"objpaperdoll", 1},
	             {"cntrules", 2}, {"frameflags", 1}, {"frameusecode", 3}, {"framenames", 5}};
	for (const auto& s : shown) {
		const std::string check = std::string("shinfo_") + s.page + "_check";
		const std::string box   = std::string("shinfo_") + s.page + "_box";
		EXPECT_TRUE(studio->get_toggle(check.c_str())) << s.page;
		EXPECT_TRUE(gtk_widget_get_visible(widget(box.c_str()))) << s.page;
		EXPECT_EQ(rows(s.page), s.rows) << s.page;
	}
	// The first row is in the widgets, 8-bit values signed.
	EXPECT_EQ(studio->get_spin("shinfo_effhps_hp_val"), -56);
	EXPECT_EQ(studio->get_spin("shinfo_brightness_frame_num"), 3);
	EXPECT_EQ(studio->get_spin("shinfo_warmth_val"), -1);
	EXPECT_EQ(studio->get_combo_index("shinfo_objpaperdoll_spot"), 18);
	EXPECT_STREQ(studio->get_text_entry("shinfo_frameusecode_ucfun"), "-1");
	apply(info);
	EXPECT_EQ(describe_lists(info), before);
	EXPECT_FALSE(studio->texts_modified);
	EXPECT_EQ(get_num_misc_names(), misc_before);
	// The same again after a second open of the window.
	open(info);
	apply(info);
	EXPECT_EQ(describe_lists(info), before);
	for (const char* page : {"effhps", "framenames", "objpaperdoll"}) {
		GtkNotebook*      book = GTK_NOTEBOOK(widget("shinfo_notebook"));
		const std::string id   = std::string("shinfo_") + page + "_page";
		gtk_notebook_set_current_page(book, gtk_notebook_page_num(book, widget(id.c_str())));
		pump(50);
		save_screenshot(studio->get_shape_window(), std::string("shape_window_") + page);
	}
	// At the window's own size every page's Update and Remove show whole
	// inside the pages' view, which has nothing to scroll; the window fits
	// a screen of 1080 lines.
	GtkWidget* window = studio->get_shape_window();
	EXPECT_LE(gtk_widget_get_allocated_height(window), 1000);
	GtkWidget*     view = widget("shinfo_pages_scroll");
	GtkAdjustment* vadj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view));
	EXPECT_LE(gtk_adjustment_get_upper(vadj), gtk_adjustment_get_page_size(vadj));
	for (const auto& s : shown) {
		GtkNotebook*      book = GTK_NOTEBOOK(widget("shinfo_notebook"));
		const std::string id   = std::string("shinfo_") + s.page + "_page";
		gtk_notebook_set_current_page(book, gtk_notebook_page_num(book, widget(id.c_str())));
		pump(50);
		for (const char* button : {"_update", "_remove"}) {
			SCOPED_TRACE(std::string(s.page) + button);
			GtkWidget* b = widget((std::string("shinfo_") + s.page + button).c_str());
			ASSERT_TRUE(gtk_widget_get_mapped(b));
			int x = 0, y = 0;
			ASSERT_TRUE(gtk_widget_translate_coordinates(b, view, 0, 0, &x, &y));
			EXPECT_GE(y, 0);
			EXPECT_LE(y + gtk_widget_get_allocated_height(b),
			          gtk_widget_get_allocated_height(view));
		}
	}
}

TEST_F(List_pages, UpdateInsertsInKeyOrderAndChangesOnlyWhatDiffers) {
	Shape_info info;
	for (int frame : {0, 3, 7}) {
		info.add_light_info(Light_info(frame, 10 + frame, in_static_flag));
	}
	open(info);
	ASSERT_EQ(rows("brightness"), 3);
	EXPECT_TRUE(has_image("brightness", 0, 4));
	// Any frame: last, without a picture.
	studio->set_toggle("shinfo_brightness_frame_type", true);
	studio->set_spin("shinfo_brightness_val", 4);
	click("shinfo_brightness_update");
	ASSERT_EQ(rows("brightness"), 4);
	EXPECT_EQ(cell("brightness", 3, 0), -1);
	EXPECT_FALSE(has_image("brightness", 3, 4));
	EXPECT_EQ(cell("brightness", 3, 2), 1); // patch
	EXPECT_EQ(cell("brightness", 3, 3), 1); // modified
	// Frame 5 between 3 and 7.
	studio->set_toggle("shinfo_brightness_frame_type", false);
	studio->set_spin("shinfo_brightness_frame_num", 5);
	click("shinfo_brightness_update");
	ASSERT_EQ(rows("brightness"), 5);
	EXPECT_EQ(cell("brightness", 2, 0), 5);
	EXPECT_EQ(cell("brightness", 3, 0), 7);
	// The same value on frame 3: nothing changes, the marks included.
	studio->set_spin("shinfo_brightness_frame_num", 3);
	studio->set_spin("shinfo_brightness_val", 13);
	click("shinfo_brightness_update");
	EXPECT_EQ(cell("brightness", 1, 3), 0);
	// A new value: set, modified, still not from the patch.
	studio->set_spin("shinfo_brightness_val", -56);
	click("shinfo_brightness_update");
	EXPECT_EQ(cell("brightness", 1, 1), -56);
	EXPECT_EQ(cell("brightness", 1, 3), 1);
	EXPECT_EQ(cell("brightness", 1, 2), 0);
	// Remove of a key without a row leaves the list; of frame 0 removes it.
	studio->set_spin("shinfo_brightness_frame_num", 1);
	click("shinfo_brightness_remove");
	EXPECT_EQ(rows("brightness"), 5);
	studio->set_spin("shinfo_brightness_frame_num", 0);
	click("shinfo_brightness_remove");
	EXPECT_EQ(rows("brightness"), 4);

	apply(info);
	ASSERT_EQ(info.lightinf.size(), 5u); // frame 0 stays as a static deletion
	EXPECT_TRUE(info.lightinf[0].is_invalid());
	EXPECT_EQ(info.lightinf[1].frame, 3);
	EXPECT_EQ(info.lightinf[1].light, 200);
	EXPECT_TRUE(info.lightinf[1].is_edited());
	EXPECT_EQ(info.lightinf[4].frame, -1);
	EXPECT_TRUE(info.lightinf[4].from_patch());
}

TEST_F(List_pages, DeletionsOnlyShowACheckedEmptyPageAndUncheckingKeepsThem) {
	Shape_info info;
	info.add_content_rule(Content_rules(640, false, in_static_flag | invalid_flag));
	info.add_warmth_info(Warmth_info(2, 5, in_static_flag));
	info.add_warmth_info(Warmth_info(4, 6, from_patch_flag));
	open(info);
	EXPECT_TRUE(studio->get_toggle("shinfo_cntrules_check"));
	EXPECT_TRUE(gtk_widget_get_visible(widget("shinfo_cntrules_box")));
	EXPECT_EQ(rows("cntrules"), 0);
	// A page without entries: unchecked, hidden, widgets at their empty values.
	EXPECT_FALSE(studio->get_toggle("shinfo_effhps_check"));
	EXPECT_FALSE(gtk_widget_get_visible(widget("shinfo_effhps_box")));
	EXPECT_TRUE(studio->get_toggle("shinfo_effhps_hp_type"));
	EXPECT_FALSE(studio->get_toggle("shinfo_effhps_frame_type"));
	EXPECT_STREQ(studio->get_text_entry("shinfo_frameusecode_ucfun"), "");

	studio->set_toggle("shinfo_warmth_check", false);
	apply(info);
	ASSERT_EQ(info.warminf.size(), 1u);
	EXPECT_EQ(info.warminf[0].frame, 2);
	EXPECT_TRUE(info.warminf[0].is_invalid());
	EXPECT_EQ(info.cntrules.size(), 1u);
}

TEST_F(List_pages, FrameNamesStoreTheItemNameMiscNamesAndComposites) {
	Shape_info info;
	open(info);
	studio->set_toggle("shinfo_framenames_check", true);
	// Item name: the window's name, greyed; stored as -255 without a name.
	studio->set_combo_index("shinfo_framenames_name_type", 1);
	studio->set_combo_index("shinfo_framenames_name_type", 0);
	EXPECT_STREQ(studio->get_text_entry("shinfo_framenames_name_text"), "apple");
	EXPECT_FALSE(sensitive("shinfo_framenames_name_text"));
	studio->set_spin("shinfo_framenames_frame_num", 1);
	click("shinfo_framenames_update");
	// A misc name the game has: reused.
	int known_index = 0;
	while (known_index < misc_before && !*get_misc_name(unsigned(known_index))) {
		known_index++;
	}
	ASSERT_LT(known_index, misc_before);
	const std::string known = get_misc_name(unsigned(known_index));
	studio->set_combo_index("shinfo_framenames_name_type", 2);
	studio->set_entry("shinfo_framenames_name_text", known.c_str());
	studio->set_spin("shinfo_framenames_frame_num", 2);
	click("shinfo_framenames_update");
	// A composite with the default kind: its other text is the item name.
	studio->set_combo_index("shinfo_framenames_name_type", 3);
	studio->set_combo_index("shinfo_framenames_comp_msg_type", 2);
	studio->set_combo_index("shinfo_framenames_comp_type", 1);
	EXPECT_EQ(studio->get_combo_index("shinfo_framenames_comp_msg_type"), 0);
	EXPECT_FALSE(sensitive("shinfo_framenames_comp_msg_type"));
	studio->set_entry("shinfo_framenames_name_text", "brand new");
	studio->set_spin("shinfo_framenames_frame_num", 3);
	click("shinfo_framenames_update");
	ASSERT_EQ(rows("framenames"), 3);

	apply(info);
	ASSERT_EQ(info.nameinf.size(), 3u);
	EXPECT_EQ(info.nameinf[0].type, -255);
	EXPECT_EQ(info.nameinf[0].msgid, -1);
	EXPECT_EQ(info.nameinf[1].type, 0);
	EXPECT_EQ(info.nameinf[1].msgid, known_index);
	EXPECT_EQ(info.nameinf[2].type, 3); // suffix position 0, default kind: 1 + 0 + 2
	EXPECT_EQ(info.nameinf[2].othermsg, -255);
	EXPECT_EQ(info.nameinf[2].msgid, misc_before);
	EXPECT_EQ(get_num_misc_names(), misc_before + 1);
	EXPECT_TRUE(studio->texts_modified);
	// Shown back: the composite row's widgets.
	open(info);
	GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
	gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("shinfo_framenames_list")), path, nullptr, false);
	gtk_tree_path_free(path);
	EXPECT_EQ(studio->get_combo_index("shinfo_framenames_name_type"), 3);
	EXPECT_EQ(studio->get_combo_index("shinfo_framenames_comp_type"), 1);
	EXPECT_STREQ(studio->get_text_entry("shinfo_framenames_name_text"), "brand new");
}

TEST_F(List_pages, PaperdollSpotsTypesAndFramesInUse) {
	Shape_info info;
	open(info);
	studio->set_toggle("shinfo_objpaperdoll_check", true);
	struct Case {
		int ready, alt, spot_index, stored_spot, type_max;
		int frames[4];
	} cases[] = {
	        // Spot index 18 is spot 102; the type only for its two spots.
	        {0, 0, 18, 102, 0, {5, -1, -1, -1}}, {2, 0, 3, 3, 2, {5, -1, -1, -1}},
	        {11, 0, 0, 0, 1, {5, -1, -1, -1}},   {7, 0, 1, 1, 0, {5, 6, 7, -1}},
	        {12, 3, 2, 2, 0, {5, -1, -1, -1}},   {12, 0, 4, 4, 0, {5, 6, 7, 8}},
	};
	int frame = 0;
	for (const Case& c : cases) {
		studio->set_combo_index("shinfo_ready_spot", c.ready);
		studio->set_combo_index("shinfo_altready1_spot", c.alt);
		studio->set_combo_index("shinfo_objpaperdoll_spot", c.spot_index);
		double low = -1, high = -1;
		gtk_spin_button_get_range(GTK_SPIN_BUTTON(widget("shinfo_objpaperdoll_spotframe")), &low,
		                          &high);
		EXPECT_EQ(int(high), c.type_max) << c.ready << '/' << c.spot_index;
		studio->set_spin("shinfo_objpaperdoll_wframe", frame);
		studio->set_spin("shinfo_objpaperdoll_spotframe", 2);
		studio->set_spin("shinfo_objpaperdoll_shape", 40);
		for (int i = 0; i < 4; i++) {
			studio->set_spin(("shinfo_objpaperdoll_frame" + std::to_string(i)).c_str(), 5 + i);
		}
		click("shinfo_objpaperdoll_update");
		frame++;
	}
	apply(info);
	ASSERT_EQ(info.objpaperdoll.size(), std::size(cases));
	for (std::size_t i = 0; i < std::size(cases); i++) {
		const Case&           c    = cases[i];
		const Paperdoll_item& item = info.objpaperdoll[i];
		EXPECT_EQ(item.spot, c.stored_spot) << i;
		EXPECT_EQ(item.type, std::min(2, c.type_max)) << i;
		for (int f = 0; f < 4; f++) {
			EXPECT_EQ(item.frame[f], c.frames[f]) << i << " frame " << f;
		}
	}
	// Spot 102 is shown back as index 18.
	open(info);
	EXPECT_EQ(studio->get_combo_index("shinfo_objpaperdoll_spot"), 18);
}

TEST_F(List_pages, QualitiesFollowTheShapeClass) {
	Shape_info info;
	info.set_shape_class(2); // with qualities: combo index 1
	info.add_effective_hp_info(Effective_hp_info(2, 5, 30, from_patch_flag));
	info.add_effective_hp_info(Effective_hp_info(2, -1, 20, from_patch_flag));
	info.add_frame_usecode_info(Frame_usecode_info(0, 4, 416, nullptr, from_patch_flag));
	open(info, 1);
	EXPECT_TRUE(sensitive("shinfo_effhps_qual_num"));
	EXPECT_EQ(studio->get_spin("shinfo_effhps_qual_num"), 5);
	// A class without qualities: the quality widgets off and greyed.
	studio->set_combo_index("shinfo_shape_class", 0);
	for (const char* page : {"effhps", "framenames", "frameflags", "frameusecode"}) {
		const std::string type = std::string("shinfo_") + page + "_qual_type";
		const std::string num  = std::string("shinfo_") + page + "_qual_num";
		EXPECT_TRUE(studio->get_toggle(type.c_str())) << page;
		EXPECT_FALSE(sensitive(type.c_str())) << page;
		EXPECT_FALSE(sensitive(num.c_str())) << page;
	}
	// Frame usecode shows its qualities whatever the class.
	GtkTreePath* first = gtk_tree_path_new_first();
	gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("shinfo_frameusecode_list")), first, nullptr,
	                         false);
	EXPECT_TRUE(sensitive("shinfo_frameusecode_qual_num"));
	EXPECT_EQ(studio->get_spin("shinfo_frameusecode_qual_num"), 4);
	// Its text changed alone updates the row.
	studio->set_entry("shinfo_frameusecode_ucfun", "0x1A0");
	click("shinfo_frameusecode_update");
	studio->set_entry("shinfo_frameusecode_ucfun", "abc");
	click("shinfo_frameusecode_update");
	EXPECT_EQ(rows("frameusecode"), 1);
	gtk_tree_path_free(first);

	// The class the window stores: rows with a quality go.
	info.set_shape_class(0);
	apply(info);
	ASSERT_EQ(info.hpinf.size(), 1u);
	EXPECT_EQ(info.hpinf[0].quality, -1);
	ASSERT_EQ(info.frucinf.size(), 1u);
	EXPECT_EQ(info.frucinf[0].usecode, -1);
	EXPECT_EQ(info.frucinf[0].usecode_name, "abc");

	// A class that had no qualities when the window opened keeps them.
	Shape_info plain;
	plain.set_shape_class(0);
	plain.add_effective_hp_info(Effective_hp_info(2, 5, 30, in_static_flag));
	open(plain, 0);
	EXPECT_FALSE(sensitive("shinfo_effhps_qual_num"));
	apply(plain);
	ASSERT_EQ(plain.hpinf.size(), 1u);
	EXPECT_FALSE(plain.hpinf[0].is_invalid());
	EXPECT_EQ(plain.hpinf[0].quality, 5);
}

TEST_F(List_pages, FrameFlagsUpdateKeepsTheBitsNoToggleShows) {
	Shape_info info;
	info.add_frame_flags(Frame_flags_info(1, -1, 0xabcd0003u, in_static_flag));
	open(info);
	EXPECT_TRUE(studio->get_toggle("shinfo_frameflags_flag0"));
	EXPECT_FALSE(studio->get_toggle("shinfo_frameflags_flag2"));
	studio->set_toggle("shinfo_frameflags_flag0", false);
	studio->set_toggle("shinfo_frameflags_flag12", true);
	click("shinfo_frameflags_update");
	// A new row has only the toggles' bits.
	studio->set_spin("shinfo_frameflags_frame_num", 2);
	click("shinfo_frameflags_update");
	apply(info);
	ASSERT_EQ(info.frflagsinf.size(), 2u);
	EXPECT_EQ(info.frflagsinf[0].flags, 0xabcd1002u);
	EXPECT_TRUE(info.frflagsinf[0].is_edited());
	EXPECT_EQ(info.frflagsinf[1].flags, 0x1002u);
	// The warmth and world-frame spins reach the shape's last frame.
	const int last = shapes()->get_num_frames(test_shape) - 1;
	for (const char* id : {"shinfo_warmth_frame_num", "shinfo_objpaperdoll_wframe"}) {
		double low = -1, high = -1;
		gtk_spin_button_get_range(GTK_SPIN_BUTTON(widget(id)), &low, &high);
		EXPECT_EQ(int(low), 0) << id;
		EXPECT_EQ(int(high), last) << id;
	}
}

TEST_F(List_pages, TheDemoGamesStaticPatchAndDeletedEntriesGoBackAsLoaded) {
	auto* vga = dynamic_cast<Shapes_vga_file*>(shapes());
	ASSERT_NE(vga, nullptr);
	vga->read_info(studio->get_game_type(), true);
	Shape_info& info = vga->create_info(176);
	ASSERT_FALSE(info.objpaperdoll.empty());
	const std::string before = describe_lists(info);
	test_shape               = 176;
	open(info);
	EXPECT_EQ(rows("objpaperdoll"), 2); // the deleted ring is not listed
	EXPECT_EQ(rows("cntrules"), 3);
	EXPECT_EQ(cell("effhps", 2, 2), 7); // from the patch
	EXPECT_EQ(cell("effhps", 2, 3), 1);
	EXPECT_EQ(cell("effhps", 1, 2), -56);
	apply(info);
	EXPECT_EQ(describe_lists(info), before);
	EXPECT_FALSE(studio->texts_modified);
}
