/*
 * Starts the application for a drawing test, loads the demo game's shapes and a computed palette,
 * and hosts one widget in a window. The widget can then be painted into an image in memory, where
 * pixel() reads colours comparable with those of rgb(), or saved as a picture. The window is
 * destroyed ahead of the application it was shown under.
 */
#include "tests/mapedit/browserfixture.h"

#include "files/utils.h"
#include "mapedit/shapedraw.h"

void Demo_browser_test::SetUp() {
	Studio_test::SetUp();
	// A skip in the base SetUp returns from that function only, so it is checked again here.
	if (IsSkipped()) {
		return;
	}
	start();
	// The browsers' clocks are ticked by hand here.
	Studio_test_access::stop_palette_timer(*studio);
	add_system_path("<STATIC>", demo_static());
	add_system_path("<PATCH>", patch.path());
	palette = test_palette();
	shapes  = std::make_unique<Shapes_vga_file>((demo_static() + "/shapes.vga").c_str());
	shapes->read_info(DEVEL_GAME, true);
	Studio_test_access::set_xforms(*studio, {});
}

void Demo_browser_test::TearDown() {
	if (window) {
		gtk_widget_destroy(window);
		window = nullptr;
	}
	Studio_test::TearDown();
}

std::vector<std::uint8_t> Demo_browser_test::test_palette() {
	std::vector<std::uint8_t> pal(768);
	for (int i = 0; i < 256; i++) {
		// Red holds the low six bits of the index and green the top two, so no two indexes share a
		// colour. Index 200 gives 8, 51, 56, which rgb() turns into 0x20cce0.
		pal[3 * i]     = std::uint8_t(i & 63);
		pal[3 * i + 1] = std::uint8_t((i >> 6) * 16 + 3);
		pal[3 * i + 2] = std::uint8_t((i * 7) & 63);
	}
	return pal;
}

std::uint32_t Demo_browser_test::rgb(int index) {
	const std::vector<std::uint8_t> pal = test_palette();
	return std::uint32_t(pal[3 * index] * 4) << 16 | std::uint32_t(pal[3 * index + 1] * 4) << 8 |
	       std::uint32_t(pal[3 * index + 2] * 4);
}

GtkWidget* Demo_browser_test::host(GtkWidget* child, int width, int height) {
	window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	gtk_window_set_default_size(GTK_WINDOW(window), width, height);
	gtk_container_add(GTK_CONTAINER(window), child);
	gtk_widget_show_all(window);
	wait_until([&] { return gtk_widget_get_mapped(child) != 0; });
	pump(100);
	return window;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* Demo_browser_test::paint_offscreen(GtkWidget* area) {
	const int        w  = gtk_widget_get_allocated_width(area);
	const int        h  = gtk_widget_get_allocated_height(area);
	cairo_surface_t* s  = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
	cairo_t*         cr = cairo_create(s);
	gtk_widget_draw(area, cr);
	cairo_destroy(cr);
	cairo_surface_flush(s);
	return s;
}

std::uint32_t Demo_browser_test::pixel(cairo_surface_t* s, int x, int y) {
	const unsigned char* row =
	        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
	// The top byte of an RGB24 pixel is unused and is masked off.
	return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
}

void Demo_browser_test::save_picture(GtkWidget* window, const std::string& name) {
	pump(100); // a pending size allocation first: drawing needs it done
	save_screenshot(window, name);
}
