/*
 * Fills the NPC dialog from an engine message, or with defaults for a new NPC, and sends its
 * contents back on saving. open decodes the message, fill spreads it over the widgets, and save
 * gathers it again. What the widgets cannot show is kept beside them: the handle and the schedule
 * types as widget data, flag words and properties in members, unlisted combo values in a map. Map
 * clicks and positions arrive later through reply callbacks that hold bare pointers, so the
 * destructor withdraws them. While filling is set, widget changes do not count as edits.
 */
#include "mapedit/npcedit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "mapedit/codepage.h"
#include "mapedit/eggpack.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {

	// Property widgets are numbered npc_prop_00 to npc_prop_11, and the same numbers index the
	// property arrays.
	constexpr int property_count = 12;

	// The index is the schedule type that is stored and sent, so the order must stay: type 14 is
	// "Sleep".
	const char* const schedule_names[32] = {
	        "Combat",    "Horiz. Pace", "Vert. Pace", "Talk",     "Dance",  "Eat",
	        "Farm",      "Tend Shop",   "Miner",      "Hound",    "Stand",  "Loiter",
	        "Wander",    "Blacksmith",  "Sleep",      "Wait",     "Sit",    "Graze",
	        "Bake",      "Sew",         "Shy",        "Lab Work", "Thief",  "Waiter",
	        "Special",   "Kid Games",   "Eat at Inn", "Duel",     "Preach", "Patrol",
	        "Desk Work", "Follow"};

	// Change tracking leaves these alone: the frame spin only shows another
	// picture, the engine buttons and the presets change no NPC.
	const char* const untracked[] = {"npc_frame",     "npc_frame_inc", "npc_frame_dec",
	                                 "npc_show_gump", "npc_locate",    "npc_presets_box"};

	// Dereferences the instance without a test, so it must exist; editor() further down is the
	// variant that tolerates a missing one.
	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}

	// Gives an empty list for null or for a widget that is no container. Freeing the GList leaves
	// the children alone, as they belong to their container.
	std::vector<GtkWidget*> children_of(GtkWidget* w) {
		std::vector<GtkWidget*> out;
		if (w && GTK_IS_CONTAINER(w)) {
			const Glist_ptr list(gtk_container_get_children(GTK_CONTAINER(w)));
			for (GList* it = list.get(); it; it = it->next) {
				out.push_back(GTK_WIDGET(it->data));
			}
		}
		return out;
	}

	const char* name_of(GtkWidget* w) {
		const char* name = gtk_widget_get_name(w);
		return name ? name : "";
	}

	// The property spin inside a child of the property table.
	GtkWidget* property_spin(GtkWidget* child) {
		// The spin must be the first widget inside the child. Anything else there is reported as a
		// failed assertion, not skipped.
		const std::vector<GtkWidget*> inner = children_of(child);
		GtkWidget*                    spin  = inner.empty() ? nullptr : inner.front();
		if (!spin || !GTK_IS_SPIN_BUTTON(spin)) {
			studio_assertion_failed("spin != nullptr");
		}
		return spin;
	}

	// The three position spins of a schedule slot's container.
	bool position_spins(GtkWidget* container, GtkWidget* spins[3]) {
		// Takes the first three children in the order x, y, z. On false the array may be only
		// partly filled, so callers use it only after true.
		const std::vector<GtkWidget*> inner = children_of(container);
		for (int i = 0; i < 3; i++) {
			spins[i] = i < static_cast<int>(inner.size()) ? inner[i] : nullptr;
			if (!spins[i] || !GTK_IS_SPIN_BUTTON(spins[i])) {
				return false;
			}
		}
		return true;
	}

	// GTK clamps a spin's value to its range, which would silently alter a value from the engine,
	// so the range is widened first: 300 in a spin of 0 to 255 makes it 0 to 300.
	void widen_and_set(GtkWidget* spin, int value) {
		double low = 0, high = 0;
		gtk_spin_button_get_range(GTK_SPIN_BUTTON(spin), &low, &high);
		if (value < low || value > high) {
			gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), value < low ? value : low,
			                          value > high ? value : high);
		}
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
	}

	// Reads the type that set_schedule or schedule_chosen stored on the label. A label with
	// nothing stored would read as 0, which is "Combat", and so the constructor stores -1 in each
	// slot.
	int label_schedule(GtkWidget* label) {
		return label ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(label), "user_data")) : -1;
	}

	// Writes the low byte first, so 300 becomes 2C 01 00 00. The unsigned copy keeps the shifts
	// well defined for negative values.
	void put_i32(std::uint8_t* at, std::int32_t v) {
		const auto u = static_cast<std::uint32_t>(v);
		for (int i = 0; i < 4; i++) {
			at[i] = static_cast<std::uint8_t>(u >> (8 * i));
		}
	}

	// Low byte first: 2C 01 is read as 300.
	std::uint16_t get_u16(const std::uint8_t* at) {
		return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
	}

	void placed_reply(int type, const std::uint8_t*, int, void* editor) {
		static_cast<Npc_editor*>(editor)->npc_placed(type);
	}

	// The request is the editor's own position_request member, which tells whose spins to fill and
	// whether a map click was awaited.
	void position_reply(int type, const std::uint8_t* payload, int length, void* request) {
		auto* r = static_cast<Npc_editor::Position_request*>(request);
		r->editor->position_received(type, payload, length, r->container, r->pick);
	}

	void schedule_button_clicked(GtkButton* button, gpointer) {
		if (Npc_editor* editor = studio().get_npc_editor()) {
			editor->schedule_chosen(GTK_WIDGET(button));
		}
	}

	// Looked up at each call: the widgets outlive the editor.
	void npc_changed(GtkWidget*, gpointer) {
		if (Npc_editor* editor = studio().get_npc_editor()) {
			editor->changed();
		}
	}

} // namespace

