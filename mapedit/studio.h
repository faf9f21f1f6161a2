// The application object: the one ZorelStudio of the process, built by
// main from the command line. It owns the builder with every window, the
// configuration and the game list, the open game's state, and offers the
// widget helpers and prompts every window uses.
#ifndef ZOREL_MAPEDIT_STUDIO_H
#define ZOREL_MAPEDIT_STUDIO_H

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapedit/cmdline.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/link.h"

#include "mapedit/presetfile.h"
#include "mapedit/shapefile.h"
#include "shapes/shapeinf/shapeinf.h"

class Configuration;

// A reply to a request sent with ZorelStudio::send_to_server: (reply type,
// payload, payload length, the client data stored with it).
using Server_reply_callback = void (*)(int type, const std::uint8_t* payload, int length,
                                       void* client_data);
class Game_list;
class BaseGameInfo;
class Object_browser;
class Exec_panel;
class Usecode_browser;
class Locator;
class Combo_editor;
struct Shape_window_state;
class Group_window;
struct Frame_edit;
class Npc_editor;
class Egg_editor;
class Object_editor;
class Barge_editor;
struct Misc_name_table;
class Equip_editor;

class ZorelStudio {
public:
	// The whole start-up; may end the process (exit codes: 1 for -h, a
	// missing display or builder file, no game and none created; -1 when no
	// data folder holds zorel.flx).
	ZorelStudio(int argc, char** argv);
	~ZorelStudio();
	ZorelStudio(const ZorelStudio&)            = delete;
	ZorelStudio& operator=(const ZorelStudio&) = delete;

	// The one object, null outside its lifetime.
	static ZorelStudio* get_instance() { return self; }

	// Runs the GTK main loop until a handler quits it; a failure handed to
	// end_with is thrown from here, for main to end the program with.
	void run();
	// A failure the program cannot go on after, caught where a handler
	// started: quits the main loop, whose run() then throws it.
	void end_with(std::exception_ptr failure);

	GtkBuilder*        get_builder() const { return app_xml.get(); }
	GtkWidget*         get_main_window() const { return app; }
	const std::string& get_builder_path() const { return builder_path; }
	const std::string& get_css_path() const { return css_path; }
	Configuration*     get_config() const { return config_file.get(); }
	Game_list*         get_game_list() const { return game_list.get(); }

	// --- Settings and the open game ---------------------------------------
	int                get_shape_scale() const { return shape_scale; }
	bool               get_shape_bilinear() const { return shape_bilinear; }
	std::uint32_t      get_background_color() const { return background_color; }
	void               set_background_color(std::uint32_t c) { background_color = c; }
	bool               get_animating_shapes() const { return animating_shapes; }
	bool               get_palette_cycling() const { return palette_cycling; }
	bool               get_translucent_drawing() const { return translucent_drawing; }
	const std::string& get_image_editor() const { return image_editor; }
	const std::string& get_edit_filetype() const { return edit_filetype; }
	const std::string& get_default_game() const { return default_game; }
	// Whether a game is open (its static folder known).
	bool               game_is_open() const { return !static_path.empty(); }
	const std::string& get_codepage() const { return codepage; }
	int                get_game_index() const { return game_index; }
	Zorel_Game         get_game_type() const;
	int                get_mod_index() const { return mod_index; }
	// The open mod's information, else the open game's; null when none.
	BaseGameInfo* get_game_info_object();
	// The item name of the shape; null for a number without one.
	const char* get_shape_name(int shape) const;
	// Whether the number can be an object's shape (150 to 2047, and not a
	// flat terrain tile once the game's shapes file is open).
	bool is_object_shape(int shape) const;
	// Whether the main window's focus widget has the keyboard focus.
	bool has_focus() const;
	// The game palette, 768 bytes of 6-bit RGB; empty while no game is open.
	std::vector<std::uint8_t>& get_palette() { return palette; }
	// One frame as a new pixbuf at the studio's zoom (mapedit/shapesingle.cc);
	// null for a missing frame or without a palette.
	Gobject_ptr<GdkPixbuf> get_shape_pixbuf(Vga_file* file, int shape, int frame, bool with_alpha,
	                                        bool translucent);

