// The main window's menu commands and tool controls: saving, new shape
// files, the engine's map commands and display toggles, the unused-shapes
// listing, reloading the CSS file, and the palette-cycling timer.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "conf/Configuration.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/externaledit.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/responder.h"
#include "mapedit/shapedraw.h"
#include "mapedit/studio.h"
#include "shapes/gumpinf.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"

namespace {
	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}

	struct Cycle_range {
		int first;
		int count;
	};
	// Together the ranges cover entries 224 to 254 without a gap or overlap, the same span
	// palette_cycle_tick() hands to the drawers. A change here has to be matched there.
	constexpr Cycle_range cycle_ranges[] = {{252, 3}, {248, 4}, {244, 4},
	                                        {240, 4}, {232, 8}, {224, 8}};

	// Every colour of the range takes its next one's triple; the first's
	// moves to the last place.
	void rotate_range(std::vector<std::uint8_t>& pal, Cycle_range r) {
		std::uint8_t* first    = pal.data() + 3 * r.first;
		// The first triple is saved because the shift overwrites it: for {252, 3}, colours A B C
		// become B C A. Copying forward over itself works since the target lies before the source.
		std::uint8_t  saved[3] = {first[0], first[1], first[2]};
		std::copy(first + 3, first + 3 * r.count, first);
		std::copy(saved, saved + 3, first + 3 * (r.count - 1));
	}

	// Bounding-box colours and egg areas by combo index.
	constexpr int bbox_values[] = {-1, 15, 0, 22, 38, 5, 64, 80, 94};
	// The position is the combo box entry and the number is what the engine gets, and the two
	// differ: entry 1 sends -1, entry 9 sends 8 and entry 10 sends 10. Reordering the combo box
	// means reordering this table.
	constexpr int egg_values[]  = {0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, -2};

	template <std::size_t N> int table_value(const int (&table)[N], int index, int otherwise) {
		// GTK reports -1 when no entry is active, so the index is checked before it is used.
		return index >= 0 && index < static_cast<int>(N) ? table[index] : otherwise;
	}

	void send_i16(Server_message_type type, int value) {
		// Negative values go out in two's complement, low byte first: -2 becomes fe ff. send_u16()
		// shares this code because the bytes are the same for both readings.
		const std::uint8_t buf[2] = {static_cast<std::uint8_t>(value & 0xff),
		                             static_cast<std::uint8_t>((value >> 8) & 0xff)};
		studio().send_to_server(type, buf, 2);
	}

	void send_u8(Server_message_type type, int value) {
		const std::uint8_t b = static_cast<std::uint8_t>(value);
		studio().send_to_server(type, &b, 1);
	}

	// A radio item sends its mode only when it becomes the active one.
	void edit_mode_item(GtkMenuItem* item, int mode) {
		if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) {
			studio().send_u16(Server_message_type::set_edit_mode, mode);
		}
	}

	// A browser's drawer works only while its panel sits in a window; other
	// drawers always do.
	bool browser_panel_placed(Shape_draw* d) {
		auto* b = dynamic_cast<Object_browser*>(d);
		if (!b) {
			return true;
		}
		GtkWidget* panel = b->get_widget();
		// The topmost widget of an unplaced panel is not a toplevel window, which is what this
		// tests.
		return panel && gtk_widget_is_toplevel(gtk_widget_get_toplevel(panel));
	}

	Shapes_vga_file* main_shapes(Shape_file_info* info) {
		// Null stands both for no file and for a file of another kind, so callers need one test
		// only.
		return info ? dynamic_cast<Shapes_vga_file*>(info->get_vga_file()) : nullptr;
	}
} // namespace

void ZorelStudio::send_u16(Server_message_type type, int value) {
	send_i16(type, value);
}

// --- Saving ---------------------------------------------------------------------

