/*
 * Moves shape frames between the game's shape files and PNG or .shp files on disk. Menu handlers
 * at the end run a file chooser, whose callback hands the chosen path to an export or import
 * function together with the browser it came from. Exports write indexed PNGs with the browser's
 * palette; imports map the picture's colours back onto that palette before building a frame. The
 * hot spot of a frame that is not a flat tile travels in the PNG offsets, so writing and reading
 * must use the same formula. Imports that change a shape mark its file modified and redraw the
 * browser.
 */
#include "mapedit/shapeexchange.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "imaging/pngio.h"
#include "mapedit/objbrowser.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapecommands.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	constexpr int tile_side   = 8;
	// Palette index 255 stands for "no pixel" both in the PNGs written here and in game pixels.
	constexpr int transparent = 255;

	// The selected entry's shape and frame; false without a selection.
	bool selected_entry(Shape_chooser& chooser, int& shnum, int& frnum) {
		const int sel = chooser.get_selected();
		// The index is checked against the present layout as well as for -1, so a selection beyond
		// the entries counts as none.
		if (sel < 0 || sel >= chooser.get_layout().entry_count()) {
			return false;
		}
		const Shape_entry& e = chooser.get_layout().entries()[std::size_t(sel)];
		shnum                = e.shape;
		frnum                = e.frame;
		return true;
	}

	bool ends_with(const std::string& s, const char* tail) {
		const std::size_t n = std::strlen(tail);
		return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
	}

	std::int64_t modification_time(const char* path) {
		struct stat st {};
		if (stat(path, &st) != 0) {
			return 0;
		}
		// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. Since 0 also means that stat
		// failed, callers can use it as "no file".
		return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
	}

	std::string series_name(const std::string& base, int i) {
		char num[16];
		// At least two digits: base "door" gives "door07.png" for 7 and "door100.png" for 100.
		// Export and import both build their names here, so they agree on the series.
		std::snprintf(num, sizeof num, "%02d.png", i);
		return base + num;
	}

	// The pixels of a picture read with import_png8, freed on leaving.
	struct Png_picture {
		int                             w = 0, h = 0, rowbytes = 0, xoff = 0, yoff = 0, palsize = 0;
		std::unique_ptr<std::uint8_t[]> pixels;
		std::unique_ptr<std::uint8_t[]> palette;

		bool read(const char* path) {
			std::uint8_t* pix = nullptr;
			std::uint8_t* pal = nullptr;
			// import_png8 hands back raw arrays; the members take them over only after it
			// succeeds, and free them with delete[].
			if (!import_png8(path, transparent, w, h, rowbytes, xoff, yoff, pix, pal, palsize)) {
				return false;
			}
			pixels.reset(pix);
			palette.reset(pal);
			return true;
		}
		// A row stride of 8 is required too, so the 64 pixels lie without gaps.
		bool is_tile() const { return w == tile_side && h == tile_side && rowbytes == tile_side; }
	};

	// The picture's pixels in game colours, row stride w.
	std::unique_ptr<std::uint8_t[]> game_pixels(const Png_picture&  pic,
	                                            const std::uint8_t* palette_rgb768) {
		// The source rows may be longer than w, so they are stepped by rowbytes, while the result
		// is packed at w bytes a row.
		auto          out = std::make_unique<std::uint8_t[]>(std::size_t(pic.w) * pic.h);
		Colour_mapper mapper(palette_rgb768, pic.palette.get(), pic.palette ? pic.palsize : 0);
		for (int y = 0; y < pic.h; y++) {
			const std::uint8_t* row = pic.pixels.get() + std::size_t(y) * pic.rowbytes;
			for (int x = 0; x < pic.w; x++) {
				out[std::size_t(y) * pic.w + x] = mapper.map(row[x]);
			}
		}
		return out;
	}
} // namespace

