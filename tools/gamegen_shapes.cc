// The shape files of the synthetic game, drawn by gamegen_pictures: objects
// that look like their item names, floor tiles that tile, gumps, faces,
// effects and paperdoll pieces. Wide walls and rugs give the run-length
// encoding long runs and long raw stretches (more than 127 pixels) as
// well as short ones and transparent holes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shapes/vgafile.h"
#include "tools/gamegen.h"
#include "tools/gamegen_pictures.h"

namespace {

	int pick(std::mt19937& rng, int lo, int hi) {
		return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
	}

	void add_frame(Shape& shape, const Picture& pic, int xoff, int yoff) {
		shape.add_frame(
		        std::make_unique<Shape_frame>(pic.pixels.data(), pic.w, pic.h, xoff, yoff, true),
		        shape.get_num_frames());
	}

	// A shape of frames pictures drawn by draw(frame), every frame of one
	// size; objects stand on their bottom-right corner, effects on their
	// centre.
	template <class Draw> std::unique_ptr<Shape> make_shape(int frames, bool centred, Draw draw) {
		auto shape = std::make_unique<Shape>();
		for (int f = 0; f < frames; f++) {
			const Picture pic = draw(f);
			add_frame(*shape, pic, centred ? pic.w / 2 : pic.w - 1,
			          centred ? pic.h / 2 : pic.h - 1);
		}
		shape->set_modified();
		return shape;
	}

	// Shapes 0 to 149: flat tiles, a run of shapes of each kind.
	std::unique_ptr<Shape> make_flat_shape(std::mt19937& rng, int shnum) {
		auto      shape  = std::make_unique<Shape>();
		const int kind   = shnum * tile_kinds / 150;
		const int frames = pick(rng, 1, 32);
		for (int f = 0; f < frames; f++) {
			const auto tile = draw_tile(kind, f + shnum * 32);
			shape->add_frame(std::make_unique<Shape_frame>(tile.data(), 8, 8, 8, 8, false), f);
		}
		shape->set_modified();
		return shape;
	}

	// An object after its item name: a few still frames (other lights,
	// mirrored, a door open), or, for every sixth shape and the ones the
	// shape information marks animated, an animation of 8 to 16 frames.
	// The first object, 150, has every kind of still frame: six.
	std::unique_ptr<Shape> make_object(std::mt19937& rng, int shnum, const std::string& name) {
		const bool first     = shnum == 150;
		const bool animated  = (shnum >= 160 && shnum <= 166) || (!first && pick(rng, 0, 5) == 0);
		const int  frames    = animated ? pick(rng, 8, 16) : first ? 6 : pick(rng, 1, 6);
		const Item_size size = item_size(name, static_cast<std::uint32_t>(rng()));
		return make_shape(frames, false, [&](int f) {
			return draw_item(name, size.w, size.h, f, animated ? frames : 1);
		});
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

	// A file of count shapes of frames in [min_frames, max_frames], each
	// about w x h, drawn by draw(index, w, h, frame, frames).
	template <class Draw>
	void write_drawn_file(const Game_generator& gen, const char* name, int count, int min_frames,
	                      int max_frames, int min_w, int max_w, int min_h, int max_h, bool centred,
	                      Draw draw) {
		auto                                rng = gen.rng_for(name);
		std::vector<std::unique_ptr<Shape>> shapes;
		for (int i = 0; i < count; i++) {
			const int frames = pick(rng, min_frames, max_frames);
			const int w = pick(rng, min_w, max_w), h = pick(rng, min_h, max_h);
			shapes.push_back(
			        make_shape(frames, centred, [&](int f) { return draw(i, w, h, f, frames); }));
		}
		write_shapes(gen, name, shapes);
	}

} // namespace

// 1024 shapes: 0..149 floor tiles, the rest objects drawn after the item
// names of text.flx.
void write_shapes_vga(const Game_generator& gen) {
	auto                                rng   = gen.rng_for("shapes.vga");
	const std::vector<std::string>      names = demo_item_names(gen);
	std::vector<std::unique_ptr<Shape>> shapes;
	for (int i = 0; i < 150; i++) {
		shapes.push_back(make_flat_shape(rng, i));
	}
	for (int i = 150; i < 1024; i++) {
		shapes.push_back(make_object(rng, i, names[static_cast<std::size_t>(i)]));
	}
	write_shapes(gen, "shapes.vga", shapes);
}

void write_gumps_vga(const Game_generator& gen) {
	write_drawn_file(gen, "gumps.vga", 64, 1, 3, 48, 256, 40, 192, false,
	                 [](int i, int w, int h, int f, int) { return draw_gump(i, w, h, f); });
}

void write_faces_vga(const Game_generator& gen) {
	write_drawn_file(gen, "faces.vga", 48, 1, 2, 56, 96, 64, 104, false,
	                 [](int i, int w, int h, int f, int) { return draw_face(i, w, h, f); });
}

void write_sprites_vga(const Game_generator& gen) {
	write_drawn_file(gen, "sprites.vga", 24, 4, 16, 8, 64, 8, 64, true, draw_effect);
}

void write_paperdol_vga(const Game_generator& gen) {
	write_drawn_file(gen, "paperdol.vga", 96, 1, 6, 8, 48, 16, 64, false,
	                 [](int i, int w, int h, int f, int) { return draw_paperdoll(i, w, h, f); });
}
