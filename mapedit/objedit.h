// The object, container and barge editors (obj_window, cont_window,
// barge_window): a map object the engine sends (types 1, 40 and 36) shown
// and sent back changed with the same type; a new barge made from the menu
// and placed by a click on the engine's map.
#ifndef ZOREL_MAPEDIT_OBJEDIT_H
#define ZOREL_MAPEDIT_OBJEDIT_H

#include <cstdint>
#include <memory>
#include <string>

#include "mapedit/mapobjwin.h"

class Shape_single;
class Vga_file;

// The highest frame the frame spin offers for shape: the last frame with
// bit 5 (32) set, so that the reflected frames can be chosen; -1 for a
// shape past the end of the file.
int object_frame_bound(Vga_file* vga, int shape);

// The object window, or with container the container window (ids "cont_"
// in place of "obj_", and resistance, invisible and okay to take).
class Object_editor : public Map_object_window {
public:
	Object_editor(ZorelStudio& studio, bool container);
	~Object_editor() override;

	void open(const std::uint8_t* data, int len);
	void close();
	bool save();
	// The preview goes with the game whose shapes it draws.
	void drop_preview();

	// Handlers' work.
	void okay();
	void cancel(GtkWidget* parent);
	void rotate();
	void show_gump(GtkWidget* button);

	Shape_single* get_preview() const { return preview.get(); }

private:
	// The window's widgets, fetched once when the editor is built; each is
	// named as its id without the window's prefix. The container's own
	// three stay null in the object window.
	struct Widgets {
		Widgets(const ZorelStudio& studio, bool container);
		GtkWidget *name = nullptr, *shape = nullptr, *frame = nullptr, *draw = nullptr;
		GtkWidget *quality = nullptr, *x = nullptr, *y = nullptr, *z = nullptr;
		GtkWidget *resistance = nullptr, *invisible = nullptr, *okay_to_take = nullptr;
	};

	bool        fill(const std::uint8_t* data, int len);
	void        make_preview();
	const char* what() const { return container ? "container" : "object"; }

	bool                          container;
	const Widgets                 widgets;
	std::unique_ptr<Shape_single> preview;
	// The name as received: it goes back as it came (the entry only shows
	// it, converted to UTF-8).
	std::string name_bytes;
};

class Barge_editor : public Map_object_window {
public:
	explicit Barge_editor(ZorelStudio& studio);
	~Barge_editor() override;

	// An engine barge's payload, or none for a new barge.
	void open(const std::uint8_t* data, int len);
	void close();
	bool save();
	void okay();
	void cancel(GtkWidget* parent);

private:
	// The window's widgets, fetched once when the editor is built; each is
	// named as its id without "barge_".
	struct Widgets {
		explicit Widgets(const ZorelStudio& studio);
		GtkWidget *status = nullptr, *okay_btn = nullptr, *apply_btn = nullptr,
		          *cancel_btn = nullptr;
		GtkWidget *xtiles = nullptr, *ytiles = nullptr, *dir = nullptr;
	};

	bool        fill(const std::uint8_t* data, int len);
	static void placed_reply(int type, const std::uint8_t* payload, int length, void* self);

	const Widgets widgets;
	unsigned      status_context = 0;
	unsigned      status_id      = 0;
};

#endif
