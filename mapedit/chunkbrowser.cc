/*
 * Shows terrain chunks as a grid of painted cells and turns clicks, menu items and drags into
 * messages to the engine. Chunk bytes sit in chunk_cache, where get_chunk fills an empty slot on
 * demand, from the engine if it answers and from the stream otherwise. For a swap, insert or
 * delete a command is sent first, and the cache, group numbers and layout change when handle_reply
 * gets the answer. A fetch made while drawing can itself change the layout, so render watches
 * layout_generation and starts again.
 */
#include "mapedit/chunkbrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "files/databuf.h"
#include "mapedit/link.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"
#include "mapedit/zoom.h"
#include "shapes/shapevga.h"

namespace {
	// A stream that begins with exactly these ten bytes holds chunks of 768 bytes after them; any
	// other is read from offset 0 in chunks of 512.
	constexpr unsigned char chunk_header[10] = {0xff, 0xff, 0xff, 0xff, 'z', 'o', 'r', 'l', 0, 0};

	Chunk_chooser* self(gpointer user) {
		return static_cast<Chunk_chooser*>(user);
	}

	void on_empty(GtkMenuItem*, gpointer user) {
		self(user)->insert_terrain(false);
	}

	void on_duplicate(GtkMenuItem*, gpointer user) {
		self(user)->insert_terrain(true);
	}

	void on_delete(GtkMenuItem*, gpointer user) {
		self(user)->delete_terrain();
	}

	GtkWidget* add_item(GtkWidget* menu, const char* label, GCallback cb, gpointer user) {
		GtkWidget* item = gtk_menu_item_new_with_label(label);
		gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
		g_signal_connect(item, "activate", cb, user);
		return item;
	}
} // namespace

Chunk_chooser::Chunk_chooser(Vga_file* shapes, std::istream* chunks, const std::uint8_t* pal,
                             int width, int height, Shape_group* grp)
    : Picture_browser(shapes, pal, 2, grp, nullptr), chunk_stream(chunks) {
	if (chunk_stream) {
		// A stream in a failed state ignores seekg, so the flags are cleared before both seeks;
		// the header read itself fails on a file shorter than ten bytes.
		chunk_stream->clear();
		chunk_stream->seekg(0);
		unsigned char head[10] = {};
		chunk_stream->read(reinterpret_cast<char*>(head), sizeof head);
		if (chunk_stream->bad()) {
			std::cout << "Chunkfile has an error!" << std::endl;
		}
		if (chunk_stream->gcount() == 10 && std::memcmp(head, chunk_header, 10) == 0) {
			chunk_size  = 768;
			header_size = 10;
		}
		chunk_stream->clear();
		chunk_stream->seekg(0, std::ios::end);
		const std::streamoff end = chunk_stream->tellg();
		// A failed tellg gives -1 and leaves the count at 0. Division drops a partial last chunk:
		// 2400 bytes with a header give (2400 - 10) / 768 = 3. The cap keeps the total within 16
		// bits, as in messages.
		if (end > header_size) {
			chunk_count = int(std::min<std::streamoff>((end - header_size) / chunk_size, 65535));
		}
	}
	chunk_cache.resize(std::size_t(chunk_count));

	Area_signals signals("Chunk", U7_TARGET_CHUNKNAME, U7_TARGET_CHUNKID);
	signals.double_click = false;
	create_cells_panel(width, height, chunk_count, signals, 0);
	take_group_drops(U7_TARGET_CHUNKID, accept_chunk_drop);
	// The controls have a row of their own, where they can wrap.
	gtk_box_pack_start(GTK_BOX(get_widget()),
	                   create_controls(group ? browser_locate : browser_locate | browser_move),
	                   FALSE, FALSE, 0);
	gtk_widget_show_all(get_widget());
	update_controls();
}

int Chunk_chooser::shown_count() const {
	return group ? group->size() : chunk_count;
}

// --- The cache ------------------------------------------------------------------