	// --- The open game (mapedit/opengame.cc) --------------------------------
	// Makes the game (a configuration name or a special key) with the mod
	// (empty: none) the open game. A game not found changes nothing of the
	// open game beyond the shown browser, and asks what to do.
	void set_game(const std::string& game, const std::string& mod);
	// Rebuilds the translucency tables from the palette.
	void load_translucency_tables();
	// Rebuilds the main window's file list.
	void setup_file_list();
	// Shows a browser (or none) under the label in the main window.
	void set_browser(const char* label, Object_browser* obj);
	// The cursor of the file list moved: open the chosen file's browser.
	void file_list_cursor_changed(GtkTreeView* view);
	// The open-file table's entry; none shows "'<name>' not found in static
	// or patch directories".
	Shape_file_info*  get_shape_file_info(const char* basename);
	Shape_group_file* get_cur_groups() const;
	Shape_file_list*  get_files() const { return files.get(); }
	Shape_file_info*  get_shapes_file() const { return shapes_file; }
	Shape_file_info*  get_current_file() const { return current_file; }
	Object_browser*   get_browser() const { return browser; }
	const std::vector<std::array<std::uint8_t, 256>>& get_xforms() const { return xforms; }
	const std::map<std::string, int>&                 get_misc_names() const { return misc_names; }
	// Members of the terrain file's groups follow a terrain insert, delete
	// or swap.
	void renumber_groups_insert(int n);
	void renumber_groups_delete(int n);
	void renumber_groups_swap(int n);

	// --- Groups panel and group windows (mapedit/groupspanel.cc,
	// mapedit/groupwindow.cc) -----------------------------------------------
	// Refills the groups list from the current file's groups; the groups
	// file and its modified flag stay as they are.
	void setup_groups();
	// The panel's commands; each does nothing without a current file (and
	// the ones on a group without a selected row).
	void add_group();
	void duplicate_group();
	void delete_group();
	void export_group();
	void import_groups();
	void open_builtin_group();
	void duplicate_builtin_group();
	void open_group();
	// The list's store mirrors into the current groups file.
	void groups_row_inserted(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter);
	void groups_row_changed(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter);
	void groups_row_deleted(GtkTreePath* path);
	// A new window showing grp with a browser of the current file; null when
	// the file has no browser to show a group in.
	Group_window* open_group_window(Shape_group* grp);
	void          close_group_window(Group_window* win);
	// Closes every window showing grp (every window when grp is null).
	void close_group_windows(Shape_group* grp);
	// Lays out and renders again every window showing grp (all for null).
	void update_group_windows(Shape_group* grp);
	// The window whose toplevel is window; null when none.
	Group_window*                                     find_group_window(GtkWidget* window) const;
	const std::vector<std::unique_ptr<Group_window>>& get_group_windows() const {
		return group_windows;
	}
	// Any open file's groups changed / write those groups; false when a
	// write failed (its groups stay modified).
	bool groups_modified() const;
	bool save_groups();

	// --- Misc names (mapedit/shapeedit_lists.cc) -----------------------------
	// The open game's misc-name index, with the texts' modified flag.
	Misc_name_table misc_name_table();
	// The number of a misc name in the game's code page, or -1.
	int find_misc_name(const char* text);
	// Appends a misc name (code page), enters it in the index and marks the
	// texts modified; its number.
	int add_misc_name(const char* text);

	// --- Combos (mapedit/comboeditor.cc) ------------------------------------
	// A new combo editor (after the discard prompt of the one open), shown,
	// with the engine put into pick-for-combo mode.
	void          create_combo_editor();
	void          close_combo_editor();
	void          save_combos();
	Combo_editor* get_combo_editor() const { return combo_editor.get(); }
	// Messages 22 and 23: the object for the editor, opened when hidden.
	void combo_picked(const std::uint8_t* payload, int length, bool toggle);

	// --- NPCs (mapedit/npcbrowser.cc) ----------------------------------------
	// NPC num changed in the engine (the NPC editor saved or placed it): it
	// is read again and the NPC browser redrawn.
	void update_npc(int num);

	// --- Start-up pieces ----------------------------------------------------
	void create_zoom_box();
	void set_engine_controls_sensitive(bool on);
	// Zoom steps (the zoom box's buttons and the '+' and '-' keys).
	void zoom_up();
	void zoom_down();
	// The zoom box's check button: bilinear or nearest scaling.
	void       set_shape_bilinear(bool on) { shape_bilinear = on; }
	GtkWidget* get_zoom_up_button() const { return zoom_up_button; }
	GtkWidget* get_zoom_down_button() const { return zoom_down_button; }
	GtkWidget* get_zoom_label() const { return zoom_label; }