bool ZorelStudio::save_all() {
	// Each save below stands to the left of its &&, so it runs even after an earlier failure; ok
	// only gathers the results. Turned round, one failed file would keep the others from being
	// saved.
	bool ok = save_groups();
	// A preset file that could not be written stays modified, and the
	// close prompt must not take it for saved.
	ok = save_shape_presets() && ok;
	ok = save_npc_presets() && ok;
	if (files) {
		// Comes before the flush, so that anything it changes in the open files is written by this
		// same save.
		check_editing_files();
		try {
			files->flush_all();
		} catch (const zorel_exception& e) {
			alert_failure(e);
		}
		// A file whose write failed stays modified (its message was shown).
		ok = !files->is_modified() && ok;
	}
	// The shape information and the map are saved even when a file above
	// failed: they do not depend on it.
	ok = write_shape_info(false) && ok;
	// Asked after the files are done, so what is left is mainly changed NPCs or a map the engine
	// reports as modified. The map is written by the engine on request, and the returned value
	// speaks only for the editor's own files.
	if (need_to_save()) {
		npcs_modified = false;
		send_to_server(Server_message_type::write_map);
	}
	return ok;
}

bool ZorelStudio::write_shape_info(bool force) {
	bool ok = true;
	// With force set, everything is written whatever the flags say; otherwise only what is
	// flagged. shape_data_modified then decides between the full shape data and the gump
	// information alone.
	if ((force || shape_info_modified) && shapes_file) {
		Shapes_vga_file* shapes = main_shapes(shapes_file);
		try {
			if (force || shape_data_modified) {
				if (shapes && file_exists(get_system_path("<PATCH>/tfa.dat"))) {
					shapes->read_info(get_game_type(), true);
				}
				if (shapes) {
					shapes->write_info(get_game_type());
				}
			} else {
				write_gump_info_file();
			}
			// Sent only after the write has finished; an exception above skips it, so the engine
			// is not told to reload files that were left half written.
			if (server_connected()) {
				send_to_server(Server_message_type::reload_shape_info);
			}
		} catch (const zorel_exception& e) {
			alert_failure(e);
			ok = false;
		}
	}
	// Settled before the text messages are tried, so their failure does not leave the shape flags
	// set. When the shape write itself failed, both flags stay and the next save tries again.
	if (ok) {
		shape_info_modified = false;
		shape_data_modified = false;
	}
	if (force || texts_modified) {
		try {
			write_textmsg_file();
			texts_modified = false;
		} catch (const zorel_exception& e) {
			alert_failure(e);
			// A forced write can fail while the flag is clear; setting it makes need_to_save()
			// report the texts as unsaved.
			texts_modified = true;
			ok             = false;
		}
	}
	return ok;
}

void ZorelStudio::new_shape_file(bool archive) {
	Question q;
	q.kind           = Question_kind::save_file;
	q.text           = archive ? "Write new .vga file" : "Write new .shp file";
	q.filter_name    = archive ? "VGA files" : "Shape files";
	q.filter_pattern = archive ? "*.vga" : "*.shp";
	q.start_folder   = get_system_path("<PATCH>");
	q.parent         = GTK_WINDOW(app);
	const Answer a   = ask_user(q);
	// Choice 0 is the accepting button. Any other answer, or no path, leaves the disk untouched.
	if (a.choice != 0 || a.path.empty()) {
		return;
	}
	try {
		if (archive) {
			// An archive starts with no shapes at all.
			write_shape_file(a.path.c_str(), nullptr, 0, false);
		} else {
			// A single shape file gets one frame of 8 by 8 pixels, all 64 of them colour 1. The
			// array passed on holds a pointer to the local shape, which therefore has to live
			// until the write returns.
			std::uint8_t pixels[8 * 8];
			std::fill(pixels, pixels + sizeof pixels, 1);
			Shape  shape(std::make_unique<Shape_frame>(pixels, 8, 8, 7, 7, true));
			Shape* shapes[] = {&shape};
			write_shape_file(a.path.c_str(), shapes, 1, true);
		}
	} catch (const zorel_exception& e) {
		alert_failure(e);
	}
	// Reached after a failed write as well, so the list shows what is really on disk.
	setup_file_list();
}

