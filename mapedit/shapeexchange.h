// Frames and shapes between the shape browser and ordinary files: a frame,
// or every frame of a shape as a numbered series, to and from 8-bit palette
// PNG images (colours mapped onto the game palette on the way in), and a
// whole shape to and from a stand-alone shape file (.shp). The popup's
// handlers ask for the file first; the rest works on a chosen path.
#ifndef ZOREL_MAPEDIT_SHAPEEXCHANGE_H
#define ZOREL_MAPEDIT_SHAPEEXCHANGE_H

#include <cstdint>
#include <memory>
#include <string>

class Shape_chooser;
class Shape_file_info;
class Shape_frame;
class Vga_file;

// Maps the colours of an imported picture onto game colours 0 to 254: the
// nearest by the sum of squared differences, the lowest index on ties.
// Each picture colour is looked up once.
class Colour_mapper {
public:
	// game: 256 RGB triples of 8-bit components; picture: count triples.
	Colour_mapper(const std::uint8_t* game, const std::uint8_t* picture, int count);
	// Whether the picture's colours are the game's own (nothing to map).
	bool identity() const { return same; }
	// The game colour for a picture pixel; 255 (transparent) stays, and so
	// does any pixel beyond the picture's palette.
	std::uint8_t map(std::uint8_t pixel);

private:
	const std::uint8_t* game;
	const std::uint8_t* picture;
	int                 count;
	bool                same;
	std::int16_t        cache[256];
};

// The browser's palette as 256 RGB triples of 8-bit components.
void browser_palette_rgb(const Shape_chooser& chooser, std::uint8_t rgb[768]);

// Writes a frame as a palette PNG (transparent colour at entry 0, hot spot
// in the offset); false when it cannot be written.
bool write_frame_png(const char* path, const Shape_frame& frame,
                     const std::uint8_t* palette_rgb768);

// Reads a PNG into a frame (flat: it must be 8 x 8); null with the reason
// in error, empty when the file simply could not be read.
std::unique_ptr<Shape_frame> read_frame_png(const char* path, const std::uint8_t* palette_rgb768,
                                            bool flat, std::string& error);

// A PNG's pixels mapped onto the game colours (row stride w); false when
// the file cannot be read.
bool read_png_game_pixels(const char* path, const std::uint8_t* palette_rgb768, int& w, int& h,
                          std::unique_ptr<std::uint8_t[]>& pixels);

// Export frame: the selected frame to path (".png" appended when missing),
// asking before overwriting. The written file's modification time in
// nanoseconds, 0 when nothing was written.
std::int64_t export_frame(Shape_chooser& chooser, const char* path);
// Replaces (or appends, as the next frame) frame frnum of shape shnum from a
// PNG; true when the shape changed.
bool import_frame(const char* path, Shape_file_info* file, const std::uint8_t* palette_rgb768,
                  int shnum, int frnum);
// Every frame of shape shnum as base + "%02d.png".
void export_all_frames(Shape_chooser& chooser, const char* base, int shnum);
// The series named by one of its files into shape shnum.
void import_all_frames(Shape_chooser& chooser, const char* name, int shnum);
// The base of a frame series from one of its names: "walk07.png" gives
// "walk", "a.png" gives "a"; a name without ".png" is its own base.
std::string series_base(const std::string& name);
// The selected shape to a .shp file (appended when missing).
void export_shape(Shape_chooser& chooser, const char* path);
// Shape shnum of vga, all its frames, as a .shp file at path; false when
// the file has no such shape or it cannot be written (which the message
// box says).
bool write_one_shape(Vga_file& vga, int shnum, const std::string& path);
// The selected shape read whole from a .shp file that passes the size test.
void import_shape(Shape_chooser& chooser, const char* path);
// Whether a .shp file of size bytes, starting with the two 32-bit values,
// can be read into a flat or an RLE shape.
bool shp_fits(bool flat, std::uint64_t size, std::uint32_t first, std::uint32_t second);

// The popup's items: each asks for a file (start folder "<PATCH>") first.
void on_export_frame(Shape_chooser* chooser);
void on_import_frame(Shape_chooser* chooser);
void on_export_all_frames(Shape_chooser* chooser);
void on_import_all_frames(Shape_chooser* chooser);
void on_export_shape(Shape_chooser* chooser);
void on_import_shape(Shape_chooser* chooser);

#endif
