/*
 * Runs the editing windows for a single map object, a container and a barge. A message is decoded
 * into the window's widgets by fill(), and save() reads the widgets back and sends them to the
 * server under the same handle. ZorelStudio makes each editor at its first opening and keeps it,
 * so closing a window only hides it. Object_editor serves both objects and containers, told apart
 * by its container flag. A new barge has handle 0 and needs a further step: once it's sent, the
 * window waits for the server's reply that an object was inserted.
 */
#include "mapedit/objedit.h"

#include <iostream>
#include <utility>

#include "files/exceptions.h"
#include "mapedit/codepage.h"
#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/shapevga.h"

namespace {
	ZorelStudio* studio_instance() {
		return ZorelStudio::get_instance();
	}
	// Null until the window has been opened once, since the editor is made then; the handlers
	// below do nothing in that case.
	Object_editor* object_editor() {
		ZorelStudio* s = studio_instance();
		return s ? s->get_obj_editor() : nullptr;
	}
	Object_editor* container_editor() {
		ZorelStudio* s = studio_instance();
		return s ? s->get_cont_editor() : nullptr;
	}
	Barge_editor* barge_editor() {
		ZorelStudio* s = studio_instance();
		return s ? s->get_barge_editor() : nullptr;
	}
} // namespace

// Highest frame number to allow for the shape, or -1 when the file or the shape is missing.
int object_frame_bound(Vga_file* vga, int shape) {
	if (!vga || shape < 0 || shape >= vga->get_num_shapes()) {
		return -1;
	}
	// Reading frame 0 makes the frame count known.
	vga->get_shape(shape, 0);
	// Bit 32 is added to the last frame's number, so a shape with frames has a bound of at least
	// 32: 10 frames give 9 | 32 = 41, while 40 frames give 39, where the bit is already set.
	return (vga->get_num_frames(shape) - 1) | 32;
}

// --- Object and container -----------------------------------------------------------

Object_editor::Widgets::Widgets(const ZorelStudio& studio, bool container) {
	using Named                         = std::pair<GtkWidget * Widgets::*, const char*>;
	// Pairs of a member to fill and a name ending; the prefix chosen in the call below completes
	// it, so name stands for obj_name or cont_name. The container's extra names are written out
	// whole.
	static const Named shared[]         = {{&Widgets::name, "name"},
	                                       {&Widgets::shape, "shape"},
	                                       {&Widgets::frame, "frame"},
	                                       {&Widgets::draw, "draw"},
	                                       {&Widgets::quality, "quality"},
	                                       {&Widgets::x, "x"},
	                                       {&Widgets::y, "y"},
	                                       {&Widgets::z, "z"}};
	static const Named container_only[] = {{&Widgets::resistance, "cont_resistance"},
	                                       {&Widgets::invisible, "cont_invisible"},
	                                       {&Widgets::okay_to_take, "cont_okay_to_take"}};
	studio.require_widgets(*this, shared, container ? "cont_" : "obj_");
	if (container) {
		studio.require_widgets(*this, container_only);
	}
}

Object_editor::Object_editor(ZorelStudio& s, bool cont)
    : Map_object_window(s, cont ? "cont_window" : "obj_window", cont ? "Container" : "Object"),
      container(cont), widgets(s, cont) {
	connect_changes();
}

Object_editor::~Object_editor() = default;

void Object_editor::make_preview() {
	Shape_file_info* shapes = studio.get_shapes_file();
	Vga_file*        vga    = shapes ? shapes->get_vga_file() : nullptr;
	// Called at each opening, this makes nothing while a preview exists or the shapes or palette
	// aren't loaded; the window opens without one, and a later opening tries again.
	if (!vga || studio.get_palette().size() < 768 || preview) {
		return;
	}
	ZorelStudio* s = &studio;
	// No name label: the name entry shows the object's own name.
	preview = std::make_unique<Shape_single>(
	        widgets.shape, nullptr, [s](int shape) { return s->is_object_shape(shape); },
	        widgets.frame, 0, vga, studio.get_palette().data(), widgets.draw, false, 2, 2);
}

