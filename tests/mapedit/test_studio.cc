// Start-up in a real window: settings read and written back, the style
// file, the zoom box and keys, the greyed engine controls, closing.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "files/exceptions.h"
#include "mapedit/objbrowser.h"
#include "tests/mapedit/guikit.h"

namespace {

	// Starts the whole studio in a real window and checks what a user would meet: console
	// messages, the configuration written back, widget states and window size. Settings are read
	// at start-up, so a test writes its configuration and sets up output capture before start(),
	// and resets the studio before starting it again. Small helpers send key events through GTK's
	// normal dispatch, select rows in the file list and walk the widget tree to see that no
	// control is cut off.
	bool contains(const std::string& text, const std::string& part) {
		return text.find(part) != std::string::npos;
	}

	void press_key(GtkWidget* window, guint keyval) {
		GdkEvent* event       = gdk_event_new(GDK_KEY_PRESS);
		// gdk_event_free() releases the event's window, so the event needs a reference of its own.
		// The widget must already be realized, or there is no window to refer to.
		event->key.window     = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
		event->key.keyval     = keyval;
		event->key.send_event = TRUE;
		event->key.time       = GDK_CURRENT_TIME;
		GdkSeat* seat         = gdk_display_get_default_seat(gdk_display_get_default());
		// GTK expects an input event to name its device, and an event built by hand starts without
		// one.
		gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
		// Dispatches at once, so the caller can check the effect without pumping the loop.
		gtk_main_do_event(event);
		gdk_event_free(event);
	}

	// The text belongs to the label and is valid until the label changes, so compare it right
	// away.
	const char* zoom_text(ZorelStudio& s) {
		return gtk_label_get_text(GTK_LABEL(s.get_zoom_label()));
	}

	bool is_control(GtkWidget* w) {
		// Check and toggle buttons count as buttons and spin buttons as entries, through GTK's
		// class hierarchy.
		return GTK_IS_BUTTON(w) || GTK_IS_ENTRY(w) || GTK_IS_COMBO_BOX(w);
	}

	// Every mapped control under root lies whole inside the window.
	void expect_controls_inside(GtkWidget* root, GtkWidget* window, int& seen) {
		// Widgets on a hidden notebook page or in a hidden panel have no place on screen to check.
		if (!gtk_widget_get_mapped(root)) {
			return;
		}
		if (is_control(root)) {
			int x = 0, y = 0;
			ASSERT_TRUE(gtk_widget_translate_coordinates(root, window, 0, 0, &x, &y));
			EXPECT_GE(x, 0) << G_OBJECT_TYPE_NAME(root);
			EXPECT_GE(y, 0) << G_OBJECT_TYPE_NAME(root);
			// For example, a control at x 1100 that is 100 wide ends at 1200 and fails in a window
			// 1180 wide.
			EXPECT_LE(x + gtk_widget_get_allocated_width(root),
			          gtk_widget_get_allocated_width(window))
			        << G_OBJECT_TYPE_NAME(root) << " at x " << x;
			EXPECT_LE(y + gtk_widget_get_allocated_height(root),
			          gtk_widget_get_allocated_height(window))
			        << G_OBJECT_TYPE_NAME(root) << " at y " << y;
			// Callers require a minimum count, so that a walk which met no controls can't pass.
			seen++;
			return; // A spin button's own buttons are its parts.
		}
		if (GTK_IS_CONTAINER(root)) {
			GList* children = gtk_container_get_children(GTK_CONTAINER(root));
			for (GList* l = children; l; l = l->next) {
				expect_controls_inside(GTK_WIDGET(l->data), window, seen);
			}
			// The list is the caller's to free, but the children in it are not.
			g_list_free(children);
		}
	}

