/*
 * Plays a scripted engine server for tests: a worker thread accepts one client at a time, cuts its
 * bytes into frames, sends the reply scripted for each type and logs the frame. Tests script
 * replies and wait on the log from their own threads; listening and closing are passed to the
 * worker as tasks. `mutex` guards scripts, log, tasks and flags, while `write_mutex` guards the
 * client socket. Where both are held, `write_mutex` is taken first, and reversing that order could
 * deadlock. The free functions at the end build payloads byte by byte.
 */
#include "tests/support/fake_engine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
	using Clock = std::chrono::steady_clock;

	std::chrono::milliseconds ms(int n) {
		return std::chrono::milliseconds(n);
	}
} // namespace

Fake_engine::Fake_engine(std::string port_file) : port_path(std::move(port_file)) {
	if (!listener.listen(port_path)) {
		throw std::runtime_error("fake engine: cannot listen with port file " + port_path);
	}
	current_port = listener.port();
	if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
		listener.stop();
		throw std::runtime_error("fake engine: no pipe");
	}
	// The thread starts last, because run() uses the listener and the wake pipe at once.
	worker = std::thread([this] { run(); });
}

Fake_engine::~Fake_engine() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		stopping = true;
	}
	// The notification ends waits and reply delays, and the wake byte ends a poll. The pipe may be
	// closed only after the join, since run() still reads it until then.
	changed.notify_all();
	wake();
	worker.join();
	::close(wake_pipe[0]);
	::close(wake_pipe[1]);
}

Bytes Fake_engine::frame(int type, const Bytes& payload) {
	return frame_with_length(static_cast<int>(payload.size()), type, payload);
}

// The length field is separate from the payload's real size, so a test can send a frame that lies
// about its length. Only its low 16 bits are sent, low byte first: a length of 258 becomes 02 01.
Bytes Fake_engine::frame_with_length(int length_field, int type, const Bytes& payload) {
	Bytes b(5 + payload.size());
	b[0] = 0x81;
	b[1] = 0xF3;
	b[2] = static_cast<std::uint8_t>(length_field & 0xff);
	b[3] = static_cast<std::uint8_t>((length_field >> 8) & 0xff);
	b[4] = static_cast<std::uint8_t>(type);
	std::copy(payload.begin(), payload.end(), b.begin() + 5);
	return b;
}

// Queued replies for a type go out in the order they were added, each once, and take precedence
// over a standing reply. When the queue is empty, answer() falls back to the standing one.
void Fake_engine::reply_once(int request_type, Engine_reply reply) {
	std::lock_guard<std::mutex> lock(mutex);
	queued[request_type].push_back(std::move(reply));
}

void Fake_engine::reply_always(int request_type, Engine_reply reply) {
	reply_by(request_type, [reply](const Bytes&) { return reply; });
}

void Fake_engine::reply_by(int request_type, Reply_maker make) {
	std::lock_guard<std::mutex> lock(mutex);
	standing[request_type] = std::move(make);
}

