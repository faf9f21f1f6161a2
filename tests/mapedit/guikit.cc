/*
 * Runs the editor inside a test: a temporary home folder gets a configuration and game data,
 * start() builds the application from a made-up command line, and the helpers drive its widgets
 * and read back what they show. Nothing here enters the GTK main loop itself; wait_until() and
 * pump() turn it by hand, so queued events are handled only while one of them, or a dialog's own
 * loop, runs. Questions the program asks go to a responder that records them and answers from a
 * queue. A configuration has to be written before start(), which otherwise writes a default one.
 */
#include "tests/mapedit/guikit.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "files/utils.h"
#include "mapedit/shapebrowser.h"

std::string build_data_dir() {
	return ZOREL_BUILD_DIR "/data";
}

Recording_responder::Recording_responder() {
	// Answers are used up in the order queued; once none is left, a question gets a default
	// Answer. The lambda holds this object's address, so the destructor has to take the responder
	// away again.
	set_responder([this](const Question& q) {
		questions.push_back(q);
		if (answers.empty()) {
			return Answer{};
		}
		Answer a = answers.front();
		answers.pop_front();
		return a;
	});
}

Recording_responder::~Recording_responder() {
	set_responder(nullptr);
}

Fd_capture::Fd_capture(int fd_) : fd(fd_) {
	char      name[] = "/tmp/zorel-capture-XXXXXX";
	const int out    = mkstemp(name);
	path             = name;
	// Text still buffered belongs to the old target and has to leave before the descriptor is
	// switched, or it would end up in the capture.
	std::fflush(fd == 1 ? stdout : stderr);
	std::cout.flush();
	std::cerr.flush();
	// The duplicate keeps the old target open while fd points at the file; the destructor puts it
	// back. After dup2 the file stays open through fd, so out can be closed.
	saved = dup(fd);
	dup2(out, fd);
	close(out);
}

Fd_capture::~Fd_capture() {
	std::fflush(fd == 1 ? stdout : stderr);
	std::cout.flush();
	dup2(saved, fd);
	close(saved);
	std::remove(path.c_str());
}

std::string Fd_capture::text() {
	std::fflush(fd == 1 ? stdout : stderr);
	std::cout.flush();
	std::cerr.flush();
	return read_whole_file(path);
}

Answer accept_real_colour_chooser(const Question& question) {
	// The chooser runs its own loop once shown; this presses OK in it.
	g_idle_add(
	        +[](gpointer) -> gboolean {
		        GList* windows = gtk_window_list_toplevels();
		        bool   pressed = false;
		        for (GList* w = windows; w && !pressed; w = w->next) {
			        if (GTK_IS_COLOR_CHOOSER_DIALOG(w->data) &&
			            gtk_widget_get_visible(GTK_WIDGET(w->data))) {
				        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
				        pressed = true;
			        }
		        }
		        g_list_free(windows);
		        // The idle callback stays installed until it meets a visible chooser, as it may
		        // run before the dialog is shown.
		        return pressed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
	        },
	        nullptr);
	return run_real_dialog(question);
}

Shown_colour_chooser::Shown_colour_chooser()
    : dialog(gtk_color_chooser_dialog_new("Shown colour chooser", nullptr)) {
	g_object_set(dialog, "show-editor", TRUE, nullptr);
	gtk_widget_show(dialog);
	wait_until([&] { return gtk_widget_get_mapped(dialog); });
}

Shown_colour_chooser::~Shown_colour_chooser() {
	gtk_widget_destroy(dialog);
}

// Answers a colour question by passing the colour through the one dialog already shown, without
// running it. Other kinds get a default Answer and are not counted. 0x3366cc goes in as 0.2, 0.4,
// 0.8.
Answer Shown_colour_chooser::accept(const Question& question) {
	Answer answer;
	if (question.kind != Question_kind::colour) {
		return answer;
	}
	++asked;
	const GdkRGBA start = {((question.colour >> 16) & 0xff) / 255.0,
	                       ((question.colour >> 8) & 0xff) / 255.0,
	                       (question.colour & 0xff) / 255.0, 1.0};
	gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
	GdkRGBA chosen;
	gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &chosen);
	answer.choice = 0;
	answer.colour = chooser_colour(chosen.red, chosen.green, chosen.blue);
	return answer;
}

// The condition is tested before the clock, so one that already holds returns true without
// handling an event. The sleep of 2 ms is taken only when no event was waiting.
bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while (!pred()) {
		if (std::chrono::steady_clock::now() > end) {
			return false;
		}
		if (!g_main_context_iteration(nullptr, FALSE)) {
			g_usleep(2000);
		}
	}
	return true;
}

