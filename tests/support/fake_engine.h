// A scriptable stand-in for the engine's side of the link, running on a
// thread of its own. It listens on 127.0.0.1 at a port the system chooses,
// writes the port file the editor reads (and deletes it when it stops
// listening), accepts and re-accepts connections, logs every frame the
// editor sends, answers requests with scripted replies (well-formed or
// not, whole or in pieces, late or never) and sends frames of its own.
// Requests without a scripted reply are only logged.
#ifndef ZOREL_TESTS_FAKE_ENGINE_H
#define ZOREL_TESTS_FAKE_ENGINE_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mapedit/link.h"

using Bytes = std::vector<std::uint8_t>;

// A frame as the engine received it.
struct Engine_frame {
	int                                   type = -1;      // -1: bytes that began no frame.
	Bytes                                 payload;        // For type -1, the bytes.
	int                                   connection = 0; // 1 for the first accepted.
	std::chrono::steady_clock::time_point when;
};

// What the engine does when a request arrives.
struct Engine_reply {
	Bytes       bytes;           // Written as they are (see Fake_engine::frame).
	int         delay_ms    = 0; // Before the first byte.
	std::size_t piece       = 0; // Write in pieces of this size (0: one write),
	int         pause_ms    = 0; // this long apart.
	bool        close_after = false;
};

// An NPC as the engine sends it (message npc), laid out here on the
// engine's side so that the editor's decoder and encoder are checked
// against bytes they did not make.
struct Engine_npc {
	struct Schedule {
		int time = 0, type = 0, x = 0, y = 0, z = 0;
	};
	std::uint64_t         handle = 0;
	int                   tx = 0, ty = 0, tz = 0, shape = 0, frame = 0, face = 0;
	std::string           name;
	int                   number = 0, ident = 0, usecode = 0;
	std::string           usecode_name;
	int                   properties[12] = {};
	int                   attack_mode = 0, alignment = 0;
	std::uint32_t         oflags = 0, xflags = 0, type_flags = 0;
	std::vector<Schedule> schedules;
	int                   claimed_schedules = -1; // The count field; -1: the real count.
	Bytes                 payload() const;
};

class Fake_engine {
public:
	// Starts listening (writing port_file) and the engine's thread. Throws
	// std::runtime_error when it cannot listen.
	explicit Fake_engine(std::string port_file);
	~Fake_engine();
	Fake_engine(const Fake_engine&)            = delete;
	Fake_engine& operator=(const Fake_engine&) = delete;

	// The bytes of a frame; frame_with_length puts any value in the length
	// field, so frames the link must refuse can be built too.
	static Bytes frame(int type, const Bytes& payload = {});
	static Bytes frame_with_length(int length_field, int type, const Bytes& payload);

	// The next request of that type gets this reply (replies queue up).
	void reply_once(int request_type, Engine_reply reply);
	// Every request of that type gets this reply once the queue is empty.
	void reply_always(int request_type, Engine_reply reply);
	// Every request of that type gets the reply made from its payload (run
	// on the engine's thread), once the queue is empty; an empty reply sends
	// nothing. Replaces a standing reply of that type.
	using Reply_maker = std::function<Engine_reply(const Bytes& request_payload)>;
	void reply_by(int request_type, Reply_maker make);
	// The engine's view as it reports it: every view_pos request (five
	// values -1) is answered with x, y, w, h in tiles and a fifth -1. A
	// view_pos that moves the view is taken as the new view, not answered.
	void serve_view(int x, int y, int w, int h);
	// An NPC as the engine reports it: its shape (negative: no such NPC),
	// whether it is unused, its name.
	struct Npc {
		int         shape;
		bool        unused;
		std::string name;
	};
	// Serves the NPC list: npc_count gets the list's size, npc_info for an
	// NPC of the list its number, shape, unused flag and name with a NUL;
	// an NPC past the list gets no reply.
	void serve_npcs(std::vector<Npc> npcs);
	// The demo game's NPCs: 362, among them 5 "Maren", 7 unused, 9 with a
	// shape past the shapes file, 11 with none, and the engine's own 356
	// to 359.
	static std::vector<Npc> demo_npcs();
	void                    clear_replies();
	// Every npc_count request is answered with the NPC count and the number
	// a new NPC gets (two u16).
	void serve_npc_count(int count, int next_number);
	// A reply of game_position or pick_position: tile x, y, lift and map as
	// u16, cut to length bytes when that is below 8.
	static Bytes position_frame(int type, int x, int y, int lift, int map, int length = 8);

	// Writes to the connected editor; false when none is connected or the
	// write fails. Safe from any thread.
	bool send(const Bytes& bytes, std::size_t piece = 0, int pause_ms = 0);
	bool send_frame(int type, const Bytes& payload = {}) { return send(frame(type, payload)); }
	// Closes the current connection (the engine keeps listening); returns
	// once it is closed.
	void close_client();
	// Stops listening and deletes the port file; the connection stays.
	void stop_listening();
	// Listens again (a new port file, possibly a new port); false on failure.
	bool start_listening();

