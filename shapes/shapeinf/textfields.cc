/*
 * Reads and writes the "/"-separated values of text lines, working on the stream buffer directly
 * and reporting through the stream's state bits. A reader first checks that the stream is good, so
 * once one value hits the end or fails, later reads give up at once. The writers end each value
 * with "/" or, for the last one, a newline.
 */
#include "shapes/shapeinf/textfields.h"

#include <climits>
#include <istream>
#include <ostream>

namespace {
	bool is_blank(int c) {
		return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
	}

	// Moves past the next "/" (or to the end of the data).
	void skip_past_slash(std::istream& in, std::streambuf* sb) {
		for (;;) {
			const int c = sb->sbumpc();
			if (c == std::char_traits<char>::eof()) {
				in.setstate(std::ios::eofbit);
				return;
			}
			if (c == '/') {
				return;
			}
		}
	}

	// A decimal int like formatted stream input, but independent of the
	// locale: blanks, optional sign, digits. Failure sets failbit.
	bool parse_int(std::istream& in, std::streambuf* sb, int& value) {
		using traits = std::char_traits<char>;
		int c        = sb->sgetc();
		while (c != traits::eof() && is_blank(c)) {
			c = sb->snextc();
		}
		bool negative = false;
		if (c == '-' || c == '+') {
			negative = c == '-';
			c        = sb->snextc();
		}
		long long magnitude = 0;
		bool      digits    = false;
		bool      overflow  = false;
		while (c != traits::eof() && c >= '0' && c <= '9') {
			digits = true;
			if (!overflow) {
				magnitude = magnitude * 10 + (c - '0');
				// One past INT_MAX is let through here because -2147483648 is valid; the same
				// magnitude without a minus is rejected below. After overflow the remaining digits
				// are still consumed but no longer added, so magnitude itself cannot overflow.
				overflow  = magnitude > static_cast<long long>(INT_MAX) + 1;
			}
			c = sb->snextc();
		}
		if (c == traits::eof()) {
			in.setstate(std::ios::eofbit);
		}
		const long long v = negative ? -magnitude : magnitude;
		if (!digits || overflow || v > INT_MAX || v < INT_MIN) {
			in.setstate(std::ios::failbit);
			return false;
		}
		value = static_cast<int>(v);
		return true;
	}
} // namespace

bool next_int_field(std::istream& in, int& value) {
	std::streambuf* sb = in.rdbuf();
	if (!in.good() || sb == nullptr) {
		return false;
	}
	int v = 0;
	if (!parse_int(in, sb, v)) {
		return false;
	}
	// A number that runs to the end of the data still counts: "7" yields 7 and only the next call
	// fails. Otherwise trailing text goes with the slash, so "12ab/5" gives 12, then 5.
	if (!in.eof()) {
		skip_past_slash(in, sb);
	}
	value = v;
	return true;
}

int read_int_field(std::istream& in, int def) {
	int v = def;
	next_int_field(in, v);
	return v;
}

bool read_string_field(std::istream& in, std::string& s) {
	s.clear();
	std::streambuf* sb = in.rdbuf();
	if (!in.good() || sb == nullptr) {
		return false;
	}
	using traits = std::char_traits<char>;
	int c        = sb->sgetc();
	// A line ending in "/" leaves the stream good with nothing behind it, and that case fails
	// here. An empty value before a "/" succeeds with s empty.
	if (c == traits::eof()) {
		in.setstate(std::ios::eofbit | std::ios::failbit);
		return false;
	}
	while (c != traits::eof() && c != '/') {
		s.push_back(static_cast<char>(c));
		c = sb->snextc();
	}
	if (c == '/') {
		sb->sbumpc();
	} else {
		in.setstate(std::ios::eofbit);
	}
	return true;
}

std::ostream& write_int_field(std::ostream& out, int value, bool last) {
	// std::to_string formats like "%d": no grouping, whatever the locale.
	out << std::to_string(value) << (last ? '\n' : '/');
	return out;
}

std::ostream& write_string_field(std::ostream& out, const std::string& text, bool last) {
	out << text << (last ? '\n' : '/');
	return out;
}

std::ostream& write_line_key(std::ostream& out, int key) {
	out << ':' << std::to_string(key) << '/';
	return out;
}

std::ostream& write_text_deletion(std::ostream& out, int key) {
	return write_line_key(out, key) << "-255\n";
}
