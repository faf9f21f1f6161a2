// Every payload encoder fed fields from the input, then decoded: the
// decoder must give back each field (texts up to their first NUL, the
// container's resistance as its low byte), and an encoder may refuse only
// what would exceed the frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "mapedit/payloads.h"

namespace {
	// Aborts instead of using assert, so a mismatch also stops the run in builds that define
	// NDEBUG.
	void check(bool ok) {
		if (!ok) {
			std::abort();
		}
	}

	// The part of a text that survives encoding. Without a NUL, find gives npos and substr keeps
	// the whole string; "ab\0cd" becomes "ab". The size checks use it too, since bytes after the
	// NUL take no room in the frame.
	std::string wire(const std::string& s) {
		return s.substr(0, s.find('\0'));
	}

	// The encoded bytes, in a buffer of exactly their size.
	std::vector<std::uint8_t> bytes(const Payload_buffer& b, int n) {
		// With a heap copy of exactly n bytes, a decoder that reads past the message leaves the
		// allocation, where a memory checker sees it; inside the Payload_buffer the same read
		// could go unnoticed. A negative n would make the range invalid, so callers whose encoder
		// may refuse test n first.
		return std::vector<std::uint8_t>(b.begin(), b.begin() + n);
	}

	void object_and_container(FuzzedDataProvider& in) {
		const std::uint64_t handle = in.ConsumeIntegral<std::uint64_t>();
		int                 v[6];
		for (int& x : v) {
			x = in.ConsumeIntegral<int>();
		}
		const std::string name = in.ConsumeRandomLengthString(900);
		const int         res  = in.ConsumeIntegral<int>();
		const bool        inv = in.ConsumeBool(), take = in.ConsumeBool();
		Payload_buffer    b;
		const int n = encode_container_message(b, handle, v[0], v[1], v[2], v[3], v[4], v[5], name,
		                                       res, inv, take);
		if (n < 0) {
			// A refusal is right only when the fixed part and the name up to its NUL really exceed
			// the frame, so an encoder that refuses too early fails here.
			check(container_payload_base + wire(name).size() > server_max_payload);
			return;
		}
		const auto    p = bytes(b, n);
		std::uint64_t h;
		int           w[6], r;
		bool          i2, t2;
		std::string   s;
		check(read_container_message(p.data(), n, h, w[0], w[1], w[2], w[3], w[4], w[5], s, r, i2,
		                             t2));
		// The resistance travels as one byte: 300 comes back as 44 and -1 as 255.
		check(h == handle && s == wire(name) && r == (res & 0xff) && i2 == inv && t2 == take);
		for (int i = 0; i < 6; i++) {
			check(w[i] == v[i]);
		}
		// The same fields as a plain object are the container's first bytes.
		const int m = encode_object_message(b, handle, v[0], v[1], v[2], v[3], v[4], v[5], name);
		// The object message lacks res, inv and take, which fill the container's last three bytes.
		// Encoding it reuses b, which is harmless because p is a copy.
		check(m == n - 3);
		const auto q = bytes(b, m);
		check(read_object_message(q.data(), m, h, w[0], w[1], w[2], w[3], w[4], w[5], s));
		// The range is bounded by q, the shorter message; p goes on for three more bytes.
		check(std::equal(q.begin(), q.end(), p.begin()));
	}

