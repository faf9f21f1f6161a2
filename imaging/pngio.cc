// libpng reports errors by a long jump back to the function that set it up
// (png_jmpbuf). Nothing with a destructor lives in the frames it can jump
// over: the jumping functions keep their state in plain records reached
// through pointers, and the callers own the streams and scratch rows.
#include "imaging/pngio.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <ios>
#include <new>
#include <string>
#include <vector>

#include "platform/memfile.h"
#include "platform/posixfs.h"

namespace {

	// These eight bytes are consumed before libpng sees the stream, so read_png must report the
	// same count to png_set_sig_bytes.
	constexpr int signature_size = 8;

	// A stream shorter than the signature fails on the fread count, so sig is compared only when
	// it is completely filled.
	bool has_png_signature(std::FILE* fp) {
		png_byte sig[signature_size];
		return std::fread(sig, 1, signature_size, fp) == signature_size &&
		       png_sig_cmp(sig, 0, signature_size) == 0;
	}

	// Checked before any pixel block is allocated.
	bool size_acceptable(png_uint_32 w, png_uint_32 h) {
		// The side tests come first and bound the product. 4096 x 4096 is exactly the 1 << 24
		// limit and passes, while 4097 x 4096 fails although both sides are allowed.
		return w >= 1 && h >= 1 && w <= png_uint_32(png_max_side) &&
		       h <= png_uint_32(png_max_side) && std::size_t(w) * h <= png_max_pixels;
	}

	bool size_acceptable(int w, int h) {
		// The signs are tested before the conversion to unsigned, which would turn a negative side
		// into a huge one.
		return w >= 1 && h >= 1 && size_acceptable(png_uint_32(w), png_uint_32(h));
	}

	// A read in progress: everything that must survive a long jump.
	struct Png_read {
		// These start values also serve as results: a file without a usable oFFs chunk yields
		// offsets of 0, and one without a PLTE a null palette and palsize 0.
		png_uint_32   w        = 0;
		png_uint_32   h        = 0;
		std::size_t   rowbytes = 0;
		int           xoff     = 0;
		int           yoff     = 0;
		bool          rgba     = false;
		bool          use_trns = false; // Palette reads: keep the tRNS alphas.
		// Both blocks belong to this record until an importer hands them to its caller. There is
		// no destructor, so each failure path has to call release().
		std::uint8_t* pixels   = nullptr;
		std::uint8_t* palette  = nullptr;
		int           palsize  = 0;
		// Number of valid entries in alpha, never more than palsize; entries from here on count as
		// opaque.
		int           ntrans   = 0;
		png_byte      alpha[256]{};

		// The pointers are cleared as well, so a second call does nothing.
		void release() {
			delete[] pixels;
			delete[] palette;
			pixels  = nullptr;
			palette = nullptr;
		}
	};

	void read_offsets(png_structp png, png_infop info, Png_read* st) {
		png_int_32 x = 0, y = 0;
		int        unit = 0;
		// An offset given in any unit other than pixels is ignored and the hot spot stays at (0,
		// 0).
		if (png_get_oFFs(png, info, &x, &y, &unit) && unit == PNG_OFFSET_PIXEL) {
			st->xoff = x;
			st->yoff = y;
		}
	}

