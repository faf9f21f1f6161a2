/*
 * Checks the PNG exporters and importers against each other and against plain libpng. Images that
 * the exporters do not make are written through pngtest::write(), and exported files are inspected
 * with pngtest::read(), so a mistake shared by exporter and importer cannot cancel itself out. The
 * import8() and import32() wrappers take over the returned buffers and release them. The central
 * rule for palette images is that the transparent index moves to entry 0 in the file and back to
 * its own number on import. The later tests cover refused sizes, failed writes and truncated
 * files.
 */
#include "imaging/pngio.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/memfile.h"
#include "tests/imaging/png_files.h"
#include "tests/support/testsupport.h"

namespace {

	using Bytes = std::vector<std::uint8_t>;

	// What import_png8 hands back, owned.
	struct Png8 {
		bool                            ok = false;
		int                             w = -1, h = -1, rowbytes = -1, xoff = -1, yoff = -1;
		int                             palsize = -1;
		std::unique_ptr<std::uint8_t[]> pixels, palette;
		bool                            nulls = false; // Both pointers null on return.

		// Needs a successful import, since it reads rowbytes * h bytes from the pixels.
		Bytes pixel_bytes() const { return Bytes(pixels.get(), pixels.get() + rowbytes * h); }
		Bytes palette_bytes() const {
			return palette ? Bytes(palette.get(), palette.get() + 3 * palsize) : Bytes();
		}
	};

	Png8 import8(const std::string& path, int transparent_index) {
		Png8          r;
		// Both pointers start at a non-null dummy address, so nulls becomes true only if the
		// importer itself clears them. It has to overwrite them on failure as well, because the
		// unique_ptrs below delete whatever they are handed.
		std::uint8_t* pix = reinterpret_cast<std::uint8_t*>(1);
		std::uint8_t* pal = pix;
		r.ok    = import_png8(path.c_str(), transparent_index, r.w, r.h, r.rowbytes, r.xoff, r.yoff,
		                      pix, pal, r.palsize);
		r.nulls = !pix && !pal;
		r.pixels.reset(pix);
		r.palette.reset(pal);
		return r;
	}

	struct Png32 {
		bool                            ok = false;
		int                             w = -1, h = -1, rowbytes = -1, xoff = -1, yoff = -1;
		std::unique_ptr<std::uint8_t[]> pixels;
		Bytes bytes() const { return Bytes(pixels.get(), pixels.get() + rowbytes * h); }
	};

	Png32 import32(const std::string& path, bool bottom_up = false) {
		Png32         r;
		std::uint8_t* pix = nullptr;
		r.ok = import_png32(path.c_str(), r.w, r.h, r.rowbytes, r.xoff, r.yoff, pix, bottom_up);
		r.pixels.reset(pix);
		return r;
	}

