// zorel_datagen: the editor's own data folder, written at build time: the
// engine archives zorel.flx, zorel_bg.flx and zorel_si.flx with our own
// content, the starter files of a new game and the prompt's icon.
#ifndef ZOREL_TOOLS_DATAGEN_H
#define ZOREL_TOOLS_DATAGEN_H

#include <memory>
#include <string>
#include <vector>

class Shape;

// datagen_pictures.cc: the shapes we draw.
// A font of 128 frames, one per character code, in the ink colour; serif
// adds a foot and a shadow to every stroke.
std::unique_ptr<Shape> make_font_shape(bool serif, int ink);
// The engine's shortcut bar: one frame per button.
std::unique_ptr<Shape> make_shortcut_bar_shape();
// A paperdoll body, a face: small figures of a few frames.
std::unique_ptr<Shape> make_figure_shape(int frames, int width, int height, int colour);
// The prompt's warning sign as a 48 x 48 RGBA PNG; throws
// file_write_exception.
void write_warning_icon(const std::string& path);

// The bytes of a shape archive holding shapes in order.
std::string shape_archive_bytes(const std::vector<Shape*>& shapes);

#endif
