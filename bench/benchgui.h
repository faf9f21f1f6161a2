// What the benchmarks that open windows share: running the main loop until
// a window has drawn, and a copy of the configuration in a temporary folder,
// so that what the editor stores there (its zoom, its window sizes) never
// changes the configuration a later run is given.
#ifndef ZOREL_BENCH_BENCHGUI_H
#define ZOREL_BENCH_BENCHGUI_H

#include <gtk/gtk.h>

#include <string>

namespace bench {

	// Runs every pending event.
	void pump();

	// Shows the window (if it is not shown yet) and runs the main loop until
	// it has drawn a frame.
	void show_until_drawn(GtkWidget* window);

	// Waits longer than one frame of the toolkit's frame clock, then runs
	// every pending event: a window shown right after another frame waits
	// for the clock's next tick, which a timed figure must not include.
	void let_frame_clock_idle();

	class Temp_config {
	public:
		// Copies the configuration file into a new temporary folder; stops
		// the program with a message when it cannot.
		explicit Temp_config(const char* config);
		~Temp_config();
		Temp_config(const Temp_config&)            = delete;
		Temp_config& operator=(const Temp_config&) = delete;

		const std::string& path() const { return file; }
		const std::string& folder() const { return dir; }

	private:
		std::string dir;
		std::string file;
	};

} // namespace bench

#endif
