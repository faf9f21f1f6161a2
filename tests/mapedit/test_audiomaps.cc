// Audio and the map menu at the fake engine, frame by frame: the play and
// stop messages, the audio dialog, and one goto_map per menu choice; the
// map menu built from a temporary game tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/utils.h"
#include "mapedit/handlers.h"
#include "mapedit/studio.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/testsupport.h"

namespace {
	// Works the audio dialog, the map menu, the new-map dialog and the sound buttons of the shape
	// window through their widgets, then checks the bytes the fake engine received and the files
	// left on disk. SetUp() points <STATIC> and <PATCH> at folders in the test's temporary home,
	// beside the <GAMEDAT> of the base class, so tests make the maps they need there. For frames,
	// a test calls connect(), notes engine->frame_count() as from, acts, and has frames_of() pick
	// one type from that mark on. For the menu, setup_maps_list() has to run after the map folders
	// exist; map_labels() then reads the result.
	class Audio_maps : public Engine_studio_test {
	protected:
		void SetUp() override {
			Engine_studio_test::SetUp();
			// A skip in the base SetUp() returns only from that function, so it is tested again
			// here before home and the paths are used.
			if (IsSkipped()) {
				return;
			}
			for (const char* dir : {"static", "patch"}) {
				make_directory(home.file(dir).c_str(), 0755, true);
			}
			add_system_path("<STATIC>", home.file("static"));
			add_system_path("<PATCH>", home.file("patch"));
		}
		// The engine has to be started before the menu item is activated, as the editor finds it
		// through its port file. Waiting for the type 6 frame keeps the connection's own traffic
		// ahead of the mark a test takes afterwards.
		void connect() {
			start_engine();
			const std::size_t from = engine->frame_count();
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("connect1")));
			ASSERT_TRUE(studio->server_connected());
			ASSERT_TRUE(engine->wait_for_type(6, from, 3000).has_value());
		}
		// The frames of type since from, waiting up to a moment for count.
		std::vector<Bytes> frames_of(int type, std::size_t from, std::size_t count) {
			std::vector<Bytes> out;
			// With count 0 the condition holds at its first check, so the call returns what has
			// arrived so far without waiting for more.
			wait_until(
			        [&] {
				        // The condition may run many times, and each run rescans from the mark;
				        // without the clear, frames found earlier would be counted twice.
				        out.clear();
				        const auto all = engine->frames();
				        for (std::size_t i = from; i < all.size(); i++) {
					        if (all[i].type == type) {
						        out.push_back(all[i].payload);
					        }
				        }
				        return out.size() >= count;
			        },
			        count ? 3000 : 300);
			return out;
		}
		// The map menu's items after "Main": their labels.
		std::vector<std::string> map_labels() {
			std::vector<std::string> labels;
			GList* children = gtk_container_get_children(GTK_CONTAINER(widget("map1_menu")));
			bool   after    = false;
			for (GList* l = children; l; l = l->next) {
				const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
				if (after) {
					labels.push_back(label ? label : "");
				}
				// Set only after the push above, so "Main" itself and whatever stands before it
				// stay out of the labels.
				after = after || (label && std::string(label) == "Main");
			}
			// Frees the list alone: the items still belong to the menu, and the labels were copied
			// into strings.
			g_list_free(children);
			return labels;
		}
		// The menu must have at least one item, since the end of an empty list is null. With no
		// numbered map listed after it, the last item can be "Main" itself.
		GtkWidget* last_map_item() {
			GList*     children = gtk_container_get_children(GTK_CONTAINER(widget("map1_menu")));
			GtkWidget* last     = GTK_WIDGET(g_list_last(children)->data);
			g_list_free(children);
			return last;
		}
		// The number goes into the folder name in hexadecimal: 0x1a gives map1a, and 12 would give
		// map0c.
		void make_map(const char* root, int n) {
			make_directory(Get_mapped_name(home.file(root) + "/", n).c_str(), 0755, false);
		}
	};
} // namespace