	// Neither message carries a text, so no refusal is expected and the encoders' results go
	// straight into bytes().
	void barge_and_info(FuzzedDataProvider& in) {
		const std::uint64_t handle = in.ConsumeIntegral<std::uint64_t>();
		int                 v[8], w[8];
		for (int& x : v) {
			x = in.ConsumeIntegral<int>();
		}
		Payload_buffer b;
		auto           p = bytes(
		                  b, encode_barge_message(b, handle, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
		std::uint64_t h;
		check(read_barge_message(p.data(), static_cast<int>(p.size()), h, w[0], w[1], w[2], w[3],
		                         w[4], w[5], w[6], w[7]));
		check(h == handle && std::equal(v, v + 8, w));
		// A braced list is evaluated left to right, so the same input gives the same flags with
		// any compiler.
		const bool f[3] = {in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool()};
		bool       g[3];
		// The info message takes the first four integers again, with the three flags between v[2]
		// and v[3].
		p = bytes(b, encode_info_message(b, v[0], v[1], v[2], f[0], f[1], f[2], v[3]));
		check(read_info_message(p.data(), static_cast<int>(p.size()), w[0], w[1], w[2], g[0], g[1],
		                        g[2], w[3]));
		check(std::equal(v, v + 4, w) && std::equal(f, f + 3, g));
	}

	void egg(FuzzedDataProvider& in) {
		const std::uint64_t handle = in.ConsumeIntegral<std::uint64_t>();
		int                 v[12], w[12];
		bool                f[4], g[4];
		for (int& x : v) {
			x = in.ConsumeIntegral<int>();
		}
		for (bool& x : f) {
			x = in.ConsumeBool();
		}
		const std::string text = in.ConsumeRandomLengthString(900);
		Payload_buffer    b;
		// Nine integers come before the flags and three after them. Encoder and decoder get the
		// same order, so two swapped fields show up as soon as their values differ.
		const int n = encode_egg_message(b, handle, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
		                                 v[8], f[0], f[1], f[2], f[3], v[9], v[10], v[11], text);
		if (n < 0) {
			check(egg_payload_base + wire(text).size() > server_max_payload);
			return;
		}
		const auto    p = bytes(b, n);
		std::uint64_t h;
		std::string   s;
		check(read_egg_message(p.data(), n, h, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8],
		                       g[0], g[1], g[2], g[3], w[9], w[10], w[11], s));
		check(h == handle && s == wire(text) && std::equal(v, v + 12, w) &&
		      std::equal(f, f + 4, g));
	}

	void npc(FuzzedDataProvider& in) {
		const std::uint64_t handle = in.ConsumeIntegral<std::uint64_t>();
		int                 v[7], w[7], props[12], props2[12];
		for (int& x : v) {
			x = in.ConsumeIntegral<int>();
		}
		for (int& x : props) {
			x = in.ConsumeIntegral<int>();
		}
		const std::int16_t num          = in.ConsumeIntegral<std::int16_t>(),
		                   ident        = in.ConsumeIntegral<std::int16_t>(),
		                   attack       = in.ConsumeIntegral<std::int16_t>(),
		                   align        = in.ConsumeIntegral<std::int16_t>();
		const std::uint32_t of          = in.ConsumeIntegral<std::uint32_t>(),
		                    xf          = in.ConsumeIntegral<std::uint32_t>(),
		                    tf          = in.ConsumeIntegral<std::uint32_t>();
		const std::string         name  = in.ConsumeRandomLengthString(800);
		const std::string         uname = in.ConsumeRandomLengthString(800);
		// Both ends of the range are included, so an empty schedule list is tried as well. At most
		// 60 entries also means that the cast of the count to 16 bits below loses nothing.
		std::vector<Npc_schedule> sched(in.ConsumeIntegralInRange<std::size_t>(0, 60));
		for (Npc_schedule& s : sched) {
			s = {in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
			     in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
		}
		Payload_buffer b;
		const int n = encode_npc_message(b, handle, v[0], v[1], v[2], v[3], v[4], v[5], name, num,
		                                 ident, v[6], uname, props, attack, align, of, xf, tf,
		                                 static_cast<std::int16_t>(sched.size()), sched.data());
		if (n < 0) {
			// Both names and the schedules share one frame, so their sizes are added up before a
			// refusal is accepted.
			check(npc_payload_base + wire(name).size() + wire(uname).size() +
			              npc_schedule_size * sched.size() >
			      server_max_payload);
			return;
		}
		const auto                p = bytes(b, n);
		std::uint64_t             h;
		std::string               s1, s2;
		std::int16_t              num2, ident2, attack2, align2;
		std::uint32_t             of2, xf2, tf2;
		std::vector<Npc_schedule> sched2;
		// The decoder is not told how many schedules to expect; comparing sched2 with sched checks
		// the count as well as the entries.
		check(read_npc_message(p.data(), n, h, w[0], w[1], w[2], w[3], w[4], w[5], s1, num2, ident2,
		                       w[6], s2, props2, attack2, align2, of2, xf2, tf2, sched2));
		check(h == handle && s1 == wire(name) && s2 == wire(uname) && num2 == num &&
		      ident2 == ident && attack2 == attack && align2 == align && of2 == of && xf2 == xf &&
		      tf2 == tf && sched2 == sched && std::equal(v, v + 7, w) &&
		      std::equal(props, props + 12, props2));
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	FuzzedDataProvider in(data, size);
	// The provider takes integers from the end of the input and strings from its front, so the
	// last byte picks the message: 6 gives 6 % 4 = 2, the egg. Once the input is used up it
	// returns the lowest value of the range, so empty input runs case 0 with INT_MIN in the int
	// fields.
	switch (in.ConsumeIntegralInRange<int>(0, 3)) {
	case 0:
		object_and_container(in);
		break;
	case 1:
		barge_and_info(in);
		break;
	case 2:
		egg(in);
		break;
	default:
		npc(in);
		break;
	}
	return 0;
}
