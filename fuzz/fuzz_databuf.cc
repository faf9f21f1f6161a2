// The memory byte source's read operations, driven by the input itself:
// the first bytes choose operations, the rest is the data read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/databuf.h"

// Runs up to 31 operations on one shared view, so each starts from the state the earlier ones
// left. An operation byte selects the call, modulo 14, and also supplies its length or offset.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size < 1) {
		return 0;
	}
	const std::size_t ops = data[0] % 32;
	if (size < 1 + ops) {
		return 0;
	}
	// When size equals 1 + ops, the view gets a null pointer and length 0.
	IBufferDataView   in(size > 1 + ops ? data + 1 + ops : nullptr, size - 1 - ops);
	OBufferDataSource out;
	std::string       s;
	std::uint8_t      buf[64];
	for (std::size_t i = 0; i < ops; i++) {
		const std::uint8_t op = data[1 + i];
		switch (op % 14) {
		case 0:
			in.peek();
			break;
		case 1:
			in.read_u8();
			break;
		case 2:
			in.read_u16_le();
			break;
		case 3:
			in.read_u16_be();
			break;
		case 4:
			in.read_u32_le();
			break;
		case 5:
			in.read_u32_be();
			break;
		case 6:
			// The modulo keeps the length below 64, within buf: byte 76 lands here and asks for
			// 12.
			in.read(buf, op % sizeof(buf));
			break;
		case 7:
			in.read_string(s, op);
			break;
		case 8: {
			auto sub = in.make_sub_source(op);
			sub->read_u32_le();
			sub->copy_to(out);
			break;
		}
		case 9:
			in.seek(op);
			break;
		case 10:
			// Bytes from 128 up become negative distances: 136 gives -120.
			in.skip(static_cast<std::int8_t>(op));
			break;
		case 11:
			in.copy_to(out);
			break;
		case 12:
			in.clear_error();
			break;
		// Summing, unlike ||, evaluates all four queries.
		default:
			(void)(in.good() + in.at_end() + in.fail() + in.bad());
			break;
		}
	}
	return 0;
}
