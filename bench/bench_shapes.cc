// bench_shapes [--shapes N] <static folder | shape file>
// Opens a shape file and decodes every frame, then paints every frame into
// a buffer, beside the cost of reading the file and copying as many pixels
// with memcpy in the same run. --shapes N limits the run to the first N
// shapes (a quick smoke run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {

	using Clock = std::chrono::steady_clock;

	double seconds_since(Clock::time_point start) {
		return std::chrono::duration<double>(Clock::now() - start).count();
	}

	struct Frame_ref {
		Shape_frame* frame;
		int          w, h;
	};

	// Buffer big enough for the largest frame, painted at its hot spot.
	constexpr int canvas_side = 1024;

	int usage() {
		std::fprintf(stderr, "Usage: bench_shapes [--shapes N] <static folder | shape file>\n");
		return 2;
	}

} // namespace

int main(int argc, char** argv) {
	long        limit = -1;
	std::string path;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--shapes") == 0 && i + 1 < argc) {
			limit = std::strtol(argv[++i], nullptr, 10);
		} else if (argv[i][0] == '-' || !path.empty()) {
			return usage();
		} else {
			path = argv[i];
		}
	}
	if (path.empty()) {
		return usage();
	}
	if (file_exists(path + "/shapes.vga")) {
		path += "/shapes.vga";
	}
	try {
		// Open and decode every frame (each one on its first use).
		const auto t_open = Clock::now();
		Vga_file   file(path.c_str(), SF_SHAPES_VGA);
		const int  nshapes =
                limit < 0 ? file.get_num_shapes() : std::min<int>(limit, file.get_num_shapes());
		std::vector<Frame_ref> frames;
		long long              pixels = 0;
		for (int s = 0; s < nshapes; s++) {
			Shape* shape = file.get_shape_all_frames(s);
			for (int f = 0; shape && f < shape->get_num_frames(); f++) {
				Shape_frame* fr = shape->get_frame(f);
				if (fr) {
					const int w = std::min(fr->get_width(), canvas_side);
					const int h = std::min(fr->get_height(), canvas_side);
					frames.push_back({fr, w, h});
					pixels += static_cast<long long>(w) * h;
				}
			}
		}
		const double decode = seconds_since(t_open);

		// Paint every frame; best of three passes.
		Image_buffer8 canvas(canvas_side, canvas_side);
		double        paint = 1e30;
		for (int pass = 0; pass < 3; pass++) {
			canvas.fill8(255);
			const auto t = Clock::now();
			for (const auto& r : frames) {
				r.frame->paint(&canvas, r.frame->get_xleft(), r.frame->get_yabove());
			}
			paint = std::min(paint, seconds_since(t));
		}
		unsigned sum = 0;
		for (int i = 0; i < canvas_side * canvas_side; i += 97) {
			sum += canvas.get_bits()[i];
		}

		// The yardstick: read the whole file, then copy as many pixels,
		// row by row, as the frames hold.
		double                    copy = 1e30;
		std::vector<std::uint8_t> source(static_cast<std::size_t>(canvas_side) * canvas_side, 7);
		for (int pass = 0; pass < 3; pass++) {
			const auto    t = Clock::now();
			std::ifstream in(get_system_path(path), std::ios::binary);
			in.seekg(0, std::ios::end);
			std::vector<char> bytes(
			        static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
			in.seekg(0);
			in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
			std::uint8_t* to = canvas.get_bits();
			for (const auto& r : frames) {
				for (int y = 0; y < r.h; y++) {
					std::memcpy(to + y * canvas_side, source.data() + y * canvas_side, r.w);
				}
			}
			copy = std::min(copy, seconds_since(t));
			sum += static_cast<unsigned>(bytes.size()) + to[canvas_side + 1];
		}

		const double n = static_cast<double>(frames.size());
		std::printf("bench_shapes: %s\n", path.c_str());
		std::printf("  shapes %d, frames %zu, pixels %lld\n", nshapes, frames.size(), pixels);
		std::printf("  open + decode every frame: %9.3f ms  %12.0f frames/s  %6.2f x copy\n",
		            decode * 1e3, n / std::max(decode, 1e-9), decode / std::max(copy, 1e-9));
		std::printf("  paint every frame:         %9.3f ms  %12.0f frames/s  %6.2f x copy\n",
		            paint * 1e3, n / std::max(paint, 1e-9), paint / std::max(copy, 1e-9));
		std::printf("  read file + memcpy pixels: %9.3f ms\n", copy * 1e3);
		std::printf("  (checksum %u)\n", sum);
	} catch (const zorel_exception& e) {
		std::fprintf(stderr, "bench_shapes: %s\n", e.what());
		return 1;
	}
	return 0;
}