	// --- Widget helpers by builder id (mapedit/widgets.cc) -----------------
	// Getters that must return a value stop with an assertion naming "btn"
	// or "field" when the id is missing; setters then do nothing.
	GtkWidget* get_widget(const char* id) const;
	// For a window that fetches its widgets once when it is built: the
	// widget of that id. A missing id is a programming error, and the
	// program stops with the id in its message.
	GtkWidget* require_widget(const char* id) const;
	// Fills a window's set of widgets from its table of (member, id), each
	// through require_widget; prefix goes before every id.
	template <class Widgets, std::size_t N>
	void require_widgets(Widgets& widgets,
	                     const std::pair<GtkWidget * Widgets::*, const char*> (&named)[N],
	                     const std::string& prefix = {}) const {
		for (const auto& [member, id] : named) {
			widgets.*member = require_widget((prefix + id).c_str());
		}
	}
	void        set_visible(const char* id, bool vis);
	void        set_sensitive(const char* id, bool on);
	int         get_spin(const char* id);
	void        set_spin(const char* id, int value, bool sensitive = true);
	void        set_spin_with_range(const char* id, int value, int low, int high);
	void        set_spin_range(const char* id, int low, int high);
	bool        get_toggle(const char* id);
	void        set_toggle(const char* id, bool state, bool sensitive = true);
	unsigned    get_bit_toggles(const char* const* ids, int count);
	void        set_bit_toggles(const char* const* ids, int count, unsigned bits);
	int         get_combo_index(const char* id);
	void        set_combo_index(const char* id, int index, bool sensitive = true);
	int         get_num_entry(const char* id);
	void        set_num_entry(const char* id, int value, bool hex = false, bool sensitive = true);
	void        set_entry(const char* id, const char* text, bool sensitive = true);
	const char* get_text_entry(const char* id);
	unsigned    set_statusbar(const char* id, unsigned context, const char* text);
	void        remove_statusbar(const char* id, unsigned context, unsigned message);
	// The palette index nearest to the 6-bit colour; the first wins a tie.
	// -1 while there is no palette.
	int find_palette_color(int r, int g, int b) const;
	// Connects callback to the change signal of every input widget under
	// root, skipping the widgets named in skip_names and what they contain.
	static void connect_change_signals(GtkWidget* root, GCallback callback, gpointer user,
	                                   const char* const* skip_names = nullptr, int skip_count = 0);

	// --- Prompts (mapedit/prompt.cc) ----------------------------------------
	// Modal prompt: 0 for the first button, 1 the second, 2 the third. A
	// null label hides its button; a null parent means the active window.
	int prompt(const char* message, const char* yes = "Yes", const char* no = nullptr,
	           const char* cancel = nullptr, GtkWindow* parent = nullptr);
	// May the named window's unsaved changes be thrown away?
	bool ask_discard(bool& modified, const char* name, GtkWindow* parent = nullptr);
	// Runs the builder's prompt dialog (or its own copy when that dialog
	// already waits) for the responder's default.
	int run_prompt_dialog(const std::string& message, const std::vector<std::string>& buttons,
	                      GtkWindow* parent);

	// --- Preferences (mapedit/prefs.cc) -------------------------------------
	void open_preferences();
	void apply_preferences();
	void reset_prompts();
	void choose_background_color();

	// --- Engine link (mapedit/studiolink.cc) ---------------------------------
	// Drops a link that exists and connects through <GAMEDAT>/zorelserver;
	// a failure schedules no retry. False while no game is open.
	bool connect_to_server();
	void disconnect_from_server();
	// The send every command uses; the first failure of a connection is
	// reported on the error stream.
	bool send_to_server(Server_message_type type, const void* payload = nullptr, int length = 0);
	// The engine plays music (kind 0), a sound effect (1) or speech (2)
	// (mapedit/audio.cc); stop_audio ends what plays.
	void play_audio(int kind, int number, int volume, bool repeat);
	void stop_audio();
	// Rebuilds the map menu: "Main", then one item per map found
	// (mapedit/maps.cc).
	void setup_maps_list();
	// One poll and at most one dispatched message (the poll timer's work).
	void read_from_server();
	// Applies an engine state reply to the controls.
	void info_received(const std::uint8_t* payload, int length);
	void set_connect_button(bool connected);
	void set_play_button(bool playing);
	void set_selection_status(bool has_selection, bool clipboard_full);
	// The one test of being linked: the poll timer runs.
	bool server_connected() const { return poll_timer >= 0; }
	int  get_poll_timer() const { return poll_timer; }
	// The reconnect timer's source id, 0 when it does not run.
	guint get_reconnect_timer() const { return reconnect_timer; }
	// The pending reply: stored by a requester after its request, replacing
	// any other; the first reply of the reply types consumes it. An owner
	// going away calls forget_reply_callback with its client data; opening
	// another game calls clear_reply_callback.
	void set_reply_callback(Server_reply_callback callback, void* client_data);
	void forget_reply_callback(void* client_data);
	void clear_reply_callback();
	// The toggles' handlers, connected in code.
	void connect_button_toggled(bool active);
	void play_button_toggled(GtkToggleButton* button);