const std::uint8_t* Chunk_chooser::get_chunk(int n) {
	// Stale or dropped group members name no chunk: an empty cell.
	if (n < 0 || n >= chunk_count || n >= int(chunk_cache.size())) {
		return nullptr;
	}
	// The returned pointer belongs to the cache. Growing the vector moves only the owners, not the
	// buffers, so it stays valid until its slot is reset, erased or replaced.
	if (chunk_cache[std::size_t(n)]) {
		return chunk_cache[std::size_t(n)].get();
	}
	if (const std::uint8_t* got = fetch_from_engine(n)) {
		return got;
	}
	return read_from_file(n);
}

const std::uint8_t* Chunk_chooser::fetch_from_engine(int n) {
	const ZorelStudio* studio = ZorelStudio::get_instance();
	// An installed sender rules out waiting for a reply. Within a render one timeout sends the
	// remaining chunks to the file, so a silent engine costs one wait rather than one for each
	// cell.
	if (sender || !studio || !studio->server_connected() || (rendering && render_timedout)) {
		return nullptr;
	}
	std::uint8_t msg[2];
	put_u16_le(msg, n);
	if (!send(Server_message_type::send_terrain, msg, 2)) {
		return nullptr;
	}
	if (!wait_for_server_response(100)) {
		render_timedout = true;
		return nullptr;
	}
	std::uint8_t reply[server_max_payload];
	int          type = -1;
	const int    len  = receive_server_message(type, reply, int(sizeof reply));
	if (len < 2 || type != int(Server_message_type::send_terrain) || get_u16_le(reply) != n) {
		return nullptr;
	}
	Set_chunk(reply, len);
	return is_cached(n) ? chunk_cache[std::size_t(n)].get() : nullptr;
}

// Needs n to be an index of chunk_cache. A short read, or no stream, caches a zeroed chunk, so the
// read is not repeated until the slot is emptied.
const std::uint8_t* Chunk_chooser::read_from_file(int n) {
	auto buf = std::make_unique<std::uint8_t[]>(std::size_t(chunk_size));
	bool ok  = false;
	if (chunk_stream) {
		chunk_stream->clear();
		chunk_stream->seekg(std::streamoff(header_size) + std::streamoff(n) * chunk_size);
		chunk_stream->read(reinterpret_cast<char*>(buf.get()), chunk_size);
		ok = chunk_stream->gcount() == chunk_size;
		chunk_stream->clear();
	}
	if (!ok) {
		std::memset(buf.get(), 0, std::size_t(chunk_size));
		std::cout << "Error reading chunk file" << std::endl;
	}
	chunk_cache[std::size_t(n)] = std::move(buf);
	return chunk_cache[std::size_t(n)].get();
}

// The message is the chunk number, the total and then the tiles: with 512-byte chunks len must be
// 516, with 768-byte chunks 772.
void Chunk_chooser::Set_chunk(const std::uint8_t* data, int len) {
	if (!data || len != chunk_size + 4) {
		std::cout << "Set_chunk:  Wrong data length" << std::endl;
		return;
	}
	const int n = get_u16_le(data), total = get_u16_le(data + 2);
	if (n >= total) {
		std::cout << "Set_chunk:  Bad terrain # (" << n << ") received" << std::endl;
		return;
	}
	// The engine's total replaces the local count. The cache grows but is not cut here, so it can
	// be longer than chunk_count. The count is set before reset_layout, which reads it through
	// shown_count.
	if (total != chunk_count) {
		if (int(chunk_cache.size()) < total) {
			chunk_cache.resize(std::size_t(total));
		}
		chunk_count = total;
		reset_layout(true);
	}
	if (!chunk_cache[std::size_t(n)]) {
		chunk_cache[std::size_t(n)] = std::make_unique<std::uint8_t[]>(std::size_t(chunk_size));
	}
	std::memcpy(chunk_cache[std::size_t(n)].get(), data + 4, std::size_t(chunk_size));
}

