/*
 * Converts text between UTF-8 and single-byte code pages with two ICU converters that stay open
 * between calls. Each conversion fetches both by name, resets them and runs the whole text through
 * a UTF-16 pivot, with callbacks writing a question mark for what cannot be mapped. For "ASCII"
 * the page converter is CP437 and a byte table is applied on the CP437 side: after the conversion
 * on the way out, before it on the way in. The converters are shared by all calls, so two threads
 * must not convert at once.
 */
#include "mapedit/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstdio>
#include <cstring>
#include <vector>

// A new name needs codepage_count raised too; a count larger than the list would leave null
// pointers at the end, which codepage_index() would compare with.
const char* const codepage_names[codepage_count] = {
        "ASCII",      "CP437",       "CP850",       "ISO-8859-1", "CP1252",     "ISO-8859-15",
        "ISO-8859-2", "CP1250",      "ISO-8859-3",  "ISO-8859-4", "CP1257",     "ISO-8859-13",
        "ISO-8859-5", "CP1251",      "KOI8-R",      "CP866",      "KOI8-U",     "ISO-8859-6",
        "CP1256",     "ISO-8859-7",  "CP1253",      "ISO-8859-8", "CP1255",     "ISO-8859-9",
        "CP1254",     "ISO-8859-10", "ISO-8859-11", "CP874",      "ISO-8859-14"};

namespace {

	// Game byte and the CP437 byte it stands for.
	const unsigned char ascii_pairs[][2] = {
	        {1, 128},  {2, 129},  {3, 130},  {4, 131},  {5, 132},  {6, 133},  {7, 135},
	        {8, 136},  {11, 137}, {12, 138}, {14, 139}, {15, 140}, {16, 141}, {17, 142},
	        {18, 144}, {19, 147}, {20, 148}, {21, 150}, {22, 151}, {23, 153}, {24, 154},
	        {25, 160}, {28, 225}, {29, 161}, {30, 162}, {31, 163}};

	// Both tables start as the identity, and a pair overwrites one slot in each. Pair {3, 130}
	// sets to_game[130] = 3 and from_game[3] = 130, while to_game[3] stays 3 and from_game[130]
	// stays 130. Bytes 9, 10 and 13 are in no pair, so tabs and line ends pass unchanged.
	struct Remap_tables {
		unsigned char to_game[256];
		unsigned char from_game[256];
		Remap_tables() {
			for (int i = 0; i < 256; ++i) {
				to_game[i] = from_game[i] = static_cast<unsigned char>(i);
			}
			for (const auto& pair : ascii_pairs) {
				to_game[pair[1]]   = pair[0];
				from_game[pair[0]] = pair[1];
			}
		}
	};

	const Remap_tables& remap() {
		static const Remap_tables tables;
		return tables;
	}

	void remap_bytes(std::string& text, const unsigned char* table) {
		for (char& c : text) {
			// The index goes through unsigned char because plain char may be signed: byte 130
			// would otherwise index at -126.
			c = static_cast<char>(table[static_cast<unsigned char>(c)]);
		}
	}

	// ICU also calls the callbacks when a converter is reset, closed or cloned; those reasons must
	// write no output.
	bool is_substitutable(UConverterCallbackReason reason) {
		return reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR;
	}