// Only a payload of exactly twenty FF bytes counts as a question and gets the report of five
// 32-bit values, low byte first. Any other view_pos payload gets an empty reply, which answer()
// does not send.
void Fake_engine::serve_view(int x, int y, int w, int h) {
	reply_by(static_cast<int>(Server_message_type::view_pos), [=](const Bytes& request) {
		Engine_reply reply;
		if (request == Bytes(20, 0xFF)) {
			Bytes report;
			for (int v : {x, y, w, h, -1}) {
				for (int i = 0; i < 4; i++) {
					report.push_back(
					        static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
				}
			}
			reply.bytes = frame(static_cast<int>(Server_message_type::view_pos), report);
		}
		return reply;
	});
}

void Fake_engine::serve_npcs(std::vector<Npc> npcs) {
	// Both makers share one constant list, so the count and the entries cannot disagree, and
	// copying a maker in answer() does not copy the list.
	const auto list = std::make_shared<const std::vector<Npc>>(std::move(npcs));
	reply_by(static_cast<int>(Server_message_type::npc_count), [list](const Bytes&) {
		const std::size_t n = list->size();
		return Engine_reply{frame(
		        static_cast<int>(Server_message_type::npc_count),
		        {static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>((n >> 8) & 0xff)})};
	});
	reply_by(static_cast<int>(Server_message_type::npc_info), [list](const Bytes& request) {
		Engine_reply reply;
		if (request.size() < 2) {
			return reply;
		}
		// The number comes low byte first: 05 01 is 1 * 256 + 5 = 261. A number past the end of
		// the list gets no reply.
		const std::size_t npc = request[0] | (request[1] << 8);
		if (npc >= list->size()) {
			return reply;
		}
		const Npc& n       = (*list)[npc];
		const auto shape   = static_cast<std::uint16_t>(n.shape);
		Bytes      payload = {request[0], request[1], static_cast<std::uint8_t>(shape & 0xff),
		                      static_cast<std::uint8_t>(shape >> 8),
		                      static_cast<std::uint8_t>(n.unused ? 1 : 0)};
		payload.insert(payload.end(), n.name.begin(), n.name.end());
		payload.push_back(0);
		reply.bytes = frame(static_cast<int>(Server_message_type::npc_info), payload);
		return reply;
	});
}

// Shapes stay within 150 to 1023 for the generated entries: number 24 gives 150 + 888 % 874 = 164
// and the name "Aldric24". The four entries set afterwards depart from that pattern, two of them
// with shapes outside this range and two marked unused.
std::vector<Fake_engine::Npc> Fake_engine::demo_npcs() {
	static const char* const names[] = {"Aldric", "Brina", "Cole", "Dara", "Edda", "Fenn"};
	std::vector<Npc>         npcs;
	for (int i = 0; i < 362; i++) {
		npcs.push_back({150 + (i * 37) % 874, false, names[i % 6] + std::to_string(i)});
	}
	npcs[5]  = {400, false, "Maren"};
	npcs[7]  = {410, true, "Orlan"};
	npcs[9]  = {5000, false, "Broken"};
	npcs[11] = {-1, true, ""};
	return npcs;
}

namespace {
	// Appends the low `size` bytes of v, lowest first. A negative number cast to its field's width
	// keeps its two's complement form, so -1 in two bytes is FF FF.
	void put_le(Bytes& b, std::uint64_t v, int size) {
		for (int i = 0; i < size; i++) {
			b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
		}
	}
} // namespace

// Fields go out in a fixed order without padding, so moving one shifts all that follow. Strings
// carry a four-byte length and no closing zero, unlike the names in serve_npcs().
Bytes Engine_npc::payload() const {
	Bytes b;
	put_le(b, handle, 8);
	for (int v : {tx, ty, tz, shape, frame, face}) {
		put_le(b, static_cast<std::uint32_t>(v), 4);
	}
	put_le(b, name.size(), 4);
	b.insert(b.end(), name.begin(), name.end());
	put_le(b, static_cast<std::uint16_t>(number), 2);
	put_le(b, static_cast<std::uint16_t>(ident), 2);
	put_le(b, static_cast<std::uint32_t>(usecode), 4);
	put_le(b, usecode_name.size(), 4);
	b.insert(b.end(), usecode_name.begin(), usecode_name.end());
	for (int p : properties) {
		put_le(b, static_cast<std::uint32_t>(p), 4);
	}
	put_le(b, static_cast<std::uint16_t>(attack_mode), 2);
	put_le(b, static_cast<std::uint16_t>(alignment), 2);
	for (std::uint32_t w : {oflags, xflags, type_flags}) {
		put_le(b, w, 4);
	}
	// A claimed count of zero or more replaces the real one, so the payload can announce more or
	// fewer schedules than follow it.
	const int count = claimed_schedules >= 0 ? claimed_schedules : int(schedules.size());
	put_le(b, static_cast<std::uint16_t>(count), 2);
	for (const Schedule& sc : schedules) {
		put_le(b, static_cast<std::uint16_t>(sc.time), 2);
		put_le(b, static_cast<std::uint16_t>(sc.type), 2);
		for (int v : {sc.x, sc.y, sc.z}) {
			put_le(b, static_cast<std::uint32_t>(v), 4);
		}
	}
	return b;
}

// Replaces the npc_count reply that serve_npcs() may have set, but leaves its npc_info reply in
// place.
void Fake_engine::serve_npc_count(int count, int next_number) {
	Bytes p;
	put_le(p, static_cast<std::uint16_t>(count), 2);
	put_le(p, static_cast<std::uint16_t>(next_number), 2);
	reply_always(static_cast<int>(Server_message_type::npc_count), {frame(31, p)});
}

Bytes Fake_engine::position_frame(int type, int x, int y, int lift, int map, int length) {
	Bytes p;
	for (int v : {x, y, lift, map}) {
		put_le(p, static_cast<std::uint16_t>(v), 2);
	}
	// The four values fill 8 bytes, and a smaller length cuts the end off: 6 leaves out the map. A
	// length above 8 still gives 8, and it must not be negative.
	p.resize(static_cast<std::size_t>(std::min(length, 8)));
	return frame(type, p);
}

void Fake_engine::clear_replies() {
	std::lock_guard<std::mutex> lock(mutex);
	queued.clear();
	standing.clear();
}

// Waits while the worker holds the socket for a reply or a task, so the bytes never land in the
// middle of a scripted reply. Returns false without a client or when a write fails.
bool Fake_engine::send(const Bytes& bytes, std::size_t piece, int pause_ms) {
	std::lock_guard<std::mutex> lock(write_mutex);
	return write_bytes(bytes, piece, pause_ms);
}

void Fake_engine::close_client() {
	on_engine_thread([this] { drop_client(); });
}

void Fake_engine::stop_listening() {
	on_engine_thread([this] {
		listener.stop();
		std::lock_guard<std::mutex> lock(mutex);
		current_port = 0;
	});
}

bool Fake_engine::start_listening() {
	bool ok = false;
	on_engine_thread([this, &ok] {
		ok = listener.listen(port_path);
		std::lock_guard<std::mutex> lock(mutex);
		current_port = listener.port();
	});
	return ok;
}

int Fake_engine::port() const {
	std::lock_guard<std::mutex> lock(mutex);
	return current_port;
}

bool Fake_engine::connected() const {
	std::lock_guard<std::mutex> lock(mutex);
	return has_client;
}

std::vector<Engine_frame> Fake_engine::frames() const {
	std::unique_lock<std::mutex> lock(mutex);
	wait_while_answering(lock);
	return log;
}

std::size_t Fake_engine::frame_count() const {
	std::unique_lock<std::mutex> lock(mutex);
	wait_while_answering(lock);
	return log.size();
}

// The editor may hold a reply before its request is logged; a reader of the
// log waits for that moment to pass (bounded, in case the write hangs).
void Fake_engine::wait_while_answering(std::unique_lock<std::mutex>& lock) const {
	changed.wait_for(lock, std::chrono::seconds(15), [&] { return !answering; });
}

// Searches the log from index `from`, so a caller can pass an earlier frame_count() to skip frames
// already seen. The result is empty on timeout.
std::optional<Engine_frame> Fake_engine::wait_for_type(int type, std::size_t from, int timeout_ms) {
	std::unique_lock<std::mutex> lock(mutex);
	std::optional<Engine_frame>  found;
	changed.wait_for(lock, ms(timeout_ms), [&] {
		for (std::size_t i = from; i < log.size(); i++) {
			if (log[i].type == type) {
				found = log[i];
				return true;
			}
		}
		return false;
	});
	return found;
}

bool Fake_engine::wait_for_frames(std::size_t count, int timeout_ms) {
	std::unique_lock<std::mutex> lock(mutex);
	return changed.wait_for(lock, ms(timeout_ms), [&] { return log.size() >= count; });
}

std::vector<Clock::time_point> Fake_engine::connection_times() const {
	std::lock_guard<std::mutex> lock(mutex);
	return accepted;
}

// Counts every connection accepted so far, including those since closed.
bool Fake_engine::wait_for_connections(std::size_t count, int timeout_ms) {
	std::unique_lock<std::mutex> lock(mutex);
	return changed.wait_for(lock, ms(timeout_ms), [&] { return accepted.size() >= count; });
}

// Also returns true at once when no client has connected yet.
bool Fake_engine::wait_for_disconnect(int timeout_ms) {
	std::unique_lock<std::mutex> lock(mutex);
	return changed.wait_for(lock, ms(timeout_ms), [&] { return !has_client; });
}

// Runs the task on the worker and returns once it is done, so a task may refer to the caller's
// locals. On the worker itself it runs directly, since waiting there would block the only thread
// that could do the work.
void Fake_engine::on_engine_thread(std::function<void()> task) {
	if (std::this_thread::get_id() == worker.get_id()) {
		task();
		return;
	}
	std::unique_lock<std::mutex> lock(mutex);
	tasks.push_back(std::move(task));
	// Tasks run in the order they were pushed, so the count at pushing serves as a ticket: the
	// caller with ticket 6 goes on once tasks_done reaches 6.
	const std::size_t ticket = ++tasks_pushed;
	lock.unlock();
	wake();
	lock.lock();
	changed.wait(lock, [&] { return tasks_done >= ticket || stopping; });
}

// The pipe does not block. If it is full the write fails without harm, because the unread bytes
// already make poll() return.
void Fake_engine::wake() {
	const char b = 1;
	(void)!::write(wake_pipe[1], &b, 1);
}

// Returns false when the engine is stopping, which tells the caller to give up its write. Only
// `mutex` is released during the wait; a caller's `write_mutex` stays held.
bool Fake_engine::pause(int delay_ms) {
	if (delay_ms <= 0) {
		return true;
	}
	std::unique_lock<std::mutex> lock(mutex);
	return !changed.wait_for(lock, ms(delay_ms), [&] { return stopping; });
}

void Fake_engine::run() {
	for (;;) {
		std::deque<std::function<void()>> todo;
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (stopping) {
				break;
			}
			todo.swap(tasks);
		}
		for (auto& task : todo) {
			{
				// Tasks run with `write_mutex` held, so closing the client cannot cut a send()
				// short. A task must therefore not call send() itself, which would lock it again.
				std::lock_guard<std::mutex> lock(write_mutex);
				task();
			}
			std::lock_guard<std::mutex> lock(mutex);
			tasks_done++;
			changed.notify_all();
		}
		pollfd fds[3] = {{wake_pipe[0], POLLIN, 0}};
		int    n      = 1;
		int    li = -1, ci = -1;
		if (listener.listening()) {
			li       = n;
			fds[n++] = {listener.fd(), POLLIN, 0};
		}
		if (client_fd >= 0) {
			ci       = n;
			fds[n++] = {client_fd, POLLIN, 0};
		}
		if (::poll(fds, static_cast<nfds_t>(n), 100) <= 0) {
			continue;
		}
		if (fds[0].revents) {
			char drain[64];
			while (::read(wake_pipe[0], drain, sizeof(drain)) > 0) {
			}
		}
		if (li >= 0 && fds[li].revents) {
			accept_one();
		}
		// If accept_one() has just replaced the client, this reads from the new socket although
		// the event belonged to the old one. The non-blocking recv() then simply finds nothing
		// yet.
		if (ci >= 0 && fds[ci].revents) {
			read_client();
		}
	}
	std::lock_guard<std::mutex> lock(write_mutex);
	drop_client();
	listener.stop();
	std::lock_guard<std::mutex> state(mutex);
	// Tasks that never ran are counted as done, so that their callers stop waiting.
	tasks_done += tasks.size();
	tasks.clear();
	changed.notify_all();
}

