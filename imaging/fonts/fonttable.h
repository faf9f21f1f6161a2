// Shared fonts: a process-wide table from name to font, and font sets that
// load every font of a game's font archive (static copy with the patch
// copy on top) with a fixed horizontal lead per font number.
#ifndef ZOREL_IMAGING_FONTS_FONTTABLE_H
#define ZOREL_IMAGING_FONTS_FONTTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/locator.h"
#include "imaging/fonts/font.h"
#include "shapes/vgafile.h"

// The hash of a font name: its bytes, taken as signed values, as the digits
// of a base-256 number modulo the prime 4294967291.
struct Font_name_hash {
	std::size_t operator()(const std::string& name) const;
};

class Font_table {
public:
	Font_table() { fonts.max_load_factor(1.0f); }

	// Replaces the font of that name with object index of file (or of
	// upper over lower), stored even when it loads without glyphs. An
	// exception while loading leaves no entry of that name and passes on.
	void add(const char* name, const File_locator& file, int index, int hlead = 0, int vlead = 0);
	void add(const char* name, const File_locator& lower, const File_locator& upper, int index,
	         int hlead = 0, int vlead = 0);
	void remove(const char* name);
	// The font of that name; an unknown name gets an empty entry and an
	// empty result.
	std::shared_ptr<Font> get(const char* name);
	void                  clear() { fonts.clear(); }
	std::size_t           size() const { return fonts.size(); }

private:
	// The table keeps its own copies of the names.
	std::unordered_map<std::string, std::shared_ptr<Font>, Font_name_hash> fonts;
};

// The process's font table, empty at start-up.
extern Font_table font_table;

// Horizontal leads of a font set's fonts 0 to 9; later fonts get 0.
constexpr int font_horizontal_leads[10] = {-2, -1, 0, -1, 0, 0, -1, -2, -1, -1};

class Font_set : public Vga_file {
public:
	using Vga_file::load;
	// One font per object of the larger of the two Flex archives (a missing
	// file counts as empty): object i of the patch archive when it is there
	// and not empty, else that of the static one; vertical lead
	// vertical_leads[i] for the first lead_count fonts, else 0. Throws the
	// file layer's exceptions for a file that is not a Flex archive or that
	// cannot be opened.
	void load(const File_locator& static_file, const File_locator& patch_file,
	          const int* vertical_leads, int lead_count);

	// The font numbered n; empty when there is none.
	std::shared_ptr<Font> get_font(int n) const {
		return n >= 0 && static_cast<std::size_t>(n) < fonts.size() ? fonts[n] : nullptr;
	}
	int get_num_fonts() const { return static_cast<int>(fonts.size()); }

private:
	std::vector<std::shared_ptr<Font>> fonts;
};

#endif
