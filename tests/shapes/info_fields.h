// Every value of one shape's information as text, so that two loads (or a
// load and a save) can be compared field by field and a difference shows
// the field that changed.
#ifndef ZOREL_TESTS_SHAPES_INFO_FIELDS_H
#define ZOREL_TESTS_SHAPES_INFO_FIELDS_H

#include <sstream>
#include <string>

#include "shapes/datafunctors.h"
#include "shapes/shapeinf/shapeinf.h"

namespace info_fields {

	namespace detail {
		// A part as its own record (binary records in hex), with its flags.
		template <class Part>
		void part(std::ostream& out, const char* name, const std::unique_ptr<Part>& p) {
			out << name << ':';
			// A missing part gets its own word, so it never reads the same as a part that is there
			// but holds only default values. The return also keeps the null pointer from being
			// dereferenced below.
			if (!p) {
				out << " none\n";
				return;
			}
			// The record goes to a buffer of its own first, because its raw bytes would make the
			// text unreadable; the loop below prints them as numbers.
			std::ostringstream record;
			datafile_detail::write_record(*p, record, 0, DEVEL_GAME);
			out << " flags " << p->get_flags() << " record";
			// Taking each byte as unsigned char keeps the numbers in 0 to 255: where plain char is
			// signed, 0xff would print as -1 instead of 255.
			for (const unsigned char c : record.str()) {
				out << ' ' << static_cast<int>(c);
			}
			out << '\n';
		}
		// Every element as its own text line, with its flags.
		template <class Element>
		void list(std::ostream& out, const char* name, const std::vector<Element>& elements) {
			// The count comes first, so an empty list still leaves a line, and a lost or added
			// element shows here too.
			out << name << ": " << elements.size() << '\n';
			for (const Element& e : elements) {
				out << "  flags " << e.get_flags() << ' ';
				// No line break is added here; the element's own write supplies it.
				e.write(out, 0, DEVEL_GAME);
			}
		}
		inline void bytes(std::ostream& out, const char* name, const std::uint8_t* b, int n) {
			// There is no null check: b must point to at least n readable bytes.
			out << name << ':';
			for (int i = 0; i < n; i++) {
				out << ' ' << static_cast<int>(b[i]);
			}
			out << '\n';
		}
	} // namespace detail

	// The fields come out in a fixed order, each group under its name, so two results can be
	// compared as plain strings. List elements keep their order, so the same elements in another
	// order count as a difference.
	inline std::string describe(const Shape_info& info) {
		std::ostringstream out;
		// Two infos with equal data but different marks compare as different.
		out << "marks: edited " << info.edited_items << " patch " << info.patch_items << " static "
		    << info.static_parts << '\n';
		detail::bytes(out, "tfa", info.tfa, 3);
		detail::bytes(out, "tiles", info.tiles, 3);
		detail::bytes(out, "shpdims", info.shpdims, 2);
		// The int() matters for a field of a character type, which would otherwise print as a
		// character: 65 as A.
		out << "weight " << int(info.weight) << " volume " << int(info.volume) << '\n';
		// The test is needed because bytes() would read through a null pointer; a table that is
		// set must hold 64 bytes.
		if (info.weapon_offsets) {
			detail::bytes(out, "weapon_offsets", info.weapon_offsets.get(), 64);
		} else {
			out << "weapon_offsets: none\n";
		}
		detail::part(out, "armor", info.armor);
		detail::part(out, "weapon", info.weapon);
		detail::part(out, "ammo", info.ammo);
		detail::part(out, "monstinf", info.monstinf);
		detail::part(out, "sfxinf", info.sfxinf);
		detail::part(out, "aniinf", info.aniinf);
		detail::part(out, "explosion", info.explosion);
		detail::part(out, "body", info.body);
		detail::part(out, "npcpaperdoll", info.npcpaperdoll);
		detail::list(out, "objpaperdoll", info.objpaperdoll);
		detail::list(out, "hpinf", info.hpinf);
		detail::list(out, "nameinf", info.nameinf);
		detail::list(out, "frflagsinf", info.frflagsinf);
		detail::list(out, "frucinf", info.frucinf);
		detail::list(out, "lightinf", info.lightinf);
		detail::list(out, "warminf", info.warminf);
		detail::list(out, "cntrules", info.cntrules);
		out << "on_hit_usecode " << info.on_hit_usecode << " gump_shape " << info.gump_shape
		    << " gump_font " << info.gump_font << " monster_food " << info.monster_food
		    << " shape_flags " << info.shape_flags << '\n'
		    << "mountain_top " << int(info.mountain_top) << " barge_type " << int(info.barge_type)
		    << " actor_flags " << int(info.actor_flags) << " field_type " << int(info.field_type)
		    << '\n'
		    << "ready_type " << int(info.ready_type) << " alt_ready " << int(info.alt_ready1) << ' '
		    << int(info.alt_ready2) << " spell " << info.spell << " occludes " << info.occludes
		    << '\n';
		return out.str();
	}

} // namespace info_fields

#endif
