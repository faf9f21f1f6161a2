// The pages of the shape-information window's notebook: what each page
// shows of a Shape_info and how it is read back. fill_shape_info and
// save_shape_info (ZorelStudio, mapedit/shapeedit_pages.cc) run the pages
// in this order, the shape page first and the list pages last:
//   shape page, combat pages (weapon, ammunition, hit usecode, armour,
//   NPC flags, monster), container, mountain top, barge, field, body,
//   explosion, sound, NPC paperdoll, animation, list pages.
// The combat pages live in mapedit/shapeedit_combat.cc, the list pages
// (with frame names and the object paperdoll) in mapedit/shapeedit_lists.cc.
#ifndef ZOREL_MAPEDIT_SHAPEEDIT_PAGES_H
#define ZOREL_MAPEDIT_SHAPEEDIT_PAGES_H

#include <initializer_list>

class Shape_info;
class ZorelStudio;

// Fill helpers: each sets the widget by builder id and remembers what it
// shows then. A save keeps the stored value (however the widget maps it)
// while every widget it reads is untouched, so an unchanged value is
// written back exactly as it was read.
void fill_spin(ZorelStudio& studio, const char* id, int value, bool sensitive = true);
void fill_toggle(ZorelStudio& studio, const char* id, bool on, bool sensitive = true);
void fill_combo(ZorelStudio& studio, const char* id, int index, bool sensitive = true);
// Whether every widget still shows what the last fill put there (false
// for a widget the fill did not set).
bool untouched(ZorelStudio& studio, std::initializer_list<const char*> ids);

// Combat pages: filled and saved right after the shape page.
void fill_combat_pages(ZorelStudio& studio, Shape_info& info, int shape, int frame);
void save_combat_pages(ZorelStudio& studio, Shape_info& info, int shape, int frame);

// The presets list of the window, refreshed at each open of the window.
void refresh_shape_presets(ZorelStudio& studio);

// List pages: their views are prepared at each open of the window, before
// any fill; they are filled and saved after every other page.
void build_list_views(ZorelStudio& studio);
void fill_list_pages(ZorelStudio& studio, Shape_info& info, int shape, int frame);
void save_list_pages(ZorelStudio& studio, Shape_info& info, int shape, int frame);

#endif
