// The palette browser's model: the palettes of a palette archive
// (palettes.flx) or a single .pal file, one shown at a time, with the
// commands that add, remove and reorder them and exchange one with a text
// file in the GIMP palette format. Every change goes at once into the
// file's entries and marks the file modified; writing the file is the
// open-file object's job. The model has no widgets; the browser window
// (Palette_edit, below) drives it.
#ifndef ZOREL_MAPEDIT_PALETTEBROWSER_H
#define ZOREL_MAPEDIT_PALETTEBROWSER_H

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "mapedit/objbrowser.h"
#include "mapedit/palettecolors.h"

// The entries of the palette file as the model needs them; the open-file
// object of the file provides them.
class Palette_entries {
public:
	virtual ~Palette_entries()       = default;
	virtual std::size_t size() const = 0;
	// Entry i's bytes (null, len 0, past the end).
	virtual const std::uint8_t* get(unsigned i, std::size_t& len) = 0;
	// Replaces entry i; i equal to size() appends.
	virtual void set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) = 0;
	// Exchanges entries i and i + 1.
	virtual void swap(unsigned i)   = 0;
	virtual void remove(unsigned i) = 0;
	virtual void set_modified()     = 0;
};

class Flex_file_info;

// The entries of an open palette file (palettes.flx or a .pal file).
class Flex_palette_entries : public Palette_entries {
public:
	explicit Flex_palette_entries(Flex_file_info& file) : file(file) {}
	std::size_t         size() const override;
	const std::uint8_t* get(unsigned i, std::size_t& len) override;
	void                set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) override;
	void                swap(unsigned i) override;
	void                remove(unsigned i) override;
	void                set_modified() override;

private:
	Flex_file_info& file;
};

// Which of the Move and Remove buttons may be used.
struct Palette_buttons {
	bool down, up, remove;
};

class Palette_model {
public:
	explicit Palette_model(Palette_entries& file) : file(file) {}

	// Reads every entry; a file without entries gets the default palette as
	// entry 0 (marking it modified). The shown palette stays, clamped to
	// the palettes there are.
	void load();
	// Palette index back into its entry, marking the file modified.
	void write_palette(int index);

	int                   count() const { return static_cast<int>(palettes.size()); }
	int                   get_current() const { return cur_palette; }
	void                  set_current(int index);
	Palette_colors&       current() { return palettes[cur_palette]; }
	const Palette_colors& palette(int index) const { return palettes[index]; }
	Palette_buttons       buttons() const;

	// New: the default palette appended and shown.
	void add_palette();
	// Remove: asks first; false when nothing was removed (one palette left,
	// or the answer was No).
	bool remove_palette();
	// Move the shown palette one place towards the end (down) or the start
	// (up); nothing at either end.
	void move_down();
	void move_up();
	// Export of the shown palette to path: an existing file is overwritten
	// only when the user agrees; a failed write says "Error creating '%s'".
	// True when written.
	bool export_text(const std::string& path);
	// Import into the shown palette from path after the user agrees; an
	// unreadable file says "Error reading '%s'". True when changed.
	bool import_text(const std::string& path);

private:
	Palette_entries&            file;
	std::vector<Palette_colors> palettes;
	int                         cur_palette = 0;
};

// The browser window of a palette file: one palette as 16 x 16 colour
// cells, its number in a spin, the Edit, Move and File buttons. A click
// selects a colour (its number in the status bar), a double click edits it
// in the colour chooser, button 3 opens the browser's popup.
class Palette_edit : public Object_browser {
public:
	explicit Palette_edit(Palette_entries& file);
	// The browser of an open palette file.
	explicit Palette_edit(Flex_file_info* file);
	~Palette_edit() override;
	Palette_edit(const Palette_edit&)            = delete;
	Palette_edit& operator=(const Palette_edit&) = delete;

	void select(int index) override;
	void load() override;
	void render() override;
	void show(int x, int y, int w, int h) override;

	GtkWidget*     get_draw_area() const { return draw_area; }
	Palette_model& get_model() { return model; }
	// The selected cell as last rendered.
	Palette_cell get_selection_rect() const { return {sel_x, sel_y, sel_w, sel_h}; }

	// The buttons, for the window's tests.
	GtkWidget* get_new_button() const { return new_button; }
	GtkWidget* get_remove_button() const { return remove_button; }
	GtkWidget* get_up_button() const { return up_button; }
	GtkWidget* get_down_button() const { return down_button; }
	GtkWidget* get_import_button() const { return import_button; }
	GtkWidget* get_export_button() const { return export_button; }
	GtkWidget* get_palette_spin() const { return palette_spin; }
	GtkWidget* get_status() const { return status; }

	// Commands of the buttons and the double click.
	void     new_palette();
	void     remove_palette();
	void     move_palette(bool up);
	void     export_palette();
	void     import_palette();
	void     edit_color();
	gboolean mouse_press(GdkEventButton* event);

private:
	void        create_widgets();
	void        update_spin();
	void        set_buttons_sensitive();
	static void export_chosen(const char* path, void* self);
	static void import_chosen(const char* path, void* self);

	static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
	static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
	static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
	static void     on_spin_changed(GtkSpinButton* spin, gpointer self);

	std::unique_ptr<Flex_palette_entries> flex_entries; // when made from a file
	Palette_model                         model;
	GtkWidget*                            draw_area      = nullptr;
	cairo_t*                              cr             = nullptr;
	std::uint32_t                         outline_color  = 0;
	bool                                  color_dialog   = false; // The colour chooser is open.
	GtkWidget*                            status         = nullptr;
	guint                                 status_context = 0;
	GtkWidget*                            palette_spin   = nullptr;
	GtkAdjustment*                        palette_adj    = nullptr;
	int                                   sel_x = 0, sel_y = 0, sel_w = 0, sel_h = 0;
	GtkWidget *                           new_button = nullptr, *remove_button = nullptr;
	GtkWidget *                           up_button = nullptr, *down_button = nullptr;
	GtkWidget *                           import_button = nullptr, *export_button = nullptr;
};

#endif
