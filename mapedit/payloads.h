// The payloads of the engine link's map-object messages (object, container,
// barge, egg, NPC), of the engine state, and the length-prefixed strings.
// Integers are little-endian and packed; a text is a u32 byte count and
// its bytes, sent up to its first NUL.
//
// encode_* build a payload into a caller's buffer and return its length,
// or -1 (nothing written) when it would exceed server_max_payload.
// write_* encode and send one frame over the link: 0 sent, -1 otherwise.
// read_* decode a received payload and return whether it is well-formed;
// they never read beyond data + length. On failure the out-parameters are
// partly filled (fields at and after the fault read as 0 or empty).
#ifndef ZOREL_MAPEDIT_PAYLOADS_H
#define ZOREL_MAPEDIT_PAYLOADS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mapedit/link.h"

using Payload_buffer = std::array<std::uint8_t, server_max_payload>;

// Fixed sizes; the variable texts and schedules come on top.
constexpr int object_payload_base    = 36;
constexpr int container_payload_base = 39;
constexpr int barge_payload_size     = 40;
constexpr int egg_payload_base       = 64;
constexpr int npc_payload_base       = 114;
constexpr int npc_schedule_size      = 16;
constexpr int info_payload_size      = 19;

// One schedule of an NPC, as its 16-byte record.
struct Npc_schedule {
	std::uint16_t time = 0; // Time slot, 0 to 7.
	std::uint16_t type = 0; // Schedule type.
	std::int32_t  tx   = 0;
	std::int32_t  ty   = 0;
	std::int32_t  tz   = 0;
	bool          operator==(const Npc_schedule& o) const {
		         return time == o.time && type == o.type && tx == o.tx && ty == o.ty && tz == o.tz;
	}
};

// --- Audio (type play_audio): kind, number, volume, repeat; 6 bytes ------
int encode_audio_message(Payload_buffer& out, int kind, int number, int volume, bool repeat);

// --- Object (types object, combo_pick, combo_toggle): 36 + name bytes ----
int  encode_object_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                           int shape, int frame, int quality, const std::string& name);
int  write_object_message(Server_message_type type, std::uint64_t handle, int tx, int ty, int tz,
                          int shape, int frame, int quality, const std::string& name);
bool read_object_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                         int& ty, int& tz, int& shape, int& frame, int& quality, std::string& name);

// --- Container (type container): the object, then resistance (its low
// byte), invisible and okay_to_take: 39 + name bytes ----------------------
int  encode_container_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                              int shape, int frame, int quality, const std::string& name,
                              int resistance, bool invisible, bool okay_to_take);
int  write_container_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame,
                             int quality, const std::string& name, int resistance, bool invisible,
                             bool okay_to_take);
bool read_container_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                            int& ty, int& tz, int& shape, int& frame, int& quality,
                            std::string& name, int& resistance, bool& invisible,
                            bool& okay_to_take);

// --- Barge (type barge): 40 bytes ------------------------------------------
int  encode_barge_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz,
                          int shape, int frame, int xtiles, int ytiles, int dir);
int  write_barge_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame,
                         int xtiles, int ytiles, int dir);
bool read_barge_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx,
                        int& ty, int& tz, int& shape, int& frame, int& xtiles, int& ytiles,
                        int& dir);

// --- Egg (type egg): 64 + text bytes ----------------------------------------
int encode_egg_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz, int shape,
                       int frame, int kind, int criteria, int probability, int distance,
                       bool nocturnal, bool once, bool hatched, bool auto_reset, int data1,
                       int data2, int data3, const std::string& text);
int write_egg_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int kind,
                      int criteria, int probability, int distance, bool nocturnal, bool once,
                      bool hatched, bool auto_reset, int data1, int data2, int data3,
                      const std::string& text);
bool read_egg_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx, int& ty,
                      int& tz, int& shape, int& frame, int& kind, int& criteria, int& probability,
                      int& distance, bool& nocturnal, bool& once, bool& hatched, bool& auto_reset,
                      int& data1, int& data2, int& data3, std::string& text);

