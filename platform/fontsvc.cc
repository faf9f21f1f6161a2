/*
 * Asks fontconfig to sort the installed fonts by how well they match a family name, and copies the
 * result into plain strings. rank_system_fonts() builds a pattern with the name, has it completed,
 * sorts, and reads each font through first_string(). The deleters release the fontconfig objects
 * on every return.
 */
#include "platform/fontsvc.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform {

	namespace {
		struct Pattern_deleter {
			void operator()(FcPattern* p) const { FcPatternDestroy(p); }
		};
		struct Font_set_deleter {
			void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
		};

		// The text belongs to the pattern, so it is copied; a missing property gives an empty
		// string.
		std::string first_string(FcPattern* font, const char* object) {
			FcChar8* value = nullptr;
			if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value) {
				return std::string();
			}
			return reinterpret_cast<const char*>(value);
		}
	} // namespace

	std::vector<System_font> rank_system_fonts(const std::string& family) {
		std::vector<System_font> out;
		if (!FcInit()) {
			return out;
		}
		// The name goes in as a value, never through the pattern parser, so
		// that characters such as ':' or '-' stay part of the name.
		std::unique_ptr<FcPattern, Pattern_deleter> pattern(FcPatternCreate());
		if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY,
		                                    reinterpret_cast<const FcChar8*>(family.c_str()))) {
			return out;
		}
		// Both substitutions must come before the sort: they add the configured aliases and the
		// default properties that the matching uses.
		FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
		FcDefaultSubstitute(pattern.get());
		FcResult                                     result = FcResultNoMatch;
		std::unique_ptr<FcFontSet, Font_set_deleter> ranked(
		        FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
		if (!ranked) {
			return out;
		}
		for (int i = 0; i < ranked->nfont; i++) {
			FcPattern*  font = ranked->fonts[i];
			System_font f;
			f.file = first_string(font, FC_FILE);
			// Without a file there is nothing a caller could load.
			if (f.file.empty()) {
				continue;
			}
			int index = 0;
			if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) {
				f.index = index;
			}
			f.family    = first_string(font, FC_FAMILY);
			f.full_name = first_string(font, FC_FULLNAME);
			f.style     = first_string(font, FC_STYLE);
			out.push_back(std::move(f));
		}
		return out;
	}

} // namespace platform
