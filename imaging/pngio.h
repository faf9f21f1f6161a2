// PNG import and export of frames: palette images with the transparent
// colour and the hot spot (oFFs chunk), and true-colour RGBA images.
// Pixel buffers and palettes returned by the importers are allocated with
// new[] and belong to the caller, who frees them with delete[]. Every false
// result leaves pixels and palette null. Images are limited to sides of 1
// to png_max_side pixels and png_max_pixels pixels in all.
#ifndef ZOREL_IMAGING_PNGIO_H
#define ZOREL_IMAGING_PNGIO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int         png_max_side   = 32767;
constexpr std::size_t png_max_pixels = std::size_t(1) << 24;

// Reads a palette PNG (any bit depth, one byte a pixel). Palette entries of
// alpha 0 are removed when transparent_index is 0 to 255: their pixels
// become transparent_index, the others move to their entries' new places.
// palette holds palsize RGB triples (null when the file has no PLTE).
// False for a file that cannot be opened, is not a palette PNG or is
// damaged.
bool import_png8(const char* file, int transparent_index, int& w, int& h, int& rowbytes, int& xoff,
                 int& yoff, std::uint8_t*& pixels, std::uint8_t*& palette, int& palsize);
// The same from an open stream (read from its position; not closed).
bool import_png8(std::FILE* fp, int transparent_index, int& w, int& h, int& rowbytes, int& xoff,
                 int& yoff, std::uint8_t*& pixels, std::uint8_t*& palette, int& palsize);

// Writes a palette PNG of palsize (1 to 256) RGB triples. With rotate and
// 0 < transparent_index < palsize the palette and pixels are rotated so that
// the transparent colour becomes entry 0. The file is written beside its
// target and renamed over it when complete; false leaves it as it was.
bool export_png8(const char* file, int transparent_index, int w, int h, int rowbytes, int xoff,
                 int yoff, const std::uint8_t* pixels, const std::uint8_t* palette, int palsize,
                 bool rotate);
// The same into an open stream (not closed).
bool export_png8(std::FILE* fp, int transparent_index, int w, int h, int rowbytes, int xoff,
                 int yoff, const std::uint8_t* pixels, const std::uint8_t* palette, int palsize,
                 bool rotate);

// Reads any PNG as 8-bit RGBA, 4 bytes a pixel (grey expanded, alpha 255
// where the file has none); with bottom_up the last image row comes first.
bool import_png32(const char* file, int& w, int& h, int& rowbytes, int& xoff, int& yoff,
                  std::uint8_t*& pixels, bool bottom_up);
bool import_png32(std::FILE* fp, int& w, int& h, int& rowbytes, int& xoff, int& yoff,
                  std::uint8_t*& pixels, bool bottom_up);

// Writes an 8-bit RGBA PNG, through a temporary file as export_png8 does.
bool export_png32(const char* file, int w, int h, int rowbytes, int xoff, int yoff,
                  const std::uint8_t* pixels);
bool export_png32(std::FILE* fp, int w, int h, int rowbytes, int xoff, int yoff,
                  const std::uint8_t* pixels);

#endif