void Fake_engine::accept_one() {
	const int fd = listener.accept_client(0);
	if (fd < 0) {
		return;
	}
	// An editor that stops reading fails the engine's writes in time instead
	// of holding its thread (and the test's end) for ever.
	timeval limit{10, 0};
	::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
	std::lock_guard<std::mutex> wlock(write_mutex);
	drop_client(); // One editor at a time: a new connection replaces the old.
	client_fd = fd;
	std::lock_guard<std::mutex> lock(mutex);
	accepted.push_back(Clock::now());
	has_client = true;
	changed.notify_all();
}

void Fake_engine::read_client() {
	std::uint8_t  buf[4096];
	const ssize_t r = ::recv(client_fd, buf, sizeof(buf), MSG_DONTWAIT);
	if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
		return;
	}
	if (r <= 0) {
		std::lock_guard<std::mutex> lock(write_mutex);
		drop_client();
		return;
	}
	input.insert(input.end(), buf, buf + r);
	parse_input();
}

void Fake_engine::parse_input() {
	// The number of connections accepted so far, so frames of the first client carry 1.
	const int connection = static_cast<int>(connection_times().size());
	while (input.size() >= 2) {
		Engine_frame f;
		f.connection = connection;
		f.when       = Clock::now();
		if (input[0] != 0x81 || input[1] != 0xF3) {
			// Not a frame: keep the bytes for the test and drop the editor,
			// as the engine does.
			f.payload = input;
			{
				std::lock_guard<std::mutex> lock(mutex);
				log.push_back(std::move(f));
				changed.notify_all();
			}
			std::lock_guard<std::mutex> lock(write_mutex);
			drop_client();
			return;
		}
		if (input.size() < 5) {
			return;
		}
		const std::size_t length = input[2] | (input[3] << 8);
		// A frame may arrive in several reads. The incomplete part stays in `input` until
		// read_client() adds more.
		if (input.size() < 5 + length) {
			return;
		}
		f.type = input[4];
		f.payload.assign(input.begin() + 5, input.begin() + 5 + static_cast<long>(length));
		// Removed before answering, because a reply that closes the connection clears `input`; the
		// loop then ends by itself.
		input.erase(input.begin(), input.begin() + 5 + static_cast<long>(length));
		// Answered before it is logged, so that whoever waits for a request
		// finds its reply already sent.
		{
			std::lock_guard<std::mutex> lock(mutex);
			answering = true;
		}
		answer(f.type, f.payload);
		std::lock_guard<std::mutex> lock(mutex);
		log.push_back(std::move(f));
		answering = false;
		changed.notify_all();
	}
}

