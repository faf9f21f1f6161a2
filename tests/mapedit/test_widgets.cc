// The widget helpers by builder id: number entries, bit toggles, the
// nearest palette colour, missing ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mapedit/guikit.h"

TEST(NumEntry, ParsesHexDecimalAndBlanks) {
	struct Case {
		const char* text;
		int         value;
	};
	const Case cases[] = {{"", 0},     {"   ", 0},    {"0xff", 255}, {"  0x1F", 31},
	                      {" -5", -5}, {"12abc", 12}, {"abc", 0},    {"0x", 0},
	                      {"\t7", 7},  {"+8", 8},     {"0X10", 0},   {"-0", 0}};
	for (const Case& c : cases) {
		EXPECT_EQ(parse_num_entry_text(c.text, 0), c.value) << '"' << c.text << '"';
	}
	EXPECT_EQ(parse_num_entry_text("  ", -7), -7);
}

using WidgetHelpers = Studio_test;

TEST_F(WidgetHelpers, EntriesByIdReadAndWriteNumbers) {
	start();
	studio->set_num_entry("prefs_image_editor", 31, true);
	EXPECT_STREQ(studio->get_text_entry("prefs_image_editor"), "0x1f");
	EXPECT_EQ(studio->get_num_entry("prefs_image_editor"), 31);
	studio->set_num_entry("prefs_image_editor", 31, false, false);
	EXPECT_STREQ(studio->get_text_entry("prefs_image_editor"), "31");
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("prefs_image_editor")));
	studio->set_entry("prefs_image_editor", "");
	EXPECT_EQ(studio->get_num_entry("prefs_image_editor"), 0);
	EXPECT_EQ(get_num_entry(widget("prefs_image_editor"), 99), 99);
	// Setters of a missing id do nothing; the text getter gives null.
	studio->set_entry("no_such_id", "x");
	studio->set_toggle("no_such_id", true);
	studio->set_spin("no_such_id", 3);
	EXPECT_EQ(studio->get_text_entry("no_such_id"), nullptr);
	EXPECT_EQ(studio->set_statusbar("no_such_id", 1, "x"), 0u);
}

namespace {
	// The control at the grid cell right of the widget, null when none.
	GtkWidget* right_neighbour(GtkGrid* grid, GtkWidget* widget) {
		int left = 0, top = 0;
		gtk_container_child_get(GTK_CONTAINER(grid), widget, "left-attach", &left, "top-attach",
		                        &top, nullptr);
		return gtk_grid_get_child_at(grid, left + 1, top);
	}

	bool is_control(GtkWidget* w) {
		return GTK_IS_SPIN_BUTTON(w) || GTK_IS_ENTRY(w) || GTK_IS_COMBO_BOX(w) ||
		       GTK_IS_TOGGLE_BUTTON(w);
	}
} // namespace

// A label greys with the control it names: the lift labels with the engine
// controls, every paired label of the builder file, and the label a browser
// makes for its frame spin.
TEST_F(WidgetHelpers, LabelsGreyWithTheControlsTheyName) {
	start();
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("label_edit_lift")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("hide_lift_label")));
	studio->set_engine_controls_sensitive(true);
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("label_edit_lift")));
	studio->set_engine_controls_sensitive(false);
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("label_edit_lift")));

	int     pairs   = 0;
	GSList* objects = gtk_builder_get_objects(studio->get_builder());
	for (GSList* it = objects; it; it = it->next) {
		if (!GTK_IS_LABEL(it->data)) {
			continue;
		}
		GtkLabel*   label   = GTK_LABEL(it->data);
		GtkWidget*  control = gtk_label_get_mnemonic_widget(label);
		GtkWidget*  parent  = gtk_widget_get_parent(GTK_WIDGET(label));
		const char* text    = gtk_label_get_text(label);
		// A "Name:" label left of a control in a grid names it.
		if (!control && GTK_IS_GRID(parent) && g_str_has_suffix(text, ":")) {
			GtkWidget* next = right_neighbour(GTK_GRID(parent), GTK_WIDGET(label));
			EXPECT_FALSE(next && is_control(next)) << "'" << text << "' names no control";
		}
		if (!control) {
			continue;
		}
		SCOPED_TRACE(text);
		const bool was = gtk_widget_get_sensitive(control);
		gtk_widget_set_sensitive(control, !was);
		EXPECT_EQ(gtk_widget_get_sensitive(GTK_WIDGET(label)), !was);
		gtk_widget_set_sensitive(control, was);
		EXPECT_EQ(gtk_widget_get_sensitive(GTK_WIDGET(label)), was);
		pairs++;
	}
	g_slist_free(objects);
	EXPECT_GT(pairs, 150);
}

