#include "mapedit/eggedit.h"

#include <iostream>
#include <vector>

#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	constexpr int egg_pages = 11;

	// Little-endian fields of the small position messages.
	class Le_bytes {
	public:
		Le_bytes&           i32(int v) { return put(static_cast<std::uint32_t>(v), 4); }
		Le_bytes&           u16(int v) { return put(static_cast<std::uint32_t>(v), 2); }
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

	int u16_at(const std::uint8_t* p, int i) {
		return p[2 * i] | (p[2 * i + 1] << 8);
	}

	// A position reply: u16 tile x, y, lift and map; shorter ones are not
	// read.
	constexpr int position_reply_size = 8;

	Egg_editor* editor() {
		ZorelStudio* s = ZorelStudio::get_instance();
		return s ? s->get_egg_editor() : nullptr;
	}
} // namespace

Egg_editor::Egg_editor(ZorelStudio& s) : Map_object_window(s, "egg_window", "Egg") {
	if (GtkWidget* bar = studio.get_widget("egg_status")) {
		status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(bar), "Egg Editor");
	}
	// Every change is tracked from the start, so that a new egg's edits
	// are not dropped without asking either.
	connect_changes();
}

Egg_editor::~Egg_editor() {
	studio.forget_reply_callback(this);
}

void Egg_editor::make_previews() {
	Shape_file_info* shapes = studio.get_shapes_file();
	Vga_file*        vga    = shapes ? shapes->get_vga_file() : nullptr;
	if (!vga || studio.get_palette().size() < 768 || monster_preview) {
		return;
	}
	const unsigned char* pal = studio.get_palette().data();
	ZorelStudio*         s   = &studio;
	monster_preview          = std::make_unique<Shape_single>(
            studio.get_widget("monst_shape"), nullptr,
            [s](int shape) { return s->is_object_shape(shape); }, studio.get_widget("monst_frame"),
            0, vga, pal, studio.get_widget("egg_monster_draw"), false, 1, 2);
	missile_preview = std::make_unique<Shape_single>(
	        studio.get_widget("missile_shape"), nullptr, [](int shape) { return shape < 2048; },
	        nullptr, 0, vga, pal, studio.get_widget("missile_draw"), true, 2, 2);
}

void Egg_editor::drop_previews() {
	monster_preview.reset();
	missile_preview.reset();
}

void Egg_editor::reset_buttons() {
	for (const char* id : {"egg_okay_btn", "egg_apply_btn", "egg_cancel_btn"}) {
		studio.set_sensitive(id, true);
	}
	if (GtkWidget* bar = studio.get_widget("egg_status")) {
		gtk_statusbar_remove_all(GTK_STATUSBAR(bar), status_context);
	}
	status_id = 0;
}

void Egg_editor::open(const std::uint8_t* data, int len) {
	if (!window) {
		return;
	}
	const bool first = !opened_before;
	opened_before    = true;
	make_previews();
	if (data) {
		// A refused or undecodable egg leaves the window as it was.
		if (!fill(data, len)) {
			return;
		}
		reset_buttons();
		studio.set_visible("egg_okay_btn", true);
		studio.set_visible("egg_status", false);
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
	studio.forget_reply_callback(this);
	{
		Filling guard(*this);
		set_handle(0);
		held_kind = 0;
		if (first) {
			studio.set_toggle("teleport_coord", true, true);
			for (const char* id : {"teleport_x", "teleport_y", "teleport_z"}) {
				studio.set_sensitive(id, true);
			}
			studio.set_sensitive("teleport_eggnum", false);
		}
		for (const char* id :
		     {"teleport_locate", "teleport_show_egg", "intermap_locate", "intermap_show_egg"}) {
			studio.set_sensitive(id, false);
		}
		fill_spin_widening(studio, "juke_song", 0);
		studio.set_toggle("juke_cont", false);
		fill_spin_widening(studio, "sfx_number", 0);
		studio.set_toggle("sfx_cont", false);
		fill_spin_widening(studio, "speech_number", 0);
	}
	modified = false;
	reset_buttons();
	studio.set_visible("egg_okay_btn", false);
	studio.set_visible("egg_status", false);
	gtk_widget_show(window);
}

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
	egg_mapnum = -1;
	if (studio.send_to_server(Server_message_type::game_position)) {
		studio.set_reply_callback(egg_map_reply, this);
	}
	std::cout << "Editing egg at position (" << tx << ", " << ty << ", " << tz << ")" << std::endl;
	studio.set_sensitive("teleport_show_egg", true);
	studio.set_sensitive("intermap_show_egg", false);
	fill_spin_widening(studio, "probability", probability);
	fill_spin_widening(studio, "distance", distance);
	fill_combo_keeping(studio, "criteria", criteria);
	studio.set_toggle("nocturnal", nocturnal);
	studio.set_toggle("once", once);
	studio.set_toggle("hatched", hatched);
	studio.set_toggle("autoreset", auto_reset);
	show_page(kind, d);
	modified = false;
	return true;
}