	void show_file_row(GtkWidget* list, const char* path) {
		// Paths count from 0 at each level: "0:1" is the second file under the first heading.
		// Moving the cursor selects the row, and the pump gives the browser time to open.
		GtkTreePath* p = gtk_tree_path_new_from_string(path);
		gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), p, nullptr, FALSE);
		gtk_tree_path_free(p);
		pump(150);
	}

} // namespace

using StudioStartup = Studio_test;

TEST_F(StudioStartup, ShowsTheMainWindowAndWritesItsKeysBack) {
	// Capture starts before the studio does, since the messages are printed during start-up.
	Fd_capture   out(1);
	ZorelStudio& s = start();
	EXPECT_TRUE(gtk_widget_get_visible(s.get_main_window()));
	const std::string text = out.text();
	EXPECT_TRUE(contains(text, "\nZorelStudio compiled with GTK+ 3."));
	EXPECT_TRUE(contains(text, "Looking for CSS at '" + build_data_dir() +
	                                   "/zorel_studio.css'... loading.\n"));
	// At the default scale there is no scaling message; the next two tests get one.
	EXPECT_FALSE(contains(text, "Scaling Shapes by"));
	const std::string cfg = config_text();
	// The kit's configuration names no default game, so that none opens.
	EXPECT_TRUE(contains(cfg, "<default_game>"));
	EXPECT_TRUE(contains(cfg, "<image_editor>gimp</image_editor>"));
	EXPECT_TRUE(contains(cfg, "<edit_filetype>.PNG</edit_filetype>"));
	EXPECT_EQ(s.get_background_color(), 0x808080u);
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("reload_css")));
	EXPECT_TRUE(responder->asked().empty());
	pump(200);
	save_screenshot(s.get_main_window(), "main_window");
}

// The scale counts halves, so 5 means 5 * 100 / 2 = 250%. It is not one of the nine zoom steps,
// which shows that a configured value is not rounded to a step.
TEST_F(StudioStartup, ConfiguredScaleIsUsedAsItStands) {
	write_config("<shape_scale>5</shape_scale><shape_bilinear>no</shape_bilinear>"
	             "<default_game></default_game>");
	Fd_capture out(1);
	start();
	EXPECT_EQ(studio->get_shape_scale(), 5);
	EXPECT_STREQ(zoom_text(*studio), "250%");
	EXPECT_TRUE(contains(out.text(), "Scaling Shapes by 250% using Nearest (by config).\n"));
}

TEST_F(StudioStartup, ZoomArgumentWinsOverTheConfiguration) {
	write_config("<shape_scale>8</shape_scale><shape_bilinear>yes</shape_bilinear>");
	Fd_capture out(1);
	// 300% is scale 6, against the configured 8 (400%). The argument also replaces the configured
	// bilinear setting, so the filter falls back to Nearest.
	start({"-z", "300"});
	EXPECT_EQ(studio->get_shape_scale(), 6);
	EXPECT_FALSE(studio->get_shape_bilinear());
	EXPECT_TRUE(contains(out.text(), "Scaling Shapes by 300% using Nearest (by command line).\n"));
}

TEST_F(StudioStartup, MissingOrBrokenStyleFileIsReportedAndSkipped) {
	Temp_dir empty;
	{
		// The block ends this capture before the second start, whose message goes to the error
		// output instead.
		Fd_capture out(1);
		start({"-y", empty.path()});
		EXPECT_TRUE(contains(out.text(), "/zorel_studio.css'... but it wasn't there.\n"));
	}
	studio.reset();
	Temp_dir broken;
	write_whole_file(broken.file("zorel_studio.css"), "window { color: ; } }}} #\n");
	Fd_capture err(2);
	start({"-y", broken.path()});
	// A style file that fails to parse must not keep the window from opening.
	EXPECT_TRUE(gtk_widget_get_visible(studio->get_main_window()));
	const std::string text = err.text();
	EXPECT_TRUE(contains(text, "Couldn't load css file: "));
	EXPECT_TRUE(contains(text, "ZorelStudio proceeds without it. You can fix it and reload it in "
	                           "'File > Reload > Style CSS'\n"));
}

