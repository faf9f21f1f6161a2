// The shape browser's commands on shapes and frames: which shapes are
// flat ground tiles.
#ifndef ZOREL_MAPEDIT_SHAPECOMMANDS_H
#define ZOREL_MAPEDIT_SHAPECOMMANDS_H

class Shape_file_info;

// The ground-tile shape numbers of the main shapes file are below this.
constexpr int first_non_flat_shape = 150;
// A flat shape holds at most this many frames.
constexpr int max_flat_frames = 32;

// Whether shape shnum of the file is a flat 8 x 8 ground tile: only in the
// main shapes file; a shape beyond the file or without frames is flat
// exactly when its number is below 150; a shape whose frame 0 cannot be
// read is not.
bool Is_flat(Shape_file_info* file, int shnum);

#endif
