// The demo game's shapes.vga as an open-file object with its browser
// hosted in a window, for the shape commands' tests.
#ifndef ZOREL_TESTS_MAPEDIT_SHAPESFIXTURE_H
#define ZOREL_TESTS_MAPEDIT_SHAPESFIXTURE_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mapedit/shapebrowser.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/browserfixture.h"

class Shapes_file_test : public Demo_browser_test {
protected:
	void SetUp() override {
		Demo_browser_test::SetUp();
		const std::string path = demo_static() + "/shapes.vga";
		info                   = std::make_unique<Image_file_info>(
                "shapes.vga", path, std::make_unique<Shapes_vga_file>(path.c_str()),
                std::vector<File_locator>{},
                std::make_unique<Shape_group_file>(patch.file("shapes.grp")), nullptr);
		browser.reset(info->create_browser(info.get(), palette.data(), nullptr));
		chooser = dynamic_cast<Shape_chooser*>(browser.get());
		ASSERT_NE(chooser, nullptr);
		chooser->set_sender([](int, const unsigned char*, int len) { return len; });
		host(chooser->get_widget(), 600, 400);
		wait_until([&] { return chooser->get_layout().entry_count() > 0; });
	}
	void TearDown() override {
		browser.reset();
		info.reset();
		Demo_browser_test::TearDown();
	}
	Vga_file* vga() { return info->get_vga_file(); }
	void      select(int shape, int frame = 0) { select_shape(*chooser, shape, frame); }
	std::vector<std::uint8_t> pal() {
		std::vector<std::uint8_t> rgb(768);
		browser_palette_rgb(*chooser, rgb.data());
		return rgb;
	}
	// The head of the status line for shape s with its frame count now.
	std::string status_head(int s) {
		return "Shape " + std::to_string(s) + " (0x" + hex3(s) + ", " +
		       std::to_string(vga()->get_num_frames(s)) + " frames)";
	}
	static std::string hex3(int n) {
		char buf[16];
		std::snprintf(buf, sizeof buf, "%03x", n);
		return buf;
	}
	// The bytes of shape s as a stand-alone shape file.
	std::string shape_bytes(int s) {
		Shape*            shape = vga()->get_shape_all_frames(s);
		const std::string path  = patch.file("bytes.shp");
		write_shape_file(path.c_str(), &shape, 1, true);
		return read_whole_file(path);
	}

	std::unique_ptr<Image_file_info> info;
	std::unique_ptr<Object_browser>  browser;
	Shape_chooser*                   chooser = nullptr;
};

#endif
