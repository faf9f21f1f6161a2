// The application's side of the engine link in a real window, against the
// fake engine: connecting and its failures, the poll's dispatch, the state
// reply, the toggles, losing the link and the retries, the send error
// report, the pending reply callback, and a soak run of random frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "files/utils.h"
#include "mapedit/payloads.h"
#include "tests/mapedit/guikit.h"
#include "tests/mapedit/linkkit.h"
#include "tests/support/fake_engine.h"

namespace {
	using Clock = std::chrono::steady_clock;

	bool contains(const std::string& text, const std::string& part) {
		return text.find(part) != std::string::npos;
	}

	// The encoder writes into a buffer of fixed size and returns the number of bytes used, so only
	// those first n bytes become the payload. The state tests rely on the result being 19 bytes
	// long.
	Bytes info_payload(int version, int edit_lift, int hide_lift, bool map_editing, bool tile_grid,
	                   int edit_mode) {
		Payload_buffer buf;
		const int      n = encode_info_message(buf, version, edit_lift, hide_lift, map_editing,
		                                       tile_grid, false, edit_mode);
		return Bytes(buf.begin(), buf.begin() + n);
	}

	long long ms_between(Clock::time_point a, Clock::time_point b) {
		return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
	}

	// A port on 127.0.0.1 that nobody listens on.
	int closed_port() {
		// Listening and then stopping yields a port number that was just free, so a connection to
		// it is refused. The port file goes into a temporary folder of its own and never meets the
		// one the editor reads.
		Temp_dir        dir;
		Server_listener l;
		EXPECT_TRUE(l.listen(dir.file("p")));
		const int port = l.port();
		l.stop();
		return port;
	}

	// The editor's side with a game open and the engine's port file in its
	// <GAMEDAT> folder.
	class Engine_link : public Engine_studio_test {
	protected:
		// Connects through the menu item; the engine's first frame is 06.
		void connect_by_menu() {
			// The count is taken before the click because connecting already sends the 06 frame.
			// Taken afterwards, it could lie past that frame and the wait below would time out.
			const std::size_t from = engine->frame_count();
			gtk_menu_item_activate(GTK_MENU_ITEM(widget("connect1")));
			// This holds without running the main loop: the menu handler connects before it
			// returns.
			ASSERT_TRUE(studio->server_connected());
			const auto first = engine->wait_for_type(6, from, 3000);
			ASSERT_TRUE(first.has_value());
			EXPECT_TRUE(first->payload.empty());
		}
		// Sends a frame, then a play_audio marker, and runs the main loop
		// until the marker's text has been shown: the frame has been read.
		void deliver(const Bytes& bytes) {
			// Frames of one connection arrive in order, so once the marker is shown the frame
			// before it has been dispatched. This works only for frames that keep the link; a test
			// that expects a drop must send directly, since its marker would never be read.
			ASSERT_TRUE(engine->send(bytes));
			// Each marker needs a number of its own, because asked() searches everything shown so
			// far and would find an earlier, identical text at once.
			const std::string mark = marker + std::to_string(++marks);
			// The leading byte stays 0x00, without which the text is not shown, and the text
			// follows from the second byte. "marker 1" thus makes a payload of 9 bytes.
			Bytes             audio(1 + mark.size(), 0x00);
			std::copy(mark.begin(), mark.end(), audio.begin() + 1);
			ASSERT_TRUE(engine->send_frame(50, audio));
			ASSERT_TRUE(wait_until([&] { return asked(mark); }, 5000)) << mark;
		}
		// The texts shown, without the markers.
		std::vector<std::string> shown() {
			std::vector<std::string> texts;
			for (const Question& q : responder->asked()) {
				// Searching backwards from position 0 can match only at the start of the text, so
				// this is a prefix test.
				if (q.text.rfind(marker, 0) != 0) {
					texts.push_back(q.text);
				}
			}
			return texts;
		}
		const char* connect_label() {
			return gtk_button_get_label(GTK_BUTTON(widget("connect_button")));
		}
		const char* play_label() { return gtk_button_get_label(GTK_BUTTON(widget("play_button"))); }
		bool        active(const char* id) {
			       return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
		}
		bool sensitive(const char* id) { return gtk_widget_get_sensitive(widget(id)); }
		// The engine's commands that the File menu holds among others, each
		// as sensitive as the tool controls: the ids that are not.
		std::vector<std::string> file_commands_not(bool on) {
			// Returning the offending ids instead of a bool lets a failed comparison with the
			// empty list name the menu items that are wrong.
			std::vector<std::string> wrong;
			for (const char* id : {"save_map_menu", "read_map_menu", "reload_usecode_menu"}) {
				if (sensitive(id) != on) {
					wrong.push_back(id);
				}
			}
			return wrong;
		}
		bool asked(const std::string& text) {
			for (const Question& q : responder->asked()) {
				if (q.text == text) {
					return true;
				}
			}
			return false;
		}