void Egg_editor::show_page(int kind, const Egg_data& data) {
	GtkWidget* notebook = studio.get_widget("notebook1");
	if (notebook) {
		gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), kind - 1);
	}
	Egg_settings s;
	held_kind = 0;
	if (!unpack_egg_data(kind, data, s)) {
		held_kind = kind;
		held_data = data;
		held_page = notebook ? gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)) : -1;
		return;
	}
	switch (kind) {
	case egg_monster:
		studio.set_num_entry("monst_shape", s.monst_shape);
		studio.set_num_entry("monst_frame", s.monst_frame);
		fill_combo_keeping(studio, "monst_schedule", s.monst_schedule);
		fill_combo_keeping(studio, "monst_align", s.monst_align);
		fill_spin_widening(studio, "monst_count", s.monst_count);
		break;
	case egg_jukebox:
		fill_spin_widening(studio, "juke_song", s.juke_song);
		studio.set_toggle("juke_cont", s.juke_cont);
		break;
	case egg_soundsfx:
		fill_spin_widening(studio, "sfx_number", s.sfx_number);
		studio.set_toggle("sfx_cont", s.sfx_cont);
		break;
	case egg_voice:
		fill_spin_widening(studio, "speech_number", s.speech_number);
		break;
	case egg_usecode:
		usecode_received = s.usecode_number;
		usecode_shown    = displayable(s.usecode_number);
		studio.set_entry("usecode_number", usecode_shown.c_str());
		fill_spin_widening(studio, "usecode_quality", s.usecode_quality);
		break;
	case egg_missile:
		studio.set_num_entry("missile_shape", s.missile_shape);
		fill_combo_keeping(studio, "missile_dir", s.missile_dir);
		fill_spin_widening(studio, "missile_delay", s.missile_delay);
		break;
	case egg_teleport:
		studio.set_toggle("teleport_coord", s.teleport_coord);
		if (s.teleport_coord) {
			studio.set_num_entry("teleport_x", s.teleport_x, true);
			studio.set_num_entry("teleport_y", s.teleport_y, true);
			studio.set_num_entry("teleport_z", s.teleport_z);
			fill_spin_widening(studio, "teleport_eggnum", 0, false);
		} else {
			for (const char* id : {"teleport_x", "teleport_y", "teleport_z"}) {
				studio.set_num_entry(id, 0, false, false);
			}
			fill_spin_widening(studio, "teleport_eggnum", s.teleport_eggnum);
		}
		update_teleport_locate();
		break;
	case egg_weather:
		fill_combo_keeping(studio, "weather_type", s.weather_type);
		fill_spin_widening(studio, "weather_length", s.weather_length);
		break;
	case egg_path:
		fill_spin_widening(studio, "pathegg_num", s.pathegg_num);
		break;
	case egg_button:
		fill_spin_widening(studio, "btnegg_distance", s.btnegg_distance);
		break;
	case egg_intermap:
		fill_spin_widening(studio, "intermap_mapnum", s.intermap_mapnum);
		studio.set_num_entry("intermap_x", s.intermap_x, true);
		studio.set_num_entry("intermap_y", s.intermap_y, true);
		studio.set_num_entry("intermap_z", s.intermap_z);
		studio.set_sensitive("intermap_locate", true);
		break;
	default:
		break;
	}
}

