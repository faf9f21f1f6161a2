// Frame reading and validation on arbitrary bytes: the input is read as a
// shape entry, as one frame entry and as a Flex of shapes; whatever comes
// back is painted, hit-tested, moved and mirrored.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <streambuf>
#include <vector>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {

	// The bad-data lines would only slow the run down.
	struct Null_buffer : std::streambuf {
		int overflow(int c) override { return c; }
	};

	void exercise(Shape_frame& frame) {
		static Image_buffer8 buf(64, 48);
		static std::uint8_t  tables[2 * 256];
		buf.fill8(0);
		frame.paint(&buf, 20, 20);
		frame.paint(&buf, -3, 50);
		if (frame.is_rle()) {
			frame.paint_rle_translucent(&buf, 30, 10, tables, 2);
			frame.paint_rle_transformed(&buf, 5, 40, tables);
			frame.paint_rle_outline(&buf, 60, 2, 7);
			frame.paint_rle_remapped(&buf, 10, 10, tables);
			if (auto mirror = frame.reflect()) {
				mirror->paint(&buf, 32, 24);
			}
			// A move whose extents leave the 16-bit fields is refused and
			// leaves the frame as it was.
			const int left = frame.get_xleft(), above = frame.get_yabove();
			try {
				frame.set_offset(3, 2);
			} catch (const zorel_exception&) {
				if (frame.get_xleft() != left || frame.get_yabove() != above) {
					__builtin_trap();
				}
			}
			frame.paint(&buf, 32, 24);
		}
		frame.has_point(0, 0);
		frame.get_first_pixel(0);
		OBufferDataSource out;
		frame.write(out);
	}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	static Null_buffer null_buffer;
	static bool        quiet = (std::cerr.rdbuf(&null_buffer), true);
	(void)quiet;

	// As a shape entry (a bare shape file).
	{
		IBufferDataView in(data, size);
		Shape_file      shape(&in);
		for (int f = 0; f < shape.get_num_frames() && f < 64; f++) {
			if (Shape_frame* frame = shape.get_frame(f)) {
				exercise(*frame);
			}
		}
	}
	// As one frame entry.
	{
		IBufferDataView in(data, size);
		Shape_frame     frame;
		frame.get_rle_shape(&in, 0, size);
		exercise(frame);
	}
	// As a Flex of shapes, through the table.
	if (size >= 128) {
		Shape_sources sources;
		sources.emplace_back(std::make_unique<IBufferDataView>(data, size), false);
		const std::uint32_t        room = static_cast<std::uint32_t>((size - 128) / 8);
		std::vector<std::uint32_t> counts{room < 8 ? room : 8};
		for (std::uint32_t s = 0; s < counts[0]; s++) {
			Shape shape;
			for (int f : {0, 1, 2, 33, 35}) {
				if (Shape_frame* frame =
				            shape.read_frame(sources, static_cast<int>(s), f, counts)) {
					exercise(*frame);
				}
			}
		}
	}
	return 0;
}
