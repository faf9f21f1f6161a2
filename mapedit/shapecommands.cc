/*
 * Carries out what the user asks of the selected shape: the popup menu, the editing keys, search,
 * locate, drag and drop, and adding or deleting frames. The commands on a selection first check it
 * against the current layout and do nothing when it is out of range. Adding and deleting a frame
 * both end in frames_edited, which marks the file changed and brings the other browsers up to
 * date. Messages to the engine are built as byte vectors by free functions that take plain
 * numbers, with each 16-bit field low byte first.
 */
#include "mapedit/shapecommands.h"

#include <strings.h>

#include <algorithm>
#include <iostream>

#include "mapedit/codepage.h"
#include "mapedit/dragpayload.h"
#include "mapedit/externaledit.h"
#include "mapedit/link.h"
#include "mapedit/newshape.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"
#include "shapes/vgafile.h"

namespace {
	// The side of a flat frame in pixels, and the fallback size for a shape with no frame to
	// measure.
	constexpr int tile = 8;
}

// Decides by the pixel format of frame 0 where there is one, and by the shape number where there
// is none. Only shapes.vga, in any letter case, can hold flats.
bool Is_flat(Shape_file_info* file, int shnum) {
	if (!file || shnum < 0 || strcasecmp(file->get_basename().c_str(), "shapes.vga") != 0) {
		return false;
	}
	Vga_file* vga = file->get_vga_file();
	if (!vga) {
		return false;
	}
	// A number past the end of the file has no frame to look at, so the number alone decides.
	if (shnum >= vga->get_num_shapes()) {
		return shnum < first_non_flat_shape;
	}
	Shape_frame* frame = vga->get_shape(shnum, 0);
	if (!frame) {
		// Reading frame 0 told the shape's frame count.
		return vga->get_num_frames(shnum) == 0 && shnum < first_non_flat_shape;
	}
	return !frame->is_rle();
}

// Seven bytes: shape, frame and quality, then the direction. Shape 0x123, frame 2, quality -1,
// upwards gives 23 01 02 00, the two bytes of locate_any, and 01. A negative frame or quality
// means that any value matches.
std::vector<unsigned char> locate_payload(int shape, int frame, int quality, bool upwards) {
	const auto f = frame < 0 ? locate_any : std::uint16_t(frame);
	const auto q = quality < 0 ? locate_any : std::uint16_t(quality);
	const auto s = std::uint16_t(shape);
	return {std::uint8_t(s & 0xff),       std::uint8_t(s >> 8),   std::uint8_t(f & 0xff),
	        std::uint8_t(f >> 8),         std::uint8_t(q & 0xff), std::uint8_t(q >> 8),
	        std::uint8_t(upwards ? 1 : 0)};
}

// Draws a placeholder: a one-pixel border of colour 1 around an inside of colour 2. A flat is
// always 8x8; another shape gets the largest width and the largest height among its frames, so the
// new frame is as big as its fellows.
std::unique_ptr<Shape_frame> make_new_frame(const Shape& shape, bool flat) {
	int w = tile, h = tile;
	if (!flat) {
		int maxw = 0, maxh = 0;
		for (int i = 0; i < shape.get_num_frames(); i++) {
			if (const Shape_frame* f = shape.get_frame(i)) {
				maxw = std::max(maxw, f->get_width());
				maxh = std::max(maxh, f->get_height());
			}
		}
		w = maxw > 0 ? maxw : tile;
		h = maxh > 0 ? maxh : tile;
	}
	std::vector<std::uint8_t> pixels(std::size_t(w) * h, 1);
	// The inside is w - 2 by h - 2, so a side of 2 or less leaves only border, and the test keeps
	// the fill count positive. For 8x8, rows 1 to 6 get 6 pixels each: 36 inside and 28 on the
	// border.
	if (w > 2 && h > 2) {
		for (int y = 1; y < h - 1; y++) {
			std::fill_n(pixels.begin() + std::ptrdiff_t(y) * w + 1, w - 2, std::uint8_t(2));
		}
	}
	// The last argument settles whether the frame is RLE. It must be false for a flat, since that
	// is what Is_flat looks at in frame 0.
	if (flat) {
		return std::make_unique<Shape_frame>(pixels.data(), tile, tile, tile, tile, false);
	}
	return std::make_unique<Shape_frame>(pixels.data(), w, h, w - 1, h - 1, true);
}

void update_group_windows() {
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->update_group_windows(nullptr);
	}
}

