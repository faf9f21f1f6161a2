/*
 * Converts the eight shape lists between the typed entries of a Shape_info and one common row
 * form: a key, a set of cells and a few flags. rows_from_info makes rows of the valid entries,
 * updated_values prepares an edited row's cells, and write_rows_back builds entries from the rows
 * and hands them over through each list's set, add and clean calls. The key functions give the
 * order that search_rows relies on. Frame names pass through the game's misc-name table, which a
 * write-back can extend, so the same List_context serves both directions.
 */
#include "mapedit/shapeedit_rows.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "mapedit/codepage.h"
#include "shapes/items.h"
#include "shapes/shapeinf/shapeinf.h"

// The default covers effective hit points, frame flags, frame usecode and frame names. A new page
// falls there too unless it gets a case.
Key_kind list_key_kind(List_page page) {
	switch (page) {
	case List_page::brightness:
	case List_page::warmth:
	case List_page::cntrules:
		return Key_kind::single;
	case List_page::objpaperdoll:
		return Key_kind::frame_spot;
	default:
		return Key_kind::frame_quality;
	}
}

namespace {
	// Read as unsigned, -1 becomes 4294967295, so a key of -1 sorts after every other number: 5
	// comes before -1.
	int compare_unsigned(int a, int b) {
		const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
		return ua < ub ? -1 : (ua > ub ? 1 : 0);
	}
} // namespace

int compare_list_keys(Key_kind kind, const List_key& a, const List_key& b) {
	// The first numbers decide unless they are equal. Pages with a single key stop here, so their
	// second number never matters.
	if (const int c = compare_unsigned(a.first, b.first); c != 0 || kind == Key_kind::single) {
		return c;
	}
	// Spots compare as signed numbers, so a spot of -1 comes before spot 0, unlike a quality of
	// -1, which comes last.
	if (kind == Key_kind::frame_spot) {
		return a.second < b.second ? -1 : (a.second > b.second ? 1 : 0);
	}
	return compare_unsigned(a.second, b.second);
}

// The keys must already be in compare_list_keys order, because the scan stops at the first one not
// below the wanted key. The position is the match or the place to insert: with keys 2, 5 and -1,
// searching 5 gives a match at 1, and 4 gives no match at 1. An empty list gives position 0.
Row_search search_rows(Key_kind kind, const std::vector<List_key>& keys, const List_key& key) {
	for (std::size_t i = 0; i < keys.size(); i++) {
		const int c = compare_list_keys(kind, keys[i], key);
		if (c >= 0) {
			return {c == 0, i};
		}
	}
	return {false, keys.size()};
}

// --- Misc names ---------------------------------------------------------------

int find_misc_name(const Misc_name_table& table, const std::string& text) {
	// Without an index nothing is ever found, so misc_name_index adds a new name each time.
	if (!table.index) {
		return -1;
	}
	const auto it = table.index->find(text);
	return it == table.index->end() ? -1 : it->second;
}

int add_misc_name(Misc_name_table& table, const std::string& text) {
	// The new name goes at the end of the list, so the count before adding is its number.
	const int index = get_num_misc_names();
	set_misc_name(static_cast<unsigned>(index), text.c_str());
	// Keeps the index in step with the list, so that the next search for this text finds the
	// number and does not add it again.
	if (table.index) {
		table.index->emplace(text, index);
	}
	if (table.texts_modified) {
		*table.texts_modified = true;
	}
	return index;
}

int misc_name_index(Misc_name_table& table, const char* text) {
	// The index is searched in the game's code page, so the text must be converted before the
	// search and not only before it is added.
	const std::string converted = utf8_to_codepage(text, table.codepage.c_str());
	const int         found     = find_misc_name(table, converted);
	return found >= 0 ? found : add_misc_name(table, converted);
}

bool shape_class_has_qualities(int shape_class) {
	switch (shape_class) {
	case 2:
	case 6:
	case 7:
	case 11:
	case 12:
	case 13:
		return true;
	default:
		return false;
	}
}

