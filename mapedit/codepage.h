// Conversions between UTF-8 and a game's single-byte code page, through
// ICU. "ASCII" is code page 437 with the accented letters moved into the
// control range, where the games' fonts keep them. Unassigned or illegal
// input becomes "?" in either direction, never a substitute control
// character.
#ifndef ZOREL_MAPEDIT_CODEPAGE_H
#define ZOREL_MAPEDIT_CODEPAGE_H

#include <string>

// The 29 code pages the editor offers, in the order of its combo box.
constexpr int            codepage_count = 29;
extern const char* const codepage_names[codepage_count];
// The name's index in codepage_names, or -1.
int codepage_index(const std::string& name);

// The text in the code page; empty for a null text, a code page ICU cannot
// open or a failed conversion.
std::string utf8_to_codepage(const char* text, const char* codepage);
// The reverse; empty in the same cases.
std::string codepage_to_utf8(const char* text, const char* codepage);

// The character chart of the code page, in that code page: a heading of
// the 16 columns, then one line per row of 16 bytes (rows 0x00 to 0x70 for
// "ASCII", to 0xF0 otherwise), with 0x00, 0x09, 0x0A and 0x0D as blanks.
std::string codepage_chart(const char* codepage);

#endif
