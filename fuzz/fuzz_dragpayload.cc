// Drag payloads on arbitrary bytes: the input (never NUL-terminated) goes
// through every type test and decoder and, as a drop of one of the target
// names, through the drop acceptance; its bytes also give integers that are
// encoded into buffers of exactly the stated size and decoded back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapedit/dragpayload.h"

namespace {
	// Integers taken from the input, 0 once it runs out.
	class Int_source {
	public:
		Int_source(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
		int next() {
			std::uint32_t v = 0;
			for (int i = 0; i < 4 && pos < size; ++i)
				v |= std::uint32_t(data[pos++]) << (8 * i);
			int out;
			std::memcpy(&out, &v, sizeof(out));
			return out;
		}

	private:
		const std::uint8_t* data;
		std::size_t         size;
		std::size_t         pos = 0;
	};

	void check(bool ok) {
		if (!ok)
			std::abort();
	}

	// The length of "file:///<name>" and ".<v>" for each value.
	std::size_t uri_length(const char* name, const std::vector<int>& values) {
		std::size_t n = std::strlen("file:///") + std::strlen(name);
		for (int v : values)
			n += 1 + std::to_string(v).size();
		return n;
	}

	// An encoder's result in a buffer of `size` bytes: empty exactly when
	// the full text would not fit, else NUL-terminated at its length.
	bool encoded(const char* buf, std::size_t size, int len, std::size_t full) {
		check(len >= 0 && std::size_t(len) < size && std::strlen(buf) == std::size_t(len));
		check((len == 0) == (full >= size));
		check(len == 0 || std::size_t(len) == full);
		return len > 0;
	}

	void decode_all(std::string_view text) {
		is_shape_drag_uri(text);
		is_chunk_drag_uri(text);
		is_npc_drag_uri(text);
		is_combo_drag_uri(text);
		int a = 0, b = 0, c = 0, d = 0, count = 0;
		check(decode_shape_drag_uri(text, &a, &b, &c) <= 3);
		check(decode_chunk_drag_uri(text, &a) <= 1);
		check(decode_npc_drag_uri(text, &a) <= 1);
		std::vector<int> members;
		const int        read = decode_combo_drag_uri(text, &a, &b, &c, &d, &count, members);
		check(read >= 0 && members.size() == std::size_t(read) * combo_drag_member_ints);
		check(read == 0 || read <= count);
	}

	void drop_all(const std::uint8_t* data, std::size_t size) {
		static const char* const names[] = {U7_TARGET_SHAPENAME, U7_TARGET_CHUNKNAME,
		                                    U7_TARGET_NPCNAME,   U7_TARGET_TEXTNAME,
		                                    U7_TARGET_UTF8NAME,  "STRING"};
		if (size == 0)
			return;
		const std::uint8_t pick   = data[0];
		const int          format = pick & 0x80 ? 16 : 8;
		// The payload is the rest of the fuzzer's own buffer: no copy, no NUL.
		const Drop_data drop{names[(pick & 0x7f) % 6], format, data + 1, int(size - 1)};
		if (auto shape = accept_shape_drop(drop))
			check(is_shape_drag_uri({reinterpret_cast<const char*>(data + 1), size - 1}));
		accept_chunk_drop(drop);
		accept_npc_drop(drop);
	}

	void encode_all(Int_source& in) {
		const int kind = in.next(), shape = in.next(), frame = in.next();
		{
			auto      buf = std::make_unique<char[]>(shape_drag_uri_size);
			const int len = encode_shape_drag_uri(buf.get(), kind, shape, frame);
			if (encoded(buf.get(), shape_drag_uri_size, len,
			            uri_length(U7_TARGET_SHAPENAME, {kind, shape, frame}))) {
				int k = 0, s = 0, f = 0;
				check(decode_shape_drag_uri({buf.get(), std::size_t(len)}, &k, &s, &f) == 3);
				check(k == kind && s == shape && f == frame);
			}
		}
		for (bool npc : {false, true}) {
			const int         n    = in.next();
			const std::size_t size = npc ? npc_drag_uri_size : chunk_drag_uri_size;
			auto              buf  = std::make_unique<char[]>(size);
			const int         len =
                    npc ? encode_npc_drag_uri(buf.get(), n) : encode_chunk_drag_uri(buf.get(), n);
			if (encoded(buf.get(), size, len,
			            uri_length(npc ? U7_TARGET_NPCNAME : U7_TARGET_CHUNKNAME, {n}))) {
				int got = 0;
				check((npc ? decode_npc_drag_uri(buf.get(), &got)
				           : decode_chunk_drag_uri(buf.get(), &got)) == 1);
				check(got == n);
			}
		}
		// A combo: count from -8 to 55 members.
		std::vector<int> head;
		for (int i = 0; i < 4; ++i)
			head.push_back(in.next());
		const int count = int(std::uint32_t(in.next()) % 64) - 8;
		head.push_back(count);
		std::vector<int> members;
		for (int i = 0; i < count * combo_drag_member_ints; ++i)
			members.push_back(in.next());
		const std::size_t size = combo_drag_uri_size(count);
		auto              buf  = std::make_unique<char[]>(size);
		const int len = encode_combo_drag_uri(buf.get(), head[0], head[1], head[2], head[3], count,
		                                      members.data());
		std::vector<int> all = head;
		all.insert(all.end(), members.begin(), members.end());
		const std::size_t head_len = uri_length(U7_TARGET_COMBONAME, head);
		const std::size_t full =
		        head_len >= combo_drag_uri_head_size ? size : uri_length(U7_TARGET_COMBONAME, all);
		if (encoded(buf.get(), size, len, full)) {
			int              x = 0, y = 0, r = 0, b = 0, c = 0;
			std::vector<int> got;
			const int        read =
			        decode_combo_drag_uri({buf.get(), std::size_t(len)}, &x, &y, &r, &b, &c, got);
			check(x == head[0] && y == head[1] && r == head[2] && b == head[3] && c == count);
			check(read == (count > 0 ? count : 0) && got == members);
		}
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	decode_all({reinterpret_cast<const char*>(data), size});
	drop_all(data, size);
	Int_source in(data, size);
	encode_all(in);
	return 0;
}