	// The palette and tRNS of a palette image; false when it is some
	// other kind of image.
	bool setup_palette_read(png_structp png, png_infop info, Png_read* st) {
		png_uint_32 w, h;
		int         depth, ctype;
		png_get_IHDR(png, info, &w, &h, &depth, &ctype, nullptr, nullptr, nullptr);
		if (ctype != PNG_COLOR_TYPE_PALETTE || !size_acceptable(w, h)) {
			return false;
		}
		st->w = w;
		st->h = h;
		// Pixels of 1, 2 or 4 bits are spread to one byte each with their index values unchanged,
		// as read_pixels requires rowbytes to equal the width.
		if (depth < 8) {
			png_set_packing(png);
		}
		png_colorp plte = nullptr;
		int        num  = 0;
		if (png_get_PLTE(png, info, &plte, &num) && num > 0) {
			// A throwing new would leave read_png without destroying the libpng structures; a null
			// result goes back through its normal cleanup instead. The block is stored in st at
			// once, so that a later jump can still free it.
			st->palette = new (std::nothrow) std::uint8_t[std::size_t(num) * 3];
			if (!st->palette) {
				return false;
			}
			for (int i = 0; i < num; i++) {
				st->palette[3 * i]     = plte[i].red;
				st->palette[3 * i + 1] = plte[i].green;
				st->palette[3 * i + 2] = plte[i].blue;
			}
			st->palsize = num;
		}
		read_offsets(png, info, st);
		if (st->use_trns && st->palsize > 0 && png_get_valid(png, info, PNG_INFO_tRNS)) {
			png_bytep trans = nullptr;
			int       n     = 0;
			png_get_tRNS(png, info, &trans, &n, nullptr);
			// Clamped to the palette so that remove_transparent_entries cannot remove more entries
			// than palsize counts.
			st->ntrans = trans ? std::clamp(n, 0, std::min(st->palsize, 256)) : 0;
			std::memcpy(st->alpha, trans, std::size_t(st->ntrans));
		}
		return true;
	}

	// Any image as 8-bit RGBA.
	bool setup_rgba_read(png_structp png, png_infop info, Png_read* st) {
		png_uint_32 w, h;
		int         depth, ctype;
		png_get_IHDR(png, info, &w, &h, &depth, &ctype, nullptr, nullptr, nullptr);
		if (!size_acceptable(w, h)) {
			return false;
		}
		st->w = w;
		st->h = h;
		read_offsets(png, info, st);
		// The requests from here on must bring every kind of image to four bytes a pixel;
		// read_pixels refuses the image if they do not.
		png_set_strip_16(png);
		const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
		// Expanding turns palette indices into RGB, raises small grey depths to 8 bits and makes a
		// tRNS chunk into a real alpha channel.
		if (ctype == PNG_COLOR_TYPE_PALETTE || depth < 8 || trns) {
			png_set_expand(png);
		}
		if ((ctype & PNG_COLOR_MASK_COLOR) == 0) {
			png_set_gray_to_rgb(png);
		}
		// With a tRNS chunk the expansion above already supplies the fourth byte, so the opaque
		// filler is added only when no alpha comes from either source.
		if ((ctype & PNG_COLOR_MASK_ALPHA) == 0 && !trns) {
			png_set_filler(png, 0xff, PNG_FILLER_AFTER);
		}
		return true;
	}

	// Reads the rows (through libpng's interlace handling) into a new
	// block; may jump back to the caller's png_jmpbuf.
	bool read_pixels(png_structp png, png_infop info, Png_read* st, bool bottom_up) {
		// Interlace handling must be requested before png_read_update_info, which fixes the row
		// layout; rowbytes is therefore asked for only after it.
		const int passes = png_set_interlace_handling(png);
		png_read_update_info(png, info);
		st->rowbytes              = png_get_rowbytes(png, info);
		const std::size_t pixsize = st->rgba ? 4 : 1;
		// The block is sized from rowbytes, and the importers promise 1 or 4 bytes a pixel without
		// padding, so any other layout is refused.
		if (st->rowbytes != std::size_t(st->w) * pixsize) {
			return false;
		}
		st->pixels = new (std::nothrow) std::uint8_t[st->rowbytes * st->h]();
		if (!st->pixels) {
			return false;
		}
		// An interlaced image takes several passes, each adding its own pixels to the rows, so
		// every pass must be given the same row addresses. Other images take one pass.
		for (int pass = 0; pass < passes; pass++) {
			for (png_uint_32 y = 0; y < st->h; y++) {
				// For h = 3 and bottom_up, file rows 0, 1, 2 go to block rows 2, 1, 0.
				const png_uint_32 row = bottom_up ? st->h - 1 - y : y;
				png_read_row(png, st->pixels + row * st->rowbytes, nullptr);
			}
		}
		// Reads the chunks after the pixels; an error there still jumps back, and the finished
		// pixels are released.
		png_read_end(png, nullptr);
		return true;
	}

