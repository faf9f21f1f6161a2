// bench_startup <config> <data-folder> [runs]: the time from starting the
// editor, opening the configuration's default game (the demo game), to its
// main window drawn, beside a bare GtkBuilder window loading
// the same builder file, each run in a fresh process. Prints the medians and
// their ratio, the goal; the goal holds for every run of this benchmark
// (scripts run it several times). The worst single pair of processes is
// printed as a figure: one pair is two samples, so a stall of the machine in
// either one shows there, and it is no measure of the editor alone.
// Needs a display (xvfb-run -a in CI).
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "bench/benchgui.h"
#include "bench/benchkit.h"
#include "files/utils.h"
#include "mapedit/studio.h"

namespace {

	int report_fd = -1;

	// The first frame drawn: tell the parent and stop.
	gboolean on_first_draw(GtkWidget*, cairo_t*, gpointer) {
		if (report_fd >= 0) {
			const char done = 'd';
			(void)write(report_fd, &done, 1);
			close(report_fd);
			report_fd = -1;
		}
		g_idle_add([](gpointer) -> gboolean { _exit(0); }, nullptr);
		return FALSE;
	}

	int run_studio(const char* config, const char* data) {
		std::vector<std::string> args = {"zorel_studio", "-s", "-p", "-c", config,
		                                 "-x",           data, "-y", data};
		std::vector<char*>       argv;
		for (std::string& a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		ZorelStudio studio(static_cast<int>(args.size()), argv.data());
		g_signal_connect_after(studio.get_main_window(), "draw", G_CALLBACK(on_first_draw),
		                       nullptr);
		studio.run();
		return 0;
	}

	int run_bare(const char* data) {
		gtk_init(nullptr, nullptr);
		GtkBuilder*       builder = gtk_builder_new();
		const std::string path    = std::string(data) + "/zorel_studio.glade";
		if (!gtk_builder_add_from_file(builder, path.c_str(), nullptr)) {
			return 1;
		}
		GtkWidget* window = GTK_WIDGET(gtk_builder_get_object(builder, "main_window"));
		g_signal_connect_after(window, "draw", G_CALLBACK(on_first_draw), nullptr);
		gtk_widget_show(window);
		gtk_main();
		return 0;
	}

	// Runs this program in mode in a fresh process; the milliseconds from
	// the fork to its first frame, or a negative value on failure.
	double time_child(const char* self, const std::vector<std::string>& mode, const char* home) {
		int pipe_fds[2];
		if (pipe(pipe_fds) != 0) {
			return -1;
		}
		const auto  start = std::chrono::steady_clock::now();
		const pid_t pid   = fork();
		if (pid == 0) {
			close(pipe_fds[0]);
			if (chdir(home) != 0) {
				_exit(127);
			}
			const int null_fd = open("/dev/null", O_WRONLY);
			dup2(null_fd, 1);
			dup2(null_fd, 2);
			const std::string        fd_text = std::to_string(pipe_fds[1]);
			std::vector<const char*> argv    = {self, "--child", fd_text.c_str()};
			for (const std::string& m : mode) {
				argv.push_back(m.c_str());
			}
			argv.push_back(nullptr);
			execv(self, const_cast<char* const*>(argv.data()));
			_exit(127);
		}
		close(pipe_fds[1]);
		char       got = 0;
		const bool ok  = read(pipe_fds[0], &got, 1) == 1;
		const auto end = std::chrono::steady_clock::now();
		close(pipe_fds[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		if (!ok) {
			return -1;
		}
		return std::chrono::duration<double, std::milli>(end - start).count();
	}

} // namespace

int main(int argc, char** argv) {
	if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
		report_fd = std::atoi(argv[2]);
		if (std::strcmp(argv[3], "studio") == 0 && argc == 6) {
			return run_studio(argv[4], argv[5]);
		}
		if (std::strcmp(argv[3], "bare") == 0 && argc == 5) {
			return run_bare(argv[4]);
		}
		return 2;
	}
	if (argc < 3 || argc > 4) {
		std::fprintf(stderr, "Usage: bench_startup <config> <data-folder> [runs]\n");
		return 2;
	}
	const int runs   = argc == 4 ? std::max(1, std::atoi(argv[3])) : 7;
	char      home[] = "/tmp/bench_startup_XXXXXX";
	if (!mkdtemp(home)) {
		return 1;
	}
	char          self[4096];
	const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
	if (len <= 0) {
		return 1;
	}
	self[len] = '\0';
	// The children start in the temporary home.
	char config[4096], data[4096];
	if (!realpath(argv[1], config) || !realpath(argv[2], data)) {
		std::fprintf(stderr, "bench_startup: %s or %s not found\n", argv[1], argv[2]);
		return 1;
	}
	std::vector<double> studio_ms, bare_ms;
	double              worst = 0;
	for (int i = 0; i < runs; ++i) {
		// Every run starts from the configuration given: a fresh copy,
		// which the editor may write.
		const bench::Temp_config copy(config);
		const double             s = time_child(self, {"studio", copy.path(), data}, home);
		const double             b = time_child(self, {"bare", data}, home);
		if (s < 0 || b < 0) {
			std::fprintf(stderr, "bench_startup: a run did not draw its window\n");
			return 1;
		}
		studio_ms.push_back(s);
		bare_ms.push_back(b);
		worst = std::max(worst, s / b);
	}
	const double s = bench::median(studio_ms), b = bench::median(bare_ms);
	std::printf("bench_startup: start-up to main window drawn, median of %d fresh processes\n",
	            runs);
	bench::figure("studio_demo_game", s, "ms");
	bench::figure("bare_builder_window", b, "ms");
	bench::ratio("studio/bare", b > 0 ? s / b : 0.0, 1.3);
	bench::figure("studio/bare_worst_pair", worst, "x");
	remove_directory(home, true); // -p left the editor's folders there
	return 0;
}
