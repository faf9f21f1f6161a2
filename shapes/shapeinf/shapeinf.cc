/*
 * Holds the properties of one shape and answers lookups on them. Optional parts are owned through
 * pointers and copied in full; values that depend on a frame, quality, spot or content shape sit
 * in vectors sorted by less_key(), which the binary searches rely on. The add functions merge
 * records into these vectors by key, while the set and clean functions mark elements invalid or
 * drop them. Lookups pass over invalid elements and fall back from the exact key to the wildcard
 * -1.
 */
#include "shapes/shapeinf/shapeinf.h"

#include "imaging/ibuf8.h"

#include <algorithm>
#include <cstring>

namespace {
	// Copies the part and not the pointer, so that both shapes own one; null gives null.
	template <typename T> std::unique_ptr<T> clone(const std::unique_ptr<T>& p) {
		return p ? std::make_unique<T>(*p) : nullptr;
	}

	// A static element stays in its list when invalid, as a mark that it was deleted; others can
	// be dropped.
	bool invalid_and_not_static(const Base_info& e) {
		return e.is_invalid() && !e.in_static();
	}

	template <typename T> void clean_list(std::vector<T>& list) {
		// remove_if keeps the order of the remaining elements, so the list stays sorted.
		list.erase(std::remove_if(list.begin(), list.end(), invalid_and_not_static), list.end());
	}

	template <typename T> std::vector<T>& set_list(std::vector<T>& list, bool keep) {
		// Marks instead of clearing, so that later adds can revive elements by key. Without keep,
		// only static elements are left afterwards, still invalid.
		for (T& e : list) {
			e.set_invalid(true);
		}
		if (!keep) {
			clean_list(list);
		}
		return list;
	}

	template <typename T>
	typename std::vector<T>::const_iterator lower_bound_key(const std::vector<T>& list,
	                                                        const T&              probe) {
		return std::lower_bound(list.begin(), list.end(), probe,
		                        [](const T& a, const T& b) { return a.less_key(b); });
	}

	// Sorted insert, or merge into the element with the same key: the element
	// takes the new one's patch and invalid bits and its differing values
	// (which mark it edited). A static element marked deleted that comes back
	// from a record with no marks at all is not edited.
	template <typename T> void add_to_list(std::vector<T>& list, const T& add) {
		// The first element not less than the new key is either its match or the place to insert
		// it, so the list needs no sorting afterwards.
		auto it = std::lower_bound(list.begin(), list.end(), add,
		                           [](const T& a, const T& b) { return a.less_key(b); });
		if (it == list.end() || !it->same_key(add)) {
			list.insert(it, add);
			return;
		}
		// Saved now because set_invalid() below overwrites the mark that the last test needs.
		const unsigned old = it->get_flags();
		it->set_from_patch(add.from_patch());
		it->set_invalid(add.is_invalid());
		if (it->update_values(add)) {
			it->set_edited(true);
		}
		constexpr unsigned deleted_static = in_static_flag | invalid_flag;
		// Must come last, as it takes back the edited flag that differing values may have set just
		// above.
		if ((old & deleted_static) == deleted_static &&
		    (add.get_flags() & (edited_flag | from_patch_flag | invalid_flag)) == 0) {
			it->set_edited(false);
		}
	}

	// The valid element with probe's key, or null.
	template <typename T> const T* find_valid(const std::vector<T>& list, const T& probe) {
		auto it = lower_bound_key(list, probe);
		// The search may land on a neighbour, hence the key test. An invalid match gives null,
		// which lets callers go on to their wildcard.
		if (it == list.end() || !it->same_key(probe) || it->is_invalid()) {
			return nullptr;
		}
		return &*it;
	}

	// The four-step frame and quality rule.
	template <typename T>
	const T* find_frame_quality(const std::vector<T>& list, int frame, int quality) {
		if (list.empty()) {
			return nullptr;
		}
		T    probe;
		auto try_key = [&](int f, int q) {
			probe.frame   = static_cast<std::int16_t>(f);
			probe.quality = static_cast<std::int16_t>(q);
			return find_valid(list, probe);
		};
		// For frame 5 and quality 2 the tries are (5, 2), (5, -1), (-1, 2) and (-1, -1), so a
		// matching frame outranks a matching quality.
		if (const T* e = try_key(frame, quality)) {
			return e;
		}
		// With quality -1 the two middle tries would only repeat the first and the last.
		if (quality != -1) {
			if (const T* e = try_key(frame, -1)) {
				return e;
			}
			if (const T* e = try_key(-1, quality)) {
				return e;
			}
		}
		return try_key(-1, -1);
	}