namespace {
	Shape_chooser* main_window_chooser() {
		ZorelStudio* studio = ZorelStudio::get_instance();
		// Null as well when the main window shows a browser of some other kind.
		return studio ? dynamic_cast<Shape_chooser*>(studio->get_browser()) : nullptr;
	}

	// After a frame was added or deleted: the file is changed, and every
	// browser showing the shape lays its frames out again.
	void frames_edited(Shape_chooser* chooser) {
		if (Shape_file_info* info = chooser->get_file_info()) {
			info->set_modified();
		}
		chooser->frames_changed();
		Shape_chooser* main = main_window_chooser();
		// The edit may have come from a group window, in which case the main browser needs its own
		// refresh; when it is the same browser, the test avoids doing the work twice.
		if (main && main != chooser) {
			main->frames_changed();
		}
		update_group_windows();
	}

	void on_info(GtkMenuItem*, gpointer b) {
		static_cast<Shape_chooser*>(b)->open_info();
	}
	void on_edit(GtkMenuItem*, gpointer b) {
		static_cast<Shape_chooser*>(b)->edit_externally(0, false);
	}
	void on_edit_tiled(GtkMenuItem*, gpointer b) {
		open_export_tiles_window(static_cast<Shape_chooser*>(b));
	}
	void on_new_frame(GtkMenuItem*, gpointer b) {
		static_cast<Shape_chooser*>(b)->new_frame();
	}
	void on_new_shape(GtkMenuItem*, gpointer b) {
		open_new_shape_window(static_cast<Shape_chooser*>(b));
	}
	// Builds a menu callback for each exchange command at compile time. The function is a template
	// argument, so the user pointer is free to carry the chooser.
	template <void (*Fn)(Shape_chooser*)> void exchange(GtkMenuItem*, gpointer b) {
		Fn(static_cast<Shape_chooser*>(b));
	}
} // namespace

// Rebuilt for each call, so the items follow the current selection, the file and the settings.
GtkMenu* Shape_chooser::create_popup() {
	GtkMenu*   menu = create_popup_menu(true);
	const bool sel  = selected >= 0 && selected < layout.entry_count();
	if (sel) {
		const int    s      = layout.entries()[std::size_t(selected)].shape;
		ZorelStudio* studio = ZorelStudio::get_instance();
		add_menu_item(menu, "Info...", G_CALLBACK(on_info), this);
		// Both edit items need an external image editor to be set, and the tiled one a flat shape
		// as well.
		if (studio && !studio->get_image_editor().empty()) {
			add_menu_item(menu, "Edit...", G_CALLBACK(on_edit), this);
			if (Is_flat(file_info, s)) {
				add_menu_item(menu, "Edit tiled...", G_CALLBACK(on_edit_tiled), this);
			}
		}
		add_menu_item(menu);
		add_menu_item(menu, "New frame", G_CALLBACK(on_new_frame), this);
		add_menu_item(menu, "Export frame...", G_CALLBACK(exchange<on_export_frame>), this);
		add_menu_item(menu, "Import frame...", G_CALLBACK(exchange<on_import_frame>), this);
		add_menu_item(menu);
		add_menu_item(menu, "Export all frames...", G_CALLBACK(exchange<on_export_all_frames>),
		              this);
		add_menu_item(menu, "Import all frames...", G_CALLBACK(exchange<on_import_all_frames>),
		              this);
	}
	// Exchanging whole shapes and adding new ones is offered for flex files only. A new shape
	// needs no selection, so its item stands outside the inner test.
	if (get_vga_file() && get_vga_file()->is_flex()) {
		if (sel) {
			add_menu_item(menu);
			add_menu_item(menu, "Export shape...", G_CALLBACK(exchange<on_export_shape>), this);
			add_menu_item(menu, "Import shape...", G_CALLBACK(exchange<on_import_shape>), this);
		}
		add_menu_item(menu);
		add_menu_item(menu, "New shape", G_CALLBACK(on_new_shape), this);
	}
	return menu;
}

void Shape_chooser::locate(bool upwards) {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	// A missing entry field and one without a number both give -1, which locate_payload turns into
	// the value for any.
	const int  q   = loc_q ? get_num_entry(loc_q, -1) : -1;
	const int  fr  = loc_f ? get_num_entry(loc_f, -1) : -1;
	const auto msg = locate_payload(layout.entries()[std::size_t(selected)].shape, fr, q, upwards);
	send(Server_message_type::locate_shape, msg.data(), int(msg.size()));
}