	// The whole read; on false st holds nothing.
	bool read_png(std::FILE* fp, Png_read* st, bool bottom_up) {
		if (!fp || !has_png_signature(fp)) {
			return false;
		}
		png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		if (!png) {
			return false;
		}
		png_infop info = png_create_info_struct(png);
		if (!info) {
			png_destroy_read_struct(&png, nullptr, nullptr);
			return false;
		}
		// A libpng error in any call below resumes here with a nonzero value. png and info are not
		// assigned after this point, and st is reached through a pointer, so all three are still
		// valid for the cleanup.
		if (setjmp(png_jmpbuf(png))) {
			png_destroy_read_struct(&png, &info, nullptr);
			st->release();
			return false;
		}
		// Makes libpng itself reject oversized sides while it reads the header; the limit on total
		// pixels is checked in the setup functions.
		png_set_user_limits(png, png_max_side, png_max_side);
		png_init_io(png, fp);
		png_set_sig_bytes(png, signature_size);
		png_read_info(png, info);
		// The setup must run first: it checks the size that read_pixels allocates and requests the
		// conversions that png_read_update_info puts into effect.
		const bool ok =
		        (st->rgba ? setup_rgba_read(png, info, st) : setup_palette_read(png, info, st)) &&
		        read_pixels(png, info, st, bottom_up);
		png_destroy_read_struct(&png, &info, nullptr);
		if (!ok) {
			st->release();
		}
		return ok;
	}

	// Every entry of alpha 0 becomes transparent_index; the others move
	// down over the removed entries, and the palette closes up.
	void remove_transparent_entries(Png_read& st, int transparent_index) {
		std::uint8_t map[256];
		int          removed = 0;
		// With alphas 255, 0, 255, 0 and transparent_index 255, the map starts 0, 255, 1, 255: old
		// entry 2 moves to place 1 and palsize drops from 4 to 2. Going upwards, each triple moves
		// to a lower place whose old content has already been handled.
		for (int i = 0; i < 256; i++) {
			const bool clear = i < st.ntrans && st.alpha[i] == 0;
			map[i]           = static_cast<std::uint8_t>(clear ? transparent_index : i - removed);
			if (clear) {
				removed++;
			} else if (i < st.palsize && removed > 0) {
				std::memmove(st.palette + 3 * (i - removed), st.palette + 3 * i, 3);
			}
		}
		if (removed == 0) {
			return;
		}
		st.palsize -= removed;
		// Rows have no padding here, since read_pixels accepted only rowbytes equal to the width,
		// so the whole block can be walked as pixels.
		std::uint8_t* end = st.pixels + st.rowbytes * st.h;
		for (std::uint8_t* p = st.pixels; p != end; ++p) {
			*p = map[*p];
		}
	}

	// Arguments of a write, kept where a long jump cannot reach them.
	struct Png_write {
		// rowbytes is the stride of the caller's pixels and may be larger than a row's pixel data.
		int                 w, h, rowbytes, xoff, yoff;
		const std::uint8_t* pixels;
		bool                rgba;
		// Palette images.
		const std::uint8_t* palette;
		int                 palsize;
		int                 trns_entry; // -1: no tRNS chunk.
		int                 rotation;   // Subtracted from every colour, mod palsize.
		std::uint8_t*       scratch;    // One row, for the rotated colours.
	};

	void write_palette_header(png_structp png, png_infop info, const Png_write* in) {
		png_color plte[256];
		for (int i = 0; i < in->palsize; i++) {
			// Adding palsize keeps the sum from going negative. With palsize 4 and rotation 1,
			// entries 0, 1, 2, 3 go to 3, 0, 1, 2; write_rows must apply the same formula to the
			// pixels or the colours change.
			const int to   = (i + in->palsize - in->rotation) % in->palsize;
			plte[to].red   = in->palette[3 * i];
			plte[to].green = in->palette[3 * i + 1];
			plte[to].blue  = in->palette[3 * i + 2];
		}
		png_set_PLTE(png, info, plte, in->palsize);
		if (in->trns_entry >= 0) {
			png_byte alpha[256];
			// The chunk covers only entries up to the transparent one, and PNG readers take the
			// rest as opaque. For trns_entry 2 it holds 255, 255, 0.
			std::memset(alpha, 255, sizeof(alpha));
			alpha[in->trns_entry] = 0;
			png_set_tRNS(png, info, alpha, in->trns_entry + 1, nullptr);
		}
	}

