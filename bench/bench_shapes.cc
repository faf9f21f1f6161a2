// bench_shapes [--shapes N] [--reps R] <static folder | shape file>
// Opens a shape file and decodes every frame, then paints every frame into
// a buffer, beside a yardstick measured the same way in the same run: read
// the whole file into memory and memcpy as many bytes as the frames paint.
//
// Each figure is the median of R repetitions (at least 5). Cold is the
// first pass after opening (a new file object, new buffers for the
// yardstick); warm is a second pass over the same objects (for decoding:
// every frame asked for again, now cached). The peak resident memory of
// the first open + decode (getrusage) is set against the file's size.
// --shapes N limits the run to the first N shapes (a quick smoke run).
//
// One line per figure, "figure <name> <value> <unit>", and one per goal,
// "ratio <name> <value> goal <limit> <met|missed>", for scripts to read.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {

	using Clock = std::chrono::steady_clock;

	double seconds_since(Clock::time_point start) {
		return std::chrono::duration<double>(Clock::now() - start).count();
	}

	double median(std::vector<double> v) {
		std::sort(v.begin(), v.end());
		const std::size_t n = v.size();
		return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
	}

	long peak_rss_kib() {
		rusage use{};
		getrusage(RUSAGE_SELF, &use);
		return use.ru_maxrss;
	}

	// Big enough for nearly every frame, painted at its hot spot.
	constexpr int canvas_side = 1024;

	// The pixels a frame paints on the canvas with its hot spot at
	// (xleft, yabove): the scan lines (or the tile) clipped to the canvas.
	long long painted_pixels(const Shape_frame& fr) {
		const std::uint8_t* d = fr.get_data();
		if (!d) {
			return 0;
		}
		const int hx = fr.get_xleft(), hy = fr.get_yabove();
		if (!fr.is_rle()) {
			return 64;
		}
		long long total = 0;
		int       word;
		while ((word = d[0] | (d[1] << 8)) != 0) {
			const int count = word >> 1;
			const int x     = hx + static_cast<std::int16_t>(d[2] | (d[3] << 8));
			const int y     = hy + static_cast<std::int16_t>(d[4] | (d[5] << 8));
			d += 6;
			if (y >= 0 && y < canvas_side) {
				total += std::max(0, std::min(x + count, canvas_side) - std::max(x, 0));
			}
			if (!(word & 1)) {
				d += count;
				continue;
			}
			for (int left = count; left > 0;) {
				const int b = *d++;
				d += (b & 1) ? 1 : (b >> 1);
				left -= b >> 1;
			}
		}
		return total;
	}

	struct Decoded {
		std::unique_ptr<Vga_file> file;
		std::vector<Shape_frame*> frames;
	};

	// Opens the file and decodes every frame of the first nshapes shapes
	// (each one on its first use); nshapes < 0 means all.
	Decoded open_and_decode(const std::string& path, long nshapes) {
		Decoded d;
		d.file       = std::make_unique<Vga_file>(path.c_str(), SF_SHAPES_VGA);
		const long n = nshapes < 0 ? d.file->get_num_shapes()
		                           : std::min<long>(nshapes, d.file->get_num_shapes());
		for (int s = 0; s < n; s++) {
			Shape* shape = d.file->get_shape_all_frames(s);
			for (int f = 0; shape && f < shape->get_num_frames(); f++) {
				if (Shape_frame* fr = shape->get_frame(f)) {
					d.frames.push_back(fr);
				}
			}
		}
		return d;
	}

	// Every frame asked for again through the file (all cached now).
	std::size_t decode_again(Decoded& d, long nshapes) {
		const long  n     = nshapes < 0 ? d.file->get_num_shapes()
		                                : std::min<long>(nshapes, d.file->get_num_shapes());
		std::size_t found = 0;
		for (int s = 0; s < n; s++) {
			for (int f = 0; f < d.file->get_num_frames(s); f++) {
				found += d.file->get_shape(s, f) != nullptr;
			}
		}
		return found;
	}

	void paint_all(Image_buffer8& canvas, const std::vector<Shape_frame*>& frames) {
		for (Shape_frame* fr : frames) {
			fr->paint(&canvas, fr->get_xleft(), fr->get_yabove());
		}
	}

	// The yardstick: the whole file read into memory the way shape files are
	// read, then as many bytes as the frames paint copied with memcpy.
	// Buffers left null are made anew (not initialised), as the work's are.
	void yardstick(const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
	               std::size_t& size, const std::vector<std::uint8_t>& from,
	               std::unique_ptr<std::uint8_t[]>& to) {
		IFileDataSource in(path);
		size = in.get_size();
		if (!bytes) {
			bytes.reset(new std::uint8_t[size ? size : 1]);
		}
		in.read(bytes.get(), size);
		if (!to) {
			to.reset(new std::uint8_t[from.size() + 1]);
		}
		std::memcpy(to.get(), from.data(), from.size());
	}

	void figure(const char* name, double value, const char* unit) {
		std::printf("figure %-24s %12.3f %s\n", name, value, unit);
	}

	void ratio(const char* name, double value, double goal) {
		std::printf("ratio  %-24s %12.2f goal %.2f %s\n", name, value, goal,
		            value <= goal ? "met" : "missed");
	}

	int usage() {
		std::fprintf(stderr,
		             "Usage: bench_shapes [--shapes N] [--reps R] <static folder | shape file>\n");
		return 2;
	}

} // namespace

