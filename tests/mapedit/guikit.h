// The GUI test kit: the application object built in a real window (under
// Xvfb in CI) from a temporary configuration, a responder that records
// every question and answers it, main-loop waits with time-outs, output
// captured at the descriptor level, and screenshots under
// <build>/test-artifacts/.
#ifndef ZOREL_TESTS_MAPEDIT_GUIKIT_H
#define ZOREL_TESTS_MAPEDIT_GUIKIT_H

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapedit/responder.h"
#include "mapedit/studio.h"
#include "tests/support/testsupport.h"

class Shape_chooser;

// Reaches the application object's open-game state, which opening a game
// fills in the program.
struct Studio_test_access {
	static void open_game(ZorelStudio& s, int game_index, int mod_index,
	                      const std::string& codepage) {
		s.static_path = "<STATIC>";
		s.game_index  = game_index;
		s.mod_index   = mod_index;
		s.codepage    = codepage;
	}
	static void set_palette(ZorelStudio& s, std::vector<std::uint8_t> pal) {
		s.palette = std::move(pal);
	}
	static bool reply_awaited(const ZorelStudio& s) { return s.reply_callback != nullptr; }
	// Stops the 100 ms palette and animation timer, for tests that tick
	// the drawers themselves.
	static void stop_palette_timer(ZorelStudio& s) {
		if (s.palette_timer != 0) {
			g_source_remove(s.palette_timer);
			s.palette_timer = 0;
		}
	}
	static void set_xforms(ZorelStudio& s, std::vector<std::array<std::uint8_t, 256>> tables) {
		s.xforms = std::move(tables);
	}
	// Makes an open file the one the main window shows (its browser aside).
	static void set_current_file(ZorelStudio& s, Shape_file_info* file) { s.current_file = file; }
};

// Answers questions in order from a queue (the default answer when it is
// empty) and keeps every question asked.
class Recording_responder {
public:
	Recording_responder();
	~Recording_responder();
	Recording_responder(const Recording_responder&)            = delete;
	Recording_responder& operator=(const Recording_responder&) = delete;

	void answer(Answer a) { answers.push_back(std::move(a)); }
	void answer_choice(int choice) {
		Answer a;
		a.choice = choice;
		answer(a);
	}
	// A chooser accepted with that path.
	void answer_path(const std::string& path) {
		Answer a;
		a.choice = 0;
		a.path   = path;
		answer(a);
	}
	// A text question answered with the button choice and that text.
	void answer_text(const std::string& text, int choice = 0) {
		Answer a;
		a.choice = choice;
		a.text   = text;
		answer(a);
	}
	const std::vector<Question>& asked() const { return questions; }
	// The text of the last question asked, "" before any.
	std::string last_question() const { return questions.empty() ? "" : questions.back().text; }

private:
	std::vector<Question> questions;
	std::deque<Answer>    answers;
};

// Collects what is written on a descriptor (1 or 2) while it lives.
class Fd_capture {
public:
	explicit Fd_capture(int fd);
	~Fd_capture();
	Fd_capture(const Fd_capture&)            = delete;
	Fd_capture& operator=(const Fd_capture&) = delete;
	// Everything written so far.
	std::string text();

private:
	int         fd;
	int         saved;
	std::string path;
};

// Runs the real colour chooser of a colour question and presses its OK at
// once, as a user accepting it without a change does.
Answer accept_real_colour_chooser(const Question& question);

// One real colour chooser, shown with its editor while it lives, that
// answers colour questions as the real one accepted without a change does
// (the colour set, read back and converted as the editor does), far faster
// than a dialog per question; other questions it leaves unanswered.
class Shown_colour_chooser {
public:
	Shown_colour_chooser();
	~Shown_colour_chooser();
	Shown_colour_chooser(const Shown_colour_chooser&)            = delete;
	Shown_colour_chooser& operator=(const Shown_colour_chooser&) = delete;

	Answer accept(const Question& question);
	int    questions() const { return asked; }

private:
	GtkWidget* dialog;
	int        asked = 0;
};

// Runs the main loop until pred holds or timeout_ms passed; pred's value.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 3000);
// Runs pending main-loop work for about ms milliseconds.
void pump(int ms = 50);
// Puts the main window's file-list cursor on the row of that file name, as
// a click does; false when no row holds it.
bool choose_in_file_list(GtkWidget* file_list, const std::string& name);
// Selects the first picture of the shape in the browser and chooses the
// frame on its spin; a test failure when the browser does not show it.
void select_shape(Shape_chooser& chooser, int shape, int frame = 0);
// Saves the widget's window as <build>/test-artifacts/<name>.png.
void save_screenshot(GtkWidget* widget, const std::string& name);
// The text a text view holds.
std::string text_view_text(GtkWidget* view);
// The message a status bar shows, "" when none.
std::string statusbar_text(GtkWidget* bar);
// Emits a mouse button event of the type (a press or a release) at (x, y)
// on the widget, as the toolkit delivers one; the handlers' result.
gboolean emit_button(GtkWidget* widget, double x, double y, GdkEventType type = GDK_BUTTON_PRESS,
                     guint button = 1);
// Emits a pointer motion to (x, y) with the buttons and keys of state held.
gboolean emit_motion(GtkWidget* widget, double x, double y, guint state = GDK_BUTTON1_MASK);

// A temporary home with a configuration, and the application object
// built on it with "-p -c <config> -x <data> -y <data>" and extra options.
class Studio_test : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The configuration's text before start-up; a game folder "testgame"
	// exists unless with_game is false. Without a default game among the
	// keys none is opened at start-up.
	void write_config(const std::string& zstudio_keys, bool with_game = true);
	// The configuration names "testgame" as the default game, its static
	// folder a link to the demo game's (only read), its patch folder empty.
	void write_demo_game_config();
	// The same with a copy of the demo game's static folder, for tests
	// whose editor may write there.
	void write_demo_game_copy_config();
	// The same with the demo game's patch folder copied as well.
	void write_whole_demo_game_copy_config();
	// Builds the application object (writing the default configuration
	// first when none was written).
	ZorelStudio& start(std::vector<std::string> extra = {});
	std::string  config_path() const { return home.file("zorel.cfg"); }
	std::string  config_text() const { return read_whole_file(config_path()); }
	GtkWidget*   widget(const char* id) const { return studio->get_widget(id); }

	Temp_dir                             home;
	std::string                          old_cwd;
	bool                                 config_written = false;
	std::unique_ptr<Recording_responder> responder;
	std::unique_ptr<ZorelStudio>         studio;
};

// The data folder of the build (the archives and the builder file).
std::string build_data_dir();

#endif
