#include "mapedit/browserlayout.h"
#include "mapedit/zoom.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {
	struct Picture {
		int shape, frame, width, height;
	};

	Browser_layout flow_of(int spacing, int view_width, const std::vector<Picture>& pictures) {
		Browser_layout layout(spacing);
		Picture_flow   flow(layout, view_width);
		for (const Picture& p : pictures)
			flow.add(p.shape, p.frame, p.width, p.height);
		flow.finish();
		return layout;
	}

	// n square pictures of side `side`, numbered 0 .. n - 1.
	Browser_layout grid_of(int n, int side, int view_width) {
		std::vector<Picture> pictures;
		for (int i = 0; i < n; ++i)
			pictures.push_back({i, 0, side, side});
		return flow_of(4, view_width, pictures);
	}

	void expect_entry(const Shape_entry& e, int shape, int frame, int x, int y, int w, int h) {
		EXPECT_EQ(e.shape, shape);
		EXPECT_EQ(e.frame, frame);
		EXPECT_EQ(e.x, x);
		EXPECT_EQ(e.y, y);
		EXPECT_EQ(e.width, w);
		EXPECT_EQ(e.height, h);
	}

	void expect_row(const Browser_row& r, int height, int y, int index) {
		EXPECT_EQ(r.height, height);
		EXPECT_EQ(r.y, y);
		EXPECT_EQ(r.index, index);
	}
} // namespace

TEST(BrowserLayout, EmptyLayoutsKeepOneEmptyRow) {
	// Shape and NPC browsers: a row of 4, height 8; chunk and combo: 2 and 4.
	for (auto [spacing, row, total] : {std::tuple{4, 4, 8}, std::tuple{2, 2, 4}}) {
		Browser_layout layout = flow_of(spacing, 400, {});
		ASSERT_EQ(layout.rows().size(), 1u);
		expect_row(layout.rows()[0], row, 0, 0);
		EXPECT_EQ(layout.total_height(), total);
		EXPECT_EQ(layout.visible_entries(100).begin, layout.visible_entries(100).end);
		EXPECT_EQ(layout.entry_at(1, 1, 100), -1);
		EXPECT_EQ(layout.anchor(-1), 0);
		EXPECT_FALSE(layout.scroll_into_view(0, 400, 100));
		EXPECT_FALSE(layout.row_step(true));
		EXPECT_FALSE(layout.row_step(false));
	}
	// A frames layout of nothing has no row at all.
	Browser_layout frames(4);
	Frame_rows(frames).finish();
	EXPECT_TRUE(frames.rows().empty());
	EXPECT_EQ(frames.total_height(), 4);
	EXPECT_EQ(frames.entry_at(0, 0, 100), -1);
	EXPECT_EQ(frames.row_of_entry(0), -1);
}

TEST(BrowserLayout, PicturesFlowIntoRowsAndAWidePictureStandsAlone) {
	// View 100 wide: a picture of 150 still starts (and fills) a row.
	Browser_layout layout =
	        flow_of(4, 100, {{0, 0, 30, 10}, {1, 0, 150, 20}, {2, 0, 0, 0}, {3, 0, 30, 5}});
	ASSERT_EQ(layout.entries().size(), 3u); // The 0 x 0 picture has no entry.
	expect_entry(layout.entries()[0], 0, 0, 0, 4, 30, 10);
	expect_entry(layout.entries()[1], 1, 0, 0, 18, 150, 20);
	expect_entry(layout.entries()[2], 3, 0, 0, 42, 30, 5);
	ASSERT_EQ(layout.rows().size(), 3u);
	expect_row(layout.rows()[0], 14, 0, 0);
	expect_row(layout.rows()[1], 24, 14, 1);
	expect_row(layout.rows()[2], 9, 38, 2);
	EXPECT_EQ(layout.total_height(), 38 + 9 + 4);

	// A row takes pictures while they end inside the view, the tallest
	// setting its height.
	layout = flow_of(4, 100, {{0, 5, 40, 10}, {1, 5, 40, 30}, {2, 5, 16, 8}, {3, 5, 1, 1}});
	ASSERT_EQ(layout.rows().size(), 2u);
	expect_entry(layout.entries()[1], 1, 5, 44, 4, 40, 30);
	expect_row(layout.rows()[0], 34, 0, 0);
	expect_entry(layout.entries()[2], 2, 5, 0, 38, 16, 8); // 88 + 16 passes 100.
	expect_entry(layout.entries()[3], 3, 5, 20, 38, 1, 1);
	expect_row(layout.rows()[1], 12, 34, 2);
}

