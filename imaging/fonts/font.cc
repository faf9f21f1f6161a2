/*
 * Turns byte strings into rows of glyph frames: it measures them, paints them and breaks text into
 * the lines of a box. Loading fills the glyph set and then the ascent and descent, from which
 * baselines and line heights are derived. A box is painted in two phases: Layout collects the
 * lines as strings with the marks resolved, then layout_box paints them with the single-line
 * routines. find_box_offset walks the text with its own copy of the wrapping rules, so a change to
 * one walk must be carried over to the other. Painting goes to the shared current buffer while the
 * box routines clip the buffer passed to them, so both have to be the same buffer for the clip to
 * bear on the text.
 */
#include "imaging/fonts/font.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "files/U7obj.h"
#include "files/databuf.h"
#include "imaging/ibuf8.h"
#include "shapes/vgafile.h"

namespace {

	Image_buffer8* current_buffer = nullptr;

	// The classic C locale's toupper: the editor itself runs in the user's.
	unsigned char c_toupper(unsigned char c) {
		return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
	}

	bool is_blank(unsigned char c) {
		return c == ' ' || c == '\t';
	}

	// "^" ends a word as well as starting one, so "ab^cd" is two words with no space between them
	// and may wrap there. "*" and a carriage return count as word bytes once a word has begun.
	bool is_word_byte(unsigned char c) {
		return c != 0 && !is_blank(c) && c != '\n' && c != '^';
	}

	bool ends_paragraph(unsigned char c) {
		return c == '!' || c == ',' || c == '.' || c == '?' || c == '"';
	}

	// The flags are put back because std::hex would stick to the stream. The cast through signed
	// char sign-extends the byte whatever the signedness of plain char, so 0xE9 is printed as
	// 0xffffffe9.
	void report_missing_glyph(char c) {
		const auto flags = std::cerr.flags();
		std::cerr << " unable to find rle frame for character '" << c << "' 0x" << std::hex
		          << static_cast<int>(static_cast<signed char>(c)) << " in font" << std::endl;
		std::cerr.flags(flags);
	}

	// Narrows (cx, cy, cw, ch) to the buffer, offsets considered, and makes
	// it the clip rectangle.
	void apply_clip(Image_buffer8* buf, int cx, int cy, int cw, int ch) {
		// Adding the offsets gives coordinates counted from the buffer's top left corner, where
		// the limits are 0 and the width or height; they are taken off again for set_clip. With
		// offset 0 and width 320, x -10 and width 50 become 0 and 40, and x 300 and width 50
		// become 300 and 20.
		const int ox = buf->get_offset_x(), oy = buf->get_offset_y();
		int       ax = cx + ox, ay = cy + oy;
		if (ax < 0) {
			// ax is negative here, so this shortens the width by the part cut off; it has to come
			// before ax is set to 0.
			cw += ax;
			ax = 0;
		}
		if (ax + cw > buf->get_width()) {
			cw = buf->get_width() - ax;
		}
		if (ay < 0) {
			ch += ay;
			ay = 0;
		}
		if (ay + ch > buf->get_height()) {
			ch = buf->get_height() - ay;
		}
		buf->set_clip(ax - ox, ay - oy, cw, ch);
	}

	// Applies a clip rectangle when it ends, also when an exception passes.
	class Clip_guard {
	public:
		// Stores the rectangle without touching the clip in force. A null buffer makes the guard
		// do nothing.
		Clip_guard(Image_buffer8* b, int x, int y, int w, int h)
		    : buf(b), cx(x), cy(y), cw(w), ch(h) {}
		~Clip_guard() {
			if (buf) {
				apply_clip(buf, cx, cy, cw, ch);
			}
		}
		Clip_guard(const Clip_guard&)            = delete;
		Clip_guard& operator=(const Clip_guard&) = delete;

	private:
		Image_buffer8* buf;
		int            cx, cy, cw, ch;
	};

	const unsigned char* bytes_of(const char* text) {
		return reinterpret_cast<const unsigned char*>(text);
	}

} // namespace

// The bare pointer serves the later paint calls of all fonts, so a buffer must be replaced here,
// or set to null, before it is destroyed.
void set_font_image_buffer(Image_buffer8* buf) {
	current_buffer = buf;
}

Image_buffer8* get_font_image_buffer() {
	return current_buffer;
}

Font::Font() = default;

