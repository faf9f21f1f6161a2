// Arbitrary bytes through both PNG importers. An 8-bit image that imports
// is exported as the editor exports frames (256 colours, index 255
// transparent, rotated) and imported again: the pixels must come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/pngio.h"
#include "platform/memfile.h"

namespace {
	// One imported image, which owns its pixel and palette arrays and frees them with delete[].
	struct Image8 {
		int                             w = 0, h = 0, rowbytes = 0, xoff = 0, yoff = 0, n = 0;
		std::unique_ptr<std::uint8_t[]> pixels, palette;

		bool import(const void* data, std::size_t size) {
			platform::Memory_input_file in(data, size);
			// Both pointers start as null, so after a failure a non-null one can only have come
			// from the importer.
			std::uint8_t *              pix = nullptr, *pal = nullptr;
			const bool                  ok =
			        in.get() && import_png8(in.get(), 255, w, h, rowbytes, xoff, yoff, pix, pal, n);
			if (!ok && (pix || pal)) {
				std::abort(); // A failed import must hand back nothing.
			}
			pixels.reset(pix);
			palette.reset(pal);
			return ok;
		}
	};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	{
		platform::Memory_input_file in(data, size);
		int                         w, h, rowbytes, xoff, yoff;
		std::uint8_t*               pix = nullptr;
		if (in.get()) {
			// The result is dropped, since this pass only looks for crashes and memory errors. The
			// parity of the size lets both values of the last argument be tried.
			import_png32(in.get(), w, h, rowbytes, xoff, yoff, pix, size % 2 == 0);
		}
		delete[] pix;
	}
	Image8 first;
	if (!first.import(data, size)) {
		return 0;
	}
	// The export below is told 256 colours, but the image may have fewer. With n = 16, 48 bytes
	// are copied and the other 720 stay 0. The bound of 256 keeps the copy inside the array.
	std::uint8_t palette[768] = {};
	for (int i = 0; i < first.n && i < 256; i++) {
		for (int k = 0; k < 3; k++) {
			palette[3 * i + k] = first.palette[3 * i + k];
		}
	}
	platform::Memory_output_file out;
	std::string                  bytes;
	// finish runs only after a successful export, and its bytes feed the second import.
	if (!export_png8(out.get(), 255, first.w, first.h, first.rowbytes, first.xoff, first.yoff,
	                 first.pixels.get(), palette, 256, true) ||
	    !out.finish(bytes)) {
		std::abort();
	}
	Image8 second;
	if (!second.import(bytes.data(), bytes.size()) || second.w != first.w || second.h != first.h ||
	    second.xoff != first.xoff || second.yoff != first.yoff) {
		std::abort();
	}
	// Widened before multiplying: 70000 rows of 70000 bytes would overflow a 32-bit int.
	const std::size_t len = std::size_t(first.rowbytes) * first.h;
	for (std::size_t i = 0; i < len; i++) {
		if (first.pixels[i] != second.pixels[i]) {
			std::abort();
		}
	}
	return 0;
}
