// Layout of a browser's pictures (shapes, frames, terrain chunks, combos,
// NPCs) in rows, with the vertical scroll state, scrolling into view and
// the hit test. Everything is in logical pixels (see mapedit/zoom.h); the
// browsers differ only in the spacing: 4 between the pictures of the shape
// and NPC browsers, 2 between the 128 x 128 cells of the chunk and combo
// browsers. No toolkit: the browsers move their scrollbars to the values
// computed here.
#ifndef ZOREL_MAPEDIT_BROWSERLAYOUT_H
#define ZOREL_MAPEDIT_BROWSERLAYOUT_H

#include <optional>
#include <vector>

// A laid-out picture: its number (shape, chunk, combo or NPC), the frame
// shown and its box.
struct Shape_entry {
	int shape;
	int frame;
	int x;
	int y;
	int width;
	int height;
};

// A row of pictures: its height, its top and the index of its first entry.
struct Browser_row {
	int height;
	int y;
	int index;
};

// Entries [begin, end) of a layout.
struct Entry_range {
	int begin;
	int end;
};

// The settings of a scrollbar's adjustment after a layout.
struct Scroll_range {
	int value;
	int lower;
	int upper;
	int step_increment;
	int page_increment;
	int page_size;
};

class Browser_layout {
public:
	// Spacing between pictures, above each row's pictures and below the
	// last row.
	explicit Browser_layout(int spacing);

	int spacing() const { return gap; }

	const std::vector<Shape_entry>& entries() const { return entry_list; }
	// The browser changes an entry's frame (the frame spin); the box stays.
	Shape_entry&                    entry(int index) { return entry_list[index]; }
	const std::vector<Browser_row>& rows() const { return row_list; }
	int                             entry_count() const { return int(entry_list.size()); }
	// The number an entry shows, -1 for an index outside the entries.
	int id_at(int index) const;
	// Height of the whole layout: the vertical scroll range.
	int total_height() const { return height; }
	// Widest row of a frames layout (0 in a flow layout).
	int total_width() const { return width; }

	// The view: scroll_offset is the layout y at its top, always
	// rows()[first_row].y + first_row_offset; hscroll_offset the layout x
	// at its left.
	int first_row() const { return top_row; }
	int first_row_offset() const { return top_row_offset; }
	int scroll_offset() const { return vscroll; }
	int hscroll_offset() const { return hscroll; }

	// Moves the view top to y (the vertical scrollbar's new value), kept
	// between 0 and the bottom of the last row.
	void scroll_to(int y);
	void set_hscroll(int x) { hscroll = x; }

	// The row holding an entry: the last row whose first entry is not after
	// it (bisection); -1 without rows or for an index outside the entries.
	int row_of_entry(int index) const;
	// The entries of the rows whose top lies above the view's bottom, from
	// first_row on: what a render paints.
	Entry_range visible_entries(int view_height) const;
	// The entry at a point of the view (logical pixels from its top left):
	// inside a box or at most 2 pixels outside it, the first such from the
	// first row's first entry; the scan ends after the first entry whose
	// top is at or below the view's bottom. -1 when none.
	int entry_at(int view_x, int view_y, int view_height) const;

	// The vertical scrollbar value that brings an entry into a view of that
	// size: the top of its row, or nothing when its centre is in view
	// already (or the index is outside the entries).
	std::optional<int> scroll_into_view(int index, int view_width, int view_height) const;
	// The horizontal scroll that brings a frame starting at x0 with that
	// width into view (frames layout): x0 is the sum of width + spacing
	// over the frames before it in its row (spacing alone for a missing
	// frame).
	int hscroll_for_frame(int x0, int frame_width, int view_width) const;
	// The vertical scrollbar value of the mouse wheel's buttons: the next
	// row's top (down), the top of the first row, or of the row before it
	// when the view starts at a row's top (up); nothing at either end.
	std::optional<int> row_step(bool down) const;

	// The entry a new layout keeps in view: the selection, else the first
	// entry of the top row (0 without rows).
	int anchor(int selected) const;
	// An entry showing a number: in_order (the whole file, numbers
	// ascending) gives the last entry whose number is not greater, by
	// bisection, and entry 0 when every number is greater; otherwise (a
	// group) the first entry with that number. -1 when there is none.
	int find_entry(int shape, bool in_order) const;

	// The scrollbars after a layout: vertical over the total height, with a
	// page the view's height; horizontal (frames layout) over the widest
	// row, or current_upper when no row is wider than 0, raised to the
	// view's width. Steps are 32 / zoom.
	Scroll_range vertical_range(int view_height, int zoom) const;
	Scroll_range horizontal_range(int view_width, int zoom, int current_upper) const;

private:
	friend class Picture_flow;
	friend class Frame_rows;
	// Empties the layout and resets the view.
	void clear();

	int                      gap;
	std::vector<Shape_entry> entry_list;
	std::vector<Browser_row> row_list;
	int                      height         = 0;
	int                      width          = 0;
	int                      top_row        = 0;
	int                      top_row_offset = 0;
	int                      vscroll        = 0;
	int                      hscroll        = 0;
};

// Builds a flow layout: pictures left to right, a new row when a picture
// would pass the view's right edge, but every row holds at least one
// picture. Starting empties the layout and resets its view.
class Picture_flow {
public:
	Picture_flow(Browser_layout& layout, int view_width);
	// A picture of 0 x 0 gets no entry.
	void add(int shape, int frame, int width, int height);
	// Closes the last row and sets the total height; an empty layout keeps
	// one empty row.
	void finish();

private:
	Browser_layout& layout;
	int             view_width;
	int             x       = 0;
	int             tallest = 0;
};

// Builds a frames layout: one row per shape, its frames side by side. A
// shape without any frame gets no row. Starting empties the layout.
class Frame_rows {
public:
	explicit Frame_rows(Browser_layout& layout);
	// Starts the row of a shape (closing the one before).
	void start_row(int shape);
	// The next frame of the row, or a missing one, which only moves the
	// next frame along by the spacing.
	void add(int frame, int width, int height);
	void skip();
	// Closes the last row and sets the total height and width.
	void finish();

private:
	void close_row();

	Browser_layout& layout;
	int             shape   = -1;
	int             row_y   = 0;
	int             first   = 0;
	int             x       = 0;
	int             tallest = 0;
};

#endif