Egg_settings Egg_editor::read_page(int kind) {
	Egg_settings s;
	switch (kind) {
	case egg_monster:
		s.monst_shape    = studio.get_num_entry("monst_shape");
		s.monst_frame    = studio.get_num_entry("monst_frame");
		s.monst_schedule = combo_value_kept(studio, "monst_schedule");
		s.monst_align    = combo_value_kept(studio, "monst_align");
		s.monst_count    = studio.get_spin("monst_count");
		break;
	case egg_jukebox:
		s.juke_song = studio.get_spin("juke_song");
		s.juke_cont = studio.get_toggle("juke_cont");
		break;
	case egg_soundsfx:
		s.sfx_number = studio.get_spin("sfx_number");
		s.sfx_cont   = studio.get_toggle("sfx_cont");
		break;
	case egg_voice:
		s.speech_number = studio.get_spin("speech_number");
		break;
	case egg_usecode: {
		const char* text = studio.get_text_entry("usecode_number");
		s.usecode_number = text ? text : "";
		if (s.usecode_number == usecode_shown) {
			s.usecode_number = usecode_received;
		}
		s.usecode_quality = studio.get_spin("usecode_quality");
		break;
	}
	case egg_missile:
		s.missile_shape = studio.get_num_entry("missile_shape");
		s.missile_dir   = combo_value_kept(studio, "missile_dir");
		s.missile_delay = studio.get_spin("missile_delay");
		break;
	case egg_teleport:
		s.teleport_coord  = studio.get_toggle("teleport_coord");
		s.teleport_x      = studio.get_num_entry("teleport_x");
		s.teleport_y      = studio.get_num_entry("teleport_y");
		s.teleport_z      = studio.get_num_entry("teleport_z");
		s.teleport_eggnum = studio.get_spin("teleport_eggnum");
		break;
	case egg_weather:
		s.weather_type   = combo_value_kept(studio, "weather_type");
		s.weather_length = studio.get_spin("weather_length");
		break;
	case egg_path:
		s.pathegg_num = studio.get_spin("pathegg_num");
		break;
	case egg_button:
		s.btnegg_distance = studio.get_spin("btnegg_distance");
		break;
	case egg_intermap:
		s.intermap_x      = studio.get_num_entry("intermap_x");
		s.intermap_y      = studio.get_num_entry("intermap_y");
		s.intermap_z      = studio.get_num_entry("intermap_z");
		s.intermap_mapnum = studio.get_spin("intermap_mapnum");
		break;
	default:
		break;
	}
	return s;
}