	// Unsaved changes that belong to no open file; false at start and
	// whenever a game is opened. The shape-information editors set the
	// first two together (a converting load of the shape information too).
	bool shape_info_modified = false;
	bool shape_data_modified = false;
	bool texts_modified      = false; // Item names, messages or misc names.
	bool npcs_modified       = false; // An edited NPC was sent to the engine.

	// --- Main window and shut-down (mapedit/mainwindow.cc) -----------------
	// Whether anything is unsaved: groups, presets, open files, the four
	// flags, then a connected engine's map (asked synchronously).
	bool need_to_save();
	// Stores the main window's allocation for the keys written at exit.
	void remember_window_size();
	// The close prompt of closing and Quit: false when the user cancelled,
	// or answered Yes and saving failed (nothing unsaved may be lost).
	bool may_close();

	// --- Menus and tool controls (mapedit/menus.cc) --------------------------
	// Saves everything; false when some part could not be written (shown
	// to the user; that part stays modified).
	bool save_all();
	// Writes the shape information and the texts; false when a write
	// failed, whose flags then stay set.
	bool write_shape_info(bool force);
	void new_shape_file(bool archive);
	void fix_old_shape_info();
	void reload_css();
	void find_unused_shapes();
	void show_unused_shapes(const std::uint8_t* bitmap, int length);
	void terrain_editing_toggled(bool on);
	// The 100 ms timer's work: cycles the palette and ticks the drawers.
	static gboolean palette_cycle_tick(gpointer user);
	// Sends an edit-lift, hide-lift or edit-mode value (u16).
	void send_u16(Server_message_type type, int value);

	// --- Game information (mapedit/gameinfo.cc) -----------------------------
	void open_game_information();
	void apply_game_information();
	void show_codepage_sample();

	// --- Usecode (mapedit/compilewin.cc, mapedit/ucbrowser.cc) --------------
	// Compiles <SOURCE>/usecode.uc into <PATCH>/usecode with vexc; quiet
	// leaves a missing source unreported.
	void compile_usecode(bool quiet);
	void open_compile_window();
	// Stops a running compile and hides the window.
	void close_compile_window();
	// The compile window's panel; null before the first compile.
	Exec_panel* get_compile_panel() const { return compile_panel.get(); }
	// The modal chooser of usecode functions: the chosen name (or number
	// as "%05xH"), empty when cancelled. Valid until the next call.
	const char* choose_usecode(bool restrict_kinds);
	// The number of the function the last choice took; -1 when cancelled.
	int get_chosen_usecode_number() const;

	// --- Games and mods (mapedit/gameselect.cc) ------------------------------
	void open_game_dialog(bool new_mod);
	// Asks for a folder and creates a game there.
	void new_game();
	// Makes the game's folders and starter files, registers and opens it.
	void create_game(const char* directory);
	// --- NPC editor and NPC presets (mapedit/npcedit.cc, mapedit/npcpresets.cc)
	// Opens the NPC window for an engine NPC (payload of message npc) or,
	// with null data, for a new NPC.
	void open_npc_window(const std::uint8_t* data, int length);
	// Hides the window and drops its previews (a game change).
	void close_npc_window();
	// Sends the window's NPC; false when refused or not sent.
	bool save_npc_window();
	void set_npc_schedule(int slot, int type, int x, int y, int z);
	// Null until the window was first opened.
	Npc_editor*      get_npc_editor() const;
	Shape_file_info* get_faces_file() const { return faces_file; }
	// The game's presets file; null while no game is open.
	Npc_preset_file* get_npc_presets() const { return npc_presets.get(); }
	// Reads <PATCH>/npcs.pre (an empty set when it is missing or unreadable).
	void load_npc_presets();
	// Writes the presets when changed; false (after a message) when that
	// write failed.
	bool save_npc_presets();
	bool npc_presets_modified() const { return npc_presets && npc_presets->is_modified(); }
	// Refills npc_presets_list from the presets file.
	void update_npc_presets_list();