// --- Names ---------------------------------------------------------------------

bool parse_npc_flag_name(const char* name, int& word, int& bit) {
	// Splits a name such as npc_flag_tf_05 into word 2 and bit 5; "of" and "si" are words 0 and 1.
	static const char prefix[] = "npc_flag_";
	if (!name || std::strncmp(name, prefix, sizeof prefix - 1) != 0) {
		return false;
	}
	const char*              code    = name + sizeof prefix - 1;
	static const char* const codes[] = {"of", "si", "tf"};
	int                      w       = -1;
	for (int i = 0; i < 3; i++) {
		if (std::strncmp(code, codes[i], 2) == 0) {
			w = i;
		}
	}
	// One separating character and at least one more must follow the code. code[2] is tested
	// first, so a name that ends early is not read past its end.
	if (w < 0 || !code[2] || !code[3]) {
		return false;
	}
	const char* digits = code + 3;
	char*       end    = nullptr;
	const long  b      = std::strtol(digits, &end, 10);
	// strtol would accept a sign, no digits at all or trailing text, so these are refused by hand.
	// Bits end at 31 because a flag word has 32 of them.
	if (end == digits || *end || *digits == '-' || *digits == '+' || b > 31) {
		return false;
	}
	word = w;
	bit  = static_cast<int>(b);
	return true;
}

namespace {
	// Calls f(toggle, word, bit) for each flag toggle of table.
	template <typename F> void for_each_flag_toggle(GtkWidget* table, F f) {
		for (GtkWidget* child : children_of(table)) {
			int word = 0, bit = 0;
			if (parse_npc_flag_name(name_of(child), word, bit)) {
				// Children with other names are skipped, but a flag name on a widget that is no
				// toggle is treated as a mistake in the dialog's layout.
				if (!GTK_IS_TOGGLE_BUTTON(child)) {
					studio_assertion_failed("cbox != nullptr");
				}
				f(GTK_TOGGLE_BUTTON(child), word, bit);
			}
		}
	}
} // namespace

void set_npc_flag_toggles(GtkWidget* table, const std::uint32_t words[3]) {
	// A bit without a toggle in the table is not shown; read_npc_flag_toggles leaves such a bit as
	// it was.
	for_each_flag_toggle(table, [words](GtkToggleButton* toggle, int word, int bit) {
		gtk_toggle_button_set_active(toggle, (words[word] >> bit) & 1u);
	});
}

// The words are both input and output, and just the bits that have a toggle are changed. With 0x40
// in word 2 and a single toggle, bit 5, switched on, the result is 0x60. Callers must therefore
// fill the words beforehand.
void read_npc_flag_toggles(GtkWidget* table, std::uint32_t words[3]) {
	for_each_flag_toggle(table, [words](GtkToggleButton* toggle, int word, int bit) {
		const std::uint32_t mask = 1u << bit;
		if (gtk_toggle_button_get_active(toggle)) {
			words[word] |= mask;
		} else {
			words[word] &= ~mask;
		}
	});
}

int parse_npc_prop_name(const char* name) {
	static const char prefix[] = "npc_prop_";
	if (!name || std::strncmp(name, prefix, sizeof prefix - 1) != 0) {
		return -1;
	}
	const char* digits = name + sizeof prefix - 1;
	// Exactly two digits are accepted: npc_prop_07 gives 7, npc_prop_7 fails on its length, and
	// npc_prop_12 fails the bound below.
	if (std::strlen(digits) != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' ||
	    digits[1] > '9') {
		return -1;
	}
	const int index = (digits[0] - '0') * 10 + (digits[1] - '0');
	return index < property_count ? index : -1;
}

const char* npc_schedule_name(int type) {
	// The dashes stand for an empty slot, whose type is -1, and for any other number outside the
	// table.
	return type >= 0 && type < 32 ? schedule_names[type] : "-----";
}

// --- The NPC as decoded --------------------------------------------------------

struct Npc_editor::Npc {
	// A handle of 0 marks an NPC that is not in the game yet; save decides by it whether a place
	// on the map is still needed.
	std::uint64_t             handle = 0;
	int                       tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, face = 0;
	std::string               name;
	std::int16_t              number = 0, ident = 0;
	int                       usecode = 0;
	std::string               usecode_name;
	int                       properties[property_count] = {};
	std::int16_t              attack_mode = 0, alignment = 0;
	// The flag words in the order of, si, tf, the same order that parse_npc_flag_name gives.
	std::uint32_t             words[3] = {0, 0, 0};
	std::vector<Npc_schedule> schedules;
};