bool Egg_editor::save() {
	std::cout << "In save_egg_window()" << std::endl;
	GtkWidget* notebook = studio.get_widget("notebook1");
	if (!notebook) {
		std::cout << "Can't find notebook widget" << std::endl;
		return false;
	}
	const int  page     = gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook));
	const int  criteria = combo_value_kept(studio, "criteria");
	const int  prob     = studio.get_spin("probability");
	const int  distance = studio.get_spin("distance");
	const bool noct     = studio.get_toggle("nocturnal");
	const bool once     = studio.get_toggle("once");
	const bool hatched  = studio.get_toggle("hatched");
	const bool reset    = studio.get_toggle("autoreset");
	const bool held     = held_kind != 0 && page == held_page;
	if (!held && (page < 0 || page >= egg_pages)) {
		std::cout << "Unknown egg type" << std::endl;
		return false;
	}
	const int kind = held ? held_kind : page + 1;
	if (kind == egg_monster) {
		const int shape = studio.get_num_entry("monst_shape");
		Vga_file* vga =
		        studio.get_shapes_file() ? studio.get_shapes_file()->get_vga_file() : nullptr;
		Shape_frame* frame0 = vga && shape >= 0 && shape < vga->get_num_shapes()
		                              ? vga->get_shape(shape, 0)
		                              : nullptr;
		if (shape < 0 || (frame0 && !frame0->is_rle())) {
			alert("You must set a valid monster shape #.");
			return false;
		}
	}
	const Egg_data d = held ? held_data : pack_egg_data(kind, read_page(kind));
	if (write_egg_message(get_handle(), -1, -1, -1, -1, -1, kind, criteria, prob, distance, noct,
	                      once, hatched, reset, d.data1, d.data2, d.data3, d.text) != 0) {
		std::cout << "Error sending egg data to server" << std::endl;
		return false;
	}
	std::cout << "Sent egg data to server" << std::endl;
	if (get_handle() == 0) {
		status_id = studio.set_statusbar("egg_status", status_context,
		                                 "Click on map at place to insert egg");
		studio.set_visible("egg_status", true);
		studio.set_sensitive("egg_apply_btn", false);
		studio.set_sensitive("egg_cancel_btn", false);
		studio.set_reply_callback(new_egg_reply, this);
	}
	modified = false;
	return true;
}

void Egg_editor::close() {
	if (!window) {
		return;
	}
	// Only an egg the window shows is the engine's to get back.
	if (is_visible() && get_handle() != 0) {
		send_server_message(Server_message_type::cancel, nullptr, 0);
	}
	studio.forget_reply_callback(this);
	gtk_widget_hide(window);
}

void Egg_editor::okay() {
	// A refused or failed save keeps the window with its edits.
	if (save()) {
		close();
	}
}

void Egg_editor::cancel(GtkWidget* parent) {
	if (may_discard(parent)) {
		close();
	}
}

void Egg_editor::browse_usecode() {
	const char* name = studio.choose_usecode(true);
	if (name && *name) {
		studio.set_entry("usecode_number", name, true);
	}
}

// --- Teleport and intermap --------------------------------------------------------

void Egg_editor::update_teleport_locate() {
	const bool by_position = studio.get_toggle("teleport_coord");
	const bool target      = by_position ? studio.get_num_entry("teleport_x") != 0 ||
                                              studio.get_num_entry("teleport_y") != 0
	                                     : studio.get_spin("teleport_eggnum") != 0;
	studio.set_sensitive("teleport_locate", target);
}

void Egg_editor::teleport_coord_toggled() {
	const bool on = studio.get_toggle("teleport_coord");
	for (const char* id : {"teleport_x", "teleport_y", "teleport_z"}) {
		studio.set_sensitive(id, on);
	}
	studio.set_sensitive("teleport_eggnum", !on);
	update_teleport_locate();
}

void Egg_editor::request_position(Server_message_type type,
                                  void (*callback)(int, const std::uint8_t*, int, void*)) {
	if (!studio.send_to_server(type)) {
		std::cout << "Error sending message to server" << std::endl;
		return;
	}
	studio.set_reply_callback(callback, this);
}

void Egg_editor::take_position(bool intermap, const std::uint8_t* payload, int length) {
	if (length < position_reply_size) {
		return;
	}
	static const char* const teleport_ids[] = {"teleport_x", "teleport_y", "teleport_z"};
	static const char* const intermap_ids[] = {"intermap_x", "intermap_y", "intermap_z"};
	const char* const*       ids            = intermap ? intermap_ids : teleport_ids;
	for (int i = 0; i < 3; ++i) {
		studio.set_num_entry(ids[i], u16_at(payload, i), false, false);
	}
	if (intermap) {
		fill_spin_widening(studio, "intermap_mapnum", u16_at(payload, 3));
		studio.set_sensitive("intermap_locate", true);
	} else {
		update_teleport_locate();
	}
}

