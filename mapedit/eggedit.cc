/*
 * Edits one egg in a GTK window and exchanges it with the game engine. An egg message is decoded
 * by fill into the common fields and the notebook page of its kind; save collects them again and
 * sends them back under the egg's handle, where 0 means a new egg still to be placed. Positions
 * are asked for by message and arrive later in static reply callbacks, which get the editor as a
 * raw pointer, so it is deregistered on close and destruction. The exported handlers at the end
 * pass button clicks to the studio's single editor.
 */
#include "mapedit/eggedit.h"

#include <iostream>
#include <utility>
#include <vector>

#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	// Notebook pages run from 0 to 10 and egg kinds from 1 to 11, so page 0 is kind 1.
	constexpr int egg_pages = 11;

	// Little-endian fields of the small position messages.
	class Le_bytes {
	public:
		// Both writers return the object, so that a message can be written as one chain in field
		// order. The low byte goes first: i32(300) appends 2C 01 00 00.
		Le_bytes&           i32(int v) { return put(static_cast<std::uint32_t>(v), 4); }
		// Keeps the low 16 bits, so -1 goes out as FF FF.
		Le_bytes&           u16(int v) { return put(static_cast<std::uint32_t>(v), 2); }
		// Take this pointer after the last field is written, since appending may move the vector's
		// bytes.
		const std::uint8_t* data() const { return bytes.data(); }
		int                 size() const { return static_cast<int>(bytes.size()); }

	private:
		Le_bytes& put(std::uint32_t v, int n) {
			for (int i = 0; i < n; ++i) {
				bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
			}
			return *this;
		}
		std::vector<std::uint8_t> bytes;
	};

	// i counts fields, not bytes: field 3 is bytes 6 and 7, and the bytes 34 12 give 0x1234. The
	// result is 0 to 65535; callers check the length first.
	int u16_at(const std::uint8_t* p, int i) {
		return p[2 * i] | (p[2 * i + 1] << 8);
	}

	// A position reply: u16 tile x, y, lift and map; shorter ones are not
	// read.
	constexpr int position_reply_size = 8;

	// May be null, so each handler that uses it tests the result before the call.
	Egg_editor* editor() {
		ZorelStudio* s = ZorelStudio::get_instance();
		return s ? s->get_egg_editor() : nullptr;
	}
} // namespace

Egg_editor::Widgets::Widgets(const ZorelStudio& studio) {
	// Pairs each member with the name of its widget in the user interface definition. A new widget
	// needs both the member and a row here; the notebook is the one whose two names differ.
	static const std::pair<GtkWidget * Widgets::*, const char*> named[] = {
	        {&Widgets::egg_status, "egg_status"},
	        {&Widgets::egg_okay_btn, "egg_okay_btn"},
	        {&Widgets::egg_apply_btn, "egg_apply_btn"},
	        {&Widgets::egg_cancel_btn, "egg_cancel_btn"},
	        {&Widgets::notebook, "notebook1"},
	        {&Widgets::probability, "probability"},
	        {&Widgets::distance, "distance"},
	        {&Widgets::criteria, "criteria"},
	        {&Widgets::nocturnal, "nocturnal"},
	        {&Widgets::once, "once"},
	        {&Widgets::hatched, "hatched"},
	        {&Widgets::autoreset, "autoreset"},
	        {&Widgets::monst_shape, "monst_shape"},
	        {&Widgets::monst_frame, "monst_frame"},
	        {&Widgets::egg_monster_draw, "egg_monster_draw"},
	        {&Widgets::monst_schedule, "monst_schedule"},
	        {&Widgets::monst_align, "monst_align"},
	        {&Widgets::monst_count, "monst_count"},
	        {&Widgets::juke_song, "juke_song"},
	        {&Widgets::juke_cont, "juke_cont"},
	        {&Widgets::sfx_number, "sfx_number"},
	        {&Widgets::sfx_cont, "sfx_cont"},
	        {&Widgets::speech_number, "speech_number"},
	        {&Widgets::usecode_number, "usecode_number"},
	        {&Widgets::usecode_quality, "usecode_quality"},
	        {&Widgets::missile_shape, "missile_shape"},
	        {&Widgets::missile_draw, "missile_draw"},
	        {&Widgets::missile_dir, "missile_dir"},
	        {&Widgets::missile_delay, "missile_delay"},
	        {&Widgets::teleport_coord, "teleport_coord"},
	        {&Widgets::teleport_x, "teleport_x"},
	        {&Widgets::teleport_y, "teleport_y"},
	        {&Widgets::teleport_z, "teleport_z"},
	        {&Widgets::teleport_eggnum, "teleport_eggnum"},
	        {&Widgets::teleport_locate, "teleport_locate"},
	        {&Widgets::teleport_show_egg, "teleport_show_egg"},
	        {&Widgets::weather_type, "weather_type"},
	        {&Widgets::weather_length, "weather_length"},
	        {&Widgets::pathegg_num, "pathegg_num"},
	        {&Widgets::btnegg_distance, "btnegg_distance"},
	        {&Widgets::intermap_x, "intermap_x"},
	        {&Widgets::intermap_y, "intermap_y"},
	        {&Widgets::intermap_z, "intermap_z"},
	        {&Widgets::intermap_mapnum, "intermap_mapnum"},
	        {&Widgets::intermap_locate, "intermap_locate"},
	        {&Widgets::intermap_show_egg, "intermap_show_egg"}};
	studio.require_widgets(*this, named);
}

