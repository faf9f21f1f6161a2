/*
 * Arranges shape pictures in rows for a scrolling view and answers what is visible, what lies
 * under a click and where to scroll. Two builders clear a Browser_layout and fill its lists
 * directly: one wraps pictures at the view's width, the other lets its caller start each row.
 * Their finish() must come last, since it closes the open row and sets the total height. Rows run
 * from top to bottom and hold the index of their first entry, which the binary searches rely on.
 */
#include "mapedit/browserlayout.h"

#include <algorithm>

namespace {
	// How far outside a box a click still picks it.
	constexpr int hit_margin = 2;

	// Distance of p outside [lo, lo + size) along one axis; 0 or less inside.
	int outside(int p, int lo, int size) {
		// With lo 10 and size 5, p = 14 gives 0, p = 15 gives 1 and p = 8 gives 2.
		return p <= lo ? lo - p : p + 1 - (lo + size);
	}
} // namespace

Browser_layout::Browser_layout(int spacing) : gap(spacing) {
	row_list.reserve(40);
}

void Browser_layout::clear() {
	entry_list.clear();
	row_list.clear();
	height = width = 0;
	top_row = top_row_offset = vscroll = hscroll = 0;
}

// Keeps top_row, top_row_offset and vscroll in step. With rows at 0, 50 and 120, y = 60 gives row
// 1 and offset 10.
void Browser_layout::scroll_to(int y) {
	if (row_list.empty()) {
		top_row = top_row_offset = vscroll = 0;
		return;
	}
	const Browser_row& last = row_list.back();
	y                       = std::clamp(y, 0, last.y + last.height);
	// The last row whose top is not below y.
	auto row       = std::upper_bound(row_list.begin(), row_list.end(), y,
	                                  [](int v, const Browser_row& r) { return v < r.y; });
	top_row        = row == row_list.begin() ? 0 : int(row - row_list.begin()) - 1;
	top_row_offset = y - row_list[top_row].y;
	vscroll        = y;
}

int Browser_layout::row_of_entry(int index) const {
	if (row_list.empty() || index < 0 || index >= entry_count())
		return -1;
	auto row = std::upper_bound(row_list.begin(), row_list.end(), index,
	                            [](int i, const Browser_row& r) { return i < r.index; });
	return row == row_list.begin() ? 0 : int(row - row_list.begin()) - 1;
}

// The range is half-open and takes whole rows, including those cut by the view's top or bottom
// edge.
Entry_range Browser_layout::visible_entries(int view_height) const {
	if (row_list.empty())
		return {0, 0};
	const int begin = row_list[top_row].index;
	int       r     = top_row;
	while (r < int(row_list.size()) && row_list[r].y - vscroll < view_height)
		++r;
	const int end = r < int(row_list.size()) ? row_list[r].index : entry_count();
	return {begin, std::max(begin, end)};
}

// Where the margins of two entries overlap, the earlier one wins.
int Browser_layout::entry_at(int view_x, int view_y, int view_height) const {
	if (row_list.empty())
		return -1;
	const int px = view_x + hscroll;
	const int py = view_y + vscroll;
	for (int i = row_list[top_row].index; i < entry_count(); ++i) {
		const Shape_entry& e = entry_list[i];
		if (std::max(outside(px, e.x, e.width), outside(py, e.y, e.height)) <= hit_margin)
			return i;
		if (e.y - vscroll >= view_height)
			break;
	}
	return -1;
}

// Empty when the index is invalid or the entry's centre is already in view; otherwise the top of
// its row.
std::optional<int> Browser_layout::scroll_into_view(int index, int view_width,
                                                    int view_height) const {
	const int row = row_of_entry(index);
	if (row < 0)
		return std::nullopt;
	const Shape_entry& e  = entry_list[index];
	const int          cx = e.x + e.width / 2;
	const int          cy = e.y + e.height / 2;
	if (cx >= hscroll && cx < hscroll + view_width && cy >= vscroll && cy < vscroll + view_height)
		return std::nullopt;
	return row_list[row].y;
}

// With hscroll 0, gap 4 and a view 200 wide, a frame at 180 that is 40 wide ends at 224, so the
// result is 24.
int Browser_layout::hscroll_for_frame(int x0, int frame_width, int view_width) const {
	if (x0 < hscroll)
		return x0 <= gap ? 0 : x0 - gap;
	const int x1 = x0 + frame_width + gap;
	return x1 - hscroll > view_width ? x1 - view_width : hscroll;
}

