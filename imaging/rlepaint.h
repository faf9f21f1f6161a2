// Painting the scan lines of RLE frames into 8-bit pixels, clipped: the
// work behind Image_buffer8's RLE painters. Plain pixels take wide vector
// stores wherever a line lies well inside the pixels and the frame's bytes.
#ifndef ZOREL_IMAGING_RLEPAINT_H
#define ZOREL_IMAGING_RLEPAINT_H

#include <cstddef>
#include <cstdint>

// The pixels (row stride line_width) and the clip rectangle, which lies
// inside them, that scan lines are painted into.
struct Rle_canvas {
	std::uint8_t* bits;
	int           width, height, line_width;
	int           clipx, clipy, clipw, cliph;
};

// The vectors of the plain painter: the widest the processor has, or
// 16 bytes, which every processor that has vectors has.
enum class Rle_vectors { widest, bytes16 };

// Paints the scan lines at rle (as validated by the frame reader) with the
// hot spot at (x, y). rle_end, when not null, ends the data (terminator
// included), which lets the painter read ahead inside them; middle is as
// for Image_buffer8::paint_rle8 (0 for none). A null rle paints nothing.
void paint_rle_plain(const Rle_canvas& canvas, int x, int y, const std::uint8_t* rle,
                     const std::uint8_t* rle_end, std::size_t middle,
                     Rle_vectors vectors = Rle_vectors::widest);
// The same with every colour c written as trans[c] (256 entries).
void paint_rle_remapped(const Rle_canvas& canvas, int x, int y, const std::uint8_t* rle,
                        const std::uint8_t* trans);
// The same with colours first .. 254 blended with the pixel under them
// through xforms[(c - first) * 256 + pixel]; other colours unchanged.
void paint_rle_translucent(const Rle_canvas& canvas, int x, int y, const std::uint8_t* rle,
                           int first, const std::uint8_t* xforms);

#endif