void Object_editor::drop_preview() {
	preview.reset();
}

void Object_editor::open(const std::uint8_t* data, int len) {
	// Made before the filling, so that the preview is in place when the shape and frame are set.
	make_preview();
	if (fill(data, len)) {
		gtk_widget_show(window);
	}
}

bool Object_editor::fill(const std::uint8_t* data, int len) {
	// Decoded into locals first: a broken message or a refusal to discard leaves the widgets and
	// the handle as they were.
	std::uint64_t handle = 0;
	int           tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, quality = 0, resistance = 0;
	bool          invisible = false, okay_to_take = false;
	std::string   name;
	const bool    ok =
            container ? read_container_message(data, len, handle, tx, ty, tz, shape, frame, quality,
	                                              name, resistance, invisible, okay_to_take)
	                     : read_object_message(data, len, handle, tx, ty, tz, shape, frame, quality,
	                                           name);
	if (!ok) {
		std::cout << "Error decoding " << what() << std::endl;
		return false;
	}
	// Only a whole object asks to replace the changes shown.
	if (is_visible() && !may_discard()) {
		return false;
	}
	Filling guard(*this);
	set_handle(handle);
	// The name's original bytes are kept because save() sends these and not the entry's text. The
	// converted text is for display, so a name that doesn't convert still goes back unchanged.
	name_bytes             = name;
	const std::string utf8 = codepage_to_utf8(name.c_str(), studio.get_codepage().c_str());
	set_entry(widgets.name, (utf8.empty() ? displayable(name) : utf8).c_str(), false);
	fill_spin_widening(widgets.shape, shape, 150, 8096);
	Vga_file* vga = studio.get_shapes_file() ? studio.get_shapes_file()->get_vga_file() : nullptr;
	fill_spin_widening(widgets.frame, frame, 0, object_frame_bound(vga, shape));
	fill_spin_widening(widgets.quality, quality);
	fill_spin_widening(widgets.x, tx);
	fill_spin_widening(widgets.y, ty);
	fill_spin_widening(widgets.z, tz);
	if (container) {
		fill_spin_widening(widgets.resistance, resistance);
		set_toggle(widgets.invisible, invisible);
		set_toggle(widgets.okay_to_take, okay_to_take);
	}
	// Cleared last, after the widgets were set, so that the object just shown starts out without
	// changes.
	modified = false;
	return true;
}

bool Object_editor::save() {
	std::cout << "In save_" << (container ? "cont" : "obj") << "_window()" << std::endl;
	const std::uint64_t handle  = get_handle();
	const int           shape   = spin_value(widgets.shape);
	const int           frame   = spin_value(widgets.frame);
	const int           quality = spin_value(widgets.quality);
	const int           tx      = spin_value(widgets.x);
	const int           ty      = spin_value(widgets.y);
	const int           tz      = spin_value(widgets.z);
	if (!studio.is_object_shape(shape)) {
		alert("You must set a valid object shape #.");
		return false;
	}
	const int result = container
	                           ? write_container_message(handle, tx, ty, tz, shape, frame, quality,
	                                                     name_bytes, spin_value(widgets.resistance),
	                                                     toggled(widgets.invisible),
	                                                     toggled(widgets.okay_to_take))
	                           : write_object_message(Server_message_type::object, handle, tx, ty,
	                                                  tz, shape, frame, quality, name_bytes);
	// The write functions return 0 on success. After a failure modified isn't cleared, so the
	// changes still count as unsent.
	if (result != 0) {
		std::cout << "Error sending " << what() << " data to server" << std::endl;
		return false;
	}
	std::cout << "Sent " << what() << " data to server" << std::endl;
	modified = false;
	return true;
}

void Object_editor::close() {
	gtk_widget_hide(window);
}

void Object_editor::okay() {
	// A refused shape or a failed send keeps the window with its edits.
	if (save()) {
		close();
	}
}

void Object_editor::cancel(GtkWidget* parent) {
	if (may_discard(parent)) {
		close();
	}
}