TEST_F(WidgetHelpers, BitTogglesMapListPositionsToBits) {
	start();
	const char* ui =
	        "<interface>"
	        "<object class='GtkCheckButton' id='t0'/><object class='GtkCheckButton' id='t1'/>"
	        "<object class='GtkCheckButton' id='t2'/><object class='GtkToggleButton' id='t3'/>"
	        "<object class='GtkCheckButton' id='t4'/></interface>";
	ASSERT_TRUE(gtk_builder_add_from_string(studio->get_builder(), ui, -1, nullptr));
	const char* const ids[] = {"t0", "t1", "t2", "t3", "t4"};
	studio->set_toggle("t0", true);
	studio->set_toggle("t3", true);
	EXPECT_EQ(studio->get_bit_toggles(ids, 5), 9u);
	studio->set_bit_toggles(ids, 5, 0x16);
	EXPECT_EQ(studio->get_bit_toggles(ids, 5), 0x16u);
	EXPECT_FALSE(studio->get_toggle("t0"));
	EXPECT_TRUE(studio->get_toggle("t4"));
}

TEST_F(WidgetHelpers, NearestPaletteColourPrefersTheFirstOnATie) {
	start();
	EXPECT_EQ(studio->find_palette_color(1, 2, 3), -1); // no game, no palette
	std::vector<std::uint8_t> pal(768, 63);
	// Entries 3 and 7 are both 2 away from (10, 10, 10); entry 9 is 3 away.
	pal[9] = 12, pal[10] = 10, pal[11] = 10;
	pal[21] = 8, pal[22] = 10, pal[23] = 10;
	pal[27] = 10, pal[28] = 13, pal[29] = 10;
	Studio_test_access::set_palette(*studio, pal);
	EXPECT_EQ(studio->find_palette_color(10, 10, 10), 3);
	EXPECT_EQ(studio->find_palette_color(10, 13, 10), 9);
	EXPECT_EQ(studio->find_palette_color(63, 63, 63), 0);
}

TEST_F(WidgetHelpers, MissingIdsStopTheGetters) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	start();
	EXPECT_DEATH(studio->get_toggle("no_such_toggle"), "mapedit/studio: assertion \"btn\" failed");
	EXPECT_DEATH(studio->get_num_entry("no_such_entry"),
	             "mapedit/studio: assertion \"field\" failed");
	// A window fetching its widgets once names the id it misses.
	EXPECT_EQ(studio->require_widget("prefs_image_editor"), widget("prefs_image_editor"));
	EXPECT_DEATH(studio->require_widget("no_such_widget"),
	             "mapedit/studio: the builder file has no widget \"no_such_widget\"");
}

// The widget forms do what the helpers by id do, and nothing to a widget
// of another kind.
TEST_F(WidgetHelpers, WidgetFormsMatchTheHelpersById) {
	start();
	GtkWidget* entry = widget("prefs_image_editor");
	set_num_entry(entry, 31, true, false);
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "0x1f");
	EXPECT_FALSE(gtk_widget_get_sensitive(entry));
	set_entry(entry, "abc");
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "abc");
	EXPECT_TRUE(gtk_widget_get_sensitive(entry));
	const char* ui = "<interface><object class='GtkCheckButton' id='t0'/>"
	                 "<object class='GtkComboBoxText' id='c0'><items><item>a</item>"
	                 "<item>b</item></items></object>"
	                 "<object class='GtkStatusbar' id='s0'/></interface>";
	ASSERT_TRUE(gtk_builder_add_from_string(studio->get_builder(), ui, -1, nullptr));
	set_toggle(widget("t0"), true, false);
	EXPECT_TRUE(studio->get_toggle("t0"));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("t0")));
	set_combo_index(widget("c0"), 1);
	EXPECT_EQ(studio->get_combo_index("c0"), 1);
	const unsigned context = gtk_statusbar_get_context_id(GTK_STATUSBAR(widget("s0")), "x");
	const unsigned message = set_statusbar(widget("s0"), context, "hello");
	EXPECT_NE(message, 0u);
	remove_statusbar(widget("s0"), context, message);
	// Another kind of widget is left alone.
	set_entry(widget("t0"), "x");
	set_toggle(entry, false);
	EXPECT_EQ(set_statusbar(entry, context, "x"), 0u);
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "abc");
}