TEST(BrowserLayout, ChunkCellsAre130Apart) {
	std::vector<Picture> cells(3, Picture{0, 0, 128, 128});
	for (int i = 0; i < 3; ++i)
		cells[i].shape = i;
	Browser_layout layout = flow_of(2, 300, cells);
	expect_entry(layout.entries()[0], 0, 0, 0, 2, 128, 128);
	expect_entry(layout.entries()[1], 1, 0, 130, 2, 128, 128);
	expect_entry(layout.entries()[2], 2, 0, 0, 132, 128, 128);
	expect_row(layout.rows()[1], 130, 130, 2);
	EXPECT_EQ(layout.total_height(), 130 + 132);

	// A view narrower than a cell still holds one cell per row.
	layout = flow_of(2, 100, cells);
	ASSERT_EQ(layout.rows().size(), 3u);
	for (int i = 0; i < 3; ++i)
		expect_entry(layout.entries()[i], i, 0, 0, 130 * i + 2, 128, 128);
}

TEST(BrowserLayout, FramesRowsOnePerShapeWithGapsForMissingFrames) {
	Browser_layout layout(4);
	Frame_rows     rows(layout);
	rows.start_row(5);
	rows.add(0, 10, 8);
	rows.skip(); // Frame 1 is missing.
	rows.add(2, 6, 12);
	rows.start_row(6); // No frame: no row.
	rows.start_row(7);
	rows.add(0, 20, 3);
	rows.finish();

	ASSERT_EQ(layout.entries().size(), 3u);
	expect_entry(layout.entries()[0], 5, 0, 0, 4, 10, 8);
	expect_entry(layout.entries()[1], 5, 2, 18, 4, 6, 12);
	expect_entry(layout.entries()[2], 7, 0, 0, 20, 20, 3);
	ASSERT_EQ(layout.rows().size(), 2u);
	expect_row(layout.rows()[0], 16, 0, 0);
	expect_row(layout.rows()[1], 7, 16, 2);
	EXPECT_EQ(layout.total_height(), 16 + 7 + 4);
	EXPECT_EQ(layout.total_width(), 28);

	// The horizontal scrollbar spans the widest row, or the view when wider.
	Scroll_range h = layout.horizontal_range(20, 4, 1600);
	EXPECT_EQ(h.upper, 28);
	EXPECT_EQ(h.page_size, 20);
	EXPECT_EQ(h.step_increment, 8);
	EXPECT_EQ(layout.horizontal_range(100, 2, 1600).upper, 100);
	Browser_layout empty(4);
	Frame_rows(empty).finish();
	EXPECT_EQ(empty.horizontal_range(50, 2, 1600).upper, 1600);
}

