// The 8-bit off-screen picture that every shape view paints into: palette
// indices with a clip rectangle. Translucency goes through 256-byte tables
// that the caller supplies.
#ifndef ZOREL_IMAGING_IBUF8_H
#define ZOREL_IMAGING_IBUF8_H

#include "imaging/ibuf.h"
#include "imaging/rlepaint.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class Image_buffer8 : public Image_buffer {
public:
	// Allocates w x h pixels (not initialised); the buffer owns them.
	Image_buffer8(int w, int h);
	// A view over pixels the caller keeps (row stride line_w, at least w);
	// they are never released by the buffer.
	Image_buffer8(int w, int h, std::uint8_t* pixels, int line_w);
	~Image_buffer8() override;

	bool owns_bits() const { return owns_pixels; }

	void fill8(std::uint8_t pix) override;
	void fill_rect8(std::uint8_t pix, int w, int h, int x, int y) override;
	void fill_hline8(std::uint8_t pix, int w, int x, int y) override;
	void draw_line8(std::uint8_t pix, int x0, int y0, int x1, int y1,
	                const std::uint8_t* xform = nullptr) override;
	// A null source prints a message to the error stream and does nothing.
	void copy8(const std::uint8_t* src_pixels, int src_w, int src_h, int x, int y) override;
	void copy_hline8(const std::uint8_t* src, int w, int x, int y) override;
	void copy_hline_translucent8(const std::uint8_t* src, int w, int x, int y, int first, int last,
	                             const std::uint8_t* xforms) override;
	void fill_hline_translucent8(std::uint8_t pix, int w, int x, int y,
	                             const std::uint8_t* xform) override;
	void fill_rect_translucent8(std::uint8_t pix, int w, int h, int x, int y,
	                            const std::uint8_t* xform) override;
	void copy_transparent8(const std::uint8_t* src_pixels, int src_w, int src_h, int x,
	                       int y) override;
	std::uint8_t get_pixel8(int x, int y) override { return bits[y * line_width + x]; }
	void         put_pixel8(std::uint8_t pix, int x, int y) override {
        if (x >= clipx && x < clipx + clipw && y >= clipy && y < clipy + cliph) {
			        bits[y * line_width + x] = pix;
        }
	}
	std::unique_ptr<Image_buffer> create_another(int w, int h) override;
	void move_block(int srcx, int srcy, int w, int h, int destx, int desty) override;
	void get(Image_buffer8* dest, int x, int y) override;
	void put(Image_buffer8* src, int x, int y) override;
	void fill_static(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) override;
	void draw_beveled_box(int x, int y, int w, int h, int dpth, std::uint8_t fill,
	                      std::uint8_t top_right_edges, std::uint8_t top_right_corner,
	                      std::uint8_t bottom_left_edges, std::uint8_t bottom_left_corner,
	                      std::uint16_t corner_word) override;

	// Paints the scan lines of a frame's RLE data (as validated by the
	// frame reader) with the hot spot at (x, y), clipped; every byte is
	// written unchanged.
	void paint_rle8(int x, int y, const std::uint8_t* rle);
	// The same for data of len bytes (its terminator included), which lets
	// the painter read ahead inside them. middle, when not 0, is the offset
	// of a scan line that begins a row dividing the frame: every line before
	// it lies on a row above, every line after it on that row or below; and
	// no encoded line takes more than two bytes a pixel. The lines above and
	// below that row are then painted side by side, which is faster.
	void paint_rle8(int x, int y, const std::uint8_t* rle, std::size_t len, std::size_t middle = 0);
	// The same with every colour c written as trans[c] (256 entries).
	void paint_rle_remapped8(int x, int y, const std::uint8_t* rle, const std::uint8_t* trans);
	// The same with colours first .. 254 blended with the pixel under them
	// through xforms[(c - first) * 256 + pixel]; other colours unchanged.
	void paint_rle_translucent8(int x, int y, const std::uint8_t* rle, int first,
	                            const std::uint8_t* xforms);

private:
	// Cuts a row [x, x + w) at row y to the clip rectangle; false when
	// nothing is left. skip is the number of columns cut on the left.
	bool clip_row(int& x, int y, int& w, int& skip) const;
	// Cuts a rectangle the same way; skipx and skipy are the columns and
	// rows cut at the left and top.
	bool clip_rect(int& x, int& y, int& w, int& h, int& skipx, int& skipy) const;
	// The pixels and clip rectangle for the RLE painters.
	Rle_canvas rle_canvas() const;
	// Clips a source rectangle placed at (x, y) and hands each visible row
	// to copy_row(to, from, width).
	template <typename Row_op>
	void copy_rows(const std::uint8_t* src_pixels, int src_w, int src_h, int x, int y,
	               Row_op copy_row);

	std::unique_ptr<std::uint8_t[]> storage;
	bool                            owns_pixels;
};

#endif