	// --- Locator (mapedit/locator.cc) ---------------------------------------
	// Makes the locator on first use, shows it and asks for the engine's view.
	void     open_locator();
	Locator* get_locator() const { return locator.get(); }

	// --- Shape-information window (mapedit/shapeedit.cc) --------------------
	// Opens the window on a shape of the file; name is the item name in the
	// game's code page (null: none), info the shape's entry of the main
	// shapes file (null for any other file).
	void open_shape_window(int shape, int frame, Shape_file_info* file, const char* name,
	                       Shape_info* info);
	// Hides the window and forgets its editing state.
	void close_shape_window();
	// Writes the window back into the shape information and the frames.
	void apply_shape_window();
	// Keeps the per-frame values typed for the shown frame and shows frame's.
	void set_frame_fields(int frame);
	// The window's modified rule: set unless it is being filled.
	void shape_window_changed();
	// The window from the builder file (null without it).
	GtkWidget* get_shape_window();
	// Cancel and the close button: the discard prompt, the preset backup
	// put back, the window closed.
	void cancel_shape_window(GtkWindow* parent);
	// A game change: the window closed, its previews and shape forgotten.
	void                drop_shape_window_game();
	Shape_window_state& get_shape_window_state();
	// The pages of the notebook (mapedit/shapeedit_pages.cc).
	void fill_shape_info(Shape_info* info, GtkWidget* notebook, int shape, int frame);
	void save_shape_info(Shape_info* info, int shape, int frame);
	// The window holds unapplied changes.
	bool shape_window_modified = false;
	// The shape information as it was before a preset was applied, for
	// Cancel; null otherwise.
	std::unique_ptr<Shape_info> shape_info_backup;

	// --- Monster equipment (mapedit/equipedit.cc) ---------------------------
	// Shows equipment record (1 to the count; any other number does
	// nothing), building the window on first use.
	void open_equip_window(int record);
	// Hides the window and drops its previews (a game change).
	void          close_equip_window();
	Equip_editor* get_equip_editor() const { return equip_editor.get(); }

	// --- Editors of the engine's eggs, objects, containers and barges
	// (mapedit/eggedit.cc, mapedit/objedit.cc) ------------------------------
	// An engine payload (types 2, 1, 40, 36), or none for a new egg or barge.
	void open_egg_window(const std::uint8_t* data, int len);
	// Hide the window and drop its previews (a game change).
	void        close_egg_window();
	bool        save_egg_window();
	Egg_editor* get_egg_editor() const { return egg_editor.get(); }
	void        open_obj_window(const std::uint8_t* data, int len);
	void        open_cont_window(const std::uint8_t* data, int len);
	void        open_barge_window(const std::uint8_t* data, int len);
	// Hide the window (and drop the preview) at a game change.
	void           close_obj_window();
	void           close_cont_window();
	void           close_barge_window();
	bool           save_obj_window();
	bool           save_cont_window();
	bool           save_barge_window();
	Object_editor* get_obj_editor() const { return obj_editor.get(); }
	Object_editor* get_cont_editor() const { return cont_editor.get(); }
	Barge_editor*  get_barge_editor() const { return barge_editor.get(); }

	// --- Shape presets (mapedit/shapepresets.cc) ----------------------------
	// Reads <PATCH>/shapes.vga.pre, or starts an empty list for that path
	// when it is missing or not a presets file (a game opening).
	void load_shape_presets();
	// Writes the presets when they changed; false, shown to the user, when
	// the write failed (they stay modified).
	bool               save_shape_presets();
	bool               shape_presets_modified() const;
	Shape_preset_file* get_shape_presets() const { return shape_presets.get(); }
	// Refills the shape window's presets_list from the presets.
	void fill_presets_list();
	// Replaces the information of the shape the window edits by that of
	// shape source (the default information when it has none), keeping a
	// backup for the window's Cancel, and refills the pages.
	void copy_shape_info_from(int source);

private:
	friend struct Studio_test_access;