	void to_unicode_question_mark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
	                              UConverterCallbackReason reason, UErrorCode* err) {
		if (!is_substitutable(reason)) {
			return;
		}
		// Clearing the error tells ICU the character is dealt with; left set, it would stop the
		// conversion.
		static const UChar question = 0x3F;
		*err                        = U_ZERO_ERROR;
		ucnv_cbToUWriteUChars(args, &question, 1, 0, err);
	}

	void from_unicode_question_mark(const void*, UConverterFromUnicodeArgs* args, const UChar*,
	                                int32_t, UChar32, UConverterCallbackReason reason,
	                                UErrorCode* err) {
		if (!is_substitutable(reason)) {
			return;
		}
		*err = U_ZERO_ERROR;
		ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
	}

	// A converter kept open while the name it serves stays the same.
	class Kept_converter {
	public:
		~Kept_converter() { close(); }
		UConverter* get(const char* name) {
			if (conv && current == name) {
				return conv;
			}
			// This clears the old name too, so a failed open is tried again on the next call.
			close();
			UErrorCode err = U_ZERO_ERROR;
			conv           = ucnv_open(name, &err);
			if (U_FAILURE(err) || !conv) {
				conv = nullptr;
				return nullptr;
			}
			current = name;
			ucnv_setToUCallBack(conv, to_unicode_question_mark, nullptr, nullptr, nullptr, &err);
			ucnv_setFromUCallBack(conv, from_unicode_question_mark, nullptr, nullptr, nullptr,
			                      &err);
			if (U_FAILURE(err)) {
				close();
			}
			return conv;
		}

	private:
		void close() {
			if (conv) {
				ucnv_close(conv);
			}
			conv = nullptr;
			current.clear();
		}
		UConverter* conv = nullptr;
		std::string current;
	};

	Kept_converter utf8_converter;
	Kept_converter page_converter;

	// Converts in from source to target; false on an error.
	bool convert(UConverter* target, UConverter* source, const std::string& in,
	             std::size_t capacity, std::string& out) {
		ucnv_reset(target);
		ucnv_reset(source);
		// The extra byte keeps the buffer non-empty for an empty text. Only capacity bytes are
		// offered to ICU, and running out of them is an error, which leaves out untouched.
		std::vector<char> buffer(capacity + 1);
		char*             dest = buffer.data();
		const char*       src  = in.data();
		UChar             pivot[256];
		UChar*            pivot_src  = pivot;
		UChar*            pivot_dest = pivot;
		UErrorCode        err        = U_ZERO_ERROR;
		ucnv_convertEx(target, source, &dest, buffer.data() + capacity, &src, in.data() + in.size(),
		               pivot, &pivot_src, &pivot_dest, pivot + 256, true, true, &err);
		if (U_FAILURE(err)) {
			return false;
		}
		out.assign(buffer.data(), static_cast<std::size_t>(dest - buffer.data()));
		return true;
	}

	const char* icu_name(const char* codepage) {
		return std::strcmp(codepage, "ASCII") == 0 ? "CP437" : codepage;
	}

} // namespace

int codepage_index(const std::string& name) {
	for (int i = 0; i < codepage_count; ++i) {
		if (name == codepage_names[i]) {
			return i;
		}
	}
	return -1;
}

std::string utf8_to_codepage(const char* text, const char* codepage) {
	if (!text || !codepage) {
		return {};
	}
	UConverter* utf8 = utf8_converter.get("UTF8");
	UConverter* page = page_converter.get(icu_name(codepage));
	std::string out;
	// A single-byte code page never needs more bytes than the UTF-8 text.
	if (!utf8 || !page || !convert(page, utf8, text, std::strlen(text), out)) {
		return {};
	}
	if (std::strcmp(codepage, "ASCII") == 0) {
		remap_bytes(out, remap().to_game);
	}
	return out;
}

std::string codepage_to_utf8(const char* text, const char* codepage) {
	if (!text || !codepage) {
		return {};
	}
	UConverter* utf8 = utf8_converter.get("UTF8");
	UConverter* page = page_converter.get(icu_name(codepage));
	if (!utf8 || !page) {
		return {};
	}
	std::string in = text;
	if (std::strcmp(codepage, "ASCII") == 0) {
		remap_bytes(in, remap().from_game);
	}
	std::string out;
	// Four bytes is the longest UTF-8 form of a character, so 10 input bytes get room for 40.
	if (!convert(utf8, page, in, 4 * in.size(), out)) {
		return {};
	}
	return out;
}

std::string codepage_chart(const char* codepage) {
	const int   rows = std::strcmp(codepage, "ASCII") == 0 ? 8 : 16;
	std::string chart;
	char        hex[16];
	chart += ' ';
	for (int col = 0; col < 16; ++col) {
		std::snprintf(hex, sizeof hex, "\t%02X", col);
		chart += hex;
	}
	chart += '\n';
	for (int row = 0; row < rows; ++row) {
		std::snprintf(hex, sizeof hex, "%02X", row * 16);
		chart += hex;
		for (int col = 0; col < 16; ++col) {
			const int byte = row * 16 + col;
			chart += '\t';
			// A NUL would end the chart when it is read as a C string, and a raw tab or line end
			// would upset the columns, since a tab separates the cells and a newline ends each
			// row.
			const bool blank = byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
			chart += blank ? ' ' : static_cast<char>(byte);
		}
		chart += '\n';
	}
	return chart;
}
