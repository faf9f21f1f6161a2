// Everything the game data says about one shape apart from its pixels:
// the tfa bytes, weight and volume, drag dimensions, weapon-in-hand
// offsets, the optional part records, the per-frame lists and a row of
// scalar properties. Every value remembers where it came from (edited,
// patch copy, static copy), so that a save writes only what changed.
#ifndef ZOREL_SHAPES_SHAPEINF_SHAPEINF_H
#define ZOREL_SHAPES_SHAPEINF_SHAPEINF_H

#include "shapes/shapeinf/ammoinf.h"
#include "shapes/shapeinf/aniinf.h"
#include "shapes/shapeinf/armorinf.h"
#include "shapes/shapeinf/baseinf.h"
#include "shapes/shapeinf/bodyinf.h"
#include "shapes/shapeinf/cntrinf.h"
#include "shapes/shapeinf/effhpinf.h"
#include "shapes/shapeinf/expinf.h"
#include "shapes/shapeinf/frflags.h"
#include "shapes/shapeinf/frnameinf.h"
#include "shapes/shapeinf/frusecode.h"
#include "shapes/shapeinf/lightinf.h"
#include "shapes/shapeinf/monstinf.h"
#include "shapes/shapeinf/npcdollinf.h"
#include "shapes/shapeinf/objdollinf.h"
#include "shapes/shapeinf/sfxinf.h"
#include "shapes/shapeinf/warminf.h"
#include "shapes/shapeinf/weaponinf.h"

#include <cstdint>
#include <memory>
#include <vector>

class Image_buffer8;

class Shape_info {
public:
	// Shape_info data-item bits, in edited_items and patch_items.
	enum Data_item_bits : std::uint32_t {
		ready_type_flag               = 1,
		gump_shape_flag               = 2, // gump_shape and gump_font
		monster_food_flag             = 4,
		actor_flags_flag              = 8,
		mountain_top_flag             = 16,
		altready_type_flag            = 32, // alt_ready1 and alt_ready2
		barge_type_flag               = 64,
		field_type_flag               = 128,
		usecode_events_flag           = 256, // shape_flags bits 0..9
		is_body_flag                  = 512,
		lightweight_flag              = 1024,
		quantity_frames_flag          = 2048,
		locked_flag                   = 4096,
		is_volatile_flag              = 8192,
		jawbone_flag                  = 16384,
		mirror_flag                   = 32768,
		on_fire_flag                  = 65536,
		extradimensional_storage_flag = 131072,
		on_hit_usecode_flag           = 262144
	};
	// Part bits, in static_parts.
	enum Part_bits : std::uint32_t {
		weapon_part       = 0x1,
		ammo_part         = 0x2,
		armor_part        = 0x4,
		monster_part      = 0x8,
		explosion_part    = 0x10,
		sfx_part          = 0x20,
		animation_part    = 0x40,
		npcpaperdoll_part = 0x80,
		body_part         = 0x100
	};
	// Bit numbers of shape_flags.
	enum Shape_flag_bits {
		usecode_events = 0,
		is_body,
		lightweight,
		quantity_frames,
		locked,
		is_volatile,
		jawbone,
		mirror,
		on_fire,
		extradimensional_storage
	};

	std::uint32_t edited_items = 0;
	std::uint32_t patch_items  = 0;
	std::uint32_t static_parts = 0;
	std::uint8_t  tfa[3]       = {0, 0, 0};
	std::uint8_t  tiles[3]     = {0, 0, 0}; // x, y, z footprint
	std::uint8_t  weight       = 0;
	std::uint8_t  volume       = 0;
	std::uint8_t  shpdims[2]   = {0, 0};
	// 32 pairs (x, y), one per frame 0..31; (255, 255) means none.
	std::unique_ptr<std::uint8_t[]> weapon_offsets;

	std::unique_ptr<Armor_info>     armor;
	std::unique_ptr<Weapon_info>    weapon;
	std::unique_ptr<Ammo_info>      ammo;
	std::unique_ptr<Monster_info>   monstinf;
	std::unique_ptr<SFX_info>       sfxinf;
	std::unique_ptr<Animation_info> aniinf;
	std::unique_ptr<Explosion_info> explosion;
	std::unique_ptr<Body_info>      body;
	std::unique_ptr<Paperdoll_npc>  npcpaperdoll;

