/*
 * Keeps a shared table of named fonts and builds numbered sets from a pair of font archives. The
 * table's add methods drop the old entry first, load a new Font and store it only once loading has
 * returned. A set first counts the objects in both archives, then has each Font load its own
 * number from the two locators. Fonts are held by shared_ptr, so a caller's font outlives its
 * removal here.
 */
#include "imaging/fonts/fonttable.h"

#include <algorithm>

#include "files/Flex.h"
#include "files/U7file.h"

Font_table font_table;

std::size_t Font_name_hash::operator()(const std::string& name) const {
	constexpr std::uint32_t prime = 4294967291u;
	std::uint32_t           h     = 0;
	for (const char c : name) {
		const std::uint32_t t = h * 256u + static_cast<std::uint32_t>(static_cast<signed char>(c));
		h                     = t < prime ? t : t - prime;
	}
	return h;
}

void Font_table::add(const char* name, const File_locator& file, int index, int hlead, int vlead) {
	remove(name);
	auto font = std::make_shared<Font>();
	font->load(file, index, hlead, vlead);
	fonts[name] = std::move(font);
}

void Font_table::add(const char* name, const File_locator& lower, const File_locator& upper,
                     int index, int hlead, int vlead) {
	remove(name);
	auto font = std::make_shared<Font>();
	font->load(lower, upper, index, hlead, vlead);
	fonts[name] = std::move(font);
}

void Font_table::remove(const char* name) {
	fonts.erase(name);
}

std::shared_ptr<Font> Font_table::get(const char* name) {
	// Indexing inserts an entry for an unknown name, so a lookup can raise size().
	return fonts[name];
}

void Font_set::load(const File_locator& static_file, const File_locator& patch_file,
                    const int* vertical_leads, int lead_count) {
	std::size_t count = 0;
	{
		// Both archives are opened only to count their entries, and the scope closes them before
		// the fonts load.
		const U7DataFile<Flex> lower(static_file);
		const U7DataFile<Flex> upper(patch_file);
		count = std::max(lower.entry_count(), upper.entry_count());
	}
	fonts.resize(count);
	for (std::size_t i = 0; i < count; i++) {
		const int n     = static_cast<int>(i);
		const int vlead = vertical_leads && n < lead_count ? vertical_leads[n] : 0;
		const int hlead = n <= 9 ? font_horizontal_leads[n] : 0;
		fonts[i]        = std::make_shared<Font>(static_file, patch_file, n, hlead, vlead);
	}
}
