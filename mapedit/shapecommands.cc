#include "mapedit/shapecommands.h"

#include <strings.h>

#include <algorithm>

#include "mapedit/link.h"
#include "mapedit/notbuilt.h"
#include "mapedit/shapebrowser.h"
#include "mapedit/shapeexchange.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"
#include "shapes/vgafile.h"

namespace {
	constexpr int tile = 8;
}

bool Is_flat(Shape_file_info* file, int shnum) {
	if (!file || shnum < 0 || strcasecmp(file->get_basename().c_str(), "shapes.vga") != 0) {
		return false;
	}
	Vga_file* vga = file->get_vga_file();
	if (!vga) {
		return false;
	}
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

std::vector<unsigned char> locate_payload(int shape, int frame, int quality, bool upwards) {
	const auto f = frame < 0 ? locate_any : std::uint16_t(frame);
	const auto q = quality < 0 ? locate_any : std::uint16_t(quality);
	const auto s = std::uint16_t(shape);
	return {std::uint8_t(s & 0xff),       std::uint8_t(s >> 8),   std::uint8_t(f & 0xff),
	        std::uint8_t(f >> 8),         std::uint8_t(q & 0xff), std::uint8_t(q >> 8),
	        std::uint8_t(upwards ? 1 : 0)};
}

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
	if (w > 2 && h > 2) {
		for (int y = 1; y < h - 1; y++) {
			std::fill_n(pixels.begin() + std::ptrdiff_t(y) * w + 1, w - 2, std::uint8_t(2));
		}
	}
	if (flat) {
		return std::make_unique<Shape_frame>(pixels.data(), tile, tile, tile, tile, false);
	}
	return std::make_unique<Shape_frame>(pixels.data(), w, h, w - 1, h - 1, true);
}

void update_group_windows() {
	not_built_yet("update_group_windows");
}

namespace {
	Shape_chooser* main_window_chooser() {
		ZorelStudio* studio = ZorelStudio::get_instance();
		return studio ? dynamic_cast<Shape_chooser*>(studio->get_browser()) : nullptr;
	}

	void on_info(GtkMenuItem*, gpointer b) {
		static_cast<Shape_chooser*>(b)->open_info();
	}
	void on_edit(GtkMenuItem*, gpointer) {
		not_built_yet("edit_externally");
	}
	void on_edit_tiled(GtkMenuItem*, gpointer) {
		not_built_yet("export_tiles_window");
	}
	void on_new_frame(GtkMenuItem*, gpointer b) {
		static_cast<Shape_chooser*>(b)->new_frame();
	}
	void on_new_shape(GtkMenuItem*, gpointer) {
		not_built_yet("new_shape_window");
	}
	template <void (*Fn)(Shape_chooser*)> void exchange(GtkMenuItem*, gpointer b) {
		Fn(static_cast<Shape_chooser*>(b));
	}
} // namespace

GtkMenu* Shape_chooser::create_popup() {
	GtkMenu*   menu = create_popup_menu(true);
	const bool sel  = selected >= 0 && selected < layout.entry_count();
	if (sel) {
		const int    s      = layout.entries()[std::size_t(selected)].shape;
		ZorelStudio* studio = ZorelStudio::get_instance();
		add_menu_item(menu, "Info...", G_CALLBACK(on_info), this);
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
	const int  q   = loc_q ? get_num_entry(loc_q, -1) : -1;
	const int  fr  = loc_f ? get_num_entry(loc_f, -1) : -1;
	const auto msg = locate_payload(layout.entries()[std::size_t(selected)].shape, fr, q, upwards);
	if (sender) {
		sender(int(Server_message_type::locate_shape), msg.data(), int(msg.size()));
	} else if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->send_to_server(Server_message_type::locate_shape, msg.data(), int(msg.size()));
	}
}

void Shape_chooser::frames_changed() {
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
			e.frame = n - 1;
			set_spin(n - 1, e.frame, true);
		}
	}
	render();
}

void Shape_chooser::new_frame() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e     = layout.entries()[std::size_t(selected)];
	Shape*            shape = get_vga_file()->get_shape_all_frames(e.shape);
	if (!shape || e.frame > shape->get_num_frames()) {
		return;
	}
	const bool flat = Is_flat(file_info, e.shape);
	if (flat && shape->get_num_frames() >= max_flat_frames) {
		alert("A flat can't have more than %d frames.", max_flat_frames);
		return;
	}
	shape->add_frame(make_new_frame(*shape, flat), std::min(e.frame + 1, shape->get_num_frames()));
	if (file_info) {
		file_info->set_modified();
	}
	frames_changed();
	Shape_chooser* main = main_window_chooser();
	if (main && main != this) {
		main->frames_changed();
	}
	update_group_windows();
}

void Shape_chooser::delete_frame() {
	if (selected < 0 || selected >= layout.entry_count()) {
		return;
	}
	const Shape_entry e     = layout.entries()[std::size_t(selected)];
	Shape*            shape = get_vga_file()->get_shape_all_frames(e.shape);
	if (!shape || e.frame >= shape->get_num_frames() ||
	    (shape->get_num_frames() == 1 && !get_vga_file()->is_flex())) {
		return;
	}
	shape->del_frame(e.frame);
	if (file_info) {
		file_info->set_modified();
	}
	frames_changed();
	Shape_chooser* main = main_window_chooser();
	if (main && main != this) {
		main->frames_changed();
	}
	update_group_windows();
}

void Shape_chooser::open_info() {
	not_built_yet("open_shape_window");
}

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
