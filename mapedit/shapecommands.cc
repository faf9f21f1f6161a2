#include "mapedit/shapecommands.h"

#include <strings.h>

#include "mapedit/shapefile.h"
#include "shapes/vgafile.h"

bool Is_flat(Shape_file_info* file, int shnum) {
	if (!file || shnum < 0 || strcasecmp(file->get_basename().c_str(), "shapes.vga") != 0) {
		return false;
	}
	Vga_file* vga = file->get_vga_file();
	if (!vga) {
		return false;
	}
	if (shnum >= vga->get_num_shapes()) {
		return shnum < first_non_flat_shape;
	}
	Shape_frame* frame = vga->get_shape(shnum, 0);
	if (!frame) {
		// Reading frame 0 told the shape's frame count.
		return vga->get_num_frames(shnum) == 0 && shnum < first_non_flat_shape;
	}
	return !frame->is_rle();
}