	// The three channels of an entry run differently, so swapped channels or shifted entries show
	// up: entry 4 is 4, 251, 2.
	Bytes grey_ramp_palette(int n) {
		Bytes pal;
		for (int i = 0; i < n; i++) {
			pal.insert(pal.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
		}
		return pal;
	}

	// An 8 x 8 frame using colours 250 to 255 and a few low ones.
	Bytes frame_pixels() {
		Bytes pix(64);
		for (int i = 0; i < 64; i++) {
			// Every fifth pixel has the transparent index 255; the others are scattered, so pixel
			// 7 is 259 - 256 = 3.
			pix[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 255 : (i * 37) % 256);
		}
		return pix;
	}

	pngtest::Image palette_image(int w, int h, int depth, int colours) {
		pngtest::Image img;
		img.w       = w;
		img.h       = h;
		img.depth   = depth;
		img.palette = grey_ramp_palette(colours);
		for (int i = 0; i < w * h; i++) {
			// The remainder keeps each sample inside the palette. The depth must be able to hold
			// colours - 1, as 4 bits do for 16 colours.
			img.samples.push_back(static_cast<std::uint8_t>((i * 7) % colours));
		}
		return img;
	}

	TEST(PngExport, EditorFrameWritesRotatedPaletteAndReadsBack) {
		Temp_dir    dir;
		const auto  path = dir.file("frame.png");
		const Bytes pix  = frame_pixels();
		const Bytes pal  = grey_ramp_palette(256);
		ASSERT_TRUE(
		        export_png8(path.c_str(), 255, 8, 8, 8, 3, -2, pix.data(), pal.data(), 256, true));

		pngtest::Image file;
		ASSERT_TRUE(pngtest::read(path, file));
		EXPECT_EQ(file.w, 8);
		EXPECT_EQ(file.depth, 8);
		EXPECT_EQ(file.color_type, PNG_COLOR_TYPE_PALETTE);
		EXPECT_FALSE(file.interlaced);
		ASSERT_EQ(file.palette.size(), 768u);
		// Entry 0 of the file is the transparent colour, bytes 765 to 767 of the palette passed
		// in; the other 255 entries follow in their old order.
		EXPECT_EQ(Bytes(file.palette.begin(), file.palette.begin() + 3),
		          Bytes(pal.begin() + 765, pal.end()));
		EXPECT_EQ(Bytes(file.palette.begin() + 3, file.palette.end()),
		          Bytes(pal.begin(), pal.begin() + 765));
		// One alpha is enough because palette entries beyond the end of tRNS are opaque. Moving
		// the clear colour to the front is what keeps the chunk this short.
		EXPECT_EQ(file.trns, Bytes{0});
		EXPECT_TRUE(file.has_offs);
		EXPECT_EQ(file.offs_unit, PNG_OFFSET_PIXEL);
		EXPECT_EQ(file.xoff, 3);
		EXPECT_EQ(file.yoff, -2);
		for (int i = 0; i < 64; i++) {
			// Each index moves up by one, and the cast wraps 255 to 0.
			EXPECT_EQ(file.samples[i], std::uint8_t(pix[i] + 1)) << i;
		}

		const Png8 back = import8(path, 255);
		ASSERT_TRUE(back.ok);
		EXPECT_EQ(back.w, 8);
		EXPECT_EQ(back.h, 8);
		EXPECT_EQ(back.rowbytes, 8);
		EXPECT_EQ(back.xoff, 3);
		EXPECT_EQ(back.yoff, -2);
		EXPECT_EQ(back.pixel_bytes(), pix);
		// The clear entry is left out of the returned palette, and the other colours are back at 0
		// to 254.
		EXPECT_EQ(back.palsize, 255);
		EXPECT_EQ(back.palette_bytes(), Bytes(pal.begin(), pal.begin() + 765));
	}

	TEST(PngExport, RotationAndTransparencyFollowTheIndex) {
		struct Case {
			int   index;
			int   palsize;
			Bytes trns;
			bool  rotated;
		};
		const Case cases[] = {
		        {0, 256, {0}, false},  // Index 0: already entry 0.
		        {300, 256, {}, false}, // Beyond the palette: no tRNS.
		        {20, 16, {}, false},   // Outside a small palette: unrotated.
		        {5, 16, {0}, true},    // Inside: rotated to entry 0.
		        {15, 16, {0}, true},
		};
		Temp_dir dir;
		for (const Case& c : cases) {
			SCOPED_TRACE(c.index);
			const auto  path = dir.file("t.png");
			const Bytes pal  = grey_ramp_palette(c.palsize);
			Bytes       pix(12);
			for (int i = 0; i < 12; i++) {
				pix[i] = static_cast<std::uint8_t>(i % c.palsize);
			}
			ASSERT_TRUE(export_png8(path.c_str(), c.index, 4, 3, 4, 0, 0, pix.data(), pal.data(),
			                        c.palsize, true));
			pngtest::Image file;
			ASSERT_TRUE(pngtest::read(path, file));
			EXPECT_EQ(file.trns, c.trns);
			const int shift = c.rotated ? c.index : 0;
			for (int i = 0; i < 12; i++) {
				// The whole palette turns, not just two entries: with index 5 of 16, pixel 5
				// becomes 0, 6 becomes 1 and 4 becomes 15.
				EXPECT_EQ(file.samples[i], (pix[i] + c.palsize - shift) % c.palsize);
			}
			EXPECT_EQ(Bytes(file.palette.begin(), file.palette.begin() + 3),
			          Bytes(pal.begin() + 3 * shift, pal.begin() + 3 * shift + 3));
		}
	}

	TEST(PngImport, TransparentIndexOutsideRangeIgnoresTrns) {
		Temp_dir dir;
		auto     img = palette_image(4, 2, 8, 8);
		img.trns     = {0, 255, 0};
		ASSERT_TRUE(pngtest::write(dir.file("a.png"), img));
		const Png8 r = import8(dir.file("a.png"), 300);
		ASSERT_TRUE(r.ok);
		// Entries 0 and 2 are clear, but 300 cannot be stored in a pixel byte, so no entry is
		// dropped and no pixel renumbered.
		EXPECT_EQ(r.palsize, 8);
		EXPECT_EQ(r.pixel_bytes(), img.samples);
		EXPECT_EQ(r.palette_bytes(), img.palette);
	}

	TEST(PngImport, EveryClearEntryMapsToTransparentIndex) {
		Temp_dir dir;
		auto     img = palette_image(6, 1, 8, 6);
		img.samples  = {0, 1, 2, 3, 4, 5};
		// Four alphas for six colours: entries 1 and 3 are clear, while 4 and 5 have no alpha and
		// count as opaque.
		img.trns     = {255, 0, 255, 0};
		ASSERT_TRUE(pngtest::write(dir.file("a.png"), img));
		const Png8 r = import8(dir.file("a.png"), 200);
		ASSERT_TRUE(r.ok);
		// Clear pixels become 200, and the remaining colours 0, 2, 4 and 5 close up to 0, 1, 2 and
		// 3. The palette below shrinks in the same order, so the pixels still find their colours.
		EXPECT_EQ(r.pixel_bytes(), (Bytes{0, 200, 1, 200, 2, 3}));
		ASSERT_EQ(r.palsize, 4);
		const Bytes& p = img.palette;
		EXPECT_EQ(r.palette_bytes(), (Bytes{p[0], p[1], p[2], p[6], p[7], p[8], p[12], p[13], p[14],
		                                    p[15], p[16], p[17]}));
	}

	TEST(PngImport, FourBitPaletteGivesOneBytePerPixel) {
		Temp_dir dir;
		auto     img = palette_image(5, 3, 4, 16);
		ASSERT_TRUE(pngtest::write(dir.file("a.png"), img));
		const Png8 r = import8(dir.file("a.png"), 255);
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.w, 5);
		// Packed, the row would take 3 bytes, the last one half used. The importer returns a byte
		// for each pixel instead.
		EXPECT_EQ(r.rowbytes, 5);
		EXPECT_EQ(r.pixel_bytes(), img.samples);
		EXPECT_EQ(r.palsize, 16);
	}

