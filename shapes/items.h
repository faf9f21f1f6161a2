// The game's texts: three program-wide lists of strings (item names, one per
// shape; text messages, the game's messages from number 1024 on, stored
// from index 0; misc names, further names the editors show and extend),
// loaded when a game opens from textmsg.txt or text.flx and the engine's
// own message files, and saved as <PATCH>/textmsg.txt. Also the numbered
// game strings that fall back on a built-in default.
#ifndef ZOREL_SHAPES_ITEMS_H
#define ZOREL_SHAPES_ITEMS_H

#include <string>
#include <vector>

#include "files/msgfile.h"

class IDataSource;

// An index past the end of a list reads as "Missing String". A returned
// pointer stays valid until its list changes. The setters grow the list
// (with empty entries) to hold index i.
int         get_num_item_names();
const char* get_item_name(unsigned i);
void        set_item_name(unsigned i, const char* text);
int         get_num_text_msgs();
const char* get_text_msg(unsigned i);
void        set_text_msg(unsigned i, const char* text);
int         get_num_misc_names();
const char* get_misc_name(unsigned i);
void        set_misc_name(unsigned i, const char* text);

// Empties the three lists and counts a new text generation.
void reset_texts();
int  get_text_generation();

// One engine message file: object objnum of the archive at path, or the
// whole file at path when objnum is -1.
struct Engine_message_source {
	std::string path;
	int         objnum;
};

// The engine message sources in merging order: object 20 of zorel.flx,
// its language object (23, 21, 22 for languages 1, 2, 3), then
// <PATCH>/zorelmsg.txt and its language file when <PATCH> is defined.
std::vector<Engine_message_source> engine_message_sources(int language);

// Merges the numbered messages of a message file's global list (slot k =
// message number k) into the text messages from index first on: the list
// grows to hold the highest number; absent messages keep what was there.
void merge_engine_messages(const Text_msg_reader::Entry_list& entries, unsigned first);

// Merges the engine message sources, then applies the textmsg file (null:
// none): its "shapes" and "miscnames" sections replace those lists, its
// "msgs" entries replace the messages of the same index. Throws
// zorel_exception when no engine message loaded at all.
void load_textmsg_file(IDataSource* textmsg, const std::vector<Engine_message_source>& sources,
                       int reader_option);

// Reloads the three lists for the current game: <PATCH>/textmsg.txt, else
// <STATIC>/textmsg.txt, else the game's text.flx with the engine messages
// merged after its own. Throws what load_textmsg_file throws.
void setup_text(bool is_si, bool expansion, bool sibeta, int language, int reader_option);

// Writes the three lists to <PATCH>/textmsg.txt. Throws
// file_open_exception, or file_write_exception when the file cannot be
// completed (the old copy then stays).
void write_textmsg_file();

// Numbered game strings: the game's text message N - 1024 when it is
// there and not empty, else a built-in default.
struct StringsBase {
	template <int N, int Version, class Result> class String {
	public:
		explicit String(Result def) : default_text(def) {}
		virtual ~String() = default;

		// The default when use_default; else the game's message when not
		// empty (past the loaded messages that is "Missing String"), else
		// the default.
		virtual Result text(bool use_default) const {
			if (!use_default) {
				const char* msg = get_text_msg(N - 1024);
				if (msg && *msg) {
					return msg;
				}
			}
			return default_text;
		}
		virtual Result get(bool use_default) const { return text(use_default); }

		// The process-wide object of this number.
		static const String object;

	private:
		Result default_text;
	};
};

template <int N, int Version, class Result>
const StringsBase::String<N, Version, Result> StringsBase::String<N, Version, Result>::object{""};

// The twelve game strings of the program (their objects are made in
// items.cc).
extern template class StringsBase::String<1425, 1, const char*>;
extern template class StringsBase::String<1426, 1, const char*>;
extern template class StringsBase::String<1427, 1, const char*>;
extern template class StringsBase::String<1428, 1, const char*>;
extern template class StringsBase::String<1429, 1, const char*>;
extern template class StringsBase::String<1430, 1, const char*>;
extern template class StringsBase::String<1431, 1, const char*>;
extern template class StringsBase::String<1433, 1, const char*>;
extern template class StringsBase::String<1434, 1, const char*>;
extern template class StringsBase::String<1435, 1, const char*>;
extern template class StringsBase::String<1436, 1, const char*>;
extern template class StringsBase::String<1437, 1, const char*>;

#endif
