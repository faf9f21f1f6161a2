#include "imaging/fonts/fontgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/exceptions.h"
#include "platform/fontsvc.h"
#include "shapes/vgafile.h"

namespace {

	// Larger glyph boxes than a frame can hold are drawn as missing glyphs.
	constexpr int         max_glyph_side   = 32767;
	constexpr std::size_t max_glyph_pixels = std::size_t(1) << 24;

	struct Library_deleter {
		void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
	};
	struct Face_deleter {
		void operator()(FT_Face face) const { FT_Done_Face(face); }
	};
	using Library = std::unique_ptr<FT_LibraryRec_, Library_deleter>;
	using Face    = std::unique_ptr<FT_FaceRec_, Face_deleter>;

	Library start_freetype() {
		FT_Library lib = nullptr;
		return Library(FT_Init_FreeType(&lib) == 0 ? lib : nullptr);
	}

	Face open_face(FT_Library lib, const char* file, int index) {
		FT_Face face = nullptr;
		return Face(FT_New_Face(lib, file, index, &face) == 0 ? face : nullptr);
	}

	bool ascii_iequal(const std::string& a, const std::string& b) {
		auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
		return a.size() == b.size() &&
		       std::equal(a.begin(), a.end(), b.begin(),
		                  [&](unsigned char x, unsigned char y) { return lower(x) == lower(y); });
	}

	// The options shared by the codes of one shape.
	struct Glyph_style {
		std::uint8_t fg, bg;
		int          shadow;
		int          m; // 1 with an outline, else 0.
	};

	bool pixel_set(const FT_Bitmap& bm, int x, int y) {
		// A negative pitch stores the rows bottom up.
		const std::ptrdiff_t pitch = bm.pitch;
		const unsigned char* row =
		        bm.buffer + (pitch >= 0 ? y * pitch : (std::ptrdiff_t(bm.rows) - 1 - y) * -pitch);
		return bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
		                                           : row[x] >= 128;
	}

	// No pixel to draw: FreeType renders a blank character as an empty
	// bitmap or as a bitmap with nothing set.
	bool is_blank(const FT_Bitmap& bm) {
		if (!bm.buffer || bm.width == 0 || bm.rows == 0) {
			return true;
		}
		for (unsigned y = 0; y < bm.rows; y++) {
			for (unsigned x = 0; x < bm.width; x++) {
				if (pixel_set(bm, int(x), int(y))) {
					return false;
				}
			}
		}
		return true;
	}

	// A frame of box_w x box_h (the outline's margin added here) filled with
	// bg, the bitmap's set pixels in fg; null when the box is too large.
	std::unique_ptr<Shape_frame> glyph_frame(const FT_Bitmap* bitmap, int box_w, int box_h,
	                                         int xoff, int yoff, const Glyph_style& st) {
		const int w = box_w + 2 * st.m;
		const int h = box_h + 2 * st.m;
		if (w > max_glyph_side || h > max_glyph_side ||
		    std::size_t(w) * std::size_t(h) > max_glyph_pixels) {
			return nullptr;
		}
		std::vector<std::uint8_t> block(std::size_t(w) * h, st.bg);
		if (bitmap && bitmap->buffer && bitmap->rows > 0 && bitmap->width > 0) {
			const int bw = std::min<int>(bitmap->width, box_w);
			const int bh = std::min<int>(bitmap->rows, box_h);
			for (int y = 0; y < bh; y++) {
				for (int x = 0; x < bw; x++) {
					if (pixel_set(*bitmap, x, y)) {
						block[std::size_t(y + st.m) * w + x + st.m] = st.fg;
					}
				}
			}
		}
		if (st.shadow >= 0) {
			draw_glyph_shadow(block.data(), w, h, st.fg, static_cast<std::uint8_t>(st.shadow));
		}
		try {
			return std::make_unique<Shape_frame>(block.data(), w, h, xoff, yoff, true);
		} catch (const zorel_exception&) {
			return nullptr; // A hot spot beyond a frame's reach.
		}
	}