Egg_editor::Egg_editor(ZorelStudio& s) : Map_object_window(s, "egg_window", "Egg"), widgets(s) {
	// Messages shown under this id can be cleared together by reset_buttons without touching those
	// of other contexts.
	status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(widgets.egg_status), "Egg Editor");
	// Every change is tracked from the start, so that a new egg's edits
	// are not dropped without asking either.
	connect_changes();
}

Egg_editor::~Egg_editor() {
	// A registered callback holds this object's address, so a reply arriving after destruction
	// would use freed memory.
	studio.forget_reply_callback(this);
}

// Builds both shape previews once the shapes file and a palette of at least 768 values are there.
// Until then it does nothing and the next open tries again; monster_preview stands for both, as
// they are made and dropped together.
void Egg_editor::make_previews() {
	Shape_file_info* shapes = studio.get_shapes_file();
	Vga_file*        vga    = shapes ? shapes->get_vga_file() : nullptr;
	if (!vga || studio.get_palette().size() < 768 || monster_preview) {
		return;
	}
	const unsigned char* pal = studio.get_palette().data();
	ZorelStudio*         s   = &studio;
	// The lambda captures a copy of the studio pointer, not a reference to the local variable,
	// because it outlives this call.
	monster_preview          = std::make_unique<Shape_single>(
            widgets.monst_shape, nullptr, [s](int shape) { return s->is_object_shape(shape); },
            widgets.monst_frame, 0, vga, pal, widgets.egg_monster_draw, false, 1, 2);
	missile_preview = std::make_unique<Shape_single>(
	        widgets.missile_shape, nullptr, [](int shape) { return shape < 2048; }, nullptr, 0, vga,
	        pal, widgets.missile_draw, true, 2, 2);
}

// Leaves monster_preview null, which lets make_previews build the pair anew at the next open.
void Egg_editor::drop_previews() {
	monster_preview.reset();
	missile_preview.reset();
}

// Undoes both kinds of waiting, for a map pick and for the placing of a new egg. Clearing the
// whole context removes the prompt without needing status_id.
void Egg_editor::reset_buttons() {
	for (GtkWidget* w : {widgets.egg_okay_btn, widgets.egg_apply_btn, widgets.egg_cancel_btn}) {
		gtk_widget_set_sensitive(w, true);
	}
	gtk_statusbar_remove_all(GTK_STATUSBAR(widgets.egg_status), status_context);
	status_id = 0;
}

// With data it shows an egg sent by the engine, without data a new one. Either way the window
// keeps its contents if the user declines to lose unsaved changes.
void Egg_editor::open(const std::uint8_t* data, int len) {
	// True for the first call alone, whether or not it carries data; later new eggs keep the
	// teleport mode last shown.
	const bool first = !opened_before;
	opened_before    = true;
	make_previews();
	if (data) {
		// A refused or undecodable egg leaves the window as it was.
		if (!fill(data, len)) {
			return;
		}
		reset_buttons();
		// An existing egg can be saved and closed in one step, so OK is offered, unlike for a new
		// egg.
		gtk_widget_set_visible(widgets.egg_okay_btn, true);
		gtk_widget_set_visible(widgets.egg_status, false);
		gtk_widget_show(window);
		return;
	}
	// A new egg replaces what the window shows: its changes may go first,
	// and an engine egg is given back.
	if (is_visible() && !may_discard()) {
		return;
	}
	if (is_visible() && get_handle() != 0) {
		send_server_message(Server_message_type::cancel, nullptr, 0);
	}
	// A position still awaited was asked for on behalf of the egg shown before, and must not land
	// in the new one.
	studio.forget_reply_callback(this);
	{
		Filling guard(*this);
		// Handle 0 makes save ask for a map click and keeps close from sending a cancel for an egg
		// the engine does not have.
		set_handle(0);
		// Drops raw data kept from an earlier egg; otherwise save could send it for this one.
		held_kind = 0;
		// Starts the teleport page in coordinate mode, with the same fields enabled as
		// teleport_coord_toggled would enable.
		if (first) {
			set_toggle(widgets.teleport_coord, true, true);
			for (GtkWidget* w : {widgets.teleport_x, widgets.teleport_y, widgets.teleport_z}) {
				gtk_widget_set_sensitive(w, true);
			}
			gtk_widget_set_sensitive(widgets.teleport_eggnum, false);
		}
		// A new egg has no place to show yet. The locate buttons come back through
		// update_teleport_locate and take_position once there is a target.
		for (GtkWidget* w : {widgets.teleport_locate, widgets.teleport_show_egg,
		                     widgets.intermap_locate, widgets.intermap_show_egg}) {
			gtk_widget_set_sensitive(w, false);
		}
		// Just the three sound pages return to 0 here; the other pages keep the values they had.
		fill_spin_widening(widgets.juke_song, 0);
		set_toggle(widgets.juke_cont, false);
		fill_spin_widening(widgets.sfx_number, 0);
		set_toggle(widgets.sfx_cont, false);
		fill_spin_widening(widgets.speech_number, 0);
	}
	// Cleared after the fields are set, so that values put in by the code do not count as the
	// user's edits.
	modified = false;
	reset_buttons();
	// OK would close the window right after sending, and close forgets the callback that waits for
	// the egg to be inserted. A new egg therefore goes out through Apply.
	gtk_widget_set_visible(widgets.egg_okay_btn, false);
	gtk_widget_set_visible(widgets.egg_status, false);
	gtk_widget_show(window);
}

