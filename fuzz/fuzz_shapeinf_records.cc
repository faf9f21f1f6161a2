// Feeds arbitrary bytes to every reader of the shape information records:
// as binary records to the four .dat part readers and, line by line, as
// text to every part and list element reader. What was read is written
// back and merged into a Shape_info, whose lookups are then exercised.
//
// Input: byte 0 picks the version (low 3 bits + 1, so 1..8) and the game
// (bits 3-4); the rest is the data.
#include "files/databuf.h"
#include "shapes/shapeinf/shapeinf.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {
	template <typename T>
	void binary_record(const std::uint8_t* data, std::size_t size, Zorel_Game game) {
		IBufferDataView in(data, size);
		while (!in.at_end()) {
			T rec;
			rec.read(in, 0, game);
			OBufferDataSource out;
			rec.write(out, 1, game);
			if (out.get_size() != T::entry_size) {
				__builtin_trap();
			}
			rec.strength_rating();
		}
	}

	template <typename T> T text_record(const std::string& line, int version, Zorel_Game game) {
		std::istringstream in(line);
		T                  rec(from_patch_flag);
		rec.read(in, version, game);
		std::ostringstream out;
		rec.write(out, 7, game);
		return rec;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	if (size < 1) {
		return 0;
	}
	const int  version = (data[0] & 7) + 1;
	const auto game    = static_cast<Zorel_Game>(((data[0] >> 3) & 3) + 1);
	data++;
	size--;

	binary_record<Armor_info>(data, size, game);
	binary_record<Weapon_info>(data, size, game);
	binary_record<Ammo_info>(data, size, game);
	binary_record<Monster_info>(data, size, game);

	Shape_info         info;
	std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
	std::string        line;
	while (std::getline(lines, line)) {
		text_record<SFX_info>(line, version, game);
		text_record<Animation_info>(line, version, game);
		text_record<Explosion_info>(line, version, game);
		text_record<Body_info>(line, version, game);
		text_record<Paperdoll_npc>(line, version, game);
		info.add_paperdoll_info(text_record<Paperdoll_item>(line, version, game));
		info.add_effective_hp_info(text_record<Effective_hp_info>(line, version, game));
		info.add_frame_name_info(text_record<Frame_name_info>(line, version, game));
		info.add_frame_flags(text_record<Frame_flags_info>(line, version, game));
		info.add_frame_usecode_info(text_record<Frame_usecode_info>(line, version, game));
		info.add_light_info(text_record<Light_info>(line, version, game));
		info.add_warmth_info(text_record<Warmth_info>(line, version, game));
		info.add_content_rule(text_record<Content_rules>(line, version, game));
	}
	for (int f = -1; f < 4; f++) {
		info.get_frame_name(f, f);
		info.find_frame_usecode(f, -1);
		info.effective_hps_for(f, 2);
		info.frame_flag_bits(-1, f);
		info.find_paperdoll_item(f, 18);
		info.accepts_shape(f);
		info.light_for_frame(f);
		info.warmth_for_frame(f);
		info.get_rotated_frame(f, f);
	}
	Shape_info copy(info);
	copy.set_frame_name_info(false);
	copy.clean_invalid_light_info();
	return 0;
}
