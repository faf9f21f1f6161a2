// The combat pages of the shape-information window: weapon, ammunition,
// hit usecode, armour, NPC flags and monster; and the window's presets list.
#include "mapedit/shapeedit_pages.h"

void fill_combat_pages(ZorelStudio&, Shape_info&, int, int) {}

void save_combat_pages(ZorelStudio&, Shape_info&, int, int) {}

void refresh_shape_presets(ZorelStudio&) {}
