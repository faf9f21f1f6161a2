// The exported signal handlers the builder file binds by name, and the
// handlers the code connects itself (never bound in the file, or they
// would run twice).
#ifndef ZOREL_MAPEDIT_HANDLERS_H
#define ZOREL_MAPEDIT_HANDLERS_H

#include <gtk/gtk.h>

extern "C" {
// Main window.
G_MODULE_EXPORT void on_main_window_destroy_event(GtkWidget* widget, gpointer user);
// Hides the widget it is attached to; true, so a delete event hides a
// window instead of destroying it.
G_MODULE_EXPORT gboolean zorel_widget_hide(GtkWidget* widget);
// The file list: opens the chosen file's browser.
G_MODULE_EXPORT void on_filelist_tree_cursor_changed(GtkTreeView* view, gpointer user);

// The event comes as the general GdkEvent union, whereas the locator's configure handler takes
// GdkEventConfigure directly. Both work, since the union's members start with the same type field,
// but here the handler must go through event->configure for sizes. GTK sends this event for moves
// as well as resizes, many times during a drag, so the work done in it should stay small.
G_MODULE_EXPORT gboolean on_main_window_configure_event(GtkWidget* widget, GdkEvent* event,
                                                        gpointer user);
// GTK destroys a window after its delete event unless a handler returns true. The return value
// therefore decides whether the main window survives the close box, and a void handler could not
// take this role.
G_MODULE_EXPORT gboolean on_main_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                     gpointer user);
// Choosing a menu item emits activate and no delete event, so the close box and this item enter
// the program by separate handlers. A step needed before quitting has to be reached from both.
G_MODULE_EXPORT void     on_main_window_quit(GtkMenuItem* item, gpointer user);
// True stops the emission before GtkWindow's own focus handling, which keeps track of the window
// having the focus. A handler that only wants to take notice has to return false.
G_MODULE_EXPORT gboolean on_main_window_focus_in_event(GtkWidget* widget, GdkEvent* event,
                                                       gpointer user);

// Menus and tool controls.
G_MODULE_EXPORT void on_save_all1_activate(GtkMenuItem* item, gpointer user);
// This name and the next differ by one letter and share a signature. GtkBuilder looks handlers up
// by their exact text, so swapping the two in the builder file still binds without a warning and
// simply runs the other command.
G_MODULE_EXPORT void on_new_shapes_file_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_new_shape_file_activate(GtkMenuItem* item, gpointer user);
// The digit is part of the symbol that the builder file asks for. Renaming a handler means
// changing the declaration, the definition and the file's signal element together; otherwise the
// lookup fails when signals are connected, at run time, not at compile time.
G_MODULE_EXPORT void on_save_shape_info1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_fix_old_shape_info_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_save_groups1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_save_combos1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_save_presets1_activate(GtkMenuItem* item, gpointer user);
// For handlers bound by name, user is the pointer given when the signals were connected, unless
// the signal element names an object. In that case GtkBuilder passes that object and, without an
// explicit swapped attribute, exchanges the first and last arguments, so item and user would
// arrive reversed.
G_MODULE_EXPORT void on_reload_css_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_save_map_menu_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_read_map_menu_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_write_minimap_menu_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_reload_usecode_menu_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_cut1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_copy1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_paste1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_properties1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_basic_properties1_activate(GtkMenuItem* item, gpointer user);
// If the builder file makes such items radio items, GTK emits activate for the item being switched
// off as well as for the one switched on. The handler then has to test whether item is active
// before it changes the mode.
G_MODULE_EXPORT void on_move1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_paint1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_paint_with_chunks1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_pick_for_combo1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_select_chunks1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_pick_for_edit1_activate(GtkMenuItem* item, gpointer user);
// The toggled signal reports a change in either direction, so the new state has to be read from
// button. Setting the button from code emits it too, but only when the state really differs.
G_MODULE_EXPORT void on_tile_grid_button_toggled(GtkToggleButton* button, gpointer user);
// The changed signal also comes when code picks a row or clears the choice. With no active row
// gtk_combo_box_get_active() gives -1, which must be ruled out before the result is used as an
// index.
G_MODULE_EXPORT void on_bbox_color_combo_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_egg_area_combo_changed(GtkComboBox* combo, gpointer user);
// The signal comes after the spin button already holds the new value, and a held arrow produces
// one call for each step. Setting a different value from code emits it as well, so refreshing the
// control from outside runs this handler again.
G_MODULE_EXPORT void on_edit_lift_spin_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void on_hide_lift_spin_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void on_unused_shapes1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_edit_terrain_button_toggled(GtkToggleButton* button, gpointer user);