// Six bytes: kind, shape, frame. A negative kind is sent as 0, so kind 0, shape 0x123, frame 2
// gives 00 00 23 01 02 00.
std::vector<unsigned char> drag_shape_payload(int file_kind, int shape, int frame) {
	const auto k = std::uint16_t(file_kind < 0 ? 0 : file_kind);
	const auto s = std::uint16_t(shape), f = std::uint16_t(frame);
	return {std::uint8_t(k & 0xff), std::uint8_t(k >> 8),   std::uint8_t(s & 0xff),
	        std::uint8_t(s >> 8),   std::uint8_t(f & 0xff), std::uint8_t(f >> 8)};
}

namespace {
	// Whether the shape's item name or one of its frames' misc names holds
	// the text (in the game's code page).
	bool shape_matches(Shapes_vga_file& shapes, int shape, const char* text) {
		// The item name is tried first; the frame names are looked at only when it doesn't match.
		if (shape < get_num_item_names() &&
		    contains_ignore_case(get_item_name(unsigned(shape)), text)) {
			return true;
		}
		const Shape_info& info = shapes.info_for_shape(shape);
		if (!info.has_frame_name_info()) {
			return false;
		}
		for (const Frame_name_info& name : info.nameinf) {
			// Records of these two types, or with a message number outside the misc names, have no
			// name to compare. The range test must come before the lookup below.
			if (name.type == -255 || name.type == -1 || name.msgid < 0 ||
			    name.msgid >= get_num_misc_names()) {
				continue;
			}
			if (contains_ignore_case(get_misc_name(unsigned(name.msgid)), text)) {
				return true;
			}
		}
		return false;
	}
} // namespace

// Steps through the entries from the selection in direction dir, 1 or -1, and stops at the end
// without wrapping round. When nothing matches, the selection and the view stay as they were.
void Shape_chooser::search(const char* text, int dir) {
	if (!shapes_file || !text || shown_count() == 0 || layout.rows().empty()) {
		return;
	}
	if (shapes_file->read_info(game_type, true)) {
		if (ZorelStudio* studio = ZorelStudio::get_instance()) {
			studio->shape_info_modified = studio->shape_data_modified = true;
		}
	}
	const ZorelStudio* studio = ZorelStudio::get_instance();
	// The names are kept in the game's code page, so the typed text is converted once here and
	// then compared with them directly.
	const std::string  wanted =
	        utf8_to_codepage(text, studio ? studio->get_codepage().c_str() : "ASCII");
	const int count = layout.entry_count();
	// The loop starts one step beyond start. With entry 40 selected and dir 1, it begins at 41, so
	// repeating a search moves on. Without a selection and with 40 first in view, start is 39 and
	// entry 40 itself is tried.
	const int start = selected >= 0 ? selected : layout.rows()[layout.first_row()].index - dir;
	const int end   = dir < 0 ? -1 : count;
	// The range tests also end the loop at once if the first step already falls outside the
	// entries.
	for (int i = start + dir; i != end && i >= 0 && i < count; i += dir) {
		if (shape_matches(*shapes_file, layout.entries()[std::size_t(i)].shape, wanted.c_str())) {
			scroll_into_view(i);
			select(i);
			render();
			return;
		}
	}
}

int Shape_chooser::drag_file_kind() const {
	const int kind = vga_file ? vga_file->get_drag_type() : SF_OTHER;
	return kind < 0 ? 0 : kind;
}

std::string Shape_chooser::drag_payload() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return {};
	}
	const Shape_entry& e = layout.entries()[std::size_t(selected)];
	char               buf[shape_drag_uri_size];
	const int          n = encode_shape_drag_uri(buf, drag_file_kind(), e.shape, e.frame);
	// A negative length from the encoder gives an empty payload instead of a huge size.
	return std::string(buf, std::size_t(std::max(n, 0)));
}

bool Shape_chooser::drag_begun(GdkDragContext* context) {
	std::cout << "In DRAG_BEGIN of Shape" << std::endl;
	if (selected < 0 || selected >= layout.entry_count()) {
		return false;
	}
	const Shape_entry& e     = layout.entries()[std::size_t(selected)];
	Shape_frame*       frame = vga_file->get_shape(e.shape, e.frame);
	// Checked before anything is sent, so the engine doesn't hear of a drag that is then refused.
	if (!frame) {
		return false;
	}
	const auto msg = drag_shape_payload(drag_file_kind(), e.shape, e.frame);
	send(Server_message_type::drag_shape, msg.data(), int(msg.size()));
	if (context) {
		set_drag_icon(context, frame);
	}
	return true;
}