	// Each list sorted by its element's key.
	std::vector<Paperdoll_item>     objpaperdoll;
	std::vector<Effective_hp_info>  hpinf;
	std::vector<Frame_name_info>    nameinf;
	std::vector<Frame_flags_info>   frflagsinf;
	std::vector<Frame_usecode_info> frucinf;
	std::vector<Light_info>         lightinf;
	std::vector<Warmth_info>        warminf;
	std::vector<Content_rules>      cntrules;

	std::int32_t  on_hit_usecode = -1;
	std::int16_t  gump_shape     = -1; // -1: not a container
	std::int16_t  gump_font      = -1;
	std::int16_t  monster_food   = -1;
	std::uint16_t shape_flags    = 0; // Shape_flag_bits
	std::uint8_t  mountain_top   = 0;
	std::uint8_t  barge_type     = 0; // 2: rotates in groups of four
	std::uint8_t  actor_flags    = 0;
	std::int8_t   field_type     = -1;
	std::uint8_t  ready_type     = 255; // 255: not yet set
	std::uint8_t  alt_ready1     = 255;
	std::uint8_t  alt_ready2     = 255;
	bool          spell          = false;
	bool          occludes       = false;

	Shape_info() = default;
	Shape_info(const Shape_info& other);
	Shape_info& operator=(const Shape_info& other);
	Shape_info(Shape_info&&) noexcept            = default;
	Shape_info& operator=(Shape_info&&) noexcept = default;
	~Shape_info();

	// Copies every value, part, list and mark of other. With skip_dolls
	// this object keeps its own gump shape and font (when gump_shape is not
	// negative), paperdoll figure (when it has one) and paperdoll items
	// (when it has any).
	void copy(const Shape_info& other, bool skip_dolls);

	// tfa bytes.
	int  get_shape_class() const { return tfa[1] & 15; }
	void set_shape_class(int c) { tfa[1] = static_cast<std::uint8_t>((tfa[1] & 0xf0) | (c & 15)); }
	bool has_sfx() const { return tfa[0] & 1; }
	bool has_strange_movement() const { return tfa[0] & 2; }
	bool is_animated() const { return tfa[0] & 4; }
	bool is_solid() const { return tfa[0] & 8; }
	bool is_water() const { return tfa[0] & 16; }
	bool is_poisonous() const { return tfa[1] & 16; }
	bool is_door() const { return tfa[1] & 32; }
	bool is_barge_part() const { return tfa[1] & 64; }
	bool is_transparent() const { return tfa[1] & 128; }
	bool is_light_source() const { return tfa[2] & 64; }
	bool is_translucent() const { return tfa[2] & 128; }
	bool is_xobstacle() const { return shpdims[1] & 1; }
	bool is_yobstacle() const { return shpdims[0] & 1; }
	// Footprint for a frame: reflected frames (bit 5) swap x and y.
	int get_3d_xtiles(int framenum = 0) const { return tiles[(framenum >> 5) & 1]; }
	int get_3d_ytiles(int framenum = 0) const { return tiles[1 ^ ((framenum >> 5) & 1)]; }
	int get_3d_height() const { return tiles[2]; }
	// Sets the tfa tile bits and the derived counts (xtiles and ytiles of 8
	// are stored as 7 in the bits and 8 in tiles, as a reload gives them).
	// Sets no edited bit.
	void set_3d(int xtiles, int ytiles, int ztiles);

	bool get_shape_flag(int bit) const { return (shape_flags >> bit) & 1; }
	void set_shape_flag(int bit, bool on) {
		shape_flags = static_cast<std::uint16_t>(on ? (shape_flags | (1u << bit))
		                                            : (shape_flags & ~(1u << bit)));
	}

	// Weapon in hand: false when the frame has no offset.
	bool get_weapon_offset(int frame, int& x, int& y) const;
	// Frames above 31 are ignored; (255, 255) clears the pair (without
	// creating the table); any other pair creates the table on first use.
	void set_weapon_offset(int frame, int x, int y);

	// Part accessors with the defaults for a shape without the part.
	int get_explosion_sprite() const { return explosion ? explosion->sprite : 5; }
	int get_explosion_sfx() const { return explosion ? explosion->sfx : -1; }
	int get_body_shape() const { return body ? body->body_shape : 400; }
	int get_body_frame() const { return body ? body->body_frame : 3; }
	int get_armor() const { return armor ? armor->protection : 0; }
	int get_armor_immunity() const { return armor ? armor->immunities : 0; }
	// The part, or the shared default (never null, not owned by the caller).
	const Weapon_info*  weapon_info_or_default() const;
	const Ammo_info*    ammo_info_or_default() const;
	const Monster_info* monster_info_or_default() const;
	// The animation part, created from animation code 0 when absent; owned
	// by this object.
	Animation_info* animation_info_or_create(int shapenum, int nframes);