TEST_F(Audio_maps, PlayAndStopAreSentByteForByte) {
	connect();
	std::size_t from = engine->frame_count();
	studio->play_audio(0, 70000, 100, false); // music numbers travel as 16 bits
	const auto music = frames_of(50, from, 1);
	ASSERT_EQ(music.size(), 1u);
	// After the two leading bytes come the payload length 6 (06 00), the type 50 (0x32) and the
	// payload, low bytes first. 70000 - 65536 = 4464 = 0x1170, hence 70 11; the volume 100 is 64
	// 00, and the last byte is the repeat flag.
	EXPECT_EQ(Fake_engine::frame(50, music[0]),
	          (Bytes{0x81, 0xF3, 0x06, 0x00, 0x32, 0x00, 0x70, 0x11, 0x64, 0x00, 0x00}));
	from = engine->frame_count();
	studio->stop_audio();
	const auto stop = frames_of(51, from, 1);
	ASSERT_EQ(stop.size(), 1u);
	EXPECT_EQ(Fake_engine::frame(51, stop[0]), (Bytes{0x81, 0xF3, 0x00, 0x00, 0x33}));
}

TEST_F(Audio_maps, TheDialogSendsItsValuesAndSpeechClearsRepeat) {
	connect();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("play_audio1")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("play_audio_dialog")));
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("audio_volume_spin"))), 100);
	GtkWidget* repeat = widget("audio_repeat_check");
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(repeat), TRUE);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("audio_track_spin")), 12);
	std::size_t from = engine->frame_count();
	gtk_button_clicked(GTK_BUTTON(widget("audio_play")));
	auto sent = frames_of(50, from, 1);
	// Stops the test here when no frame came, as sent[0] would then read past the end of an empty
	// vector.
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (Bytes{0, 12, 0, 100, 0, 1}));

	// The repeat box is still ticked from the first play, so this shows that choosing entry 2
	// clears it as well as greying it out; the last payload byte falls from 1 to 0 while track and
	// volume stay.
	gtk_combo_box_set_active(GTK_COMBO_BOX(widget("audio_type_combo")), 2);
	EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(repeat)));
	EXPECT_FALSE(gtk_widget_get_sensitive(repeat));
	from = engine->frame_count();
	gtk_button_clicked(GTK_BUTTON(widget("audio_play")));
	sent = frames_of(50, from, 1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (Bytes{2, 12, 0, 100, 0, 0}));
	gtk_combo_box_set_active(GTK_COMBO_BOX(widget("audio_type_combo")), 1);
	EXPECT_TRUE(gtk_widget_get_sensitive(repeat));

	from = engine->frame_count();
	gtk_button_clicked(GTK_BUTTON(widget("audio_stop")));
	EXPECT_EQ(frames_of(51, from, 1).size(), 1u);
	gtk_button_clicked(GTK_BUTTON(widget("audio_close")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("play_audio_dialog")));
}

TEST_F(Audio_maps, MapMenuListsMapsUntilTenAreMissing) {
	// The ten numbers 2 to 11 are missing in the second case, so the search ends before map 12. In
	// the third only 3 to 10 are missing after map 2, eight numbers, so 11 is still found and
	// shown in hexadecimal as 0b. Static and patch maps count alike.
	struct Case {
		std::vector<int>         statics, patches;
		std::vector<std::string> labels;
	} cases[] = {
	        {{1, 3}, {}, {"Map #01", "Map #03"}},
	        {{1}, {12}, {"Map #01"}},
	        {{}, {2, 11}, {"Map #02", "Map #0b"}},
	        {{}, {}, {}},
	};
	int round = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(round);
		// A new tree for each round keeps the maps of earlier rounds out of the search. The number
		// is raised only after its use, so folder and trace carry the same one.
		const std::string tree = "tree" + std::to_string(round++);
		make_directory(home.file(tree).c_str(), 0755, false);
		make_directory(home.file(tree + "/s").c_str(), 0755, false);
		make_directory(home.file(tree + "/p").c_str(), 0755, false);
		add_system_path("<STATIC>", home.file(tree + "/s"));
		add_system_path("<PATCH>", home.file(tree + "/p"));
		for (int n : c.statics) {
			make_map((tree + "/s").c_str(), n);
		}
		for (int n : c.patches) {
			make_map((tree + "/p").c_str(), n);
		}
		studio->setup_maps_list();
		EXPECT_EQ(map_labels(), c.labels);
	}
}