Npc_editor::Widgets::Widgets(const ZorelStudio& studio) {
	static const std::pair<GtkWidget * Widgets::*, const char*> named[] = {
	        {&Widgets::window, "npc_window"},
	        {&Widgets::status, "npc_status"},
	        {&Widgets::okay_btn, "npc_okay_btn"},
	        {&Widgets::apply_btn, "npc_apply_btn"},
	        {&Widgets::cancel_btn, "npc_cancel_btn"},
	        {&Widgets::name_entry, "npc_name_entry"},
	        {&Widgets::num_entry, "npc_num_entry"},
	        {&Widgets::ident_entry, "npc_ident_entry"},
	        {&Widgets::usecode_entry, "npc_usecode_entry"},
	        {&Widgets::shape, "npc_shape"},
	        {&Widgets::frame, "npc_frame"},
	        {&Widgets::draw, "npc_draw"},
	        {&Widgets::face, "npc_face"},
	        {&Widgets::face_draw, "npc_face_draw"},
	        {&Widgets::face_frame, "npc_face_frame"},
	        {&Widgets::attack_mode, "npc_attack_mode"},
	        {&Widgets::alignment, "npc_alignment"},
	        {&Widgets::flags_table, "npc_flags_table"},
	        {&Widgets::props_table, "npc_props_table"},
	        {&Widgets::flag_tf_05, "npc_flag_tf_05"},
	        {&Widgets::show_gump, "npc_show_gump"},
	        {&Widgets::locate_frame, "npc_locate_frame"},
	        {&Widgets::schedule_dialog, "schedule_dialog"},
	        {&Widgets::sched_btns, "sched_btns"}};
	studio.require_widgets(*this, named);
	// The three arrays share the slot as index: slot 0 has npc_sched0, sched_loc0 and
	// sched_loc0_locate.
	for (int i = 0; i < slots; i++) {
		const std::string n = std::to_string(i);
		sched_labels[i]     = studio.require_widget(("npc_sched" + n).c_str());
		sched_locs[i]       = studio.require_widget(("sched_loc" + n).c_str());
		sched_locates[i]    = studio.require_widget(("sched_loc" + n + "_locate").c_str());
	}
}

Npc_editor::Npc_editor(ZorelStudio& s) : studio(s), widgets(s), window(widgets.window) {
	// The id is kept so that the destructor can disconnect the handler, because the widget lives
	// longer than the editor.
	face_changed_id =
	        g_signal_connect(widgets.face, "changed", G_CALLBACK(on_npc_face_changed), this);
	status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(widgets.status), "Npc Editor");
	reset_schedules();
}

Npc_editor::~Npc_editor() {
	// Both callbacks were registered with pointers into this object; a reply arriving after its
	// end would otherwise reach freed memory.
	studio.forget_reply_callback(this);
	studio.forget_reply_callback(&position_request);
	shape_preview.reset();
	face_preview.reset();
	if (face_changed_id) {
		g_signal_handler_disconnect(widgets.face, face_changed_id);
	}
}

// Called at each opening and builds only what is missing, so previews dropped by close, or not
// possible earlier for want of a file, are made then.
void Npc_editor::make_previews() {
	const std::vector<std::uint8_t>& pal = studio.get_palette();
	// A palette of 256 colours with three bytes each takes 768 bytes; with less, no preview is
	// made.
	if (pal.size() < 768) {
		return;
	}
	Shape_file_info* shapes = studio.get_shapes_file();
	if (!shape_preview && shapes && shapes->get_vga_file()) {
		ZorelStudio* s = &studio;
		shape_preview  = std::make_unique<Shape_single>(
                widgets.shape, nullptr, [s](int shape) { return s->is_object_shape(shape); },
                widgets.frame, SF_SHAPES_VGA, shapes->get_vga_file(), pal.data(), widgets.draw,
                false, 1, 2);
	}
	Shape_file_info* faces = studio.get_faces_file();
	if (!face_preview && faces && faces->get_vga_file()) {
		face_preview = std::make_unique<Shape_single>(
		        widgets.face, nullptr, [](int shape) { return shape < 1024; }, nullptr,
		        SF_FACES_VGA, faces->get_vga_file(), pal.data(), widgets.face_draw, false, 2, 2);
	}
}

void Npc_editor::set_handle(std::uint64_t handle) {
	// The handle has 64 bits and may not fit into a pointer, so a heap copy is attached. g_free
	// runs when the copy is replaced or the window is destroyed.
	auto* stored = static_cast<std::uint64_t*>(g_malloc(sizeof(std::uint64_t)));
	*stored      = handle;
	g_object_set_data_full(G_OBJECT(window), "user_data", stored, g_free);
}

std::uint64_t Npc_editor::get_handle() const {
	const auto* stored =
	        static_cast<const std::uint64_t*>(g_object_get_data(G_OBJECT(window), "user_data"));
	// Before a handle has been stored the answer is 0, the same as for a new NPC.
	return stored ? *stored : 0;
}

void Npc_editor::reset_schedules() {
	for (int i = 0; i < slots; i++) {
		set_schedule(i, -1, 0, 0, 0);
	}
}

void Npc_editor::set_schedule(int slot, int type, int x, int y, int z) {
	if (slot < 0 || slot >= slots) {
		return;
	}
	GtkWidget* label = widgets.sched_labels[slot];
	// The number is stored next to the text because save sends the number and cannot get it back
	// from the label: each type outside the table shows the same dashes.
	g_object_set_data(G_OBJECT(label), "user_data", GINT_TO_POINTER(type));
	gtk_label_set_text(GTK_LABEL(label), npc_schedule_name(type));
	GtkWidget* spins[3];
	if (position_spins(widgets.sched_locs[slot], spins)) {
		const int values[3] = {x, y, z};
		for (int i = 0; i < 3; i++) {
			widen_and_set(spins[i], values[i]);
		}
	}
	// A position of x 0 and y 0 counts as not set, whatever z is, and then there is nothing to
	// locate.
	gtk_widget_set_sensitive(widgets.sched_locates[slot], x != 0 || y != 0);
}

void Npc_editor::set_spin_value(const char* id, int value, bool sensitive) {
	set_spin_value(studio.get_widget(id), value, sensitive);
}

