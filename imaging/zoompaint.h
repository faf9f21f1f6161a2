// An 8-bit picture shown on a 32-bit surface: each pixel through a
// 256-colour palette, enlarged by zoom / 2 with the nearest picture pixel
// (the zoom counted in halves, 2 = 100 %). Target pixel (X, Y) shows
// picture pixel (min(X x 2 / zoom, w - 1), min(Y x 2 / zoom, h - 1)), with
// integer division, as every view of the editor maps its pixels.
//
// The work is done without a division per pixel: each picture pixel is
// looked up in the palette once per target row, whole zooms repeat it,
// other zooms go through a column map made once per call, and a target row
// that shows the same picture line as the one above is copied.
#ifndef ZOREL_IMAGING_ZOOMPAINT_H
#define ZOREL_IMAGING_ZOOMPAINT_H

#include <cstdint>

struct Indexed_picture {
	const std::uint8_t* bits;
	int                 line_width; // bytes from one row to the next
	int                 width;
	int                 height;
};

// A surface that may hold only a band of the target: its first row is
// target row first_row (a band painted, shown and painted over again keeps
// the working pixels in cache).
struct Rgb_surface {
	std::uint32_t* pixels;
	int            stride;        // pixels from one row to the next
	int            first_row = 0; // the target row of pixels' first row
};

// The target rectangle [x0, x1) x [y0, y1); the caller keeps it inside the
// surface (rows from first_row on).
struct Target_span {
	int x0;
	int y0;
	int x1;
	int y1;
};

// Paints that rectangle of the surface from the picture. zoom >= 1.
void paint_zoomed(const Indexed_picture& picture, const std::uint32_t* palette, int zoom,
                  const Rgb_surface& out, const Target_span& span);

#endif