		const std::string marker = "marker ";
		int               marks  = 0;
	};

} // namespace

// Each case gets one step further than the one before: no file to open, a file too short to hold a
// port, and a port that refuses. After every failure the controls must look as they did before the
// attempt.
TEST_F(Engine_link, FailedConnectsSayWhyShowConnectAndScheduleNoRetry) {
	struct Case {
		const char* what;
		Bytes       port_bytes; // empty: no port file
		const char* message;
	};
	const int  port    = closed_port();
	const Case cases[] = {
	        {"no port file", {}, "Error opening temporary file in gamedat dir with port number.\n"},
	        {"1-byte port file",
	         {0x12},
	         "Error read temporary file in gamedat dir with port number.\n"},
	        {"closed port",
	         {static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port & 0xff)},
	         "Failed to connect.\n"},
	};
	for (const Case& c : cases) {
		// The file of the previous case has to go first, or the case without a port file would
		// depend on its place in the table.
		std::remove(port_file().c_str());
		if (!c.port_bytes.empty()) {
			write_whole_file(port_file(), std::string(c.port_bytes.begin(), c.port_bytes.end()));
		}
		// A capture for each case keeps a message of an earlier case from satisfying a later
		// check.
		Fd_capture err(2);
		gtk_menu_item_activate(GTK_MENU_ITEM(widget("connect1")));
		EXPECT_FALSE(studio->server_connected()) << c.what;
		EXPECT_TRUE(contains(err.text(), c.message)) << c.what << ": " << err.text();
		EXPECT_STREQ(connect_label(), "Connect") << c.what;
		EXPECT_FALSE(active("connect_button")) << c.what;
		EXPECT_STREQ(play_label(), "Play") << c.what;
		// Only a link that was once up and then got lost is retried; a connect that fails at the
		// user's request leaves no timer behind.
		EXPECT_EQ(studio->get_reconnect_timer(), 0u) << c.what;
		EXPECT_FALSE(sensitive("play_button")) << c.what;
		EXPECT_EQ(file_commands_not(false), std::vector<std::string>{}) << c.what;
	}
	// The toggle's attempt fails alike and leaves the button up.
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("connect_button")), TRUE);
	// The click handler runs inside the call above and puts the button back up itself, so no main
	// loop is needed before the check.
	EXPECT_FALSE(active("connect_button"));
	EXPECT_EQ(studio->get_reconnect_timer(), 0u);
}

TEST_F(Engine_link, ConnectsByMenuAndToggleAndDisconnectsByToggle) {
	start_engine();
	{
		// The inner block ends the capture as soon as the greeting is checked, so later output
		// goes to the real stdout again.
		Fd_capture out(1);
		connect_by_menu();
		EXPECT_TRUE(contains(out.text(), "Connected to server\n"));
	}
	EXPECT_STREQ(connect_label(), "Disconnect");
	EXPECT_TRUE(active("connect_button"));
	EXPECT_TRUE(sensitive("play_button"));
	EXPECT_TRUE(sensitive("edit_lift_spin"));
	EXPECT_EQ(file_commands_not(true), std::vector<std::string>{});
	// The state reply gives the controls definite values before the screenshot, here lift 3, hide
	// lift 12 and the tile grid on.
	deliver(Fake_engine::frame(6, info_payload(0, 3, 12, false, true, 1)));
	pump(100);
	save_screenshot(studio->get_main_window(), "engine_linked");

	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("connect_button")), FALSE);
	EXPECT_FALSE(studio->server_connected());
	EXPECT_TRUE(engine->wait_for_disconnect(3000));
	EXPECT_STREQ(connect_label(), "Connect");
	EXPECT_FALSE(sensitive("play_button"));
	EXPECT_EQ(file_commands_not(false), std::vector<std::string>{});

	// The first connection has already sent a 06, so the search must start behind the frames
	// counted here to prove that the second connection sends its own.
	const std::size_t from = engine->frame_count();
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("connect_button")), TRUE);
	EXPECT_TRUE(studio->server_connected());
	EXPECT_TRUE(engine->wait_for_type(6, from, 3000).has_value());
	EXPECT_TRUE(engine->wait_for_connections(2, 3000));
}