// The same rule as shape_class_has_qualities, put in entries of the class combo: classes 2, 6, 7,
// 11, 12 and 13 are entries 1, 5, 6, 9, 10 and 11. The two lists and the combo's tables have to
// change together.
bool class_index_has_qualities(int index) {
	switch (index) {
	case 1:
	case 5:
	case 6:
	case 9:
	case 10:
	case 11:
		return true;
	default:
		return false;
	}
}

// --- Usecode text and paperdoll spots -------------------------------------------

Usecode_ref parse_usecode_text(const std::string& text) {
	const char* start     = text.c_str();
	char*       end       = nullptr;
	errno                 = 0;
	// Base 0 accepts decimal, hexadecimal and octal, so 0x401 gives 1025 and 010 gives 8.
	const long long value = std::strtoll(start, &end, 0);
	// Nothing was read as a number, so the whole text is a function name and the number is -1. An
	// empty text ends here as well, with an empty name.
	if (end == start) {
		return {-1, text};
	}
	// A number too large for 32 bits keeps its low bits, as stored numbers do.
	return {static_cast<int>(static_cast<std::uint32_t>(value)), std::string()};
}

std::string usecode_text(int number, const std::string& name) {
	// A name takes precedence over the number. Numbers are shown in decimal, so one typed as 0x401
	// comes back as 1025.
	return name.empty() ? std::to_string(number) : name;
}

int paperdoll_spot_for_index(int index) {
	// Only spot 102 lies outside the run of entries, at entry 18; other values pass through
	// unchanged. paperdoll_index_for_spot is the reverse and must keep the same pair.
	return index == 18 ? 102 : index;
}

int paperdoll_index_for_spot(int spot) {
	return spot == 102 ? 18 : spot;
}

Paperdoll_use paperdoll_use(int ready_index, int altready_index, int spot) {
	Paperdoll_use use;
	// Ready index 12 uses all the extra frames unless the alternate index is 3. Indexes 6 to 9 use
	// frames12 but not frame3: (7, 0, 0) sets only the first, (12, 0, 0) sets both and (12, 3, 0)
	// sets neither.
	const bool    hands = ready_index == 12 && altready_index != 3;
	use.frames12        = (ready_index >= 6 && ready_index <= 9) || hands;
	use.frame3          = hands;
	// Only these two pairs of ready index and spot change max_type; otherwise it keeps its initial
	// value.
	if (ready_index == 11 && spot == 0) {
		use.max_type = 1;
	} else if (ready_index == 2 && spot == 3) {
		use.max_type = 2;
	}
	return use;
}

// --- Entries and rows --------------------------------------------------------------

namespace {
	// Stored bytes are shown as signed numbers, so 255 appears as -1. write_rows_back masks with
	// 0xff, which turns -1 into 255 again.
	int signed8(std::uint8_t v) {
		return static_cast<std::int8_t>(v);
	}
	int num(const List_row& row, std::size_t i) {
		// Both this and text throw if the cell is absent or of the other kind, so each page's
		// reader must match the cell layout its rows were made with.
		return std::get<int>(row.values.at(i));
	}
	const std::string& text(const List_row& row, std::size_t i) {
		return std::get<std::string>(row.values.at(i));
	}
	// Carries the row's two marks into the new entry, so that a rebuilt entry keeps its edited and
	// patch state.
	unsigned row_flags(const List_row& row) {
		return (row.modified ? edited_flag : 0u) | (row.patch ? from_patch_flag : 0u);
	}
	template <class Entry> List_row base_row(const Entry& e, List_key key) {
		List_row row;
		row.key      = key;
		row.patch    = e.from_patch();
		row.modified = e.is_edited();
		// A row starts as not updated; framename_record relies on this to write back the numbers
		// it was read with.
		row.updated  = false;
		return row;
	}

	// The misc name of a number, in UTF-8; empty past the list.
	std::string misc_text(int index, const List_context& context) {
		if (index < 0 || index >= get_num_misc_names()) {
			return std::string();
		}
		return codepage_to_utf8(get_misc_name(static_cast<unsigned>(index)),
		                        context.misc.codepage.c_str());
	}