int main(int argc, char** argv) {
	long        limit = -1;
	int         reps  = 7;
	std::string path;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--shapes") == 0 && i + 1 < argc) {
			limit = std::strtol(argv[++i], nullptr, 10);
		} else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
			reps = std::max(5, static_cast<int>(std::strtol(argv[++i], nullptr, 10)));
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
		// Memory first, before anything else has grown the process.
		const long  rss_before = peak_rss_kib();
		Decoded     first      = open_and_decode(path, limit);
		const long  rss_after  = peak_rss_kib();
		std::size_t file_size  = 0;
		{
			IFileDataSource in(path);
			file_size = in.get_size();
		}
		long long pixels = 0;
		for (Shape_frame* fr : first.frames) {
			pixels += painted_pixels(*fr);
		}
		first.file.reset();

		Image_buffer8             canvas(canvas_side, canvas_side);
		std::vector<double>       decode_cold, decode_warm, paint_cold, paint_warm;
		std::vector<double>       yard_cold, yard_warm;
		std::vector<std::uint8_t> from(static_cast<std::size_t>(pixels), 7);
		std::size_t               frames = 0, found = 0;
		unsigned                  sum = 0;
		for (int r = 0; r < reps; r++) {
			auto    t   = Clock::now();
			Decoded dec = open_and_decode(path, limit);
			decode_cold.push_back(seconds_since(t));
			frames = dec.frames.size();

			t     = Clock::now();
			found = decode_again(dec, limit);
			decode_warm.push_back(seconds_since(t));

			canvas.fill8(255);
			t = Clock::now();
			paint_all(canvas, dec.frames);
			paint_cold.push_back(seconds_since(t));
			t = Clock::now();
			paint_all(canvas, dec.frames);
			paint_warm.push_back(seconds_since(t));
			sum += canvas.get_bits()[(r * 7919) % (canvas_side * canvas_side)];

			std::unique_ptr<std::uint8_t[]> bytes, to;
			std::size_t                     size = 0;
			t                                    = Clock::now();
			yardstick(path, bytes, size, from, to);
			yard_cold.push_back(seconds_since(t));
			t = Clock::now();
			yardstick(path, bytes, size, from, to);
			yard_warm.push_back(seconds_since(t));
			sum += bytes[size / 2] + to[from.size() / 2];
		}
		if (found != frames) {
			std::fprintf(stderr, "bench_shapes: %zu frames decoded, %zu found again\n", frames,
			             found);
			return 1;
		}

		const double dc = median(decode_cold), dw = median(decode_warm);
		const double pc = median(paint_cold), pw = median(paint_warm);
		const double yc = median(yard_cold), yw = median(yard_warm);
		const double mem = (rss_after - rss_before) * 1024.0;
		std::printf("bench_shapes: %s (median of %d)\n", path.c_str(), reps);
		figure("file_bytes", static_cast<double>(file_size), "bytes");
		figure("frames", static_cast<double>(frames), "frames");
		figure("painted_pixels", static_cast<double>(pixels), "pixels");
		figure("yardstick_cold", yc * 1e3, "ms");
		figure("yardstick_warm", yw * 1e3, "ms");
		figure("decode_cold", dc * 1e3, "ms");
		figure("decode_warm", dw * 1e3, "ms");
		figure("paint_cold", pc * 1e3, "ms");
		figure("paint_warm", pw * 1e3, "ms");
		figure("paint_warm_rate", pixels / std::max(pw, 1e-9) / 1e6, "Mpixels/s");
		figure("decode_peak_rss", mem, "bytes");
		ratio("decode_cold/yardstick", dc / std::max(yc, 1e-9), 2.5);
		ratio("decode_warm/yardstick", dw / std::max(yw, 1e-9), 2.5);
		ratio("paint_cold/yardstick", pc / std::max(yc, 1e-9), 5.0);
		ratio("paint_warm/yardstick", pw / std::max(yw, 1e-9), 5.0);
		ratio("decode_peak_rss/file", mem / std::max<double>(file_size, 1), 1.3);
		std::printf("(checksum %u)\n", sum);
	} catch (const zorel_exception& e) {
		std::fprintf(stderr, "bench_shapes: %s\n", e.what());
		return 1;
	}
	return 0;
}