// Decodes into locals first, then asks about unsaved changes, and touches the window last. Both
// false results, undecodable data and a refusal by the user, therefore leave the egg shown intact.
bool Egg_editor::fill(const std::uint8_t* data, int len) {
	std::uint64_t handle = 0;
	int           tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, kind = 0, criteria = 0;
	int           probability = 0, distance = 0;
	bool          nocturnal = false, once = false, hatched = false, auto_reset = false;
	Egg_data      d;
	if (!read_egg_message(data, len, handle, tx, ty, tz, shape, frame, kind, criteria, probability,
	                      distance, nocturnal, once, hatched, auto_reset, d.data1, d.data2, d.data3,
	                      d.text)) {
		std::cout << "Error decoding egg" << std::endl;
		return false;
	}
	// Only a whole egg asks to replace the changes shown.
	if (is_visible() && !may_discard()) {
		return false;
	}
	Filling guard(*this);
	set_handle(handle);
	egg_tx     = tx;
	egg_ty     = ty;
	egg_tz     = tz;
	// The egg message carries no map number, so the map of the game's current position is asked
	// for and taken as the egg's. Until egg_map_reply delivers it the number is -1 and
	// intermap_show_egg stays greyed.
	egg_mapnum = -1;
	// The callback is registered when the request went out, so that no reply is awaited for a
	// message that was not sent.
	if (studio.send_to_server(Server_message_type::game_position)) {
		studio.set_reply_callback(egg_map_reply, this);
	}
	std::cout << "Editing egg at position (" << tx << ", " << ty << ", " << tz << ")" << std::endl;
	gtk_widget_set_sensitive(widgets.teleport_show_egg, true);
	gtk_widget_set_sensitive(widgets.intermap_show_egg, false);
	fill_spin_widening(widgets.probability, probability);
	fill_spin_widening(widgets.distance, distance);
	fill_combo_keeping(widgets.criteria, criteria);
	set_toggle(widgets.nocturnal, nocturnal);
	set_toggle(widgets.once, once);
	set_toggle(widgets.hatched, hatched);
	set_toggle(widgets.autoreset, auto_reset);
	show_page(kind, d);
	// Must follow show_page, the last step that changes fields.
	modified = false;
	return true;
}