	// The exact frame, else the wildcard frame -1.
	template <typename T> const T* find_frame(const std::vector<T>& list, int frame) {
		T probe;
		probe.frame = static_cast<std::int16_t>(frame);
		if (const T* e = find_valid(list, probe)) {
			return e;
		}
		probe.frame = -1;
		return find_valid(list, probe);
	}
} // namespace

Shape_info::Shape_info(const Shape_info& other) {
	copy(other, false);
}

Shape_info& Shape_info::operator=(const Shape_info& other) {
	if (this != &other) {
		copy(other, false);
	}
	return *this;
}

Shape_info::~Shape_info() = default;

// With skip_dolls, the paperdolls and the gump this shape already has are kept, and those it lacks
// still come from other. Copy construction and assignment both end here, so a new field must be
// added by hand or copies lose it.
void Shape_info::copy(const Shape_info& other, bool skip_dolls) {
	if (this == &other) {
		return;
	}
	edited_items = other.edited_items;
	patch_items  = other.patch_items;
	static_parts = other.static_parts;
	std::memcpy(tfa, other.tfa, sizeof(tfa));
	std::memcpy(tiles, other.tiles, sizeof(tiles));
	weight = other.weight;
	volume = other.volume;
	std::memcpy(shpdims, other.shpdims, sizeof(shpdims));
	// The table is 64 bytes, an x and a y for each of 32 frames.
	if (other.weapon_offsets) {
		weapon_offsets = std::make_unique<std::uint8_t[]>(64);
		std::memcpy(weapon_offsets.get(), other.weapon_offsets.get(), 64);
	} else {
		weapon_offsets.reset();
	}
	armor     = clone(other.armor);
	weapon    = clone(other.weapon);
	ammo      = clone(other.ammo);
	monstinf  = clone(other.monstinf);
	sfxinf    = clone(other.sfxinf);
	aniinf    = clone(other.aniinf);
	explosion = clone(other.explosion);
	body      = clone(other.body);
	if (!skip_dolls || !npcpaperdoll) {
		npcpaperdoll = clone(other.npcpaperdoll);
	}
	if (!skip_dolls || objpaperdoll.empty()) {
		objpaperdoll = other.objpaperdoll;
	}
	hpinf          = other.hpinf;
	nameinf        = other.nameinf;
	frflagsinf     = other.frflagsinf;
	frucinf        = other.frucinf;
	lightinf       = other.lightinf;
	warminf        = other.warminf;
	cntrules       = other.cntrules;
	on_hit_usecode = other.on_hit_usecode;
	// The font goes with the shape, so a kept gump also keeps its font.
	if (!skip_dolls || gump_shape < 0) {
		gump_shape = other.gump_shape;
		gump_font  = other.gump_font;
	}
	monster_food = other.monster_food;
	shape_flags  = other.shape_flags;
	mountain_top = other.mountain_top;
	barge_type   = other.barge_type;
	actor_flags  = other.actor_flags;
	field_type   = other.field_type;
	ready_type   = other.ready_type;
	alt_ready1   = other.alt_ready1;
	alt_ready2   = other.alt_ready2;
	spell        = other.spell;
	occludes     = other.occludes;
}

void Shape_info::set_3d(int xtiles, int ytiles, int ztiles) {
	// Width and depth are stored less one in three bits: 8 tiles become 7, while 9 wraps round to
	// a single tile.
	const int xbits = (xtiles - 1) & 7;
	const int ybits = (ytiles - 1) & 7;
	// The masks save the bits of both bytes that are not sizes. A size of 3 by 2 by 1 puts 2 | 8 =
	// 10 into tfa[2] and 32 into tfa[0].
	tfa[2]          = static_cast<std::uint8_t>((tfa[2] & 0xc0) | xbits | (ybits << 3));
	tfa[0]          = static_cast<std::uint8_t>((tfa[0] & 0x1f) | ((ztiles & 7) << 5));
	// The counts a reload derives from these bits (8 tiles stay 8).
	tiles[0] = static_cast<std::uint8_t>(xbits + 1);
	tiles[1] = static_cast<std::uint8_t>(ybits + 1);
	// The height has no offset of one, so 0 is possible and 7 is the most.
	tiles[2] = static_cast<std::uint8_t>(ztiles & 7);
}

bool Shape_info::get_weapon_offset(int frame, int& x, int& y) const {
	if (!weapon_offsets || frame < 0 || frame > 31) {
		return false;
	}
	// Frame 5 uses bytes 10 and 11. The pair 255, 255 means no offset; x and y are then
	// overwritten although the result is false.
	x = weapon_offsets[2 * frame];
	y = weapon_offsets[2 * frame + 1];
	return !(x == 255 && y == 255);
}

