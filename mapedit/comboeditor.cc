/*
 * Edits one combo in a builder window that outlives the editor objects: GTK signals reach the
 * current editor through the window's "user_data", and do nothing when it is null. A press on the
 * picture selects a member, set_controls() copies that member into the spin buttons, and the
 * change handlers copy edits back and set the modified flag. The setting_controls flag keeps the
 * program's own filling of controls from counting as an edit. save() writes the combo into the
 * open archive and passes a copy to the archive's browser, while the ZorelStudio commands create,
 * replace, hide and feed the editor.
 */
#include "mapedit/comboeditor.h"

#include <iostream>
#include <string>

#include "files/exceptions.h"
#include "mapedit/combobrowser.h"
#include "mapedit/handlers.h"
#include "mapedit/link.h"
#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/shapevga.h"

namespace {
	// Any widget of the window leads to the editor by way of its toplevel. The result is null
	// between one editor's destruction and the next one's construction, so every caller tests it.
	Combo_editor* editor_of(GtkWidget* w) {
		GtkWidget* top = w ? gtk_widget_get_toplevel(w) : nullptr;
		return top ? static_cast<Combo_editor*>(g_object_get_data(G_OBJECT(top), "user_data"))
		           : nullptr;
	}

	gboolean on_combo_draw(GtkWidget* w, cairo_t* cr, gpointer) {
		if (Combo_editor* ed = editor_of(w)) {
			ed->render(cr);
		}
		// TRUE ends the handling of the signal here, so no later handler paints over the picture.
		return TRUE;
	}

	ZorelStudio* studio() {
		return ZorelStudio::get_instance();
	}
} // namespace

Combo_editor::Combo_editor(Shapes_vga_file* shapes_file, const std::uint8_t* pal)
    : Shape_draw(shapes_file, pal,
                 studio() ? studio()->get_widget("combo_draw") : gtk_drawing_area_new()),
      window(studio() ? studio()->get_widget("combo_win") : nullptr), shapes(shapes_file) {
	// The information gives the members' tile counts; a converting load
	// is saved later.
	if (shapes && studio() && shapes->read_info(studio()->get_game_type(), true)) {
		studio()->shape_info_modified = studio()->shape_data_modified = true;
	}
	combo = std::make_unique<Combo>(shapes);
	if (window) {
		g_object_set_data(G_OBJECT(window), "user_data", this);
		// The window and drawing area outlive editors: connect them once.
		if (!g_object_get_data(G_OBJECT(window), "combo_connected")) {
			// The mark is kept on the window, not in the editor, so the next editor sees it. A
			// second connection would run each handler twice per event. The handlers get no editor
			// pointer as data, since that would dangle once this editor is replaced.
			g_object_set_data(G_OBJECT(window), "combo_connected", GINT_TO_POINTER(1));
			g_signal_connect(drawing_area, "draw", G_CALLBACK(on_combo_draw), nullptr);
			gtk_widget_add_events(drawing_area, GDK_EXPOSURE_MASK | GDK_BUTTON1_MOTION_MASK |
			                                            GDK_BUTTON_PRESS_MASK |
			                                            GDK_BUTTON_RELEASE_MASK);
			g_signal_connect(window, "delete-event", G_CALLBACK(on_combo_win_delete_event),
			                 nullptr);
		}
	}
	set_controls();
}

Combo_editor::~Combo_editor() {
	if (window) {
		// From here on editor_of() finds nothing, so a late signal can't reach the destroyed
		// editor.
		g_object_set_data(G_OBJECT(window), "user_data", nullptr);
	}
	// The builder keeps the drawing area for the next editor.
	drawing_area = nullptr;
}

GtkWidget* Combo_editor::widget(const char* id) const {
	return studio() ? studio()->get_widget(id) : nullptr;
}

void Combo_editor::set_spin(const char* id, int upper, int value, bool sensitive) {
	if (GtkWidget* w = widget(id)) {
		GtkSpinButton* spin = GTK_SPIN_BUTTON(w);
		// The range goes first because GTK clamps a value to the current range: with an old range
		// of 0..3, a value of 7 would be stored as 3. Both calls can emit a change signal, so
		// callers hold setting_controls.
		gtk_spin_button_set_range(spin, 0, upper);
		gtk_spin_button_set_value(spin, value);
		gtk_widget_set_sensitive(w, sensitive);
	}
}

int Combo_editor::spin_value(const char* id) const {
	GtkWidget* w = widget(id);
	return w ? gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(w)) : 0;
}

