// bench_shapewindow <config> <data-folder> [rounds]: opening the
// shape-information window on a shape of the demo game until it has drawn,
// the first time and each later time, beside showing the bare
// "shape_window" of a builder loaded from the same builder file, the first
// time and each later time. All in one process: each round starts a fresh
// editor (on a copy of the configuration) and a fresh builder, after one
// round that is not counted (the process's one-time costs). Each timed
// showing or opening starts with the frame clock idle, as a user's does, so
// neither side's figure holds a wait for the clock's next tick after the
// frame drawn just before. Figures are medians over the rounds. Needs a
// display (xvfb-run -a in CI).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchgui.h"
#include "bench/benchkit.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"

namespace {
	using bench::Clock;
	using bench::seconds_since;

	constexpr int later_openings = 5;

	struct Times {
		std::vector<double> first, later;
		std::vector<double> fill; // later openings: the call alone, before drawing
		void                add(int opening, double seconds) {
			               (opening == 0 ? first : later).push_back(seconds * 1e3);
		}
	};

	void bare_round(const std::string& glade, Times& times) {
		GtkBuilder* builder = gtk_builder_new();
		if (!gtk_builder_add_from_file(builder, glade.c_str(), nullptr)) {
			std::fprintf(stderr, "bench_shapewindow: cannot load %s\n", glade.c_str());
			std::exit(1);
		}
		GtkWidget* win = GTK_WIDGET(gtk_builder_get_object(builder, "shape_window"));
		for (int i = 0; i <= later_openings; i++) {
			bench::let_frame_clock_idle();
			const auto t0 = Clock::now();
			bench::show_until_drawn(win);
			times.add(i, seconds_since(t0));
			gtk_widget_hide(win);
			bench::pump();
		}
		gtk_widget_destroy(win);
		g_object_unref(builder);
	}

	void studio_round(const std::string& config, const char* data, Times& times) {
		std::vector<std::string> args = {"zorel_studio", "-p", "-c", config,
		                                 "-x",           data, "-y", data};
		std::vector<char*>       argv;
		for (std::string& a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		ZorelStudio      studio(int(args.size()), argv.data());
		Shape_file_info* file = studio.get_shapes_file();
		auto* shapes = file ? dynamic_cast<Shapes_vga_file*>(file->get_vga_file()) : nullptr;
		if (!shapes || shapes->get_num_shapes() < 2) {
			std::fprintf(stderr, "bench_shapewindow: the game has no shapes\n");
			std::exit(1);
		}
		bench::pump();
		GtkWidget* win = studio.get_shape_window();
		const int  n   = shapes->get_num_shapes();
		for (int i = 0; i <= later_openings; i++) {
			// Another shape each time, spread over the file.
			const int shape = 1 + int((long long)(i * 7919 + 150) % (n - 1));
			bench::let_frame_clock_idle();
			const auto t0 = Clock::now();
			studio.open_shape_window(shape, 0, file, studio.get_shape_name(shape),
			                         &shapes->create_info(shape));
			if (i > 0) {
				times.fill.push_back(seconds_since(t0) * 1e3);
			}
			bench::show_until_drawn(win);
			times.add(i, seconds_since(t0));
			studio.close_shape_window();
			bench::pump();
		}
	}
} // namespace

int main(int argc, char** argv) {
	if (argc < 3 || argc > 4) {
		std::fprintf(stderr, "usage: bench_shapewindow <config> <data-folder> [rounds]\n");
		return 2;
	}
	const int                rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
	const bench::Temp_config config(argv[1]);
	const std::string        glade = std::string(argv[2]) + "/zorel_studio.glade";
	gtk_init(nullptr, nullptr);
	Times bare, studio, ignored;
	bare_round(glade, ignored);
	studio_round(config.path(), argv[2], ignored);
	for (int r = 0; r < rounds; r++) {
		bare_round(glade, bare);
		studio_round(config.path(), argv[2], studio);
	}
	const double bf = bench::median(bare.first), bl = bench::median(bare.later);
	const double sf = bench::median(studio.first), sl = bench::median(studio.later);
	std::printf("bench_shapewindow: medians of %d rounds, %d later openings each\n", rounds,
	            later_openings);
	bench::figure("bare_first", bf, "ms");
	bench::figure("bare_later", bl, "ms");
	bench::figure("open_first", sf, "ms");
	bench::figure("open_later", sl, "ms");
	bench::figure("open_later_call", bench::median(studio.fill), "ms");
	bench::ratio("open_first/bare_first", sf / bf, 1.3);
	bench::ratio("open_later/bare_later", sl / bl, 1.5);
	return 0;
}