TEST_F(StudioStartup, SmallWindowSizeIsNotRestored) {
	// A remembered size of 2 x 2 or more wins; 0 x 0 or a side of 1 keeps
	// the builder file's default.
	const struct {
		// The two sides are judged together: 1 x 900 gives 1180 x 800, so a width of 1 discards
		// the usable height as well.
		const char* keys;
		int         width, height;
	} cases[] = {{"<main><width>1</width><height>900</height></main>", 1180, 800},
	             {"<main><width>1000</width><height>700</height></main>", 1000, 700},
	             {"<main><width>0</width><height>0</height></main>", 1180, 800}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.keys);
		studio.reset();
		config_written = false;
		write_config(c.keys);
		start();
		int w = 0, h = 0;
		gtk_window_get_size(GTK_WINDOW(studio->get_main_window()), &w, &h);
		EXPECT_EQ(w, c.width);
		EXPECT_EQ(h, c.height);
	}
}

// At the builder file's default size every control of every browser shows
// whole, the file list shows the longest name of the demo game and, with
// the groups panel, eight rows; a narrower window cuts nothing either.
TEST_F(StudioStartup, EveryBrowserControlShowsAtTheDefaultSize) {
	write_demo_game_config();
	start();
	ASSERT_TRUE(studio->game_is_open());
	GtkWidget* window = studio->get_main_window();
	pump(100);
	int w = 0, h = 0;
	gtk_window_get_size(GTK_WINDOW(window), &w, &h);
	EXPECT_EQ(w, 1180);
	EXPECT_EQ(h, 800);
	GtkWidget* list = widget("file_list");
	// The first shape file, u7chunks, NPCs and both palette files; combos.flx
	// below.
	const char* const rows[] = {"0:0", "1:0", "1:1", "2:0", "2:1"};
	GtkTreeModel*     model  = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
	for (const char* row : rows) {
		SCOPED_TRACE(row);
		show_file_row(list, row);
		ASSERT_NE(studio->get_browser(), nullptr);
		// Counted afresh for each row, so a browser without controls is not hidden by the count of
		// the one before.
		int seen = 0;
		expect_controls_inside(studio->get_browser()->get_widget(), window, seen);
		EXPECT_GT(seen, 2);
	}
	GtkTreeIter shapes_row;
	ASSERT_TRUE(gtk_tree_model_get_iter_from_string(model, &shapes_row, "0"));
	for (int i = 0; i < gtk_tree_model_iter_n_children(model, &shapes_row); i++) {
		GtkTreeIter file;
		gtk_tree_model_iter_nth_child(model, &file, &shapes_row, i);
		gchar* name = nullptr;
		// The model returns a copy of the string, which both paths through the loop must free.
		gtk_tree_model_get(model, &file, 1, &name, -1);
		// This file is opened and its controls checked, as for the rows above, and its name is not
		// measured.
		if (std::string(name) == "combos.flx") {
			g_free(name);
			show_file_row(list, ("0:" + std::to_string(i)).c_str());
			int seen = 0;
			expect_controls_inside(studio->get_browser()->get_widget(), window, seen);
			EXPECT_GT(seen, 2);
			continue;
		}
		// The name fits its column.
		PangoLayout* layout = gtk_widget_create_pango_layout(list, name);
		int          width  = 0;
		pango_layout_get_pixel_size(layout, &width, nullptr);
		g_object_unref(layout);
		EXPECT_LE(width, gtk_tree_view_column_get_width(
		                         gtk_tree_view_get_column(GTK_TREE_VIEW(list), 1)))
		        << name;
		g_free(name);
	}
	// A shape file has its groups panel; the file list keeps eight rows.
	show_file_row(list, "0:0");
	ASSERT_TRUE(gtk_widget_get_visible(widget("groups_frame")));
	GtkTreePath* first = gtk_tree_path_new_from_string("0");
	GdkRectangle one_row, visible;
	gtk_tree_view_get_background_area(GTK_TREE_VIEW(list), first, nullptr, &one_row);
	gtk_tree_path_free(first);
	gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(list), &visible);
	ASSERT_GT(one_row.height, 0);
	// Eight rows of 24 pixels, for example, need a visible height of 192.
	EXPECT_GE(visible.height, 8 * one_row.height);
	int seen = 0;
	expect_controls_inside(widget("groups_frame"), window, seen);
	EXPECT_GT(seen, 5);
	// Narrower, the controls wrap or shrink, and none is cut.
	gtk_window_resize(GTK_WINDOW(window), 600, 800);
	pump(200);
	seen = 0;
	expect_controls_inside(window, window, seen);
	EXPECT_GT(seen, 10);
	save_screenshot(window, "main_window_narrow");
}