void ZorelStudio::fix_old_shape_info() {
	Shapes_vga_file* shapes = main_shapes(shapes_file);
	if (!shapes) {
		return;
	}
	const char* message =
	        "Older versions of Zorel Studio lost information when saving the following files:\n"
	        "\t\t\"AMMO.DAT\", \"MONSTERS.DAT\", \"WEAPONS.DAT\"\n"
	        "If you click \"yes\", Zorel Studio will reload the STATIC version of the above\n"
	        "data files to recover the lost data. This will overwrite any modifications you\n"
	        "may have done to the data of the shapes in the aforementioned files. For example,\n"
	        "the Death Scythe's weapon information would be reloaded from the static file,\n"
	        "but if you had added weapon information to a moongate, it would remain intact.\n"
	        "\n"
	        "\t\tAre you sure you want to proceed?";
	// prompt() returns the position of the button, so 0 is "Yes" and everything else leaves the
	// data alone.
	if (prompt(message, "Yes", "No") != 0) {
		return;
	}
	try {
		shapes->fix_old_shape_info(get_game_type());
	} catch (const zorel_exception& e) {
		alert_failure(e);
		return;
	}
	// Both flags are needed: need_to_save() looks only at the first, and the second makes
	// write_shape_info() write the full data. They are set before the next question, so answering
	// "No" there leaves the recovered data waiting for a later save.
	shape_info_modified = true;
	shape_data_modified = true;
	if (prompt("The data has been reloaded. You should save shape information now.\n\n\t\tDo "
	           "you wish to save the shape information now?",
	           "Yes", "No") == 0) {
		// Forcing also rewrites the text message file, changed or not.
		write_shape_info(true);
	}
}

void ZorelStudio::reload_css() {
	Gerror_slot error;
	// The provider already in use is loaded again, so widgets take up the new styles without being
	// attached anew. GTK clears it first, which is why a failure does not leave the old styles in
	// place.
	if (!gtk_css_provider_load_from_path(css_provider.get(), css_path.c_str(), error.out())) {
		std::cerr << "Couldn't reload the CSS file: " << error.message() << std::endl;
		prompt("Failed to reload the CSS file.\nZorelStudio proceeds without it. You can fix it "
		       "and Reload it.",
		       "OK");
	}
}

// --- Unused shapes ------------------------------------------------------------

void ZorelStudio::find_unused_shapes() {
	if (prompt("Finding unused shapes may take several minutes\nProceed?", "Yes", "No") == 0) {
		// Only the request goes out here; the resulting bitmap is shown by show_unused_shapes().
		send_to_server(Server_message_type::unused_shapes);
	}
}

void ZorelStudio::show_unused_shapes(const std::uint8_t* bitmap, int length) {
	GtkWidget* view = get_widget("msg_text");
	GtkWidget* win  = get_widget("msg_win");
	if (!view || !win) {
		return;
	}
	GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
	// Emptied before the window appears, so an earlier listing is not seen while the new one is
	// built.
	gtk_text_buffer_set_text(buffer, "", 0);
	gtk_widget_show(win);
	std::string text = "The following shapes were not found.\n"
	                   "Note that some may be created by usecode (script)\n\n";
	// The listing starts at shape 150, whose bit lies in byte 18, so 19 bytes is the least that
	// can say anything. A shorter bitmap gives the heading alone.
	if (length >= 19) {
		Vga_file*  vga     = shapes_file ? shapes_file->get_vga_file() : nullptr;
		const int  nshapes = vga ? vga->get_num_shapes() : 0;
		const int  nnames  = get_num_item_names();
		const long last    = 8L * length;
		for (long i = 150; i < last; ++i) {
			// A set bit means the shape was found. Bits count from the lowest: shape 1003 is bit 3
			// of byte 125.
			if (bitmap[i / 8] & (1 << (i % 8))) {
				continue;
			}
			// Also guards the pointer: without a shape file nshapes is 0, so vga is not touched.
			if (i < nshapes) {
				// Flat terrain tiles are never placed as objects.
				Shape_frame* frame = vga->get_shape(static_cast<int>(i), 0);
				if (frame && !frame->is_rle()) {
					continue;
				}
			}
			const char* name = i < nnames ? get_item_name(static_cast<unsigned>(i)) : nullptr;
			char        line[256];
			std::snprintf(line, sizeof line, "  Shape %4d:    %s\n", static_cast<int>(i),
			              name ? name : "");
			text += line;
		}
	}
	gtk_text_buffer_set_text(buffer, text.c_str(), -1);
}

// --- Terrain editing ----------------------------------------------------------

