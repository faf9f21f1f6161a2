// Drag-and-drop payloads of shapes, terrain chunks, combos and NPCs: the
// targets the browsers offer and accept, and the payload texts, which the
// engine's map window reads too. Pure functions over byte buffers; the
// toolkit side (drag sources, drop targets) lives with the widgets.
#ifndef ZOREL_MAPEDIT_DRAGPAYLOAD_H
#define ZOREL_MAPEDIT_DRAGPAYLOAD_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Target ids registered with the toolkit. Each kind is also offered as
// "text/plain;charset=utf-8" (id + U7_TARGET_TEXT_OFFSET) and as
// "UTF8_STRING" (id + U7_TARGET_UTF8_OFFSET).
enum Drag_target_info : int {
	U7_TARGET_SHAPEID = 137,
	U7_TARGET_CHUNKID = 138,
	U7_TARGET_COMBOID = 139,
	U7_TARGET_NPCID   = 140
};
constexpr int U7_TARGET_TEXT_OFFSET = 100;
constexpr int U7_TARGET_UTF8_OFFSET = 200;

constexpr const char* U7_TARGET_SHAPENAME = "U7SHAPEID";
constexpr const char* U7_TARGET_CHUNKNAME = "U7CHUNKID";
constexpr const char* U7_TARGET_COMBONAME = "U7COMBOID";
constexpr const char* U7_TARGET_NPCNAME   = "U7NPCID";
constexpr const char* U7_TARGET_TEXTNAME  = "text/plain;charset=utf-8";
constexpr const char* U7_TARGET_UTF8NAME  = "UTF8_STRING";

// One target as the toolkit's target entry wants it (flags are always 0).
struct Drag_target {
	const char* target;
	unsigned    flags;
	unsigned    info;
};

// The three targets of a kind, its own first; kind is one of the
// Drag_target_info ids. Copy them into the toolkit's target entries.
std::array<Drag_target, 3> drag_targets(Drag_target_info kind);
// True when the data type name (an atom's name) is one of kind's three
// targets.
bool is_drag_target_name(Drag_target_info kind, std::string_view type_name);
// True when info is kind's id or one of its two text ids.
bool is_drag_target_info(Drag_target_info kind, int info);

// Largest payload texts, terminating NUL included: the buffer sizes the
// encoders are given.
constexpr std::size_t shape_drag_uri_size        = 39;
constexpr std::size_t chunk_drag_uri_size        = 25;
constexpr std::size_t npc_drag_uri_size          = 25;
constexpr std::size_t combo_drag_uri_head_size   = 53;
constexpr std::size_t combo_drag_uri_member_size = 35;
// The buffer for a combo of count members (a negative count counts as 0).
constexpr std::size_t combo_drag_uri_size(int count) {
	return combo_drag_uri_head_size +
	       combo_drag_uri_member_size * static_cast<std::size_t>(count > 0 ? count : 0);
}
// Numbers per combo member: tile x, tile y, lift, shape, frame.
constexpr int combo_drag_member_ints = 5;

// Encoders. Each writes a NUL-terminated text into buf, never more than its
// stated size, and returns the length of the text written (NUL excluded).
// When the numbers do not fit that size the text is empty and the result
// 0, since a cut text would name other numbers; the shape, frame, chunk
// and NPC numbers of a game always fit.

// "file:///U7SHAPEID.<kind>.<shape>.<frame>"; buf holds shape_drag_uri_size.
int encode_shape_drag_uri(char* buf, int file_kind, int shape, int frame);
// "file:///U7CHUNKID.<chunk>"; buf holds chunk_drag_uri_size.
int encode_chunk_drag_uri(char* buf, int chunk);
// "file:///U7NPCID.<npc>"; buf holds npc_drag_uri_size.
int encode_npc_drag_uri(char* buf, int npc);
// "file:///U7COMBOID.<xtiles>.<ytiles>.<right>.<below>.<count>", then
// ".<tx>.<ty>.<lift>.<shape>.<frame>" for each member; members holds
// count x 5 ints and buf holds combo_drag_uri_size(count); the head alone
// must fit combo_drag_uri_head_size.
int encode_combo_drag_uri(char* buf, int xtiles, int ytiles, int right, int below, int count,
                          const int* members);
// The chunk's and the NPC's payload texts whole, empty when the number
// does not fit.
std::string chunk_drag_text(int chunk);
std::string npc_drag_text(int npc);

// Decoders. They read the text up to its length (it need not end in a
// NUL), starting at its first '.', one signed decimal number after each
// dot; reading stops at the first number that cannot be read (or does not
// fit an int) and leaves the values not read as the caller set them.

// Returns the number of values read: 3 when the payload is complete.
int decode_shape_drag_uri(std::string_view text, int* file_kind, int* shape, int* frame);
// Return 1 when the number was read, else 0.
int decode_chunk_drag_uri(std::string_view text, int* chunk);
int decode_npc_drag_uri(std::string_view text, int* npc);
// Reads the five head numbers, then up to count members. members is
// replaced by the members read completely (5 ints each, never more than
// the text can hold); returns their number. A count below 1, or an
// incomplete head, reads no members.
int decode_combo_drag_uri(std::string_view text, int* xtiles, int* ytiles, int* right, int* below,
                          int* count, std::vector<int>& members);

// Type tests: the text begins with "file:///", the kind's target name and
// a dot, or with "/", the name and a dot.
bool is_shape_drag_uri(std::string_view text);
bool is_chunk_drag_uri(std::string_view text);
bool is_npc_drag_uri(std::string_view text);
bool is_combo_drag_uri(std::string_view text);

// What a drop target received, as the toolkit hands it over.
struct Drop_data {
	std::string_view     type_name; // name of the data type's atom
	int                  format;    // bits per unit; payloads are 8
	const unsigned char* data;      // may be null
	int                  length;    // bytes at data; -1 or 0 when none
};

struct Shape_drop {
	int file_kind;
	int shape;
	int frame;
};

// Acceptance of a drop on a shape, chunk or NPC target: the data type is
// one of the kind's three targets, the format is 8 bits, there is data,
// the text passes the kind's type test and every number decodes. Anything
// else gives no value, and the drop is ignored.
std::optional<Shape_drop> accept_shape_drop(const Drop_data& drop);
std::optional<int>        accept_chunk_drop(const Drop_data& drop);
std::optional<int>        accept_npc_drop(const Drop_data& drop);

#endif