TEST_F(StudioStartup, EngineControlsStartGreyed) {
	start();
	for (const char* id :
	     {"play_button", "tile_grid_button", "egg_area_combo", "bbox_color_combo", "edit_lift_spin",
	      "hide_lift_spin", "edit_terrain_button", "cut1", "move1", "unused_shapes1"}) {
		EXPECT_FALSE(gtk_widget_get_sensitive(widget(id))) << id;
	}
	// Controls that work without the engine stay usable from the start.
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("compileusecode1")));
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("connect_button")));
	// The choice between move and paint is already set while the items are greyed.
	EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("move1"))));
	EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("paint1"))));
	// Called directly, so no running engine is needed to see the controls come alive.
	studio->set_engine_controls_sensitive(true);
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("cut1")));
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("hide_lift_spin")));
}

TEST_F(StudioStartup, ZoomStepsThroughTheNineScales) {
	start();
	// In halves the steps are 2, 3, 4, 6, 8, 12, 16, 24 and 32, so eight clicks lead from 100% to
	// 1600%.
	const char* up[] = {"150%", "200%", "300%", "400%", "600%", "800%", "1200%", "1600%"};
	for (const char* expected : up) {
		gtk_button_clicked(GTK_BUTTON(studio->get_zoom_up_button()));
		EXPECT_STREQ(zoom_text(*studio), expected);
	}
	EXPECT_FALSE(gtk_widget_get_sensitive(studio->get_zoom_up_button()));
	// At the top a further step must leave the scale at 32, by key as well as by the greyed
	// button.
	press_key(studio->get_main_window(), GDK_KEY_plus);
	EXPECT_EQ(studio->get_shape_scale(), 32);
	press_key(studio->get_main_window(), GDK_KEY_KP_Subtract);
	EXPECT_STREQ(zoom_text(*studio), "1200%");
	// From 1200% seven steps reach 100%; the other three check that the scale stops there.
	for (int i = 0; i < 10; ++i) {
		press_key(studio->get_main_window(), GDK_KEY_minus);
	}
	EXPECT_STREQ(zoom_text(*studio), "100%");
	EXPECT_FALSE(gtk_widget_get_sensitive(studio->get_zoom_down_button()));
}

