/*
 * Translates between the egg window's settings and the three words an egg stores. pack_egg_data
 * and unpack_egg_data switch on the same kinds and have to agree on the bits of each field, so a
 * change to a case in one needs its mirror in the other. Both work on their arguments alone and
 * share no state. Positions go through superchunk_word and position_word one way and
 * unpack_position the other, while parse_usecode_number decides whether a usecode egg carries a
 * number or a name.
 */
#include "mapedit/eggpack.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
	// 32-bit arithmetic that wraps instead of overflowing: the widgets can
	// hold any int, and packing must never be undefined for one of them.
	int wrap(std::uint32_t v) {
		// Keeps the low 32 bits as a signed number: 0xffffffff becomes -1.
		return static_cast<std::int32_t>(v);
	}
	int shl(int v, int n) {
		// Shifted as unsigned, since left-shifting a negative int was undefined before C++20. n
		// has to stay within 0 to 31.
		return wrap(static_cast<std::uint32_t>(v) << n);
	}
	int add(int a, int b) {
		return wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
	}
	int mul(int a, int b) {
		return wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
	}

	// Data words of a map position: the 256 x 256-tile superchunk (12 to a
	// row) above the low byte, and the position inside it.
	int superchunk_word(int x, int y, int low) {
		// For x 700, y 300 and low 255 the superchunk is 1 * 12 + 2 = 14 and the word 14 * 256 +
		// 255 = 3839. low is added without a mask, so it has to be 0 to 255; x has to stay below
		// 12 * 256 = 3072 or it counts into the next row.
		return add(mul(add(mul(y / 256, 12), x / 256), 256), low);
	}
	int position_word(int x, int y) {
		return (shl(y, 8) & 0xffff) | (x & 0xff);
	}
	void unpack_position(const Egg_data& d, int& x, int& y) {
		// Reverses that example: 3839 >> 8 is 14, so column 2 and row 1; with data2 = 44 * 256 +
		// 188 = 11452, x is 512 + 188 = 700 and y is 256 + 44 = 300.
		const int s = d.data1 >> 8;
		x           = (s % 12) * 256 + (d.data2 & 0xff);
		y           = (s / 12) * 256 + (d.data2 >> 8);
	}

	// A byte setting with an on/off flag in bit 8.
	int flagged_byte(bool flag, int value) {
		return (flag ? 0x100 : 0) | (value & 0xff);
	}

	std::string hex_text(int v) {
		char buf[16];
		std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(v));
		return buf;
	}
} // namespace

bool parse_usecode_number(const std::string& text, int& number) {
	std::size_t start = 0;
	std::size_t end   = text.size();
	while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) {
		start++;
	}
	while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
		end--;
	}
	if (start == end) {
		number = 0;
		return true;
	}
	const std::string s  = text.substr(start, end - start);
	const bool        hx = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
	if (!hx && !(std::isdigit(static_cast<unsigned char>(s[0])) ||
	             (s.size() > 1 && s[0] == '-' && std::isdigit(static_cast<unsigned char>(s[1]))))) {
		return false;
	}
	// strtoull would itself skip blanks and take a sign here, so "0x-1" has to be turned away
	// first.
	if (hx && !std::isxdigit(static_cast<unsigned char>(s[2]))) {
		return false;
	}
	char* stop = nullptr;
	// The conversions set errno on overflow but do not clear it on success.
	errno      = 0;
	if (hx) {
		const unsigned long long v = std::strtoull(s.c_str() + 2, &stop, 16);
		if (*stop || errno || v > 0xffffffffull) {
			return false;
		}
		number = wrap(static_cast<std::uint32_t>(v));
		return true;
	}
	const long long v = std::strtoll(s.c_str(), &stop, 10);
	if (*stop || errno || v < INT32_MIN || v > INT32_MAX) {
		return false;
	}
	number = static_cast<int>(v);
	return true;
}