// Prompt dialog.
G_MODULE_EXPORT void     on_prompt3_yes_clicked(GtkButton* button, gpointer user);
// The answer is carried by which handler runs, since the three buttons share one signature and
// pass no code for yes, no or cancel.
G_MODULE_EXPORT void     on_prompt3_no_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_prompt3_cancel_clicked(GtkButton* button, gpointer user);
// Closing the dialog through the window manager emits no clicked signal from the three buttons, so
// that way out needs an answer of its own from here. Returning true keeps the dialog alive for the
// next prompt.
G_MODULE_EXPORT gboolean on_prompt3_dialog_delete_event(GtkWidget* dialog, GdkEvent* event,
                                                        gpointer user);

// Preferences.
G_MODULE_EXPORT void     on_preferences_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_prefs_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_prefs_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_prefs_cancel_clicked(GtkButton* button, gpointer user);
// The close box bypasses Apply, Okay and Cancel, so what happens to unsaved entries on that path
// is settled here and not by the button handlers. The result must be true if the same window is to
// be shown again later.
G_MODULE_EXPORT gboolean on_prefs_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                      gpointer user);
G_MODULE_EXPORT void     on_prefs_prompts_reset_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_prefs_background_choose_clicked(GtkButton* button, gpointer user);

// Engine link.
G_MODULE_EXPORT void on_connect_activate(GtkMenuItem* item, gpointer user);