	// List operations. has: the list is not empty. set: marks every element
	// invalid and, unless keep, removes the invalid ones not in static.
	// clean: removes invalid elements not in static. add: sorted insert, or
	// merge into the element with the same key. clear: empties the list.
	bool                         has_paperdoll_info() const { return !objpaperdoll.empty(); }
	std::vector<Paperdoll_item>& set_paperdoll_info(bool keep);
	void                         clean_invalid_paperdoll_info();
	void                         add_paperdoll_info(const Paperdoll_item& add);
	void                         clear_paperdoll_info() { objpaperdoll.clear(); }

	bool                        has_content_rules() const { return !cntrules.empty(); }
	std::vector<Content_rules>& set_content_rules(bool keep);
	void                        clean_invalid_content_rules();
	void                        add_content_rule(const Content_rules& add);
	void                        clear_content_rules() { cntrules.clear(); }

	bool                            has_effective_hp_info() const { return !hpinf.empty(); }
	std::vector<Effective_hp_info>& set_effective_hp_info(bool keep);
	void                            clean_invalid_effective_hp_info();
	void                            add_effective_hp_info(const Effective_hp_info& add);
	void                            clear_effective_hp_info() { hpinf.clear(); }

	bool                          has_frame_name_info() const { return !nameinf.empty(); }
	std::vector<Frame_name_info>& set_frame_name_info(bool keep);
	void                          clean_invalid_frame_name_info();
	void                          add_frame_name_info(const Frame_name_info& add);
	void                          clear_frame_name_info() { nameinf.clear(); }

	bool                             has_frame_usecode_info() const { return !frucinf.empty(); }
	std::vector<Frame_usecode_info>& set_frame_usecode_info(bool keep);
	void                             clean_invalid_frame_usecode_info();
	void                             add_frame_usecode_info(const Frame_usecode_info& add);
	void                             clear_frame_usecode_info() { frucinf.clear(); }

	bool                           has_frame_flags() const { return !frflagsinf.empty(); }
	std::vector<Frame_flags_info>& set_frame_flags(bool keep);
	void                           clean_invalid_frame_flags();
	void                           add_frame_flags(const Frame_flags_info& add);
	void                           clear_frame_flags() { frflagsinf.clear(); }

	bool                     has_light_info() const { return !lightinf.empty(); }
	std::vector<Light_info>& set_light_info(bool keep);
	void                     clean_invalid_light_info();
	void                     add_light_info(const Light_info& add);
	void                     clear_light_info() { lightinf.clear(); }

	bool                      has_warmth_info() const { return !warminf.empty(); }
	std::vector<Warmth_info>& set_warmth_info(bool keep);
	void                      clean_invalid_warmth_info();
	void                      add_warmth_info(const Warmth_info& add);
	void                      clear_warmth_info() { warminf.clear(); }

	// Lookups; invalid elements never match. Frame and quality lookups try
	// (frame, quality), (frame, -1), (-1, quality), (-1, -1).
	// Pointers are owned by this object and valid until its lists change.
	const Frame_name_info*    get_frame_name(int frame, int quality) const;
	const Frame_usecode_info* find_frame_usecode(int frame, int quality) const;
	int                       effective_hps_for(int frame, int quality) const; // 0: none
	std::uint32_t             frame_flag_bits(int frame, int quality) const;   // 0: none
	// Spots 18..21 are looked up as 3, 4, 10, 2; null when none.
	const Paperdoll_item* find_paperdoll_item(int world_frame, int spot) const;
	bool                  accepts_shape(int shape) const; // true without a rule
	int                   light_for_frame(int frame) const;
	int                   warmth_for_frame(int frame) const;

	// The frame that shows the object turned by quadrants quarter turns
	// (any count; taken modulo 4).
	int get_rotated_frame(int frame, int quadrants) const;

	// Draws the footprint box for frame, anchored at (x, y), with the edges
	// whose group (1 front, 2 back, 3 others) meets the edges mask.
	void paint_bbox(int x, int y, int frame, Image_buffer8* win, std::uint8_t colour,
	                int edges) const;
};

#endif