	// The frame of a code that cannot be drawn: one pixel of bg.
	std::unique_ptr<Shape_frame> missing_frame(std::uint8_t bg) {
		return std::make_unique<Shape_frame>(&bg, 1, 1, 0, 0, true);
	}

	// Loads code c as a monochrome bitmap; null when it cannot be drawn.
	FT_GlyphSlot load_glyph(FT_Face face, int c) {
		if (FT_Load_Char(face, FT_ULong(c),
		                 FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
			return nullptr;
		}
		const FT_Bitmap& bm = face->glyph->bitmap;
		const bool       readable =
		        bm.pixel_mode == FT_PIXEL_MODE_MONO || bm.pixel_mode == FT_PIXEL_MODE_GRAY;
		return readable || bm.rows == 0 || bm.width == 0 ? face->glyph : nullptr;
	}

	// A font file's own rules: the box is the bitmap, or the advance where
	// the bitmap has no extent; hot spot at bitmap left + m, bitmap top + m.
	std::unique_ptr<Shape_frame> file_glyph(FT_Face face, int c, const Glyph_style& st) {
		const FT_GlyphSlot g = load_glyph(face, c);
		if (!g) {
			return nullptr;
		}
		const int w = g->bitmap.width > 0 ? int(g->bitmap.width) : int(g->advance.x / 64);
		const int h = g->bitmap.rows > 0 ? int(g->bitmap.rows) : int(g->advance.y / 64);
		if (w <= 0 || h < 0) {
			return nullptr;
		}
		return glyph_frame(&g->bitmap, w, h, g->bitmap_left + st.m, g->bitmap_top + st.m, st);
	}

	// An installed font's rules: the box is the larger of bitmap and
	// advance; a blank glyph is a bg box of its advance by the line height;
	// hot spot at m - bitmap left, bitmap top + m.
	std::unique_ptr<Shape_frame> system_glyph(FT_Face face, int c, const Glyph_style& st) {
		const FT_GlyphSlot g = load_glyph(face, c);
		if (!g) {
			return nullptr;
		}
		const int adv_x = int(g->advance.x / 64);
		const int adv_y = int(g->advance.y / 64);
		if (is_blank(g->bitmap)) {
			const FT_Size_Metrics& sm   = face->size->metrics;
			const int              line = int((sm.ascender - sm.descender) / 64);
			if (adv_x <= 0 || line <= 0) {
				return nullptr;
			}
			return glyph_frame(nullptr, adv_x, line, st.m, st.m, st);
		}
		const int w = std::max(int(g->bitmap.width), adv_x);
		const int h = std::max(int(g->bitmap.rows), adv_y);
		return glyph_frame(&g->bitmap, w, h, st.m - g->bitmap_left, g->bitmap_top + st.m, st);
	}

	using Glyph_maker = std::unique_ptr<Shape_frame> (*)(FT_Face, int, const Glyph_style&);

	// Sizes the face, then gives the shape one frame per code.
	bool render_face(FT_Face face, Shape* shape, int frame_count, int pixel_height,
	                 const Glyph_style& st, Glyph_maker make) {
		if (frame_count < 1 || frame_count > max_font_glyphs || pixel_height <= 0 ||
		    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_height)) != 0) {
			return false;
		}
		shape->resize(frame_count);
		for (int c = 0; c < frame_count; c++) {
			auto frame = make(face, c, st);
			shape->set_frame(frame ? std::move(frame) : missing_frame(st.bg), c);
		}
		return true;
	}

	Glyph_style style_of(std::uint8_t fg, std::uint8_t bg, int shadow) {
		return Glyph_style{fg, bg, shadow, shadow != -1 ? 1 : 0};
	}

	// The best-ranked installed font whose first family name is face_name
	// and whose names match_font_face accepts; null when there is none.
	const platform::System_font* find_face(const std::vector<platform::System_font>& ranked,
	                                       const std::string& face_name, const char* wanted) {
		for (const auto& font : ranked) {
			if (ascii_iequal(font.family, face_name) &&
			    match_font_face(font.full_name.c_str(), font.style.c_str(), wanted) == 0) {
				return &font;
			}
		}
		return nullptr;
	}

} // namespace

