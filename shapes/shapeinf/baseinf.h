// What every part record and list element of the shape information
// shares: the record flags that say where a value came from, so that a
// save writes only what differs from the game's static data.
#ifndef ZOREL_SHAPES_SHAPEINF_BASEINF_H
#define ZOREL_SHAPES_SHAPEINF_BASEINF_H

#include "gamemgr/zorel_game.h"

#include <cstddef>
#include <cstdint>

class IDataSource;
class ODataSource;

// The part record flags, the low four bits of every record's flag word.
enum Record_flags : unsigned {
	edited_flag     = 1, // changed in the editor
	from_patch_flag = 2, // read from the patch copy
	in_static_flag  = 4, // present in the static copy (list elements)
	invalid_flag    = 8  // deleted: a deletion record, or removed
};

class Base_info {
public:
	unsigned get_flags() const { return info_flags; }
	void     set_flags(unsigned flags) { info_flags = flags; }

	bool is_edited() const { return info_flags & edited_flag; }
	bool from_patch() const { return info_flags & from_patch_flag; }
	bool in_static() const { return info_flags & in_static_flag; }
	bool is_invalid() const { return info_flags & invalid_flag; }
	void set_edited(bool on) { set_bit(edited_flag, on); }
	void set_from_patch(bool on) { set_bit(from_patch_flag, on); }
	void set_in_static(bool on) { set_bit(in_static_flag, on); }
	void set_invalid(bool on) { set_bit(invalid_flag, on); }

	// Whether a patch file must hold this record: it was edited or read
	// from the patch copy, or it is a static record marked deleted.
	bool need_write() const {
		return (info_flags & (edited_flag | from_patch_flag)) != 0 ||
		       (info_flags & (in_static_flag | invalid_flag)) == (in_static_flag | invalid_flag);
	}

protected:
	explicit Base_info(unsigned flags = 0) : info_flags(flags) {}

	unsigned info_flags;

private:
	void set_bit(unsigned bit, bool on) {
		info_flags = on ? (info_flags | bit) : (info_flags & ~bit);
	}
};

// Frame and quality numbers of the per-frame lists: negative as a 16-bit
// number gives -1 (any), anything else its low 8 bits.
inline int normalize_frame(int v) {
	return static_cast<std::int16_t>(v) < 0 ? -1 : (v & 0xff);
}

// Key order of the lists: the wildcard -1 sorts after every real value.
inline unsigned key16(int v) {
	return static_cast<std::uint16_t>(v);
}

// Reads the rest of a binary part record (size bytes after the shape
// number) into buf, zero-filling what the data lacks. Returns true when
// the record is a deletion record (255 in its last byte).
bool read_binary_record(IDataSource& in, std::uint8_t* buf, std::size_t size);

// Writes the deletion form of a binary part record of record_size bytes
// (shape number included): the shape number, zeros, 255 in the last byte.
void write_binary_deletion(ODataSource& out, int shapenum, std::size_t record_size);

#endif