void ZorelStudio::terrain_editing_toggled(bool on) {
	send_u16(Server_message_type::terrain_editing_mode, on ? 1 : 0);
	if (on) {
		// The lift control stays locked for as long as terrain editing is on; switching it off
		// sets the spin to 255, the top of its range.
		set_sensitive("hide_lift_spin", false);
		std::string warn;
		config_file->value("config/zstudio/prompt/terrain_warning", warn, "yes");
		// The stored answer is tested first, so "no" suppresses the prompt. Only the first button
		// stores it, and terrain editing is on whichever button is pressed.
		if (warn != "no" &&
		    prompt("Changing chunks in one place applies these changes to all other instances "
		           "of this chunk as well.",
		           "Ok, never warn again", "Ok") == 0) {
			config_file->set("config/zstudio/prompt/terrain_warning", "no", true);
		}
		// Making the item active runs its handler, which sends edit mode 1 to the engine; "move1"
		// below sends mode 0 in the same way. An item that is already active sends nothing.
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(get_widget("paint1")), TRUE);
	} else {
		if (browser) {
			browser->terrain_edit_off();
		}
		set_spin("hide_lift_spin", 255, true);
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(get_widget("move1")), TRUE);
	}
}

// --- Palette cycling ------------------------------------------------------------

gboolean ZorelStudio::palette_cycle_tick(gpointer user) {
	auto* s = static_cast<ZorelStudio*>(user);
	// 256 colours of three bytes make 768; a shorter palette would be indexed past its end. The
	// shared palette is turned once per tick, before the drawers are visited, so the speed does
	// not depend on how many there are.
	if (s->palette_cycling && s->palette.size() >= 768) {
		for (const Cycle_range& r : cycle_ranges) {
			rotate_range(s->palette, r);
		}
	}
	if (!s->palette_cycling && !s->animating_shapes) {
		// The timer is kept even with both effects off, so switching one on takes effect at the
		// next tick without starting it again.
		return G_SOURCE_CONTINUE;
	}
	for (Shape_draw* d = Shape_draw::first_drawer(); d; d = d->next_drawer()) {
		if (!browser_panel_placed(d)) {
			continue;
		}
		if (s->palette_cycling && s->palette.size() >= 768) {
			d->set_palette(s->palette.data(), 224, 31);
		}
		if (s->animating_shapes) {
			d->anim_tick();
		}
	}
	return G_SOURCE_CONTINUE;
}

// --- Handlers -----------------------------------------------------------------