	// The number a frame-name text stores. A row keeps the number it was
	// read with while its text still shows that name, or when the text
	// cannot be put into the game's code page.
	int frame_name_index(const std::string& utf8, int read_index, List_context& context) {
		// A row that never had a number skips this and goes straight to the name table.
		if (read_index >= 0) {
			const bool unconvertible =
			        !utf8.empty() &&
			        utf8_to_codepage(utf8.c_str(), context.misc.codepage.c_str()).empty();
			// If two numbers hold the same name, a search by text could return the other one, so
			// an unchanged text keeps its own number.
			if (unconvertible || utf8 == misc_text(read_index, context)) {
				return read_index;
			}
		}
		return misc_name_index(context.misc, utf8.c_str());
	}

	List_row framename_row(const Frame_name_info& e, const List_context& context) {
		List_row    row = base_row(e, {e.frame, e.quality});
		std::string name, comp;
		int         kind = -1;
		// Type -255 shows the item's own name, and other negative types show none. The second part
		// exists only for types above 0: kind -255 is the item's name, 2 a misc name and -1 none.
		if (e.type == -255) {
			name = context.item_name;
		} else if (e.type >= 0) {
			name = misc_text(e.msgid, context);
			if (e.type > 0) {
				if (e.othermsg == -255) {
					kind = -255;
					comp = context.item_name;
				} else if (e.othermsg >= 0) {
					kind = 2;
					comp = misc_text(e.othermsg, context);
				}
			}
		}
		row.values        = {int(e.type), name, kind, comp};
		// The texts alone cannot give these numbers back, for example when a number lies past the
		// end of the name list, so the row carries them along.
		row.read_msgid    = e.msgid;
		row.read_othermsg = e.othermsg;
		return row;
	}

	Frame_name_info framename_record(const List_row& row, List_context& context) {
		const int type  = num(row, 0);
		int       msgid = -1, other = -1;
		// A row the user did not update gets its numbers back unread, so values that the texts
		// cannot show are not lost and no name is added for it.
		if (!row.updated) {
			msgid = row.read_msgid;
			other = row.read_othermsg;
		} else if (type >= 0) {
			msgid = frame_name_index(text(row, 1), row.read_msgid, context);
			if (type > 0) {
				const int kind = num(row, 2);
				// A negative kind is itself the stored value, -255 or -1; only the others look up
				// the text.
				other = kind >= 0 ? frame_name_index(text(row, 3), row.read_othermsg, context)
				                  : kind;
			}
		}
		return Frame_name_info(row.key.first, row.key.second, type, msgid, other, row_flags(row));
	}

	List_row paperdoll_row(const Paperdoll_item& e) {
		List_row row = base_row(e, {e.world_frame, e.spot});
		// paperdoll_record reads these cells by position, with the four frames in cells 4 to 7, so
		// the order must be the same in both.
		row.values   = {int(e.translucent), int(e.gender),   int(e.type),     int(e.shape),
		                int(e.frame[0]),    int(e.frame[1]), int(e.frame[2]), int(e.frame[3])};
		return row;
	}

	Paperdoll_item paperdoll_record(const List_row& row) {
		Paperdoll_item item(row_flags(row));
		item.world_frame = static_cast<std::int16_t>(row.key.first);
		item.spot        = static_cast<std::int16_t>(row.key.second);
		item.translucent = num(row, 0) != 0;
		item.gender      = num(row, 1) != 0;
		item.type        = static_cast<std::int16_t>(num(row, 2));
		item.shape       = static_cast<std::int16_t>(num(row, 3));
		for (int i = 0; i < 4; i++) {
			item.frame[i] = static_cast<std::int16_t>(num(row, 4 + i));
		}
		return item;
	}

	// The rows of one list: each entry that is not invalid.
	template <class Entry, class Make>
	std::vector<List_row> rows_of(const std::vector<Entry>& list, Make make) {
		std::vector<List_row> rows;
		for (const Entry& e : list) {
			// Invalid entries get no row, so they are neither shown nor added again by a
			// write-back.
			if (!e.is_invalid()) {
				rows.push_back(make(e));
			}
		}
		return rows;
	}

