// The browser of an image file (shapes.vga, gumps.vga, faces.vga, the font
// files and any other shape file) or of a shape group of one: pictures
// flowing in rows, one frame per shape, or in frames mode one row per
// shape with all its frames; scrolling, animation, translucency, one
// selection, a status line and the frame spin.
//
// The engine is told of each selection (message 19) through the
// application's send_to_server, or through a sender installed instead.
#ifndef ZOREL_MAPEDIT_SHAPEBROWSER_H
#define ZOREL_MAPEDIT_SHAPEBROWSER_H

#include <cstdint>
#include <string>

#include "gamemgr/zorel_game.h"
#include "mapedit/picturebrowser.h"

class Shapes_vga_file;

class Shape_chooser : public Picture_browser {
public:
	Shape_chooser(Vga_file* file, const std::uint8_t* palette, int width, int height,
	              Shape_group* group = nullptr, Shape_file_info* file_info = nullptr);
	~Shape_chooser() override;

	// Set by the open-file object right after construction.
	void set_default_frame(int f) { default_frame = f; }
	void set_shapes_file(Shapes_vga_file* f) { shapes_file = f; }
	// The game whose shape information read_info loads for the status line.
	void set_game_type(Zorel_Game g) { game_type = g; }

	void select(int index) override;
	void reset_layout(bool keep_selection_visible) override;
	void render() override;
	// In frames mode a member is a row of frames, and a member without a
	// frame to show has no entry: the selected entry's member is the
	// occurrence of its shape among the members, repeats counted in order.
	int  selected_member() override;
	void select_member(int pos) override;
	// The commands (mapedit/shapecommands.cc).
	GtkMenu* create_popup() override;
	void     search(const char* text, int dir) override;
	void     locate(bool upwards) override;
	void     new_frame();
	void     delete_frame();
	void     open_info();
	// After a frame was added or deleted: frames mode lays out again, the
	// selected frame stays within the shape (the selection is cleared when
	// the shape has none left), then a render.
	void frames_changed();
	// Dragging the selected shape out: its file kind as drags carry it
	// (0 for a file of no known kind), the payload text (empty without a
	// selection), and the start of a drag, which tells the engine
	// (message 43) and sets the icon (context may be null).
	int         drag_file_kind() const;
	std::string drag_payload() override;
	bool        drag_begun(GdkDragContext* context) override;
	// The selected entry's shape and frame, "shape/frame".
	std::string selection_label() override;
	// A shape dropped here: added to a user group the browser shows.
	void shape_dropped(int file_kind, int shape, int frame);
	// The external image editor (mapedit/externaledit.cc): hands the
	// selected frame (tiles 0) or the selected flat shape as one tiled
	// picture to the editor; export_tiled writes that picture and returns
	// its modification time (0 when nothing was written).
	void         edit_externally(int tiles, bool by_columns);
	std::int64_t export_tiled(const char* path, int tiles, bool by_columns);

	// The status line from the selection (or the shapes in view).
	void show_status() override;
	// The frame spin's choice: refused unless something is selected and the
	// frame is below the shape's frame count.
	void choose_frame(int frame);
	// The Frames toggle.
	void set_frames_mode(bool on);
	// A mouse button pressed at widget pixels (x, y); double: the second
	// press of a double click.
	void button_pressed(int button, double x, double y, bool double_click,
	                    GdkEvent* event) override;

	int              get_last_shape() const { return last_shape; }
	int              get_default_frame() const { return default_frame; }
	Shapes_vga_file* get_shapes_file() const { return shapes_file; }
	GtkWidget*       get_frame_spin() const { return frame_controls.spin(); }
	GtkWidget*       get_frames_toggle() const { return frame_controls.toggle(); }
	GtkWidget*       get_status_bar() const { return status_bar; }

private:
	// A dropped selection keeps the spin's range.
	void cleared_selection() override {
		frame_controls.set_spin(frame_controls.spin_upper(), 0, false);
	}
	void enable_drops() override;
	// The shapes shown: the group's members in order, else every shape.
	int  shown_count() const;
	int  shown_shape(int i) const;
	void one_frame_layout();
	void frames_layout();
	void send_selection(int shape, int frame);
	// The entries standing for one member each: every entry, or in frames
	// mode the first entry of every row.
	bool        starts_member(int index) const;
	std::string status_for_selection();

	Shapes_vga_file* shapes_file   = nullptr;
	int              default_frame = 0;
	int              last_shape    = 0;
	Zorel_Game       game_type     = DEVEL_GAME;
	// Only a user's pick of a frame holds the animation.
	Frame_controls frame_controls;
};

// Whether a file name (without folder) is one of the font files, whose
// browsers show frame 65 of every shape (the glyph of 'A'); case is
// ignored.
bool is_font_file_name(const std::string& name);

#endif