// Selects the page of kind and spreads the packed data over its widgets; read_page is the reverse.
// The two switches must name the same fields for a kind, or an edit would be shown but not sent.
void Egg_editor::show_page(int kind, const Egg_data& data) {
	GtkWidget* notebook = widgets.notebook;
	if (notebook) {
		gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), kind - 1);
	}
	Egg_settings s;
	held_kind = 0;
	// Data that cannot be unpacked is kept raw with its kind, and save sends it back unchanged
	// while the same page is shown. held_kind 0 means that nothing is held.
	if (!unpack_egg_data(kind, data, s)) {
		held_kind = kind;
		held_data = data;
		// Read back instead of using kind - 1, because the notebook may show another page: GTK
		// takes -1 as the last page and ignores a number past the end.
		held_page = notebook ? gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)) : -1;
		return;
	}
	switch (kind) {
	case egg_monster:
		set_num_entry(widgets.monst_shape, s.monst_shape);
		set_num_entry(widgets.monst_frame, s.monst_frame);
		fill_combo_keeping(widgets.monst_schedule, s.monst_schedule);
		fill_combo_keeping(widgets.monst_align, s.monst_align);
		fill_spin_widening(widgets.monst_count, s.monst_count);
		break;
	case egg_jukebox:
		fill_spin_widening(widgets.juke_song, s.juke_song);
		set_toggle(widgets.juke_cont, s.juke_cont);
		break;
	case egg_soundsfx:
		fill_spin_widening(widgets.sfx_number, s.sfx_number);
		set_toggle(widgets.sfx_cont, s.sfx_cont);
		break;
	case egg_voice:
		fill_spin_widening(widgets.speech_number, s.speech_number);
		break;
	case egg_usecode:
		// The entry shows a displayable form that may differ from the name received. Both are
		// kept, so that read_page can return the original when the text was not edited.
		usecode_received = s.usecode_number;
		usecode_shown    = displayable(s.usecode_number);
		set_entry(widgets.usecode_number, usecode_shown.c_str());
		fill_spin_widening(widgets.usecode_quality, s.usecode_quality);
		break;
	case egg_missile:
		set_num_entry(widgets.missile_shape, s.missile_shape);
		fill_combo_keeping(widgets.missile_dir, s.missile_dir);
		fill_spin_widening(widgets.missile_delay, s.missile_delay);
		break;
	case egg_teleport:
		set_toggle(widgets.teleport_coord, s.teleport_coord);
		// The two modes exclude each other: the fields of the mode not in use are set to 0.
		if (s.teleport_coord) {
			set_num_entry(widgets.teleport_x, s.teleport_x, true);
			set_num_entry(widgets.teleport_y, s.teleport_y, true);
			set_num_entry(widgets.teleport_z, s.teleport_z);
			fill_spin_widening(widgets.teleport_eggnum, 0, false);
		} else {
			for (GtkWidget* w : {widgets.teleport_x, widgets.teleport_y, widgets.teleport_z}) {
				set_num_entry(w, 0, false, false);
			}
			fill_spin_widening(widgets.teleport_eggnum, s.teleport_eggnum);
		}
		// Reads the widgets, so it has to come after the toggle, coordinates and egg number are
		// set.
		update_teleport_locate();
		break;
	case egg_weather:
		fill_combo_keeping(widgets.weather_type, s.weather_type);
		fill_spin_widening(widgets.weather_length, s.weather_length);
		break;
	case egg_path:
		fill_spin_widening(widgets.pathegg_num, s.pathegg_num);
		break;
	case egg_button:
		fill_spin_widening(widgets.btnegg_distance, s.btnegg_distance);
		break;
	case egg_intermap:
		fill_spin_widening(widgets.intermap_mapnum, s.intermap_mapnum);
		set_num_entry(widgets.intermap_x, s.intermap_x, true);
		set_num_entry(widgets.intermap_y, s.intermap_y, true);
		set_num_entry(widgets.intermap_z, s.intermap_z);
		gtk_widget_set_sensitive(widgets.intermap_locate, true);
		break;
	default:
		break;
	}
}

// Reads the fields of one kind and leaves the rest at the defaults of Egg_settings. Combos filled
// with fill_combo_keeping are read with combo_value_kept.
Egg_settings Egg_editor::read_page(int kind) {
	Egg_settings s;
	switch (kind) {
	case egg_monster:
		s.monst_shape    = get_num_entry(widgets.monst_shape, 0);
		s.monst_frame    = get_num_entry(widgets.monst_frame, 0);
		s.monst_schedule = combo_value_kept(widgets.monst_schedule);
		s.monst_align    = combo_value_kept(widgets.monst_align);
		s.monst_count    = spin_value(widgets.monst_count);
		break;
	case egg_jukebox:
		s.juke_song = spin_value(widgets.juke_song);
		s.juke_cont = toggled(widgets.juke_cont);
		break;
	case egg_soundsfx:
		s.sfx_number = spin_value(widgets.sfx_number);
		s.sfx_cont   = toggled(widgets.sfx_cont);
		break;
	case egg_voice:
		s.speech_number = spin_value(widgets.speech_number);
		break;
	case egg_usecode: {
		const char* text = gtk_entry_get_text(GTK_ENTRY(widgets.usecode_number));
		s.usecode_number = text ? text : "";
		// Unedited text stands for the name as received; sending the displayable form instead
		// could change the name without any edit.
		if (s.usecode_number == usecode_shown) {
			s.usecode_number = usecode_received;
		}
		s.usecode_quality = spin_value(widgets.usecode_quality);
		break;
	}
	case egg_missile:
		s.missile_shape = get_num_entry(widgets.missile_shape, 0);
		s.missile_dir   = combo_value_kept(widgets.missile_dir);
		s.missile_delay = spin_value(widgets.missile_delay);
		break;
	case egg_teleport:
		s.teleport_coord  = toggled(widgets.teleport_coord);
		// Coordinates and egg number are read in either mode; teleport_coord goes along to tell
		// which mode is set.
		s.teleport_x      = get_num_entry(widgets.teleport_x, 0);
		s.teleport_y      = get_num_entry(widgets.teleport_y, 0);
		s.teleport_z      = get_num_entry(widgets.teleport_z, 0);
		s.teleport_eggnum = spin_value(widgets.teleport_eggnum);
		break;
	case egg_weather:
		s.weather_type   = combo_value_kept(widgets.weather_type);
		s.weather_length = spin_value(widgets.weather_length);
		break;
	case egg_path:
		s.pathegg_num = spin_value(widgets.pathegg_num);
		break;
	case egg_button:
		s.btnegg_distance = spin_value(widgets.btnegg_distance);
		break;
	case egg_intermap:
		s.intermap_x      = get_num_entry(widgets.intermap_x, 0);
		s.intermap_y      = get_num_entry(widgets.intermap_y, 0);
		s.intermap_z      = get_num_entry(widgets.intermap_z, 0);
		s.intermap_mapnum = spin_value(widgets.intermap_mapnum);
		break;
	default:
		break;
	}
	return s;
}

