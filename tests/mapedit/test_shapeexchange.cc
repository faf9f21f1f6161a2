// Frames and shapes to and from files on the demo game's shapes.vga: PNG
// files as libpng reads them, export then import keeping the saved bytes,
// the colour mapping, the frame series, flat shapes, .shp files and the
// choosers the popup items open.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ibuf8.h"
#include "imaging/pngio.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "shapes/shapevga.h"
#include "tests/mapedit/shapesfixture.h"

namespace {
	// What libpng itself reads of a written picture.
	struct Png_facts {
		int                        colour_type = -1, palette_entries = 0, width = 0, height = 0;
		std::vector<unsigned char> trns;
		png_int_32                 xoff = 0, yoff = 0;
		bool                       has_offs = false;
	};

	Png_facts read_facts(const std::string& path) {
		Png_facts   f;
		std::FILE*  fp   = std::fopen(path.c_str(), "rb");
		png_structp png  = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop   info = png_create_info_struct(png);
		if (!fp || setjmp(png_jmpbuf(png))) {
			png_destroy_read_struct(&png, &info, nullptr);
			if (fp) {
				std::fclose(fp);
			}
			return f;
		}
		png_init_io(png, fp);
		png_read_info(png, info);
		f.colour_type  = png_get_color_type(png, info);
		f.width        = int(png_get_image_width(png, info));
		f.height       = int(png_get_image_height(png, info));
		png_colorp pal = nullptr;
		png_get_PLTE(png, info, &pal, &f.palette_entries);
		png_bytep     alpha = nullptr;
		int           n     = 0;
		png_color_16p c     = nullptr;
		if (png_get_tRNS(png, info, &alpha, &n, &c)) {
			f.trns.assign(alpha, alpha + n);
		}
		int unit   = 0;
		f.has_offs = png_get_oFFs(png, info, &f.xoff, &f.yoff, &unit) != 0;
		png_destroy_read_struct(&png, &info, nullptr);
		std::fclose(fp);
		return f;
	}

	// An 8 x 8 palette picture of one colour index.
	void write_tile_png(const std::string& path, const std::uint8_t* palette, int colour) {
		std::vector<std::uint8_t> px(64, std::uint8_t(colour));
		ASSERT_TRUE(export_png8(path.c_str(), -1, 8, 8, 8, 0, 0, px.data(), palette, 256, false));
	}
} // namespace

class ShapeExchange : public Shapes_file_test {};

// The written picture: colour type 3, 256 entries, entry 0 the background
// and transparent, the hot spot in oFFs; read back it leaves the shape's
// bytes as they were, for an RLE frame and a flat tile.
TEST_F(ShapeExchange, ExportThenImportKeepsTheShapeBytes) {
	for (int shape : {150, 3}) {
		SCOPED_TRACE(shape);
		select(shape, 0);
		Shape_frame*      frame  = vga()->get_shape(shape, 0);
		const std::string before = shape_bytes(shape);
		const std::string path   = patch.file("f" + std::to_string(shape));
		EXPECT_GT(export_frame(*chooser, path.c_str()), 0);
		const Png_facts f = read_facts(path + ".png");
		EXPECT_EQ(f.colour_type, PNG_COLOR_TYPE_PALETTE);
		EXPECT_EQ(f.palette_entries, 256);
		EXPECT_EQ(f.trns, std::vector<unsigned char>{0});
		EXPECT_EQ(f.width, frame->is_rle() ? frame->get_width() : 8);
		EXPECT_EQ(f.xoff, frame->is_rle() ? -frame->get_xright() : 0);
		EXPECT_EQ(f.yoff, frame->is_rle() ? -frame->get_ybelow() : 0);
		EXPECT_TRUE(import_frame((path + ".png").c_str(), info.get(), pal().data(), shape, 0));
		EXPECT_TRUE(info->is_modified());
		EXPECT_EQ(shape_bytes(shape), before);
	}
}