TEST_F(Engine_link, ConnectingWhileLinkedLeavesOnePollTimer) {
	start_engine();
	connect_by_menu();
	// The timer id is a GLib source id, which the default main context can look up. A second
	// connect must remove the first source, otherwise two timers would poll the link.
	const int first = studio->get_poll_timer();
	connect_by_menu();
	const int second = studio->get_poll_timer();
	EXPECT_GE(second, 0);
	EXPECT_EQ(g_main_context_find_source_by_id(nullptr, static_cast<guint>(first)), nullptr);
	EXPECT_NE(g_main_context_find_source_by_id(nullptr, static_cast<guint>(second)), nullptr);
	EXPECT_TRUE(engine->wait_for_connections(2, 3000));
	// The new link is the one polled.
	deliver(Fake_engine::frame(50, {0x00, 'O', 'k', 0x00}));
	EXPECT_EQ(shown(), std::vector<std::string>{"Ok"});
}

TEST_F(Engine_link, StateReplySetsTheControls) {
	start_engine();
	connect_by_menu();
	// The values differ from one another so that swapped fields would show: lift 5, hide lift 10,
	// map editing off, tile grid on, edit mode 4. With map editing off the button is down and its
	// label offers "Edit".
	deliver(Fake_engine::frame(6, info_payload(0, 5, 10, false, true, 4)));
	EXPECT_EQ(studio->get_spin("edit_lift_spin"), 5);
	EXPECT_EQ(studio->get_spin("hide_lift_spin"), 10);
	EXPECT_STREQ(play_label(), "Edit");
	EXPECT_TRUE(active("play_button"));
	EXPECT_TRUE(active("tile_grid_button"));
	EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("select_chunks1"))));

	// Map editing, and an edit mode out of range leaves the menu alone.
	deliver(Fake_engine::frame(6, info_payload(0, 2, 3, true, false, -1)));
	EXPECT_STREQ(play_label(), "Play");
	EXPECT_FALSE(active("play_button"));
	EXPECT_FALSE(active("tile_grid_button"));
	EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("select_chunks1"))));

	// A state that is not 19 bytes changes nothing.
	Fd_capture out(1);
	// One state serves for both wrong lengths: its 19 bytes plus one make 20, and the first 18 of
	// them make the short one. Its lifts of 9 would show in the spin buttons if either were
	// applied.
	Bytes      longer = info_payload(0, 9, 9, false, true, 0);
	longer.push_back(0);
	for (const Bytes& bad : {Bytes(longer.begin(), longer.begin() + 18), longer}) {
		deliver(Fake_engine::frame(6, bad));
		EXPECT_EQ(studio->get_spin("edit_lift_spin"), 2);
		EXPECT_EQ(studio->get_spin("hide_lift_spin"), 3);
		EXPECT_STREQ(play_label(), "Play");
		EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget("select_chunks1"))));
	}
	// Both messages are looked for after the loop, because the capture collects the output of both
	// deliveries.
	const std::string text = out.text();
	EXPECT_TRUE(contains(text, "Ignored an engine state of 18 bytes (19 expected)\n")) << text;
	EXPECT_TRUE(contains(text, "Ignored an engine state of 20 bytes (19 expected)\n")) << text;
	EXPECT_TRUE(studio->server_connected());
}