void Egg_editor::wait_for_pick(const char* text) {
	status_id = studio.set_statusbar("egg_status", status_context, text);
	studio.set_visible("egg_status", true);
	for (const char* id : {"egg_okay_btn", "egg_apply_btn", "egg_cancel_btn"}) {
		studio.set_sensitive(id, false);
	}
}

void Egg_editor::end_pick() {
	reset_buttons();
	studio.set_visible("egg_status", false);
}

void Egg_editor::teleport_from_game() {
	request_position(Server_message_type::game_position, teleport_reply);
}

void Egg_editor::teleport_pick() {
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

void Egg_editor::teleport_locate() {
	if (studio.get_toggle("teleport_coord")) {
		Le_bytes b;
		b.i32(studio.get_num_entry("teleport_x")).i32(studio.get_num_entry("teleport_y"));
		studio.send_to_server(Server_message_type::view_pos, b.data(), b.size());
		return;
	}
	const int egg = studio.get_spin("teleport_eggnum");
	if (egg < 0 || egg > 255) {
		return;
	}
	Le_bytes b;
	b.u16(egg).i32(egg_tx).i32(egg_ty);
	studio.send_to_server(Server_message_type::locate_egg, b.data(), b.size());
}

void Egg_editor::teleport_show_egg() {
	Le_bytes b;
	b.i32(egg_tx).i32(egg_ty).i32(egg_tz);
	studio.send_to_server(Server_message_type::view_pos, b.data(), b.size());
}

void Egg_editor::intermap_locate() {
	Le_bytes b;
	b.i32(studio.get_num_entry("intermap_x"))
	        .i32(studio.get_num_entry("intermap_y"))
	        .i32(studio.get_num_entry("intermap_z"))
	        .u16(studio.get_spin("intermap_mapnum"));
	studio.send_to_server(Server_message_type::locate_intermap, b.data(), b.size());
}

void Egg_editor::intermap_show_egg() {
	Le_bytes b;
	b.i32(egg_tx).i32(egg_ty).i32(egg_tz).u16(egg_mapnum);
	studio.send_to_server(Server_message_type::locate_intermap, b.data(), b.size());
}

void Egg_editor::play(int kind) {
	static const char* const numbers[] = {"juke_song", "sfx_number", "speech_number"};
	static const char* const repeats[] = {"juke_cont", "sfx_cont", nullptr};
	const int                number    = studio.get_spin(numbers[kind]);
	if (number < 0) {
		return;
	}
	studio.play_audio(kind, number, 100, repeats[kind] && studio.get_toggle(repeats[kind]));
}

// --- Replies ---------------------------------------------------------------------

void Egg_editor::egg_map_reply(int type, const std::uint8_t* payload, int length, void* self) {
	auto* ed = static_cast<Egg_editor*>(self);
	if (type != static_cast<int>(Server_message_type::game_position) ||
	    length < position_reply_size) {
		return;
	}
	ed->egg_mapnum = u16_at(payload, 3);
	std::cout << "Egg is on map " << ed->egg_mapnum << std::endl;
	ed->studio.set_sensitive("intermap_show_egg", true);
}

void Egg_editor::new_egg_reply(int type, const std::uint8_t*, int, void* self) {
	if (type == static_cast<int>(Server_message_type::object_inserted)) {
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
	if (!egg_editor) {
		egg_editor = std::make_unique<Egg_editor>(*this);
	}
	egg_editor->open(data, len);
}

void ZorelStudio::close_egg_window() {
	if (egg_editor) {
		egg_editor->close();
		egg_editor->drop_previews();
	}
}

bool ZorelStudio::save_egg_window() {
	return egg_editor && egg_editor->save();
}

// --- Handlers ----------------------------------------------------------------------

extern "C" {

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