	// The common write-back with the list's set, add and clean.
	template <class Set, class Add, class Clean, class Make>
	void write_list(bool checked, const std::vector<List_row>& rows, Set set, Add add, Clean clean,
	                Make make) {
		// With the page's box off the rows are ignored, and neither add nor clean is called.
		if (!checked) {
			set(false);
			return;
		}
		set(true);
		for (const List_row& row : rows) {
			// The maker receives add instead of returning an entry, so that it can leave a row
			// out, as the effective hit point page does.
			make(row, add);
		}
		// Has to come last, after all the rows have been added.
		clean();
	}
} // namespace

bool list_has_entries(List_page page, const Shape_info& info) {
	switch (page) {
	case List_page::effhps:
		return info.has_effective_hp_info();
	case List_page::brightness:
		return info.has_light_info();
	case List_page::warmth:
		return info.has_warmth_info();
	case List_page::objpaperdoll:
		return info.has_paperdoll_info();
	case List_page::cntrules:
		return info.has_content_rules();
	case List_page::frameflags:
		return info.has_frame_flags();
	case List_page::frameusecode:
		return info.has_frame_usecode_info();
	case List_page::framenames:
		return info.has_frame_name_info();
	}
	return false;
}

// Rows come in the order of the stored list; nothing is sorted here.
std::vector<List_row> rows_from_info(List_page page, const Shape_info& info,
                                     const List_context& context) {
	switch (page) {
	case List_page::effhps:
		return rows_of(info.hpinf, [](const Effective_hp_info& e) {
			List_row row = base_row(e, {e.frame, e.quality});
			row.values   = {signed8(e.hps)};
			return row;
		});
	case List_page::brightness:
		return rows_of(info.lightinf, [](const Light_info& e) {
			// The second number is only a filler, since pages with a single key never compare it.
			List_row row = base_row(e, {e.frame, 0});
			row.values   = {signed8(e.light)};
			return row;
		});
	case List_page::warmth:
		return rows_of(info.warminf, [](const Warmth_info& e) {
			List_row row = base_row(e, {e.frame, 0});
			row.values   = {signed8(e.warmth)};
			return row;
		});
	case List_page::objpaperdoll:
		return rows_of(info.objpaperdoll, paperdoll_row);
	case List_page::cntrules:
		return rows_of(info.cntrules, [](const Content_rules& e) {
			List_row row = base_row(e, {e.shape, 0});
			row.values   = {int(e.accept)};
			return row;
		});
	case List_page::frameflags:
		return rows_of(info.frflagsinf, [](const Frame_flags_info& e) {
			List_row row = base_row(e, {e.frame, e.quality});
			// The flags travel as a signed int with the same bits, and the write-back casts them
			// to unsigned again.
			row.values   = {static_cast<int>(e.flags)};
			return row;
		});
	case List_page::frameusecode:
		return rows_of(info.frucinf, [](const Frame_usecode_info& e) {
			List_row row = base_row(e, {e.frame, e.quality});
			row.values   = {usecode_text(e.usecode, e.usecode_name)};
			return row;
		});
	case List_page::framenames:
		return rows_of(info.nameinf,
		               [&context](const Frame_name_info& e) { return framename_row(e, context); });
	}
	return {};
}