void Fake_engine::answer(int type, const Bytes& request) {
	Engine_reply reply;
	Reply_maker  make;
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto                        q = queued.find(type);
		if (q != queued.end() && !q->second.empty()) {
			reply = std::move(q->second.front());
			q->second.pop_front();
		} else if (auto s = standing.find(type); s != standing.end()) {
			make = s->second;
		} else {
			return;
		}
	}
	if (make) {
		// The maker is called with no lock held, so it may script further replies without
		// deadlock.
		reply = make(request);
	}
	if (reply.bytes.empty() && !reply.close_after) {
		return;
	}
	// The lock is held through the delay as well, so a send() from a test waits until the delayed
	// reply is out.
	std::lock_guard<std::mutex> lock(write_mutex);
	if (!pause(reply.delay_ms)) {
		return;
	}
	write_bytes(reply.bytes, reply.piece, reply.pause_ms);
	if (reply.close_after) {
		drop_client();
	}
}

// The caller must hold `write_mutex` but not `mutex`, which is locked here. Clearing `input` keeps
// half a frame of the old client from being joined to the bytes of the next.
void Fake_engine::drop_client() {
	if (client_fd >= 0) {
		::close(client_fd);
		client_fd = -1;
	}
	input.clear();
	std::lock_guard<std::mutex> lock(mutex);
	has_client = false;
	changed.notify_all();
}