// Works out the kind, checks a monster's shape, then sends the egg. A false result means nothing
// was saved and modified is left as it was, so the edits are still asked about later.
bool Egg_editor::save() {
	std::cout << "In save_egg_window()" << std::endl;
	GtkWidget* notebook = widgets.notebook;
	if (!notebook) {
		std::cout << "Can't find notebook widget" << std::endl;
		return false;
	}
	const int  page     = gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook));
	const int  criteria = combo_value_kept(widgets.criteria);
	const int  prob     = spin_value(widgets.probability);
	const int  distance = spin_value(widgets.distance);
	const bool noct     = toggled(widgets.nocturnal);
	const bool once     = toggled(widgets.once);
	const bool hatched  = toggled(widgets.hatched);
	const bool reset    = toggled(widgets.autoreset);
	// Held data counts while its own page is shown. Turning to another page makes save read that
	// page's widgets; turning back brings the held data into use again.
	const bool held     = held_kind != 0 && page == held_page;
	// GTK gives -1 when the notebook has no current page. A held egg skips the range test, because
	// its kind comes from held_kind and not from the page.
	if (!held && (page < 0 || page >= egg_pages)) {
		std::cout << "Unknown egg type" << std::endl;
		return false;
	}
	const int kind = held ? held_kind : page + 1;
	if (kind == egg_monster) {
		const int shape = get_num_entry(widgets.monst_shape, 0);
		Vga_file* vga =
		        studio.get_shapes_file() ? studio.get_shapes_file()->get_vga_file() : nullptr;
		// The range is tested before get_shape is asked for frame 0. With no shapes file there is
		// no frame to look at, and the sign of the number alone decides.
		Shape_frame* frame0 = vga && shape >= 0 && shape < vga->get_num_shapes()
		                              ? vga->get_shape(shape, 0)
		                              : nullptr;
		if (shape < 0 || (frame0 && !frame0->is_rle())) {
			alert("You must set a valid monster shape #.");
			return false;
		}
	}
	const Egg_data d = held ? held_data : pack_egg_data(kind, read_page(kind));
	// The five -1 values fill the places of tile x, tile y, lift, shape and frame, which this
	// window does not edit. A result other than 0 is a failed send.
	if (write_egg_message(get_handle(), -1, -1, -1, -1, -1, kind, criteria, prob, distance, noct,
	                      once, hatched, reset, d.data1, d.data2, d.data3, d.text) != 0) {
		std::cout << "Error sending egg data to server" << std::endl;
		return false;
	}
	std::cout << "Sent egg data to server" << std::endl;
	// The engine places a new egg where the user clicks next. Apply and Cancel are greyed
	// meanwhile, so the egg is not sent twice, and new_egg_reply closes the window once it is
	// inserted.
	if (get_handle() == 0) {
		status_id = set_statusbar(widgets.egg_status, status_context,
		                          "Click on map at place to insert egg");
		gtk_widget_set_visible(widgets.egg_status, true);
		gtk_widget_set_sensitive(widgets.egg_apply_btn, false);
		gtk_widget_set_sensitive(widgets.egg_cancel_btn, false);
		studio.set_reply_callback(new_egg_reply, this);
	}
	modified = false;
	return true;
}