TEST_F(Engine_link, AnotherProtocolVersionDropsTheLinkWithoutRetry) {
	start_engine();
	connect_by_menu();
	// The frame is sent without a marker, since the editor hangs up on reading it and nothing sent
	// afterwards would be shown.
	ASSERT_TRUE(engine->send_frame(6, info_payload(1, 5, 10, false, true, 4)));
	ASSERT_TRUE(wait_until([&] { return !studio->server_connected(); }, 3000));
	EXPECT_TRUE(asked("Expected ZorelServer version 0, but got 1"));
	EXPECT_FALSE(studio->server_connected());
	EXPECT_STREQ(connect_label(), "Connect");
	EXPECT_FALSE(sensitive("play_button"));
	// The version is checked before the state is applied, so the lift of 5 in the same payload
	// must not reach the spin button.
	EXPECT_NE(studio->get_spin("edit_lift_spin"), 5);
	EXPECT_EQ(studio->get_reconnect_timer(), 0u);
	EXPECT_TRUE(engine->wait_for_disconnect(3000));
	// No retry comes.
	const auto end = Clock::now() + std::chrono::seconds(10);
	// The wait ends early if a second connection comes and otherwise after 10 seconds, long enough
	// for two retries of 4000 ms. Its result is not needed, as the next line counts the
	// connections.
	wait_until([&] { return Clock::now() > end || engine->connection_times().size() > 1; }, 11000);
	EXPECT_EQ(engine->connection_times().size(), 1u);
}

namespace {
	// One way of losing the link, with the text the editor prints for it. An empty bytes field
	// selects closing the connection instead of sending something.
	struct Loss {
		const char* what;
		Bytes       bytes; // empty: the engine closes the connection
		const char* output;
	};
	// GoogleTest finds this overload by the argument's type and prints the short name in its
	// reports in place of the raw bytes.
	void PrintTo(const Loss& loss, std::ostream* os) {
		*os << loss.what;
	}

	class Lost_link : public Engine_link, public ::testing::WithParamInterface<Loss> {};
} // namespace

TEST_P(Lost_link, DropsThenRetriesEvery4000msStartingWith06) {
	const Loss& loss = GetParam();
	start_engine();
	connect_by_menu();
	Fd_capture out(1);
	if (loss.bytes.empty()) {
		engine->close_client();
	} else {
		ASSERT_TRUE(engine->send(loss.bytes));
	}
	ASSERT_TRUE(wait_until([&] { return !studio->server_connected(); }, 3000));
	// The clock is read once the drop has been noticed, slightly after the retry timer was
	// started. The measured delay can therefore be a little under 4000 ms, which is why the lower
	// bound is 3800.
	const auto dropped = Clock::now();
	EXPECT_TRUE(contains(out.text(), loss.output)) << out.text();
	const guint timer = studio->get_reconnect_timer();
	ASSERT_NE(timer, 0u);
	// A poll of the lost link while the retry waits starts no second timer.
	studio->read_from_server();
	// Equal ids mean that the timer was neither replaced nor restarted, so the extra poll cannot
	// postpone the retry.
	EXPECT_EQ(studio->get_reconnect_timer(), timer);

	const std::size_t from = engine->frame_count();
	ASSERT_TRUE(engine->wait_for_disconnect(3000));
	ASSERT_TRUE(wait_until([&] { return studio->server_connected(); }, 6000));
	ASSERT_TRUE(engine->wait_for_connections(2, 3000));
	// Entry 0 is the connection made through the menu, entry 1 the one made by the retry.
	const auto times = engine->connection_times();
	EXPECT_GE(ms_between(dropped, times[1]), 3800);
	EXPECT_LE(ms_between(dropped, times[1]), 5000);
	const auto first = engine->wait_for_type(6, from, 3000);
	ASSERT_TRUE(first.has_value());
	// Connections are numbered from 1, so this shows that the 06 came over the new link and is not
	// a late frame of the old one.
	EXPECT_EQ(first->connection, 2);
	EXPECT_EQ(studio->get_reconnect_timer(), 0u);
	EXPECT_STREQ(connect_label(), "Disconnect");
}