// The result of load() is dropped; has_glyphs() tells how it went.
Font::Font(const File_locator& file, int index, int hlead, int vlead) {
	load(file, index, hlead, vlead);
}

Font::Font(const File_locator& lower, const File_locator& upper, int index, int hlead, int vlead) {
	load(lower, upper, index, hlead, vlead);
}

// Defined here, where Shape_file is a complete type, as the unique_ptr needs to delete it.
Font::~Font() = default;

int Font::load(const File_locator& file, int index, int hlead, int vlead) {
	// The old glyphs go before the file is opened, so an exception from there leaves a font
	// without glyphs and not one with the former set.
	glyphs.reset();
	IZorelDataSource source(file, index);
	return load(&source, hlead, vlead);
}

int Font::load(const File_locator& lower, const File_locator& upper, int index, int hlead,
               int vlead) {
	glyphs.reset();
	IZorelDataSource source(lower, upper, index);
	return load(&source, hlead, vlead);
}

int Font::load(IDataSource* source, int hlead, int vlead) {
	if (!source || !source->good()) {
		glyphs.reset();
		horizontal_lead = 0;
		vertical_lead   = 0;
		return -1;
	}
	source->seek(0);
	std::string magic;
	// A source shorter than the magic leaves the string empty and is treated as having no header.
	if (source->get_size() >= 4) {
		source->read_string(magic, 4);
	}
	// Without a header the four bytes just read belong to the shape. With one, the skip counts
	// from here, so the shape begins at offset 8.
	source->seek(0);
	if (magic == "font") {
		source->skip(8); // The rest of the header says nothing we use.
	}
	glyphs          = std::make_unique<Shape_file>(source);
	horizontal_lead = hlead;
	vertical_lead   = vlead;
	compute_extents();
	return 0;
}

void Font::compute_extents() {
	if (!glyphs || glyphs->get_num_frames() <= 0) {
		return;
	}
	// The first usable frame replaces the old values instead of being compared with them;
	// otherwise a font loaded over a taller one would keep the taller extents.
	bool first = true;
	for (int i = 0; i < glyphs->get_num_frames(); i++) {
		const Shape_frame* f = glyphs->get_frame(i);
		// glyph() refuses these frames too, so the extents cover just what can be painted.
		if (!f || !f->is_rle()) {
			continue;
		}
		ascent  = first ? f->get_yabove() : std::max(ascent, f->get_yabove());
		descent = first ? f->get_ybelow() : std::max(descent, f->get_ybelow());
		first   = false;
	}
}

const Shape_frame* Font::glyph(unsigned char c) const {
	if (!glyphs) {
		return nullptr;
	}
	const Shape_frame* f = glyphs->get_frame(c);
	return f && f->is_rle() ? f : nullptr;
}

// The 1 is the hot spot's own column: xleft 2, xright 5 and a lead of 1 give 9. A byte without a
// glyph gets no lead either.
int Font::advance(unsigned char c) const {
	const Shape_frame* f = glyph(c);
	return f ? f->get_xleft() + f->get_xright() + 1 + horizontal_lead : 0;
}

int Font::space_advance() const {
	return glyph(' ') ? advance(' ') : 0;
}

int Font::text_width(const char* text) const {
	return text ? text_width(text, static_cast<int>(std::strlen(text))) : 0;
}

// The lead after the last glyph is included: three glyphs 6 wide with a lead of 1 measure 21. The
// wrap tests therefore subtract one lead.
int Font::text_width(const char* text, int len) const {
	if (!glyphs || !text) {
		return 0;
	}
	int width = 0;
	for (int i = 0; i < len; i++) {
		width += advance(bytes_of(text)[i]);
	}
	return width;
}

void Font::box_size(const char* text, int& width, int& height, int v) const {
	width  = 0;
	height = 0;
	if (!glyphs || !text) {
		return;
	}
	// Starting at 1 gives an empty text the height of one line. Marks are measured like other
	// bytes and nothing is wrapped.
	int lines = 1, line = 0;
	for (const unsigned char* p = bytes_of(text); *p; ++p) {
		if (*p == '\n') {
			lines++;
			line = 0;
		}
		line += advance(*p);
		width = std::max(width, line);
	}
	height = lines * line_height(v);
}