TEST_F(Audio_maps, OneGotoMapPerChoiceAndNoneForARebuild) {
	make_map("static", 1);
	make_map("static", 3);
	studio->setup_maps_list();
	connect();
	std::size_t from = engine->frame_count();
	GtkWidget*  map3 = last_map_item();
	// Choosing one item also unchecks "Main", a second state change that must not send a frame of
	// its own.
	gtk_menu_item_activate(GTK_MENU_ITEM(map3)); // the choice; Main is left
	auto sent = frames_of(35, from, 1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (Bytes{3, 0}));
	// Gives a second frame time to arrive; the call below takes only a snapshot.
	pump(100);
	EXPECT_EQ(frames_of(35, from, 0).size(), 1u);

	// The rebuild keeps map 3 chosen and sends nothing.
	from = engine->frame_count();
	studio->setup_maps_list();
	pump(100);
	// The item is looked up afresh because a rebuild may replace the widgets, which would leave
	// map3 dangling.
	EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(last_map_item())));
	EXPECT_TRUE(frames_of(35, from, 0).empty());

	from = engine->frame_count();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("main_map")));
	sent = frames_of(35, from, 1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (Bytes{0, 0}));
	pump(100);
	EXPECT_EQ(frames_of(35, from, 0).size(), 1u);
}

TEST_F(Audio_maps, NewMapProposesTheNextNumberAndRefusesAnExistingOne) {
	make_map("static", 1);
	make_map("patch", 3);
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_map_menu")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("newmap_dialog")));
	// One past the highest map in either folder, here 3 in the patch; the gap at 2 is not offered.
	EXPECT_EQ(studio->get_spin("newmap_num"), 4);
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("newmap_name")));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("newmap_num")), 3);
	gtk_button_clicked(GTK_BUTTON(widget("newmap_ok")));
	ASSERT_FALSE(responder->asked().empty());
	EXPECT_EQ(responder->asked().back().text, "Map 03 already exists");
	EXPECT_TRUE(gtk_widget_get_visible(widget("newmap_dialog")));

	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("newmap_num")), 4);
	gtk_button_clicked(GTK_BUTTON(widget("newmap_ok")));
	EXPECT_FALSE(gtk_widget_get_visible(widget("newmap_dialog")));
	EXPECT_TRUE(file_exists(home.file("patch/map04")));
	EXPECT_TRUE(file_exists(home.file("gamedat/map04")));
	// The test never calls setup_maps_list() itself, so the new entry shows that accepting the
	// dialog refreshed the menu.
	EXPECT_EQ(map_labels(), (std::vector<std::string>{"Map #01", "Map #03", "Map #04"}));
}

