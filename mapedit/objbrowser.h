// The base of every browser panel: its top-level widget, the selection,
// the scrollbars and the mouse-wheel controller, the group it shows, its
// popup menu (File... > Save / Revert, "Add to group..."), the open data
// file it belongs to and the optional row of Find, Locate and Move
// controls. The main window and the engine link reach the shown browser
// only through the virtual operations here.
#ifndef ZOREL_MAPEDIT_OBJBROWSER_H
#define ZOREL_MAPEDIT_OBJBROWSER_H

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mapedit/gobject_ptr.h"

class Chunks_file_info;
class Flex_file_info;
class Image_file_info;
class Npcs_file_info;
class Shape_group;
class Shape_group_file;
class Shape_file_info;
struct Drop_data;

// Bits of create_controls' argument.
enum Browser_control_flags {
	browser_find           = 1,
	browser_locate         = 2,
	browser_locate_quality = 4,
	browser_move           = 8,
	browser_locate_frame   = 0x10
};

class Object_browser {
public:
	Object_browser(Shape_group* group, Shape_file_info* file_info);
	virtual ~Object_browser();
	Object_browser(const Object_browser&)            = delete;
	Object_browser& operator=(const Object_browser&) = delete;

	virtual void select(int index) { selected = index; }
	virtual void load() {}
	virtual void reset_layout(bool keep_selection_visible) { (void)keep_selection_visible; }
	virtual void render()                         = 0;
	virtual void show(int x, int y, int w, int h) = 0;
	virtual int  get_selected_id() { return -1; }
	// The position in the shown group of the selected entry's member, for
	// the group window's buttons: the entry index unless the browser shows
	// some members in several entries or none. -1 without a selection.
	virtual int selected_member() { return selected; }
	// Selects the entry of the group member at position pos.
	virtual void select_member(int pos) { select(pos); }
	virtual bool handle_reply(int type, const unsigned char* data, int len) {
		(void)type, (void)data, (void)len;
		return false;
	}
	virtual void     terrain_edit_off() {}
	virtual void     set_background_color(std::uint32_t rgb) { (void)rgb; }
	virtual GtkMenu* create_popup() { return create_popup_menu(true); }
	virtual void     search(const char* text, int dir) { (void)text, (void)dir; }
	virtual void     locate(bool upwards) { (void)upwards; }
	virtual void     move(bool upwards) { (void)upwards; }

	// The browser's panel, sunk and held from now; it is destroyed when the
	// browser goes (or when a browser's destructor resets widget first).
	void             set_widget(GtkWidget* w) { widget.reset(GTK_WIDGET(g_object_ref_sink(w))); }
	GtkWidget*       get_widget() const { return widget.get(); }
	int              get_selected() const { return selected; }
	Shape_group*     get_group() const { return group; }
	Shape_file_info* get_file_info() const { return file_info; }
	GtkMenu*         get_popup() const { return popup ? GTK_MENU(popup.get()) : nullptr; }
	GtkWidget*       get_vscroll() const { return vscroll; }
	GtkWidget*       get_hscroll() const { return hscroll; }
	GtkWidget*       get_find_text() const { return find_text; }
	GtkWidget*       get_loc_q() const { return loc_q; }
	GtkWidget*       get_loc_f() const { return loc_f; }

	// A new popup with the file items when asked and "Add to group...";
	// the browser keeps it (the previous one is destroyed).
	GtkMenu* create_popup_menu(bool file_items);
	void     add_group_submenu(GtkMenu* menu);
	// The controls row for the flags; the subclass packs it.
	GtkWidget* create_controls(int flags);
	void       enable_scroll_controller(GtkWidget* drawing_area);

	// The groups file "Add to group..." offers: that of the shown group,
	// else that of the data file.
	Shape_group_file* groups_for_menu() const;

	// The status bar's text, empty when none.
	const std::string& get_status_text() const { return status_text; }