// The count is clamped to 0..256 (300 becomes 256, -5 becomes 0), so that neither the comparison
// nor a lookup goes past 256 colours.
Colour_mapper::Colour_mapper(const std::uint8_t* game_rgb, const std::uint8_t* picture_rgb, int n)
    : game(game_rgb), picture(picture_rgb), count(n < 0 ? 0 : (n > 256 ? 256 : n)) {
	// Only the picture's own count colours are compared: a 16-colour picture whose entries equal
	// the game's first 16 needs no mapping. A null picture palette is tested first, which keeps it
	// away from memcmp.
	same = !picture || std::memcmp(game, picture, std::size_t(count) * 3) == 0;
	for (auto& c : cache) {
		// -1 marks a colour not matched yet; each is worked out when a pixel first uses it.
		c = -1;
	}
}

std::uint8_t Colour_mapper::map(std::uint8_t pixel) {
	// Pixels beyond the picture's palette have no colour to match and become transparent.
	if (pixel == transparent || pixel >= count) {
		return transparent;
	}
	if (same) {
		return pixel;
	}
	if (cache[pixel] < 0) {
		const std::uint8_t* c    = picture + 3 * pixel;
		int                 best = 0;
		long                dist = -1;
		// The nearest game colour by squared RGB distance. The search stops before 255, so a
		// visible pixel never turns transparent. On a tie the lowest index wins, because only a
		// smaller distance replaces the best: distances 9, 4, 4 choose index 1.
		for (int i = 0; i < transparent; i++) {
			const std::uint8_t* g = game + 3 * i;
			const long dr = long(c[0]) - g[0], dg = long(c[1]) - g[1], db = long(c[2]) - g[2];
			const long d = dr * dr + dg * dg + db * db;
			if (dist < 0 || d < dist) {
				dist = d;
				best = i;
			}
		}
		cache[pixel] = std::int16_t(best);
	}
	return std::uint8_t(cache[pixel]);
}

void browser_palette_rgb(const Shape_chooser& chooser, std::uint8_t rgb[768]) {
	const std::uint32_t* colours = chooser.get_palette_colors();
	for (int i = 0; i < 256; i++) {
		// Colours are packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the
		// casts drop the higher bits. 0x102030 gives 0x10, 0x20, 0x30.
		rgb[3 * i]     = std::uint8_t(colours[i] >> 16);
		rgb[3 * i + 1] = std::uint8_t(colours[i] >> 8);
		rgb[3 * i + 2] = std::uint8_t(colours[i]);
	}
}

bool write_frame_png(const char* path, const Shape_frame& frame,
                     const std::uint8_t* palette_rgb768) {
	if (!frame.is_rle()) {
		// A flat is written as 64 raw bytes straight from the frame's data, so shorter data is
		// refused rather than read past its end.
		if (!frame.get_data() || frame.get_data_length() < tile_side * tile_side) {
			return false;
		}
		return export_png8(path, transparent, tile_side, tile_side, tile_side, 0, 0,
		                   frame.get_data(), palette_rgb768, 256, true);
	}
	Image_buffer8 img(frame.get_width(), frame.get_height());
	// Painting an RLE frame touches only the pixels it has; the fill makes the gaps come out
	// transparent.
	img.fill8(transparent);
	// Placing the hot spot at (xleft, yabove) brings the frame's top left corner to the image's
	// origin.
	frame.paint_rle(&img, frame.get_xleft(), frame.get_yabove());
	return export_png8(path, transparent, img.get_width(), img.get_height(), img.get_line_width(),
	                   -frame.get_xright(), -frame.get_ybelow(), img.get_bits(), palette_rgb768,
	                   256, true);
}

bool read_png_game_pixels(const char* path, const std::uint8_t* palette_rgb768, int& w, int& h,
                          std::unique_ptr<std::uint8_t[]>& pixels) {
	Png_picture pic;
	if (!pic.read(path)) {
		return false;
	}
	w      = pic.w;
	h      = pic.h;
	pixels = game_pixels(pic, palette_rgb768);
	return true;
}