void Shape_info::set_weapon_offset(int frame, int x, int y) {
	if (frame < 0 || frame > 31) {
		return;
	}
	// Clearing an offset does not allocate a table that would hold nothing.
	if (x == 255 && y == 255) {
		if (weapon_offsets) {
			weapon_offsets[2 * frame]     = 255;
			weapon_offsets[2 * frame + 1] = 255;
		}
		return;
	}
	if (!weapon_offsets) {
		weapon_offsets = std::make_unique<std::uint8_t[]>(64);
		// Filled with 255 so that the other 31 frames still read as having no offset; zeros would
		// be real positions.
		std::memset(weapon_offsets.get(), 255, 64);
	}
	weapon_offsets[2 * frame]     = static_cast<std::uint8_t>(x);
	weapon_offsets[2 * frame + 1] = static_cast<std::uint8_t>(y);
}

const Weapon_info* Shape_info::weapon_info_or_default() const {
	// The result is never null and not the caller's to free: it is this shape's own part or the
	// shared default.
	return weapon ? weapon.get() : &Weapon_info::default_info();
}

const Ammo_info* Shape_info::ammo_info_or_default() const {
	return ammo ? ammo.get() : &Ammo_info::default_info();
}

const Monster_info* Shape_info::monster_info_or_default() const {
	return monstinf ? monstinf.get() : &Monster_info::default_info();
}

Animation_info* Shape_info::animation_info_or_create(int shapenum, int nframes) {
	(void)shapenum;
	// nframes matters only on the creating call; an existing animation is returned as it is.
	if (!aniinf) {
		aniinf = Animation_info::create(0, nframes);
	}
	return aniinf.get();
}

// Generates the three members of each list from the shared templates, so the lists follow one set
// of rules. An element type needs less_key(), same_key() and update_values() to be used here.
#define ZOREL_LIST_OPERATIONS(Type, list, set_fn, clean_fn, add_fn)                                \
	std::vector<Type>& Shape_info::set_fn(bool keep) {                                             \
		return set_list(list, keep);                                                               \
	}                                                                                              \
	void Shape_info::clean_fn() {                                                                  \
		clean_list(list);                                                                          \
	}                                                                                              \
	void Shape_info::add_fn(const Type& add) {                                                     \
		add_to_list(list, add);                                                                    \
	}

ZOREL_LIST_OPERATIONS(Paperdoll_item, objpaperdoll, set_paperdoll_info,
                      clean_invalid_paperdoll_info, add_paperdoll_info)
ZOREL_LIST_OPERATIONS(Content_rules, cntrules, set_content_rules, clean_invalid_content_rules,
                      add_content_rule)
ZOREL_LIST_OPERATIONS(Effective_hp_info, hpinf, set_effective_hp_info,
                      clean_invalid_effective_hp_info, add_effective_hp_info)
ZOREL_LIST_OPERATIONS(Frame_name_info, nameinf, set_frame_name_info, clean_invalid_frame_name_info,
                      add_frame_name_info)
ZOREL_LIST_OPERATIONS(Frame_usecode_info, frucinf, set_frame_usecode_info,
                      clean_invalid_frame_usecode_info, add_frame_usecode_info)
ZOREL_LIST_OPERATIONS(Frame_flags_info, frflagsinf, set_frame_flags, clean_invalid_frame_flags,
                      add_frame_flags)
ZOREL_LIST_OPERATIONS(Light_info, lightinf, set_light_info, clean_invalid_light_info,
                      add_light_info)
ZOREL_LIST_OPERATIONS(Warmth_info, warminf, set_warmth_info, clean_invalid_warmth_info,
                      add_warmth_info)

#undef ZOREL_LIST_OPERATIONS

const Frame_name_info* Shape_info::get_frame_name(int frame, int quality) const {
	return find_frame_quality(nameinf, frame, quality);
}

const Frame_usecode_info* Shape_info::find_frame_usecode(int frame, int quality) const {
	return find_frame_quality(frucinf, frame, quality);
}

int Shape_info::effective_hps_for(int frame, int quality) const {
	const Effective_hp_info* e = find_frame_quality(hpinf, frame, quality);
	return e ? e->hps : 0;
}

std::uint32_t Shape_info::frame_flag_bits(int frame, int quality) const {
	const Frame_flags_info* e = find_frame_quality(frflagsinf, frame, quality);
	return e ? e->flags : 0;
}

const Paperdoll_item* Shape_info::find_paperdoll_item(int world_frame, int spot) const {
	// Four spots borrow the items of others, and the mapping must precede the probe: a lookup for
	// spot 18 searches under 3.
	switch (spot) {
	case 18:
		spot = 3;
		break;
	case 19:
		spot = 4;
		break;
	case 20:
		spot = 10;
		break;
	case 21:
		spot = 2;
		break;
	default:
		break;
	}
	Paperdoll_item probe;
	probe.world_frame = static_cast<std::int16_t>(world_frame);
	probe.spot        = static_cast<std::int16_t>(spot);
	if (const Paperdoll_item* e = find_valid(objpaperdoll, probe)) {
		return e;
	}
	// Only the world frame has a wildcard; the spot must still match.
	probe.world_frame = -1;
	return find_valid(objpaperdoll, probe);
}