	// --- What the drawing area's signals call ----------------------------
	// The area got its size.
	virtual void configured() {}
	// A mouse button pressed at widget pixels (x, y); double_click: the
	// second press of a double click.
	virtual void button_pressed(int button, double x, double y, bool double_click,
	                            GdkEvent* event) {
		(void)button, (void)x, (void)y, (void)double_click, (void)event;
	}
	// A key on the drawing area; true when it was handled.
	virtual bool key_pressed(unsigned keyval) {
		(void)keyval;
		return false;
	}
	// What drag-begin does.
	virtual bool drag_begun(GdkDragContext* context) {
		(void)context;
		return false;
	}
	// The drag's payload text for the selection, empty without one.
	virtual std::string drag_payload() { return {}; }
	// The selection as the "Setting selection data" line names it.
	virtual std::string selection_label() { return std::to_string(get_selected_id()); }
	// A drop on the drawing area of a browser that takes drops.
	virtual bool dropped(const Drop_data& drop) {
		(void)drop;
		return false;
	}

protected:
	// Replaces the status message with the text cut to the limit; an empty
	// text leaves none.
	void set_status(const std::string& text);

	// The status bar of the panel, made by the picture browsers.
	GtkWidget*  status_bar     = nullptr;
	unsigned    status_context = 0;
	int         status_id      = -1;
	std::string status_text;

	Widget_ptr                      widget;
	int                             selected = -1;
	GtkWidget*                      vscroll  = nullptr;
	GtkWidget*                      hscroll  = nullptr;
	Gobject_ptr<GtkEventController> scroll_controller;
	Shape_group*                    group;
	Widget_ptr                      popup;
	Shape_file_info*                file_info;
	GtkWidget*                      find_text = nullptr;
	GtkWidget *                     loc_down = nullptr, *loc_up = nullptr;
	GtkWidget*                      loc_q     = nullptr;
	GtkWidget*                      loc_f     = nullptr;
	GtkWidget *                     move_down = nullptr, *move_up = nullptr;
	int                             config_width  = 0;
	int                             config_height = 0;
};

// The widget, its four margins set, for packing the browsers' rows.
GtkWidget* with_margins(GtkWidget* w, int start, int end, int top, int bottom);

// Whether needle occurs in haystack, ASCII letters compared without case;
// an empty needle matches nothing.
bool contains_ignore_case(const char* haystack, const char* needle);

// Status lines of the browsers hold at most this many bytes.
constexpr std::size_t status_text_limit = 149;
// The text cut to at most limit bytes, at a UTF-8 character boundary
// (item and frame names come from the game's code page).
std::string cut_status_text(std::string text, std::size_t limit = status_text_limit);

using File_chosen_callback = void (*)(const char* filename, void* user);
// A modal file chooser (through the responder); only an accepted choice
// calls the callback. start_dir is a path alias such as "<PATCH>": the
// chooser opens in its expansion when it is defined.
void run_file_chooser(const char* title, const char* start_dir, const char* filter_name,
                      const std::vector<std::string>& patterns, GtkFileChooserAction action,
                      File_chosen_callback callback, void* user);

// Deletes a browser.
void destroy_browser(Object_browser* browser);
// The browser of each kind of open file, made beside its browser class
// (shapebrowser, chunkbrowser, npcbrowser, palettebrowser); the open-file
// objects reach them through the makers registered in objbrowser.cc.
Object_browser* make_shape_browser(Image_file_info& file, Shape_file_info* shapes_file,
                                   const std::uint8_t* palette, Shape_group* group);
Object_browser* make_chunk_browser(Chunks_file_info& file, Shape_file_info* shapes_file,
                                   const std::uint8_t* palette, Shape_group* group);
Object_browser* make_npc_browser(Npcs_file_info& file, Shape_file_info* shapes_file,
                                 const std::uint8_t* palette, Shape_group* group);
Object_browser* make_flex_browser(Flex_file_info& file, Shape_file_info* shapes_file,
                                  const std::uint8_t* palette, Shape_group* group);

#endif
