/*
 * Holds a function as a number or a name, with a selector field on the line telling which one
 * follows. A nonempty usecode_name makes write() choose the name form, and merging goes through
 * set_usecode(), which keeps the edited flag.
 */
#include "shapes/shapeinf/frusecode.h"

#include "shapes/shapeinf/textfields.h"

bool Frame_usecode_info::read(std::istream& in, int version, Zorel_Game game) {
	(void)version;
	(void)game;
	frame              = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	quality            = static_cast<std::int16_t>(normalize_frame(read_int_field(in, 0)));
	const bool by_name = read_int_field(in, 0) != 0;
	// Cleared on both paths: write() looks at the name first, so a leftover one would hide the
	// number just read.
	usecode_name.clear();
	if (by_name) {
		read_string_field(in, usecode_name);
		usecode = -1;
	} else {
		usecode = read_int_field(in, -1);
	}
	return true;
}

void Frame_usecode_info::write(std::ostream& out, int shapenum, Zorel_Game game) const {
	(void)game;
	write_line_key(out, shapenum);
	write_int_field(out, normalize_frame(frame), false);
	write_int_field(out, normalize_frame(quality), false);
	if (is_invalid()) {
		write_int_field(out, 0, false);
		write_int_field(out, -1, true);
		return;
	}
	const bool by_name = !usecode_name.empty();
	write_int_field(out, by_name ? 1 : 0, false);
	if (by_name) {
		write_string_field(out, usecode_name, true);
	} else {
		write_int_field(out, usecode, true);
	}
}

void Frame_usecode_info::set_usecode(int number, const char* name) {
	// An equal number does not mean an equal function, because read() gives named ones the number
	// -1; going from one name to another must still mark the element edited.
	if (number == usecode) {
		if (name != nullptr) {
			if (usecode_name != name) {
				usecode_name = name;
				set_edited(true);
			}
		} else if (!usecode_name.empty()) {
			usecode_name.clear();
			set_edited(true);
		}
		return;
	}
	set_edited(true);
	usecode      = number;
	usecode_name = name != nullptr ? name : "";
}

bool Frame_usecode_info::update_values(const Frame_usecode_info& o) {
	// Compared before the call, which overwrites the old values.
	const bool changed = usecode != o.usecode || usecode_name != o.usecode_name;
	// An empty name passes as null, so that a number alone clears the name.
	set_usecode(o.usecode, o.usecode_name.empty() ? nullptr : o.usecode_name.c_str());
	return changed;
}