	TEST(PngImport, OffsetsOnlyInPixels) {
		Temp_dir dir;
		auto     img = palette_image(2, 2, 8, 4);
		ASSERT_TRUE(pngtest::write(dir.file("none.png"), img));
		img.has_offs  = true;
		img.xoff      = 7;
		img.yoff      = 9;
		// The numbers 7 and 9 are lengths here, not pixels, so the importer reports 0, just as it
		// does without an offset chunk.
		img.offs_unit = PNG_OFFSET_MICROMETER;
		ASSERT_TRUE(pngtest::write(dir.file("micro.png"), img));
		for (const char* name : {"none.png", "micro.png"}) {
			const Png8 r = import8(dir.file(name), 255);
			ASSERT_TRUE(r.ok) << name;
			EXPECT_EQ(r.xoff, 0) << name;
			EXPECT_EQ(r.yoff, 0) << name;
		}
	}

	TEST(PngImport, InterlacedReadsAsItsPlainTwin) {
		Temp_dir dir;
		// Neither side is a multiple of 8, so the interlace passes end in partly filled blocks.
		auto     img = palette_image(13, 11, 8, 200);
		ASSERT_TRUE(pngtest::write(dir.file("plain.png"), img));
		img.interlaced = true;
		ASSERT_TRUE(pngtest::write(dir.file("adam7.png"), img));
		const Png8 plain = import8(dir.file("plain.png"), 255);
		const Png8 adam7 = import8(dir.file("adam7.png"), 255);
		ASSERT_TRUE(plain.ok);
		ASSERT_TRUE(adam7.ok);
		EXPECT_EQ(adam7.pixel_bytes(), img.samples);
		EXPECT_EQ(adam7.pixel_bytes(), plain.pixel_bytes());
		const Png32 rgba = import32(dir.file("adam7.png"));
		ASSERT_TRUE(rgba.ok);
		EXPECT_EQ(rgba.bytes(), import32(dir.file("plain.png")).bytes());
	}

	TEST(PngImport, PaletteImporterRefusesOtherKinds) {
		Temp_dir       dir;
		pngtest::Image grey;
		grey.w = grey.h    = 2;
		grey.color_type    = PNG_COLOR_TYPE_GRAY;
		grey.samples       = {1, 2, 3, 4};
		pngtest::Image rgb = grey;
		rgb.color_type     = PNG_COLOR_TYPE_RGB;
		rgb.samples.assign(12, 9);
		ASSERT_TRUE(pngtest::write(dir.file("grey.png"), grey));
		ASSERT_TRUE(pngtest::write(dir.file("rgb.png"), rgb));
		write_whole_file(dir.file("text.png"), "not a png at all, just text");
		// Grey also has one byte a pixel but no palette, so it is refused like RGB. The last name
		// is a file that was not written.
		for (const char* name : {"grey.png", "rgb.png", "text.png", "missing.png"}) {
			const Png8 r = import8(dir.file(name), 255);
			EXPECT_FALSE(r.ok) << name;
			EXPECT_TRUE(r.nulls) << name;
		}
	}

