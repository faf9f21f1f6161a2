// The usecode compile window against the stand-in compiler
// tests/support/vexc and the fake engine: the arguments, the output of
// both streams, how the end is reported, and one program at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "files/utils.h"
#include "mapedit/execpanel.h"
#include "mapedit/link.h"
#include "tests/mapedit/guikit.h"
#include "tests/support/fake_engine.h"

namespace {

	// Steps on by one character after each match, so overlapping matches count too: "aa" is found
	// twice in "aaa".
	int count_of(const std::string& text, const std::string& what) {
		int n = 0;
		for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
			++n;
		}
		return n;
	}

	class Compile_test : public Studio_test {
	protected:
		void SetUp() override {
			Studio_test::SetUp();
			// A skip in the base SetUp returns from that function alone, so it has to be tested
			// here before anything else is set up.
			if (IsSkipped()) {
				return;
			}
			// Read before use_stand_in, which builds the new PATH from it, and kept so that
			// TearDown can put it back.
			old_path = g_getenv("PATH") ? g_getenv("PATH") : "";
			use_stand_in(true);
			make_directory(home.file("src").c_str(), 0755, true);
			make_directory(home.file("patch").c_str(), 0755, true);
			write_whole_file(home.file("src/usecode.uc"), "void shapefn shape#(0x401) () {}\n");
			add_system_path("<SOURCE>", home.file("src"));
			add_system_path("<PATCH>", home.file("patch"));
		}
		// The environment and the system paths belong to the whole process, so whatever a test set
		// is undone here, or the next test would inherit an exit code or a sleep.
		void TearDown() override {
			Studio_test::TearDown();
			close_server_link();
			g_setenv("PATH", old_path.c_str(), TRUE);
			g_unsetenv("VEXC_EXIT");
			g_unsetenv("VEXC_SLEEP");
			clear_system_path("<SOURCE>");
			clear_system_path("<PATCH>");
		}
		// PATH with the stand-in's folder first, or only an empty folder.
		void use_stand_in(bool on) {
			const std::string empty = home.file("empty-bin");
			make_directory(empty.c_str(), 0755, true);
			const std::string path =
			        on ? std::string(ZOREL_SOURCE_DIR "/tests/support:") + old_path : empty;
			g_setenv("PATH", path.c_str(), TRUE);
		}
		std::string status() { return statusbar_text(widget("compile_status")); }
		std::string output() { return text_view_text(widget("compile_msgs")); }
		// Waits for a status that begins with "Done:", which both outcomes share; the caller then
		// checks which one it was. rfind with position 0 tests the start of the text alone.
		bool        wait_done() {
			       return wait_until([&] { return status().rfind("Done:", 0) == 0; }, 5000);
		}

		std::string old_path;
	};

} // namespace

TEST_F(Compile_test, AMissingSourceIsReportedAndOpensNoWindow) {
	start();
	struct Case {
		bool        source_defined;
		// A defined <SOURCE> is expanded in the message, even when its folder does not exist. An
		// undefined one stays in the text as it was written.
		std::string expected;
	} cases[] = {{true, "Source '" + home.file("src") + "/missing/usecode.uc' doesn't exist"},
	             {false, "Source '<SOURCE>/usecode.uc' doesn't exist"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.expected);
		if (c.source_defined) {
			add_system_path("<SOURCE>", home.file("src/missing"));
		} else {
			clear_system_path("<SOURCE>");
		}
		// Counted anew for each case, because the responder keeps the questions of the earlier
		// ones.
		const std::size_t before = responder->asked().size();
		studio->compile_usecode(false);
		ASSERT_EQ(responder->asked().size(), before + 1);
		EXPECT_EQ(responder->asked().back().text, c.expected);
		// With true the missing source adds no message, so the count stays where the first call
		// left it. Neither call may leave a panel behind.
		studio->compile_usecode(true);
		EXPECT_EQ(responder->asked().size(), before + 1);
		EXPECT_EQ(studio->get_compile_panel(), nullptr);
		EXPECT_FALSE(gtk_widget_get_visible(widget("compile_win")));
	}
}

TEST_F(Compile_test, SuccessShowsBothStreamsAndReloadsTheEngine) {
	Fake_engine engine(home.file("port"));
	ASSERT_TRUE(open_server_link(home.file("port").c_str()));
	// The link can be open on this side before the fake engine has taken the connection, so the
	// test waits for the other end as well.
	ASSERT_TRUE(wait_until([&] { return engine.connected(); }));
	start();
	gtk_menu_item_activate(GTK_MENU_ITEM(widget("compileusecode1")));
	EXPECT_TRUE(gtk_widget_get_visible(widget("compile_win")));
	ASSERT_TRUE(wait_done());
	EXPECT_EQ(status(), "Done:  Success");
	const std::string src = home.file("src");
	// Pins the order of the arguments: the output file in the patch folder, the source, then the
	// include folder joined to -I without a space.
	EXPECT_NE(output().find("vexc args: -o " + home.file("patch") + "/usecode " + src +
	                        "/usecode.uc -I" + src + "\n"),
	          std::string::npos)
	        << output();
	EXPECT_NE(output().find("vexc: a line on the error stream\n"), std::string::npos);
	// The end is told after all the output.
	EXPECT_EQ(output().substr(output().size() - 17), "Reloaded usecode\n");
	const auto frame = engine.wait_for_type(12, 0, 3000);
	ASSERT_TRUE(frame.has_value());
	EXPECT_TRUE(frame->payload.empty());
	// The type number 12 is the last byte, 0x0C; with an empty payload nothing comes after it.
	EXPECT_EQ(Fake_engine::frame(12), (Bytes{0x81, 0xF3, 0x00, 0x00, 0x0C}));
	// The window must be on screen and have had time to draw before its picture is taken.
	wait_until([&] { return gtk_widget_get_mapped(widget("compile_win")); });
	pump(100);
	save_screenshot(widget("compile_win"), "compile_win");
	EXPECT_TRUE(responder->asked().empty());
}