int match_font_face(const char* full_name, const char* style_name, const char* wanted) {
	if (!wanted) {
		return 0;
	}
	const bool same = (full_name && ascii_iequal(full_name, wanted)) ||
	                  (style_name && ascii_iequal(style_name, wanted));
	return same ? 0 : 1;
}

void draw_glyph_shadow(std::uint8_t* pixels, int w, int h, std::uint8_t fg, std::uint8_t shadow) {
	if (!pixels || w <= 0 || h <= 0) {
		return;
	}
	const std::vector<std::uint8_t> glyph(pixels, pixels + std::size_t(w) * h);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			if (glyph[std::size_t(y) * w + x] != fg) {
				continue;
			}
			for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ny++) {
				for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); nx++) {
					const std::size_t at = std::size_t(ny) * w + nx;
					if (glyph[at] != fg) {
						pixels[at] = shadow;
					}
				}
			}
		}
	}
}

bool gen_font_shape_system(Shape* shape, const char* family, const char* style, int frame_count,
                           int pixel_height, std::uint8_t fg, std::uint8_t bg, int shadow) {
	if (!shape || !family) {
		return false;
	}
	Library lib = start_freetype();
	if (!lib) {
		return false;
	}
	// "Family Style", then "FamilyStyle", then the family with that style.
	struct Search {
		std::string face_name;
		const char* wanted;
	};
	std::vector<Search> searches;
	if (style) {
		searches.push_back({std::string(family) + " " + style, nullptr});
		searches.push_back({std::string(family) + style, nullptr});
	}
	searches.push_back({family, style});
	for (const Search& s : searches) {
		const auto  ranked = platform::rank_system_fonts(s.face_name);
		const auto* font   = find_face(ranked, s.face_name, s.wanted);
		if (!font) {
			continue;
		}
		Face face = open_face(lib.get(), font->file.c_str(), font->index);
		if (face) {
			return render_face(face.get(), shape, frame_count, pixel_height,
			                   style_of(fg, bg, shadow), system_glyph);
		}
	}
	return false;
}

bool gen_font_shape(Shape* shape, const char* font_file, int frame_count, int pixel_height,
                    std::uint8_t fg, std::uint8_t bg, int shadow) {
	if (!shape || !font_file) {
		return false;
	}
	Library lib = start_freetype();
	if (!lib) {
		return false;
	}
	Face face = open_face(lib.get(), font_file, 0);
	if (!face) {
		lib.reset();
		return gen_font_shape_system(shape, font_file, nullptr, frame_count, pixel_height, fg, bg,
		                             shadow);
	}
	// The system's renderer is FreeType itself: a file it opens is drawn
	// directly, with no detour through the font service.
	return render_face(face.get(), shape, frame_count, pixel_height, style_of(fg, bg, shadow),
	                   file_glyph);
}

bool gen_font_shape_data(Shape* shape, const std::uint8_t* data, std::size_t size, int frame_count,
                         int pixel_height, std::uint8_t fg, std::uint8_t bg, int shadow) {
	if (!shape || !data || size == 0) {
		return false;
	}
	Library lib = start_freetype();
	FT_Face raw = nullptr;
	if (!lib || FT_New_Memory_Face(lib.get(), data, FT_Long(size), 0, &raw) != 0) {
		return false;
	}
	Face face(raw);
	return render_face(face.get(), shape, frame_count, pixel_height, style_of(fg, bg, shadow),
	                   file_glyph);
}
