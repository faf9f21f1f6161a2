/*
 * Keeps a combo's members together with values derived from them: the hot spot's index, the
 * footprint rectangle and the start tile. add() updates all three from the new object alone, while
 * remove() has the first two found again from the members left, because a maximum cannot be taken
 * back; the start only moves up and left until read() replaces it. write() and read() share one
 * little-endian layout, so a change to one needs the same change in the other.
 */
#include "mapedit/combo.h"

#include <algorithm>
#include <cstring>

#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"

namespace {
	const char too_far_text[] = "Selected object is too far from others";

	// Message types of the engine link.
	constexpr int display_text        = 0;
	constexpr int combo_pick_rejected = 52;

	// Whether m takes the hot spot from hot: the lowest lift, then the
	// greatest y, then the greatest x; a later member wins a tie.
	bool takes_hot_spot(const Combo_member& m, const Combo_member& hot) {
		if (m.tz != hot.tz) {
			return m.tz < hot.tz;
		}
		if (m.ty != hot.ty) {
			return m.ty > hot.ty;
		}
		// Members are offered in drawing order, so >= lets the later of two at the same position
		// win.
		return m.tx >= hot.tx;
	}

	// Keeps the low 16 bits, so -1 is written as FF FF and i16() reads it back as -1.
	void put16(std::vector<std::uint8_t>& out, int v) {
		out.push_back(static_cast<std::uint8_t>(v & 0xff));
		out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
	}

	// Reads little-endian fields while they lie inside the entry.
	class Entry_reader {
	public:
		// A null pointer counts as length 0. pos never passes len, so left() cannot wrap, and a
		// failed read changes neither pos nor the target.
		Entry_reader(const std::uint8_t* data, std::size_t len) : data(data), len(data ? len : 0) {}
		std::size_t left() const { return len - pos; }
		bool        i16(std::int16_t& v) {
			       if (left() < 2) {
				       return false;
            }
			       v = static_cast<std::int16_t>(data[pos] | (data[pos + 1] << 8));
			       pos += 2;
			       return true;
		}
		bool u32(std::uint32_t& v) {
			if (left() < 4) {
				return false;
			}
			v = data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) |
			    (static_cast<std::uint32_t>(data[pos + 3]) << 24);
			pos += 4;
			return true;
		}
		bool bytes(std::string& s, std::size_t n) {
			if (left() < n) {
				return false;
			}
			s.assign(reinterpret_cast<const char*>(data + pos), n);
			pos += n;
			return true;
		}

	private:
		const std::uint8_t* data;
		std::size_t         len;
		std::size_t         pos = 0;
	};
} // namespace

Combo::Base Combo::base_of(const Combo_member& m) const {
	if (!shapes_file) {
		return Base{};
	}
	// A shape without information has the default's counts, all 0.
	const Shape_info& si = shapes_file->info_for_shape(m.shape);
	return Base{si.get_3d_xtiles(m.frame), si.get_3d_ytiles(m.frame), si.get_3d_height()};
}

// The member's tile is the lower-right one: at tx 100 with 3 tiles across it covers 98 to 100.
// Adding one at tx 105 with 2 tiles gives right = max(101, 106) = 106 and a width of 8. right and
// bottom must be taken before footprint_x and footprint_y change, as they need the old edges.
void Combo::widen_footprint(const Combo_member& m, bool first) {
	const Base b    = base_of(m);
	const int  left = m.tx - b.xtiles + 1;
	const int  top  = m.ty - b.ytiles + 1;
	if (first) {
		footprint_x = left;
		footprint_y = top;
		footprint_w = b.xtiles;
		footprint_h = b.ytiles;
		return;
	}
	const int right  = std::max(footprint_x + footprint_w, left + b.xtiles);
	const int bottom = std::max(footprint_y + footprint_h, top + b.ytiles);
	footprint_x      = std::min(footprint_x, left);
	footprint_y      = std::min(footprint_y, top);
	footprint_w      = right - footprint_x;
	footprint_h      = bottom - footprint_y;
}

