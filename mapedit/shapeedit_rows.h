// The rows of the shape-information window's eight list pages, apart from
// any widget: their keys and key order, the shape information's entries
// turned into rows and rows written back into it, the frame-usecode text
// rule and the misc-name index through which frame names are stored.
// Pure code over Shape_info and the game's text lists; the window's list
// stores hold these rows column by column.
#ifndef ZOREL_MAPEDIT_SHAPEEDIT_ROWS_H
#define ZOREL_MAPEDIT_SHAPEEDIT_ROWS_H

#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

class Shape_info;

// The eight pages, in the order they are built and written back.
enum class List_page {
	effhps,
	brightness,
	warmth,
	objpaperdoll,
	cntrules,
	frameflags,
	frameusecode,
	framenames
};
constexpr int list_page_count = 8;

// A page's key: frame (or shape) alone, frame and quality, or world frame
// and paperdoll spot.
enum class Key_kind { single, frame_quality, frame_spot };
Key_kind list_key_kind(List_page page);

struct List_key {
	int first  = 0; // frame, shape or world frame; -1 any
	int second = 0; // quality (-1 any) or spot; unused for single keys
};

// Keys compare as unsigned 32-bit numbers, so that -1 (any) sorts after
// every real value; the paperdoll spot compares signed. <0, 0 or >0.
int compare_list_keys(Key_kind kind, const List_key& a, const List_key& b);

// Where a key is in a list of keys in key order: the row that holds it,
// or the row to insert before (index == count: after the last row).
struct Row_search {
	bool        found = false;
	std::size_t index = 0;
};
Row_search search_rows(Key_kind kind, const std::vector<List_key>& keys, const List_key& key);

// A value column: a number or a text.
using List_cell = std::variant<int, std::string>;

// One row of a page: the key columns, the value columns in view order, the
// patch and modified marks. Frame-name rows also remember the message
// indexes they were read with and whether Update changed them, so that a
// row the user left alone goes back exactly as it was read.
struct List_row {
	List_key               key;
	std::vector<List_cell> values;
	bool                   patch         = false;
	bool                   modified      = false;
	int                    read_msgid    = -1;
	int                    read_othermsg = -1;
	bool                   updated       = true; // a row not read from an entry
};

// The misc-name index of the open game (text in the game's code page ->
// number; the first number wins for equal texts) and the flag that says
// the texts need saving.
struct Misc_name_table {
	std::map<std::string, int>* index          = nullptr;
	bool*                       texts_modified = nullptr;
	std::string                 codepage;
};
// The number of the code-page text, or -1.
int find_misc_name(const Misc_name_table& table, const std::string& text);
// Appends the code-page text as a new misc name, enters it in the index
// and marks the texts modified; the new number.
int add_misc_name(Misc_name_table& table, const std::string& text);
// The number of the UTF-8 text, adding it when needed. A text the code
// page cannot hold becomes the empty text.
int misc_name_index(Misc_name_table& table, const char* text);

// What turning entries into rows and back needs besides the entries.
struct List_context {
	std::string     item_name; // the shape's item name as the window shows it (UTF-8)
	Misc_name_table misc;
	// Effective hit points with a quality are dropped at write-back (the
	// user changed the class to one without qualities in this window).
	bool drop_hp_qualities = false;
};

// Whether a shape class (the low 4 bits of tfa1) has qualities: 2, 6, 7,
// 11, 12 and 13; the same by the index of the shape-class combo.
bool shape_class_has_qualities(int shape_class);
bool class_index_has_qualities(int index);

// Whether the page's list holds entries (invalid ones count).
bool list_has_entries(List_page page, const Shape_info& info);
// One row per entry that is not invalid, in list order.
std::vector<List_row> rows_from_info(List_page page, const Shape_info& info,
                                     const List_context& context);
// Writes the page back: unchecked, every entry that is not static goes
// (static ones stay as deletions); checked, the rows replace the list,
// static entries without a row staying as deletions.
void write_rows_back(List_page page, Shape_info& info, bool checked,
                     const std::vector<List_row>& rows, List_context& context);

// Update of an existing row: the values the row takes (frame flags keep
// the row's bits 13 to 31, which no toggle shows).
std::vector<List_cell> updated_values(List_page page, const List_row& existing,
                                      const std::vector<List_cell>& incoming);

// Frame-usecode text: the number at its start (base detection: decimal,
// "0x" hexadecimal, leading "0" octal), or -1 without one; the name is
// the text when it does not begin with a number.
struct Usecode_ref {
	int         number = -1;
	std::string name;
};
Usecode_ref parse_usecode_text(const std::string& text);
// The name when there is one, else the number in decimal.
std::string usecode_text(int number, const std::string& name);

// The paperdoll spot stored for an index of the spot combo (18 is spot
// 102) and the index showing a spot.
int paperdoll_spot_for_index(int index);
int paperdoll_index_for_spot(int spot);

// Which paperdoll widgets are in use for the ready-spot combo index R, the
// first alternate-spot index A and the spot: frames 1 and 2, frame 3, and
// the largest type (0: the type is not used).
struct Paperdoll_use {
	bool frames12 = false;
	bool frame3   = false;
	int  max_type = 0;
};
Paperdoll_use paperdoll_use(int ready_index, int altready_index, int spot);

#endif