Egg_data pack_egg_data(int kind, const Egg_settings& s) {
	Egg_data d;
	// Stays -1 for the kinds that store nothing in data2, such as the jukebox or a teleport to an
	// egg number.
	d.data2 = -1;
	switch (kind) {
	case egg_monster:
		// Alignment in bits 0-1, count in bits 2-7, schedule from bit 8: alignment 2, count 3 and
		// schedule 5 give 2 + 12 + 1280 = 1294.
		d.data1 = add((s.monst_align & 3) | shl(s.monst_schedule, 8), 4 * (s.monst_count & 0x3f));
		if (s.monst_shape < 1024 && s.monst_frame < 64) {
			d.data2 = shl(s.monst_frame, 10) | (s.monst_shape & 0x3ff);
		} else {
			// Too large for the one word: the shape moves to data3.
			d.data2 = s.monst_frame & 0xff;
			d.data3 = s.monst_shape;
		}
		break;
	case egg_jukebox:
		d.data1 = flagged_byte(s.juke_cont, s.juke_song);
		break;
	case egg_soundsfx:
		d.data1 = flagged_byte(s.sfx_cont, s.sfx_number);
		break;
	case egg_voice:
		d.data1 = s.speech_number & 0xff;
		break;
	case egg_usecode:
		d.data1 = s.usecode_quality & 0xff;
		// A number, 0 included, goes as the function number; only a text
		// that is no number names the function.
		if (!parse_usecode_number(s.usecode_number, d.data2)) {
			// A failed parse leaves the -1 set above, so it is cleared for a named function.
			d.data2 = 0;
			d.text  = s.usecode_number;
		}
		break;
	case egg_missile:
		d.data1 = s.missile_shape;
		d.data2 = shl(s.missile_delay, 8) | (s.missile_dir & 0xff);
		break;
	case egg_teleport:
		if (s.teleport_coord) {
			d.data1 = superchunk_word(s.teleport_x, s.teleport_y, 255);
			d.data2 = position_word(s.teleport_x, s.teleport_y);
			d.data3 = s.teleport_z;
		} else {
			// A low byte of 255 marks a teleport by position, which leaves 0 to 254 for egg
			// numbers.
			d.data1 = s.teleport_eggnum & 0xff;
		}
		break;
	case egg_weather:
		d.data1 = shl(s.weather_length, 8) | (s.weather_type & 0xff);
		break;
	case egg_path:
		d.data1 = s.pathegg_num & 0xff;
		break;
	case egg_button:
		d.data1 = s.btnegg_distance & 0xff;
		break;
	case egg_intermap:
		d.data1 = superchunk_word(s.intermap_x, s.intermap_y, s.intermap_mapnum);
		d.data2 = position_word(s.intermap_x, s.intermap_y);
		d.data3 = s.intermap_z;
		break;
	default:
		d.data2 = 0;
		break;
	}
	return d;
}

bool unpack_egg_data(int kind, const Egg_data& d, Egg_settings& s) {
	switch (kind) {
	case egg_monster:
		// A positive data3 tells the two layouts apart. Without it, data2 5420 splits into shape
		// 300 and frame 5 (5 * 1024 + 300).
		if (d.data3 > 0) {
			s.monst_shape = d.data3;
			s.monst_frame = d.data2 & 0xff;
		} else {
			s.monst_shape = d.data2 & 0x3ff;
			s.monst_frame = d.data2 >> 10;
		}
		s.monst_schedule = d.data1 >> 8;
		s.monst_align    = d.data1 & 3;
		s.monst_count    = (d.data1 >> 2) & 0x3f;
		return true;
	case egg_jukebox:
		s.juke_song = d.data1 & 0xff;
		s.juke_cont = (d.data1 >> 8) & 1;
		return true;
	case egg_soundsfx:
		s.sfx_number = d.data1 & 0xff;
		s.sfx_cont   = (d.data1 >> 8) & 1;
		return true;
	case egg_voice:
		s.speech_number = d.data1 & 0xff;
		return true;
	case egg_usecode:
		// Hexadecimal shows the word as unsigned: -1 becomes "0xffffffff", which
		// parse_usecode_number wraps back to -1.
		s.usecode_number  = d.text.empty() ? hex_text(d.data2) : d.text;
		s.usecode_quality = d.data1 & 0xff;
		return true;
	case egg_missile:
		s.missile_shape = d.data1;
		s.missile_dir   = d.data2 & 0xff;
		s.missile_delay = d.data2 >> 8;
		return true;
	case egg_teleport:
		s.teleport_coord = (d.data1 & 0xff) == 255;
		if (s.teleport_coord) {
			unpack_position(d, s.teleport_x, s.teleport_y);
			s.teleport_z      = d.data3 & 0xff;
			s.teleport_eggnum = 0;
		} else {
			s.teleport_x = s.teleport_y = s.teleport_z = 0;
			s.teleport_eggnum                          = d.data1 & 0xff;
		}
		return true;
	case egg_weather:
		s.weather_type   = d.data1 & 0xff;
		s.weather_length = d.data1 >> 8;
		return true;
	case egg_path:
		s.pathegg_num = d.data1 & 0xff;
		return true;
	case egg_button:
		s.btnegg_distance = d.data1 & 0xff;
		return true;
	case egg_intermap:
		s.intermap_mapnum = d.data1 & 0xff;
		unpack_position(d, s.intermap_x, s.intermap_y);
		s.intermap_z = d.data3 & 0xff;
		return true;
	default:
		return false;
	}
}