// ".png" is added unless the name ends in it exactly; an existing file is
// asked about, and No writes nothing.
TEST_F(ShapeExchange, ExportNamesAndTheOverwriteQuestion) {
	select(150);
	EXPECT_GT(export_frame(*chooser, patch.file("pic").c_str()), 0);
	EXPECT_TRUE(path_exists(patch.file("pic.png")));
	EXPECT_GT(export_frame(*chooser, patch.file("pic.PNG").c_str()), 0);
	EXPECT_TRUE(path_exists(patch.file("pic.PNG.png")));
	EXPECT_TRUE(responder->asked().empty());
	responder->answer_choice(1);
	EXPECT_EQ(export_frame(*chooser, patch.file("pic.png").c_str()), 0);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text,
	          "'" + patch.file("pic.png") + "' already exists.  Overwrite?");
	EXPECT_EQ(responder->asked()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
	responder->answer_choice(0);
	EXPECT_GT(export_frame(*chooser, patch.file("pic.png").c_str()), 0);
	// A folder that cannot be written.
	EXPECT_EQ(export_frame(*chooser, "/nonexistent/dir/x.png"), 0);
	EXPECT_EQ(responder->asked().back().text, "Error creating '/nonexistent/dir/x.png'");
}

// Nearest colour by squared distance, lowest index on ties, never 255; a
// pixel beyond the picture's palette becomes 255; the game's own palette
// maps nothing.
TEST(ColourMapper, NearestLowestNeverTransparent) {
	std::vector<std::uint8_t> game(768, 0);
	for (int i = 0; i < 256; i++) {
		game[3 * i] = std::uint8_t(i);
	}
	game[3 * 255] = 200; // the background looks like colour 200
	game[3 * 201] = 200; // and a later twin of 200
	const std::vector<std::uint8_t> picture{200, 0, 0, 10, 1, 0, 255, 255, 255};
	Colour_mapper                   m(game.data(), picture.data(), 3);
	EXPECT_FALSE(m.identity());
	EXPECT_EQ(m.map(0), 200);
	EXPECT_EQ(m.map(1), 10);
	EXPECT_EQ(m.map(2), 254);
	EXPECT_EQ(m.map(3), 255);
	EXPECT_EQ(m.map(255), 255);
	Colour_mapper same(game.data(), game.data(), 255);
	EXPECT_TRUE(same.identity());
	EXPECT_EQ(same.map(7), 7);
}

// A picture with a foreign palette is mapped, and never onto 255; one
// with a transparent entry brings that entry in as 255.
TEST_F(ShapeExchange, ForeignPaletteIsMapped) {
	select(150);
	std::vector<std::uint8_t> game = pal();
	std::vector<std::uint8_t> foreign(768);
	for (int i = 0; i < 256; i++) { // every colour off by one step
		for (int c = 0; c < 3; c++) {
			foreign[3 * i + c] = std::uint8_t(game[3 * i + c] ^ 1);
		}
	}
	std::vector<std::uint8_t> px(4 * 3);
	for (std::size_t i = 0; i < px.size(); i++) {
		px[i] = std::uint8_t(250 + i % 6); // 255 included, as a plain colour
	}
	const std::string path = patch.file("foreign.png");
	ASSERT_TRUE(
	        export_png8(path.c_str(), -1, 4, 3, 4, -2, -1, px.data(), foreign.data(), 256, false));
	ASSERT_TRUE(import_frame(path.c_str(), info.get(), game.data(), 150, 0));
	Shape_frame* f = vga()->get_shape(150, 0);
	EXPECT_EQ(f->get_width(), 4);
	EXPECT_EQ(f->get_height(), 3);
	EXPECT_EQ(f->get_xleft(), 1);
	EXPECT_EQ(f->get_yabove(), 1);
	Image_buffer8 img(4, 3);
	img.fill8(77);
	f->paint_rle(&img, 1, 1);
	for (int i = 0; i < 12; i++) {
		EXPECT_LT(img.get_bits()[i], 255) << i;
	}
}

TEST(SeriesBase, FromOneOfItsNames) {
	const std::pair<const char*, const char*> cases[] = {{"walk07.png", "walk"}, {"a.png", "a"},
	                                                     {"/d/x1.png", "/d/x1"}, {"07.png", ""},
	                                                     {"pic", "pic"},         {"ab", "ab"}};
	for (const auto& [name, base] : cases) {
		EXPECT_EQ(series_base(name), base) << name;
	}
}

