// Paths and files: the path alias table, the file utilities that expand
// aliases and retry with upper-cased names, and the program's home and data
// folders with the console logs.
#ifndef ZOREL_FILES_UTILS_H
#define ZOREL_FILES_UTILS_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dirstream.h"

// --- Path aliases ---------------------------------------------------------

// Defines alias (with its brackets, "<STATIC>") as value; an empty value
// removes it. A value containing its own alias ends the program (exit 1).
void add_system_path(const std::string& alias, const std::string& value);
void clear_system_path(const std::string& alias);
// new_alias gets old_alias's stored value, or is removed when it has none.
void clone_system_path(const std::string& new_alias, const std::string& old_alias);
bool is_system_path_defined(const std::string& alias);
// Expands the aliases at the front of path and turns '\' into '/'. An
// undefined alias stays in the text. A tenth look-up ends the program.
std::string get_system_path(const std::string& path);
void        store_system_paths();
void        reset_system_paths();

void        to_upper(std::string& s);
std::string to_upper(const std::string& s);

// --- File utilities -------------------------------------------------------

using Input_stream_factory  = std::function<std::unique_ptr<std::istream>(
        const char* path, std::ios_base::openmode mode)>;
using Output_stream_factory = std::function<std::unique_ptr<std::ostream>(
        const char* path, std::ios_base::openmode mode)>;

// An empty function object puts the default factory back.
void set_input_stream_factory(Input_stream_factory factory);
void set_output_stream_factory(Output_stream_factory factory);

// A stream in good state; throws file_open_exception naming the expanded
// path when no letter-case form opens. Directories are refused.
std::unique_ptr<std::istream> open_input_stream(const char* path, bool is_text = false);
// A stream onto a temporary file beside the target; the target is replaced
// when the stream is committed (commit_output_stream, or its destruction
// while no exception unwinds). Throws file_open_exception.
std::unique_ptr<std::ostream> open_output_stream(const char* path, bool is_text = false);
// Flushes and puts the written file in place of the target. False, with
// the previous file kept, when anything failed. Streams from a replaced
// output factory are only flushed.
bool commit_output_stream(std::ostream& out);
// Drops what was written: the previous file stays as it was. Streams from
// a replaced output factory are left alone.
void discard_output_stream(std::ostream& out);
// Null when no letter-case form of the folder opens.
std::unique_ptr<Directory_stream> open_directory(const char* path);
// "<PATCH>/" + name, else "<STATIC>/" + name; null when neither opens.
std::unique_ptr<std::istream> open_patch_or_static_stream(const char* name, bool is_text = false);

// True for files and folders, with the letter-case retry.
bool        file_exists(const char* path);
inline bool file_exists(const std::string& path) {
	return file_exists(path.c_str());
}
// Appends folder part + name for every match of the mask's last
// component (letter case ignored), sorted. Always 0.
int list_files(const std::string& mask, std::vector<std::string>& out, bool quiet = false);
// CRC-32 (reflected 0xEDB88320, start 0, no final inversion) of a whole
// file; 0 when it cannot be opened.
std::uint32_t crc32_of_file(const char* path, bool quiet = false);
// The same checksum over memory, continuing from crc.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t len);

// 0 when created, -1 otherwise (already there or a failure). The folder
// always gets mode 0755; mode is kept for the interface. A name that still
// begins with an undefined alias creates nothing.
int  make_directory(const char* path, int mode = 0755, bool parents = false);
void remove_file(const char* path);
// 0 on success, -1 on failure; a symbolic link is removed as a link. The
// names below the folder are used as listed, never expanded. An empty path
// and the root are refused in every spelling ("/..", "/x/..", "\.\", a
// link before a last ".."), before anything is listed or removed.
int remove_directory(const char* path, bool recursive = false);
// Throws file_open_exception, file_read_exception or file_write_exception.
void copy_file(const char* src, const char* dest);
int  change_directory(const char* path);

std::string_view directory_part(std::string_view path);
std::string_view file_name_part(std::string_view path);

// The name of from in the folder of map map_num ("<PATCH>/u7map", 26 ->
// "<PATCH>/map1a/u7map"). The string form gives "" when map_num is not
// 0..255 or from holds no '/'; the char form then copies from unchanged.
std::string Get_mapped_name(std::string_view from, int map_num);
char*       Get_mapped_name(const char* from, int map_num, char* to);
// The first map among start .. start+count-1 (clipped to 0..255) whose
// static or patch folder exists; -1 when none.
int find_next_map(int start, int count);

std::string quote_for_command_line(std::string_view arg);
std::string quote_for_shell(std::string_view arg);
char*       newstrdup(const char* s);

std::uint32_t floor_log2(std::uint32_t n);
std::uint32_t floor_power_of_two(std::uint32_t n);
std::uint32_t ceil_power_of_two(std::uint32_t n);

// --- Home and data folders, console logs ----------------------------------

std::string get_home_dir();
void        set_home_dir(std::string dir);
// The user's data folder ($XDG_DATA_HOME, ~/.local/share); "" when none.
std::string query_local_appdata();
void        setup_program_paths();
// Defines <DATA> as the first of data_path, "data" and the program's own
// data folder that holds zorel.flx; ends the program (-1) when none does.
void setup_data_dir(const std::string& data_path, const char* argv0);
void redirect_output(const char* prefix = "studio_");
void cleanup_output(const char* prefix = "studio_");
void remove_log_if_empty(std::FILE* stream, const std::string& path);

#endif
