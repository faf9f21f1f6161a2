// The editor's zoom: browsers lay out and paint in logical pixels, which
// the screen shows enlarged by zoom / 2, the zoom being counted in halves
// (2 = 100 %, 3 = 150 %, 4 = 200 %; always 1 or more). Divisions are
// integer divisions, so every window maps the same pixel the same way.
#ifndef ZOREL_MAPEDIT_ZOOM_H
#define ZOREL_MAPEDIT_ZOOM_H

struct Pixel_rect {
	int x;
	int y;
	int w;
	int h;
};

constexpr bool operator==(const Pixel_rect& a, const Pixel_rect& b) {
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Widget pixels to logical pixels: v x 2 / zoom.
constexpr int to_logical(int v, int zoom) {
	return v * 2 / zoom;
}
// Logical pixels to widget pixels: v x zoom / 2.
constexpr int to_widget(int v, int zoom) {
	return v * zoom / 2;
}

// A widget rectangle (a draw handler's clip) in logical pixels.
constexpr Pixel_rect to_logical(const Pixel_rect& r, int zoom) {
	return {to_logical(r.x, zoom), to_logical(r.y, zoom), to_logical(r.w, zoom),
	        to_logical(r.h, zoom)};
}
// A draw handler's clip in logical pixels rounded outwards, so that at odd
// zooms the last screen column and row are painted too.
constexpr Pixel_rect clip_to_logical(const Pixel_rect& r, int zoom) {
	const int x0 = to_logical(r.x, zoom), y0 = to_logical(r.y, zoom);
	const int x1 = ((r.x + r.w) * 2 + zoom - 1) / zoom;
	const int y1 = ((r.y + r.h) * 2 + zoom - 1) / zoom;
	return {x0, y0, x1 - x0, y1 - y0};
}
// A logical rectangle (a part of the image buffer, a picture's box) on the
// widget: each of x, y, w, h scaled on its own.
constexpr Pixel_rect to_widget(const Pixel_rect& r, int zoom) {
	return {to_widget(r.x, zoom), to_widget(r.y, zoom), to_widget(r.w, zoom), to_widget(r.h, zoom)};
}

#endif