void Npc_editor::set_spin_value(GtkWidget* spin, int value, bool sensitive) {
	if (!spin || !GTK_IS_SPIN_BUTTON(spin)) {
		return;
	}
	// Each fill starts from the builder's range, widened only as needed.
	auto range = spin_ranges.find(spin);
	if (range == spin_ranges.end()) {
		double low = 0, high = 0;
		gtk_spin_button_get_range(GTK_SPIN_BUTTON(spin), &low, &high);
		range = spin_ranges.emplace(spin, std::make_pair(low, high)).first;
	}
	gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), range->second.first, range->second.second);
	widen_and_set(spin, value);
	gtk_widget_set_sensitive(spin, sensitive);
}

void Npc_editor::set_combo_value(const char* id, int value) {
	set_combo_value(studio.get_widget(id), value);
}

// A value that the list does not offer leaves the combo without an active entry and is remembered
// in combo_values. With four entries and a value of 9, the combo shows nothing, and
// get_combo_value still returns 9, so saving does not change it.
void Npc_editor::set_combo_value(GtkWidget* combo, int value) {
	if (!combo || !GTK_IS_COMBO_BOX(combo)) {
		return;
	}
	GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
	const int     count = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
	if (value >= 0 && value < count) {
		gtk_combo_box_set_active(GTK_COMBO_BOX(combo), value);
		combo_values.erase(combo);
	} else {
		gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
		combo_values[combo] = value;
	}
}

int Npc_editor::get_combo_value(const char* id) {
	GtkWidget* combo = studio.get_widget(id);
	return combo && GTK_IS_COMBO_BOX(combo) ? get_combo_value(combo) : -1;
}

int Npc_editor::get_combo_value(GtkWidget* combo) {
	const int  index = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
	const auto kept  = combo_values.find(combo);
	// An entry picked by the user has an index of 0 or more and so wins over the remembered value.
	return index < 0 && kept != combo_values.end() ? kept->second : index;
}

void Npc_editor::sensitize_preset_targets() {
	for (GtkWidget* w : {widgets.face, widgets.shape, widgets.alignment, widgets.attack_mode}) {
		gtk_widget_set_sensitive(w, TRUE);
	}
	for (GtkWidget* child : children_of(widgets.props_table)) {
		gtk_widget_set_sensitive(property_spin(child), TRUE);
	}
}

void Npc_editor::set_usecode_entry(int npc_number, int usecode, const std::string& name) {
	// NPCs below 256 show their usecode as a fixed number. From 256 on it can be edited, and a
	// name, if there is one, is shown in place of the number.
	const bool editable = npc_number >= 256;
	if (editable && !name.empty()) {
		set_entry(widgets.usecode_entry, name.c_str(), true);
	} else {
		set_num_entry(widgets.usecode_entry, usecode, true, editable);
	}
}

void Npc_editor::set_buttons_sensitive(bool on) {
	for (GtkWidget* w : {widgets.okay_btn, widgets.apply_btn, widgets.cancel_btn}) {
		gtk_widget_set_sensitive(w, on);
	}
}

// --- Opening -------------------------------------------------------------------------

void Npc_editor::open(const std::uint8_t* data, int length) {
	make_previews();
	// save switches these two off while a new NPC waits for its place on the map, so they are
	// switched on again here.
	gtk_widget_set_sensitive(widgets.apply_btn, TRUE);
	gtk_widget_set_sensitive(widgets.cancel_btn, TRUE);
	if (data) {
		Npc npc;
		// Decoding comes before the question about unsaved edits, so a message that cannot be read
		// does not make the user give up any.
		if (!decode(data, length, npc)) {
			std::cout << "Error decoding npc" << std::endl;
			return;
		}
		if (gtk_widget_get_visible(window) &&
		    !studio.ask_discard(modified, "NPC", GTK_WINDOW(window))) {
			return;
		}
		fill(npc);
	} else {
		if (gtk_widget_get_visible(window) &&
		    !studio.ask_discard(modified, "NPC", GTK_WINDOW(window))) {
			return;
		}
		if (!set_up_new_npc()) {
			return;
		}
	}
	remove_statusbar(widgets.status, status_context, status_message);
	status_message        = 0;
	const bool engine_npc = data != nullptr;
	gtk_widget_set_sensitive(widgets.show_gump, engine_npc);
	gtk_widget_set_sensitive(widgets.locate_frame, engine_npc);
	// A new NPC is sent with Apply and then placed by a click on the map. Okay would close the
	// window before that, so it is hidden.
	gtk_widget_set_visible(widgets.okay_btn, engine_npc);
	gtk_widget_set_visible(widgets.status, FALSE);
	studio.update_npc_presets_list();
	gtk_window_present(GTK_WINDOW(window));
}

bool Npc_editor::decode(const std::uint8_t* data, int length, Npc& npc) {
	return read_npc_message(data, length, npc.handle, npc.tx, npc.ty, npc.tz, npc.shape, npc.frame,
	                        npc.face, npc.name, npc.number, npc.ident, npc.usecode,
	                        npc.usecode_name, npc.properties, npc.attack_mode, npc.alignment,
	                        npc.words[0], npc.words[1], npc.words[2], npc.schedules);
}