void Combo_editor::set_combo(std::unique_ptr<Combo> c, int index) {
	// The editor owns the combo it is given; null starts an empty one, so the other methods can
	// use combo without a test.
	combo      = c ? std::move(c) : std::make_unique<Combo>(shapes);
	file_index = index;
	// An index into the former combo's members means nothing in the new one.
	selected   = -1;
	// The name goes in under the guard: a freshly loaded combo is unchanged.
	setting_controls = true;
	if (GtkWidget* name = widget("combo_name")) {
		gtk_entry_set_text(GTK_ENTRY(name), combo->get_name().c_str());
		gtk_widget_set_sensitive(name, TRUE);
	}
	// The guard is a plain flag, not a counter: set_controls() sets and clears it itself, so it
	// can't be called inside a guarded stretch without ending that stretch early.
	setting_controls = false;
	modified         = false;
	set_controls();
	redraw();
}

// Places are shown relative to the combo's start tile: with a start of 100, a member at tx 103
// shows 3. A tile is 8 pixels wide, so a drawing area of 400 pixels allows 0 to 50. Without a
// selected member the four spin buttons are zeroed and disabled.
void Combo_editor::set_controls() {
	setting_controls        = true;
	const Combo_member* m   = combo ? combo->get_member(selected) : nullptr;
	const int           w   = drawing_area ? gtk_widget_get_allocated_width(drawing_area) : 0;
	const int           h   = drawing_area ? gtk_widget_get_allocated_height(drawing_area) : 0;
	const int           cnt = combo ? int(combo->get_members().size()) : 0;
	if (m) {
		set_spin("combo_locx", w / 8, m->tx - combo->get_start_tx(), true);
		set_spin("combo_locy", h / 8, m->ty - combo->get_start_ty(), true);
		set_spin("combo_locz", 15, m->tz, true);
		set_spin("combo_order", cnt - 1, selected, true);
	} else {
		for (const char* id : {"combo_locx", "combo_locy", "combo_locz", "combo_order"}) {
			set_spin(id, 0, 0, false);
		}
	}
	if (GtkWidget* remove = widget("combo_remove")) {
		gtk_widget_set_sensitive(remove, m != nullptr);
	}
	setting_controls = false;
}

void Combo_editor::redraw() {
	if (drawing_area) {
		gtk_widget_queue_draw(drawing_area);
	}
}

void Combo_editor::render(cairo_t* cr) {
	GdkRectangle area;
	if (!cr || !gdk_cairo_get_clip_rectangle(cr, &area)) {
		redraw();
		return;
	}
	configure();
	if (!image_buffer) {
		return;
	}
	// The exposed rectangle in logical pixels, as a press is converted.
	const int z  = settings().zoom;
	const int x0 = to_logical(area.x, z), y0 = to_logical(area.y, z);
	// The far edges are rounded up so that a partly covered logical pixel is painted too. At zoom
	// 3 (2 being one to one) a right edge of 100 gives (200 + 2) / 3 = 67, where rounding down
	// would give 66 and leave a strip unpainted.
	const int x1 = ((area.x + area.width) * 2 + z - 1) / z;
	const int y1 = ((area.y + area.height) * 2 + z - 1) / z;
	// The whole buffer is cleared first, or a member that was moved or removed would leave its old
	// picture behind.
	image_buffer->fill8(255);
	combo->draw(*this, selected, 0, 0);
	set_drawing_context(cr);
	show(x0, y0, x1 - x0, y1 - y0);
	// The cairo context belongs to the draw signal in progress and must not be kept after it.
	set_drawing_context(nullptr);
}

// The inverse of set_controls(): start tile plus spin value gives the member's tile. All three
// spin buttons are read at once, so the guard matters: while set_controls() fills the first, the
// others still hold the previous member's values, which would be written into the new one.
void Combo_editor::position_changed() {
	if (setting_controls) {
		return;
	}
	Combo_member* m = combo->get_member(selected);
	if (!m) {
		return;
	}
	m->tx    = std::int16_t(combo->get_start_tx() + spin_value("combo_locx"));
	m->ty    = std::int16_t(combo->get_start_ty() + spin_value("combo_locy"));
	m->tz    = std::int16_t(spin_value("combo_locz"));
	modified = true;
	redraw();
}

void Combo_editor::order_changed() {
	if (setting_controls || !combo->get_member(selected)) {
		return;
	}
	const int n = spin_value("combo_order");
	if (n == selected || n < 0 || n >= int(combo->get_members().size())) {
		return;
	}
	combo->move_member(selected, n);
	// The selection follows the member to its new index. The spin button already shows n and the
	// member count is the same, so the controls need no refill.
	selected = n;
	modified = true;
	redraw();
}

void Combo_editor::remove_selected() {
	if (!combo->get_member(selected)) {
		return;
	}
	combo->remove(selected);
	modified = true;
	// Cleared before set_controls(), which would otherwise show whichever member moved into the
	// freed index.
	selected = -1;
	set_controls();
	redraw();
}