// --- Layout and drawing -----------------------------------------------------------

void Chunk_chooser::reset_layout(bool keep_selection_visible) {
	layout_generation++;
	lay_out_cells(shown_count(), cell_size, keep_selection_visible);
}

// Paints in two passes over the 256 tiles, first the frames that are not RLE, then the RLE ones,
// so that these lie on top of neighbouring ground where they extend beyond their own tile.
void Chunk_chooser::draw_chunk(Image_buffer8* buf, int n, int x, int y) {
	const std::uint8_t* data = get_chunk(n);
	if (!data || !vga_file) {
		return;
	}
	auto*               shapes = dynamic_cast<Shapes_vga_file*>(vga_file);
	const Draw_settings s      = settings();
	const int           per    = chunk_size == 768 ? 3 : 2;
	for (int pass = 0; pass < 2; pass++) {
		for (int t = 0; t < 256; t++) {
			const std::uint8_t* p = data + t * per;
			int                 shape, frame;
			if (per == 3) {
				shape = get_u16_le(p);
				frame = p[2];
			} else {
				// Two-byte tiles pack a 10-bit shape and a 6-bit frame: bytes 0x2A, 0x0D give
				// shape 0x12A (298) and frame 3.
				shape = p[0] | ((p[1] & 3) << 8);
				frame = p[1] >> 2;
			}
			if (shape >= vga_file->get_num_shapes()) {
				continue;
			}
			Shape_frame* f = vga_file->get_shape(shape, frame);
			if (!f || f->is_rle() != (pass == 1)) {
				continue;
			}
			// Tiles run row by row: t = 17 is column 1, row 1, painted at x + 16, y + 16 in the
			// first pass and x + 15, y + 15 in the second.
			const int c = t % 16, r = t / 16;
			if (pass == 0) {
				f->paint(buf, x + c_tilesize + c_tilesize * c, y + c_tilesize + c_tilesize * r);
			} else if (shapes && s.nxforms > 0 && shapes->info_for_shape(shape).is_translucent()) {
				f->paint_rle_translucent(buf, x + 7 + c_tilesize * c, y + 7 + c_tilesize * r,
				                         s.xforms, s.nxforms);
			} else {
				f->paint(buf, x + 7 + c_tilesize * c, y + 7 + c_tilesize * r);
			}
		}
	}
}

void Chunk_chooser::render() {
	if (!image_buffer) {
		return;
	}
	rendering       = true;
	render_timedout = false;
	const int W = view_width(), H = view_height();
	// A terrain reply taken in while drawing can lay the list out again:
	// then the render starts over on the new layout.
	for (int attempt = 0; attempt < 3; attempt++) {
		// Three attempts bound the work if the layout keeps changing; what the last one painted
		// stays.
		const unsigned generation = layout_generation;
		image_buffer->fill8(255);
		const Entry_range range = layout.visible_entries(H);
		bool              stale = false;
		for (int i = range.begin; i < range.end && !stale; i++) {
			// Copied, not referenced: draw_chunk can lead to a new layout, which could leave a
			// reference into the entries dangling.
			const Shape_entry e  = layout.entries()[std::size_t(i)];
			const int         sy = e.y - layout.scroll_offset();
			// Clips the cell to the view. A cell with sy = -40 gets cy = 0 and ch = 88 in a tall
			// enough view, while draw_chunk still paints from -40.
			const int         cx = std::max(e.x, 0), cy = std::max(sy, 0);
			const int         cw = std::min(e.x + cell_size, W) - cx;
			const int         ch = std::min(sy + cell_size, H) - cy;
			if (cw > 0 && ch > 0) {
				image_buffer->set_clip(cx, cy, cw, ch);
				draw_chunk(image_buffer.get(), e.shape, e.x, sy);
				image_buffer->clear_clip();
			}
			stale = generation != layout_generation;
		}
		if (!stale) {
			break;
		}
	}
	rendering = false;
	if (GtkWidget* area = get_drawing_area()) {
		gtk_widget_queue_draw(area);
	}
}