// frame must not be null; the callers skip bytes for which glyph() finds none.
void Font::paint_glyph(const Shape_frame* frame, int x, int y, const std::uint8_t* trans) const {
	if (!current_buffer) {
		return;
	}
	if (trans) {
		frame->paint_rle_remapped(current_buffer, x, y, trans);
	} else {
		frame->paint_rle(current_buffer, x, y);
	}
}

int Font::paint_text(const char* text, int x, int y, const std::uint8_t* trans) {
	return text ? paint_text(text, static_cast<int>(std::strlen(text)), x, y, trans) : 0;
}

int Font::paint_text(const char* text, int len, int x, int y, const std::uint8_t* trans) {
	if (!glyphs || !text) {
		return 0;
	}
	// The pen moves even when no buffer is set, so the result equals text_width() of the same
	// bytes.
	int pen = x;
	for (int i = 0; i < len; i++) {
		const Shape_frame* f = glyph(bytes_of(text)[i]);
		if (!f) {
			report_missing_glyph(text[i]);
			continue;
		}
		paint_glyph(f, pen, y + ascent, trans);
		pen += advance(bytes_of(text)[i]);
	}
	return pen - x;
}

// x is the middle of the text: a width of 15 centred on 100 starts at 93.
int Font::center_text(int x, int y, const char* text, const std::uint8_t* trans) {
	return paint_text(text, x - text_width(text) / 2, y, trans);
}

int Font::paint_fixed(const char* text, int x, int y, int cell, const std::uint8_t* trans) {
	return text ? paint_fixed(text, static_cast<int>(std::strlen(text)), x, y, cell, trans) : 0;
}

int Font::paint_fixed(const char* text, int len, int x, int y, int cell,
                      const std::uint8_t* trans) {
	if (!glyphs || !text) {
		return 0;
	}
	// A cell of 0 or less still moves the pen by the cell.
	int pen = x;
	for (int i = 0; i < len; i++) {
		const Shape_frame* f = glyph(bytes_of(text)[i]);
		if (!f) {
			report_missing_glyph(text[i]);
			continue;
		}
		// The division truncates towards zero: in a cell of 8 a frame 5 wide is painted at pen +
		// 1, one 11 wide at pen - 1.
		paint_glyph(f, pen + (cell - f->get_width()) / 2, y + ascent, trans);
		pen += cell;
	}
	return pen - x;
}

// One pass of the box layout; the proportional and fixed-cell boxes differ
// in how bytes are measured, in carriage returns, the cursor and centring.
struct Font::Layout {
	const Font&          font;
	const unsigned char* text;
	bool                 fixed;
	int                  cell;
	int                  x, w;
	int                  lh, max_lines;
	Text_cursor*         cursor;

	// The finished text of each line, marks removed and blanks turned into spaces. lines[i] is the
	// line being filled and exists for every value i takes, as new_line() grows the vector along
	// with i.
	std::vector<std::string> lines;
	int                      px, py, i = 0;
	// The read position. Members are initialised in the order of their declaration, so text must
	// stay declared before p, which is set from it.
	const unsigned char*     p;

	Layout(const Font& f, const char* t, bool fixed_cells, int cell_w, int box_x, int box_y,
	       int box_w, int line_h, int lines_max, Text_cursor* cur)
	    : font(f), text(bytes_of(t)), fixed(fixed_cells), cell(cell_w), x(box_x), w(box_w),
	      lh(line_h), max_lines(lines_max), cursor(cur), lines(1), px(box_x), py(box_y), p(text) {}
	// The latest paragraph break point: its line, the length of that line up to it and the place
	// in the text just after it. Later ones overwrite it, so layout_box gets the last that found
	// room.
	bool                 have_break = false;
	int                  break_line = 0;
	std::size_t          break_len  = 0;
	const unsigned char* break_pos  = nullptr;

	int offset(const unsigned char* at) const { return static_cast<int>(at - text); }

	// Uses the current line, so after a wrap it must be called once new_line() has moved py and i.
	// The callers check that there is a cursor.
	void set_cursor(int cx) {
		cursor->x    = cx;
		cursor->y    = py;
		cursor->line = i;
	}

	int width_of(const unsigned char* from, const unsigned char* to) const {
		if (fixed) {
			return cell * static_cast<int>(to - from);
		}
		int width = 0;
		for (; from < to; ++from) {
			width += font.advance(*from);
		}
		return width;
	}