	TEST(PngImport, TrueColourGivesFourBytesForEveryKind) {
		Temp_dir       dir;
		pngtest::Image rgb;
		rgb.w = 2, rgb.h = 2;
		rgb.color_type = PNG_COLOR_TYPE_RGB;
		rgb.samples    = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
		pngtest::Image grey;
		grey.w = 2, grey.h = 2;
		grey.color_type = PNG_COLOR_TYPE_GRAY;
		grey.samples    = {10, 20, 30, 40};
		auto pal        = palette_image(2, 2, 8, 3);
		pal.samples     = {0, 1, 2, 1};
		// Entry 0 alone is clear. Its colour must survive the import, with only the alpha going to
		// 0.
		pal.trns        = {0};
		ASSERT_TRUE(pngtest::write(dir.file("rgb.png"), rgb));
		ASSERT_TRUE(pngtest::write(dir.file("grey.png"), grey));
		ASSERT_TRUE(pngtest::write(dir.file("pal.png"), pal));
		const Bytes& p = pal.palette;
		struct Case {
			const char* name;
			Bytes       rgba;
		} cases[] = {
		        {"rgb.png", {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
		        {"grey.png", {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
		        {"pal.png",
		         {p[0], p[1], p[2], 0, p[3], p[4], p[5], 255, p[6], p[7], p[8], 255, p[3], p[4],
		          p[5], 255}},
		};
		for (const Case& c : cases) {
			const Png32 r = import32(dir.file(c.name));
			ASSERT_TRUE(r.ok) << c.name;
			// Two pixels of four bytes, whatever the file's own layout; kinds without transparency
			// get an alpha of 255.
			EXPECT_EQ(r.rowbytes, 8) << c.name;
			EXPECT_EQ(r.bytes(), c.rgba) << c.name;
		}
		// Bottom-up swaps the order of the rows but not of the pixels in them, so 30, 40 comes
		// before 10, 20.
		const Png32 up = import32(dir.file("grey.png"), true);
		EXPECT_EQ(up.bytes(),
		          (Bytes{30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20, 255}));
	}

	TEST(PngExport, TrueColourRoundTrip) {
		Temp_dir dir;
		// The last 4 bytes of each row are padding, filled like the rest so that any leak into the
		// file would show.
		Bytes    rgba(3 * 2 * 4 + 8); // Rows of 16 bytes, 12 used.
		for (std::size_t i = 0; i < rgba.size(); i++) {
			rgba[i] = static_cast<std::uint8_t>(i * 11);
		}
		ASSERT_TRUE(export_png32(dir.file("a.png").c_str(), 3, 2, 16, -4, 5, rgba.data()));
		pngtest::Image file;
		ASSERT_TRUE(pngtest::read(dir.file("a.png"), file));
		EXPECT_EQ(file.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
		EXPECT_EQ(file.xoff, -4);
		EXPECT_EQ(file.yoff, 5);
		const Png32 r = import32(dir.file("a.png"));
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.xoff, -4);
		EXPECT_EQ(r.yoff, 5);
		// The expected pixels are bytes 0 to 11 and 16 to 27; the importer returns its rows
		// without padding.
		Bytes want(rgba.begin(), rgba.begin() + 12);
		want.insert(want.end(), rgba.begin() + 16, rgba.begin() + 28);
		EXPECT_EQ(r.bytes(), want);
	}

	TEST(PngExport, RefusedOrFailedExportLeavesTheTargetAlone) {
		Temp_dir    dir;
		const auto  path = dir.file("keep.png");
		const Bytes pal  = grey_ramp_palette(256);
		const Bytes pix(64, 1);
		write_whole_file(path, "old");
		// The refusals are, in turn, a width of 0, a row of 7 bytes for 8 pixels, and an empty
		// palette.
		EXPECT_FALSE(
		        export_png8(path.c_str(), 255, 0, 8, 8, 0, 0, pix.data(), pal.data(), 256, true));
		EXPECT_FALSE(
		        export_png8(path.c_str(), 255, 8, 8, 7, 0, 0, pix.data(), pal.data(), 256, true));
		EXPECT_FALSE(
		        export_png8(path.c_str(), 255, 8, 8, 8, 0, 0, pix.data(), pal.data(), 0, true));
		// Has to be refused before a pixel is read, as pix holds just 64 bytes.
		EXPECT_FALSE(export_png32(path.c_str(), 40000, 1, 160000, 0, 0, pix.data()));
		EXPECT_FALSE(export_png8(dir.file("no/such/dir.png").c_str(), 255, 8, 8, 8, 0, 0,
		                         pix.data(), pal.data(), 256, true));
		EXPECT_EQ(read_whole_file(path), "old");
		ASSERT_TRUE(
		        export_png8(path.c_str(), 255, 8, 8, 8, 0, 0, pix.data(), pal.data(), 256, true));
		// The letters follow the first signature byte, which proves that a valid export does
		// replace the old file.
		EXPECT_EQ(read_whole_file(path).substr(1, 3), "PNG");
	}

	// A PNG made of its signature, an IHDR and an IEND, with sound CRCs.
	std::string header_only_png(std::uint32_t w, std::uint32_t h, int depth, int ctype) {
		auto chunk = [](const std::string& type, const std::string& data) {
			std::string out;
			for (std::uint32_t v : {std::uint32_t(data.size())}) {
				// PNG numbers are stored high byte first: a size of 13 becomes 0, 0, 0, 13.
				for (int s = 24; s >= 0; s -= 8) {
					out += char((v >> s) & 0xff);
				}
			}
			// The checksum covers type and data but not the length, which is why the two are
			// joined first.
			const std::string body = type + data;
			out += body;
			const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()),
			                        static_cast<uInt>(body.size()));
			for (int s = 24; s >= 0; s -= 8) {
				out += char((crc >> s) & 0xff);
			}
			return out;
		};
		std::string ihdr;
		for (std::uint32_t v : {w, h}) {
			for (int s = 24; s >= 0; s -= 8) {
				ihdr += char((v >> s) & 0xff);
			}
		}
		ihdr += char(depth);
		ihdr += char(ctype);
		// Compression, filter and interlace methods, all 0; they bring the IHDR data to its 13
		// bytes.
		ihdr += std::string(3, '\0');
		return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
	}

	TEST(PngImport, SizesAreCheckedBeforeAllocation) {
		Temp_dir dir;
		struct Case {
			std::uint32_t w, h;
		} cases[] = {{32768, 1}, {1, 40000}, {4097, 4097}, {0x7fffffff, 0x7fffffff}};
		for (const Case& c : cases) {
			write_whole_file(dir.file("big.png"), header_only_png(c.w, c.h, 8, 3));
			EXPECT_TRUE(import8(dir.file("big.png"), 255).nulls) << c.w;
			EXPECT_FALSE(import8(dir.file("big.png"), 255).ok) << c.w;
			// Colour type 2 is RGB, used for the true-colour importer, while the palette importer
			// above gets type 3.
			write_whole_file(dir.file("big.png"), header_only_png(c.w, c.h, 8, 2));
			EXPECT_FALSE(import32(dir.file("big.png")).ok) << c.w;
		}
	}

	TEST(PngImport, EveryCutOfAFileFailsCleanly) {
		Temp_dir    dir;
		const Bytes pix = frame_pixels();
		const Bytes pal = grey_ramp_palette(256);
		ASSERT_TRUE(export_png8(dir.file("whole.png").c_str(), 255, 8, 8, 8, 1, 1, pix.data(),
		                        pal.data(), 256, true));
		const std::string whole = read_whole_file(dir.file("whole.png"));
		// Stops one short of the full size, so even a file that lacks just its last byte must be
		// rejected.
		for (std::size_t len = 0; len < whole.size(); len++) {
			platform::Memory_input_file in(whole.data(), len);
			int                         w, h, rb, xo, yo, n;
			// Null from the start, because the import is skipped when the memory file could not be
			// opened.
			std::uint8_t *              p = nullptr, *q = nullptr;
			const bool ok = in.get() && import_png8(in.get(), 255, w, h, rb, xo, yo, p, q, n);
			EXPECT_FALSE(ok) << len;
			EXPECT_EQ(p, nullptr);
			EXPECT_EQ(q, nullptr);
			// Deleting null does nothing; these lines matter only if an expectation above has
			// failed and a buffer did come back.
			delete[] p;
			delete[] q;
		}
	}

} // namespace
