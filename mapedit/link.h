// The socket link to the running engine: the frame on the wire, the message
// types, the editor's client half (one link per process, owned here) and
// the listening half that the engine side uses. Plain POSIX; no GTK.
//
// A frame is the magic 0xF381 and the payload length (both little-endian
// 16-bit), a one-byte message type and at most server_max_payload bytes.
#ifndef ZOREL_MAPEDIT_LINK_H
#define ZOREL_MAPEDIT_LINK_H

#include <cstdint>
#include <string>

constexpr int           server_max_payload  = 818;
constexpr int           server_header_size  = 5; // Magic, length, type.
constexpr std::uint16_t server_magic        = 0xF381;
constexpr int           server_poll_wait_ms = 20;
// How long a synchronous request waits for its reply, and how long a frame
// that has begun to arrive may take to complete.
constexpr int server_reply_timeout_ms = 5000;

// The one-byte message type. "out" is editor to engine, "in" the reverse.
enum class Server_message_type : std::uint8_t {
	display_text         = 0,
	object               = 1,
	egg                  = 2,
	npc                  = 3,
	object_inserted      = 4,
	cancel               = 5,
	info                 = 6,
	write_map            = 7,
	read_map             = 8,
	map_editing          = 9,
	tile_grid            = 10,
	edit_lift            = 11,
	reload_usecode       = 12,
	locate_terrain       = 13,
	swap_terrain         = 14,
	insert_terrain       = 15,
	delete_terrain       = 16,
	send_terrain         = 17,
	terrain_editing_mode = 18,
	set_edit_shape       = 19,
	view_pos             = 20,
	set_edit_mode        = 21,
	combo_pick           = 22,
	combo_toggle         = 23,
	hide_lift            = 24,
	reload_shapes        = 25,
	unused_shapes        = 26,
	locate_shape         = 27,
	cut                  = 28,
	paste                = 29,
	select_status        = 30,
	npc_count            = 31,
	edit_selected        = 32,
	set_edit_chunk       = 33,
	game_position        = 34,
	goto_map             = 35,
	barge                = 36,
	npc_info             = 37,
	locate_npc           = 38,
	edit_npc             = 39,
	container            = 40,
	show_gump            = 41,
	reload_shape_info    = 42,
	drag_shape           = 43,
	drag_combo           = 44,
	drag_npc             = 45,
	drag_chunk           = 46,
	// 47 is not used.
	write_minimap       = 48,
	bbox_color          = 49,
	play_audio          = 50,
	stop_audio          = 51,
	combo_pick_rejected = 52,
	pick_position       = 53,
	locate_egg          = 54,
	locate_intermap     = 55,
	egg_area            = 56,
	usecode_debug       = 128
};

// The engine's edit modes (u16 of set_edit_mode, i32 of the state reply).
enum Edit_mode {
	edit_mode_move              = 0,
	edit_mode_paint             = 1,
	edit_mode_paint_with_chunks = 2,
	edit_mode_pick_for_combo    = 3,
	edit_mode_select_chunks     = 4,
	edit_mode_pick_for_edit     = 5
};

// --- The editor's link (one per process) -----------------------------------

// Reads the port from the first two bytes of port_file (network byte order,
// copied into the address as they are) and connects to 127.0.0.1 there.
// Drops a link that exists first. False, with the reason on the error
// stream, when the file is missing or short or nothing accepts.
bool open_server_link(const char* port_file);

// Closes the link and resets its state; harmless without one.
void close_server_link();

// Whether a link is open (the peer may still have gone since).
bool server_link_open();

// Waits at most server_poll_wait_ms for data. -1 without a link or when the
// peer has closed it (the link is then closed), 0 when nothing arrived,
// 1 when a frame waits.
int poll_server();

// Sends one frame. 0 when sent whole; -1 without a link, for a length out
// of 0..server_max_payload, or when the send fails. Never raises SIGPIPE.
int send_server_message(Server_message_type type, const std::uint8_t* payload, int length);

// Reads one frame into buffer (max bytes): the payload length (0 to
// server_max_payload) or -1 after an error, a refused frame or a closing
// peer (frame errors are printed on standard output; type is set as soon
// as the header is read). Waits at most server_reply_timeout_ms for the
// frame to arrive whole.
int receive_server_message(int& type, std::uint8_t* buffer, int max);

// The wait of a synchronous request: true when a reply (or the peer's
// closing) is there within timeout_ms, false on time-out or without a link.
bool wait_for_server_response(int timeout_ms);

// A synchronous request: sends the frame, waits at most
// server_reply_timeout_ms for the next frame and reads it, whatever its
// type (the caller tests the type and the payload). The reply's length, or
// -1 when the send, the wait or the read failed; the link stays either way.
int request_server_reply(Server_message_type type, const std::uint8_t* payload, int length,
                         int& reply_type, std::uint8_t* reply, int max);

// --- Frames on any stream socket (both halves use these) -----------------

// Writes header and payload with one send call. 0 when all of it went, -1
// otherwise (also for a length out of 0..server_max_payload).
int write_server_frame(int fd, int type, const std::uint8_t* payload, int length);

// Reads one frame from fd, looping until its bytes are all there, within
// timeout_ms in all. As receive_server_message.
int read_server_frame(int fd, int& type, std::uint8_t* buffer, int max, int timeout_ms);

// --- The listening half (the engine's side of the contract) -------------

// Listens on 127.0.0.1 at a port chosen by the system, with a backlog of 1,
// and writes the port (network byte order) into a port file that exists
// exactly while it listens. Not copyable.
class Server_listener {
public:
	Server_listener() = default;
	~Server_listener() { stop(); }
	Server_listener(const Server_listener&)            = delete;
	Server_listener& operator=(const Server_listener&) = delete;

	// False (nothing left open or written) when the socket or the file fails.
	bool listen(const std::string& port_file);
	// Closes the listening socket and deletes the port file.
	void stop();
	bool listening() const { return listen_fd >= 0; }
	int  port() const { return bound_port; }
	int  fd() const { return listen_fd; }
	// A connected socket, or -1 when none arrives within timeout_ms. The
	// caller owns and closes it.
	int accept_client(int timeout_ms);

private:
	int         listen_fd  = -1;
	int         bound_port = 0;
	std::string port_path;
};

#endif