void Egg_editor::close() {
	// Only an egg the window shows is the engine's to get back.
	if (is_visible() && get_handle() != 0) {
		send_server_message(Server_message_type::cancel, nullptr, 0);
	}
	// A reply still under way must not write into a hidden window or into the next egg shown.
	studio.forget_reply_callback(this);
	gtk_widget_hide(window);
}

void Egg_editor::okay() {
	// A refused or failed save keeps the window with its edits.
	if (save()) {
		close();
	}
}

// Serves the Cancel button and the window's own close button, so both ask before edits are lost.
void Egg_editor::cancel(GtkWidget* parent) {
	if (may_discard(parent)) {
		close();
	}
}

void Egg_editor::browse_usecode() {
	const char* name = studio.choose_usecode(true);
	// No name or an empty one leaves the entry as it is.
	if (name && *name) {
		set_entry(widgets.usecode_number, name, true);
	}
}

// --- Teleport and intermap --------------------------------------------------------

void Egg_editor::update_teleport_locate() {
	// By position, either coordinate other than 0 makes a target: 0, 5 enables the button and 0, 0
	// does not, whatever the lift. By number, 0 means no target.
	const bool by_position = toggled(widgets.teleport_coord);
	const bool target      = by_position ? get_num_entry(widgets.teleport_x, 0) != 0 ||
                                              get_num_entry(widgets.teleport_y, 0) != 0
	                                     : spin_value(widgets.teleport_eggnum) != 0;
	gtk_widget_set_sensitive(widgets.teleport_locate, target);
}

// Changes which fields can be edited, not their contents, so switching back finds the earlier
// values.
void Egg_editor::teleport_coord_toggled() {
	const bool on = toggled(widgets.teleport_coord);
	for (GtkWidget* w : {widgets.teleport_x, widgets.teleport_y, widgets.teleport_z}) {
		gtk_widget_set_sensitive(w, on);
	}
	gtk_widget_set_sensitive(widgets.teleport_eggnum, !on);
	update_teleport_locate();
}

// Sends a request without data and leaves the answer to callback, which runs when the reply
// arrives. A failed send registers nothing.
void Egg_editor::request_position(Server_message_type type,
                                  void (*callback)(int, const std::uint8_t*, int, void*)) {
	if (!studio.send_to_server(type)) {
		std::cout << "Error sending message to server" << std::endl;
		return;
	}
	studio.set_reply_callback(callback, this);
}

// Copies a position reply into the teleport or intermap fields. A reply under 8 bytes changes
// nothing.
void Egg_editor::take_position(bool intermap, const std::uint8_t* payload, int length) {
	if (length < position_reply_size) {
		return;
	}
	GtkWidget* const  teleport[] = {widgets.teleport_x, widgets.teleport_y, widgets.teleport_z};
	GtkWidget* const  inter[]    = {widgets.intermap_x, widgets.intermap_y, widgets.intermap_z};
	GtkWidget* const* entries    = intermap ? inter : teleport;
	// Both arrays are in the reply's order of x, y and lift, so one index serves the widget and
	// the field.
	for (int i = 0; i < 3; ++i) {
		set_num_entry(entries[i], u16_at(payload, i), false, false);
	}
	// Field 3, the map, is used for intermap eggs alone, as the teleport page has no entry for it.
	if (intermap) {
		fill_spin_widening(widgets.intermap_mapnum, u16_at(payload, 3));
		gtk_widget_set_sensitive(widgets.intermap_locate, true);
	} else {
		update_teleport_locate();
	}
}

// OK and Cancel would close the window and forget the pick, so all three buttons are greyed until
// end_pick. If the window is closed by its frame meanwhile, the next egg opened enables them
// again.
void Egg_editor::wait_for_pick(const char* text) {
	status_id = set_statusbar(widgets.egg_status, status_context, text);
	gtk_widget_set_visible(widgets.egg_status, true);
	for (GtkWidget* w : {widgets.egg_okay_btn, widgets.egg_apply_btn, widgets.egg_cancel_btn}) {
		gtk_widget_set_sensitive(w, false);
	}
}

void Egg_editor::end_pick() {
	reset_buttons();
	gtk_widget_set_visible(widgets.egg_status, false);
}

void Egg_editor::teleport_from_game() {
	request_position(Server_message_type::game_position, teleport_reply);
}

void Egg_editor::teleport_pick() {
	// Sent before the buttons are greyed: after a failed send no reply would come to enable them
	// again.
	if (!studio.send_to_server(Server_message_type::pick_position)) {
		std::cout << "Error sending message to server" << std::endl;
		return;
	}
	wait_for_pick("Click on map to set teleport position");
	studio.set_reply_callback(teleport_pick_reply, this);
}

void Egg_editor::intermap_from_game() {
	request_position(Server_message_type::game_position, intermap_reply);
}