bool Fake_engine::write_bytes(const Bytes& bytes, std::size_t piece, int pause_ms) {
	if (client_fd < 0) {
		return false;
	}
	// A piece of 0 sends all at once. Ten bytes with a piece of 4 go out as 4, 4 and 2, with a
	// pause before the second and third.
	const std::size_t step = piece ? piece : bytes.size();
	for (std::size_t at = 0; at < bytes.size();) {
		if (at > 0 && !pause(pause_ms)) {
			return false;
		}
		const std::size_t end = std::min(bytes.size(), at + step);
		// send() may take only part of a piece, so the rest is offered again without a pause. A
		// send that times out returns -1 and ends the write with false.
		while (at < end) {
			const ssize_t r = ::send(client_fd, bytes.data() + at, end - at, MSG_NOSIGNAL);
			if (r < 0 && errno == EINTR) {
				continue;
			}
			if (r <= 0) {
				return false;
			}
			at += static_cast<std::size_t>(r);
		}
	}
	return true;
}

// --- Scripts of the map-object editors' tests --------------------------------

Engine_payload& Engine_payload::put(std::uint64_t v, int n) {
	for (int i = 0; i < n; i++) {
		data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
	}
	return *this;
}

Engine_payload& Engine_payload::text(const std::string& t) {
	put(t.size(), 4);
	data.insert(data.end(), t.begin(), t.end());
	return *this;
}

