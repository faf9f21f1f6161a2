// The value rule of the text shape data files, in one place: an entry
// line is ":" key "/" value "/" value ... and every reader and writer of
// such lines (part records, list elements, section functors) uses these.
//
// Reading: a value is a decimal integer (leading white space skipped,
// optional sign), after which everything up to and including the next "/"
// is skipped. A value is missing when the line has already ended or the
// text there is not a number; the stream is then left at its end or
// failed, so every later value of the line is missing too.
// Numbers are read and written without regard to the locale.
#ifndef ZOREL_SHAPES_SHAPEINF_TEXTFIELDS_H
#define ZOREL_SHAPES_SHAPEINF_TEXTFIELDS_H

#include <iosfwd>
#include <string>

// The next value of the line into value; false (value untouched) when it
// is missing.
bool next_int_field(std::istream& in, int& value);

// The next value of the line, or def when it is missing.
int read_int_field(std::istream& in, int def);

// The text up to the next "/" or the end of the line (the "/" consumed);
// false, with s emptied, when the line has already ended or failed.
bool read_string_field(std::istream& in, std::string& s);

// Writes value in decimal, then a newline when last, else "/". Returns out.
std::ostream& write_int_field(std::ostream& out, int value, bool last);

// Writes text, then a newline when last, else "/". Returns out.
std::ostream& write_string_field(std::ostream& out, const std::string& text, bool last);

// Writes the start of an entry line: ":" key "/".
std::ostream& write_line_key(std::ostream& out, int key);

// Writes the deletion line of a part record: ":" key "/-255" and a newline.
std::ostream& write_text_deletion(std::ostream& out, int key);

#endif