	int  port() const;
	bool connected() const;

	// The log. A request enters it once its reply (if any) has been written;
	// its time is that of its arrival. Reading it waits for a reply being
	// written to be logged, so a request the editor has had its answer to
	// is always there.
	std::vector<Engine_frame> frames() const;
	std::size_t               frame_count() const;
	// The first frame of the type at or after index from, waiting at most
	// timeout_ms for it.
	std::optional<Engine_frame> wait_for_type(int type, std::size_t from, int timeout_ms);
	// Waits until the log holds at least count frames.
	bool wait_for_frames(std::size_t count, int timeout_ms);
	// When each connection was accepted.
	std::vector<std::chrono::steady_clock::time_point> connection_times() const;
	bool wait_for_connections(std::size_t count, int timeout_ms);
	// Waits until no editor is connected (it closed, or was closed).
	bool wait_for_disconnect(int timeout_ms);

private:
	void run();
	// Runs task on the engine's thread and waits for it.
	void on_engine_thread(std::function<void()> task);
	void accept_one();
	void read_client();
	void parse_input();
	void answer(int type, const Bytes& request);
	void drop_client();
	bool write_bytes(const Bytes& bytes, std::size_t piece, int pause_ms);
	bool pause(int ms);
	void wake();
	void wait_while_answering(std::unique_lock<std::mutex>& lock) const;

	std::string port_path;
	// The sockets change only on the engine's thread, holding both locks.
	Server_listener listener;
	int             client_fd = -1;
	Bytes           input; // Received bytes not yet a whole frame.

	mutable std::mutex                mutex; // Guards everything below.
	mutable std::condition_variable   changed;
	bool                              stopping     = false;
	bool                              answering    = false; // A request's reply is going out.
	int                               current_port = 0;
	bool                              has_client   = false;
	std::deque<std::function<void()>> tasks;
	std::size_t                       tasks_pushed = 0;
	std::size_t                       tasks_done   = 0;
	std::vector<Engine_frame>         log;
	std::vector<std::chrono::steady_clock::time_point> accepted;
	std::map<int, std::deque<Engine_reply>>            queued;
	std::map<int, Reply_maker>                         standing;

	std::mutex  write_mutex; // One writer on the socket at a time; taken before mutex.
	int         wake_pipe[2] = {-1, -1};
	std::thread worker;
};

// --- Scripts of the map-object editors' tests --------------------------------
// Payloads the engine sends, built field by field (little-endian) apart from
// the editor's encoders, so that a test compares against independent bytes.
class Engine_payload {
public:
	Engine_payload& u8(int v) { return put(static_cast<std::uint64_t>(v), 1); }
	Engine_payload& u16(int v) { return put(static_cast<std::uint64_t>(v), 2); }
	Engine_payload& i32(int v) { return put(static_cast<std::uint32_t>(v), 4); }
	Engine_payload& u64(std::uint64_t v) { return put(v, 8); }
	// A u32 byte count, then the bytes.
	Engine_payload& text(const std::string& t);
	// Bytes as they are (a damaged tail, say).
	Engine_payload& raw(const Bytes& b);
	const Bytes&    bytes() const { return data; }

private:
	Engine_payload& put(std::uint64_t v, int n);
	Bytes           data;
};

// An object (type 1), its name in the game's code page.
Bytes engine_object(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int quality,
                    const std::string& name);
// An object as a container with resistance, invisible, okay to take (type 40).
Bytes engine_container(const Bytes& object, int resistance, bool invisible, bool okay_to_take);
// The "Box" object: handle 0x0102030405060708 at tile (100, 200, 3), shape
// 150, frame 2, quality 7, named "Box" (type 1).
Bytes engine_box_object();
// The Box as a container with resistance, invisible, okay to take (type 40).
Bytes engine_box_container(int resistance, bool invisible, bool okay_to_take);
// A barge (type 36).
Bytes engine_barge(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int xtiles,
                   int ytiles, int dir);
// An egg at tile (1000, 2000, 5), shape 275 frame 0 (type 2); flags are
// nocturnal, once, hatched, auto-reset in bits 0 to 3.
Bytes engine_egg(std::uint64_t handle, int kind, int criteria, int probability, int distance,
                 int flags, int data1, int data2, int data3, const std::string& text = "");
// Bytes written as hexadecimal pairs ("81 F3 00 00 05"), blanks ignored.
Bytes engine_hex(const std::string& text);
// A position reply (types 34 game_position and 53 pick_position).
Bytes engine_position(int tx, int ty, int tz, int map);

#endif
