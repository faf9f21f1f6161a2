/*
 * Carries an Image to and from a PNG file through libpng. The public functions own the FILE, and
 * the _fp helpers own the libpng structs, so an error jump out of libpng lands in the function
 * that can free them, and the file is closed afterwards either way. Samples below 8 bits stay one
 * to a byte in memory, with libpng packing and unpacking them.
 */
#include "tests/imaging/png_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace pngtest {

	namespace {
		int channels(int color_type) {
			switch (color_type) {
			case PNG_COLOR_TYPE_GRAY:
			case PNG_COLOR_TYPE_PALETTE:
				return 1;
			case PNG_COLOR_TYPE_GRAY_ALPHA:
				return 2;
			case PNG_COLOR_TYPE_RGB:
				return 3;
			default:
				return 4;
			}
		}

		bool write_fp(std::FILE* fp, const Image* img) {
			png_structp png =
			        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
			png_infop info = png_create_info_struct(png);
			// libpng reports an error by jumping back here. Both pointers are set before this
			// point and not reassigned later, so they are still valid for the cleanup.
			if (setjmp(png_jmpbuf(png))) {
				png_destroy_write_struct(&png, &info);
				return false;
			}
			png_init_io(png, fp);
			png_set_IHDR(png, info, img->w, img->h, img->depth, img->color_type,
			             img->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
			             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
			if (!img->palette.empty()) {
				// PNG allows 256 colours at most, so the palette passed in must not exceed 768
				// bytes.
				png_color plte[256];
				const int n = static_cast<int>(img->palette.size() / 3);
				for (int i = 0; i < n; i++) {
					plte[i] = {img->palette[3 * i], img->palette[3 * i + 1],
					           img->palette[3 * i + 2]};
				}
				png_set_PLTE(png, info, plte, n);
			}
			if (!img->trns.empty()) {
				png_set_tRNS(png, info, img->trns.data(), static_cast<int>(img->trns.size()),
				             nullptr);
			}
			if (img->has_offs) {
				png_set_oFFs(png, info, img->xoff, img->yoff, img->offs_unit);
			}
			png_write_info(png, info);
			if (img->depth < 8) {
				png_set_packing(png);
			}
			const int passes = png_set_interlace_handling(png);
			// Counts unpacked bytes: a 4-bit palette row of 5 pixels takes 5, a 16-bit RGB row of
			// 2 pixels takes 12.
			const int stride = img->w * channels(img->color_type) * (img->depth == 16 ? 2 : 1);
			// An interlaced image takes seven passes, and libpng picks the pixels of each pass
			// from the full rows.
			for (int pass = 0; pass < passes; pass++) {
				for (int y = 0; y < img->h; y++) {
					png_write_row(png, img->samples.data() + y * stride);
				}
			}
			png_write_end(png, nullptr);
			png_destroy_write_struct(&png, &info);
			return true;
		}

		bool read_fp(std::FILE* fp, Image* img) {
			png_structp png =
			        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
			png_infop info = png_create_info_struct(png);
			if (setjmp(png_jmpbuf(png))) {
				png_destroy_read_struct(&png, &info, nullptr);
				return false;
			}
			png_init_io(png, fp);
			png_read_info(png, info);
			png_uint_32 w, h;
			int         interlace;
			png_get_IHDR(png, info, &w, &h, &img->depth, &img->color_type, &interlace, nullptr,
			             nullptr);
			img->w          = static_cast<int>(w);
			img->h          = static_cast<int>(h);
			img->interlaced = interlace != PNG_INTERLACE_NONE;
			png_colorp plte;
			int        n;
			if (png_get_PLTE(png, info, &plte, &n)) {
				for (int i = 0; i < n; i++) {
					img->palette.insert(img->palette.end(),
					                    {plte[i].red, plte[i].green, plte[i].blue});
				}
			}
			png_bytep trns;
			// Grey and RGB images have a single clear colour instead of a list of alphas; the list
			// is then null and is skipped.
			if (png_get_tRNS(png, info, &trns, &n, nullptr) && trns) {
				img->trns.assign(trns, trns + n);
			}
			png_int_32 x, y;
			int        unit;
			if (png_get_oFFs(png, info, &x, &y, &unit)) {
				img->has_offs  = true;
				img->xoff      = x;
				img->yoff      = y;
				img->offs_unit = unit;
			}
			if (img->depth < 8) {
				png_set_packing(png);
			}
			const int passes = png_set_interlace_handling(png);
			// Makes the row size below reflect the unpacking: 5 pixels of 4 bits grow from 3 bytes
			// to 5.
			png_read_update_info(png, info);
			const std::size_t stride = png_get_rowbytes(png, info);
			img->samples.assign(stride * h, 0);
			// Each pass fills in its own pixels, so the rows must keep what earlier passes left
			// there.
			for (int pass = 0; pass < passes; pass++) {
				for (png_uint_32 r = 0; r < h; r++) {
					png_read_row(png, img->samples.data() + r * stride, nullptr);
				}
			}
			png_read_end(png, nullptr);
			png_destroy_read_struct(&png, &info, nullptr);
			return true;
		}
	} // namespace

	bool write(const std::string& path, const Image& img) {
		std::FILE* fp = std::fopen(path.c_str(), "wb");
		if (!fp) {
			return false;
		}
		const bool ok = write_fp(fp, &img);
		// fclose() comes first so that it runs even after a failure; it also flushes, so a late
		// write error counts too.
		return std::fclose(fp) == 0 && ok;
	}

	bool read(const std::string& path, Image& img) {
		// read_fp() appends to the palette, so anything left from an earlier read has to go.
		img           = Image();
		std::FILE* fp = std::fopen(path.c_str(), "rb");
		if (!fp) {
			return false;
		}
		const bool ok = read_fp(fp, &img);
		std::fclose(fp);
		return ok;
	}

} // namespace pngtest