// The context is not const because writing frame names can add new ones to the misc-name table.
void write_rows_back(List_page page, Shape_info& info, bool checked,
                     const std::vector<List_row>& rows, List_context& context) {
	const auto key1 = [](const List_row& r) { return r.key.first; };
	const auto key2 = [](const List_row& r) { return r.key.second; };
	switch (page) {
	case List_page::effhps:
		write_list(
		        checked, rows, [&](bool keep) { info.set_effective_hp_info(keep); },
		        [&](const Effective_hp_info& e) { info.add_effective_hp_info(e); },
		        [&] { info.clean_invalid_effective_hp_info(); },
		        [&](const List_row& r, auto add) {
			        // When the context asks for qualities to be dropped, only rows with quality -1
			        // are written; a row for quality 3 is left out altogether, not changed to -1.
			        if (context.drop_hp_qualities && r.key.second != -1) {
				        return;
			        }
			        add(Effective_hp_info(key1(r), key2(r), num(r, 0) & 0xff, row_flags(r)));
		        });
		break;
	case List_page::brightness:
		write_list(
		        checked, rows, [&](bool keep) { info.set_light_info(keep); },
		        [&](const Light_info& e) { info.add_light_info(e); },
		        [&] { info.clean_invalid_light_info(); },
		        [&](const List_row& r, auto add) {
			        add(Light_info(key1(r), num(r, 0) & 0xff, row_flags(r)));
		        });
		break;
	case List_page::warmth:
		write_list(
		        checked, rows, [&](bool keep) { info.set_warmth_info(keep); },
		        [&](const Warmth_info& e) { info.add_warmth_info(e); },
		        [&] { info.clean_invalid_warmth_info(); },
		        [&](const List_row& r, auto add) {
			        add(Warmth_info(key1(r), num(r, 0) & 0xff, row_flags(r)));
		        });
		break;
	case List_page::objpaperdoll:
		write_list(
		        checked, rows, [&](bool keep) { info.set_paperdoll_info(keep); },
		        [&](const Paperdoll_item& e) { info.add_paperdoll_info(e); },
		        [&] { info.clean_invalid_paperdoll_info(); },
		        [&](const List_row& r, auto add) { add(paperdoll_record(r)); });
		break;
	case List_page::cntrules:
		write_list(
		        checked, rows, [&](bool keep) { info.set_content_rules(keep); },
		        [&](const Content_rules& e) { info.add_content_rule(e); },
		        [&] { info.clean_invalid_content_rules(); },
		        [&](const List_row& r, auto add) {
			        add(Content_rules(key1(r), num(r, 0) != 0, row_flags(r)));
		        });
		break;
	case List_page::frameflags:
		write_list(
		        checked, rows, [&](bool keep) { info.set_frame_flags(keep); },
		        [&](const Frame_flags_info& e) { info.add_frame_flags(e); },
		        [&] { info.clean_invalid_frame_flags(); },
		        [&](const List_row& r, auto add) {
			        add(Frame_flags_info(key1(r), key2(r), static_cast<std::uint32_t>(num(r, 0)),
			                             row_flags(r)));
		        });
		break;
	case List_page::frameusecode:
		write_list(
		        checked, rows, [&](bool keep) { info.set_frame_usecode_info(keep); },
		        [&](const Frame_usecode_info& e) { info.add_frame_usecode_info(e); },
		        [&] { info.clean_invalid_frame_usecode_info(); },
		        [&](const List_row& r, auto add) {
			        // The cell holds either a number or a name, and the entry takes both: a name
			        // goes with number -1, and a number with an empty name.
			        const Usecode_ref uc = parse_usecode_text(text(r, 0));
			        add(Frame_usecode_info(key1(r), key2(r), uc.number, uc.name.c_str(),
			                               row_flags(r)));
		        });
		break;
	case List_page::framenames:
		write_list(
		        checked, rows, [&](bool keep) { info.set_frame_name_info(keep); },
		        [&](const Frame_name_info& e) { info.add_frame_name_info(e); },
		        [&] { info.clean_invalid_frame_name_info(); },
		        [&](const List_row& r, auto add) { add(framename_record(r, context)); });
		break;
	}
}

std::vector<List_cell> updated_values(List_page page, const List_row& existing,
                                      const std::vector<List_cell>& incoming) {
	std::vector<List_cell> values = incoming;
	// The page can show only 13 flags, so the higher bits are taken from the existing row, or an
	// update would clear them. The other pages take the incoming cells as they are.
	if (page == List_page::frameflags) {
		constexpr std::uint32_t shown = 0x1fff; // the 13 toggles
		const auto              old   = static_cast<std::uint32_t>(num(existing, 0));
		const auto              now   = static_cast<std::uint32_t>(std::get<int>(incoming.at(0)));
		// With old flags 0x2005 and 0x0003 from the toggles, the high part 0x2000 is kept and the
		// low part replaced, giving 0x2003.
		values[0]                     = static_cast<int>((old & ~shown) | (now & shown));
	}
	return values;
}
