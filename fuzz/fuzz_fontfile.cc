// Arbitrary bytes as a font file, rendered with FreeType into a shape for
// a few character codes; the leading byte picks the size and the outline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imaging/fonts/fontgen.h"
#include "shapes/vgafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size < 2) {
		return 0;
	}
	const int pixel_height = 1 + data[0] % 32;
	const int shadow       = data[0] & 0x80 ? 5 : -1;
	const int count        = 33 + data[0] % 40; // Past the space, into the letters.
	Shape     shape;
	if (gen_font_shape_data(&shape, data + 1, size - 1, count, pixel_height, 1, 255, shadow) &&
	    shape.get_num_frames() != count) {
		std::abort();
	}
	for (int c = 0; c < shape.get_num_frames(); c++) {
		if (!shape.get_frame(c)) {
			std::abort(); // Every code gets a frame.
		}
	}
	return 0;
}