void Npc_editor::fill(const Npc& npc) {
	// Setting the widgets emits the same signals as typing, and with this flag up changed()
	// ignores them.
	filling = true;
	set_handle(npc.handle);
	// Both the bytes as received and the text as shown are kept, so name_for_engine can tell an
	// untouched name and send the original bytes.
	received_name = npc.name;
	shown_name    = codepage_to_utf8(npc.name.c_str(), studio.get_codepage().c_str());
	set_entry(widgets.name_entry, shown_name.c_str(), true);
	set_num_entry(widgets.num_entry, npc.number, true, false);
	set_num_entry(widgets.ident_entry, npc.ident, false, true);
	set_spin_value(widgets.shape, npc.shape);
	set_spin_value(widgets.frame, 16);
	set_spin_value(widgets.face, npc.face);
	// Called directly because the spin gives no signal when the new NPC has the same face as the
	// last one.
	face_changed();
	set_usecode_entry(npc.number, npc.usecode, npc.usecode_name);
	set_combo_value(widgets.attack_mode, npc.attack_mode);
	set_combo_value(widgets.alignment, npc.alignment);
	gtk_widget_set_sensitive(widgets.attack_mode, TRUE);
	gtk_widget_set_sensitive(widgets.alignment, TRUE);
	// The words are stored whole, since save starts from them and so preserves bits that have no
	// toggle.
	for (int i = 0; i < 3; i++) {
		words[i] = npc.words[i];
	}
	if (GtkWidget* table = widgets.flags_table) {
		set_npc_flag_toggles(table, words);
	}
	for (int i = 0; i < property_count; i++) {
		properties[i] = npc.properties[i];
	}
	if (GtkWidget* table = widgets.props_table) {
		for (GtkWidget* child : children_of(table)) {
			GtkWidget* spin  = property_spin(child);
			// The property is taken from the spin's name and not from its place in the table, so
			// the table may be rearranged freely.
			const int  index = parse_npc_prop_name(name_of(spin));
			if (index >= 0) {
				set_spin_value(spin, properties[index]);
			}
		}
	}
	sensitize_preset_targets();
	// The message need not mention each slot, so all are emptied first; otherwise the schedules of
	// the previous NPC would remain.
	reset_schedules();
	for (const Npc_schedule& s : npc.schedules) {
		if (s.time < slots) {
			// The type is unsigned in the message; as a signed 16-bit number 0xFFFF becomes -1, an
			// empty slot.
			set_schedule(s.time, static_cast<std::int16_t>(s.type), s.tx, s.ty, s.tz);
		}
	}
	filling = false;
	connect_change_signals_once();
}

void Npc_editor::connect_change_signals_once() {
	if (change_signals_connected) {
		return;
	}
	// The window is reused, and a second connection would call the handler twice for each change.
	change_signals_connected = true;
	ZorelStudio::connect_change_signals(window, G_CALLBACK(npc_changed), nullptr, untracked,
	                                    G_N_ELEMENTS(untracked));
}

bool Npc_editor::set_up_new_npc() {
	// All requests and checks come before the first widget is touched, so a failed call leaves the
	// dialog as it was.
	if (!studio.server_connected()) {
		std::cout << "Error sending data to server." << std::endl;
		return false;
	}
	std::uint8_t reply[server_max_payload];
	int          type = -1;
	const int length = request_server_reply(Server_message_type::npc_count, nullptr, 0, type, reply,
	                                        server_max_payload);
	if (length < 0) {
		std::cout << "Error sending data to server." << std::endl;
		return false;
	}
	// Only the engine's count reply, whole, gives the number.
	if (type != static_cast<int>(Server_message_type::npc_count) || length < 4) {
		std::cout << "Error reading the NPC count from server." << std::endl;
		return false;
	}
	// The count serves as the new NPC's number, since numbering starts at 0. With a count of 300
	// the new NPC is 300, its usecode is 1324 and the usecode can be edited.
	const int n = get_u16(reply + 2);
	filling     = true;
	set_handle(0);
	received_name.clear();
	shown_name.clear();
	// Unlisted combo values belonged to the previous NPC.
	combo_values.clear();
	set_num_entry(widgets.num_entry, n, true, false);
	set_num_entry(widgets.usecode_entry, n + 1024, true, n >= 256);
	set_spin_value(widgets.face, n);
	face_changed();
	// -1 is no valid shape, so save refuses the NPC until one has been chosen.
	set_spin_value(widgets.shape, -1);
	set_spin_value(widgets.frame, 0);
	set_entry(widgets.name_entry, "", true);
	set_num_entry(widgets.ident_entry, 0, false, true);
	set_combo_index(widgets.attack_mode, 0, true);
	set_combo_index(widgets.alignment, 0, true);
	// Bits and properties without a widget are sent from these members, so they are cleared as
	// well as the widgets.
	for (auto& w : words) {
		w = 0;
	}
	if (GtkWidget* table = widgets.flags_table) {
		set_npc_flag_toggles(table, words);
	}
	set_toggle(widgets.flag_tf_05, true);
	for (int& p : properties) {
		p = 0;
	}
	if (GtkWidget* table = widgets.props_table) {
		for (GtkWidget* child : children_of(table)) {
			GtkWidget* spin = property_spin(child);
			set_spin_value(spin, 12);
		}
	}
	sensitize_preset_targets();
	reset_schedules();
	filling = false;
	return true;
}

// Hides the dialogs and drops unsaved edits without asking.
void Npc_editor::close() {
	gtk_widget_hide(window);
	gtk_widget_hide(widgets.schedule_dialog);
	modified = false;
	// They draw from the files of the game being closed.
	shape_preview.reset();
	face_preview.reset();
}

// --- Saving --------------------------------------------------------------------------

