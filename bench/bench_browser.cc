// bench_browser <shapes.vga> <config> <data-folder> [redraws]: lays out the
// shape browser for a shapes file in a 1920 x 1080 offscreen window and
// redraws it (render, then show into a 1920 x 1080 surface) at 100 % and
// 200 %, cycling the scroll position over the whole file. Prints the
// layout time and redraws per second per zoom beside memset fills per
// second of the same surface, and their ratio. Needs a display (xvfb-run
// -a in CI).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mapedit/shapebrowser.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"

namespace {
	using Clock = std::chrono::steady_clock;

	double seconds_since(Clock::time_point t0) {
		return std::chrono::duration<double>(Clock::now() - t0).count();
	}

	void pump() {
		while (gtk_events_pending()) {
			gtk_main_iteration_do(FALSE);
		}
	}

	constexpr int width = 1920, height = 1080;

	double memset_fills_per_second(int runs) {
		std::vector<unsigned char> surface(std::size_t(width) * height * 4);
		const auto                 t0 = Clock::now();
		for (int i = 0; i < runs; i++) {
			std::memset(surface.data(), i & 0xff, surface.size());
			asm volatile("" : : "r"(surface.data()) : "memory");
		}
		return runs / seconds_since(t0);
	}

	void bench_zoom(Shapes_vga_file& shapes, const std::vector<std::uint8_t>& palette, int zoom,
	                int redraws, double fills) {
		Shape_chooser chooser(&shapes, palette.data(), width, height);
		chooser.set_shapes_file(&shapes);
		GtkWidget* window = gtk_offscreen_window_new();
		gtk_container_add(GTK_CONTAINER(window), chooser.get_widget());
		gtk_widget_show_all(window);
		for (int i = 0; i < 100 && chooser.get_layout().entry_count() == 0; i++) {
			pump();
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

		cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
		cairo_t*         cr      = cairo_create(surface);
		GtkAdjustment*   adj     = gtk_range_get_adjustment(GTK_RANGE(chooser.get_vscroll()));
		const int        total   = chooser.get_layout().total_height();
		const int        page    = h * 2 / zoom;
		const auto       t1      = Clock::now();
		int              y       = 0;
		for (int i = 0; i < redraws; i++) {
			y = y + page / 3 < total ? y + page / 3 : 0;
			gtk_adjustment_set_value(adj, y); // renders the new view
			chooser.set_drawing_context(cr);
			chooser.show(0, 0, w * 2 / zoom, h * 2 / zoom);
			chooser.set_drawing_context(nullptr);
		}
		cairo_surface_flush(surface);
		const double per_second = redraws / seconds_since(t1);
		std::printf("zoom %3d %%: %zu pictures, area %dx%d, layout %.2f ms, %.1f redraws/s, "
		            "memset %.1f fills/s, ratio %.3f\n",
		            zoom * 50, chooser.get_layout().entries().size(), w, h, layout_ms, per_second,
		            fills, per_second / fills);
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
		gtk_widget_destroy(window);
	}
} // namespace

int main(int argc, char** argv) {
	if (argc < 4) {
		std::fprintf(stderr,
		             "usage: bench_browser <shapes.vga> <config> <data-folder> [redraws]\n");
		return 2;
	}
	const int                redraws = argc > 4 ? std::max(1, std::atoi(argv[4])) : 300;
	std::vector<std::string> args    = {"zorel_studio", "-p",    "-c", argv[2],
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
	const double fills = memset_fills_per_second(redraws);
	for (int zoom : {2, 4}) {
		while (studio.get_shape_scale() < zoom) {
			studio.zoom_up();
		}
		bench_zoom(shapes, palette, zoom, redraws, fills);
	}
	return 0;
}
