// The eight list pages of the shape-information window (effective hit
// points, brightness, warmth, object paperdoll, content rules, frame
// flags, frame usecode, frame names): one engine driven by a descriptor
// per page. The views are working copies of the shape's lists; only the
// window's Apply writes them back.
#ifndef ZOREL_MAPEDIT_SHAPEEDIT_LISTS_H
#define ZOREL_MAPEDIT_SHAPEEDIT_LISTS_H

#include "mapedit/shapeedit_rows.h"

class Shape_info;
class ZorelStudio;

// At every open: the cursor off, the stores emptied (made with their
// columns the first time); the warmth and paperdoll world-frame spins get
// the range 0 to nframes - 1.
void prepare_list_views(ZorelStudio& studio, int nframes);
// Every page from the shape's information.
void fill_list_page_rows(ZorelStudio& studio, const Shape_info& info);
// Every page back into the information, in page order.
void save_list_page_rows(ZorelStudio& studio, Shape_info& info);

// The rows a page's view holds, in view order.
std::vector<List_row> list_page_rows(ZorelStudio& studio, List_page page);
// The page's Update and Remove buttons.
void update_list_page(ZorelStudio& studio, List_page page);
void remove_from_list_page(ZorelStudio& studio, List_page page);

// The UTF-8 text's misc-name number in the open game, adding the name when
// needed (a text the code page cannot hold becomes the empty text).
int misc_name_index(const char* text);

#endif
