// Shape information with entries on every list page, and a text of every
// list with its flags, for the list pages' round trips.
#ifndef ZOREL_TESTS_MAPEDIT_LISTROWSKIT_H
#define ZOREL_TESTS_MAPEDIT_LISTROWSKIT_H

#include <sstream>
#include <string>

#include "shapes/shapeinf/shapeinf.h"

// Every list of the information, entry by entry with its flags, for
// comparing a shape before and after a write-back.
inline std::string describe_lists(const Shape_info& info) {
	std::ostringstream out;
	for (const auto& e : info.hpinf) {
		out << "hp " << e.get_flags() << ' ' << e.frame << ' ' << e.quality << ' ' << int(e.hps)
		    << '\n';
	}
	for (const auto& e : info.lightinf) {
		out << "light " << e.get_flags() << ' ' << e.frame << ' ' << int(e.light) << '\n';
	}
	for (const auto& e : info.warminf) {
		out << "warm " << e.get_flags() << ' ' << e.frame << ' ' << int(e.warmth) << '\n';
	}
	for (const auto& e : info.objpaperdoll) {
		out << "doll " << e.get_flags() << ' ' << e.world_frame << ' ' << e.spot << ' ' << e.type
		    << ' ' << e.translucent << e.gender << ' ' << e.shape;
		for (int f : e.frame) {
			out << ' ' << f;
		}
		out << '\n';
	}
	for (const auto& e : info.cntrules) {
		out << "rule " << e.get_flags() << ' ' << e.shape << ' ' << e.accept << '\n';
	}
	for (const auto& e : info.frflagsinf) {
		out << "flags " << e.get_flags() << ' ' << e.frame << ' ' << e.quality << ' ' << e.flags
		    << '\n';
	}
	for (const auto& e : info.frucinf) {
		out << "uc " << e.get_flags() << ' ' << e.frame << ' ' << e.quality << ' ' << e.usecode
		    << " '" << e.usecode_name << "'\n";
	}
	for (const auto& e : info.nameinf) {
		out << "name " << e.get_flags() << ' ' << e.frame << ' ' << e.quality << ' ' << e.type
		    << ' ' << e.msgid << ' ' << e.othermsg << '\n';
	}
	return out.str();
}

// Entries of every list: static, from the patch, edited, deleted,
// with wildcards and bytes above 127.
inline Shape_info list_sample() {
	Shape_info info;
	info.add_effective_hp_info(Effective_hp_info(2, 5, 200, in_static_flag));
	info.add_effective_hp_info(Effective_hp_info(2, -1, 10, from_patch_flag));
	info.add_effective_hp_info(Effective_hp_info(4, -1, 0, in_static_flag | invalid_flag));
	info.add_light_info(Light_info(-1, 200, from_patch_flag | edited_flag));
	info.add_light_info(Light_info(3, 7, in_static_flag));
	info.add_warmth_info(Warmth_info(1, 255, in_static_flag));
	Paperdoll_item doll(in_static_flag);
	doll.world_frame = -1, doll.spot = 102, doll.type = 1, doll.translucent = true;
	doll.shape = 12, doll.frame = {{3, 4, -1, -1}};
	info.add_paperdoll_info(doll);
	info.add_content_rule(Content_rules(-1, true, from_patch_flag));
	info.add_content_rule(Content_rules(640, false, in_static_flag));
	info.add_frame_flags(Frame_flags_info(0, -1, 0xffff0003u, in_static_flag));
	info.add_frame_usecode_info(Frame_usecode_info(1, -1, -1, nullptr, in_static_flag));
	info.add_frame_usecode_info(Frame_usecode_info(2, -1, 416, nullptr, from_patch_flag));
	info.add_frame_usecode_info(Frame_usecode_info(3, 0, -1, "use_it", in_static_flag));
	// An index past the list, a name whose text another index has
	// first, a no-name line read with its defaults, composites.
	info.add_frame_name_info(Frame_name_info(0, -1, 0, 5000, -1, in_static_flag));
	info.add_frame_name_info(Frame_name_info(1, -1, 0, 2, -1, in_static_flag));
	info.add_frame_name_info(Frame_name_info(2, -1, -255, 0, -255, from_patch_flag));
	info.add_frame_name_info(Frame_name_info(3, 7, 3, 1, -255, in_static_flag));
	info.add_frame_name_info(Frame_name_info(4, -1, 1, 3, 2, from_patch_flag));
	return info;
}

#endif
