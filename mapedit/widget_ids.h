// The contract between the code and the builder file: every id the code
// looks up, with the class it expects, and the handlers the code connects
// itself (which the file must not bind as well).
#ifndef ZOREL_MAPEDIT_WIDGET_IDS_H
#define ZOREL_MAPEDIT_WIDGET_IDS_H

#include <cstddef>

struct Widget_id {
	const char* id;
	const char* type_name; // a GType name; the object is of it or derives from it
};

extern const Widget_id   studio_widget_ids[];
extern const std::size_t studio_widget_id_count;

extern const char* const code_connected_handlers[];
extern const std::size_t code_connected_handler_count;

#endif