	void read_zoom_settings(const Studio_options& opts);
	void load_builder_file(const Studio_options& opts);
	void load_css_file(const Studio_options& opts);
	void set_zoom(int scale);
	void open_first_game(const Studio_options& opts);
	bool find_game(const std::string& game, const std::string& mod);
	void game_not_found(const std::string& game);
	void load_palette();
	void open_standard_files();
	void add_to_tree(GtkTreeStore* store, const char* label, const char* patterns, int category,
	                 const std::vector<std::pair<const char*, int>>& extra);
	template <class Change> void renumber_groups(Change change);
	// The groups list's store, made with its handlers on first use.
	GtkTreeStore* groups_store();
	Shape_group*  selected_group(GtkTreeIter* iter = nullptr) const;
	// Appends a row for grp, which the groups file then owns.
	void append_group_row(std::unique_ptr<Shape_group> grp);
	// Empties the groups list without touching any groups file.
	void       clear_groups_list();
	void       setup_edit_modes();
	void       write_shutdown_keys();
	GtkWidget* prompt_dialog_icon();
	// Engine link pieces (mapedit/studiolink.cc).
	void            connect_engine_toggles();
	void            stop_poll_timer();
	void            start_reconnect_timer();
	void            stop_reconnect_timer();
	void            shut_down_server_link();
	void            dispatch_server_message(int type, const std::uint8_t* payload, int length);
	void            dispatch_reply(int type, const std::uint8_t* payload, int length);
	static gboolean poll_tick(gpointer user);
	static gboolean reconnect_tick(gpointer user);
	// Shape-information window pieces (mapedit/shapeedit.cc).
	void build_shape_previews(Shape_file_info* file);
	void show_frame_origin(int frame, const Frame_edit* edit);
	bool move_hot_spot(int frame, int right, int below);
	void fill_gump_page(int shape);
	void apply_gump_page(int shape);

	static ZorelStudio* self;
	// The failure run() throws when the main loop ends (end_with).
	std::exception_ptr fatal_failure;

	// User interface.
	Gobject_ptr<GtkBuilder>     app_xml;
	GtkWidget*                  app = nullptr;
	Gobject_ptr<GtkCssProvider> css_provider;
	std::string                 builder_path;
	std::string                 css_path;
	GtkWidget*                  notebook         = nullptr;
	GtkWidget*                  zoom_label       = nullptr;
	GtkWidget*                  zoom_down_button = nullptr;
	GtkWidget*                  zoom_up_button   = nullptr;
	guint                       palette_timer    = 0;
	int                         window_width     = 0;
	int                         window_height    = 0;
	bool                        prompt_prepared  = false;
	bool                        prompt_busy      = false;
	bool                        gameinfo_wired   = false;

	// The engine link.
	int                   poll_timer          = -1; // Source id; -1 while unlinked.
	guint                 reconnect_timer     = 0;
	gulong                connect_toggled_id  = 0;
	gulong                play_toggled_id     = 0;
	bool                  send_error_reported = false;
	Server_reply_callback reply_callback      = nullptr;
	void*                 reply_client_data   = nullptr;

	// Settings.
	std::unique_ptr<Configuration> config_file;
	std::unique_ptr<Game_list>     game_list;
	std::string                    image_editor;
	std::string                    edit_filetype;
	std::string                    default_game;
	std::uint32_t                  background_color    = 0x808080;
	int                            shape_scale         = 0;
	bool                           shape_bilinear      = false;
	bool                           animating_shapes    = true;
	bool                           palette_cycling     = true;
	bool                           translucent_drawing = true;

	// The open game (filled when a game is opened).
	std::string                                static_path;
	int                                        game_type  = 1;
	bool                                       expansion  = false;
	bool                                       beta       = false;
	int                                        game_index = -1;
	int                                        mod_index  = -1;
	std::string                                codepage   = "ASCII";
	std::vector<std::uint8_t>                  palette;
	std::vector<std::array<std::uint8_t, 256>> xforms;
	std::map<std::string, int>                 misc_names;
	std::unique_ptr<Shape_file_env>            file_env;
	std::unique_ptr<Shape_file_list>           files;
	Shape_file_info*                           shapes_file   = nullptr;
	Shape_file_info*                           faces_file    = nullptr;
	Shape_file_info*                           fonts_file    = nullptr;
	Shape_file_info*                           gumps_file    = nullptr;
	Shape_file_info*                           sprites_file  = nullptr;
	Shape_file_info*                           paperdol_file = nullptr;
	Shape_file_info*                           current_file  = nullptr;
	Object_browser*                            browser       = nullptr;