	void new_line() {
		i++;
		py += lh;
		px = x;
		lines.resize(static_cast<std::size_t>(i) + 1);
	}

	// Lays the text out; p is where it stopped.
	void run() {
		while (*p) {
			// Fixed cells have no such step: there a carriage return is a word byte and is
			// measured as a cell.
			if (!fixed && skip_carriage_returns()) {
				break;
			}
			if (is_blank(*p)) {
				blank_run();
				if (*p == 0 || *p == '\n') {
					continue; // No word follows the blanks.
				}
			} else if (*p == '\n') {
				// The newline is consumed before the box can end, so the next box starts after it
				// and not with an empty line.
				p++;
				new_line();
				if (i < max_lines) {
					continue;
				}
				break;
			}
			if (!word()) {
				break;
			}
		}
	}

	// Steps over carriage returns; true at the end of the text.
	bool skip_carriage_returns() {
		const unsigned char* q = p;
		while (*q == '\r') {
			q++;
		}
		// Both ends count, so even without carriage returns this places a cursor standing at p. If
		// the word there then wraps, word() places it again on the new line.
		if (cursor && cursor->offset >= offset(p) && cursor->offset <= offset(q)) {
			set_cursor(px);
		}
		p = q;
		return *p == 0;
	}

	void blank_run() {
		const unsigned char* start = p;
		int                  sum   = 0;
		while (is_blank(*p)) {
			sum += fixed ? cell : font.advance(*p);
			p++;
		}
		const int count = static_cast<int>(p - start);
		const int space = fixed ? cell : font.space_advance();
		int       n, width;
		if (fixed || space <= 0) {
			// One space per blank; without a space glyph the blanks keep
			// their own width.
			n     = count;
			width = sum;
		} else {
			// The run becomes whole spaces, so that painting the stored line moves as far as px
			// does here. With a space of 4, blanks adding up to 10 give 2 spaces and a width of 8;
			// blanks without any width still give one space.
			n     = sum < 1 ? 1 : sum / space;
			width = n * space;
		}
		// No wrap test is made for blanks: they stay on their line even beyond the right edge, and
		// it is the next word that moves down.
		lines[i].append(static_cast<std::size_t>(n), ' ');
		// A cursor at the first blank was placed before the run, and one at its end is left to
		// what follows. Between them each byte counts as one space: with a space of 4, the third
		// blank is at px + 8.
		if (cursor && !fixed && cursor->offset > offset(start) && cursor->offset < offset(p)) {
			set_cursor(px + (cursor->offset - offset(start)) * space);
		}
		px += width;
	}

	// One word at p; false when the layout ends.
	bool word() {
		// This happens when the box is lower than one line and max_lines is 0; p then stays at the
		// word.
		if (i >= max_lines) {
			return false;
		}
		if (*p == '*') {
			// Passed before the box may end, so that the next box begins with the text behind the
			// mark.
			p++;
			if (i > 0) {
				return false; // A page break.
			}
		}
		const bool           capital = *p == '^';
		const unsigned char* first   = capital ? p + 1 : p;
		if (capital && !is_word_byte(*first)) {
			p = first; // A mark before no word is dropped.
			return true;
		}
		// The word can be empty, as when a blank follows "*". No text is added then, and the next
		// turn of run() takes that byte.
		const unsigned char* end = first;
		while (is_word_byte(*end)) {
			end++;
		}
		int width = width_of(first, end);
		if (capital && !fixed && first < end) {
			// Swaps the width of the first byte for that of its capital: with i 3, t 4 and I 5
			// wide, "^it" measures 9 and not 7.
			width += font.advance(c_toupper(*first)) - font.advance(*first);
		}
		// The lead after the last glyph needs no room: with x 0, w 100, px 80 and a lead of 1, a
		// width of 21 still fits and 22 wraps. The test is made once, so a word wider than the box
		// goes to a new line and runs over its edge.
		const bool moved = px + width - font.horizontal_lead > x + w;
		if (moved) {
			new_line();
			if (i >= max_lines) {
				return false; // p stays at the word (at its "^").
			}
		}
		const unsigned char* from = moved ? p : first;
		// Comes after the wrap, so that px, py and i are those of the line that receives the word.
		if (cursor && !fixed && cursor->offset < offset(end) && cursor->offset >= offset(from)) {
			set_cursor(px + width_of(from, text + cursor->offset));
		}
		if (capital && first < end) {
			lines[i] += static_cast<char>(c_toupper(*first));
			lines[i].append(reinterpret_cast<const char*>(first + 1), end - first - 1);
		} else {
			lines[i].append(reinterpret_cast<const char*>(first), end - first);
		}
		px += width;
		p = end;
		if (end > first && ends_paragraph(end[-1])) {
			have_break = true;
			break_line = i;
			// Taken after the word was appended, so a line cut here keeps its closing mark.
			break_len  = lines[i].size();
			break_pos  = end;
		}
		return true;
	}
};