void Egg_editor::intermap_pick() {
	if (!studio.send_to_server(Server_message_type::pick_position)) {
		std::cout << "Error sending message to server" << std::endl;
		return;
	}
	wait_for_pick("Click on map to set intermap position");
	studio.set_reply_callback(intermap_pick_reply, this);
}

// Shows the teleport's target in the game. Coordinates go as a view_pos of 8 bytes, x and y
// without a lift.
void Egg_editor::teleport_locate() {
	if (toggled(widgets.teleport_coord)) {
		Le_bytes b;
		b.i32(get_num_entry(widgets.teleport_x, 0)).i32(get_num_entry(widgets.teleport_y, 0));
		studio.send_to_server(Server_message_type::view_pos, b.data(), b.size());
		return;
	}
	const int egg = spin_value(widgets.teleport_eggnum);
	// Only numbers from 0 to 255 are sent as an egg to look for.
	if (egg < 0 || egg > 255) {
		return;
	}
	Le_bytes b;
	// The tile of the egg being edited goes along with the number, 10 bytes in all.
	b.u16(egg).i32(egg_tx).i32(egg_ty);
	studio.send_to_server(Server_message_type::locate_egg, b.data(), b.size());
}

void Egg_editor::teleport_show_egg() {
	Le_bytes b;
	// This view_pos is 12 bytes, as it includes the lift that teleport_locate leaves out.
	b.i32(egg_tx).i32(egg_ty).i32(egg_tz);
	studio.send_to_server(Server_message_type::view_pos, b.data(), b.size());
}

// Sends the target as typed, edits not yet saved included: three 32-bit numbers and a 16-bit map,
// 14 bytes.
void Egg_editor::intermap_locate() {
	Le_bytes b;
	b.i32(get_num_entry(widgets.intermap_x, 0))
	        .i32(get_num_entry(widgets.intermap_y, 0))
	        .i32(get_num_entry(widgets.intermap_z, 0))
	        .u16(spin_value(widgets.intermap_mapnum));
	studio.send_to_server(Server_message_type::locate_intermap, b.data(), b.size());
}

void Egg_editor::intermap_show_egg() {
	Le_bytes b;
	// Same layout as in intermap_locate, filled with the egg's own place. The button is greyed
	// until the map number is known, so a click does not send the initial -1.
	b.i32(egg_tx).i32(egg_ty).i32(egg_tz).u16(egg_mapnum);
	studio.send_to_server(Server_message_type::locate_intermap, b.data(), b.size());
}

// kind is 0 for a song, 1 for a sound effect and 2 for speech. It indexes both arrays and is
// passed on to play_audio, so their order must not change.
void Egg_editor::play(int kind) {
	GtkWidget* const numbers[] = {widgets.juke_song, widgets.sfx_number, widgets.speech_number};
	// Speech has no repeat box; the null entry makes it play without repeating.
	GtkWidget* const repeats[] = {widgets.juke_cont, widgets.sfx_cont, nullptr};
	const int        number    = spin_value(numbers[kind]);
	if (number < 0) {
		return;
	}
	studio.play_audio(kind, number, 100, repeats[kind] && toggled(repeats[kind]));
}

// --- Replies ---------------------------------------------------------------------

void Egg_editor::egg_map_reply(int type, const std::uint8_t* payload, int length, void* self) {
	auto* ed = static_cast<Egg_editor*>(self);
	// Any other reply, or a short one, leaves the map unknown and the button greyed.
	if (type != static_cast<int>(Server_message_type::game_position) ||
	    length < position_reply_size) {
		return;
	}
	ed->egg_mapnum = u16_at(payload, 3);
	std::cout << "Egg is on map " << ed->egg_mapnum << std::endl;
	gtk_widget_set_sensitive(ed->widgets.intermap_show_egg, true);
}

void Egg_editor::new_egg_reply(int type, const std::uint8_t*, int, void* self) {
	if (type == static_cast<int>(Server_message_type::object_inserted)) {
		// The handle is still 0 here, so close sends no cancel for the egg just inserted.
		static_cast<Egg_editor*>(self)->close();
	}
}

void Egg_editor::teleport_reply(int type, const std::uint8_t* payload, int length, void* self) {
	if (type == static_cast<int>(Server_message_type::game_position)) {
		static_cast<Egg_editor*>(self)->take_position(false, payload, length);
	}
}

void Egg_editor::intermap_reply(int type, const std::uint8_t* payload, int length, void* self) {
	if (type == static_cast<int>(Server_message_type::game_position)) {
		static_cast<Egg_editor*>(self)->take_position(true, payload, length);
	}
}

