// The list pages of the shape-information window: effective hit points,
// brightness, warmth, object paperdoll, content rules, frame flags, frame
// usecode and frame names. Their check and "any" toggles switch boxes and
// spins through the page-switch table of mapedit/shapeedit.cc; the gump
// class combo's handler lives there too, with the gump page.
#include "mapedit/handlers.h"
#include "mapedit/shapeedit_pages.h"

void build_list_views(ZorelStudio&) {}

void fill_list_pages(ZorelStudio&, Shape_info&, int, int) {}

void save_list_pages(ZorelStudio&, Shape_info&, int, int) {}

// The shape class decides which list pages offer qualities.
void on_shinfo_shape_class_changed(GtkComboBox*, gpointer) {}

// The ready spot decides which paperdoll frames are in use.
void on_shinfo_ready_spot_changed(GtkComboBox*, gpointer) {}
