// The shape-information window's editing state, kept by the application
// object between one open of the window and the next.
#ifndef ZOREL_MAPEDIT_SHAPEEDIT_H
#define ZOREL_MAPEDIT_SHAPEEDIT_H

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Shape_file_info;
class Shape_info;
class Shape_single;

// Values typed for a frame other than the shown one, waiting for Apply:
// the hot spot as the frame's extents right of and below it, and the
// weapon-in-hand pair (255 = none).
struct Frame_edit {
	int originx = 0;
	int originy = 0;
	int wihx    = 255;
	int wihy    = 255;
};

struct Shape_window_state {
	GtkWidget* window = nullptr;
	// What the window was opened for; Apply acts on these, not on the
	// number "shinfo_shape" shows (a preset row can change that).
	Shape_info*      info  = nullptr; // null for any file but the main shapes file
	Shape_file_info* file  = nullptr;
	int              shape = -1;

	std::map<int, Frame_edit> frame_edits;
	int                       current_frame   = -1;
	bool                      window_opening  = false; // Filling: no modified flag.
	bool                      frame_switching = false; // Refilling the per-frame spins.
	// Made once for the files they draw from and kept from one open to the
	// next; only for the files that are open. The main preview depends on
	// the file the window is opened for, the others on the game.
	std::unique_ptr<Shape_single>              main_preview;
	std::vector<std::unique_ptr<Shape_single>> previews;
	std::vector<const void*>                   previews_made_for; // the files, as they were
	// What the fill put into each widget (by builder id), and the name it
	// showed: a value whose widget still shows it is saved as it was read.
	std::map<std::string, int> filled;
	std::string                filled_name;

	void remember(const char* id, GtkWidget* widget);
	bool untouched(const char* id, GtkWidget* widget) const;

	Shape_window_state();
	~Shape_window_state();
};

// Forgets the gump information read for the gump page (a game change).
void reset_gump_info_loaded();

#endif
