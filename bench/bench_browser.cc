// bench_browser <shapes.vga> <config> <data-folder> [redraws [case]]: lays out the
// shape browser for a shapes file in an offscreen window and redraws it
// (render, then show into a surface of the window's size), cycling the
// scroll position over the whole file: 1920 x 1080 at 100 % and 200 %,
// 3840 x 2160 at 200 %. Each figure is the median of five batches of
// redraws, each batch beside a batch of memset fills of the same surface,
// and a redraw is counted in those fills. The editor works on a copy of
// the configuration, so the zoom it stores never reaches the one given.
// A case name (hd_100, hd_200, uhd_200) runs only that case, for profiling.
// Needs a display (xvfb-run -a in CI).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchgui.h"
#include "bench/benchkit.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"

namespace {
	using bench::Clock;
	using bench::seconds_since;

	constexpr int batches = 5;

	// Seconds per memset fill of a w x h surface of 32-bit pixels.
	double fill_seconds(std::vector<unsigned char>& surface, int runs) {
		const auto t0 = Clock::now();
		for (int i = 0; i < runs; i++) {
			std::memset(surface.data(), i & 0xff, surface.size());
			asm volatile("" : : "r"(surface.data()) : "memory");
		}
		return seconds_since(t0) / runs;
	}

	struct Case {
		const char* name; // figure names: "<name>_redraw" and the rest
		int         width, height, zoom;
		double      goal; // fills per redraw; 0: no goal
	};

	void bench_case(ZorelStudio& studio, Shapes_vga_file& shapes,
	                const std::vector<std::uint8_t>& palette, const Case& c, int redraws) {
		while (studio.get_shape_scale() < c.zoom) {
			studio.zoom_up();
		}
		Shape_chooser chooser(&shapes, palette.data(), c.width, c.height);
		chooser.set_shapes_file(&shapes);
		GtkWidget* window = gtk_offscreen_window_new();
		gtk_window_set_default_size(GTK_WINDOW(window), c.width, c.height);
		gtk_container_add(GTK_CONTAINER(window), chooser.get_widget());
		gtk_widget_show_all(window);
		for (int i = 0; i < 100 && chooser.get_layout().entry_count() == 0; i++) {
			bench::pump();
			g_usleep(1000);
		}
		GtkWidget* area = chooser.get_drawing_area();
		const int  w    = gtk_widget_get_allocated_width(area),
		          h     = gtk_widget_get_allocated_height(area);

		const int  layouts = 20;
		const auto t0      = Clock::now();
		for (int i = 0; i < layouts; i++) {
			chooser.reset_layout(false);
		}
		const double layout_ms = seconds_since(t0) * 1000 / layouts;

		std::vector<unsigned char> fill_surface(std::size_t(c.width) * c.height * 4);
		cairo_surface_t*           surface =
		        cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height);
		cairo_t*            cr    = cairo_create(surface);
		GtkAdjustment*      adj   = gtk_range_get_adjustment(GTK_RANGE(chooser.get_vscroll()));
		const int           total = chooser.get_layout().total_height();
		const int           page  = h * 2 / c.zoom;
		int                 y     = 0;
		std::vector<double> redraw_s, fill_s, show_s;
		for (int b = 0; b < batches; b++) {
			fill_s.push_back(fill_seconds(fill_surface, redraws));
			const auto t1    = Clock::now();
			double     shown = 0;
			for (int i = 0; i < redraws; i++) {
				y = y + page / 3 < total ? y + page / 3 : 0;
				gtk_adjustment_set_value(adj, y); // renders the new view
				const auto t2 = Clock::now();
				chooser.set_drawing_context(cr);
				chooser.show(0, 0, w * 2 / c.zoom, h * 2 / c.zoom);
				chooser.set_drawing_context(nullptr);
				cairo_surface_flush(surface);
				shown += seconds_since(t2);
			}
			redraw_s.push_back(seconds_since(t1) / redraws);
			show_s.push_back(shown / redraws);
		}
		const double      redraw = bench::median(redraw_s), fill = bench::median(fill_s);
		const std::string n = c.name;
		std::printf("%s: %dx%d at %d %%, area %dx%d, %zu pictures, median of %d x %d redraws\n",
		            c.name, c.width, c.height, c.zoom * 50, w, h,
		            chooser.get_layout().entries().size(), batches, redraws);
		bench::figure((n + "_layout").c_str(), layout_ms, "ms");
		bench::figure((n + "_redraws").c_str(), 1 / redraw, "redraws/s");
		bench::figure((n + "_fills").c_str(), 1 / fill, "fills/s");
		bench::figure((n + "_fill_rate").c_str(), fill / redraw, "of the fill rate");
		// The redraw's two halves: painting the pictures into the 8-bit
		// buffer, and showing it (conversion and compositing).
		const double show = bench::median(show_s);
		bench::figure((n + "_render/fill").c_str(), (redraw - show) / fill, "fills");
		bench::figure((n + "_show/fill").c_str(), show / fill, "fills");
		if (c.goal > 0) {
			bench::ratio((n + "_redraw/fill").c_str(), redraw / fill, c.goal);
		} else {
			bench::figure((n + "_redraw/fill").c_str(), redraw / fill, "fills");
		}
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
		gtk_widget_destroy(window);
	}
} // namespace

int main(int argc, char** argv) {
	if (argc < 4) {
		std::fprintf(stderr,
		             "usage: bench_browser <shapes.vga> <config> <data-folder> [redraws [case]]\n");
		return 2;
	}
	const int                redraws = argc > 4 ? std::max(1, std::atoi(argv[4])) : 60;
	const bench::Temp_config config(argv[2]);
	std::vector<std::string> args = {"zorel_studio", "-p",    "-c", config.path(),
	                                 "-x",           argv[3], "-y", argv[3]};
	std::vector<char*>       cargs;
	for (std::string& a : args) {
		cargs.push_back(a.data());
	}
	cargs.push_back(nullptr);
	ZorelStudio               studio(int(args.size()), cargs.data());
	Shapes_vga_file           shapes(argv[1]);
	std::vector<std::uint8_t> palette(768);
	for (int i = 0; i < 256; i++) {
		palette[3 * i] = std::uint8_t(i & 63), palette[3 * i + 1] = std::uint8_t(i >> 2),
		            palette[3 * i + 2] = std::uint8_t(63 - (i & 63));
	}
	// The configuration may hold any zoom: start from 100 %.
	while (studio.get_shape_scale() > 2) {
		studio.zoom_down();
	}
	const Case cases[] = {{"hd_100", 1920, 1080, 2, 14},
	                      {"hd_200", 1920, 1080, 4, 16},
	                      {"uhd_200", 3840, 2160, 4, 0}};
	for (const Case& c : cases) {
		if (argc > 5 && std::strcmp(argv[5], c.name) != 0) {
			continue;
		}
		bench_case(studio, shapes, palette, c, redraws);
	}
	return 0;
}