// The three causes take different paths: the peer closes, the length is one above the maximum of
// 818, or the first bytes are not the expected magic. Each must end in the same drop and retry.
INSTANTIATE_TEST_SUITE_P(
        Causes, Lost_link,
        ::testing::Values(Loss{"peer closing", {}, "Disconnected from server\n"},
                          Loss{"length 819", Fake_engine::frame_with_length(819, 6, Bytes(819, 0)),
                               "Length 819 exceeds max\nError reading from server\n"},
                          Loss{"bad magic",
                               {0xF3, 0x81, 0x00, 0x00, 0x06},
                               "Bad magic read\nError reading from server\n"}),
        [](const ::testing::TestParamInfo<Loss>& info) {
	        // GoogleTest accepts only letters, digits and underscores in these names, so the
	        // descriptions with spaces cannot serve. The first letter picks the name, and names
	        // must be unique: a new cause starting with another letter would also be called
	        // BadMagic until it gets a branch here.
	        return std::string(info.param.what[0] == 'p'   ? "PeerClosing"
	                           : info.param.what[0] == 'l' ? "Length819"
	                                                       : "BadMagic");
        });

TEST_F(Engine_link, RetriesWhileTheEngineIsAwayAndAManualDisconnectStopsThem) {
	start_engine();
	connect_by_menu();
	// Listening stops before the client is closed, so that no retry can find an open port in
	// between.
	engine->stop_listening();
	engine->close_client();
	ASSERT_TRUE(wait_until([&] { return !studio->server_connected(); }, 3000));
	// The button shows the lost link once the first retry has failed.
	EXPECT_STREQ(connect_label(), "Disconnect");
	EXPECT_TRUE(sensitive("play_button"));
	ASSERT_TRUE(wait_until([&] { return std::string(connect_label()) == "Connect"; }, 6000));
	EXPECT_NE(studio->get_reconnect_timer(), 0u);
	EXPECT_TRUE(sensitive("play_button"));

	// Disconnecting by hand must also cancel a retry that is pending although there is no link to
	// close at this moment.
	studio->disconnect_from_server();
	EXPECT_EQ(studio->get_reconnect_timer(), 0u);
	EXPECT_FALSE(sensitive("play_button"));
	ASSERT_TRUE(engine->start_listening());
	// The engine listens again and the pump outlasts the 4000 ms period, so a timer that survived
	// the disconnect would connect now and be counted.
	pump(4500);
	EXPECT_FALSE(studio->server_connected());
	EXPECT_EQ(engine->connection_times().size(), 1u);
}

TEST_F(Engine_link, UnhandledAndUnbuiltTypesKeepTheLink) {
	start_engine();
	connect_by_menu();
	Fd_capture err(2);
	// The marker that follows each of these frames must still be shown, so every delivery also
	// proves that the link outlived the type before it.
	for (int type : {47, 0, 128, 22}) {
		deliver(Fake_engine::frame(type, {1, 2, 3}));
	}
	const std::string text = err.text();
	EXPECT_TRUE(contains(
	        text, "Warning: received unhandled message 47; this message is being ignored.\n"));
	EXPECT_TRUE(contains(
	        text, "Warning: received unhandled message 0; this message is being ignored.\n"));
	EXPECT_TRUE(contains(text, "Warning: got a usecode debugging message! (ignored)\n"));
	// A combo pick without a game's shapes file opens no editor.
	bool refused = false;
	for (const Question& q : responder->asked()) {
		refused = refused || q.text == "'shapes.vga' file isn't present";
	}
	EXPECT_TRUE(refused);
	EXPECT_TRUE(studio->server_connected());
	// An empty payload and the largest one are read and dispatched.
	Fd_capture out(1);
	// These are the two ends of the permitted range: a payload of 0 bytes and one of 818, a single
	// byte below the length that drops the link.
	deliver(Fake_engine::frame(7));
	deliver(Fake_engine::frame(8, Bytes(818, 0x5a)));
	EXPECT_TRUE(contains(out.text(), "Read 0 bytes from server\nID = 7\n"));
	EXPECT_TRUE(contains(out.text(), "Read 818 bytes from server\nID = 8\n"));
	EXPECT_TRUE(studio->server_connected());
}

