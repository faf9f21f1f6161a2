// The shape files of the synthetic game. Pictures are silhouettes filled
// with runs, raw pixels and transparent holes, so that every branch of the
// run-length encoding occurs (long runs and raw stretches of more than 127
// pixels included).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shapes/vgafile.h"
#include "tools/gamegen.h"

namespace {

	using Pixels = std::vector<std::uint8_t>;

	int pick(std::mt19937& rng, int lo, int hi) {
		return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
	}

	// A colour other than 255 (transparent) and other than prev.
	std::uint8_t colour_not(std::mt19937& rng, int prev) {
		int c = static_cast<int>(rng() % 255);
		if (c == prev) {
			c = (c + 1) % 255;
		}
		return static_cast<std::uint8_t>(c);
	}

	// Fills [x0, x1) of a row with runs, raw pixels and a few holes.
	void fill_span(std::mt19937& rng, std::uint8_t* row, int x0, int x1) {
		int prev = -1;
		for (int x = x0; x < x1;) {
			const int kind = pick(rng, 0, 99);
			int       len;
			if (kind < 3) { // A long run across most of a wide row.
				len                  = std::min(x1 - x, pick(rng, 100, 300));
				const std::uint8_t c = colour_not(rng, prev);
				std::fill(row + x, row + x + len, c);
				prev = c;
			} else if (kind < 45) {
				len                  = std::min(x1 - x, pick(rng, 2, 24));
				const std::uint8_t c = colour_not(rng, prev);
				std::fill(row + x, row + x + len, c);
				prev = c;
			} else if (kind < 88) {
				// Raw pixels: neighbours differ. Now and then a long stretch.
				len = std::min(x1 - x, kind < 48 ? pick(rng, 128, 200) : pick(rng, 1, 12));
				for (int i = 0; i < len; i++) {
					const std::uint8_t c = colour_not(rng, prev);
					row[x + i]           = c;
					prev                 = c;
				}
			} else {
				len  = std::min(x1 - x, pick(rng, 1, 4));
				prev = -1; // row stays 255 here.
			}
			x += len;
		}
	}

	// A w x h picture (255 transparent): an ellipse, or with boxed set a full
	// rectangle; some rows are left empty.
	Pixels make_picture(std::mt19937& rng, int w, int h, bool boxed) {
		Pixels       pix(static_cast<std::size_t>(w) * h, 255);
		const double cy = h / 2.0;
		for (int y = 0; y < h; y++) {
			if (!boxed && h > 4 && pick(rng, 0, 49) == 0) {
				continue; // A transparent row inside the frame.
			}
			int x0 = 0, x1 = w;
			if (!boxed) {
				const double dy   = (y + 0.5 - cy) / cy;
				const double span = (w / 2.0) * std::sqrt(std::max(0.0, 1.0 - dy * dy));
				x0                = static_cast<int>(w / 2.0 - span);
				x1                = static_cast<int>(w / 2.0 + span + 0.5);
				x0                = std::clamp(x0, 0, w);
				x1                = std::clamp(std::max(x1, x0 + 1), 0, w);
			}
			fill_span(rng, pix.data() + static_cast<std::size_t>(y) * w, x0, x1);
		}
		return pix;
	}

	// An 8x8 terrain tile: noise around one base colour. Colours 1..254 keep
	// the first four bytes from ever reading as the header of an RLE shape.
	Pixels make_tile(std::mt19937& rng, int base) {
		Pixels tile(64);
		for (auto& p : tile) {
			p = static_cast<std::uint8_t>(std::clamp(base + pick(rng, -6, 6), 1, 254));
		}
		return tile;
	}

	struct Shape_style {
		int  min_frames, max_frames;
		int  min_w, max_w, min_h, max_h;
		bool boxed;
	};