TEST_F(StudioStartup, SignKeysGoToAnEditableFocusWidget) {
	start();
	GtkWidget* window = studio->get_main_window();
	GtkWidget* entry  = gtk_entry_new();
	gtk_box_pack_start(GTK_BOX(widget("tool_box")), entry, FALSE, FALSE, 0);
	gtk_widget_show(entry);
	// The entry must hold the window's focus before the keys are sent, or they would zoom.
	gtk_window_present(GTK_WINDOW(window));
	gtk_widget_grab_focus(entry);
	ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry);
	press_key(window, GDK_KEY_minus);
	press_key(window, GDK_KEY_KP_Add);
	EXPECT_EQ(studio->get_shape_scale(), 2);
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "-+");
	// A spin button of a signed range takes its minus sign.
	GtkWidget* spin = widget("edit_lift_spin");
	studio->set_spin_range("edit_lift_spin", -10, 10);
	// The control starts greyed, and an insensitive widget can't take the focus.
	gtk_widget_set_sensitive(spin, TRUE);
	gtk_widget_grab_focus(spin);
	gtk_editable_delete_text(GTK_EDITABLE(spin), 0, -1);
	press_key(window, GDK_KEY_minus);
	press_key(window, GDK_KEY_5);
	// Typed text becomes the spin button's value when it is updated, so this must come before the
	// value is read.
	gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
	EXPECT_EQ(studio->get_spin("edit_lift_spin"), -5);
	EXPECT_EQ(studio->get_shape_scale(), 2);
	// Elsewhere the same keys zoom.
	gtk_widget_grab_focus(studio->get_zoom_up_button());
	press_key(studio->get_main_window(), GDK_KEY_KP_Add);
	EXPECT_EQ(studio->get_shape_scale(), 3);
}

TEST_F(StudioStartup, ClosingTheMainWindowEndsTheMainLoop) {
	start();
	// run() blocks, so the close has to come from a timer inside the loop. The callback can't
	// capture, and gets the studio through its data pointer.
	g_timeout_add(
	        50,
	        [](gpointer data) -> gboolean {
		        gtk_window_close(GTK_WINDOW(static_cast<ZorelStudio*>(data)->get_main_window()));
		        return G_SOURCE_REMOVE;
	        },
	        studio.get());
	// Static so that the guard's callback, which has no captures, can set it. The guard ends a
	// loop that would otherwise hang the test.
	static bool timed_out = false;
	guint       guard     = g_timeout_add_seconds(
	                  10,
	                  [](gpointer) -> gboolean {
                timed_out = true;
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
	                  nullptr);
	studio->run();
	// Checked before the guard is removed: a guard that has fired is already gone, and removing
	// its source again would be an error.
	ASSERT_FALSE(timed_out);
	g_source_remove(guard);
	EXPECT_EQ(studio->get_main_window(), nullptr);
}

// A handler that meets a failure the program cannot go on after hands it
// over; the loop ends and run() throws it for main's one catch.
TEST_F(StudioStartup, AFailureHandedOverInTheLoopEndsItAndRunThrowsIt) {
	start();
	// Runs once the loop is going. The failure is passed as an exception pointer, because a C++
	// exception must not unwind through GTK's C frames.
	g_idle_add(
	        [](gpointer data) -> gboolean {
		        auto* s = static_cast<ZorelStudio*>(data);
		        s->end_with(std::make_exception_ptr(zorel_exception("first")));
		        // Only the first failure is kept.
		        s->end_with(std::make_exception_ptr(zorel_exception("second")));
		        return G_SOURCE_REMOVE;
	        },
	        studio.get());
	try {
		studio->run();
		ADD_FAILURE() << "run() came back without the failure";
	} catch (const zorel_exception& e) {
		EXPECT_STREQ(e.what(), "first");
	}
	// Handed over outside the loop, the next run() throws at once.
	studio->end_with(std::make_exception_ptr(zorel_exception("before")));
	// Getting "before" through also needs the first failure to have been cleared when it was
	// thrown.
	EXPECT_THROW(studio->run(), zorel_exception);
}

TEST_F(StudioStartup, ShapeQueriesWithoutAShapesFile) {
	start();
	// Object shapes run from 150 to 2047; both ends are tested from inside and outside, with no
	// shapes file open.
	EXPECT_FALSE(studio->is_object_shape(149));
	EXPECT_TRUE(studio->is_object_shape(150));
	EXPECT_TRUE(studio->is_object_shape(2047));
	EXPECT_FALSE(studio->is_object_shape(2048));
	EXPECT_EQ(studio->get_shape_name(-1), nullptr);
	EXPECT_EQ(studio->get_shape_name(0), nullptr); // no item names loaded
}