	void write_rows(png_structp png, const Png_write* in) {
		for (int y = 0; y < in->h; y++) {
			const std::uint8_t* row = in->pixels + std::size_t(y) * in->rowbytes;
			if (!in->rgba && in->rotation != 0) {
				for (int x = 0; x < in->w; x++) {
					// The rotated row is built in scratch because the caller's pixels are const;
					// without rotation the caller's row is passed directly.
					in->scratch[x] = static_cast<std::uint8_t>(
					        (row[x] + in->palsize - in->rotation) % in->palsize);
				}
				row = in->scratch;
			}
			png_write_row(png, row);
		}
	}

	bool write_png(std::FILE* fp, const Png_write* in) {
		png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		if (!png) {
			return false;
		}
		png_infop info = png_create_info_struct(png);
		if (!info) {
			png_destroy_write_struct(&png, nullptr);
			return false;
		}
		// Errors in any libpng call below land here. Only the libpng structures are freed, as the
		// scratch row belongs to the caller.
		if (setjmp(png_jmpbuf(png))) {
			png_destroy_write_struct(&png, &info);
			return false;
		}
		png_init_io(png, fp);
		png_set_IHDR(png, info, png_uint_32(in->w), png_uint_32(in->h), 8,
		             in->rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_PALETTE,
		             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		// The palette, tRNS and offset must be set before png_write_info, which writes them out
		// ahead of the pixels.
		if (!in->rgba) {
			write_palette_header(png, info, in);
		}
		png_set_oFFs(png, info, in->xoff, in->yoff, PNG_OFFSET_PIXEL);
		png_write_info(png, info);
		write_rows(png, in);
		png_write_end(png, nullptr);
		png_destroy_write_struct(&png, &info);
		// Bytes may still wait in the stream's buffer, so success is reported only after a flush
		// and a check of the error flag.
		return std::fflush(fp) == 0 && !std::ferror(fp);
	}

	// Writes the image into memory, then into a temporary file beside the
	// target that replaces it only when everything was written.
	template <typename Writer> bool write_replacing(const char* file, Writer write) {
		if (!file) {
			return false;
		}
		platform::Memory_output_file mem;
		std::string                  bytes;
		// A failed encoding ends here, before any output file is set up.
		if (!mem.get() || !write(mem.get()) || !mem.finish(bytes)) {
			return false;
		}
		platform::Replacing_ofstream out(file, std::ios::binary);
		if (!out.is_ready()) {
			return false;
		}
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out.good()) {
			out.discard();
			return false;
		}
		return out.commit();
	}

	// Used by the functions that open a file by name, outside the frames a long jump crosses, so
	// its destructor runs on every return.
	struct File_closer {
		std::FILE* fp;
		~File_closer() {
			if (fp) {
				std::fclose(fp);
			}
		}
	};

} // namespace

bool import_png8(std::FILE* fp, int transparent_index, int& w, int& h, int& rowbytes, int& xoff,
                 int& yoff, std::uint8_t*& pixels, std::uint8_t*& palette, int& palsize) {
	// Cleared before anything can fail; the other outputs are assigned only on success.
	pixels  = nullptr;
	palette = nullptr;
	Png_read st;
	// An index outside 0 to 255 leaves ntrans at 0, so remove_transparent_entries returns without
	// changing anything.
	st.use_trns = transparent_index >= 0 && transparent_index < 256;
	if (!read_png(fp, &st, false)) {
		return false;
	}
	remove_transparent_entries(st, transparent_index);
	w        = static_cast<int>(st.w);
	h        = static_cast<int>(st.h);
	rowbytes = static_cast<int>(st.rowbytes);
	xoff     = st.xoff;
	yoff     = st.yoff;
	// Ownership passes to the caller here; st goes out of scope without freeing the blocks.
	pixels   = st.pixels;
	palette  = st.palette;
	palsize  = st.palsize;
	return true;
}