bool Npc_editor::name_for_engine(std::string& name) {
	const std::string typed = gtk_entry_get_text(GTK_ENTRY(widgets.name_entry));
	// Converting the shown text back need not give the same bytes, so an unedited name is sent
	// exactly as it was received.
	if (typed == shown_name) {
		name = received_name; // Unchanged: the bytes as they came.
		return true;
	}
	const char* codepage = studio.get_codepage().c_str();
	name                 = utf8_to_codepage(typed.c_str(), codepage);
	// Characters that the code page lacks do not survive the way there and back, so a difference
	// reveals them before a damaged name is sent.
	if (codepage_to_utf8(name.c_str(), codepage) != typed) {
		alert("The name \"%s\" cannot be written in the game's code page (%s).", typed.c_str(),
		      codepage);
		return false;
	}
	return true;
}

// Gathers and checks the fields, then sends them as one message. False means that nothing was
// accepted for sending, and the stored words and properties are unchanged then.
bool Npc_editor::save() {
	std::cout << "In save_npc_window()" << std::endl;
	const std::uint64_t handle  = get_handle();
	const int           number  = get_num_entry(widgets.num_entry, 0);
	const int           ident   = get_num_entry(widgets.ident_entry, 0);
	const int           shape   = get_num_entry(widgets.shape, 0);
	const int           frame   = get_num_entry(widgets.frame, 0);
	const int           face    = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widgets.face));
	const char*         uc_text = gtk_entry_get_text(GTK_ENTRY(widgets.usecode_entry));
	int                 usecode = 0;
	std::string         usecode_name;
	// Text that is not a number is sent as a usecode name, with 0 as the number.
	if (!parse_usecode_number(uc_text ? uc_text : "", usecode)) {
		usecode      = 0;
		usecode_name = uc_text;
	}
	const int attack_mode = get_combo_value(widgets.attack_mode);
	const int alignment   = get_combo_value(widgets.alignment);

	Shape_file_info* shapes = studio.get_shapes_file();
	Vga_file*        vga    = shapes ? shapes->get_vga_file() : nullptr;
	Shape_frame*     first =
            vga && shape >= 0 && shape < vga->get_num_shapes() ? vga->get_shape(shape, 0) : nullptr;
	// The number must lie within the shapes file, and a shape whose frame 0 is not RLE, a flat
	// tile, is refused too.
	if (!vga || shape < 0 || shape >= vga->get_num_shapes() || (first && !first->is_rle())) {
		alert("You must set a valid shape #.");
		return false;
	}
	std::string name;
	if (!name_for_engine(name)) {
		return false;
	}
	// Works on a copy that starts from the received words, so bits without a toggle go back to the
	// engine unchanged. The properties below are treated alike.
	std::uint32_t flags[3] = {words[0], words[1], words[2]};
	if (GtkWidget* table = widgets.flags_table) {
		read_npc_flag_toggles(table, flags);
	}
	int props[property_count];
	std::copy(properties, properties + property_count, props);
	if (GtkWidget* table = widgets.props_table) {
		for (GtkWidget* child : children_of(table)) {
			GtkWidget* spin  = property_spin(child);
			const int  index = parse_npc_prop_name(name_of(spin));
			if (index >= 0) {
				props[index] = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
			}
		}
	}
	std::vector<Npc_schedule> schedules;
	for (int slot = 0; slot < slots; slot++) {
		const int type = label_schedule(widgets.sched_labels[slot]);
		// Empty slots are left out of the message; each schedule sent carries its slot in time.
		if (type < 0 || type > 31) {
			continue;
		}
		GtkWidget*   spins[3];
		Npc_schedule s;
		s.time = static_cast<std::uint16_t>(slot);
		s.type = static_cast<std::uint16_t>(type);
		if (position_spins(widgets.sched_locs[slot], spins)) {
			s.tx = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spins[0]));
			s.ty = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spins[1]));
			s.tz = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spins[2]));
		}
		schedules.push_back(s);
	}
	// The dialog has no fields for the NPC's own position, so its three coordinates are sent as
	// -1.
	if (write_npc_message(handle, -1, -1, -1, shape, frame, face, name,
	                      static_cast<std::int16_t>(number), static_cast<std::int16_t>(ident),
	                      usecode, usecode_name, props, static_cast<std::int16_t>(attack_mode),
	                      static_cast<std::int16_t>(alignment), flags[0], flags[1], flags[2],
	                      static_cast<std::int16_t>(schedules.size()), schedules.data()) != 0) {
		std::cout << "Error sending npc data to server" << std::endl;
		return false;
	}
	std::cout << "Sent npc data to server" << std::endl;
	modified = false;
	// An NPC already in the game is simply refreshed in the lists. A new one still needs a click
	// on the map, and until placed_reply reports it Apply and Cancel are off, so it cannot be sent
	// twice.
	if (handle) {
		studio.update_npc(number);
	} else {
		status_message = set_statusbar(widgets.status, status_context,
		                               "Click on map at place to insert npc");
		gtk_widget_set_visible(widgets.status, TRUE);
		gtk_widget_set_sensitive(widgets.apply_btn, FALSE);
		gtk_widget_set_sensitive(widgets.cancel_btn, FALSE);
		studio.set_reply_callback(placed_reply, this);
	}
	return true;
}

void Npc_editor::npc_placed(int type) {
	// Other replies can reach the callback too; just the one for an inserted object finishes the
	// placing.
	if (type != static_cast<int>(Server_message_type::object_inserted)) {
		return;
	}
	gtk_widget_hide(window);
	modified = false;
	studio.update_npc(get_num_entry(widgets.num_entry, 0));
}

// --- Buttons ---------------------------------------------------------------------------

void Npc_editor::okay() {
	// If saving fails the window stays open with the entries as typed, so the user can correct
	// them.
	if (save()) {
		studio.npcs_modified = true;
		gtk_widget_hide(window);
		modified = false;
	}
}