// --- Selection and controls -----------------------------------------------------------

void Chunk_chooser::update_controls() {
	const int  id  = get_selected_id();
	const bool any = id >= 0;
	if (loc_down) {
		gtk_widget_set_sensitive(loc_down, any);
		gtk_widget_set_sensitive(loc_up, any);
	}
	// Moving reorders the terrain file, which a group's numbers would not
	// follow: only the whole file's browser moves.
	if (move_down) {
		gtk_widget_set_sensitive(move_down, !group && any && id < chunk_count - 1);
		gtk_widget_set_sensitive(move_up, !group && any && id > 0);
	}
}

// An index outside the layout leaves the old selection alone. The caller has to render, since this
// updates only the engine, the buttons and the status line.
void Chunk_chooser::select(int index) {
	if (index < 0 || index >= layout.entry_count()) {
		return;
	}
	selected        = index;
	const int    id = get_selected_id();
	std::uint8_t msg[2];
	put_u16_le(msg, id);
	send(Server_message_type::set_edit_chunk, msg, 2);
	update_controls();
	char buf[40];
	std::snprintf(buf, sizeof buf, "Chunk %d", id);
	set_status(buf);
}

void Chunk_chooser::button_pressed(int button, double x, double y, bool, GdkEvent* event) {
	gtk_widget_grab_focus(get_drawing_area());
	const int hit = entry_at_pointer(x, y, view_height());
	// Any button selects, so a right click picks the chunk its menu will act on. The position
	// found for the former chunk is dropped, so that the next Locate does not send it.
	if (hit >= 0) {
		select(hit);
		locate_x = locate_y = -1;
		render();
	} else if (button == 1) {
		if (selected >= 0) {
			selected = -1;
			locate_x = locate_y = -1;
			render();
		}
		update_controls();
		if (layout.entry_count() > 0) {
			char buf[60];
			std::snprintf(buf, sizeof buf, "Chunks %d to %d", layout.entries().front().shape,
			              layout.entries().back().shape);
			set_status(buf);
		} else {
			set_status("");
		}
	}
	if (button == 3) {
		gtk_menu_popup_at_pointer(create_popup(), event);
	}
}

// --- Engine commands -------------------------------------------------------------

void Chunk_chooser::send_locate(int chunk, bool upwards) {
	// A deletion sends -1, -1 instead of the last place found. If sending fails, no reply will
	// clear pending_delete, so it is cleared here; otherwise a later Locate of this chunk would be
	// taken as a deletion.
	std::uint8_t msg[7];
	put_u16_le(msg, chunk);
	put_u16_le(msg + 2, pending_delete == chunk ? -1 : locate_x);
	put_u16_le(msg + 4, pending_delete == chunk ? -1 : locate_y);
	msg[6] = upwards ? 1 : 0;
	if (!send(Server_message_type::locate_terrain, msg, 7)) {
		pending_delete = -1;
	}
}

void Chunk_chooser::locate(bool upwards) {
	const int id = get_selected_id();
	if (id >= 0) {
		send_locate(id, upwards);
	}
}

void Chunk_chooser::move(bool upwards) {
	const int c = get_selected_id();
	if (group || c < 0 || (upwards && c == 0) || (!upwards && c >= chunk_count - 1)) {
		return;
	}
	// The message names the lower chunk of the pair: moving 5 up sends 4, moving 5 down sends 5.
	// The cache waits for swap_reply.
	std::uint8_t msg[2];
	put_u16_le(msg, upwards ? c - 1 : c);
	send(Server_message_type::swap_terrain, msg, 2);
}

void Chunk_chooser::insert_terrain(bool duplicate) {
	std::uint8_t msg[3];
	// As 16 bits this is 0xFFFE; insert_reply takes a signed -2 as an insertion at the end.
	put_u16_le(msg, -2);
	msg[2] = duplicate ? 1 : 0;
	send(Server_message_type::insert_terrain, msg, 3);
}