int Font::layout_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h, int v,
                     bool fixed, int cell, bool paragraph_break, bool center, Text_cursor* cursor,
                     const std::uint8_t* trans) {
	if (!text) {
		return 0;
	}
	// The clip the guard applies when the call ends: the old one, or for the
	// fixed box the whole buffer.
	int gx = 0, gy = 0, gw = 0, gh = 0;
	if (box_buffer) {
		box_buffer->get_clip(gx, gy, gw, gh);
		if (fixed) {
			apply_clip(box_buffer, x, y, w, h);
			// apply_clip adds the offsets back, so this corner becomes 0, 0 and the rectangle
			// covers the buffer.
			gx = -box_buffer->get_offset_x();
			gy = -box_buffer->get_offset_y();
			gw = box_buffer->get_width();
			gh = box_buffer->get_height();
		} else {
			// The box is intersected with the clip already in force: a box from 50 to 150 under a
			// clip from 0 to 120 leaves 50 to 120.
			const int left = std::max(x, gx), top = std::max(y, gy);
			const int right = std::min(x + w, gx + gw), bottom = std::min(y + h, gy + gh);
			apply_clip(box_buffer, left, top, right - left, bottom - top);
		}
	}
	Clip_guard guard(box_buffer, gx, gy, gw, gh);

	// v and the vertical lead may be negative; the minimum of 1 keeps the division below valid.
	// Only whole lines count: h 50 with lines of 12 gives 4.
	const int lh        = std::max(line_height(v), 1);
	const int max_lines = std::max(h / lh, 0);
	if (cursor) {
		cursor->x = -1;
	}
	Layout lay(*this, text, fixed, cell, x, y, w, lh, max_lines, fixed ? nullptr : cursor);
	lay.run();

	int  last = lay.i;
	bool cut  = false;
	// When text is left over, the box ends at the last paragraph break, and what was laid out
	// after it is left to the next box. The blanks and newlines behind the break are passed; if
	// nothing else remains, p reaches the end and the text counts as fitted.
	if (paragraph_break && *lay.p && lay.have_break) {
		lay.p = lay.break_pos;
		while (is_blank(*lay.p) || *lay.p == '\n') {
			lay.p++;
		}
		last = lay.break_line;
		cut  = !center || fixed;
	} else if (lay.cursor && lay.cursor->offset == lay.offset(lay.p) && lay.i < max_lines) {
		// run() stops at the terminating NUL without looking for the cursor there, so one behind
		// the last byte is placed here, at the final pen.
		lay.set_cursor(lay.px);
	}
	if (lay.cursor) {
		// i is an index while lines are left, but already the count once it reaches the limit:
		// with 4 lines allowed, i 2 gives 3 and i 4 gives 4.
		lay.cursor->line_count = lay.i < max_lines ? lay.i + 1 : lay.i;
	}
	last = std::min(last, static_cast<int>(lay.lines.size()) - 1);
	for (int k = 0; k <= last; k++) {
		const std::string& line = lay.lines[k];
		const int          top  = y + k * lh;
		const int len = static_cast<int>(cut && k == lay.break_line ? lay.break_len : line.size());
		if (fixed) {
			paint_fixed(line.data(), len, x, top, cell, trans);
		} else if (center) {
			const int width = text_width(line.data(), static_cast<int>(line.size()));
			paint_text(line.data(), static_cast<int>(line.size()), x + w / 2 - width / 2, top,
			           trans);
		} else {
			paint_text(line.data(), len, x, top, trans);
		}
	}
	// The result is 0 when not even the first word found room, so a caller that loops on the
	// offset must treat 0 as no progress.
	return *lay.p == 0 ? (last + 1) * lh : -lay.offset(lay.p);
}