void Npc_editor::apply() {
	if (save()) {
		studio.npcs_modified = true;
	}
}

// Returns false when the user chooses to keep the edits, and the window then stays open.
bool Npc_editor::cancel(GtkWindow* parent) {
	if (!studio.ask_discard(modified, "NPC", parent)) {
		return false;
	}
	gtk_widget_hide(window);
	modified = false;
	return true;
}

void Npc_editor::show_gump() {
	std::cout << "In on_npc_show_gump_clicked()" << std::endl;
	std::uint8_t        bytes[8];
	const std::uint64_t handle = get_handle();
	// The handle is sent low byte first, in the same order whatever the machine's own byte order
	// is.
	for (int i = 0; i < 8; i++) {
		bytes[i] = static_cast<std::uint8_t>(handle >> (8 * i));
	}
	studio.send_to_server(Server_message_type::show_gump, bytes, 8);
	std::cout << "Sent npc container data to server" << std::endl;
}

void Npc_editor::locate() {
	const int          number   = get_num_entry(widgets.num_entry, 0);
	const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(number & 0xff),
	                               static_cast<std::uint8_t>((number >> 8) & 0xff)};
	studio.send_to_server(Server_message_type::locate_npc, bytes, 2);
}

void Npc_editor::browse_usecode() {
	const char* chosen = studio.choose_usecode(true);
	// Null or an empty choice leaves the entry as it was.
	if (chosen && *chosen) {
		set_entry(widgets.usecode_entry, chosen, true);
	}
}

// Keeps the frame's label in step with the spin; fill and set_up_new_npc call it directly, and the
// spin's signal reaches it through on_npc_face_changed.
void Npc_editor::face_changed() {
	char text[32];
	std::snprintf(text, sizeof text, "Face #%d",
	              gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widgets.face)));
	gtk_frame_set_label(GTK_FRAME(widgets.face_frame), text);
}

void Npc_editor::changed() {
	// Values put in by fill or set_up_new_npc are no edits and must not lead to a question about
	// discarding them.
	if (!filling) {
		modified = true;
	}
}

// --- Schedules -------------------------------------------------------------------------

void Npc_editor::choose_schedule_for(GtkWidget* button) {
	// The button's name ends in its slot's digit.
	const char*       name = name_of(button);
	const std::size_t n    = std::strlen(name);
	const int         slot = n == 0 ? -1 : name[n - 1] - '0';
	// A last character that is no digit gives a number outside the slots, as 'x' gives 72, and is
	// refused here. A single digit also means that at most ten slots can be told apart.
	if (slot < 0 || slot >= slots) {
		return;
	}
	GtkWidget* label  = widgets.sched_labels[slot];
	GtkWidget* dialog = widgets.schedule_dialog;
	// The dialog is shared by the slots and opened many times, but its buttons are connected once.
	if (!schedule_buttons_connected) {
		schedule_buttons_connected = true;
		for (GtkWidget* b : children_of(widgets.sched_btns)) {
			if (GTK_IS_BUTTON(b)) {
				g_signal_connect(b, "clicked", G_CALLBACK(schedule_button_clicked), dialog);
			}
		}
	}
	// The dialog carries the label of the slot being set, and schedule_chosen reads it from there.
	g_object_set_data(G_OBJECT(dialog), "user_data", label);
	gtk_window_present(GTK_WINDOW(dialog));
}

void Npc_editor::schedule_chosen(GtkWidget* button) {
	GtkWidget*  dialog = widgets.schedule_dialog;
	auto*       label  = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dialog), "user_data"));
	const char* name   = name_of(button);
	// The type starts at the sixth character of the button's name, so a shorter name has none.
	if (!label || std::strlen(name) < 6) {
		return;
	}
	const int type = std::atoi(name + 5);
	g_object_set_data(G_OBJECT(label), "user_data", GINT_TO_POINTER(type));
	gtk_label_set_text(GTK_LABEL(label), npc_schedule_name(type));
	std::cout << "Chose schedule " << type << std::endl;
	gtk_widget_hide(dialog);
	// The type is kept on a label and not in an input widget, so the edit is reported by hand.
	changed();
}

// Asks for the game's present position or, with pick, for the next click on the map. The button's
// parent holds the slot's three spins and is remembered until the reply comes.
void Npc_editor::position_from_engine(GtkWidget* button, bool pick) {
	GtkWidget* container = gtk_widget_get_parent(button);
	const auto type =
	        pick ? Server_message_type::pick_position : Server_message_type::game_position;
	if (!studio.send_to_server(type)) {
		std::cout << "Error sending message to server" << std::endl;
		return;
	}
	// Done after the request went out, so a failed one does not leave the buttons disabled with no
	// reply to expect.
	if (pick) {
		status_message = set_statusbar(widgets.status, status_context,
		                               "Click on map to set schedule position");
		gtk_widget_set_visible(widgets.status, TRUE);
		set_buttons_sensitive(false);
	}
	// The callback gets a pointer to this member, so it must be filled first. There is one such
	// request at a time: a new one replaces the old.
	position_request = {this, container, pick};
	studio.set_reply_callback(position_reply, &position_request);
}

void Npc_editor::restore_buttons_after_pick() {
	gtk_statusbar_remove_all(GTK_STATUSBAR(widgets.status), status_context);
	status_message = 0;
	gtk_widget_set_visible(widgets.status, FALSE);
	set_buttons_sensitive(true);
}