// Only asks the engine to look for a use of the chunk; locate_reply sends the deletion if none is
// found. pending_delete is set first because send_locate reads it.
void Chunk_chooser::delete_terrain() {
	const int id = get_selected_id();
	if (id < 0) {
		return;
	}
	pending_delete = id;
	send_locate(id, false);
}

GtkMenu* Chunk_chooser::create_popup() {
	GtkMenu* menu = create_popup_menu(true);
	if (group) {
		return menu;
	}
	const bool any     = get_selected_id() >= 0;
	GtkWidget* newitem = gtk_menu_item_new_with_label("New...");
	gtk_menu_shell_append(GTK_MENU_SHELL(menu), newitem);
	GtkWidget* sub = gtk_menu_new();
	gtk_menu_item_set_submenu(GTK_MENU_ITEM(newitem), sub);
	add_item(sub, "Empty", G_CALLBACK(on_empty), this);
	if (any) {
		add_item(sub, "Duplicate", G_CALLBACK(on_duplicate), this);
		add_item(GTK_WIDGET(menu), "Delete", G_CALLBACK(on_delete), this);
	}
	gtk_widget_show_all(GTK_WIDGET(menu));
	return menu;
}

// --- Engine replies ----------------------------------------------------------------

bool Chunk_chooser::handle_reply(int type, const unsigned char* data, int len) {
	switch (Server_message_type(type)) {
	case Server_message_type::locate_terrain:
		locate_reply(data, len);
		return true;
	case Server_message_type::swap_terrain:
		swap_reply(data, len);
		return true;
	case Server_message_type::insert_terrain:
		insert_reply(data, len);
		return true;
	case Server_message_type::delete_terrain:
		delete_reply(data, len);
		return true;
	case Server_message_type::send_terrain:
		Set_chunk(data, len);
		render();
		return true;
	default:
		return false;
	}
}

// Byte 7 tells whether the chunk was found, bytes 2 to 5 where. The answer counts only while its
// chunk is still selected, but one of sufficient length ends a pending deletion in either case.
void Chunk_chooser::locate_reply(const std::uint8_t* data, int len) {
	if (!data || len < 8) {
		return;
	}
	const int  chunk = get_u16_le(data);
	const bool found = data[7] != 0;
	if (get_selected_id() == chunk && chunk >= 0) {
		if (found) {
			locate_x = get_i16_le(data + 2);
			locate_y = get_i16_le(data + 4);
			if (pending_delete >= 0) {
				alert("Terrain %d is still in use", chunk);
			}
		} else if (pending_delete == chunk) {
			std::uint8_t msg[2];
			put_u16_le(msg, chunk);
			send(Server_message_type::delete_terrain, msg, 2);
		} else {
			alert("Terrain %d not found.", chunk);
		}
	}
	pending_delete = -1;
}

void Chunk_chooser::swap_reply(const std::uint8_t* data, int len) {
	if (!data || len < 3 || data[2] == 0) {
		return;
	}
	const int t = get_i16_le(data);
	if (t < 0 || t >= chunk_count - 1) {
		return;
	}
	// Fills both slots before the exchange. An empty one could later be read from the stream by
	// its new number, which there can still be the other chunk.
	get_chunk(t);
	get_chunk(t + 1);
	if (t + 1 >= chunk_count) { // a reply taken in above shrank the list
		return;
	}
	std::swap(chunk_cache[std::size_t(t)], chunk_cache[std::size_t(t + 1)]);
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->renumber_groups_swap(t);
	}
	const int id = get_selected_id();
	// The selection follows its chunk: if 5 and 6 change places with 5 selected, the index goes up
	// by one, and select sends the new number.
	if (id == t) {
		select(selected + 1);
	} else if (id == t + 1) {
		select(selected - 1);
	}
	render();
}