TEST_F(Engine_link, PlayAudioTextAndSelectionStatus) {
	start_engine();
	connect_by_menu();
	deliver(Fake_engine::frame(50, {0x00, 0x48, 0x69, 0x00}));
	EXPECT_EQ(shown(), std::vector<std::string>{"Hi"});
	// In turn these have a first byte other than 0x00, no text after the first byte, and no bytes
	// at all. None may add a text or cost the link.
	for (const Bytes& nothing : {Bytes{0x01, 0x48, 0x69, 0x00}, Bytes{0x00}, Bytes{}}) {
		deliver(Fake_engine::frame(50, nothing));
	}
	EXPECT_EQ(shown(), std::vector<std::string>{"Hi"});

	struct Case {
		Bytes payload;
		bool  selection;
		bool  clipboard;
	};
	// The first byte stands for the selection and the second for the clipboard. A byte that is
	// absent counts as off: {0x01} enables cut but not paste, and an empty payload disables both.
	const Case cases[] = {{{0x01, 0x00}, true, false},
	                      {{0x00, 0x01}, false, true},
	                      {{0x01}, true, false},
	                      {{}, false, false}};
	for (const Case& c : cases) {
		deliver(Fake_engine::frame(30, c.payload));
		for (const char* id : {"cut1", "copy1", "properties1", "basic_properties1"}) {
			EXPECT_EQ(sensitive(id), c.selection) << id << " " << c.payload.size();
		}
		EXPECT_EQ(sensitive("paste1"), c.clipboard) << c.payload.size();
	}
}

TEST_F(Engine_link, PlaySendsMapEditingOnlyWhileLinked) {
	GtkButton* play = GTK_BUTTON(widget("play_button"));
	// Without a link the button is greyed. Enabling it by hand lets the click reach the handler,
	// which then has to notice the missing link and put the button back.
	gtk_widget_set_sensitive(GTK_WIDGET(play), TRUE);
	gtk_button_clicked(play);
	EXPECT_FALSE(active("play_button"));
	EXPECT_STREQ(play_label(), "Play");

	start_engine();
	connect_by_menu();
	const std::size_t from = engine->frame_count();
	gtk_button_clicked(play);
	EXPECT_STREQ(play_label(), "Edit");
	EXPECT_TRUE(active("play_button"));
	gtk_button_clicked(play);
	EXPECT_STREQ(play_label(), "Play");
	EXPECT_FALSE(active("play_button"));
	ASSERT_TRUE(engine->wait_for_frames(from + 2, 3000));
	const auto frames = engine->frames();
	EXPECT_EQ(frames[from].type, 9);
	// The value travels as two bytes, low byte first. Going from map editing to play sends 0, and
	// the second click sends 1 to turn map editing on again.
	EXPECT_EQ(frames[from].payload, (Bytes{0x00, 0x00}));
	EXPECT_EQ(frames[from + 1].type, 9);
	EXPECT_EQ(frames[from + 1].payload, (Bytes{0x01, 0x00}));

	studio->disconnect_from_server();
	gtk_widget_set_sensitive(GTK_WIDGET(play), TRUE);
	gtk_button_clicked(play);
	pump(100);
	// The pump gives a stray frame time to arrive; the count standing still shows that the click
	// sent nothing after the disconnect.
	EXPECT_EQ(engine->frame_count(), from + 2);
	EXPECT_FALSE(active("play_button"));
}

TEST_F(Engine_link, OneSendErrorReportPerConnection) {
	// One capture spans the whole test, so the counts below are running totals: 1 before any
	// connection, 2 after the first one has ended, 3 after the second one.
	Fd_capture         err(2);
	const std::uint8_t lift[2] = {3, 0};
	EXPECT_FALSE(studio->send_to_server(Server_message_type::edit_lift, lift, 2));
	EXPECT_FALSE(studio->send_to_server(Server_message_type::edit_lift, lift, 2));
	EXPECT_EQ(count_of(err.text(), "Error sending to server\n"), 1u);

	start_engine();
	connect_by_menu();
	// A successful connection rearms the report, which is why the next failure is printed although
	// earlier ones were already reported.
	EXPECT_TRUE(studio->send_to_server(Server_message_type::edit_lift, lift, 2));
	studio->disconnect_from_server();
	EXPECT_FALSE(studio->send_to_server(Server_message_type::edit_lift, lift, 2));
	EXPECT_FALSE(studio->send_to_server(Server_message_type::edit_lift, lift, 2));
	EXPECT_EQ(count_of(err.text(), "Error sending to server\n"), 2u);
	// A payload over the frame's limit is refused and counts as a failure.
	connect_by_menu();
	const Bytes big(819, 0);
	EXPECT_FALSE(studio->send_to_server(Server_message_type::display_text, big.data(), 819));
	EXPECT_FALSE(studio->send_to_server(Server_message_type::display_text, big.data(), 819));
	EXPECT_EQ(count_of(err.text(), "Error sending to server\n"), 3u);
	// Refusing a payload that is too long happens on the editor's side, so it is reported like a
	// failed send but leaves the link up.
	EXPECT_TRUE(studio->server_connected());
}

