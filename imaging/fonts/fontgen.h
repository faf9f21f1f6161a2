// Font files into shapes: frame c of the shape becomes the picture of
// character code c, drawn in colour fg on a box of colour bg (255 leaves the
// box transparent), with an optional one-pixel outline (shadow, or -1 for
// none). With an outline every frame is 2 pixels wider and higher and the
// glyph sits 1 pixel in from the left and the top.
#ifndef ZOREL_IMAGING_FONTS_FONTGEN_H
#define ZOREL_IMAGING_FONTS_FONTGEN_H

#include <cstddef>
#include <cstdint>

class Shape;

// The most frames a font shape gets: one per code of a code page.
constexpr int max_font_glyphs = 256;

// Renders codes 0 .. frame_count - 1 of font_file with FreeType; a name
// FreeType cannot open is taken as a family name of the system's fonts.
// True when the shape was filled (every code gets a frame). False when
// frame_count is not 1 .. max_font_glyphs, FreeType cannot start, no font
// answers the name, or the font refuses the pixel size; the shape is then
// unchanged.
bool gen_font_shape(Shape* shape, const char* font_file, int frame_count, int pixel_height,
                    std::uint8_t fg, std::uint8_t bg, int shadow);

// The same from the bytes of a font file (face 0), with no family lookup;
// data must stay unchanged during the call.
bool gen_font_shape_data(Shape* shape, const std::uint8_t* data, std::size_t size, int frame_count,
                         int pixel_height, std::uint8_t fg, std::uint8_t bg, int shadow);

// The same from an installed font: the family (with style, "Bold" and the
// like, or null) is looked up in the system's font service. False when no
// installed font has that family or the font cannot be opened.
bool gen_font_shape_system(Shape* shape, const char* family, const char* style, int frame_count,
                           int pixel_height, std::uint8_t fg, std::uint8_t bg, int shadow);

// Whether an installed font with these names is the one wanted: 0 (found)
// when wanted is null or equals the full name or the style name, letter
// case aside; 1 (go on looking) otherwise.
int match_font_face(const char* full_name, const char* style_name, const char* wanted);

// Outlines the glyph in the w x h block: every pixel next to a pixel of
// colour fg (corners included) that is not fg itself becomes shadow.
// Judged on the block as it was, so the outline never spreads.
void draw_glyph_shadow(std::uint8_t* pixels, int w, int h, std::uint8_t fg, std::uint8_t shadow);

#endif