std::optional<int> Browser_layout::row_step(bool down) const {
	if (row_list.empty())
		return std::nullopt;
	if (down) {
		if (top_row + 1 < int(row_list.size()))
			return row_list[top_row + 1].y;
		return std::nullopt;
	}
	// Going up from inside a row first returns to that row's own top.
	if (top_row_offset > 0)
		return row_list[top_row].y;
	if (top_row > 0)
		return row_list[top_row - 1].y;
	return std::nullopt;
}

int Browser_layout::id_at(int index) const {
	return index >= 0 && index < entry_count() ? entry_list[std::size_t(index)].shape : -1;
}

int Browser_layout::anchor(int selected) const {
	if (selected >= 0)
		return selected;
	return row_list.empty() ? 0 : row_list[top_row].index;
}

// in_order needs entries sorted by shape and settles for a neighbour: among shapes 3, 3, 7,
// looking for 5 gives index 1. Otherwise only an exact match counts, the first one found.
int Browser_layout::find_entry(int shape, bool in_order) const {
	if (entry_list.empty())
		return -1;
	if (in_order) {
		auto e = std::upper_bound(entry_list.begin(), entry_list.end(), shape,
		                          [](int s, const Shape_entry& x) { return s < x.shape; });
		return e == entry_list.begin() ? 0 : int(e - entry_list.begin()) - 1;
	}
	auto e = std::find_if(entry_list.begin(), entry_list.end(),
	                      [shape](const Shape_entry& x) { return x.shape == shape; });
	return e == entry_list.end() ? -1 : int(e - entry_list.begin());
}

// The integer division needs a nonzero zoom.
Scroll_range Browser_layout::vertical_range(int view_height, int zoom) const {
	return {0, 0, height, 32 / zoom, view_height, view_height};
}

// A width of 0, as Picture_flow leaves it, keeps the current upper limit, but never less than the
// view.
Scroll_range Browser_layout::horizontal_range(int view_width, int zoom, int current_upper) const {
	const int upper = std::max(width > 0 ? width : current_upper, view_width);
	return {0, 0, upper, 32 / zoom, view_width, view_width};
}

Picture_flow::Picture_flow(Browser_layout& layout, int view_width)
    : layout(layout), view_width(view_width) {
	layout.clear();
	// An open first row lets add() and finish() use back() at once.
	layout.row_list.push_back({0, 0, 0});
}

void Picture_flow::add(int shape, int frame, int width, int height) {
	if (width == 0 && height == 0)
		return;
	const int gap = layout.gap;
	// The x > 0 test keeps a picture wider than the view from wrapping out of an empty row.
	if (x > 0 && x + width > view_width) {
		Browser_row& row = layout.row_list.back();
		row.height       = tallest + gap;
		const int top    = row.y + row.height;
		layout.row_list.push_back({0, top, layout.entry_count()});
		x = tallest = 0;
	}
	tallest = std::max(tallest, height);
	layout.entry_list.push_back({shape, frame, x, layout.row_list.back().y + gap, width, height});
	x += width + gap;
}

// Wrapping sets the height of earlier rows only, so the last gets its height here.
void Picture_flow::finish() {
	Browser_row& row = layout.row_list.back();
	row.height       = tallest + layout.gap;
	layout.height    = row.y + row.height + layout.gap;
}

Frame_rows::Frame_rows(Browser_layout& layout) : layout(layout) {
	layout.clear();
}

void Frame_rows::start_row(int s) {
	close_row();
	shape   = s;
	first   = layout.entry_count();
	x       = 0;
	tallest = 0;
}

void Frame_rows::add(int frame, int width, int height) {
	layout.entry_list.push_back({shape, frame, x, row_y + layout.gap, width, height});
	x += width + layout.gap;
	tallest = std::max(tallest, height);
}

// Leaves a blank one gap wide and no entry.
void Frame_rows::skip() {
	x += layout.gap;
}

// A row without entries is dropped and takes no height. Moving first up to the entry count makes a
// repeated call harmless.
void Frame_rows::close_row() {
	if (layout.entry_count() > first) {
		const int h = tallest + layout.gap;
		layout.row_list.push_back({h, row_y, first});
		row_y += h;
		layout.width = std::max(layout.width, x);
	}
	first = layout.entry_count();
}

void Frame_rows::finish() {
	close_row();
	layout.height = row_y + layout.gap;
}