namespace {
	// Collects replies through the plain function pointer that the studio takes; client carries
	// the log. The log must outlive its registration, as the studio keeps only the pointer.
	struct Reply_log {
		std::vector<std::pair<int, Bytes>> replies;
		ZorelStudio*                       studio = nullptr;
		bool                               chain  = false; // stores a successor when called
		static void record(int type, const std::uint8_t* payload, int length, void* client) {
			auto* log = static_cast<Reply_log*>(client);
			// The bytes are copied because the test compares them long after the call that
			// delivered them has returned.
			log->replies.emplace_back(type, Bytes(payload, payload + length));
			if (log->chain) {
				// The studio is called back from inside its own dispatch here, which tests what
				// happens to a callback stored at that moment.
				log->studio->set_reply_callback(record, client);
			}
		}
	};
} // namespace

TEST_F(Engine_link, PendingCallbackGetsOneReplyThenIsCleared) {
	start_engine();
	connect_by_menu();
	Reply_log log;
	log.studio = studio.get();
	log.chain  = true;
	studio->set_reply_callback(Reply_log::record, &log);
	Fd_capture err(2);
	deliver(Fake_engine::frame(53, {1, 0, 2, 0, 3, 0, 0, 0}));
	deliver(Fake_engine::frame(5));
	// The callback stored itself again during the first reply, yet the second reply does not reach
	// it: a callback set from inside the call does not survive that call.
	ASSERT_EQ(log.replies.size(), 1u);
	EXPECT_EQ(log.replies[0].first, 53);
	EXPECT_EQ(log.replies[0].second, (Bytes{1, 0, 2, 0, 3, 0, 0, 0}));
	// With no browser shown the second reply goes nowhere.
	EXPECT_FALSE(contains(err.text(), "handle_reply"));

	// Its owner going clears it; another owner's leaves it alone.
	Reply_log other;
	studio->set_reply_callback(Reply_log::record, &log);
	studio->forget_reply_callback(&other);
	studio->forget_reply_callback(&log);
	deliver(Fake_engine::frame(4));
	EXPECT_EQ(log.replies.size(), 1u);
	studio->set_reply_callback(Reply_log::record, &other);
	// Both registrations use the same function, so only the client pointer tells the owners apart.
	// Forgetting log must therefore leave the callback that belongs to other in place.
	studio->forget_reply_callback(&log);
	deliver(Fake_engine::frame(34, {1, 0, 2, 0, 3, 0, 4, 0}));
	ASSERT_EQ(other.replies.size(), 1u);
	EXPECT_EQ(other.replies[0].first, 34);
	// Opening another game clears it.
	studio->set_reply_callback(Reply_log::record, &other);
	// Clearing asks for no owner, unlike forgetting, and drops the callback whoever set it.
	studio->clear_reply_callback();
	deliver(Fake_engine::frame(27));
	EXPECT_EQ(other.replies.size(), 1u);
	EXPECT_TRUE(studio->server_connected());
}