void Object_editor::rotate() {
	const int shape = get_num_entry(widgets.shape, 0);
	// The cast yields null for another kind of file, and without the shape info there's no
	// rotation to look up.
	auto*     vga   = studio.get_shapes_file()
	                          ? dynamic_cast<Shapes_vga_file*>(studio.get_shapes_file()->get_vga_file())
	                          : nullptr;
	if (shape <= 0 || !vga) {
		return;
	}
	try {
		// The info is read before info_for_shape() below is asked for it. A true result sets both
		// modified flags; an exception ends as a message, since it must not pass through the GTK
		// code that calls the handler.
		if (vga->read_info(studio.get_game_type(), true)) {
			studio.shape_info_modified = studio.shape_data_modified = true;
		}
	} catch (const zorel_exception& e) {
		alert_failure(e);
		return;
	}
	const int frame = get_num_entry(widgets.frame, 0);
	fill_spin_widening(widgets.frame, vga->info_for_shape(shape).get_rotated_frame(frame, 1));
	if (preview) {
		preview->redraw();
	}
}

void Object_editor::show_gump(GtkWidget* button) {
	std::cout << "In on_cont_show_gump_clicked()" << std::endl;
	GtkWidget*          top    = button ? gtk_widget_get_toplevel(button) : window;
	// The handle counts just for a button that sits in this editor's own window; from elsewhere 0
	// is sent.
	const std::uint64_t handle = top == window ? get_handle() : 0;
	std::uint8_t        bytes[8];
	for (int i = 0; i < 8; ++i) {
		// Lowest byte first: handle 0x1234 goes out as 0x34, 0x12 and six zeros, whatever the
		// machine's own byte order.
		bytes[i] = static_cast<std::uint8_t>(handle >> (8 * i));
	}
	studio.send_to_server(Server_message_type::show_gump, bytes, 8);
	std::cout << "Sent container data to server" << std::endl;
}

// --- Barge ------------------------------------------------------------------------------

Barge_editor::Widgets::Widgets(const ZorelStudio& studio) {
	static const std::pair<GtkWidget * Widgets::*, const char*> named[] = {
	        {&Widgets::status, "barge_status"},
	        {&Widgets::okay_btn, "barge_okay_btn"},
	        {&Widgets::apply_btn, "barge_apply_btn"},
	        {&Widgets::cancel_btn, "barge_cancel_btn"},
	        {&Widgets::xtiles, "barge_xtiles"},
	        {&Widgets::ytiles, "barge_ytiles"},
	        {&Widgets::dir, "barge_dir"}};
	studio.require_widgets(*this, named);
}

Barge_editor::Barge_editor(ZorelStudio& s)
    : Map_object_window(s, "barge_window", "Barge"), widgets(s) {
	status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(widgets.status), "Barge Editor");
	connect_changes();
}

Barge_editor::~Barge_editor() {
	// The callback is registered with a bare pointer to this editor; left in place, a late reply
	// would reach a deleted object.
	studio.forget_reply_callback(this);
}

void Barge_editor::open(const std::uint8_t* data, int len) {
	if (data) {
		// A refused or undecodable barge leaves the window as it was.
		if (!fill(data, len)) {
			return;
		}
		gtk_widget_set_visible(widgets.okay_btn, true);
	} else {
		// A new barge replaces what the window shows: its changes may go first.
		if (is_visible() && !may_discard()) {
			return;
		}
		// A reply still awaited for an earlier barge would otherwise close the window that now
		// stands for the new one.
		studio.forget_reply_callback(this);
		set_handle(0);
		modified = false;
		// Okay would save and close at once, and close() gives up the reply the placing waits for;
		// a new barge is therefore sent with Apply.
		gtk_widget_set_visible(widgets.okay_btn, false);
	}
	// A save of a new barge turns both buttons off while the placing is awaited, so each opening
	// must turn them on again.
	gtk_widget_set_sensitive(widgets.apply_btn, true);
	gtk_widget_set_sensitive(widgets.cancel_btn, true);
	remove_statusbar(widgets.status, status_context, status_id);
	status_id = 0;
	gtk_widget_set_visible(widgets.status, false);
	gtk_widget_show(window);
}

