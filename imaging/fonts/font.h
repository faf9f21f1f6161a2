// Text drawn with the frames of a shape: frame c is the glyph of byte c. A
// font measures text, paints lines (proportional, or centred in fixed
// cells) and lays text out in a box with word wrap, page and paragraph
// breaks, capitalisation marks, centring and a cursor. Painting goes into
// the current image buffer (set_font_image_buffer), which the host sets.
//
// Box markup: "\n" ends a line; spaces and tabs separate words; "^" before
// a word capitalises its first byte; "*" where a word would begin is
// skipped on a box's first line and ends the box (a page break) on any
// later one; a word ending in one of "!,.?" or a double quote is a
// paragraph break point.
#ifndef ZOREL_IMAGING_FONTS_FONT_H
#define ZOREL_IMAGING_FONTS_FONT_H

#include <cstdint>
#include <memory>

#include "files/locator.h"

class IDataSource;
class Image_buffer8;
class Shape_file;
class Shape_frame;

// The buffer every font paints into (not owned); null until the host sets
// one, and while it is null painting draws nothing.
void           set_font_image_buffer(Image_buffer8* buf);
Image_buffer8* get_font_image_buffer();

// Where Font::paint_box met the cursor.
struct Text_cursor {
	int offset     = 0;  // In: byte offset of the cursor in the text.
	int x          = -1; // Out: pen x of the cursor; -1 when not met.
	int y          = 0;  // Out: top of the cursor's line.
	int line       = 0;  // Out: the cursor's line in the box.
	int line_count = 0;  // Out: lines the layout used.
};

class Font {
public:
	// No glyphs, all values 0.
	Font();
	// Loads as the matching load(); a failed load leaves a font without
	// glyphs. Exceptions of the file layer pass to the caller.
	Font(const File_locator& file, int index, int hlead = 0, int vlead = 0);
	Font(const File_locator& lower, const File_locator& upper, int index, int hlead = 0,
	     int vlead = 0);
	~Font();
	Font(const Font&)            = delete;
	Font& operator=(const Font&) = delete;

	// Object index of file, read as a stand-alone shape (after an 8-byte
	// header that starts with "font", when present). 0, or -1 when the
	// object is missing or empty (the font is then without glyphs).
	int load(const File_locator& file, int index, int hlead = 0, int vlead = 0);
	// The object of upper when it exists and is not empty, else lower's.
	int load(const File_locator& lower, const File_locator& upper, int index, int hlead = 0,
	         int vlead = 0);
	// From the source's start; -1 (no glyphs, leads 0) when it is not good.
	int load(IDataSource* source, int hlead = 0, int vlead = 0);
	// Ascent and descent from the RLE glyph frames; unchanged without any.
	void compute_extents();

	bool has_glyphs() const { return glyphs != nullptr; }
	int  get_horizontal_lead() const { return horizontal_lead; }
	int  get_vertical_lead() const { return vertical_lead; }
	int  get_ascent() const { return ascent; }
	int  get_descent() const { return descent; }
	int  text_height() const { return ascent + descent + 1; }
	int  baseline() const { return ascent; }
	// Sums of the advances; bytes without a glyph count 0. The second form
	// measures exactly len bytes, NUL bytes included.
	int text_width(const char* text) const;
	int text_width(const char* text, int len) const;
	// The widest of the "\n"-separated lines (each "\n" counting towards the
	// line it begins) and lines x line height(v); 0 by 0 without glyphs.
	void box_size(const char* text, int& width, int& height, int v) const;

	// Paint with the glyphs' hot spots on the baseline y + ascent, through
	// trans (256 entries) when not null; return the pen's travel. A byte
	// without a glyph is reported on the error stream and takes no room.
	int paint_text(const char* text, int x, int y, const std::uint8_t* trans = nullptr);
	int paint_text(const char* text, int len, int x, int y, const std::uint8_t* trans = nullptr);
	int center_text(int x, int y, const char* text, const std::uint8_t* trans = nullptr);
	// Every glyph centred in a cell of cell pixels.
	int paint_fixed(const char* text, int x, int y, int cell, const std::uint8_t* trans = nullptr);
	int paint_fixed(const char* text, int len, int x, int y, int cell,
	                const std::uint8_t* trans = nullptr);

	// Lays text out in the box (x, y, w, h) with line height(v) and paints
	// it, box_buffer's clip rectangle narrowed to the box meanwhile. The
	// height used when all the text fitted, else minus the offset at which
	// the next box continues.
	int paint_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h, int v,
	              bool paragraph_break, bool center, Text_cursor* cursor = nullptr,
	              const std::uint8_t* trans = nullptr);
	// The same with every byte cell pixels wide, no centring and no cursor;
	// box_buffer's clip is left covering the whole buffer.
	int paint_fixed_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h,
	                    int cell, int v, bool paragraph_break, const std::uint8_t* trans = nullptr);

	// The offset of the byte under (cx, cy) in paint_box's left-aligned
	// layout; minus the offset where the layout stopped when none is.
	int find_box_offset(const char* text, int x, int y, int w, int h, int cx, int cy, int v) const;
	// The index among len bytes of the glyph whose span (pen from 0) holds
	// cx; -1 when none does.
	int find_x_offset(const char* text, int len, int cx) const;

	// line height(v) = v + ascent + descent + vertical lead + 1.
	int line_height(int v) const { return v + ascent + descent + vertical_lead + 1; }

private:
	struct Layout;
	friend struct Layout;

	// The RLE glyph frame of byte c; null when there is none.
	const Shape_frame* glyph(unsigned char c) const;
	int                advance(unsigned char c) const;
	int                space_advance() const;
	void paint_glyph(const Shape_frame* frame, int x, int y, const std::uint8_t* trans) const;
	int  layout_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h, int v,
	                bool fixed, int cell, bool paragraph_break, bool center, Text_cursor* cursor,
	                const std::uint8_t* trans);

	int                         horizontal_lead = 0;
	int                         vertical_lead   = 0;
	std::unique_ptr<Shape_file> glyphs;
	int                         ascent  = 0;
	int                         descent = 0;
};

#endif