// Only the flag is set here; save() reads the text from the entry.
void Combo_editor::name_changed() {
	if (!setting_controls) {
		modified = true;
	}
}

// Selects the member under a press of the first button; a press that hits none clears the
// selection.
void Combo_editor::pick(int button, double x, double y) {
	if (button != 1) {
		return;
	}
	const int   z  = settings().zoom;
	const int   px = to_logical(int(x), z), py = to_logical(int(y), z);
	const auto& ms = combo->get_members();
	selected       = -1;
	// Goes from the last member to the first, so where members overlap the one latest in the
	// drawing order is chosen.
	for (int i = int(ms.size()) - 1; i >= 0; i--) {
		const Combo_member& m = ms[std::size_t(i)];
		Shape_frame*        f = shapes ? shapes->get_shape(m.shape, m.frame) : nullptr;
		// Turns the press into a point relative to the member's origin, which lies 8 pixels right
		// and down per tile from the start and 4 pixels left and up per unit of lift. With a start
		// of 10, tx 12 and tz 2 the origin is at 16 - 8 = 8, so a press at px 8 tests point 0.
		if (f && f->has_point(px + 4 * m.tz + 8 * combo->get_start_tx() - 8 * m.tx,
		                      py + 4 * m.tz + 8 * combo->get_start_ty() - 8 * m.ty)) {
			selected = i;
			break;
		}
	}
	set_controls();
	redraw();
}

void Combo_editor::add_object(const std::uint8_t* data, int len, bool toggle) {
	std::uint64_t handle = 0;
	int           tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, quality = 0;
	std::string   name;
	// The message is decoded whole, but just the place, shape and frame go on to the combo.
	if (!read_object_message(data, len, handle, tx, ty, tz, shape, frame, quality, name)) {
		std::cout << "Error decoding object" << std::endl;
		return;
	}
	if (combo->add(tx, ty, tz, shape, frame, toggle) == Combo::Add_result::refused) {
		if (ZorelStudio* s = studio()) {
			// A refusal leaves the modified flag alone and is reported to the engine, where the
			// object was picked.
			for (const Combo_message& msg : Combo::refusal_messages()) {
				s->send_to_server(Server_message_type(msg.type), msg.payload.data(),
				                  int(msg.payload.size()));
			}
		}
		return;
	}
	modified = true;
	redraw();
}

// Puts the combo into the archive's entries in memory; flushing them is the work of save_combos().
bool Combo_editor::save() {
	if (GtkWidget* name = widget("combo_name")) {
		combo->set_name(gtk_entry_get_text(GTK_ENTRY(name)));
	}
	ZorelStudio* s    = studio();
	auto*        flex = s && s->get_files()
	                            ? dynamic_cast<Flex_file_info*>(s->get_files()->create("combos.flx"))
	                            : nullptr;
	if (!flex) {
		alert("Can't open 'combos.flx'");
		return false;
	}
	flex->set_modified();
	const std::vector<std::uint8_t> bytes = combo->write();
	// The archive takes ownership of the entry's bytes, so they are copied out of the vector into
	// an array of their own.
	auto                            data  = std::make_unique<std::uint8_t[]>(bytes.size());
	std::copy(bytes.begin(), bytes.end(), data.get());
	// A new combo, or one whose entry no longer exists, is appended.
	const int count = int(flex->size());
	// With 5 entries, file_index 2 replaces entry 2, while -1 or 7 gives index 5, one past the
	// last.
	const int index = file_index >= 0 && file_index < count ? file_index : count;
	flex->set(unsigned(index), std::move(data), int(bytes.size()));
	// The file's browser keeps its list in step with the entries, shown or
	// not: it gets the entry's index as it was (-1 appends).
	if (auto* chooser = dynamic_cast<Combo_chooser*>(flex->get_main_browser())) {
		// The browser gets its own copy, because this editor goes on changing its combo after
		// Apply.
		chooser->set_combo(std::make_unique<Combo>(*combo), file_index);
	}
	// Remembered so that a second Apply replaces the entry just appended instead of appending
	// another.
	file_index = index;
	modified   = false;
	return true;
}

// When saving fails the window stays open with the edits in it.
void Combo_editor::ok() {
	if (save() && window) {
		gtk_widget_hide(window);
	}
}

void Combo_editor::cancel() {
	ZorelStudio* s = studio();
	if (s && !s->ask_discard(modified, "Combo", window ? GTK_WINDOW(window) : nullptr)) {
		return;
	}
	if (window) {
		gtk_widget_hide(window);
	}
}

// --- The application's combo commands ------------------------------------------