void Npc_editor::position_received(int type, const std::uint8_t* payload, int length,
                                   GtkWidget* container, bool pick) {
	const int wanted = static_cast<int>(pick ? Server_message_type::pick_position
	                                         : Server_message_type::game_position);
	// A reply shorter than its four values is no position.
	if (type == wanted && length >= 8) {
		GtkWidget* spins[3];
		if (position_spins(container, spins)) {
			int values[3];
			for (int i = 0; i < 3; i++) {
				// x, y and z are read from offsets 0, 2 and 4, two bytes each; the fourth value is
				// not used here.
				values[i] = get_u16(payload + 2 * i);
				widen_and_set(spins[i], values[i]);
			}
			// The reply knows the container and not the slot, so the slot is searched for, and its
			// locate button follows the same rule as in set_schedule.
			for (int slot = 0; slot < slots; slot++) {
				if (widgets.sched_locs[slot] == container) {
					gtk_widget_set_sensitive(widgets.sched_locates[slot],
					                         values[0] != 0 || values[1] != 0);
				}
			}
		}
	}
	// Both a click and a cancelled pick end the waiting. A click reply too short to hold a
	// position also brings the buttons back.
	if (pick && (type == wanted || type == static_cast<int>(Server_message_type::cancel))) {
		restore_buttons_after_pick();
	}
}

void Npc_editor::locate_position(GtkWidget* button) {
	GtkWidget* spins[3];
	if (!position_spins(gtk_widget_get_parent(button), spins)) {
		return;
	}
	std::uint8_t bytes[8];
	// Just x and y are sent, with four bytes each; the height plays no part in moving the view.
	put_i32(bytes, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spins[0])));
	put_i32(bytes + 4, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spins[1])));
	studio.send_to_server(Server_message_type::view_pos, bytes, 8);
}

// --- The application object's side -------------------------------------------------------

Npc_editor* ZorelStudio::get_npc_editor() const {
	// Null until open_npc_window has been called for the first time.
	return npc_editor.get();
}

void ZorelStudio::open_npc_window(const std::uint8_t* data, int length) {
	// Made on the first opening and kept, so later openings reuse the widgets already looked up
	// and the signals already connected.
	if (!npc_editor) {
		npc_editor = std::make_unique<Npc_editor>(*this);
	}
	npc_editor->open(data, length);
}

void ZorelStudio::close_npc_window() {
	if (npc_editor) {
		npc_editor->close();
	}
}

bool ZorelStudio::save_npc_window() {
	// Without an editor there is nothing to save, which counts as failure.
	return npc_editor && npc_editor->save();
}

void ZorelStudio::set_npc_schedule(int slot, int type, int x, int y, int z) {
	if (npc_editor) {
		npc_editor->set_schedule(slot, type, x, y, z);
	}
}

// --- Exported handlers -------------------------------------------------------------------

namespace {
	// Gives null as long as there is no studio or no editor. The latter also holds while the
	// constructor runs, so signals raised during it have no effect.
	Npc_editor* editor() {
		ZorelStudio* s = ZorelStudio::get_instance();
		return s ? s->get_npc_editor() : nullptr;
	}
} // namespace

void on_npc_face_changed(GtkSpinButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->face_changed();
	}
}

extern "C" {

G_MODULE_EXPORT void on_open_npc_activate(GtkMenuItem*, gpointer) {
	// Null data asks for a new NPC.
	studio().open_npc_window(nullptr, 0);
}

G_MODULE_EXPORT void on_npc_okay_btn_clicked(GtkButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->okay();
	}
}

G_MODULE_EXPORT void on_npc_apply_btn_clicked(GtkButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->apply();
	}
}

G_MODULE_EXPORT void on_npc_cancel_btn_clicked(GtkButton* button, gpointer) {
	if (Npc_editor* e = editor()) {
		// The button's own top window becomes the parent of the question about unsaved edits.
		e->cancel(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(button))));
	}
}

G_MODULE_EXPORT gboolean on_npc_window_delete_event(GtkWidget* window, GdkEvent*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->cancel(GTK_WINDOW(window));
	} else {
		gtk_widget_hide(window);
	}
	// TRUE keeps GTK from destroying the window, which is needed again at the next opening, even
	// when the user chose to go on editing.
	return TRUE;
}

G_MODULE_EXPORT void on_npc_show_gump_clicked(GtkButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->show_gump();
	}
}

G_MODULE_EXPORT void on_npc_locate_clicked(GtkButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->locate();
	}
}

G_MODULE_EXPORT void on_npc_usecode_browse_clicked(GtkButton*, gpointer) {
	if (Npc_editor* e = editor()) {
		e->browse_usecode();
	}
}

G_MODULE_EXPORT void on_npc_set_sched(GtkWidget* button, gpointer) {
	if (Npc_editor* e = editor()) {
		e->choose_schedule_for(button);
	}
}

G_MODULE_EXPORT void on_sched_loc_clicked(GtkButton* button, gpointer) {
	if (Npc_editor* e = editor()) {
		// Takes the position the game is at now; on_sched_loc_click below waits for a click on the
		// map instead.
		e->position_from_engine(GTK_WIDGET(button), false);
	}
}

G_MODULE_EXPORT void on_sched_loc_click(GtkButton* button, gpointer) {
	if (Npc_editor* e = editor()) {
		e->position_from_engine(GTK_WIDGET(button), true);
	}
}

G_MODULE_EXPORT void on_sched_loc_locate(GtkButton* button, gpointer) {
	if (Npc_editor* e = editor()) {
		e->locate_position(GTK_WIDGET(button));
	}
}

} // extern "C"