int Font::paint_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h, int v,
                    bool paragraph_break, bool center, Text_cursor* cursor,
                    const std::uint8_t* trans) {
	return layout_box(box_buffer, text, x, y, w, h, v, false, 0, paragraph_break, center, cursor,
	                  trans);
}

int Font::paint_fixed_box(Image_buffer8* box_buffer, const char* text, int x, int y, int w, int h,
                          int cell, int v, bool paragraph_break, const std::uint8_t* trans) {
	return layout_box(box_buffer, text, x, y, w, h, v, true, cell, paragraph_break, false, nullptr,
	                  trans);
}

int Font::find_box_offset(const char* text, int x, int y, int w, int h, int cx, int cy,
                          int v) const {
	if (!text) {
		return 0;
	}
	const unsigned char* start     = bytes_of(text);
	const int            lh        = std::max(line_height(v), 1);
	const int            max_lines = std::max(h / lh, 0);
	const int            right     = x + w;
	const int            space     = space_advance();
	int                  px = x, py = y, i = 0;
	const unsigned char* p       = start;
	// The lower edge is excluded, so a point between two lines belongs to one of them.
	auto                 on_line = [&] { return py <= cy && cy < py + lh; };
	auto                 at      = [&](const unsigned char* q) { return int(q - start); };
	// The empty stretch from the pen to the right edge of the box, where a point hits no glyph.
	auto                 in_rest = [&] { return on_line() && px <= cx && cx < right; };
	while (*p) {
		while (*p == '\r') {
			p++;
		}
		if (!*p) {
			break;
		}
		if (is_blank(*p)) {
			if (on_line() && px <= cx && cx < px + space) {
				return at(p);
			}
			px += space;
			p++;
			continue;
		}
		if (*p == '\n') {
			// A point right of the line's text gives the newline's own offset.
			if (in_rest()) {
				return at(p);
			}
			p++;
			i++;
			py += lh;
			px = x;
			if (i >= max_lines) {
				break;
			}
			continue;
		}
		if (i >= max_lines) {
			break;
		}
		if (*p == '*') {
			p++;
			if (i > 0) {
				break;
			}
		}
		const bool           capital = *p == '^';
		const unsigned char* first   = capital ? p + 1 : p;
		if (capital && !is_word_byte(*first)) {
			p = first;
			continue;
		}
		const unsigned char* end = first;
		while (is_word_byte(*end)) {
			end++;
		}
		// The widths the layout uses: the first byte of a capitalised word
		// measured as its capital.
		auto width_at = [&](const unsigned char* q) {
			return capital && q == first ? advance(c_toupper(*q)) : advance(*q);
		};
		int width = 0;
		for (const unsigned char* q = first; q < end; ++q) {
			width += width_at(q);
		}
		if (px + width - horizontal_lead > right) {
			// A point right of the last word before a wrap gives the byte ahead of the wrapped
			// word: 3 in "abc def" when "def" moves down, or the "^" of a marked word.
			if (in_rest()) {
				return at(first) - 1;
			}
			i++;
			py += lh;
			px = x;
			if (i >= max_lines) {
				break;
			}
		}
		if (on_line() && px <= cx && cx < px + width) {
			int e = px;
			// e is the left edge of the glyph of q. Its span includes the lead, so the gap after a
			// glyph belongs to it.
			for (const unsigned char* q = first; q < end; ++q) {
				if (!glyph(capital && q == first ? c_toupper(*q) : *q)) {
					continue;
				}
				const int a = width_at(q);
				if (e <= cx && cx < e + a) {
					return at(q);
				}
				e += a;
			}
		}
		px += width;
		p = end;
	}
	// A point right of the final word gives the offset where the walk stopped, which is the text's
	// end when all of it fitted.
	return in_rest() ? at(p) : -at(p);
}

// Bytes are taken as they are, without marks or wrapping. With advances of 6, 4 and 5, cx 9 gives
// 1, cx 10 gives 2 and cx 15 gives -1.
int Font::find_x_offset(const char* text, int len, int cx) const {
	if (!glyphs || !text) {
		return -1;
	}
	int e = 0;
	for (int i = 0; i < len; i++) {
		const unsigned char c = bytes_of(text)[i];
		if (!glyph(c)) {
			continue;
		}
		const int a = advance(c);
		if (e <= cx && cx < e + a) {
			return i;
		}
		e += a;
	}
	return -1;
}