bool import_png8(const char* file, int transparent_index, int& w, int& h, int& rowbytes, int& xoff,
                 int& yoff, std::uint8_t*& pixels, std::uint8_t*& palette, int& palsize) {
	pixels  = nullptr;
	palette = nullptr;
	File_closer in{file ? std::fopen(file, "rb") : nullptr};
	return in.fp && import_png8(in.fp, transparent_index, w, h, rowbytes, xoff, yoff, pixels,
	                            palette, palsize);
}

bool export_png8(std::FILE* fp, int transparent_index, int w, int h, int rowbytes, int xoff,
                 int yoff, const std::uint8_t* pixels, const std::uint8_t* palette, int palsize,
                 bool rotate) {
	if (!fp || !pixels || !palette || !size_acceptable(w, h) || rowbytes < w || palsize < 1 ||
	    palsize > 256) {
		return false;
	}
	// Index 0 needs no rotation, as it is already in first place.
	const bool rotated = rotate && transparent_index > 0 && transparent_index < palsize;
	// After rotation the transparent colour is entry 0, so the tRNS chunk must name that. An index
	// outside the palette becomes -1 below: 255 with a palsize of 16 writes no tRNS.
	const int  trns    = rotated ? 0 : transparent_index;
	// The vector lives in this frame, which a long jump inside write_png does not cross, so it is
	// always destroyed normally.
	std::vector<std::uint8_t> scratch(rotated ? std::size_t(w) : 0);
	const Png_write           in{w,
                       h,
                       rowbytes,
                       xoff,
                       yoff,
                       pixels,
                       false,
                       palette,
                       palsize,
                       trns >= 0 && trns < palsize ? trns : -1,
                       rotated ? transparent_index : 0,
                       scratch.data()};
	return write_png(fp, &in);
}

bool export_png8(const char* file, int transparent_index, int w, int h, int rowbytes, int xoff,
                 int yoff, const std::uint8_t* pixels, const std::uint8_t* palette, int palsize,
                 bool rotate) {
	return write_replacing(file, [&](std::FILE* fp) {
		return export_png8(fp, transparent_index, w, h, rowbytes, xoff, yoff, pixels, palette,
		                   palsize, rotate);
	});
}

bool import_png32(std::FILE* fp, int& w, int& h, int& rowbytes, int& xoff, int& yoff,
                  std::uint8_t*& pixels, bool bottom_up) {
	pixels = nullptr;
	Png_read st;
	// Selects the RGBA setup and the 4-byte pixel size; the palette fields stay unused.
	st.rgba = true;
	if (!read_png(fp, &st, bottom_up)) {
		return false;
	}
	w        = static_cast<int>(st.w);
	h        = static_cast<int>(st.h);
	rowbytes = static_cast<int>(st.rowbytes);
	xoff     = st.xoff;
	yoff     = st.yoff;
	pixels   = st.pixels;
	return true;
}

bool import_png32(const char* file, int& w, int& h, int& rowbytes, int& xoff, int& yoff,
                  std::uint8_t*& pixels, bool bottom_up) {
	pixels = nullptr;
	File_closer in{file ? std::fopen(file, "rb") : nullptr};
	return in.fp && import_png32(in.fp, w, h, rowbytes, xoff, yoff, pixels, bottom_up);
}

bool export_png32(std::FILE* fp, int w, int h, int rowbytes, int xoff, int yoff,
                  const std::uint8_t* pixels) {
	// The size check comes before 4 * w, which keeps that product from overflowing.
	if (!fp || !pixels || !size_acceptable(w, h) || rowbytes < 4 * w) {
		return false;
	}
	// The -1 and the zero rotation turn off the palette steps, so the null palette and scratch are
	// never read.
	const Png_write in{w, h, rowbytes, xoff, yoff, pixels, true, nullptr, 0, -1, 0, nullptr};
	return write_png(fp, &in);
}

bool export_png32(const char* file, int w, int h, int rowbytes, int xoff, int yoff,
                  const std::uint8_t* pixels) {
	return write_replacing(file, [&](std::FILE* fp) {
		return export_png32(fp, w, h, rowbytes, xoff, yoff, pixels);
	});
}
