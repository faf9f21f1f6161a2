// The payloads the editor decodes, read by their message type into values
// that are thrown away, for tests and fuzz targets that feed frames from
// the engine's end and want each payload to meet its decoder.
#ifndef ZOREL_TESTS_PAYLOAD_DECODE_H
#define ZOREL_TESTS_PAYLOAD_DECODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "mapedit/payloads.h"

// Decodes as the editor's dispatcher would: true when the payload of the
// type reads as well-formed; false for a type without a decoder. The
// selection status has no failure and always gives true.
inline bool decode_payload(int type, const std::uint8_t* p, int n) {
	std::uint64_t             h;
	int                       a[12];
	std::string               s1, s2;
	bool                      f1, f2, f3, f4;
	std::int16_t              i1, i2, i3, i4;
	std::uint32_t             u1, u2, u3;
	std::vector<Npc_schedule> sched;
	switch (type) {
	case 1:
	case 22:
	case 23:
		return read_object_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1);
	case 2:
		return read_egg_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], f1,
		                        f2, f3, f4, a[9], a[10], a[11], s1);
	case 3:
		return read_npc_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1, i1, i2, a[6], s2,
		                        a, i3, i4, u1, u2, u3, sched);
	case 36:
		return read_barge_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
	case 40:
		return read_container_message(p, n, h, a[0], a[1], a[2], a[3], a[4], a[5], s1, a[6], f1,
		                              f2);
	case 6:
		return read_info_message(p, n, a[0], a[1], a[2], f1, f2, f3, a[3]);
	case 30:
		read_select_status(p, n, f1, f2);
		return true;
	case 50:
		return read_play_audio_text(p, n, s1);
	default:
		return false;
	}
}

#endif