// Egg editor.
G_MODULE_EXPORT void     on_open_egg_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_egg_okay_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_egg_apply_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_egg_cancel_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_egg_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                    gpointer user);
G_MODULE_EXPORT void     on_egg_browse_usecode_clicked(GtkButton* button, gpointer user);
// When a toggle is part of a radio group, one click by the user gives two toggled signals: one
// from the button that goes off and one from the button that comes on. Code that should run once
// per choice has to check the button's state.
G_MODULE_EXPORT void     on_teleport_coord_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void     on_teleport_loc_clicked(GtkButton* button, gpointer user);
// Three names that are easy to mix up: on_teleport_loc_clicked, on_teleport_loc_click and
// on_teleport_loc_locate. They are separate exports with equal signatures, so dropping two letters
// in the builder file still finds a function, but a different one.
G_MODULE_EXPORT void     on_teleport_loc_click(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_teleport_loc_locate(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_teleport_show_egg(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_intermap_set_pos(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_intermap_set_ingame(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_intermap_locate(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_intermap_show_egg(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_juke_song_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_egg_sfx_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_speech_play_clicked(GtkButton* button, gpointer user);
// The stop handlers mirror the three play handlers above, one for each of juke_song, egg_sfx and
// speech. A further kind of sound needs a play and a stop export, plus a signal element in the
// builder file for each.
G_MODULE_EXPORT void     on_juke_song_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_egg_sfx_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_speech_stop_clicked(GtkButton* button, gpointer user);

// Object, container and barge editors.
G_MODULE_EXPORT void     on_obj_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_obj_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_obj_cancel_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_obj_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                    gpointer user);
G_MODULE_EXPORT void     on_obj_rotate_clicked(GtkButton* button, gpointer user);
// There is no event parameter, although the result is gboolean. This fits signals that pass only
// the widget and user data, such as value-changed, for which GTK ignores the result. Bound to an
// event signal, the function would receive the event in user.
G_MODULE_EXPORT gboolean on_obj_pos_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void     on_cont_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_cont_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_cont_cancel_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_cont_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                     gpointer user);
G_MODULE_EXPORT void     on_cont_rotate_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_cont_show_gump_clicked(GtkButton* button, gpointer user);
// Shaped like on_obj_pos_changed: a gboolean result but no event between widget and user. The same
// limit applies to the signals it can be bound to.
G_MODULE_EXPORT gboolean on_cont_pos_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void     on_open_barge_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_barge_okay_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_barge_apply_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_barge_cancel_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_barge_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                      gpointer user);

// Game information.
G_MODULE_EXPORT void on_set_game_information_activate(GtkMenuItem* item, gpointer user);
// Filling or resetting the combo from code emits changed just as a choice by the user does, so
// this can run while the rest of the window is still being loaded.
G_MODULE_EXPORT void on_gameinfo_charset_changed(GtkComboBox* combo, gpointer user);

// Locator.
G_MODULE_EXPORT void     on_locator1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_loc_close_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_loc_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                    gpointer user);
// For a drawing area, this comes when the widget is given a new position or size, with
// event->width and event->height holding the new size. Anything scaled to the area has to be
// worked out again from them, not kept from an earlier size.
G_MODULE_EXPORT gboolean on_loc_draw_configure_event(GtkWidget* widget, GdkEventConfigure* event,
                                                     gpointer user);
// A drawing area gets mouse buttons only if its event mask asks for them, so the builder file or
// the code must enable button presses. A double click also arrives here: after the two ordinary
// presses comes a further event of type GDK_2BUTTON_PRESS, which event->type tells apart.
G_MODULE_EXPORT gboolean on_loc_draw_button_press_event(GtkWidget* widget, GdkEventButton* event,
                                                        gpointer user);
// GDK grabs the pointer between press and release, so the release reaches the widget that took the
// press even when the mouse has left it. The coordinates can then be negative or beyond the
// widget's size and need clamping before use as a position.
G_MODULE_EXPORT gboolean on_loc_draw_button_release_event(GtkWidget* widget, GdkEventButton* event,
                                                          gpointer user);
// Motion can be reported with no button held, depending on the event mask. Whether this is a drag
// has to be taken from event->state or from what the press handler recorded. The coordinates are
// doubles and, during a drag, may lie outside the area.
G_MODULE_EXPORT gboolean on_loc_draw_motion_notify_event(GtkWidget* widget, GdkEventMotion* event,
                                                         gpointer user);

// Usecode compile window and the compile command.
G_MODULE_EXPORT void on_compile_btn_clicked(GtkButton* button, gpointer user);
// Clicks are delivered by the GTK main loop. This handler can therefore run during a compile only
// if the compile lets the main loop go on; a blocking wait would hold the click back until there
// was nothing left to halt.
G_MODULE_EXPORT void on_halt_compile_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_compile_usecode_menu_activate(GtkMenuItem* item, gpointer user);

// Game selection, new mod and new game.
G_MODULE_EXPORT void on_open_game_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_new_mod_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_new_game_activate(GtkMenuItem* item, gpointer user);
// GTK can emit cursor-changed while no row is selected, for instance when the list is emptied, and
// also when code moves the cursor. The selection has to be queried and its absence handled before
// a row is read.
G_MODULE_EXPORT void on_gameselect_gamelist_cursor_changed(GtkTreeView* view, gpointer user);
// A button does not know whether the list has a selected row, so this can be clicked with none
// unless the button was greyed.
G_MODULE_EXPORT void on_gameselect_ok_clicked(GtkButton* button, gpointer user);

// Usecode browser.
G_MODULE_EXPORT void     on_usecodes_ok_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_usecodes_cancel_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_usecodes_dialog_delete_event(GtkWidget* dialog, GdkEvent* event,
                                                         gpointer user);
// A double click or Return on a row emits this, as a shortcut beside the OK button. The path
// belongs to the caller and lasts only for the call, so it must be copied if it is kept.
G_MODULE_EXPORT void     on_usecodes_treeview_row_activated(GtkTreeView* view, GtkTreePath* path,
                                                            GtkTreeViewColumn* column,
                                                            gpointer user);
G_MODULE_EXPORT void     on_view_uc_functions_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void     on_view_uc_classes_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void     on_view_uc_shapes_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void     on_view_uc_objects_toggled(GtkToggleButton* button, gpointer user);
// Audio dialog and map menu (mapedit/audio.cc, mapedit/maps.cc).
G_MODULE_EXPORT void on_play_audio_activate(GtkMenuItem* item, gpointer user);
// With no active row the combo reports -1, so the audio type must be checked before it selects a
// range or a list.
G_MODULE_EXPORT void on_audio_type_combo_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_play_audio_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_play_audio_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_main_map_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_newmap_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void on_newmap_ok_clicked(GtkButton* button, gpointer user);


// Combo editor.
G_MODULE_EXPORT void     on_new_combo1_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_combo_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_combo_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_combo_ok_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_combo_cancel_clicked(GtkButton* button, gpointer user);
// The entry emits changed for each edit, so the text seen here may be empty or half typed. A rule
// such as a non-empty name belongs where the name is finally taken, because enforcing it here
// would fight the typing.
G_MODULE_EXPORT void     on_combo_name_changed(GtkEntry* entry, gpointer user);
// The x, y and z spin buttons each have their own handler. When code loads a location into them,
// the signal comes after each single set: going from 3, 4, 0 to 5, 6, 1, the first call sees 5, 4,
// 0. Reading all three at that moment would take a mixed location.
G_MODULE_EXPORT void     on_combo_locx_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void     on_combo_locy_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void     on_combo_locz_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void     on_combo_order_changed(GtkSpinButton* spin, gpointer user);
// The coordinates in event are relative to the window that received the click, so they must be
// translated by the drawing's own offset before they are compared with objects. event->button
// distinguishes the mouse buttons.
G_MODULE_EXPORT gboolean on_combo_draw_button_press_event(GtkWidget* area, GdkEventButton* event,
                                                          gpointer user);
// Shape-information window (mapedit/shapeedit.cc).
G_MODULE_EXPORT void     on_shinfo_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_shinfo_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_shinfo_cancel_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_shape_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                      gpointer user);
G_MODULE_EXPORT void     on_shinfo_frame_changed(GtkSpinButton* spin, gpointer user);
// Taking a plain GtkWidget lets one function serve entries, spin buttons, combos and toggles. It
// fits signals that pass nothing between the widget and user; a signal with an extra argument
// would shift it into user.
G_MODULE_EXPORT void     on_shinfo_generic_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_gumpobj_class_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_shinfo_sfx_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_sfx_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_hitsfx_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_monster_sfx_play_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_explosion_sfx_play_clicked(GtkButton* button, gpointer user);
// The five stop handlers follow the same order as the five play handlers above, so each sound
// field on the pages has a matching pair.
G_MODULE_EXPORT void on_shinfo_sfx_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_sfx_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_hitsfx_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_monster_sfx_stop_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_explosion_sfx_stop_clicked(GtkButton* button, gpointer user);
// The page switches: each reads its toggle or combo and shows or greys
// the widgets of its page (the list pages' and combat pages' too).
G_MODULE_EXPORT void on_shinfo_weapon_check_toggled(GtkWidget* widget, gpointer user);
// A page that depends on its switch cannot rely on the signal alone when a shape is loaded.
// Setting a check box to the state it already has emits nothing, so widgets left from the previous
// shape would stay as they were unless the handler is also called directly.
G_MODULE_EXPORT void on_shinfo_ammo_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_armor_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_monster_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_container_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_mountaintop_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_explosion_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_npcflags_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_npcpaperdoll_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_fieldinfo_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_bargetype_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_sound_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_body_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_effhps_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_brightness_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_warmth_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_cntrules_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameflags_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_check_toggled(GtkWidget* widget, gpointer user);
// Distinct from on_shinfo_bargetype_check_toggled, just as field below is distinct from fieldinfo
// above. The signatures are equal, so only the exact name in the builder file keeps each check box
// tied to its own page part.
G_MODULE_EXPORT void on_shinfo_barge_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_field_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_sfx_clock_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_sfx_frame_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_ammo_special_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_single_sfx_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_explosion_sfx_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_frtype_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_rectype_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_sfxsynch_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_effhps_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_effhps_qual_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_qual_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_qual_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameflags_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameflags_qual_type_toggled(GtkWidget* widget, gpointer user);
// Brightness and warmth have a frame type switch but no quality one, unlike effhps, frameusecode,
// framenames and frameflags, which have both. Code that treats the list pages alike has to allow
// for the missing switch.
G_MODULE_EXPORT void on_shinfo_brightness_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_warmth_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_effhps_hp_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_cntrules_shape_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_frame_type_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_ammo_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_sprite_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_ammo_sprite_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_freezefirst_changed(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_pow7_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_ammo_pow7_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_usecode_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_ammo_usecode_check_toggled(GtkWidget* widget, gpointer user);
G_MODULE_EXPORT void on_shinfo_animation_type_changed(GtkWidget* widget, gpointer user);
// Shape-information list pages (mapedit/shapeedit_lists.cc).
G_MODULE_EXPORT void on_shinfo_shape_class_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_shinfo_ready_spot_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_shinfo_effhps_update_clicked(GtkButton* button, gpointer user);
// Each of the eight list pages has an update and a remove handler. Remove needs a selected row,
// and an empty list or a cleared selection offers none, so that case has to end without touching
// the list.
G_MODULE_EXPORT void on_shinfo_effhps_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_brightness_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_brightness_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_warmth_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_warmth_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_cntrules_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_cntrules_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameflags_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameflags_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_update_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_frameusecode_browse_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_spot_changed(GtkComboBox* combo, gpointer user);
// The three framenames combos can each emit changed while the others are still unset, for instance
// when a row is loaded into the controls one by one. Each handler must therefore cope with -1 in
// the other two.
G_MODULE_EXPORT void on_shinfo_framenames_name_type_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_comp_type_changed(GtkComboBox* combo, gpointer user);
G_MODULE_EXPORT void on_shinfo_framenames_comp_msg_type_changed(GtkComboBox* combo, gpointer user);

// Edit tiled and new shape (shape browser).
G_MODULE_EXPORT void on_export_tiles_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_new_shape_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_new_shape_font_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void on_new_shape_flat_toggled(GtkToggleButton* button, gpointer user);
G_MODULE_EXPORT void on_new_shape_num_changed(GtkSpinButton* spin, gpointer user);
G_MODULE_EXPORT void on_new_shape_font_color_changed(GtkSpinButton* spin, gpointer user);

// NPC browser: its drawing area's key presses (connected in code), every
// key left to the other handlers.
G_MODULE_EXPORT gboolean on_npc_draw_key_press(GtkWidget* area, GdkEventKey* event,
                                               gpointer user);

// Groups panel and group windows (mapedit/groupspanel.cc, mapedit/groupwindow.cc).
G_MODULE_EXPORT void     on_groups_add_clicked(GtkButton* button, gpointer user);
// This runs before the entry handles the key. Returning true swallows the key, so true belongs
// only to keys acted on here; returning it for the rest would make typing a name impossible.
G_MODULE_EXPORT gboolean on_groups_new_name_key_press(GtkWidget* entry, GdkEventKey* event,
                                                      gpointer user);
G_MODULE_EXPORT void     on_groups_duplicate_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_groups_del_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_groups_export_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_groups_import_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_open_builtin_group_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_duplicate_builtin_group_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_group_list_cursor_changed(GtkTreeView* view, gpointer user);
// The cursor handler above answers to moving through the list, this one to a double click or
// Return. A double click that moves the cursor emits both, the cursor change first.
G_MODULE_EXPORT void     on_group_list_row_activated(GtkTreeView* view, GtkTreePath* path,
                                                     GtkTreeViewColumn* column, gpointer user);
// Several group windows can be open at once, each a Group_window with its own builder, so the one
// to act on has to be found from the button or from user and not from a single global window.
G_MODULE_EXPORT void     on_group_up_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_group_down_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_group_shape_remove_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_group_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_group_okay_clicked(GtkButton* button, gpointer user);
// Group_window::restore() undoes back to the last Apply, not always to the opening. With members
// 5, 9 moved to 9, 5 and applied, then 5 removed, Cancel brings back 9, 5. Its result says whether
// the name changed, so that whatever lists the name can be refreshed.
G_MODULE_EXPORT void     on_group_cancel_clicked(GtkButton* button, gpointer user);
// NPC editor (mapedit/npcedit.cc) and its presets (mapedit/npcpresets.cc).
G_MODULE_EXPORT void     on_open_npc_activate(GtkMenuItem* item, gpointer user);
G_MODULE_EXPORT void     on_npc_okay_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_apply_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_cancel_btn_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_npc_window_delete_event(GtkWidget* window, GdkEvent* event,
                                                    gpointer user);
G_MODULE_EXPORT void     on_npc_show_gump_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_locate_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_usecode_browse_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_set_sched(GtkWidget* button, gpointer user);
G_MODULE_EXPORT void     on_sched_loc_clicked(GtkButton* button, gpointer user);
// The sched_loc names repeat the teleport_loc pattern, with clicked, click and locate as three
// separate functions that differ only in the ending.
G_MODULE_EXPORT void     on_sched_loc_click(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_sched_loc_locate(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_new_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_clone_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_rename_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_delete_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_export_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_preset_import_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_npc_presets_list_row_activated(GtkTreeView* view, GtkTreePath* path,
                                                           GtkTreeViewColumn* column,
                                                           gpointer user);
G_MODULE_EXPORT void     on_npc_presets_list_cursor_changed(GtkTreeView* view, gpointer user);
// Monster equipment window (mapedit/equipedit.cc).
G_MODULE_EXPORT void     on_equip_recnum_changed(GtkSpinButton* spin, gpointer user);
// By the time this runs the spin button already shows the new record number. The number being left
// must be remembered elsewhere if the edits shown in the window still belong to it.
G_MODULE_EXPORT void     on_equip_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_equip_okay_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void     on_equip_cancel_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT gboolean on_equip_window_delete_event(GtkWidget* widget, GdkEvent* event,
                                                      gpointer user);
G_MODULE_EXPORT void     on_equip_new_clicked(GtkButton* button, gpointer user);

// Shape presets in the shape-information window (mapedit/shapepresets.cc).
G_MODULE_EXPORT void on_preset_new_clicked(GtkButton* button, gpointer user);
// Functions with C linkage share one flat set of names and cannot be overloaded, so the npc_ part
// alone separates the NPC preset handlers from these. Leaving it out of a signal element would
// bind the NPC button to the shape presets.
G_MODULE_EXPORT void on_preset_apply_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_preset_apply_from_shape_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_presets_list_row_activated(GtkTreeView* view, GtkTreePath* path,
                                                   GtkTreeViewColumn* column, gpointer user);
G_MODULE_EXPORT void on_presets_list_cursor_changed(GtkTreeView* view, gpointer user);
G_MODULE_EXPORT void on_preset_clone_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_preset_rename_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_preset_delete_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_preset_export_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_preset_import_clicked(GtkButton* button, gpointer user);

// Combat pages of the shape-information window (mapedit/shapeedit_combat.cc).
G_MODULE_EXPORT void on_open_equip_button_clicked(GtkButton* button, gpointer user);
// The weapon page has two browse exports, uc and usecode, while the ammo page has one. They are
// separate symbols, so each name the builder file uses needs its own definition.
G_MODULE_EXPORT void on_shinfo_weapon_uc_browse_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_weapon_usecode_browse_clicked(GtkButton* button, gpointer user);
G_MODULE_EXPORT void on_shinfo_ammo_usecode_browse_clicked(GtkButton* button, gpointer user);
}

// Connected in code.
void     on_zoom_up_clicked(GtkButton* button, gpointer user);
// Without extern "C" and G_MODULE_EXPORT these have C++ names that GtkBuilder cannot find by the
// plain text, so they can be connected only by address. G_CALLBACK casts the type away, which
// means the compiler does not check that the parameters fit the signal.
void     on_zoom_down_clicked(GtkButton* button, gpointer user);
void     on_zoom_bilinear_toggled(GtkToggleButton* button, gpointer user);
// True ends the handling of the key, false passes it on to the widget's own bindings, so keys that
// do not zoom must return false.
gboolean on_zoom_key_press(GtkWidget* widget, GdkEventKey* event, gpointer user);
void     on_gameinfo_apply_clicked(GtkButton* button, gpointer user);
// The cairo context belongs to GTK, is valid only during the call and has its origin at the
// widget's top left corner, so it must not be destroyed or kept. Returning true stops further
// drawing handlers.
gboolean draw_background_swatch(GtkWidget* widget, cairo_t* cr, gpointer user);
// If code sets this button to show the real state of the connection, toggled comes back here as
// though the user had clicked. Such an update has to block the handler or be recognised, or it
// would start another attempt.
void     on_connect_button_toggled(GtkToggleButton* button, gpointer user);
void     on_play_button_toggled(GtkToggleButton* button, gpointer user);
gboolean on_combo_win_delete_event(GtkWidget* window, GdkEvent* event, gpointer user);
// Connected in code for each group window, so the builder file must not bind it as well. If the
// close box is to leave destruction to the owning Group_window, whose destructor destroys the
// window, this has to return true.
gboolean on_group_window_delete_event(GtkWidget* window, GdkEvent* event, gpointer user);
void     on_npc_face_changed(GtkSpinButton* spin, gpointer user);

#endif