TEST_F(Compile_test, FailureSaysSoAndDoesNotReload) {
	Fake_engine engine(home.file("port"));
	ASSERT_TRUE(open_server_link(home.file("port").c_str()));
	start();
	// The child gets its environment when it is launched, so the exit code has to be set before
	// the click.
	g_setenv("VEXC_EXIT", "1", TRUE);
	gtk_button_clicked(GTK_BUTTON(widget("compile_btn")));
	ASSERT_TRUE(wait_done());
	EXPECT_EQ(status(), "Done:  Errors occurred");
	EXPECT_EQ(count_of(output(), "Compilation failed\n"), 1);
	EXPECT_EQ(count_of(output(), "Reloaded usecode"), 0);
	pump(100);
	// That no message comes can only be shown by waiting for a while. The pump before it lets
	// anything still queued go out first.
	EXPECT_FALSE(engine.wait_for_type(12, 0, 100).has_value());
}

TEST_F(Compile_test, NoCompilerOnThePathLeavesTheWindowEmpty) {
	start();
	// PATH is emptied after start, so the missing program is met at launch: the window is already
	// showing when the error is reported, and no line reaches the view.
	use_stand_in(false);
	studio->compile_usecode(false);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Error executing usecode compiler ('vexc')");
	EXPECT_TRUE(gtk_widget_get_visible(widget("compile_win")));
	EXPECT_EQ(output(), "");
}

TEST_F(Compile_test, ASecondCompileClearsTheView) {
	start();
	studio->compile_usecode(false);
	ASSERT_TRUE(wait_done());
	studio->compile_usecode(false);
	// The call returns while the child still runs. The status must have left the first run's
	// "Done:" by now, or the next wait_done would succeed at once on the old text.
	EXPECT_EQ(status(), "Running...");
	ASSERT_TRUE(wait_done());
	// One line from each run would make two; a count of one shows that the first run's output was
	// cleared.
	EXPECT_EQ(count_of(output(), "vexc args:"), 1);
	EXPECT_EQ(count_of(output(), "Reloaded usecode"), 1);
}

TEST_F(Compile_test, HaltStopsARunAndOneRunsAtATime) {
	start();
	// Without a window there is nothing to halt.
	gtk_button_clicked(GTK_BUTTON(widget("halt_compile_btn")));
	EXPECT_EQ(studio->get_compile_panel(), nullptr);
	// The sleep lasts far longer than wait_done waits, so a "Done:" seen below comes from the halt
	// and not from a normal end.
	g_setenv("VEXC_SLEEP", "30", TRUE);
	studio->compile_usecode(false);
	ASSERT_TRUE(wait_until([&] { return output().find("error stream") != std::string::npos; }));
	// A second compile is refused and leaves the first and its output alone.
	const std::string before = output();
	studio->compile_usecode(false);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Error executing usecode compiler ('vexc')");
	EXPECT_EQ(output(), before);
	EXPECT_TRUE(studio->get_compile_panel()->is_running());
	gtk_button_clicked(GTK_BUTTON(widget("halt_compile_btn")));
	ASSERT_TRUE(wait_done());
	// Ended by a signal: not a success.
	EXPECT_EQ(status(), "Done:  Errors occurred");
	EXPECT_EQ(count_of(output(), "Compilation failed\n"), 1);
	EXPECT_FALSE(studio->get_compile_panel()->is_running());
}

TEST_F(Compile_test, TheRunIsStoppedWhenAGameOpensOrTheEditorEnds) {
	start();
	g_setenv("VEXC_SLEEP", "30", TRUE);
	studio->compile_usecode(false);
	ASSERT_TRUE(studio->get_compile_panel()->is_running());
	// Opening a game hides the window and stops the child but keeps the panel, so the status can
	// still be read. The end is noticed a little later, hence the wait.
	studio->set_game("testgame", "");
	EXPECT_FALSE(gtk_widget_get_visible(widget("compile_win")));
	ASSERT_TRUE(wait_done());
	EXPECT_EQ(status(), "Done:  Errors occurred");
	// The opened game brought its own folders.
	add_system_path("<SOURCE>", home.file("src"));
	add_system_path("<PATCH>", home.file("patch"));

	// The stand-in prints its process id; exec keeps it for the sleep.
	studio->compile_usecode(false);
	ASSERT_TRUE(wait_until([&] { return output().find("error stream") != std::string::npos; }));
	ASSERT_TRUE(studio->get_compile_panel()->is_running());
	// The text is copied because the view goes away with the studio. stol stops at the first
	// character that is no digit, so what follows the number does no harm.
	const std::string shown = output();
	const auto        at    = shown.find("pid ");
	ASSERT_NE(at, std::string::npos) << shown;
	const pid_t pid = static_cast<pid_t>(std::stol(shown.substr(at + 4)));
	// kill treats 0 and negative numbers as process groups, so the check below would mean
	// something else for them.
	ASSERT_GT(pid, 0);
	studio.reset();
	// Stopped and reaped: no process, not even a zombie, has the number.
	EXPECT_EQ(kill(pid, 0), -1);
	EXPECT_EQ(errno, ESRCH);
}
