// The browser of the terrain file u7chunks (or of a group of its chunk
// numbers): every chunk as its 128 x 128 picture of 16 x 16 ground tiles,
// one selection, a status line, Locate and Move, and the terrain editing
// the running engine does for it (new, duplicate, swap and delete chunks).
// While linked, chunks are read from the engine (message 17) so the
// browser shows the engine's current terrain; otherwise from the file.
//
// Messages go through the application's send_to_server, or through a
// sender installed instead (tests without a link).
#ifndef ZOREL_MAPEDIT_CHUNKBROWSER_H
#define ZOREL_MAPEDIT_CHUNKBROWSER_H

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "mapedit/link.h"
#include "mapedit/picturebrowser.h"

class Shapes_vga_file;

class Chunk_chooser : public Picture_browser {
public:
	static constexpr int c_tilesize = 8;
	static constexpr int cell_size  = 128;

	// shapes: the main shapes file (its information marks translucency);
	// chunks: the terrain file's stream, kept by its open-file object.
	Chunk_chooser(Vga_file* shapes, std::istream* chunks, const std::uint8_t* palette, int width,
	              int height, Shape_group* group = nullptr);

	void     select(int index) override;
	void     reset_layout(bool keep_selection_visible) override;
	void     render() override;
	bool     handle_reply(int type, const unsigned char* data, int len) override;
	void     terrain_edit_off() override;
	GtkMenu* create_popup() override;
	void     locate(bool upwards) override;
	void     move(bool upwards) override;

	// Chunk n's data, chunk_size bytes; null for n outside 0..chunk_count-1.
	const std::uint8_t* get_chunk(int n);
	// Takes in a terrain reply (message 17): chunk, total, the data.
	void Set_chunk(const std::uint8_t* data, int len);
	// Paints chunk n with its top-left corner at (x, y) of buf.
	void draw_chunk(Image_buffer8* buf, int n, int x, int y);

	// The popup's items, as a click on them does.
	void insert_terrain(bool duplicate);
	void delete_terrain();
	// A mouse button pressed at widget pixels (x, y).
	void button_pressed(int button, double x, double y, bool double_click,
	                    GdkEvent* event) override;
	// A drop into a group browser; true when a chunk was added (the
	// group's windows are told).
	bool dropped(const Drop_data& drop) override;
	// The drag's payload text for the selection, empty without one.
	std::string drag_payload() override;
	// What drag-begin does besides the icon: the message 46.
	bool drag_begun(GdkDragContext* context) override;

	int        get_chunk_count() const { return chunk_count; }
	int        get_chunk_size() const { return chunk_size; }
	int        get_header_size() const { return header_size; }
	int        get_pending_delete() const { return pending_delete; }
	int        get_locate_x() const { return locate_x; }
	int        get_locate_y() const { return locate_y; }
	GtkWidget* get_move_down() const { return move_down; }
	GtkWidget* get_move_up() const { return move_up; }
	GtkWidget* get_locate_down() const { return loc_down; }
	bool       is_cached(int n) const {
		      return n >= 0 && n < int(chunk_cache.size()) && chunk_cache[std::size_t(n)];
	}

private:
	int                 shown_count() const;
	void                cleared_selection() override { update_controls(); }
	void                update_controls();
	void                send_locate(int chunk, bool upwards);
	const std::uint8_t* fetch_from_engine(int n);
	const std::uint8_t* read_from_file(int n);
	void                swap_reply(const std::uint8_t* data, int len);
	void                insert_reply(const std::uint8_t* data, int len);
	void                delete_reply(const std::uint8_t* data, int len);
	void                locate_reply(const std::uint8_t* data, int len);

	std::istream*                                chunk_stream;
	int                                          chunk_count = 0;
	std::vector<std::unique_ptr<std::uint8_t[]>> chunk_cache;
	int                                          chunk_size  = 512;
	int                                          header_size = 0;
	int                                          locate_x = -1, locate_y = -1;
	int                                          pending_delete = -1;
	// A render asks the engine until one request has timed out.
	bool rendering       = false;
	bool render_timedout = false;
	// Bumped by every layout, so a render notices one made under it.
	unsigned layout_generation = 0;
};

#endif