// --- NPC (type npc): 114 + name + usecode name + 16 per schedule ---------
// The count is written as given; records follow only when it is above 0
// (and then schedules must hold them: a null array is refused).
int encode_npc_message(Payload_buffer& out, std::uint64_t handle, int tx, int ty, int tz, int shape,
                       int frame, int face, const std::string& name, std::int16_t npc_number,
                       std::int16_t ident, int usecode, const std::string& usecode_name,
                       const int properties[12], std::int16_t attack_mode, std::int16_t alignment,
                       std::uint32_t oflags, std::uint32_t xflags, std::uint32_t type_flags,
                       std::int16_t schedule_count, const Npc_schedule* schedules);
int write_npc_message(std::uint64_t handle, int tx, int ty, int tz, int shape, int frame, int face,
                      const std::string& name, std::int16_t npc_number, std::int16_t ident,
                      int usecode, const std::string& usecode_name, const int properties[12],
                      std::int16_t attack_mode, std::int16_t alignment, std::uint32_t oflags,
                      std::uint32_t xflags, std::uint32_t type_flags, std::int16_t schedule_count,
                      const Npc_schedule* schedules);
// Well-formed exactly when the last schedule ends the payload; a negative
// schedule count fails.
bool read_npc_message(const std::uint8_t* data, int length, std::uint64_t& handle, int& tx, int& ty,
                      int& tz, int& shape, int& frame, int& face, std::string& name,
                      std::int16_t& npc_number, std::int16_t& ident, int& usecode,
                      std::string& usecode_name, int properties[12], std::int16_t& attack_mode,
                      std::int16_t& alignment, std::uint32_t& oflags, std::uint32_t& xflags,
                      std::uint32_t& type_flags, std::vector<Npc_schedule>& schedules);

// --- Engine state (reply to info): 19 bytes; the engine's side sends it ----
int encode_info_message(Payload_buffer& out, int version, int edit_lift, int hide_lift,
                        bool map_editing, bool tile_grid, bool map_modified, int edit_mode);
int write_info_message(int version, int edit_lift, int hide_lift, bool map_editing, bool tile_grid,
                       bool map_modified, int edit_mode);
// Well-formed exactly when length is 19. A shorter payload fills nothing; a
// longer one fills the fields from its first 19 bytes.
bool read_info_message(const std::uint8_t* data, int length, int& version, int& edit_lift,
                       int& hide_lift, bool& map_editing, bool& tile_grid, bool& map_modified,
                       int& edit_mode);

// --- Small incoming payloads ------------------------------------------------
// select_status: a byte each for "has a selection" and "clipboard not
// empty"; bytes missing from a short payload read as 0.
void read_select_status(const std::uint8_t* data, int length, bool& has_selection,
                        bool& clipboard_full);
// play_audio from the engine: true, with the text from byte 1 up to its NUL
// or the payload's end, when the payload has at least 2 bytes and byte 0 is
// 0; false (text untouched) otherwise.
bool read_play_audio_text(const std::uint8_t* data, int length, std::string& text);

// --- View position (type view_pos): x, y, w, h of the engine's view in
// tiles and a fifth value (-1); all five -1 ask the engine for its view ---
constexpr int view_pos_payload_size = 20;
constexpr int view_pos_report_size  = 16;
using View_pos_payload              = std::array<std::uint8_t, view_pos_payload_size>;
View_pos_payload encode_view_pos_message(int x, int y, int w, int h, int extra = -1);
// The engine's report: well-formed when it holds at least the four values
// (16 bytes); nothing is filled otherwise.
bool read_view_pos_message(const std::uint8_t* data, int length, int& x, int& y, int& w, int& h);

// --- Length-prefixed strings over a moving cursor (also the combo file's) --
// Writes the u32 length of s up to its first NUL, then those bytes; the
// cursor moves past both. The caller provides 4 + that length bytes.
void put_string(std::uint8_t*& cursor, const std::string& s);
// Reads a u32 length and that many bytes into s, moving the cursor past
// both. False, cursor and s unchanged, when they would run past end.
bool get_string(const std::uint8_t*& cursor, const std::uint8_t* end, std::string& s);

#endif