bool Barge_editor::fill(const std::uint8_t* data, int len) {
	std::uint64_t handle = 0;
	int           tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, xtiles = 0, ytiles = 0, dir = 0;
	// Position, shape and frame are decoded but not shown, and save() sends -1 in their places.
	if (!read_barge_message(data, len, handle, tx, ty, tz, shape, frame, xtiles, ytiles, dir)) {
		std::cout << "Error decoding barge" << std::endl;
		return false;
	}
	if (is_visible() && !may_discard()) {
		return false;
	}
	// Done only after the message decoded and any discard was agreed to, so a rejected message
	// doesn't cancel a placing still under way.
	studio.forget_reply_callback(this);
	Filling guard(*this);
	set_handle(handle);
	fill_spin_widening(widgets.xtiles, xtiles);
	fill_spin_widening(widgets.ytiles, ytiles);
	fill_combo_keeping(widgets.dir, dir);
	modified = false;
	return true;
}

bool Barge_editor::save() {
	std::cout << "In save_barge_window()" << std::endl;
	const std::uint64_t handle = get_handle();
	const int           dir    = combo_value_kept(widgets.dir);
	const int           xtiles = spin_value(widgets.xtiles);
	const int           ytiles = spin_value(widgets.ytiles);
	if (write_barge_message(handle, -1, -1, -1, -1, -1, xtiles, ytiles, dir) != 0) {
		std::cout << "Error sending barge data to server" << std::endl;
		return false;
	}
	std::cout << "Sent barge data to server" << std::endl;
	modified = false;
	// Handle 0 marks a new barge: the user still has to click on the map. Until placed_reply()
	// closes the window, Apply is off so that the same barge isn't sent twice, and the callback is
	// registered after the send has succeeded.
	if (handle == 0) {
		status_id = set_statusbar(widgets.status, status_context,
		                          "Click on map to set lower-right corner of  barge");
		gtk_widget_set_visible(widgets.status, true);
		gtk_widget_set_sensitive(widgets.apply_btn, false);
		gtk_widget_set_sensitive(widgets.cancel_btn, false);
		studio.set_reply_callback(placed_reply, this);
	}
	return true;
}

void Barge_editor::close() {
	// Okay, Cancel and the reply itself all close through here, so no later reply can close a
	// window reopened for another barge.
	studio.forget_reply_callback(this);
	gtk_widget_hide(window);
}

void Barge_editor::okay() {
	if (save()) {
		close();
	}
}

void Barge_editor::cancel(GtkWidget* parent) {
	if (may_discard(parent)) {
		close();
	}
}

// Static, because the callback is a plain function; self is the pointer given at registration.
// Other reply types leave the window open.
void Barge_editor::placed_reply(int type, const std::uint8_t*, int, void* self) {
	if (type == static_cast<int>(Server_message_type::object_inserted)) {
		static_cast<Barge_editor*>(self)->close();
	}
}

// --- The application object's operations --------------------------------------

void ZorelStudio::open_obj_window(const std::uint8_t* data, int len) {
	if (!obj_editor) {
		obj_editor = std::make_unique<Object_editor>(*this, false);
	}
	obj_editor->open(data, len);
}

void ZorelStudio::open_cont_window(const std::uint8_t* data, int len) {
	if (!cont_editor) {
		cont_editor = std::make_unique<Object_editor>(*this, true);
	}
	cont_editor->open(data, len);
}

void ZorelStudio::open_barge_window(const std::uint8_t* data, int len) {
	if (!barge_editor) {
		barge_editor = std::make_unique<Barge_editor>(*this);
	}
	barge_editor->open(data, len);
}

void ZorelStudio::close_obj_window() {
	if (obj_editor) {
		obj_editor->close();
		// The preview was built on the shapes file and palette loaded then; dropping it makes the
		// next opening build one from the current ones. Okay and Cancel only hide the window and
		// keep the preview.
		obj_editor->drop_preview();
	}
}

