// Encodes an arbitrary pixel rectangle, decodes and paints it, and
// requires the same pixels back (255 transparent); the written entry must
// read back to the same bytes, and mirroring twice must restore them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/databuf.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {
	std::vector<std::uint8_t> entry_of(const Shape_frame& frame) {
		OBufferDataSource out;
		frame.write_rle(out);
		const auto& s = out.get_buffer();
		return std::vector<std::uint8_t>(s.begin(), s.end());
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size < 4) {
		return 0;
	}
	const int                 w    = 1 + data[0] % 200;
	const int                 h    = 1 + data[1] % 40;
	const int                 xoff = static_cast<int>(data[2] % (w + 8)) - 4;
	const int                 yoff = static_cast<int>(data[3] % (h + 8)) - 4;
	std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h, 255);
	for (std::size_t i = 0; i < pix.size() && 4 + i < size; i++) {
		pix[i] = data[4 + i];
	}
	Shape_frame frame(pix.data(), w, h, xoff, yoff, true);
	if (frame.get_width() != w || frame.get_height() != h) {
		__builtin_trap();
	}
	Image_buffer8 buf(w, h);
	buf.fill8(255);
	frame.paint(&buf, xoff, yoff);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			if (buf.get_pixel8(x, y) != pix[y * w + x]) {
				__builtin_trap();
			}
		}
	}
	const auto      entry = entry_of(frame);
	IBufferDataView in(entry.data(), entry.size());
	Shape_frame     back;
	back.get_rle_shape(&in, 0, entry.size());
	if (entry_of(back) != entry) {
		__builtin_trap();
	}
	auto mirror = frame.reflect();
	auto again  = mirror ? mirror->reflect() : nullptr;
	if (!again || entry_of(*again) != entry) {
		__builtin_trap();
	}
	return 0;
}