void Chunk_chooser::insert_reply(const std::uint8_t* data, int len) {
	if (!data || len < 4) {
		return;
	}
	if (data[3] == 0) {
		alert("Terrain insert failed.");
		return;
	}
	const int b = get_i16_le(data);
	if (b < -2 || b >= chunk_count) {
		return;
	}
	auto      fresh = std::make_unique<std::uint8_t[]>(std::size_t(chunk_size));
	const int id    = get_selected_id();
	if (data[2] && is_cached(id)) {
		std::memcpy(fresh.get(), chunk_cache[std::size_t(id)].get(), std::size_t(chunk_size));
	} else {
		std::memset(fresh.get(), 0, std::size_t(chunk_size));
	}
	// Set_chunk can leave surplus slots; with them cut off, push_back puts the new chunk at index
	// chunk_count.
	chunk_cache.resize(std::size_t(chunk_count));
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (b == -2) {
		if (studio) {
			studio->renumber_groups_insert(chunk_count - 1);
		}
		chunk_cache.push_back(std::move(fresh));
	} else if (b == -1) {
		chunk_cache.push_back(std::move(fresh));
	} else {
		if (studio) {
			studio->renumber_groups_insert(b);
		}
		// With b = 4 the new chunk becomes 5 and the old 5 becomes 6.
		chunk_cache.insert(chunk_cache.begin() + b + 1, std::move(fresh));
	}
	chunk_count++;
	reset_layout(true);
	render();
}

void Chunk_chooser::delete_reply(const std::uint8_t* data, int len) {
	if (!data || len < 3) {
		return;
	}
	if (data[2] == 0) {
		alert("Terrain delete failed.");
		return;
	}
	const int d = get_i16_le(data);
	if (d < 0 || d >= chunk_count || d >= int(chunk_cache.size())) {
		return;
	}
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->renumber_groups_delete(d);
	}
	// Later chunks move down: after deleting 4, the old 5 is 4.
	chunk_cache.erase(chunk_cache.begin() + d);
	chunk_count--;
	reset_layout(true);
	render();
}

// Empties the slots but keeps their number, so the render that follows loads the visible chunks
// anew.
void Chunk_chooser::terrain_edit_off() {
	for (auto& c : chunk_cache) {
		c.reset();
	}
	render();
}

// --- Drag and drop -------------------------------------------------------------------

std::string Chunk_chooser::drag_payload() {
	const int id = get_selected_id();
	return id < 0 ? std::string() : chunk_drag_text(id);
}

bool Chunk_chooser::drag_begun(GdkDragContext* context) {
	std::cout << "In DRAG_BEGIN of Chunk" << std::endl;
	const int id = get_selected_id();
	if (id < 0) {
		return false;
	}
	Image_buffer8 tbuf(cell_size, cell_size);
	tbuf.fill8(255);
	draw_chunk(&tbuf, id, 0, 0);
	std::uint8_t msg[2];
	put_u16_le(msg, id);
	send(Server_message_type::drag_chunk, msg, 2);
	// The engine is told even without a context; only the icon needs one.
	if (!context) {
		return true;
	}
	gtk_drag_set_icon_pixbuf(context, buffer_pixbuf(tbuf).get(), 126, 126);
	return true;
}

bool Chunk_chooser::dropped(const Drop_data& drop) {
	if (!Picture_browser::dropped(drop)) {
		return false;
	}
	// Other windows may show the same group.
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->update_group_windows(group);
	}
	return true;
}

Object_browser* make_chunk_browser(Chunks_file_info& file, Shape_file_info* shapes_file,
                                   const std::uint8_t* palette, Shape_group* group) {
	// The chooser holds only a pointer to the stream, which therefore has to outlive it. Without a
	// shapes file, draw_chunk has no frames to paint.
	Vga_file* shapes = shapes_file ? shapes_file->get_vga_file() : nullptr;
	return new Chunk_chooser(shapes, file.get_stream(), palette, 400, 64, group);
}