// Lasts the full time even when no events are left, which lets timers that fall due within it run.
void pump(int ms) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < end) {
		if (!g_main_context_iteration(nullptr, FALSE)) {
			g_usleep(2000);
		}
	}
}

void select_shape(Shape_chooser& chooser, int shape, int frame) {
	const auto& entries = chooser.get_layout().entries();
	for (std::size_t i = 0; i < entries.size(); i++) {
		if (entries[i].shape == shape) {
			chooser.select(int(i));
			chooser.choose_frame(frame);
			return;
		}
	}
	// FAIL returns from this function only; the caller carries on unless it checks for a fatal
	// failure.
	FAIL() << "shape " << shape << " not shown";
}

bool choose_in_file_list(GtkWidget* file_list, const std::string& name) {
	GtkTreeView*                                 view  = GTK_TREE_VIEW(file_list);
	GtkTreeModel*                                model = gtk_tree_view_get_model(view);
	GtkTreePath*                                 found = nullptr;
	std::pair<const std::string*, GtkTreePath**> want(&name, &found);
	// Returning TRUE ends the walk, so the first row whose column 1 equals the name wins. The path
	// handed to the callback is the model's own, hence the copy, which is freed below.
	gtk_tree_model_foreach(
	        model,
	        +[](GtkTreeModel* m, GtkTreePath* path, GtkTreeIter* iter, gpointer user) -> gboolean {
		        auto*  want = static_cast<std::pair<const std::string*, GtkTreePath**>*>(user);
		        gchar* text = nullptr;
		        gtk_tree_model_get(m, iter, 1, &text, -1);
		        const bool same = text && *want->first == text;
		        g_free(text);
		        if (same) {
			        *want->second = gtk_tree_path_copy(path);
		        }
		        return same;
	        },
	        &want);
	if (!found) {
		return false;
	}
	// The cursor cannot be set on a row under a collapsed parent, so the parents are opened first.
	gtk_tree_view_expand_to_path(view, found);
	gtk_tree_view_set_cursor(view, found, nullptr, FALSE);
	gtk_tree_path_free(found);
	return true;
}

std::string text_view_text(GtkWidget* view) {
	GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
	GtkTextIter    start, end;
	gtk_text_buffer_get_bounds(buffer, &start, &end);
	gchar*      text   = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
	std::string result = text;
	g_free(text);
	return result;
}

std::string statusbar_text(GtkWidget* bar) {
	GtkWidget*  area = gtk_statusbar_get_message_area(GTK_STATUSBAR(bar));
	GList*      kids = gtk_container_get_children(GTK_CONTAINER(area));
	// Gives an empty string when the message area's first child is missing or no label. Only the
	// list is freed, since the children belong to the area.
	std::string text =
	        kids && GTK_IS_LABEL(kids->data) ? gtk_label_get_text(GTK_LABEL(kids->data)) : "";
	g_list_free(kids);
	return text;
}

namespace {
	// Emits the signal with a pointer event of the type at (x, y), the rest
	// of it as given.
	template <class Event>
	gboolean emit_pointer_event(GtkWidget* widget, const char* signal, Event ev, GdkEventType type,
	                            double x, double y) {
		// The handler is called directly, bypassing the event queue, and its result is returned.
		// Fields not set here or by the caller are zero, the event's window included.
		ev.type      = type;
		ev.x         = x;
		ev.y         = y;
		gboolean ret = FALSE;
		g_signal_emit_by_name(widget, signal, &ev, &ret);
		return ret;
	}
} // namespace

gboolean emit_button(GtkWidget* widget, double x, double y, GdkEventType type, guint button) {
	GdkEventButton ev{};
	ev.button = button;
	// Double and triple presses go out on the press signal too, told apart by their type.
	return emit_pointer_event(
	        widget, type == GDK_BUTTON_RELEASE ? "button-release-event" : "button-press-event", ev,
	        type, x, y);
}

gboolean emit_motion(GtkWidget* widget, double x, double y, guint state) {
	GdkEventMotion ev{};
	ev.state = state;
	return emit_pointer_event(widget, "motion-notify-event", ev, GDK_MOTION_NOTIFY, x, y);
}

