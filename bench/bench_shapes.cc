// bench_shapes [--shapes N] [--reps R] <static folder | shape file>
// Opens a shape file and decodes every frame, then paints every frame into
// a buffer, beside a yardstick measured the same way in the same run: read
// the whole file into memory and memcpy as many bytes as the frames paint.
//
// Each figure is the median of R repetitions (at least 5). Cold is the
// first pass after opening (a new file object, new buffers for the
// yardstick); warm is a second pass over the same objects (for decoding:
// every frame asked for again, now cached); first is the very first open +
// decode of a fresh process beside the first yardstick pass of a fresh
// process (R processes each). The peak resident memory of
// the first open + decode (getrusage) is set against the file's size.
// --shapes N limits the run to the first N shapes (a quick smoke run).
//
// One line per figure, "figure <name> <value> <unit>", and one per goal,
// "ratio <name> <value> goal <limit> <met|missed>", for scripts to read.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchkit.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {

	using bench::Clock;
	using bench::figure;
	using bench::median;
	using bench::ratio;
	using bench::seconds_since;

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

	// The child's side of a fresh-process figure: one open + decode, or
	// one yardstick pass for `pixels` painted pixels; prints milliseconds.
	int fresh_child(const char* what, long number, const std::string& path) {
		const auto t = Clock::now();
		if (std::strcmp(what, "decode") == 0) {
			const Decoded d = open_and_decode(path, number);
			std::printf("%.6f %zu\n", seconds_since(t) * 1e3, d.frames.size());
			return 0;
		}
		const std::vector<std::uint8_t> from(static_cast<std::size_t>(std::max(number, 0L)), 7);
		std::unique_ptr<std::uint8_t[]> bytes, to;
		std::size_t                     size = 0;
		const auto                      t1   = Clock::now();
		yardstick(path, bytes, size, from, to);
		std::printf("%.6f %u\n", seconds_since(t1) * 1e3, unsigned(bytes[size / 2] + to[0]));
		return 0;
	}

	// Runs this program in a fresh process for one such pass; its
	// milliseconds, or a negative value when it failed.
	double fresh_ms(const char* what, long number, const std::string& path) {
		char          self[4096];
		const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
		int           fds[2];
		if (len <= 0 || pipe(fds) != 0) {
			return -1;
		}
		self[len]       = '\0';
		const pid_t pid = fork();
		if (pid == 0) {
			close(fds[0]);
			dup2(fds[1], 1);
			const std::string n = std::to_string(number);
			execl(self, self, "--fresh", what, n.c_str(), path.c_str(), nullptr);
			_exit(127);
		}
		close(fds[1]);
		char        text[128] = {};
		std::size_t got       = 0;
		for (ssize_t r;
		     got < sizeof text - 1 && (r = read(fds[0], text + got, sizeof text - 1 - got)) > 0;) {
			got += std::size_t(r);
		}
		close(fds[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got == 0) {
			return -1;
		}
		return std::strtod(text, nullptr);
	}

	int usage() {
		std::fprintf(stderr,
		             "Usage: bench_shapes [--shapes N] [--reps R] <static folder | shape file>\n");
		return 2;
	}

} // namespace

int main(int argc, char** argv) {
	if (argc == 5 && std::strcmp(argv[1], "--fresh") == 0) {
		try {
			return fresh_child(argv[2], std::strtol(argv[3], nullptr, 10), argv[4]);
		} catch (const zorel_exception& e) {
			std::fprintf(stderr, "bench_shapes: %s\n", e.what());
			return 1;
		}
	}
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
		// The process's very first pass, in fresh processes.
		std::vector<double> decode_first, yard_first;
		for (int r = 0; r < reps; r++) {
			decode_first.push_back(fresh_ms("decode", limit, path));
			yard_first.push_back(fresh_ms("yardstick", long(pixels), path));
			if (decode_first.back() < 0 || yard_first.back() < 0) {
				std::fprintf(stderr, "bench_shapes: a fresh process failed\n");
				return 1;
			}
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
		const double df = median(decode_first), yf = median(yard_first);
		figure("yardstick_first", yf, "ms");
		figure("decode_cold", dc * 1e3, "ms");
		figure("decode_first", df, "ms");
		figure("decode_warm", dw * 1e3, "ms");
		figure("paint_cold", pc * 1e3, "ms");
		figure("paint_warm", pw * 1e3, "ms");
		figure("paint_warm_rate", pixels / std::max(pw, 1e-9) / 1e6, "Mpixels/s");
		figure("decode_peak_rss", mem, "bytes");
		ratio("decode_cold/yardstick", dc / std::max(yc, 1e-9), 2.5);
		ratio("decode_first/yardstick", df / std::max(yf, 1e-9), 2.5);
		ratio("decode_warm/yardstick", dw / std::max(yw, 1e-9), 2.5);
		ratio("paint_cold/yardstick", pc / std::max(yc, 1e-9), 1.4);
		ratio("paint_warm/yardstick", pw / std::max(yw, 1e-9), 5.0);
		ratio("decode_peak_rss/file", mem / std::max<double>(file_size, 1), 1.3);
		std::printf("(checksum %u)\n", sum);
	} catch (const zorel_exception& e) {
		std::fprintf(stderr, "bench_shapes: %s\n", e.what());
		return 1;
	}
	return 0;
}
