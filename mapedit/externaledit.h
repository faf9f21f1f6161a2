// The round trip through the external image editor: a frame, a whole shape
// (.shp) or a flat shape's frames as one tiled picture are written into
// <SAVEGAME>/itmp and the configured editor is started on the file; every
// file handed out is watched, and a newer modification time reads it back
// into the shape. The files go when another game opens or the editor ends.
#ifndef ZOREL_MAPEDIT_EXTERNALEDIT_H
#define ZOREL_MAPEDIT_EXTERNALEDIT_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Shape_chooser;

// One file handed to the editor.
struct External_edit_file {
	std::string  image_file;     // base name of the data file, found again by it
	std::string  path;           // the temporary file
	std::int64_t mtime      = 0; // nanoseconds, when last written or read back
	int          shape      = 0;
	int          frame      = 0; // 0 in the tiled form
	int          tiles      = 0; // per row (or column) of the tiled form; 0 = not tiled
	bool         by_columns = false;
	bool         shp_form   = false; // a whole shape rather than a picture
};

// The records, in order of hand-out.
const std::vector<std::unique_ptr<External_edit_file>>& editing_files();
// The poll timer's source id, -1 when none runs.
int editing_timer();

// The temporary file's name inside the folder, "/" first: the data file's
// name keeping only 0-9, A-Z, a-z, '-', '.' and '_' ("shape" when nothing
// is left), then ".s<shape>_f<frame>" or, tiled, ".s<shape>_<r|c><tiles>",
// then ".shp" or ".png".
std::string edit_file_name(const std::string& data_file, int shape, int frame, int tiles,
                           bool by_columns, bool shp_form);
// The tiled picture's size in pixels for n frames with t tiles per row
// (or per column when by_columns).
void tiled_size(int n, int t, bool by_columns, int& width, int& height);
// The editor's argument vector: the command split as a command line is
// (quotes and backslashes, no shell), then path as one argument. Empty
// when the command cannot be split or names no program.
std::vector<std::string> editor_argv(const std::string& command, const std::string& path);

// Reads back every file whose modification time grew; drops the records
// of files that are gone. Always true (the timer keeps running).
bool check_editing_files();
// Reads one changed file back into its shape.
void reload_edited_file(External_edit_file& file);
// A last check, then every temporary file is deleted, the list emptied and
// the timer stopped.
void clear_editing_files();

// "Edit tiled...": the dialog asking for the tiles per row or column.
void open_export_tiles_window(Shape_chooser* chooser);
// A browser going away is no longer the dialog's.
void forget_export_tiles_chooser(Shape_chooser* chooser);

#endif
