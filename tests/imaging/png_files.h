// PNG files for the tests, written and read with libpng itself, so that the
// importers meet kinds of image the exporters never make and the exporters'
// chunks are checked by the library rather than by our own reader.
#ifndef ZOREL_TESTS_IMAGING_PNG_FILES_H
#define ZOREL_TESTS_IMAGING_PNG_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

	struct Image {
		int                       w = 0, h = 0;
		int                       depth      = 8;
		int                       color_type = 3; // PNG_COLOR_TYPE_*
		bool                      interlaced = false;
		std::vector<std::uint8_t> palette; // RGB triples.
		std::vector<std::uint8_t> trns;    // Palette alphas.
		bool                      has_offs  = false;
		int                       xoff      = 0;
		int                       yoff      = 0;
		int                       offs_unit = 0; // PNG_OFFSET_PIXEL
		// Rows of unpacked samples: one byte a sample, channels a pixel.
		std::vector<std::uint8_t> samples;
	};

	// Writes img to path; false when libpng refuses it.
	bool write(const std::string& path, const Image& img);
	// Reads path with libpng, samples unpacked to bytes, no other change;
	// false when it is not a readable PNG.
	bool read(const std::string& path, Image& img);

} // namespace pngtest

#endif