// A null result with an empty error means the PNG could not be read. The error "size" is a marker
// for a flat that is not 8x8, which callers turn into their own message; any other text is ready
// to show.
std::unique_ptr<Shape_frame> read_frame_png(const char* path, const std::uint8_t* palette_rgb768,
                                            bool flat, std::string& error) {
	Png_picture pic;
	if (!pic.read(path)) {
		return nullptr;
	}
	auto pixels = game_pixels(pic, palette_rgb768);
	if (flat) {
		if (!pic.is_tile()) {
			error = "size";
			return nullptr;
		}
		return std::make_unique<Shape_frame>(pixels, tile_side, tile_side, tile_side, tile_side,
		                                     false);
	}
	// Reverses the offsets written on export, which are minus the extents right of and below the
	// hot spot. A picture 10 wide with xoff -3 has left = 10 - 3 - 1 = 6 and right = 10 - 1 - 6 =
	// 3, so left + right + 1 is the width again.
	const long left = long(pic.w) + pic.xoff - 1, above = long(pic.h) + pic.yoff - 1;
	const long right = pic.w - 1 - left, below = pic.h - 1 - above;
	// All four extents must fit in 16 signed bits; this is tested before the narrowing to int and
	// before a frame is built.
	for (long v : {left, above, right, below}) {
		if (v < INT16_MIN || v > INT16_MAX) {
			error = "The offsets of '" + std::string(path) + "' put its hot spot too far away.";
			return nullptr;
		}
	}
	try {
		return std::make_unique<Shape_frame>(pixels.get(), pic.w, pic.h, int(left), int(above),
		                                     true);
	} catch (const zorel_exception& e) {
		error = std::string("Can't import '") + path + "': " + e.what();
		return nullptr;
	}
}

namespace {
	// Puts frame into slot frnum, or appends it when frnum is the frame
	// count; any other number is refused with a message.
	bool put_frame(Shape& shape, std::unique_ptr<Shape_frame> frame, int frnum) {
		// Slots stay contiguous: with 5 frames, 0 to 4 replace, 5 appends and 6 is refused. In the
		// refused case the frame is freed when the parameter goes.
		if (frnum >= 0 && frnum < shape.get_num_frames()) {
			shape.set_frame(std::move(frame), frnum);
		} else if (frnum == shape.get_num_frames()) {
			shape.add_frame(std::move(frame), frnum);
		} else {
			alert("Frame %d no longer exists.", frnum);
			return false;
		}
		return true;
	}
} // namespace

// Returns the written file's modification time in nanoseconds, or 0 when nothing was exported:
// overwrite declined, no selection, no frame or a failed write.
std::int64_t export_frame(Shape_chooser& chooser, const char* chosen) {
	std::string path = chosen;
	// The suffix is added before the existence test, so the overwrite question is about the file
	// that will really be written.
	if (!ends_with(path, ".png")) {
		path += ".png";
	}
	if (file_exists(path)) {
		const std::string q = "'" + path + "' already exists.  Overwrite?";
		// The answer is the index of the button, so 0 is "Yes".
		if (prompt(q.c_str(), "Yes", "No") != 0) {
			return 0;
		}
	}
	int shnum = 0, frnum = 0;
	if (!selected_entry(chooser, shnum, frnum)) {
		return 0;
	}
	Shape_frame* frame = chooser.get_vga_file()->get_shape(shnum, frnum);
	if (!frame) {
		return 0;
	}
	std::uint8_t pal[768];
	browser_palette_rgb(chooser, pal);
	std::int64_t when = 0;
	// Reading the time back doubles as a check that the file exists after writing.
	if (!write_frame_png(path.c_str(), *frame, pal) ||
	    (when = modification_time(path.c_str())) == 0) {
		alert("Error creating '%s'", path.c_str());
		return 0;
	}
	return when;
}