// Export all frames writes base00.png...; choosing walk07.png imports the
// series from walk00.png into another shape, appending frames beyond its
// count; a series without 00 is refused on standard error.
TEST_F(ShapeExchange, FrameSeriesOutAndIn) {
	const std::string base = patch.file("walk");
	export_all_frames(*chooser, base.c_str(), 150);
	vga()->get_shape(150, 0);
	const int count = vga()->get_num_frames(150);
	for (int i = 0; i < count; i++) {
		char name[32];
		std::snprintf(name, sizeof name, "walk%02d.png", i);
		EXPECT_TRUE(path_exists(patch.file(name))) << name;
	}
	select(151);
	import_all_frames(*chooser, (base + "07.png").c_str(), 151);
	ASSERT_GE(vga()->get_num_frames(151), count);
	for (int i = 0; i < count; i++) {
		Shape_frame* a = vga()->get_shape(150, i);
		Shape_frame* b = vga()->get_shape(151, i);
		ASSERT_TRUE(a && b);
		EXPECT_EQ(a->get_width(), b->get_width());
		EXPECT_EQ(a->get_xleft(), b->get_xleft());
		EXPECT_EQ(a->get_yabove(), b->get_yabove());
	}
	EXPECT_TRUE(info->is_modified());
	EXPECT_EQ(chooser->get_status_text().rfind(status_head(151), 0), 0u)
	        << chooser->get_status_text();

	std::remove((base + "00.png").c_str());
	Cerr_capture err;
	import_all_frames(*chooser, (base + "03.png").c_str(), 151);
	EXPECT_NE(err.text.str().find("Invalid base file name for import of all frames!"),
	          std::string::npos);
}

// Into a flat: 34 files are refused, 32 accepted; a picture of another
// size is counted and refused; a single frame must be 8 x 8.
TEST_F(ShapeExchange, FlatSeriesLimits) {
	ASSERT_TRUE(Is_flat(info.get(), 5));
	select(5);
	const std::vector<std::uint8_t> game = pal();
	const std::string               base = patch.file("t");
	for (int i = 0; i < 34; i++) {
		char name[16];
		std::snprintf(name, sizeof name, "t%02d.png", i);
		write_tile_png(patch.file(name), game.data(), i);
	}
	import_all_frames(*chooser, (base + "00.png").c_str(), 5);
	ASSERT_FALSE(responder->asked().empty());
	EXPECT_EQ(responder->asked().back().text, "A flat can't have more than 32 frames.");
	EXPECT_FALSE(info->is_modified());
	std::remove((base + "33.png").c_str());
	std::remove((base + "32.png").c_str());
	import_all_frames(*chooser, (base + "00.png").c_str(), 5);
	EXPECT_EQ(vga()->get_num_frames(5), 32);
	EXPECT_EQ(vga()->get_shape(5, 31)->get_data()[0], 31);
	EXPECT_FALSE(vga()->get_shape(5, 31)->is_rle());

	std::vector<std::uint8_t> px(9 * 8, 1);
	ASSERT_TRUE(export_png8((base + "04.png").c_str(), -1, 9, 8, 9, 0, 0, px.data(), game.data(),
	                        256, false));
	import_all_frames(*chooser, (base + "00.png").c_str(), 5);
	EXPECT_EQ(responder->asked().back().text, "Unable to import all frames into a tile:\n\tThere "
	                                          "are 1 frames among 32 \n\twith a size "
	                                          "not 8px * 8px");
	EXPECT_EQ(responder->asked().back().buttons, std::vector<std::string>{"OK"});
	EXPECT_FALSE(import_frame((base + "04.png").c_str(), info.get(), game.data(), 5, 0));
	EXPECT_EQ(responder->asked().back().text, "Shape 5 must be 8x8");
	EXPECT_EQ(responder->asked().back().buttons, std::vector<std::string>{"Continue"});
}