TEST(BrowserLayout, HitWithinTwoPixelsOfABox) {
	// Two 20 x 20 pictures at x 0 and 24, y 4; a third in the next row.
	Browser_layout layout = flow_of(4, 50, {{10, 0, 20, 20}, {11, 0, 20, 20}, {12, 0, 20, 20}});
	struct Case {
		int x, y, hit;
	};
	const Case cases[] = {
	        {10, 10, 0}, {0, 4, 0},    {19, 23, 0}, // Inside.
	        {-2, 10, 0}, {-3, 10, -1},              // Left edge.
	        {10, 2, 0},  {10, 1, -1},               // Top edge.
	        {21, 10, 0}, {22, 10, 1},               // Right of 0 is left of 1.
	        {10, 25, 0}, {10, 26, 2},               // Bottom of 0, top of 2.
	        {10, 49, 2}, {10, 50, -1},              // Bottom of the last row.
	        {45, 10, 1}, {46, 10, -1},              // Right of 1.
	        {10, 30, 2}, {-3, -3, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
		EXPECT_EQ(layout.entry_at(c.x, c.y, 100), c.hit);
	}
	// The view's point moves with the scroll position.
	layout.scroll_to(24);
	EXPECT_EQ(layout.entry_at(10, 6, 100), 2);
	EXPECT_EQ(layout.entry_at(10, -14, 100), -1); // Rows above the view are not tested.
	layout.scroll_to(0);
	layout.set_hscroll(24);
	EXPECT_EQ(layout.entry_at(10, 10, 100), 1);
}

TEST(BrowserLayout, ScrollKeepsTheInvariantAndStaysInsideTheRows) {
	Browser_layout layout = flow_of(4, 100, {{0, 0, 30, 10}, {1, 0, 150, 20}, {2, 0, 30, 5}});
	const auto&    rows   = layout.rows();
	const int      bottom = rows.back().y + rows.back().height;
	for (int y = -3; y <= bottom + 3; ++y) {
		layout.scroll_to(y);
		const Browser_row& top = rows[layout.first_row()];
		EXPECT_EQ(layout.scroll_offset(), std::clamp(y, 0, bottom));
		EXPECT_EQ(layout.scroll_offset(), top.y + layout.first_row_offset());
		EXPECT_GE(layout.first_row_offset(), 0);
		if (y < bottom) {
			EXPECT_LT(layout.first_row_offset(), top.height) << y;
		}
	}
	layout.scroll_to(20);
	EXPECT_EQ(layout.first_row(), 1);
	EXPECT_EQ(layout.first_row_offset(), 6);
}

TEST(BrowserLayout, ScrollIntoViewFindsTheRowByBisection) {
	// 1024 shapes of 16 x 16 in a view 200 wide: 10 to a row, rows 20 apart.
	Browser_layout layout = grid_of(1024, 16, 200);
	ASSERT_EQ(layout.rows().size(), 103u);
	EXPECT_EQ(layout.row_of_entry(555), 55);
	EXPECT_EQ(layout.row_of_entry(1023), 102);
	EXPECT_EQ(layout.row_of_entry(1024), -1);
	EXPECT_EQ(layout.scroll_into_view(555, 200, 100), 1100);
	layout.scroll_to(1100);
	EXPECT_FALSE(layout.scroll_into_view(555, 200, 100));
	// Centre at y 1212: the first row below a 100-pixel view from 1100...
	EXPECT_EQ(layout.scroll_into_view(600, 200, 100), 1200);
	// ...and at y 1192, just inside it.
	EXPECT_FALSE(layout.scroll_into_view(599, 200, 100));
	EXPECT_EQ(layout.scroll_into_view(0, 200, 100), 0);
	// Horizontally too (frames layout scrolled right).
	layout.set_hscroll(60);
	EXPECT_EQ(layout.scroll_into_view(552, 200, 100), 1100);
	EXPECT_FALSE(layout.scroll_into_view(553, 200, 100));
	EXPECT_FALSE(layout.scroll_into_view(-1, 200, 100));

	// What a render paints: rows whose top is above the view's bottom.
	layout.scroll_to(1110);
	Entry_range shown = layout.visible_entries(100);
	EXPECT_EQ(shown.begin, 550);
	EXPECT_EQ(shown.end, 610);
	layout.scroll_to(1000000000);
	shown = layout.visible_entries(100);
	EXPECT_EQ(shown.begin, 1020);
	EXPECT_EQ(shown.end, 1024);
}

TEST(BrowserLayout, WheelButtonsStepByRows) {
	Browser_layout layout = grid_of(50, 16, 200); // Rows at 0, 20, 40, 60, 80.
	EXPECT_FALSE(layout.row_step(false));
	EXPECT_EQ(layout.row_step(true), 20);
	layout.scroll_to(26);
	EXPECT_EQ(layout.row_step(false), 20); // Back to the top of the row shown.
	EXPECT_EQ(layout.row_step(true), 40);
	layout.scroll_to(40);
	EXPECT_EQ(layout.row_step(false), 20);
	layout.scroll_to(80);
	EXPECT_FALSE(layout.row_step(true));
}

TEST(BrowserLayout, AnchorAndEntryOfAShape) {
	Browser_layout layout = flow_of(4, 40, {{0, 0, 16, 16}, {2, 0, 16, 16}, {4, 0, 16, 16}});
	EXPECT_EQ(layout.find_entry(3, true), 1);
	EXPECT_EQ(layout.find_entry(4, true), 2);
	EXPECT_EQ(layout.find_entry(99, true), 2);
	EXPECT_EQ(layout.find_entry(-1, true), 0);
	EXPECT_EQ(layout.find_entry(3, false), -1);
	EXPECT_EQ(layout.anchor(2), 2);
	layout.scroll_to(20);
	EXPECT_EQ(layout.anchor(-1), 2);
	// The number an entry shows; none outside the entries.
	EXPECT_EQ(layout.id_at(1), 2);
	EXPECT_EQ(layout.id_at(-1), -1);
	EXPECT_EQ(layout.id_at(3), -1);

	// A group keeps its own order: the first entry of the shape.
	Browser_layout group = flow_of(4, 400, {{9, 0, 8, 8}, {3, 0, 8, 8}, {9, 1, 8, 8}});
	EXPECT_EQ(group.find_entry(9, false), 0);
	EXPECT_EQ(group.find_entry(3, false), 1);
	EXPECT_EQ(Browser_layout(4).find_entry(3, true), -1);
}

TEST(BrowserLayout, SelectedFrameScrollsIntoViewHorizontally) {
	Browser_layout layout(4);
	struct Case {
		int hscroll, x0, width, result;
	};
	const Case cases[] = {
	        {0, 50, 20, 0},   {0, 90, 20, 14}, // Right end at 114 in a view of 100.
	        {40, 30, 20, 26}, {40, 4, 20, 0},  {40, 5, 20, 1}, {40, 40, 96, 40}, {40, 40, 97, 41},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.hscroll << ", " << c.x0);
		layout.set_hscroll(c.hscroll);
		EXPECT_EQ(layout.hscroll_for_frame(c.x0, c.width, 100), c.result);
	}
}