// Map 0x1a has its terrain in both folders, its fixed files only in static and one state file in
// gamedat, so each source can be told apart by its text. Patch map 2 is the target of the direct
// copy at the end.
TEST_F(Audio_maps, NewMapCopiesThePatchFileElseTheStaticOneAndOnlyExistingStates) {
	make_map("static", 0x1a);
	make_map("patch", 0x1a);
	make_map("patch", 2);
	make_map("gamedat", 0x1a);
	write_whole_file(home.file("patch/map1a/u7map"), "patch terrain");
	write_whole_file(home.file("static/map1a/u7map"), "static terrain");
	write_whole_file(home.file("static/map1a/u7ifix00"), "fixed 00");
	write_whole_file(home.file("static/map1a/u7ifix01"), "fixed 01");
	write_whole_file(home.file("gamedat/map1a/u7ireg05"), "state 05");
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("new_map_menu")));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("newmap_num")), 0x30);
	// The range is widened first because a spin button clamps its value to the range, and 0x1a
	// (26) could otherwise be cut down.
	gtk_spin_button_set_range(GTK_SPIN_BUTTON(widget("newmap_copy_num")), 0, 255);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("newmap_copy_num")), 0x1a);
	for (const char* id : {"newmap_copy_flats", "newmap_copy_fixed", "newmap_copy_ireg"}) {
		gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(id)), TRUE);
	}
	gtk_button_clicked(GTK_BUTTON(widget("newmap_ok")));
	EXPECT_EQ(read_whole_file(home.file("patch/map30/u7map")), "patch terrain");
	EXPECT_EQ(read_whole_file(home.file("patch/map30/u7ifix00")), "fixed 00");
	EXPECT_EQ(read_whole_file(home.file("patch/map30/u7ifix01")), "fixed 01");
	EXPECT_FALSE(file_exists(home.file("patch/map30/u7ifix02")));
	EXPECT_EQ(read_whole_file(home.file("gamedat/map30/u7ireg05")), "state 05");
	EXPECT_FALSE(file_exists(home.file("gamedat/map30/u7ireg00")));

	// Without a patch copy the static file is taken.
	std::remove(home.file("patch/map1a/u7map").c_str());
	EXPECT_TRUE(copy_map_file("<STATIC>/u7map", "<PATCH>/u7map", 0x1a, 2));
	EXPECT_EQ(read_whole_file(home.file("patch/map02/u7map")), "static terrain");
	EXPECT_FALSE(copy_map_file(std::string(120, 'x'), "<PATCH>/u7map", 0x1a, 2));
}

TEST_F(Audio_maps, TheShapeWindowsSoundButtonsPlayWithTheirVolumes) {
	connect();
	// Nothing for "none".
	std::size_t from = engine->frame_count();
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_sfx_first")), -1);
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_sfx_play")));
	EXPECT_TRUE(frames_of(50, from, 0).empty());
	// A negative volume plays at 100; no repeat.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_sfx_first")), 12);
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_sfx_volume")), -1);
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_sfx_play")));
	auto sent = frames_of(50, from, 1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0], (Bytes{1, 12, 0, 100, 0, 0}));
	from = engine->frame_count();
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_sfx_volume")), 40);
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_sfx_play")));
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget("shinfo_explosion_sfx_number")), 300);
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_explosion_sfx_play")));
	// Both clicks are awaited together, and the frames keep the order of the clicks: the sound at
	// volume 40, then the explosion.
	sent = frames_of(50, from, 2);
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[0], (Bytes{1, 12, 0, 40, 0, 0}));
	// 300 is 0x012c, sent low byte first as 2c 01.
	EXPECT_EQ(sent[1], (Bytes{1, 0x2c, 1, 100, 0, 0})); // the others play at 100
	from = engine->frame_count();
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_sfx_stop")));
	gtk_button_clicked(GTK_BUTTON(widget("shinfo_explosion_sfx_stop")));
	EXPECT_EQ(frames_of(51, from, 2).size(), 2u);
}

TEST_F(Audio_maps, TheDemoGameHasMapsOneAndThree) {
	// Only <STATIC> moves to the demo game; <PATCH> stays the test's own folder without maps, so
	// both labels come from the demo game.
	add_system_path("<STATIC>", std::string(ZOREL_DEMO_GAME) + "/static");
	studio->setup_maps_list();
	EXPECT_EQ(map_labels(), (std::vector<std::string>{"Map #01", "Map #03"}));
}
