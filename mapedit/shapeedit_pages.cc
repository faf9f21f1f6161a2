// The shape-information notebook: every page filled from a Shape_info and
// read back into it, in one order (mapedit/shapeedit_pages.h).
#include "mapedit/shapeedit_pages.h"

#include "mapedit/studio.h"

void ZorelStudio::fill_shape_info(Shape_info* info, GtkWidget* notebook, int shape, int frame) {
	if (!info) {
		return;
	}
	fill_combat_pages(*this, *info, shape, frame);
	fill_list_pages(*this, *info, shape, frame);
	if (notebook) {
		gtk_widget_show(notebook);
	}
}

void ZorelStudio::save_shape_info(Shape_info* info, int shape, int frame) {
	if (!info) {
		return;
	}
	save_combat_pages(*this, *info, shape, frame);
	save_list_pages(*this, *info, shape, frame);
	shape_info_modified = true;
	shape_data_modified = true;
}
