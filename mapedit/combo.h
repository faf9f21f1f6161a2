// A combo: a named set of map objects (shape and frame at a tile position
// and lift) that the engine places as one unit, stored as one entry of
// "combos.flx". This is the model of the combo editor, with no window: it
// keeps the members with their hot spot, start tile and footprint, draws
// through a small painter interface and reads and writes the entry.
#ifndef ZOREL_MAPEDIT_COMBO_H
#define ZOREL_MAPEDIT_COMBO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shape_frame;
class Shapes_vga_file;

// One object of a combo; (tx, ty) is its lower-right tile.
struct Combo_member {
	std::int16_t tx    = 0;
	std::int16_t ty    = 0;
	std::int16_t tz    = 0; // Lift.
	std::int16_t shape = 0;
	std::int16_t frame = 0;

	bool operator==(const Combo_member& o) const {
		return tx == o.tx && ty == o.ty && tz == o.tz && shape == o.shape && frame == o.frame;
	}
};

// What drawing a combo needs of a shape drawer. Positions are the frame's
// upper-left corner in the drawer's buffer.
class Combo_painter {
public:
	virtual ~Combo_painter()                                                    = default;
	virtual void draw_shape(Shape_frame* frame, int x, int y, bool translucent) = 0;
	virtual void draw_shape_outline(int shape, int frame, int x, int y, unsigned char colour) = 0;
};

// A message for the engine: its type and payload.
struct Combo_message {
	int                       type;
	std::vector<std::uint8_t> payload;
};

class Combo {
public:
	enum class Add_result {
		added,
		removed,   // A toggle took an identical member out.
		unchanged, // An identical member is there already.
		refused    // Too far from the others: send refusal_messages().
	};

	// An empty combo on the main shapes file (not owned), which gives the
	// frames and, through its shape information, the tile counts and
	// translucency. Its information must be read already.
	explicit Combo(Shapes_vga_file* shapes_file) : shapes_file(shapes_file) {}

	// Adds the object, or with toggle removes an identical member. An
	// object that would stretch the combo beyond max_span tiles either way
	// is refused and changes nothing.
	Add_result add(int tx, int ty, int tz, int shape, int frame, bool toggle);
	// The engine's answer to a refused pick: the text "Selected object is
	// too far from others" with its NUL as message 0, then message 52.
	static std::vector<Combo_message> refusal_messages();
	// Removes member index (others ignored); the hot spot and footprint
	// are found again from the rest, the start stays.
	void remove(int index);
	// Moves member from to place to, the ones between shifting by one; the
	// hot spot stays on the same member. Other indexes are ignored.
	void move_member(int from, int to);

	// Paints every member whose frame exists, in order, its hot spot at
	// (xoff, yoff) plus its tile offset from the start (8 pixels a tile)
	// less 4 pixels a lift; then outlines member selected if drawn.
	void draw(Combo_painter& drawer, int selected, int xoff, int yoff) const;

	// The "combos.flx" entry: name length, name (to its first NUL), hot
	// spot, start, member count and members, 12 + n + 10 x count bytes.
	std::vector<std::uint8_t> write() const;
	// Replaces the contents from an entry of len bytes. Every field is
	// bounded by len: reading stops at the first field not held whole, a
	// count holds no more members than the bytes do, and a hot spot that
	// names no member is found again. False when the entry was cut short.
	bool read(const std::uint8_t* data, std::size_t len);

	const std::vector<Combo_member>& get_members() const { return members; }
	// Null for an index outside the members.
	Combo_member*      get_member(int index);
	int                get_hot_index() const { return hot_index; }
	int                get_start_tx() const { return start_tx; }
	int                get_start_ty() const { return start_ty; }
	const std::string& get_name() const { return name; }
	void               set_name(std::string n) { name = std::move(n); }
	int                get_footprint_x() const { return footprint_x; }
	int                get_footprint_y() const { return footprint_y; }
	int                get_footprint_w() const { return footprint_w; }
	int                get_footprint_h() const { return footprint_h; }

	static constexpr int           max_span      = 96;
	static constexpr int           new_start     = 3072;
	static constexpr unsigned char outline_color = 50;
	// Pixels a tile and a lift step.
	static constexpr int tile_pixels = 8;
	static constexpr int lift_pixels = 4;

private:
	struct Base {
		int xtiles = 0, ytiles = 0, ztiles = 0;
	};
	// The member's tile counts; reflected frames exchange x and y.
	Base base_of(const Combo_member& m) const;
	// The footprint becomes m's base (first) or grows to hold it.
	void widen_footprint(const Combo_member& m, bool first);
	// Finds the hot spot and footprint again from every member.
	void recompute();
	bool too_far(const Combo_member& m) const;

	Shapes_vga_file*          shapes_file;
	std::vector<Combo_member> members; // In drawing order.
	int                       hot_index = -1;
	std::int16_t              start_tx  = new_start;
	std::int16_t              start_ty  = new_start;
	std::string               name;
	int                       footprint_x = 0;
	int                       footprint_y = 0;
	int                       footprint_w = 0;
	int                       footprint_h = 0;
};

#endif
