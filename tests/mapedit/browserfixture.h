// The demo game's shape files for the drawing and browser tests: the
// application object started (for its zoom and animation settings), the
// demo game's folders as <STATIC> and a temporary <PATCH>, a test palette,
// and a window hosting one browser or drawing area.
#ifndef ZOREL_TESTS_MAPEDIT_BROWSERFIXTURE_H
#define ZOREL_TESTS_MAPEDIT_BROWSERFIXTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ibuf8.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/guikit.h"

class Demo_browser_test : public Studio_test {
protected:
	void SetUp() override;
	void TearDown() override;

	static std::string demo_static() { return std::string(ZOREL_DEMO_GAME) + "/static"; }
	// 6-bit palette, every colour distinct; 255 is the background.
	static std::vector<std::uint8_t> test_palette();
	// The palette as a drawer converts it (0xRRGGBB).
	static std::uint32_t rgb(int index);

	// A toplevel of that size holding child, shown and configured.
	GtkWidget* host(GtkWidget* child, int width, int height);
	// Paints the drawing area's draw handler into an image surface the
	// size of its allocation.
	cairo_surface_t* paint_offscreen(GtkWidget* area);
	// save_screenshot once the window has settled after a change.
	static void save_picture(GtkWidget* window, const std::string& name);
	// The colour of a pixel of an RGB24 surface.
	static std::uint32_t pixel(cairo_surface_t* s, int x, int y);

	std::unique_ptr<Shapes_vga_file> shapes;
	std::vector<std::uint8_t>        palette;
	GtkWidget*                       window = nullptr;
	Temp_dir                         patch;
};

#endif