Engine_payload& Engine_payload::raw(const Bytes& b) {
	data.insert(data.end(), b.begin(), b.end());
	return *this;
}

Bytes engine_object(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int quality,
                    const std::string& name) {
	return Engine_payload()
	        .u64(handle)
	        .i32(tx)
	        .i32(ty)
	        .i32(tz)
	        .i32(shape)
	        .i32(frame)
	        .i32(quality)
	        .text(name)
	        .bytes();
}

// The object's bytes come first and unchanged, so any object payload can be extended this way.
Bytes engine_container(const Bytes& object, int resistance, bool invisible, bool okay_to_take) {
	return Engine_payload().raw(object).u8(resistance).u8(invisible).u8(okay_to_take).bytes();
}

Bytes engine_box_object() {
	// Every byte of the handle differs, so a wrong byte order or a shortened handle shows in the
	// result.
	return engine_object(0x0102030405060708ull, 100, 200, 3, 150, 2, 7, "Box");
}

Bytes engine_box_container(int resistance, bool invisible, bool okay_to_take) {
	return engine_container(engine_box_object(), resistance, invisible, okay_to_take);
}

Bytes engine_barge(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int xtiles,
                   int ytiles, int dir) {
	Engine_payload p;
	p.u64(handle);
	for (int v : {tx, ty, tz, shape, frame, xtiles, ytiles, dir}) {
		p.i32(v);
	}
	return p.bytes();
}

// The position, shape and frame are fixed; only the egg's own fields vary.
Bytes engine_egg(std::uint64_t handle, int kind, int criteria, int probability, int distance,
                 int flags, int data1, int data2, int data3, const std::string& text) {
	Engine_payload p;
	p.u64(handle);
	for (int v : {1000, 2000, 5, 275, 0, kind, criteria, probability, distance}) {
		p.i32(v);
	}
	// The low four flag bits become one byte each, lowest first: flags of 5 give 1, 0, 1, 0.
	for (int bit = 0; bit < 4; bit++) {
		p.u8((flags >> bit) & 1);
	}
	return p.i32(data1).i32(data2).i32(data3).text(text).bytes();
}

Bytes engine_position(int tx, int ty, int tz, int map) {
	return Engine_payload().u16(tx).u16(ty).u16(tz).u16(map).bytes();
}

// Turns "81 F3" into the bytes 81 and F3. Only spaces are dropped, so pairs may be split or joined
// freely. An odd last digit is ignored, and a pair without a leading number makes std::stoi throw.
Bytes engine_hex(const std::string& text) {
	Bytes       out;
	std::string digits;
	for (char c : text) {
		if (c != ' ') {
			digits += c;
		}
	}
	for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
		out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
	}
	return out;
}
