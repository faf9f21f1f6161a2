// The new-shape dialog of the shape browser: a shape number (the first
// free one proposed), a frame count, flat or not, and optionally a font
// file whose glyphs become the frames; Okay makes the shape of placeholder
// frames or of the rendered glyphs.
#ifndef ZOREL_MAPEDIT_NEWSHAPE_H
#define ZOREL_MAPEDIT_NEWSHAPE_H

#include <memory>

class Shape_chooser;
class Shape_frame;
class Vga_file;

// The number proposed for a new shape: from start on, the first number at
// or beyond the file's shape count or whose shape has no frames; when all
// up to 2047 are taken, the highest free number below start (start itself
// when there is none).
int first_free_shape(Vga_file& file, int start);
// An 8 x 8 placeholder: colour 1, a 6 x 6 square of colour 2 at (1, 1) and
// a transparent 4 x 4 square at (2, 2); a flat tile, or an RLE frame with
// its hot spot at (7, 7).
std::unique_ptr<Shape_frame> placeholder_frame(bool flat);

// Shows the dialog for the browser (modal).
void open_new_shape_window(Shape_chooser* chooser);
// A browser going away is no longer the dialog's.
void forget_new_shape_chooser(Shape_chooser* chooser);

#endif