// Measures from each edge of the footprint to the opposite edge of the member. With a footprint
// starting at x 100, a member at tx 195 gives 195 + 1 - 100 = 96 and fits; tx 196 gives 97 and is
// too far.
bool Combo::too_far(const Combo_member& m) const {
	const Base b    = base_of(m);
	const int  left = m.tx - b.xtiles + 1;
	const int  top  = m.ty - b.ytiles + 1;
	return footprint_x + footprint_w - left > max_span || m.tx + 1 - footprint_x > max_span ||
	       footprint_y + footprint_h - top > max_span || m.ty + 1 - footprint_y > max_span;
}

void Combo::recompute() {
	hot_index   = -1;
	footprint_x = footprint_y = footprint_w = footprint_h = 0;
	for (std::size_t i = 0; i < members.size(); i++) {
		widen_footprint(members[i], i == 0);
		if (hot_index < 0 || takes_hot_spot(members[i], members[hot_index])) {
			hot_index = static_cast<int>(i);
		}
	}
}

Combo::Add_result Combo::add(int tx, int ty, int tz, int shape, int frame, bool toggle) {
	// The values are narrowed first, so the search compares them as they are stored.
	const Combo_member m{static_cast<std::int16_t>(tx), static_cast<std::int16_t>(ty),
	                     static_cast<std::int16_t>(tz), static_cast<std::int16_t>(shape),
	                     static_cast<std::int16_t>(frame)};
	const auto         same = std::find(members.begin(), members.end(), m);
	if (same != members.end()) {
		if (!toggle) {
			return Add_result::unchanged;
		}
		remove(static_cast<int>(same - members.begin()));
		return Add_result::removed;
	}
	if (members.empty()) {
		widen_footprint(m, true);
	} else if (too_far(m)) {
		return Add_result::refused;
	} else {
		widen_footprint(m, false);
	}
	members.push_back(m);

	// The picture starts far enough up and left to hold the new object
	// with its height.
	const Base b    = base_of(m);
	// A lift step shifts the picture by half a tile, so the height is halved and rounded up. At tx
	// 100 with 2 tiles across, tz 0 and a height of 3, lift is 2 and the start becomes at most 100
	// - 2 - 2 - 2 = 94.
	const int  lift = (m.tz + b.ztiles + 1) / 2;
	start_tx = static_cast<std::int16_t>(std::min<int>(start_tx, m.tx - b.xtiles - lift - 2));
	start_ty = static_cast<std::int16_t>(std::min<int>(start_ty, m.ty - b.ytiles - lift - 2));

	if (hot_index < 0 || takes_hot_spot(m, members[hot_index])) {
		hot_index = static_cast<int>(members.size()) - 1;
	}
	return Add_result::added;
}

std::vector<Combo_message> Combo::refusal_messages() {
	const auto* text = reinterpret_cast<const std::uint8_t*>(too_far_text);
	return {{display_text, std::vector<std::uint8_t>(text, text + sizeof too_far_text)},
	        {combo_pick_rejected, {}}};
}

void Combo::remove(int index) {
	if (index < 0 || static_cast<std::size_t>(index) >= members.size()) {
		return;
	}
	members.erase(members.begin() + index);
	recompute();
}

void Combo::move_member(int from, int to) {
	const int count = static_cast<int>(members.size());
	if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
		return;
	}
	const Combo_member m = members[from];
	// The place in to counts after this removal: moving A from 0 to 2 in A B C D gives B C A D,
	// and a hot spot on B goes from 1 to 0.
	members.erase(members.begin() + from);
	members.insert(members.begin() + to, m);
	// The hot spot follows its member.
	if (hot_index == from) {
		hot_index = to;
	} else if (from < hot_index && hot_index <= to) {
		hot_index--;
	} else if (to <= hot_index && hot_index < from) {
		hot_index++;
	}
}

