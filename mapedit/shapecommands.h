// The shape browser's commands on shapes and frames: the popup menu, the
// Insert and Delete keys, new and deleted frames, Locate in the engine,
// and which shapes are flat ground tiles. The members they implement are
// declared with Shape_chooser (mapedit/shapebrowser.h).
#ifndef ZOREL_MAPEDIT_SHAPECOMMANDS_H
#define ZOREL_MAPEDIT_SHAPECOMMANDS_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

class Shape;
class Shape_frame;
class Shape_file_info;

// The ground-tile shape numbers of the main shapes file are below this.
constexpr int first_non_flat_shape = 150;
// A flat shape holds at most this many frames.
constexpr int max_flat_frames = 32;
// "Any frame" or "any quality" in a Locate request.
constexpr std::uint16_t locate_any = 0xFE99;

// Whether shape shnum of the file is a flat 8 x 8 ground tile: only in the
// main shapes file; a shape beyond the file or without frames is flat
// exactly when its number is below 150; a shape whose frame 0 cannot be
// read is not.
bool Is_flat(Shape_file_info* file, int shnum);

// The 7 bytes of the Locate request (message 27): shape, frame and
// quality (locate_any when negative), then 1 for upwards.
std::vector<unsigned char> locate_payload(int shape, int frame, int quality, bool upwards);

// The 6 bytes of the drag-begin announcement (message 43): file kind
// (0 for a negative kind), shape and frame.
std::vector<unsigned char> drag_shape_payload(int file_kind, int shape, int frame);

class Shape_chooser;
// The drop callback a shape browser installs (user is the browser).
void shape_dropped(int file_kind, int shape, int frame, void* user);

// The new frame for a shape: an 8 x 8 tile when flat, else an RLE frame as
// large as the shape's largest (8 x 8 when it has none) with its hot spot
// at the bottom-right pixel; colour 1 around colour 2.
std::unique_ptr<Shape_frame> make_new_frame(const Shape& shape, bool flat);

// Every group window re-lays out and renders after a shape changed.
void update_group_windows();

extern "C" {
// Insert adds a frame after the selected one, Delete removes it.
gboolean on_draw_key_press(GtkWidget* widget, GdkEventKey* event, gpointer browser);
}

#endif
