// The NPC editor: the window that shows one NPC of the running engine (its
// name, numbers, shape and face, usecode, properties, attack mode,
// alignment, three flag words and eight schedules) and sends it back, or
// makes a new NPC that the user then places on the engine's map. It also
// hosts the NPC presets list (mapedit/npcpresets.cc) and a schedule
// chooser. Made on first use by the application object, which owns it.
//
// What the widgets cannot show goes back as it came: flag bits without a
// toggle and properties without a spin keep their received values, a spin
// widens to hold a value past its range, and a combo box lacking an entry
// for a value keeps that value until the user picks one.
#ifndef ZOREL_MAPEDIT_NPCEDIT_H
#define ZOREL_MAPEDIT_NPCEDIT_H

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ZorelStudio;
class Shape_single;

// The flag word (0 oflags, 1 xflags, 2 type_flags) and bit a toggle named
// "npc_flag_<of|si|tf><one character><decimal bit>" stands for; false for
// other names and bits above 31.
bool parse_npc_flag_name(const char* name, int& word, int& bit);
// The flag toggles of the NPC window's table: every child named as
// parse_npc_flag_name reads (a child so named that is no toggle is a
// damaged interface file). set shows the three words' bits; read sets or
// clears each toggle's bit in words and leaves the other bits.
void set_npc_flag_toggles(GtkWidget* table, const std::uint32_t words[3]);
void read_npc_flag_toggles(GtkWidget* table, std::uint32_t words[3]);
// The property index 0 to 11 of a spin named "npc_prop_<index>", or -1.
int parse_npc_prop_name(const char* name);
// The name of schedule type 0 to 31; "-----" for any other.
const char* npc_schedule_name(int type);

class Npc_editor {
public:
	explicit Npc_editor(ZorelStudio& studio);
	~Npc_editor();
	Npc_editor(const Npc_editor&)            = delete;
	Npc_editor& operator=(const Npc_editor&) = delete;

	// An engine NPC (data) or a new one (null). A payload that does not
	// decode, a declined discard prompt or a failed new-NPC set-up change
	// nothing.
	void open(const std::uint8_t* data, int length);
	// Hides the window, clears modified and drops the previews (they are
	// made again against the next game's files).
	void close();
	// Sends the NPC; false, with the window and its edits kept, when the
	// shape or the name is refused or the frame did not go out.
	bool save();
	void set_schedule(int slot, int type, int x, int y, int z);

	// --- The window's handlers ---------------------------------------------
	void okay();
	void apply();
	// The discard prompt over parent; false when declined.
	bool cancel(GtkWindow* parent);
	void show_gump();
	void locate();
	void browse_usecode();
	void face_changed();
	void choose_schedule_for(GtkWidget* button);
	void schedule_chosen(GtkWidget* button);
	void position_from_engine(GtkWidget* button, bool pick);
	void locate_position(GtkWidget* button);
	// A widget of the window changed.
	void changed();

	GtkWidget*          get_window() const { return window; }
	bool                is_modified() const { return modified; }
	void                set_modified(bool m) { modified = m; }
	bool                is_filling() const { return filling; }
	std::uint64_t       get_handle() const;
	const Shape_single* get_shape_preview() const { return shape_preview.get(); }
	const Shape_single* get_face_preview() const { return face_preview.get(); }
	// A combo box value that has no entry (from a fill or a preset), kept
	// until the user picks an entry. By id for the presets; a missing id
	// does nothing (set) or gives -1 (get).
	void set_combo_value(const char* id, int value);
	int  get_combo_value(const char* id);
	// Puts value into the spin, widening its range when needed.
	void set_spin_value(const char* id, int value, bool sensitive = true);

	// Replies of the engine (the link's pending reply). A position request
	// names the slot's container and whether it is picked on the map.
	struct Position_request {
		Npc_editor* editor    = nullptr;
		GtkWidget*  container = nullptr;
		bool        pick      = false;
	};
	void npc_placed(int type);
	void position_received(int type, const std::uint8_t* payload, int length, GtkWidget* container,
	                       bool pick);

private:
	struct Npc;
	static constexpr int slots = 8;
	// The window's widgets, fetched once when the editor is built.
	struct Widgets {
		explicit Widgets(const ZorelStudio& studio);
		GtkWidget *window = nullptr, *status = nullptr, *okay_btn = nullptr, *apply_btn = nullptr,
		          *cancel_btn = nullptr;
		GtkWidget *name_entry = nullptr, *num_entry = nullptr, *ident_entry = nullptr,
		          *usecode_entry = nullptr;
		GtkWidget *shape = nullptr, *frame = nullptr, *draw = nullptr, *face = nullptr,
		          *face_draw = nullptr, *face_frame = nullptr;
		GtkWidget *attack_mode = nullptr, *alignment = nullptr, *flags_table = nullptr,
		          *props_table = nullptr, *flag_tf_05 = nullptr;
		GtkWidget *show_gump = nullptr, *locate_frame = nullptr, *schedule_dialog = nullptr,
		          *sched_btns = nullptr;
		// Per schedule slot: the type's label, the position spins' box and
		// its locate button.
		std::array<GtkWidget*, slots> sched_labels, sched_locs, sched_locates;
	};
	void set_combo_value(GtkWidget* combo, int value);
	int  get_combo_value(GtkWidget* combo);
	void set_spin_value(GtkWidget* spin, int value, bool sensitive = true);
	void set_buttons_sensitive(bool on);
	bool decode(const std::uint8_t* data, int length, Npc& npc);
	void fill(const Npc& npc);
	bool set_up_new_npc();
	void make_previews();
	void reset_schedules();
	void set_handle(std::uint64_t handle);
	void set_usecode_entry(int npc_number, int usecode, const std::string& name);
	void sensitize_preset_targets();
	// Name in the game's code page; false (after a message) when it cannot be.
	bool name_for_engine(std::string& name);
	void connect_change_signals_once();
	void restore_buttons_after_pick();

	ZorelStudio&  studio;
	const Widgets widgets;
	GtkWidget*    window;

	std::unique_ptr<Shape_single> shape_preview;
	std::unique_ptr<Shape_single> face_preview;
	gulong                        face_changed_id = 0;
	unsigned                      status_context  = 0;
	unsigned                      status_message  = 0;

	Position_request position_request;

	bool modified                   = false;
	bool filling                    = false;
	bool change_signals_connected   = false;
	bool schedule_buttons_connected = false;

	// What came from the engine beyond what the widgets show.
	std::uint32_t                                   words[3]       = {0, 0, 0};
	int                                             properties[12] = {};
	std::string                                     received_name; // In the game's code page.
	std::string                                     shown_name;    // The same, as the entry got it.
	std::map<GtkWidget*, int>                       combo_values;
	std::map<GtkWidget*, std::pair<double, double>> spin_ranges; // As the builder gave them.
};

#endif
