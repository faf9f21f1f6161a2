// The geometry of an off-screen picture and the drawing operations every
// depth implements. Colours are palette indices; nothing here knows about
// palettes.
#ifndef ZOREL_IMAGING_IBUF_H
#define ZOREL_IMAGING_IBUF_H

#include <cstdint>
#include <memory>

class Image_buffer8;

class Image_buffer {
public:
	// Depths other than 8, 15, 16 and 32 leave the pixel size 0. The
	// derived class allocates the pixels.
	Image_buffer(int w, int h, int dpth);
	Image_buffer(const Image_buffer&)            = delete;
	Image_buffer& operator=(const Image_buffer&) = delete;
	// The pixels belong to the derived class, which releases them.
	virtual ~Image_buffer() = default;

	int get_width() const { return width; }
	int get_height() const { return height; }
	int get_depth() const { return depth; }
	int get_pixel_size() const { return pixel_size; }
	int get_line_width() const { return line_width; }
	int get_offset_x() const { return offset_x; }
	int get_offset_y() const { return offset_y; }
	// Pixel (0, 0); owned by the buffer.
	std::uint8_t*       get_bits() { return bits; }
	const std::uint8_t* get_bits() const { return bits; }

	void get_clip(int& x, int& y, int& w, int& h) const {
		x = clipx;
		y = clipy;
		w = clipw;
		h = cliph;
	}
	int get_clip_x() const { return clipx; }
	int get_clip_y() const { return clipy; }
	int get_clip_w() const { return clipw; }
	int get_clip_h() const { return cliph; }
	// The clip rectangle is kept inside the buffer, so that a clipped
	// operation can never write outside the pixels.
	void set_clip(int x, int y, int w, int h);
	void clear_clip() { set_clip(0, 0, width, height); }

	// Every byte of the block (line width x height), ignoring the clip.
	virtual void fill8(std::uint8_t pix)                                  = 0;
	virtual void fill_rect8(std::uint8_t pix, int w, int h, int x, int y) = 0;
	virtual void fill_hline8(std::uint8_t pix, int w, int x, int y)       = 0;
	// With xform, every pixel under the line becomes xform[pixel].
	virtual void draw_line8(std::uint8_t pix, int x0, int y0, int x1, int y1,
	                        const std::uint8_t* xform = nullptr) = 0;
	// A src_w by src_h block with row stride src_w.
	virtual void copy8(const std::uint8_t* src_pixels, int src_w, int src_h, int x, int y) = 0;
	virtual void copy_hline8(const std::uint8_t* src, int w, int x, int y)                 = 0;
	// Source colours first..last go through xforms[(c - first) * 256 + dst].
	virtual void copy_hline_translucent8(const std::uint8_t* src, int w, int x, int y, int first,
	                                     int last, const std::uint8_t* xforms) = 0;
	virtual void fill_hline_translucent8(std::uint8_t pix, int w, int x, int y,
	                                     const std::uint8_t* xform)            = 0;
	virtual void fill_rect_translucent8(std::uint8_t pix, int w, int h, int x, int y,
	                                    const std::uint8_t* xform)             = 0;
	// As copy8, but source pixels of colour 0 are skipped.
	virtual void copy_transparent8(const std::uint8_t* src_pixels, int src_w, int src_h, int x,
	                               int y) = 0;
	// No bounds or clip test: callers pass a position inside the buffer.
	virtual std::uint8_t get_pixel8(int x, int y)                   = 0;
	virtual void         put_pixel8(std::uint8_t pix, int x, int y) = 0;
	// A new buffer of the same depth; owned by the caller.
	virtual std::unique_ptr<Image_buffer> create_another(int w, int h) = 0;
	// Overlap-safe move inside the buffer; no clipping.
	virtual void move_block(int srcx, int srcy, int w, int h, int destx, int desty) = 0;
	// Copies the area at (x, y) of dest's size, clipped to this buffer's
	// clip rectangle, into dest; the rest of dest is left unchanged.
	virtual void get(Image_buffer8* dest, int x, int y) = 0;
	// copy8 of src's pixels to (x, y).
	virtual void put(Image_buffer8* src, int x, int y)                          = 0;
	virtual void fill_static(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) = 0;
	// Colours of 255 are not drawn. The corner colour is the low byte of
	// corner_word when its bit 8 is set, else the fill colour.
	virtual void draw_beveled_box(int x, int y, int w, int h, int dpth, std::uint8_t fill,
	                              std::uint8_t top_right_edges, std::uint8_t top_right_corner,
	                              std::uint8_t bottom_left_edges, std::uint8_t bottom_left_corner,
	                              std::uint16_t corner_word) = 0;
	// A box of depth rings of border around fill; 255 means not drawn.
	virtual void draw_box(int x, int y, int w, int h, int dpth, std::uint8_t fill,
	                      std::uint8_t border);

protected:
	int           width;
	int           height;
	int           offset_x = 0;
	int           offset_y = 0;
	int           depth;
	int           pixel_size = 0;
	std::uint8_t* bits       = nullptr;
	int           line_width;
	int           clipx = 0;
	int           clipy = 0;
	int           clipw;
	int           cliph;
};

#endif