// A frame number at the count appends, beyond it is refused with a
// message; an offset that puts the hot spot outside 16 bits is refused.
TEST_F(ShapeExchange, StaleFrameNumbersAndFarOffsets) {
	select(150);
	const std::string path = patch.file("f.png");
	ASSERT_GT(export_frame(*chooser, path.c_str()), 0);
	vga()->get_shape(150, 0);
	const int count = vga()->get_num_frames(150);
	EXPECT_TRUE(import_frame(path.c_str(), info.get(), pal().data(), 150, count));
	EXPECT_EQ(vga()->get_num_frames(150), count + 1);
	EXPECT_FALSE(import_frame(path.c_str(), info.get(), pal().data(), 150, count + 5));
	EXPECT_EQ(responder->asked().back().text,
	          "Frame " + std::to_string(count + 5) + " no longer exists.");

	std::vector<std::uint8_t> px(4, 1);
	const std::string         far = patch.file("far.png");
	ASSERT_TRUE(
	        export_png8(far.c_str(), -1, 2, 2, 2, 40000, 0, px.data(), pal().data(), 256, false));
	EXPECT_FALSE(import_frame(far.c_str(), info.get(), pal().data(), 150, 0));
	EXPECT_NE(responder->asked().back().text.find("too far"), std::string::npos);
}

// Export shape then import into another shape gives the same bytes; a
// file whose first value is not its size is ignored; a place that cannot
// be written is reported.
TEST_F(ShapeExchange, ShapeFilesOutAndIn) {
	select(150);
	export_shape(*chooser, patch.file("s150").c_str());
	ASSERT_TRUE(path_exists(patch.file("s150.shp")));
	const std::string bytes = read_whole_file(patch.file("s150.shp"));
	select(152);
	import_shape(*chooser, patch.file("s150.shp").c_str());
	EXPECT_EQ(shape_bytes(152), bytes);
	EXPECT_TRUE(info->is_modified());
	// The status line counts the imported frames.
	EXPECT_EQ(chooser->get_status_text().rfind(status_head(152), 0), 0u)
	        << chooser->get_status_text();

	std::string bad = bytes;
	bad[0]          = char(bad[0] + 1);
	write_whole_file(patch.file("bad.shp"), bad);
	select(153);
	const std::string before = shape_bytes(153);
	import_shape(*chooser, patch.file("bad.shp").c_str());
	EXPECT_EQ(shape_bytes(153), before);

	export_shape(*chooser, "/nonexistent/dir/x.shp");
	EXPECT_EQ(responder->asked().back().text, "Error writing '/nonexistent/dir/x.shp'");
	// Under it, the file layer's own reason.
	EXPECT_EQ(responder->asked().back().detail, "Error opening file /nonexistent/dir/x.shp");

	EXPECT_TRUE(shp_fits(true, 64, 0, 0));
	EXPECT_FALSE(shp_fits(true, 63, 0, 0));
	EXPECT_FALSE(shp_fits(false, 100, 100, 6));
	EXPECT_TRUE(shp_fits(false, 100, 100, 8));
	EXPECT_FALSE(shp_fits(false, 100, 100, 104));
}

// Each popup item asks through the responder with its title and filter,
// starting in <PATCH>, and acts on the chosen path.
TEST_F(ShapeExchange, PopupItemsAskForTheirFiles) {
	struct Row {
		void (*item)(Shape_chooser*);
		const char*   title;
		const char*   filter;
		const char*   pattern;
		Question_kind kind;
	};
	const Row rows[] = {
	        {on_export_frame, "Export frame to a .png file", "PNG Images", "*.png",
	         Question_kind::save_file},
	        {on_import_frame, "Import frame from a .png file", "PNG Images", "*.png",
	         Question_kind::open_file},
	        {on_export_all_frames, "Choose the base .png file name for all frames", "", "",
	         Question_kind::save_file},
	        {on_import_all_frames, "Choose the one of the .png sprites to import", "PNG Images",
	         "*.png", Question_kind::open_file},
	        {on_export_shape, "Choose the shp file name", "Shape files", "*.shp",
	         Question_kind::save_file},
	        {on_import_shape, "Choose the shp file to import", "Shape files", "*.shp",
	         Question_kind::open_file},
	};
	select(150);
	for (const Row& r : rows) {
		SCOPED_TRACE(r.title);
		const std::size_t before = responder->asked().size();
		r.item(chooser);
		ASSERT_EQ(responder->asked().size(), before + 1);
		const Question& q = responder->asked().back();
		EXPECT_EQ(q.text, r.title);
		EXPECT_EQ(q.filter_name, r.filter);
		EXPECT_EQ(q.filter_pattern, r.pattern);
		EXPECT_EQ(q.kind, r.kind);
	}
	responder->answer_path(patch.file("chosen"));
	on_export_frame(chooser);
	EXPECT_TRUE(path_exists(patch.file("chosen.png")));
}