void save_screenshot(GtkWidget* widget, const std::string& name) {
	// The widget paints itself into an image: reading the window back from
	// the X server gives black where nothing is composited (Xvfb).
	const int width  = gtk_widget_get_allocated_width(widget);
	const int height = gtk_widget_get_allocated_height(widget);
	// A widget that has not been laid out yet measures 1 by 1; in that case no file is written.
	if (!gtk_widget_get_realized(widget) || width <= 1 || height <= 1) {
		return;
	}
	// A resize still queued (the accessibility layer queues some as it
	// describes changes) is laid out first: an unallocated widget cannot
	// be drawn.
	if (GtkWidget* top = gtk_widget_get_toplevel(widget); GTK_IS_WINDOW(top)) {
		gtk_container_check_resize(GTK_CONTAINER(top));
	}
	const std::string dir = ZOREL_BUILD_DIR "/test-artifacts";
	make_directory(dir.c_str(), 0755, true);
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_t*         cr      = cairo_create(surface);
	gtk_widget_draw(widget, cr);
	cairo_destroy(cr);
	cairo_surface_write_to_png(surface, (dir + "/" + name + ".png").c_str());
	cairo_surface_destroy(surface);
}

void Studio_test::SetUp() {
	// Skipping comes before anything is changed: old_cwd stays empty, which tells TearDown() that
	// there is no folder to return to.
	if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY")) {
		GTEST_SKIP() << "no display (run under xvfb-run -a)";
	}
	char cwd[4096];
	old_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
	// -p makes the working folder the home folder.
	ASSERT_EQ(chdir(home.path().c_str()), 0);
	responder = std::make_unique<Recording_responder>();
}

void Studio_test::TearDown() {
	// The application goes first, while the responder can still answer a question asked on the way
	// out; the events left over are then handled before the responder goes too.
	studio.reset();
	pump(10);
	responder.reset();
	if (!old_cwd.empty()) {
		(void)chdir(old_cwd.c_str());
	}
}

// The keys are inserted as they stand, so they must be well-formed XML. Empty keys still produce
// an empty default_game element.
void Studio_test::write_config(const std::string& zstudio_keys, bool with_game) {
	std::string games;
	if (with_game) {
		make_directory(home.file("testgame/static").c_str(), 0755, true);
		games = "<game><testgame><path>" + home.file("testgame") +
		        "</path><title>Test game</title><editing>yes</editing></testgame></game>";
	}
	// No game opens at start-up unless the test names one.
	const std::string keys = zstudio_keys.find("<default_game>") == std::string::npos
	                                 ? "<default_game></default_game>" + zstudio_keys
	                                 : zstudio_keys;
	write_whole_file(config_path(), "<config><disk><data_path>" + build_data_dir() +
	                                        "</data_path>" + games + "</disk><zstudio>" + keys +
	                                        "</zstudio></config>\n");
	config_written = true;
}

void Studio_test::write_demo_game_config() {
	write_config("<default_game>testgame</default_game>");
	// write_config() made a real, empty folder here, and a link cannot be created over it. Through
	// the link, a write to the static folder would reach the demo game itself.
	std::filesystem::remove(home.file("testgame/static"));
	std::filesystem::create_directory_symlink(std::string(ZOREL_DEMO_GAME) + "/static",
	                                          home.file("testgame/static"));
	make_directory(home.file("testgame/patch").c_str(), 0755, true);
}

void Studio_test::write_demo_game_copy_config() {
	write_config("<default_game>testgame</default_game>");
	std::filesystem::copy(std::string(ZOREL_DEMO_GAME) + "/static", home.file("testgame/static"),
	                      std::filesystem::copy_options::recursive |
	                              std::filesystem::copy_options::overwrite_existing);
}

void Studio_test::write_whole_demo_game_copy_config() {
	write_demo_game_copy_config();
	std::filesystem::copy(std::string(ZOREL_DEMO_GAME) + "/patch", home.file("testgame/patch"),
	                      std::filesystem::copy_options::recursive |
	                              std::filesystem::copy_options::overwrite_existing);
}

ZorelStudio& Studio_test::start(std::vector<std::string> extra) {
	if (!config_written) {
		write_config("");
	}
	std::vector<std::string> args = {
	        "zorel_studio",  "-s", "-p", "-c", config_path(), "-x", build_data_dir(), "-y",
	        build_data_dir()};
	args.insert(args.end(), extra.begin(), extra.end());
	std::vector<char*> argv;
	// The pointers lead into the strings of args, so args may not grow or be destroyed before the
	// constructor has returned. The closing null is not counted: without extra arguments the count
	// is 9 and argv holds 10 entries.
	for (std::string& a : args) {
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);
	studio = std::make_unique<ZorelStudio>(static_cast<int>(args.size()), argv.data());
	pump(20);
	return *studio;
}