	// One RLE shape whose frames vary a little around one size.
	std::unique_ptr<Shape> make_rle_shape(std::mt19937& rng, const Shape_style& st) {
		auto      shape  = std::make_unique<Shape>();
		const int frames = pick(rng, st.min_frames, st.max_frames);
		const int w      = pick(rng, st.min_w, st.max_w);
		const int h      = pick(rng, st.min_h, st.max_h);
		for (int f = 0; f < frames; f++) {
			const int  fw  = std::max(1, w + pick(rng, -2, 2));
			const int  fh  = std::max(1, h + pick(rng, -2, 2));
			const auto pix = make_picture(rng, fw, fh, st.boxed);
			// Objects stand on their bottom-right corner; the rest vary.
			const int xoff = pick(rng, 0, 3) ? fw - 1 : pick(rng, 0, fw - 1);
			const int yoff = pick(rng, 0, 3) ? fh - 1 : pick(rng, 0, fh - 1);
			shape->add_frame(std::make_unique<Shape_frame>(pix.data(), fw, fh, xoff, yoff, true),
			                 f);
		}
		shape->set_modified();
		return shape;
	}

	std::unique_ptr<Shape> make_flat_shape(std::mt19937& rng) {
		auto      shape  = std::make_unique<Shape>();
		const int frames = pick(rng, 1, 32);
		const int base   = pick(rng, 8, 240);
		for (int f = 0; f < frames; f++) {
			const auto tile = make_tile(rng, base);
			shape->add_frame(std::make_unique<Shape_frame>(tile.data(), 8, 8, 8, 8, false), f);
		}
		shape->set_modified();
		return shape;
	}

	void write_shapes(const Game_generator& gen, const char* name,
	                  std::vector<std::unique_ptr<Shape>>& shapes) {
		std::vector<Shape*> list;
		for (auto& s : shapes) {
			list.push_back(s.get());
		}
		write_shape_file(gen.static_path(name).c_str(), list.data(), static_cast<int>(list.size()),
		                 false);
	}

	// A file of count shapes, all of one style.
	void write_styled_file(const Game_generator& gen, const char* name, int count,
	                       const Shape_style& st) {
		auto                                rng = gen.rng_for(name);
		std::vector<std::unique_ptr<Shape>> shapes;
		for (int i = 0; i < count; i++) {
			shapes.push_back(make_rle_shape(rng, st));
		}
		write_shapes(gen, name, shapes);
	}

} // namespace

// 1024 shapes: 0..149 terrain tiles, the rest objects, mostly small, some
// animated, a few as large as a building.
void write_shapes_vga(const Game_generator& gen) {
	auto                                rng = gen.rng_for("shapes.vga");
	std::vector<std::unique_ptr<Shape>> shapes;
	for (int i = 0; i < 150; i++) {
		shapes.push_back(make_flat_shape(rng));
	}
	const Shape_style small{1, 8, 8, 40, 8, 40, false};
	const Shape_style animated{9, 32, 16, 48, 16, 56, false};
	const Shape_style medium{1, 8, 40, 128, 32, 96, false};
	const Shape_style large{1, 4, 128, 256, 96, 192, false};
	for (int i = 150; i < 1024; i++) {
		const int   kind = pick(rng, 0, 99);
		const auto& st   = kind < 62 ? small : kind < 80 ? animated : kind < 96 ? medium : large;
		shapes.push_back(make_rle_shape(rng, st));
	}
	write_shapes(gen, "shapes.vga", shapes);
}

void write_gumps_vga(const Game_generator& gen) {
	write_styled_file(gen, "gumps.vga", 64, Shape_style{1, 3, 48, 256, 40, 192, true});
}

void write_faces_vga(const Game_generator& gen) {
	write_styled_file(gen, "faces.vga", 48, Shape_style{1, 2, 56, 96, 64, 104, false});
}

void write_sprites_vga(const Game_generator& gen) {
	write_styled_file(gen, "sprites.vga", 24, Shape_style{4, 16, 8, 64, 8, 64, false});
}

void write_paperdol_vga(const Game_generator& gen) {
	write_styled_file(gen, "paperdol.vga", 96, Shape_style{1, 6, 8, 48, 16, 64, false});
}