Combo_member* Combo::get_member(int index) {
	return index >= 0 && static_cast<std::size_t>(index) < members.size() ? &members[index]
	                                                                      : nullptr;
}

void Combo::draw(Combo_painter& drawer, int selected, int xoff, int yoff) const {
	bool selected_drawn = false;
	int  sel_x = 0, sel_y = 0;
	for (std::size_t i = 0; i < members.size(); i++) {
		const Combo_member& m = members[i];
		Shape_frame* frame    = shapes_file ? shapes_file->get_shape(m.shape, m.frame) : nullptr;
		if (!frame) {
			continue;
		}
		// A lift moves the object up and to the left alike: 6 tiles from the start at lift 2 is 48
		// - 8 = 40 pixels. The frame's own offset then leads from its hot spot to its corner.
		const int x =
		        xoff + (m.tx - start_tx) * tile_pixels - lift_pixels * m.tz - frame->get_xleft();
		const int y =
		        yoff + (m.ty - start_ty) * tile_pixels - lift_pixels * m.tz - frame->get_yabove();
		drawer.draw_shape(frame, x, y, shapes_file->info_for_shape(m.shape).is_translucent());
		if (static_cast<int>(i) == selected) {
			selected_drawn = true;
			sel_x          = x;
			sel_y          = y;
		}
	}
	// Outlined after the loop so that no later member covers it.
	if (selected_drawn) {
		const Combo_member& m = members[selected];
		drawer.draw_shape_outline(m.shape, m.frame, sel_x, sel_y, outline_color);
	}
}

std::vector<std::uint8_t> Combo::write() const {
	const std::size_t         n = std::strlen(name.c_str());
	std::vector<std::uint8_t> out;
	out.reserve(12 + n + 10 * members.size());
	// The length is written as two halves, the low one first, which u32() reads as one number. For
	// "abc" and two members the entry has 12 + 3 + 20 = 35 bytes.
	put16(out, static_cast<int>(n & 0xffff));
	put16(out, static_cast<int>(n >> 16));
	out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
	put16(out, hot_index);
	put16(out, start_tx);
	put16(out, start_ty);
	put16(out, static_cast<int>(members.size()));
	for (const auto& m : members) {
		for (const int v : {m.tx, m.ty, m.tz, m.shape, m.frame}) {
			put16(out, v);
		}
	}
	return out;
}

bool Combo::read(const std::uint8_t* data, std::size_t len) {
	members.clear();
	name.clear();
	hot_index = -1;
	start_tx = start_ty = new_start;
	footprint_x = footprint_y = footprint_w = footprint_h = 0;

	Entry_reader  in(data, len);
	std::uint32_t n   = 0;
	std::int16_t  hot = -1, sx = new_start, sy = new_start, count = 0;
	// The chain stops at the first missing field, so the later ones keep the values set above.
	const bool whole = in.u32(n) && in.bytes(name, n) && in.i16(hot) && in.i16(sx) && in.i16(sy) &&
	                   in.i16(count);
	// Fields before a cut are kept; the name is never left half-read.
	start_tx = sx;
	start_ty = sy;
	if (!whole) {
		return false;
	}
	// A negative count gives no members; a large one no more than are held.
	const std::size_t stored = count > 0 ? static_cast<std::size_t>(count) : 0;
	// A member takes 10 bytes: a count of 5 with 37 bytes left gives 3 members and a false result.
	// This bound also means that the reads in the loop cannot fail.
	const std::size_t held   = std::min(stored, in.left() / 10);
	for (std::size_t i = 0; i < held; i++) {
		Combo_member m;
		in.i16(m.tx);
		in.i16(m.ty);
		in.i16(m.tz);
		in.i16(m.shape);
		in.i16(m.frame);
		members.push_back(m);
		widen_footprint(m, i == 0);
	}
	hot_index = hot;
	if (hot_index < 0 || static_cast<std::size_t>(hot_index) >= members.size()) {
		// A stored hot spot naming no member is found by the rule (the
		// start is not touched by that).
		recompute();
	}
	return held == stored;
}