// Whatever reply consumes the pick ends it: the buttons never stay greyed.
void Egg_editor::teleport_pick_reply(int type, const std::uint8_t* payload, int length,
                                     void* self) {
	auto* ed = static_cast<Egg_editor*>(self);
	// A reply of another type leaves the coordinates alone but still ends the wait below.
	if (type == static_cast<int>(Server_message_type::pick_position)) {
		ed->take_position(false, payload, length);
	}
	ed->end_pick();
}

void Egg_editor::intermap_pick_reply(int type, const std::uint8_t* payload, int length,
                                     void* self) {
	auto* ed = static_cast<Egg_editor*>(self);
	if (type == static_cast<int>(Server_message_type::pick_position)) {
		ed->take_position(true, payload, length);
	}
	ed->end_pick();
}

// --- The application object's operations --------------------------------------

void ZorelStudio::open_egg_window(const std::uint8_t* data, int len) {
	// The editor is created at the first opening and kept after closing, so its fields and handle
	// last from one egg to the next.
	if (!egg_editor) {
		egg_editor = std::make_unique<Egg_editor>(*this);
	}
	egg_editor->open(data, len);
}

void ZorelStudio::close_egg_window() {
	if (egg_editor) {
		egg_editor->close();
		// The previews are built on the shapes file and palette of the moment, so they go while
		// the editor itself stays.
		egg_editor->drop_previews();
	}
}

// Also false when no egg window has been opened yet.
bool ZorelStudio::save_egg_window() {
	return egg_editor && egg_editor->save();
}

// --- Handlers ----------------------------------------------------------------------

extern "C" {

// The handlers have C linkage and are exported so that GtkBuilder can find them by name; renaming
// one breaks its signal. Null data here asks for a new egg.
G_MODULE_EXPORT void on_open_egg_activate(GtkMenuItem*, gpointer) {
	if (ZorelStudio* s = ZorelStudio::get_instance()) {
		s->open_egg_window(nullptr, 0);
	}
}

G_MODULE_EXPORT void on_egg_okay_btn_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->okay();
	}
}

// The window stays open, and the result can be ignored because save reports its own failures.
G_MODULE_EXPORT void on_egg_apply_btn_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->save();
	}
}

G_MODULE_EXPORT void on_egg_cancel_btn_clicked(GtkButton* button, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->cancel(GTK_WIDGET(button));
	}
}

G_MODULE_EXPORT gboolean on_egg_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->cancel(widget);
	}
	// TRUE stops GTK from destroying the window, which the editor goes on using; cancel hides it
	// if the user agrees.
	return TRUE;
}

G_MODULE_EXPORT void on_egg_browse_usecode_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->browse_usecode();
	}
}

G_MODULE_EXPORT void on_teleport_coord_toggled(GtkToggleButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->teleport_coord_toggled();
	}
}

// Takes the game's current position, while on_teleport_loc_click, one letter group apart in name,
// waits for a click on the map.
G_MODULE_EXPORT void on_teleport_loc_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->teleport_from_game();
	}
}

G_MODULE_EXPORT void on_teleport_loc_click(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->teleport_pick();
	}
}

G_MODULE_EXPORT void on_teleport_loc_locate(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->teleport_locate();
	}
}

G_MODULE_EXPORT void on_teleport_show_egg(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->teleport_show_egg();
	}
}

// Takes the game's current position; on_intermap_set_ingame is the one that waits for a map click.
G_MODULE_EXPORT void on_intermap_set_pos(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->intermap_from_game();
	}
}

G_MODULE_EXPORT void on_intermap_set_ingame(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->intermap_pick();
	}
}

G_MODULE_EXPORT void on_intermap_locate(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->intermap_locate();
	}
}

G_MODULE_EXPORT void on_intermap_show_egg(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->intermap_show_egg();
	}
}

G_MODULE_EXPORT void on_juke_song_play_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->play(0);
	}
}

G_MODULE_EXPORT void on_egg_sfx_play_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->play(1);
	}
}

G_MODULE_EXPORT void on_speech_play_clicked(GtkButton*, gpointer) {
	if (Egg_editor* ed = editor()) {
		ed->play(2);
	}
}

// Goes to the studio directly, so it works without an egg editor. The other two stop buttons share
// it and can pass nulls, since neither argument is used.
G_MODULE_EXPORT void on_juke_song_stop_clicked(GtkButton*, gpointer) {
	if (ZorelStudio* s = ZorelStudio::get_instance()) {
		s->stop_audio();
	}
}

G_MODULE_EXPORT void on_egg_sfx_stop_clicked(GtkButton*, gpointer) {
	on_juke_song_stop_clicked(nullptr, nullptr);
}

G_MODULE_EXPORT void on_speech_stop_clicked(GtkButton*, gpointer) {
	on_juke_song_stop_clicked(nullptr, nullptr);
}

} // extern "C"