// Marks the file modified but redraws nothing; that is left to the caller. A missing file or shape
// gives false before the PNG is opened.
bool import_frame(const char* path, Shape_file_info* file, const std::uint8_t* palette_rgb768,
                  int shnum, int frnum) {
	Vga_file* vga   = file ? file->get_vga_file() : nullptr;
	Shape*    shape = vga ? vga->get_shape_all_frames(shnum) : nullptr;
	if (!shape) {
		return false;
	}
	const bool  flat = Is_flat(file, shnum);
	std::string error;
	auto        frame = read_frame_png(path, palette_rgb768, flat, error);
	if (!frame) {
		if (error == "size") {
			char msg[80];
			std::snprintf(msg, sizeof msg, "Shape %d must be %dx%d", shnum, tile_side, tile_side);
			prompt(msg, "Continue");
		} else if (!error.empty()) {
			// The text holds a path, so it goes through "%s" and a percent sign in it is not taken
			// as a format.
			alert("%s", error.c_str());
		}
		return false;
	}
	if (!put_frame(*shape, std::move(frame), frnum)) {
		return false;
	}
	file->set_modified();
	return true;
}

void export_all_frames(Shape_chooser& chooser, const char* base, int shnum) {
	std::uint8_t pal[768];
	browser_palette_rgb(chooser, pal);
	Vga_file* vga = chooser.get_vga_file();
	// The result is dropped: the call is made for its effect on the file object, before the frame
	// count is read.
	vga->get_shape(shnum, 0);
	const int count = vga->get_num_frames(shnum);
	for (int i = 0; i < count; i++) {
		const std::string name = series_name(base, i);
		std::cout << "Writing " << name << std::endl;
		Shape_frame* frame = vga->get_shape(shnum, i);
		// A frame that is absent is skipped, and a failed write is reported without ending the
		// loop; later frames keep their own numbers.
		if (frame && !write_frame_png(name.c_str(), *frame, pal)) {
			alert("Error creating '%s'", name.c_str());
		}
	}
}

// Turns one chosen file of a series into its base: "door07.png" loses the 4-character ending and
// then two digits, giving "door". "door.png" also gives "door", and a name without a dot four from
// the end comes back whole.
std::string series_base(const std::string& name) {
	const std::size_t n = name.size();
	if (n < 4 || name[n - 4] != '.') {
		return name;
	}
	std::string base = name.substr(0, n - 4);
	const auto  m    = base.size();
	// The cast is needed because isdigit is undefined for negative char values, which bytes above
	// 127 can be.
	if (m >= 2 && std::isdigit(static_cast<unsigned char>(base[m - 1])) &&
	    std::isdigit(static_cast<unsigned char>(base[m - 2]))) {
		base.resize(m - 2);
	}
	return base;
}

namespace {
	// Every file of a flat series must be a tile, and there are at most 32.
	bool flat_series_fits(const std::string& base) {
		int files = 0, wrong = 0;
		// The series ends at the first number without a file, the same rule the import loop
		// follows. The whole series is read before the shape is touched, so a misfit leaves the
		// shape unchanged.
		for (int i = 0; file_exists(series_name(base, i)); i++) {
			Png_picture pic;
			if (!pic.read(series_name(base, i).c_str())) {
				alert("Can't read '%s'", series_name(base, i).c_str());
				return false;
			}
			files++;
			wrong += pic.is_tile() ? 0 : 1;
		}
		if (wrong) {
			const std::string msg = "Unable to import all frames into a tile:\n\tThere are " +
			                        std::to_string(wrong) + " frames among " +
			                        std::to_string(files) + " \n\twith a size not 8px * 8px";
			prompt(msg.c_str(), "OK");
			return false;
		}
		if (files > max_flat_frames) {
			alert("A flat can't have more than %d frames.", max_flat_frames);
			return false;
		}
		return true;
	}

	// The browser and every window showing the shape after a change.
	void changed(Shape_chooser& chooser) {
		if (chooser.get_file_info()) {
			chooser.get_file_info()->set_modified();
		}
		chooser.render();
		chooser.show_status();
		update_group_windows();
	}
} // namespace