// The frame goes unused, because a group lists shapes only. A drop from another kind of file is
// ignored without a message, as its shape numbers would mean other pictures here.
void Shape_chooser::shape_dropped(int file_kind, int shape, int) {
	if (!group || !vga_file || file_kind != vga_file->get_drag_type()) {
		return;
	}
	if (group->get_type() != Shape_group::user_group) {
		alert("Can't modify builtin group.");
		return;
	}
	group->add(shape);
	// The new member needs an entry before it can be drawn; the group windows follow last.
	reset_layout(true);
	render();
	update_group_windows();
}

// Hands the plain callback on to the chooser passed as user. enable_drops compares against this
// function to see whether it is already registered.
void shape_dropped(int file_kind, int shape, int frame, void* user) {
	static_cast<Shape_chooser*>(user)->shape_dropped(file_kind, shape, frame);
}

// Needs a valid selection, as it reads the entry unchecked. Shape 150 with frame 3 gives "150/3".
std::string Shape_chooser::selection_label() {
	const Shape_entry& e = layout.entries()[std::size_t(selected)];
	return std::to_string(e.shape) + "/" + std::to_string(e.frame);
}

void Shape_chooser::frames_changed() {
	// With one frame per shape the entries stay as they are, and only the selected entry's frame
	// number may need correcting below.
	if (frames_mode) {
		reset_layout(true);
	}
	if (selected >= layout.entry_count()) {
		select(-1);
	} else if (selected >= 0) {
		Shape_entry& e = layout.entry(selected);
		const int    n = get_vga_file()->get_num_frames(e.shape);
		if (n == 0) {
			select(-1);
		} else if (e.frame >= n) {
			// With frame 3 of 4 selected and one frame deleted, n is 3 and the entry moves to
			// frame 2. The spin must follow, since its upper limit has changed too.
			e.frame = n - 1;
			frame_controls.set_spin(n - 1, e.frame, true);
		}
	}
	render();
	// The frame count in the status line is the selected shape's.
	show_status();
}

void Shape_chooser::new_frame() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e     = layout.entries()[std::size_t(selected)];
	Shape*            shape = get_vga_file()->get_shape_all_frames(e.shape);
	// A frame number equal to the count is let through so that an empty shape, with frame 0 and
	// count 0, can get its first frame.
	if (!shape || e.frame > shape->get_num_frames()) {
		return;
	}
	const bool flat = Is_flat(file_info, e.shape);
	if (flat && shape->get_num_frames() >= max_flat_frames) {
		alert("A flat can't have more than %d frames.", max_flat_frames);
		return;
	}
	// The new frame goes right after the selected one: with frame 2 of 5 selected it becomes frame
	// 3, and the later ones move up. In an empty shape the minimum of 1 and 0 puts it at 0.
	shape->add_frame(make_new_frame(*shape, flat), std::min(e.frame + 1, shape->get_num_frames()));
	frames_edited(this);
}

void Shape_chooser::delete_frame() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e     = layout.entries()[std::size_t(selected)];
	Shape*            shape = get_vga_file()->get_shape_all_frames(e.shape);
	// The last remaining frame can be deleted only in a flex file; in other files a shape keeps at
	// least one.
	if (!shape || e.frame >= shape->get_num_frames() ||
	    (shape->get_num_frames() == 1 && !get_vga_file()->is_flex())) {
		return;
	}
	shape->del_frame(e.frame);
	frames_edited(this);
}

void Shape_chooser::open_info() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e      = layout.entries()[std::size_t(selected)];
	ZorelStudio*      studio = ZorelStudio::get_instance();
	const char*       name   = nullptr;
	Shape_info*       info   = nullptr;
	// For a file without shape information the window still opens, with a null name and null
	// information.
	if (shapes_file) {
		// The window may change any of it; a shape without information
		// gets the default entry to edit.
		studio->shape_info_modified = studio->shape_data_modified = true;
		info = &shapes_file->create_info(e.shape);
		name = studio->get_shape_name(e.shape);
	}
	studio->open_shape_window(e.shape, e.frame, file_info, name, info);
}

// TRUE tells GTK that the key was handled and stops it going further; other keys return FALSE and
// stay available to the rest of the window.
gboolean on_draw_key_press(GtkWidget*, GdkEventKey* event, gpointer browser) {
	auto* chooser = static_cast<Shape_chooser*>(browser);
	switch (event->keyval) {
	case GDK_KEY_Insert:
		chooser->new_frame();
		return TRUE;
	case GDK_KEY_Delete:
		chooser->delete_frame();
		return TRUE;
	default:
		return FALSE;
	}
}