// The engine sends random frames of every type and length, one in a hundred
// malformed, while the test polls and reconnects directly.
TEST_F(Engine_link, SurvivesRandomFramesAndEndsLinked) {
	start_engine();
	connect_by_menu();
	constexpr int     frame_total = 100000;
	std::atomic<bool> done{false};
	// Set when the reading loop gives up, so the sender ends too instead of
	// waiting at every remaining malformed frame for a reconnection.
	std::atomic<bool> stop{false};
	std::thread       sender([&] {
        // The fixed seed gives the same sequence of frames in every run, so a failure can be
        // repeated.
        std::mt19937 rng(16);
        for (int i = 0; i < frame_total && !stop; ++i) {
            const int type   = static_cast<int>(rng() % 256);
            // The remainder lies between 0 and 818, so a frame counts as malformed only when it is
            // made so below.
            const int length = static_cast<int>(rng() % 819);
            Bytes     payload(static_cast<std::size_t>(length));
            for (auto& b : payload) {
                b = static_cast<std::uint8_t>(rng());
            }
            Bytes bytes     = Fake_engine::frame(type, payload);
            bool  close     = false;
            bool  malformed = rng() % 100 == 0;
            if (malformed) {
                switch (rng() % 3) {
                case 0:
                    // Inverting the first byte spoils the magic, which the editor must answer by
                    // dropping the link.
                    bytes[0] ^= 0xff;
                    break;
                case 1:
                    // The length field claims 819 to 1818 bytes, always above the maximum,
                    // whatever the payload really holds.
                    bytes = Fake_engine::frame_with_length(819 + static_cast<int>(rng() % 1000),
					                                             type, payload);
                    break;
                default:
                    // Half a frame followed by a close leaves the editor waiting for bytes that
                    // never come, so it has to recognise the end of the stream within a frame.
                    bytes.resize(bytes.size() / 2);
                    close = true;
                }
            }
            const auto give_up = Clock::now() + std::chrono::seconds(10);
            // Sending fails while no editor is connected, so the same frame is offered again each
            // millisecond. The deadline also covers the wait for the reconnection below, which
            // keeps a single frame from holding the thread for longer than about 10 seconds.
            while (!engine->send(bytes) && Clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (close) {
                engine->close_client();
            }
            // The next frames go to the connection the editor makes next.
            if (malformed) {
                const std::size_t seen = engine->connection_times().size();
                while (engine->connection_times().size() == seen && Clock::now() < give_up) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
        done = true;
    });
	Fd_capture        out(1);
	Fd_capture        err(2);
	int               reconnects = 0;
	const auto        end        = Clock::now() + std::chrono::seconds(240);
	while (!done && Clock::now() < end) {
		if (!studio->server_connected()) {
			// Connecting directly avoids the 4000 ms retry delay. About 1000 of the 100000 frames
			// are malformed, so waiting for the timer each time would take over an hour, against
			// the 240 seconds allowed here.
			if (studio->connect_to_server()) {
				++reconnects;
			}
			continue;
		}
		studio->read_from_server();
	}
	stop = true;
	// The thread uses locals of this test by reference and must end before they do. Nothing
	// between its start and this line may return early, as an ASSERT does: destroying a thread
	// that is still joinable terminates the program.
	sender.join();
	EXPECT_TRUE(done);
	EXPECT_GT(reconnects, 0);
	const std::size_t read = count_of(out.text(), " bytes from server\n");
	// A malformed frame costs the link, the frames before it arrive.
	EXPECT_GE(read, 90000u);
	// Around 1000 losses are to be expected, so 500 is a loose lower bound that does not depend on
	// the exact sequence.
	EXPECT_GE(reconnects, 500);
	// Whatever is left is read; then the link still works both ways.
	if (!studio->server_connected()) {
		ASSERT_TRUE(studio->connect_to_server());
	}
	// Frames that are still waiting may include a malformed one or the end of the stream, so this
	// loop can itself lose the link. That is why the connection is checked a second time
	// afterwards.
	while (studio->server_connected() && poll_server() == 1) {
		studio->read_from_server();
	}
	if (!studio->server_connected()) {
		ASSERT_TRUE(studio->connect_to_server());
	}
	EXPECT_EQ(studio->get_reconnect_timer(), 0u);
	// The editor's connect can succeed before the engine has accepted the connection, so the
	// engine's side is awaited before frames are counted.
	ASSERT_TRUE(wait_until([&] { return engine->connected(); }, 5000));
	const std::size_t  from    = engine->frame_count();
	const std::uint8_t grid[2] = {1, 0};
	EXPECT_TRUE(studio->send_to_server(Server_message_type::tile_grid, grid, 2));
	EXPECT_TRUE(engine->wait_for_type(10, from, 3000).has_value());
	EXPECT_TRUE(engine->send_frame(30, {1, 1}));
	ASSERT_TRUE(wait_until([&] { return sensitive("paste1"); }, 3000));
	EXPECT_TRUE(studio->server_connected());
}