void ZorelStudio::close_cont_window() {
	if (cont_editor) {
		cont_editor->close();
		cont_editor->drop_preview();
	}
}

void ZorelStudio::close_barge_window() {
	if (barge_editor) {
		barge_editor->close();
	}
}

bool ZorelStudio::save_obj_window() {
	return obj_editor && obj_editor->save();
}

bool ZorelStudio::save_cont_window() {
	return cont_editor && cont_editor->save();
}

bool ZorelStudio::save_barge_window() {
	return barge_editor && barge_editor->save();
}

// --- Handlers ----------------------------------------------------------------------

extern "C" {

G_MODULE_EXPORT void on_obj_okay_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = object_editor()) {
		ed->okay();
	}
}

G_MODULE_EXPORT void on_obj_apply_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = object_editor()) {
		ed->save();
	}
}

G_MODULE_EXPORT void on_obj_cancel_clicked(GtkButton* button, gpointer) {
	if (Object_editor* ed = object_editor()) {
		ed->cancel(GTK_WIDGET(button));
	}
}

G_MODULE_EXPORT gboolean on_obj_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	if (Object_editor* ed = object_editor()) {
		ed->cancel(widget);
	}
	// TRUE stops GTK's default handling, which would destroy the window; the editor hides it
	// instead and needs it for the next opening. It's returned as well when the user chose to keep
	// the window.
	return TRUE;
}

G_MODULE_EXPORT void on_obj_rotate_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = object_editor()) {
		ed->rotate();
	}
}

G_MODULE_EXPORT gboolean on_obj_pos_changed(GtkWidget*, gpointer) {
	return TRUE;
}

G_MODULE_EXPORT void on_cont_okay_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = container_editor()) {
		ed->okay();
	}
}

G_MODULE_EXPORT void on_cont_apply_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = container_editor()) {
		ed->save();
	}
}

G_MODULE_EXPORT void on_cont_cancel_clicked(GtkButton* button, gpointer) {
	if (Object_editor* ed = container_editor()) {
		ed->cancel(GTK_WIDGET(button));
	}
}

G_MODULE_EXPORT gboolean on_cont_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	if (Object_editor* ed = container_editor()) {
		ed->cancel(widget);
	}
	return TRUE;
}

G_MODULE_EXPORT void on_cont_rotate_clicked(GtkButton*, gpointer) {
	if (Object_editor* ed = container_editor()) {
		ed->rotate();
	}
}

G_MODULE_EXPORT void on_cont_show_gump_clicked(GtkButton* button, gpointer) {
	if (Object_editor* ed = container_editor()) {
		// Passes the button so that show_gump() can tell which window it was pressed in.
		ed->show_gump(GTK_WIDGET(button));
	}
}

G_MODULE_EXPORT gboolean on_cont_pos_changed(GtkWidget*, gpointer) {
	return TRUE;
}

G_MODULE_EXPORT void on_open_barge_activate(GtkMenuItem*, gpointer) {
	if (ZorelStudio* s = studio_instance()) {
		// Null data stands for a new barge; the size and direction left from the last one shown
		// stay in the widgets.
		s->open_barge_window(nullptr, 0);
	}
}

G_MODULE_EXPORT void on_barge_okay_btn_clicked(GtkButton*, gpointer) {
	if (Barge_editor* ed = barge_editor()) {
		ed->okay();
	}
}

G_MODULE_EXPORT void on_barge_apply_btn_clicked(GtkButton*, gpointer) {
	if (Barge_editor* ed = barge_editor()) {
		ed->save();
	}
}

G_MODULE_EXPORT void on_barge_cancel_btn_clicked(GtkButton* button, gpointer) {
	if (Barge_editor* ed = barge_editor()) {
		ed->cancel(GTK_WIDGET(button));
	}
}

G_MODULE_EXPORT gboolean on_barge_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	if (Barge_editor* ed = barge_editor()) {
		ed->cancel(widget);
	}
	// Also TRUE during a placing, when the Cancel button is off: cancel() then still runs and can
	// close the window, giving up the reply.
	return TRUE;
}

} // extern "C"
