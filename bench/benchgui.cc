/*
 * Turns the GTK main loop by hand until a window has painted or no event is left, and holds a
 * throwaway copy of a configuration file for the lifetime of one object.
 */
#include "bench/benchgui.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "files/utils.h"

namespace bench {

	void pump() {
		while (gtk_events_pending()) {
			gtk_main_iteration_do(FALSE);
		}
	}

	namespace {
		gboolean on_drawn(GtkWidget*, cairo_t*, gpointer flag) {
			*static_cast<bool*>(flag) = true;
			return FALSE;
		}
	} // namespace

	void show_until_drawn(GtkWidget* window) {
		bool         drawn = false;
		const gulong id    = g_signal_connect_after(window, "draw", G_CALLBACK(on_drawn), &drawn);
		gtk_widget_show(window);
		gtk_widget_queue_draw(window);
		while (!drawn) {
			gtk_main_iteration_do(TRUE);
		}
		// The handler writes to a local variable, so it must be gone before this function returns.
		g_signal_handler_disconnect(window, id);
	}

	void let_frame_clock_idle() {
		// The clock paces frames at 60 a second at most.
		g_usleep(50 * 1000);
		pump();
	}

	Temp_config::Temp_config(const char* config) {
		char name[] = "/tmp/zorel_bench_XXXXXX";
		if (!mkdtemp(name)) {
			std::perror("mkdtemp");
			std::exit(1);
		}
		dir  = name;
		file = dir + "/zorel.cfg";
		std::ifstream in(config, std::ios::binary);
		std::ofstream out(file, std::ios::binary);
		// Inserting an empty buffer sets the stream's fail bit, so an empty source file also ends
		// the program here.
		if (!in || !(out << in.rdbuf()) || !out.flush()) {
			std::fprintf(stderr, "bench: cannot copy %s into %s\n", config, dir.c_str());
			remove_directory(dir.c_str(), true);
			std::exit(1);
		}
	}

	Temp_config::~Temp_config() {
		remove_directory(dir.c_str(), true);
	}

} // namespace bench