void ZorelStudio::create_combo_editor() {
	auto* shapes =
	        shapes_file ? dynamic_cast<Shapes_vga_file*>(shapes_file->get_vga_file()) : nullptr;
	if (!shapes) {
		alert("'shapes.vga' file isn't present");
		return;
	}
	if (combo_editor && !ask_discard(combo_editor->modified_flag(), "Combo",
	                                 GTK_WINDOW(combo_editor->get_window()))) {
		return;
	}
	// The old editor must be gone before the new one is built: its destructor clears the window's
	// "user_data" and, run afterwards, would wipe out the new editor's pointer.
	combo_editor.reset();
	combo_editor =
	        std::make_unique<Combo_editor>(shapes, palette.empty() ? nullptr : palette.data());
	if (GtkWidget* win = combo_editor->get_window()) {
		gtk_widget_show(win);
	}
	if (GtkWidget* item = get_widget("pick_for_combo1")) {
		// Activates the menu item as if the user had chosen it, so its handler runs for each new
		// editor.
		gtk_menu_item_activate(GTK_MENU_ITEM(item));
	}
}

// Hides without asking. The editor object stays alive with its modified flag, which
// create_combo_editor() consults before replacing it.
void ZorelStudio::close_combo_editor() {
	if (combo_editor && combo_editor->get_window()) {
		gtk_widget_hide(combo_editor->get_window());
	}
}

void ZorelStudio::save_combos() {
	Shape_file_info* combos = files ? files->create("combos.flx") : nullptr;
	if (!combos) {
		return;
	}
	// Caught here and shown as an alert, as an exception must not travel through GTK's C code that
	// called the handler.
	try {
		combos->flush();
	} catch (const zorel_exception& e) {
		alert_failure(e);
	}
}

void ZorelStudio::combo_picked(const std::uint8_t* payload, int length, bool toggle) {
	// A hidden editor counts as closed, so the first object picked afterwards starts a new combo.
	if (!combo_editor || !combo_editor->get_window() ||
	    !gtk_widget_get_visible(combo_editor->get_window())) {
		create_combo_editor();
	}
	// Creation can fail for lack of a shapes file and leave no editor.
	if (combo_editor) {
		combo_editor->add_object(payload, length, toggle);
	}
}

// --- Handlers -------------------------------------------------------------------------

extern "C" {
G_MODULE_EXPORT void on_new_combo1_activate(GtkMenuItem*, gpointer) {
	if (ZorelStudio* s = studio()) {
		s->create_combo_editor();
	}
}

G_MODULE_EXPORT void on_save_combos1_activate(GtkMenuItem*, gpointer) {
	if (ZorelStudio* s = studio()) {
		s->save_combos();
	}
}

G_MODULE_EXPORT void on_combo_remove_clicked(GtkButton* b, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(b))) {
		ed->remove_selected();
	}
}

G_MODULE_EXPORT void on_combo_apply_clicked(GtkButton* b, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(b))) {
		ed->save();
	}
}

G_MODULE_EXPORT void on_combo_ok_clicked(GtkButton* b, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(b))) {
		ed->ok();
	}
}

G_MODULE_EXPORT void on_combo_cancel_clicked(GtkButton* b, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(b))) {
		ed->cancel();
	}
}

G_MODULE_EXPORT void on_combo_name_changed(GtkEntry* e, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(e))) {
		ed->name_changed();
	}
}

// The three place handlers share position_changed(), which reads all the place controls whichever
// one changed.
G_MODULE_EXPORT void on_combo_locx_changed(GtkSpinButton* s, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(s))) {
		ed->position_changed();
	}
}

G_MODULE_EXPORT void on_combo_locy_changed(GtkSpinButton* s, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(s))) {
		ed->position_changed();
	}
}

G_MODULE_EXPORT void on_combo_locz_changed(GtkSpinButton* s, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(s))) {
		ed->position_changed();
	}
}

G_MODULE_EXPORT void on_combo_order_changed(GtkSpinButton* s, gpointer) {
	if (Combo_editor* ed = editor_of(GTK_WIDGET(s))) {
		ed->order_changed();
	}
}

G_MODULE_EXPORT gboolean on_combo_draw_button_press_event(GtkWidget* w, GdkEventButton* event,
                                                          gpointer) {
	if (Combo_editor* ed = editor_of(w)) {
		ed->pick(int(event->button), event->x, event->y);
	}
	return TRUE;
}
}

gboolean on_combo_win_delete_event(GtkWidget* w, GdkEvent*, gpointer) {
	if (Combo_editor* ed = editor_of(w)) {
		ed->cancel();
	} else {
		gtk_widget_hide(w);
	}
	// TRUE stops GTK's default answer to a close request, which destroys the window; it has to
	// survive for the next editor.
	return TRUE;
}