void import_all_frames(Shape_chooser& chooser, const char* name, int shnum) {
	const std::string base = series_base(name);
	// A series has to start at 00, whichever of its files was chosen.
	if (!file_exists(series_name(base, 0))) {
		std::cerr << "Invalid base file name for import of all frames!" << std::endl;
		return;
	}
	Shape_file_info* file = chooser.get_file_info();
	const bool       flat = Is_flat(file, shnum);
	if (flat && !flat_series_fits(base)) {
		return;
	}
	Shape* shape = chooser.get_vga_file()->get_shape_all_frames(shnum);
	if (!shape) {
		return;
	}
	std::uint8_t pal[768];
	browser_palette_rgb(chooser, pal);
	bool any = false;
	// Counting up from 0 means each number either replaces a frame or is exactly the next to
	// append. Existing frames beyond the end of the series stay.
	for (int i = 0; file_exists(series_name(base, i)); i++) {
		const std::string path = series_name(base, i);
		std::string       error;
		auto              frame = read_frame_png(path.c_str(), pal, flat, error);
		if (!frame) {
			alert("%s", error.empty() || error == "size" ? ("Can't read '" + path + "'").c_str()
			                                             : error.c_str());
			// Frames already put in place are kept when a later one fails, so the refresh below
			// still has to run for them.
			break;
		}
		if (!put_frame(*shape, std::move(frame), i)) {
			break;
		}
		any = true;
	}
	if (any) {
		changed(chooser);
	}
}

void export_shape(Shape_chooser& chooser, const char* chosen) {
	std::string path = chosen;
	if (!ends_with(path, ".shp")) {
		path += ".shp";
	}
	int shnum = 0, frnum = 0;
	if (!selected_entry(chooser, shnum, frnum)) {
		return;
	}
	write_one_shape(*chooser.get_vga_file(), shnum, path);
}

bool write_one_shape(Vga_file& vga, int shnum, const std::string& path) {
	Shape* shape = vga.get_shape_all_frames(shnum);
	if (!shape) {
		return false;
	}
	// A failed write is shown to the user here, so callers need only the result.
	try {
		write_shape_file(path.c_str(), &shape, 1, true);
	} catch (const zorel_exception& e) {
		alert_failure("Error writing '" + path + "'", e);
		return false;
	}
	return true;
}

// Tells from the size and the first two little-endian numbers whether a file suits the shape. A
// flat must be whole 64-byte tiles: 192 bytes pass as three, 200 do not. Other shapes need a first
// number equal to the file size and a second that is a multiple of 4 within the file.
bool shp_fits(bool flat, std::uint64_t size, std::uint32_t first, std::uint32_t second) {
	if (flat) {
		return size > 0 && size % (tile_side * tile_side) == 0;
	}
	return size >= 8 && first == size && second <= size && second % 4 == 0;
}

void import_shape(Shape_chooser& chooser, const char* path) {
	int shnum = 0, frnum = 0;
	if (!file_exists(path) || !selected_entry(chooser, shnum, frnum)) {
		return;
	}
	// Opened at its end so that tellg gives the size; the seek then returns to the start for the
	// header.
	std::ifstream in(path, std::ios::binary | std::ios::ate);
	if (!in) {
		return;
	}
	const std::uint64_t size = std::uint64_t(in.tellg());
	in.seekg(0);
	// Zeroed because a file shorter than 8 bytes does not fill it.
	unsigned char head[8] = {};
	in.read(reinterpret_cast<char*>(head), sizeof head);
	// The top byte is widened before the shift, since 128 or more shifted by 24 does not fit in a
	// signed int.
	const auto first =
	        std::uint32_t(head[0] | head[1] << 8 | head[2] << 16 | std::uint32_t(head[3]) << 24);
	const auto second =
	        std::uint32_t(head[4] | head[5] << 8 | head[6] << 16 | std::uint32_t(head[7]) << 24);
	const bool flat = Is_flat(chooser.get_file_info(), shnum);
	if (!shp_fits(flat, size, first, second)) {
		return;
	}
	// For a flat, size / 64 is the frame count. This and the checks above come before load, so a
	// refused file leaves the shape as it was.
	if (flat && size / (tile_side * tile_side) > std::uint64_t(max_flat_frames)) {
		alert("A flat can't have more than %d frames.", max_flat_frames);
		return;
	}
	Shape* shape = chooser.get_vga_file()->get_shape_all_frames(shnum);
	if (!shape) {
		return;
	}
	try {
		shape->load(path);
	} catch (const zorel_exception& e) {
		alert("Can't read '%s': %s", path, e.what());
		return;
	}
	shape->set_modified();
	// The layout is rebuilt before drawing, as the loaded file may hold a different number of
	// frames.
	chooser.reset_layout(true);
	chooser.render();
	chooser.show_status();
	if (chooser.get_file_info()) {
		chooser.get_file_info()->set_modified();
	}
}

