// The browser of the running engine's NPCs (or of a group of NPC numbers):
// each NPC by its shape, one picture per NPC (frame 0, the selected one's
// frame as chosen with the spin) or in frames mode one row per NPC with
// every frame of its shape; unused NPCs outlined in red. The engine is
// asked to locate an NPC (message 38) or open it in the NPC editor (39),
// and each drag of an NPC is announced to it (45).
//
// The list itself belongs to the NPC file object (Npcs_file_info), which
// fetches it from the engine. Messages go through the application's
// send_to_server, or through a sender installed instead.
#ifndef ZOREL_MAPEDIT_NPCBROWSER_H
#define ZOREL_MAPEDIT_NPCBROWSER_H

#include <cstdint>
#include <string>

#include "mapedit/link.h"
#include "mapedit/picturebrowser.h"

class Npcs_file_info;
struct Npc_list_entry;

class Npc_chooser : public Picture_browser {
public:
	// NPCs the engine keeps for itself: never shown.
	static constexpr int first_hidden_npc = 356;
	static constexpr int last_hidden_npc  = 359;

	// shapes: the main shapes file; npcs: the NPC file object (not owned).
	Npc_chooser(Vga_file* shapes, const std::uint8_t* palette, int width, int height,
	            Shape_group* group, Shape_file_info* npcs);

	void     select(int index) override;
	void     reset_layout(bool keep_selection_visible) override;
	void     render() override;
	void     set_background_color(std::uint32_t rgb) override;
	GtkMenu* create_popup() override;
	void     search(const char* text, int dir) override;
	void     locate(bool upwards) override;

	// Re-reads that NPC from the engine, then renders and updates the
	// status line.
	void update_npc(int npc);
	// Asks the engine to open the selected NPC in the NPC editor.
	void request_npc_edit();

	// The frame spin's choice (ignored past the shape's frames).
	void choose_frame(int frame);
	// The Frames toggle; nothing happens while nothing is shown.
	void set_frames_mode(bool on);
	// A mouse button pressed at widget pixels (x, y); double_click: the
	// second press of a double click.
	void button_pressed(int button, double x, double y, bool double_click,
	                    GdkEvent* event) override;
	// The drag's payload text for the selection, empty without one.
	std::string drag_payload() override;
	// What drag-begin does: message 45 and the icon.
	bool drag_begun(GdkDragContext* context) override;
	// The status line from the selection (or the NPCs in view).
	void show_status() override;

	int        get_last_npc() const { return last_npc; }
	int        get_unused_colour() const { return unused_colour; }
	GtkWidget* get_frame_spin() const { return frame_controls.spin(); }
	GtkWidget* get_frames_toggle() const { return frame_controls.toggle(); }
	GtkWidget* get_locate_down() const { return loc_down; }

private:
	int                   shape_of(int npc) const override { return shown_shape(npc); }
	void                  cleared_selection() override { frame_controls.set_spin(0, 0, false); }
	Npcs_file_info*       npcs() const;
	const Npc_list_entry* npc(int n) const;
	// The shape of a shown NPC, -1 for one that is not shown.
	int  shown_shape(int n) const;
	int  shown_count() const;
	int  shown_npc(int i) const;
	void list_layout(int selected_npc, int selected_frame);
	void frames_layout();
	bool send(Server_message_type type, int npc);

	Frame_controls frame_controls;
	int            last_npc      = 0;
	int            unused_colour = 0;
	// The link (its poll timer's id) on which an empty list was last
	// fetched: an engine without NPCs is asked once per connection, not at
	// every layout.
	int fetched_on = -1;
};

#endif