TEST(BrowserLayout, VerticalScrollbarSpansTheLayout) {
	Browser_layout layout = grid_of(50, 16, 200);
	Scroll_range   v      = layout.vertical_range(150, 3);
	EXPECT_EQ(v.value, 0);
	EXPECT_EQ(v.lower, 0);
	EXPECT_EQ(v.upper, 104);
	EXPECT_EQ(v.step_increment, 10);
	EXPECT_EQ(v.page_increment, 150);
	EXPECT_EQ(v.page_size, 150);
	EXPECT_EQ(layout.vertical_range(150, 2).step_increment, 16);
}

TEST(Zoom, LogicalAndWidgetPixelsUseIntegerDivision) {
	EXPECT_EQ(to_widget(Pixel_rect{1, 1, 3, 3}, 2), (Pixel_rect{1, 1, 3, 3}));
	EXPECT_EQ(to_widget(Pixel_rect{1, 1, 3, 3}, 3), (Pixel_rect{1, 1, 4, 4}));
	EXPECT_EQ(to_widget(Pixel_rect{1, 1, 3, 3}, 4), (Pixel_rect{2, 2, 6, 6}));
	EXPECT_EQ(to_logical(Pixel_rect{0, 7, 401, 301}, 3), (Pixel_rect{0, 4, 267, 200}));
	EXPECT_EQ(to_logical(1920, 4), 960);
	EXPECT_EQ(to_widget(-5, 3), -7); // An outline left of the view.
}
