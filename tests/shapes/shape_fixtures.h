// Small shape entries and archives built in memory for the shape tests.
#ifndef ZOREL_TESTS_SHAPES_FIXTURES_H
#define ZOREL_TESTS_SHAPES_FIXTURES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"
#include "shapes/vgafile.h"

namespace fixtures {

	inline std::string bytes(std::initializer_list<int> list) {
		std::string out;
		for (int b : list) {
			out += static_cast<char>(b & 0xff);
		}
		return out;
	}

	inline void put32(std::string& s, std::uint32_t v) {
		for (int i = 0; i < 4; i++) {
			s += static_cast<char>((v >> (8 * i)) & 0xff);
		}
	}

	inline void put16(std::string& s, int v) {
		s += static_cast<char>(v & 0xff);
		s += static_cast<char>((v >> 8) & 0xff);
	}

	// A solid w x h RLE frame of one colour, hot spot at its bottom right.
	inline std::unique_ptr<Shape_frame> solid_frame(int w, int h, std::uint8_t colour) {
		std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h, colour);
		return std::make_unique<Shape_frame>(pix.data(), w, h, w - 1, h - 1, true);
	}

	// An RLE frame whose pixel (x, y) is distinct, so that any misplaced
	// pixel shows.
	inline std::unique_ptr<Shape_frame> pattern_frame(int w, int h, int seed) {
		std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h);
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				pix[y * w + x] = static_cast<std::uint8_t>((seed * 31 + y * 7 + x * 3) % 250);
			}
		}
		return std::make_unique<Shape_frame>(pix.data(), w, h, w / 2, h / 2, true);
	}

	inline std::unique_ptr<Shape_frame> flat_frame(std::uint8_t first) {
		std::vector<std::uint8_t> pix(64);
		for (int i = 0; i < 64; i++) {
			pix[i] = static_cast<std::uint8_t>(first + i);
		}
		return std::make_unique<Shape_frame>(pix.data(), 8, 8, 8, 8, false);
	}

	// The shape entry of a shape with n RLE frames (frame i solid colour
	// base + i, size 2 + i by 3).
	inline std::string rle_shape_entry(int n, int base) {
		Shape shape;
		for (int i = 0; i < n; i++) {
			shape.add_frame(solid_frame(2 + i, 3, static_cast<std::uint8_t>(base + i)), i);
		}
		OBufferDataSource out;
		shape.write(out);
		return out.get_buffer();
	}

	inline std::string flex_of(const std::vector<std::string>& entries) {
		OBufferDataSource out;
		{
			Flex_writer writer(out, "test", entries.size());
			for (const auto& e : entries) {
				out.write(e.data(), e.size());
				writer.finish_object();
			}
			if (!writer.close()) {
				return std::string();
			}
		}
		return out.get_buffer();
	}

} // namespace fixtures

#endif