extern "C" {
G_MODULE_EXPORT void on_save_all1_activate(GtkMenuItem*, gpointer) {
	studio().save_all();
}
G_MODULE_EXPORT void on_new_shapes_file_activate(GtkMenuItem*, gpointer) {
	studio().new_shape_file(true);
}
G_MODULE_EXPORT void on_new_shape_file_activate(GtkMenuItem*, gpointer) {
	studio().new_shape_file(false);
}
G_MODULE_EXPORT void on_save_shape_info1_activate(GtkMenuItem*, gpointer) {
	// Without force, choosing this when nothing is flagged writes no file.
	studio().write_shape_info(false);
}
G_MODULE_EXPORT void on_fix_old_shape_info_activate(GtkMenuItem*, gpointer) {
	studio().fix_old_shape_info();
}
G_MODULE_EXPORT void on_save_groups1_activate(GtkMenuItem*, gpointer) {
	studio().save_groups();
}
G_MODULE_EXPORT void on_save_presets1_activate(GtkMenuItem*, gpointer) {
	// The two results are not combined, so a failure with the shape presets does not hold back the
	// NPC presets.
	studio().save_shape_presets();
	studio().save_npc_presets();
}
G_MODULE_EXPORT void on_reload_css_activate(GtkMenuItem*, gpointer) {
	studio().reload_css();
}
G_MODULE_EXPORT void on_save_map_menu_activate(GtkMenuItem*, gpointer) {
	// As in save_all(), changed NPCs count as handed over once the engine is asked to write its
	// map.
	studio().npcs_modified = false;
	studio().send_to_server(Server_message_type::write_map);
}
G_MODULE_EXPORT void on_read_map_menu_activate(GtkMenuItem*, gpointer) {
	studio().send_to_server(Server_message_type::read_map);
}
G_MODULE_EXPORT void on_write_minimap_menu_activate(GtkMenuItem*, gpointer) {
	studio().send_to_server(Server_message_type::write_minimap);
}
G_MODULE_EXPORT void on_reload_usecode_menu_activate(GtkMenuItem*, gpointer) {
	studio().send_to_server(Server_message_type::reload_usecode);
}
G_MODULE_EXPORT void on_cut1_activate(GtkMenuItem*, gpointer) {
	// Cut and copy share one message type, and the byte tells them apart: 0 cuts, 1 copies.
	send_u8(Server_message_type::cut, 0);
}
G_MODULE_EXPORT void on_copy1_activate(GtkMenuItem*, gpointer) {
	send_u8(Server_message_type::cut, 1);
}
G_MODULE_EXPORT void on_paste1_activate(GtkMenuItem*, gpointer) {
	studio().send_to_server(Server_message_type::paste);
}
G_MODULE_EXPORT void on_properties1_activate(GtkMenuItem*, gpointer) {
	// The byte selects the editor: 0 for the properties command, 1 for the basic one.
	send_u8(Server_message_type::edit_selected, 0);
}
G_MODULE_EXPORT void on_basic_properties1_activate(GtkMenuItem*, gpointer) {
	send_u8(Server_message_type::edit_selected, 1);
}
G_MODULE_EXPORT void on_move1_activate(GtkMenuItem* item, gpointer) {
	// The six radio items send modes 0 to 5, numbers the engine has to agree on, so they do not
	// follow the order of the menu if that changes.
	edit_mode_item(item, 0);
}
G_MODULE_EXPORT void on_paint1_activate(GtkMenuItem* item, gpointer) {
	edit_mode_item(item, 1);
}
G_MODULE_EXPORT void on_paint_with_chunks1_activate(GtkMenuItem* item, gpointer) {
	edit_mode_item(item, 2);
}
G_MODULE_EXPORT void on_pick_for_combo1_activate(GtkMenuItem* item, gpointer) {
	edit_mode_item(item, 3);
}
G_MODULE_EXPORT void on_select_chunks1_activate(GtkMenuItem* item, gpointer) {
	edit_mode_item(item, 4);
}
G_MODULE_EXPORT void on_pick_for_edit1_activate(GtkMenuItem* item, gpointer) {
	edit_mode_item(item, 5);
}
G_MODULE_EXPORT void on_tile_grid_button_toggled(GtkToggleButton* button, gpointer) {
	// A toggle button signals in both directions, so the state is sent each time, unlike the radio
	// items.
	studio().send_u16(Server_message_type::tile_grid, gtk_toggle_button_get_active(button) ? 1 : 0);
}
G_MODULE_EXPORT void on_bbox_color_combo_changed(GtkComboBox* combo, gpointer) {
	// With nothing picked, -1 goes out, the same as for the first entry.
	send_i16(Server_message_type::bbox_color,
	         table_value(bbox_values, gtk_combo_box_get_active(combo), -1));
}
G_MODULE_EXPORT void on_egg_area_combo_changed(GtkComboBox* combo, gpointer) {
	// The fallback 0 likewise equals the first entry's value.
	send_i16(Server_message_type::egg_area,
	         table_value(egg_values, gtk_combo_box_get_active(combo), 0));
}
G_MODULE_EXPORT void on_edit_lift_spin_changed(GtkSpinButton* spin, gpointer) {
	studio().send_u16(Server_message_type::edit_lift, gtk_spin_button_get_value_as_int(spin));
}
G_MODULE_EXPORT void on_hide_lift_spin_changed(GtkSpinButton* spin, gpointer) {
	// on_main_window_configure_event() blocks this handler by its address and null user data while
	// it sets the range again. Connected with other data, it would escape the block and each
	// resize could send a message.
	studio().send_u16(Server_message_type::hide_lift, gtk_spin_button_get_value_as_int(spin));
}
G_MODULE_EXPORT void on_unused_shapes1_activate(GtkMenuItem*, gpointer) {
	studio().find_unused_shapes();
}
G_MODULE_EXPORT void on_edit_terrain_button_toggled(GtkToggleButton* button, gpointer) {
	studio().terrain_editing_toggled(gtk_toggle_button_get_active(button));
}
}