	// Usecode tools, made on first use.
	GtkWidget*                       compile_win = nullptr;
	std::unique_ptr<Exec_panel>      compile_panel;
	std::unique_ptr<Usecode_browser> usecode_browser;
	// Windows made on first use.
	std::unique_ptr<Locator>      locator;
	std::unique_ptr<Combo_editor> combo_editor;
	// The shape-information window and its editing state.
	std::unique_ptr<Shape_window_state> shape_window_state;
	// The open group windows, in opening order.
	std::vector<std::unique_ptr<Group_window>> group_windows;
	// The NPC editor and the game's NPC presets.
	std::unique_ptr<Npc_editor>      npc_editor;
	std::unique_ptr<Npc_preset_file> npc_presets;
	// The map-object editors, made on first use.
	std::unique_ptr<Egg_editor>    egg_editor;
	std::unique_ptr<Object_editor> obj_editor;
	std::unique_ptr<Object_editor> cont_editor;
	std::unique_ptr<Barge_editor>  barge_editor;
	// The monster equipment window, built on first use and kept.
	std::unique_ptr<Equip_editor> equip_editor;
	// The open game's shape presets.
	std::unique_ptr<Shape_preset_file> shape_presets;
};

// The prompt for code without the object at hand.
int prompt(const char* message, const char* yes = "Yes", const char* no = nullptr,
           const char* cancel = nullptr, GtkWindow* parent = nullptr);
// Formats the text and shows it with the one button "Okay".
void alert(const char* format, ...) G_GNUC_PRINTF(1, 2);
// The one way a failure reaches the user: the message box with message and,
// under it, the exception's own message.
void alert_failure(const std::string& message, const std::exception& failure);
// The same with the reason a failed operation gave as text.
void alert_failure(const std::string& message, const std::string& reason);
// The message box with the exception's own message alone.
void alert_failure(const std::exception& failure);
// copy_file; a failure is shown with alert and gives false.
bool copy_file_with_alert(const char* src, const char* dest);
// Copies one map file of map from_map into map to_map: the patch copy when
// it exists and copies, else the static one; nothing to copy is success
// (mapedit/maps.cc).
bool copy_map_file(const std::string& static_name, const std::string& patch_name, int from_map,
                   int to_map);
// Number typed in an entry: "0x" hexadecimal, else signed decimal; blanks
// first are skipped; an empty text gives empty_value.
int get_num_entry(GtkWidget* entry, int empty_value);
// The widget forms of the helpers by id, for the widgets a window keeps;
// each does nothing to a widget of another kind.
void     set_entry(GtkWidget* entry, const char* text, bool sensitive = true);
void     set_num_entry(GtkWidget* entry, int value, bool hex = false, bool sensitive = true);
void     set_toggle(GtkWidget* button, bool state, bool sensitive = true);
void     set_combo_index(GtkWidget* combo, int index, bool sensitive = true);
unsigned set_statusbar(GtkWidget* bar, unsigned context, const char* text);
void     remove_statusbar(GtkWidget* bar, unsigned context, unsigned message);
// The number parsing alone, for the text of an entry.
int        parse_num_entry_text(const char* text, int empty_value);
GtkWidget* add_menu_item(GtkMenu* menu, const char* label = nullptr, GCallback callback = nullptr,
                         gpointer user = nullptr, GSList* radio_group = nullptr);
GtkWidget* create_arrow_button(bool down, GCallback callback, gpointer user);
// The label names the control: it becomes the control's mnemonic label and
// greys whenever the control does, from now on.
void name_control(GtkWidget* label, GtkWidget* control);
// name_control for the widget when it is a label with a mnemonic widget,
// as the builder file pairs them.
void grey_with_named_control(GObject* widget);
// Fills the game-selection list and puts the cursor on the current game.
void fill_game_list(GtkTreeView* list, int current);
// The new-game folder chooser's continuation: creates the game there.
void new_game_folder_chosen(const char* path, void* user);
// Stops with an assertion naming what (a "btn" or "field" id missing).
[[noreturn]] void studio_assertion_failed(const char* what);

#endif