namespace {
	using Action = void (*)(Shape_chooser&, const char*);

	// Carries the browser and the action through the file chooser's untyped user pointer.
	struct Pending {
		Shape_chooser* chooser;
		Action         action;
	};

	void chosen(const char* filename, void* user) {
		auto* p = static_cast<Pending*>(user);
		p->action(*p->chooser, filename);
	}

	// The chooser, then the action on the chosen path.
	void choose(Shape_chooser* chooser, const char* title, const char* filter, const char* pattern,
	            GtkFileChooserAction mode, Action action) {
		if (!chooser) {
			return;
		}
		// Lives on this stack frame, so the callback may use it only while run_file_chooser has
		// not returned.
		Pending                  p{chooser, action};
		std::vector<std::string> patterns;
		// A null pattern leaves the list empty, as when choosing a base name for all frames.
		if (pattern) {
			patterns.emplace_back(pattern);
		}
		run_file_chooser(title, "<PATCH>", filter, patterns, mode, chosen, &p);
	}

	void with_selected_shape(Shape_chooser& chooser, const char* path,
	                         void (*fn)(Shape_chooser&, const char*, int)) {
		int shnum = 0, frnum = 0;
		if (selected_entry(chooser, shnum, frnum)) {
			fn(chooser, path, shnum);
		}
	}
} // namespace

void on_export_frame(Shape_chooser* chooser) {
	choose(chooser, "Export frame to a .png file", "PNG Images", "*.png",
	       GTK_FILE_CHOOSER_ACTION_SAVE,
	       [](Shape_chooser& c, const char* path) { export_frame(c, path); });
}

void on_import_frame(Shape_chooser* chooser) {
	choose(chooser, "Import frame from a .png file", "PNG Images", "*.png",
	       GTK_FILE_CHOOSER_ACTION_OPEN, [](Shape_chooser& c, const char* path) {
		       int shnum = 0, frnum = 0;
		       // The selection is read once a file has been chosen, not when the dialog opens.
		       if (!selected_entry(c, shnum, frnum)) {
			       return;
		       }
		       std::uint8_t pal[768];
		       browser_palette_rgb(c, pal);
		       // Redraws only after a successful import, since import_frame leaves the windows
		       // alone.
		       if (import_frame(path, c.get_file_info(), pal, shnum, frnum)) {
			       c.render();
			       c.show_status();
			       update_group_windows();
		       }
	       });
}

void on_export_all_frames(Shape_chooser* chooser) {
	choose(chooser, "Choose the base .png file name for all frames", nullptr, nullptr,
	       GTK_FILE_CHOOSER_ACTION_SAVE, [](Shape_chooser& c, const char* path) {
		       // The chosen name is the base as it stands; each frame's number and ".png" are
		       // appended to it.
		       with_selected_shape(c, path, export_all_frames);
	       });
}

void on_import_all_frames(Shape_chooser* chooser) {
	choose(chooser, "Choose the one of the .png sprites to import", "PNG Images", "*.png",
	       GTK_FILE_CHOOSER_ACTION_OPEN, [](Shape_chooser& c, const char* path) {
		       with_selected_shape(c, path, import_all_frames);
	       });
}

void on_export_shape(Shape_chooser* chooser) {
	choose(chooser, "Choose the shp file name", "Shape files", "*.shp",
	       GTK_FILE_CHOOSER_ACTION_SAVE, export_shape);
}

void on_import_shape(Shape_chooser* chooser) {
	choose(chooser, "Choose the shp file to import", "Shape files", "*.shp",
	       GTK_FILE_CHOOSER_ACTION_OPEN, import_shape);
}