bool Shape_info::accepts_shape(int shape) const {
	Content_rules probe;
	// A rule for the shape itself beats the wildcard, and without either the shape is accepted. A
	// refusing -1 rule beside an accepting one for 400 lets in 400 alone.
	probe.shape = shape;
	if (const Content_rules* e = find_valid(cntrules, probe)) {
		return e->accept;
	}
	probe.shape = -1;
	if (const Content_rules* e = find_valid(cntrules, probe)) {
		return e->accept;
	}
	return true;
}

int Shape_info::light_for_frame(int frame) const {
	// Light entries count only for shapes that are light sources; such a source without an entry
	// gives 1.
	if (!is_light_source()) {
		return 0;
	}
	// Bit 5 is dropped, so frame 37 shares the entry of frame 5.
	const Light_info* e = find_frame(lightinf, frame & 31);
	return e ? e->light : 1;
}

int Shape_info::warmth_for_frame(int frame) const {
	const Warmth_info* e = find_frame(warminf, frame & 31);
	return e ? e->warmth : 0;
}

int Shape_info::get_rotated_frame(int frame, int quadrants) const {
	// The remainder of a negative number is negative in C++, so 4 is added: -1 becomes 3 quarter
	// turns.
	const int q = ((quadrants % 4) + 4) % 4;
	if (barge_type == 2) {
		// Each group of four frames is a cycle: frame 6 turned by 3 gives 4 + (2 + 3) % 4 = 5.
		return (frame / 4) * 4 + ((frame % 4) + q) % 4;
	}
	if (!is_barge_part()) {
		// Here only bit 5 tells the turn: one quarter takes frame 3 to 35, and a half turn leaves
		// it at 3.
		return frame ^ ((q % 2) << 5);
	}
	// The mask depends on bit 5 so that single turns add up: frame 0 goes to 33, 2, 35 and back to
	// 0, and the cases for 2 and 3 reach the same frames directly.
	const bool reflected = (frame & 0x20) != 0;
	switch (q) {
	case 1:
		return frame ^ (reflected ? 3 : 1) ^ 0x20;
	case 2:
		return frame ^ 2;
	case 3:
		return frame ^ (reflected ? 1 : 3) ^ 0x20;
	default:
		return frame;
	}
}

void Shape_info::paint_bbox(int x, int y, int frame, Image_buffer8* win, std::uint8_t colour,
                            int edges) const {
	if (win == nullptr) {
		return;
	}
	// Bit 5 of the frame swaps width and depth: a shape of 3 by 1 tiles is outlined as 1 by 3.
	const int r  = (frame >> 5) & 1;
	const int xt = tiles[r];
	const int yt = tiles[1 - r];
	const int zt = tiles[2];
	struct Corner {
		int x, y, z;
	};
	// Corner 0 is the given point; the box runs from it towards lower x and y and upwards in z.
	const Corner corners[8] = {{0, 0, 0},    {-xt, 0, 0},  {0, -yt, 0},   {0, 0, zt},
	                           {-xt, 0, zt}, {0, -yt, zt}, {-xt, -yt, 0}, {-xt, -yt, zt}};
	struct Edge {
		int from, to, group;
	};
	// The group is a bit mask tested against edges. Group 1 edges meet at corner 3 and group 2
	// edges at corner 6, so 1 leaves out the three at corner 6, 2 those at corner 3, and 3 draws
	// all twelve.
	static const Edge lines[12] = {{0, 1, 3}, {1, 6, 2}, {6, 2, 2}, {2, 0, 3},
	                               {0, 3, 1}, {1, 4, 3}, {6, 7, 2}, {2, 5, 3},
	                               {3, 4, 1}, {4, 7, 3}, {7, 5, 3}, {5, 3, 1}};
	// A tile is 8 pixels, and each unit of height moves a point 4 left and 4 up: corner (0, 0, 2)
	// lands at x - 9, y - 9.
	auto              px        = [x](const Corner& c) { return x + 8 * c.x - 4 * c.z - 1; };
	auto              py        = [y](const Corner& c) { return y + 8 * c.y - 4 * c.z - 1; };
	for (const Edge& e : lines) {
		if ((e.group & edges) == 0) {
			continue;
		}
		const Corner& a = corners[e.from];
		const Corner& b = corners[e.to];
		win->draw_line8(colour, px(a), py(a), px(b), py(b), nullptr);
	}
}
