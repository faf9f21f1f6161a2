// The list pages of the shape-information window: effective hit points,
// brightness, warmth, object paperdoll, content rules, frame flags, frame
// usecode and frame names. Their check and "any" toggles switch boxes and
// spins through the page-switch table of mapedit/shapeedit.cc; the gump
// class combo's handler lives there too, with the gump page.
#include "mapedit/shapeedit_lists.h"

#include <gtk/gtk.h>

#include <string>

#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/shapeedit_pages.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/shapeinf/shapeinf.h"
#include "shapes/shapevga.h"

namespace {
	// One store column. Its position in Page::columns is also its number in the tree store, so
	// reordering entries shifts what the store functions below read and write.
	struct Column {
		const char* title;
		// Picks the store type, G_TYPE_STRING or G_TYPE_INT, and with it the alternative a row's
		// cell must hold. std::get throws when the two disagree.
		bool        text;
		// A hidden column is still stored, read and written like the others; just its view column
		// is not shown, as with the paperdoll's DShape and DFrame columns.
		bool        visible;
	};

	// What tells one page from another. Every widget id is "shinfo_" +
	// name + "_" + a suffix.
	struct Page {
		// Has to equal the entry's position in the table below, because page_of indexes by the
		// enumerator and cursor_handlers is matched by position.
		List_page           page;
		const char*         name;
		std::vector<Column> columns;    // the key columns, then the value columns
		// Also the offset between store columns and List_row::values: cell i sits in column
		// key_count + i. For frame names, with 2 keys, "Name" is column 3 and therefore values[1].
		int                 key_count;  // 1 or 2
		// A suffix for wid, not a whole id: "frame_type" on the effhps page becomes
		// "shinfo_effhps_frame_type".
		const char*         key_type;   // the any-value toggle of the first key
		const char*         key_num;    // its spin
		// False for the paperdoll although it has two keys: its second key is a spot chosen in a
		// combo, which read_key and set_objpaperdoll_widgets handle separately.
		bool                quality;    // the second key is a quality
		bool                by_class;   // the quality widgets follow the shape class
		// Adds three integer columns behind the picture. They have to be carried in the store
		// because a row is rebuilt from it when the page is saved.
		bool                keeps_read; // rows keep the message indexes they were read with
	};

	// In List_page order. A new page needs an entry here, one at the same place in
	// cursor_handlers, and a case in both read_values and set_widgets.
	const Page pages[list_page_count] = {
	        {List_page::effhps,
	         "effhps",
	         {{"Frame", false, true}, {"Quality", false, true}, {"Hit Points", false, true}},
	         2,
	         "frame_type",
	         "frame_num",
	         true,
	         true,
	         false},
	        {List_page::brightness,
	         "brightness",
	         {{"Frame", false, true}, {"Brightness", false, true}},
	         1,
	         "frame_type",
	         "frame_num",
	         false,
	         false,
	         false},
	        {List_page::warmth,
	         "warmth",
	         {{"Frame", false, true}, {"Warmth", false, true}},
	         1,
	         "frame_type",
	         "frame_num",
	         false,
	         false,
	         false},
	        {List_page::objpaperdoll,
	         "objpaperdoll",
	         {{"Frame", false, true},
	          {"Spot", false, true},
	          {"Trans", false, true},
	          {"Gender", false, true},
	          {"Spot frame", false, true},
	          {"DShape", false, false},
	          {"DFrame0", false, false},
	          {"DFrame1", false, false},
	          {"DFrame2", false, false},
	          {"DFrame3", false, false}},
	         2,
	         "wframe_type",
	         "wframe",
	         false,
	         false,
	         false},
	        {List_page::cntrules,
	         "cntrules",
	         {{"Shape", false, true}, {"Accept", false, true}},
	         1,
	         "shape_type",
	         "shape_num",
	         false,
	         false,
	         false},
	        {List_page::frameflags,
	         "frameflags",
	         {{"Frame", false, true}, {"Quality", false, true}, {"Flags", false, true}},
	         2,
	         "frame_type",
	         "frame_num",
	         true,
	         false,
	         false},
	        {List_page::frameusecode,
	         "frameusecode",
	         {{"Frame", false, true}, {"Quality", false, true}, {"Usecode", true, true}},
	         2,
	         "frame_type",
	         "frame_num",
	         true,
	         false,
	         false},
	        {List_page::framenames,
	         "framenames",
	         {{"Frame", false, true},
	          {"Quality", false, true},
	          {"Type", false, false},
	          {"Name", true, true},
	          {"Other Type", false, false},
	          {"(Pre|Suf)fix/Default", true, true}},
	         2,
	         "frame_type",
	         "frame_num",
	         true,
	         true,
	         true},
	};

	// The enumerator is used as an array index without a check, so it must lie in 0 to
	// list_page_count - 1.
	const Page& page_of(List_page page) {
		return pages[static_cast<int>(page)];
	}

	// Returns a temporary string. Callers that pass wid(...).c_str() rely on it living until the
	// end of that full expression, so the pointer must not be stored.
	std::string wid(const Page& p, const char* suffix) {
		return std::string("shinfo_") + p.name + "_" + suffix;
	}

	// Store columns after the key and value columns.
	int patch_column(const Page& p) {
		// The bookkeeping columns start right after the declared ones. For frame names with its 6
		// columns: patch 6, modified 7, picture 8, read indexes 9 and 10, updated mark 11.
		return static_cast<int>(p.columns.size());
	}
	int modified_column(const Page& p) {
		return patch_column(p) + 1;
	}
	int image_column(const Page& p) {
		return patch_column(p) + 2;
	}
	// Frame names only: the read message indexes and the updated mark.
	int read_column(const Page& p) {
		return patch_column(p) + 3;
	}
	int column_count(const Page& p) {
		// Must agree with the number of types create_store collects: 6 + 6 = 12 for frame names, 2
		// + 3 = 5 for brightness.
		return patch_column(p) + (p.keeps_read ? 6 : 3);
	}

	GtkTreeView* view_of(ZorelStudio& s, const Page& p) {
		// The type check covers a missing widget as well as an id that belongs to another kind of
		// widget; callers treat null as a page that is not there.
		GtkWidget* w = s.get_widget(wid(p, "list").c_str());
		return w && GTK_IS_TREE_VIEW(w) ? GTK_TREE_VIEW(w) : nullptr;
	}
	// Null also while the view has no model yet, which is how prepare_list_views tells a first
	// opening from a later one. A non-null result implies that view_of is non-null too.
	GtkTreeStore* store_of(ZorelStudio& s, const Page& p) {
		GtkTreeView*  view  = view_of(s, p);
		GtkTreeModel* model = view ? gtk_tree_view_get_model(view) : nullptr;
		return model && GTK_IS_TREE_STORE(model) ? GTK_TREE_STORE(model) : nullptr;
	}

	// --- Store rows ---------------------------------------------------------------

	List_row read_store_row(const Page& p, GtkTreeModel* model, GtkTreeIter* iter) {
		// Rebuilds a whole row from the store, the counterpart of write_store_row except for the
		// picture, which is derived from the key and is not read back.
		List_row row;
		gtk_tree_model_get(model, iter, 0, &row.key.first, -1);
		if (p.key_count > 1) {
			gtk_tree_model_get(model, iter, 1, &row.key.second, -1);
		}
		for (std::size_t c = p.key_count; c < p.columns.size(); c++) {
			const int col = static_cast<int>(c);
			if (p.columns[c].text) {
				// GTK hands out a newly allocated copy of a string cell, or null for an unset one,
				// and the receiver has to release it; take_text is given that pointer.
				gchar* text = nullptr;
				gtk_tree_model_get(model, iter, col, &text, -1);
				row.values.emplace_back(take_text(text));
			} else {
				int value = 0;
				gtk_tree_model_get(model, iter, col, &value, -1);
				row.values.emplace_back(value);
			}
		}
		// The marks live in G_TYPE_INT columns, so GTK writes an int through each pointer. Passing
		// the address of a bool here would overwrite its neighbours.
		int patch = 0, modified = 0;
		gtk_tree_model_get(model, iter, patch_column(p), &patch, modified_column(p), &modified, -1);
		row.patch    = patch != 0;
		row.modified = modified != 0;
		if (p.keeps_read) {
			int updated = 1;
			gtk_tree_model_get(model, iter, read_column(p), &row.read_msgid, read_column(p) + 1,
			                   &row.read_othermsg, read_column(p) + 2, &updated, -1);
			row.updated = updated != 0;
		}
		return row;
	}

	// Writes what an edit may change: the values, the modified mark and, for frame names, the
	// updated mark. Keys, patch mark, picture and read indexes stay as they are, so
	// update_list_page can use it on an existing row.
	void write_store_values(const Page& p, GtkTreeStore* store, GtkTreeIter* iter,
	                        const List_row& row) {
		for (std::size_t c = p.key_count; c < p.columns.size(); c++) {
			// The row needs one cell per value column, in column order; at() throws if it is
			// shorter.
			const List_cell& cell = row.values.at(c - p.key_count);
			const int        col  = static_cast<int>(c);
			if (p.columns[c].text) {
				gtk_tree_store_set(store, iter, col, std::get<std::string>(cell).c_str(), -1);
			} else {
				gtk_tree_store_set(store, iter, col, std::get<int>(cell), -1);
			}
		}
		gtk_tree_store_set(store, iter, modified_column(p), int(row.modified), -1);
		if (p.keeps_read) {
			gtk_tree_store_set(store, iter, read_column(p) + 2, int(row.updated), -1);
		}
	}

	// Fills a freshly added row completely. The image may be null, which leaves the picture cell
	// empty; otherwise the store takes its own reference and the caller's pointer keeps its own.
	void write_store_row(const Page& p, GtkTreeStore* store, GtkTreeIter* iter, const List_row& row,
	                     const Gobject_ptr<GdkPixbuf>& image) {
		gtk_tree_store_set(store, iter, 0, row.key.first, patch_column(p), int(row.patch),
		                   image_column(p), image.get(), -1);
		if (p.key_count > 1) {
			gtk_tree_store_set(store, iter, 1, row.key.second, -1);
		}
		if (p.keeps_read) {
			gtk_tree_store_set(store, iter, read_column(p), row.read_msgid, read_column(p) + 1,
			                   row.read_othermsg, -1);
		}
		write_store_values(p, store, iter, row);
	}

	// Collects the keys in row order, so that a position in the result is also the row's position
	// in the store. update_list_page and remove_from_list_page use the index from search_rows that
	// way.
	std::vector<List_key> store_keys(const Page& p, GtkTreeModel* model) {
		std::vector<List_key> keys;
		GtkTreeIter           iter;
		for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
		     ok      = gtk_tree_model_iter_next(model, &iter)) {
			List_key key;
			gtk_tree_model_get(model, &iter, 0, &key.first, -1);
			if (p.key_count > 1) {
				gtk_tree_model_get(model, &iter, 1, &key.second, -1);
			}
			keys.push_back(key);
		}
		return keys;
	}

	// --- Pictures -------------------------------------------------------------------

	Shape_file_info* window_file(ZorelStudio& s) {
		// The file being edited is attached to the window as object data. Without a window or
		// without that data the result is null, and row_image then gives no picture.
		GtkWidget* win = s.get_widget("shape_window");
		return win ? static_cast<Shape_file_info*>(g_object_get_data(G_OBJECT(win), "file_info"))
		           : nullptr;
	}
	int window_shape(ZorelStudio& s) {
		return get_widget_number(s.get_widget("shinfo_shape"));
	}

	// Whether the shape's own information (or the default of a shape
	// without any) has the translucency flag.
	bool shape_is_translucent(ZorelStudio& s, int shape) {
		Shape_file_info* shapes = s.get_shapes_file();
		// Goes to the shapes file, not to the window's file. The dynamic_cast yields null when the
		// opened file is of another class, and the answer is then false.
		auto* vga = shapes ? dynamic_cast<Shapes_vga_file*>(shapes->get_vga_file()) : nullptr;
		if (!vga) {
			return false;
		}
		const auto& map = vga->get_info_map();
		const auto  it  = map.find(shape);
		// A shape without an entry in the map counts as opaque.
		return it != map.end() && it->second.is_translucent();
	}

	// The picture of a row: its frame of the window's shape (the rule's
	// shape, frame 0, for content rules); none for a key of -1.
	Gobject_ptr<GdkPixbuf> row_image(ZorelStudio& s, const Page& p, const List_row& row,
	                                 bool translucent) {
		// A negative key stands for any frame or any shape, so there is no single picture to show.
		if (row.key.first < 0) {
			return nullptr;
		}
		// Here the key is a shape number, not a frame, and the translucent argument is ignored:
		// the flag has to come from the shape the rule names, not from the one being edited.
		if (p.page == List_page::cntrules) {
			Shape_file_info* shapes = s.get_shapes_file();
			return shapes ? s.get_shape_pixbuf(shapes->get_vga_file(), row.key.first, 0, true,
			                                   shape_is_translucent(s, row.key.first))
			              : nullptr;
		}
		Shape_file_info* file = window_file(s);
		return file ? s.get_shape_pixbuf(file->get_vga_file(), window_shape(s), row.key.first, true,
		                                 translucent)
		            : nullptr;
	}

	// --- Editing widgets ------------------------------------------------------------

	const char* const frame_flag_ids[13] = {
	        "shinfo_frameflags_flag0", "shinfo_frameflags_flag1",  "shinfo_frameflags_flag2",
	        "shinfo_frameflags_flag3", "shinfo_frameflags_flag4",  "shinfo_frameflags_flag5",
	        "shinfo_frameflags_flag6", "shinfo_frameflags_flag7",  "shinfo_frameflags_flag8",
	        "shinfo_frameflags_flag9", "shinfo_frameflags_flag10", "shinfo_frameflags_flag11",
	        "shinfo_frameflags_flag12"};

	// Asks the combo, so it follows a class the user has just picked even before it is saved.
	bool class_allows_qualities(ZorelStudio& s) {
		return class_index_has_qualities(s.get_combo_index("shinfo_shape_class"));
	}

	// A key spin beside its any-value toggle: -1 while the toggle is on.
	int read_any(ZorelStudio& s, const std::string& toggle, const std::string& spin) {
		// Turns two widgets into one key part. The spin's number is ignored while the toggle is
		// on, so a leftover value there cannot leak into the key.
		return s.get_toggle(toggle.c_str()) ? -1 : s.get_spin(spin.c_str());
	}
	// The reverse of read_any: -1 turns the toggle on and shows 0 in the spin, while 5 turns it
	// off and shows 5. Reading the widgets again gives the same value back.
	void set_any(ZorelStudio& s, const std::string& toggle, const std::string& spin, int value) {
		s.set_toggle(toggle.c_str(), value == -1, true);
		s.set_spin(spin.c_str(), value == -1 ? 0 : value, value != -1);
	}

	List_key read_key(ZorelStudio& s, const Page& p) {
		// On pages with one key the second part keeps its default; store_keys leaves it alone in
		// the same way, so it makes no difference in a comparison.
		List_key key;
		key.first = read_any(s, wid(p, p.key_type), wid(p, p.key_num));
		if (p.quality) {
			key.second = read_any(s, wid(p, "qual_type"), wid(p, "qual_num"));
		} else if (p.page == List_page::objpaperdoll) {
			// The combo's position is not the spot number itself; set_objpaperdoll_widgets
			// converts back with paperdoll_index_for_spot.
			key.second = paperdoll_spot_for_index(s.get_combo_index("shinfo_objpaperdoll_spot"));
		}
		return key;
	}

	void set_key(ZorelStudio& s, const Page& p, const List_key& key) {
		set_any(s, wid(p, p.key_type), wid(p, p.key_num), key.first);
		// Leaves the paperdoll's spot unset on purpose: set_objpaperdoll_widgets selects it,
		// because the rest of that page depends on it.
		if (!p.quality) {
			return;
		}
		// For a class without qualities the widgets show "any", whatever quality the row has, so
		// read_key then returns -1 as the second part.
		if (p.by_class && !class_allows_qualities(s)) {
			s.set_toggle(wid(p, "qual_type").c_str(), true, false);
			s.set_spin(wid(p, "qual_num").c_str(), 0, false);
		} else {
			set_any(s, wid(p, "qual_type"), wid(p, "qual_num"), key.second);
		}
	}

	// Frame names: the four values (type, name, composite kind, composite
	// text) from the combos and entries.
	std::vector<List_cell> read_framenames_values(ZorelStudio& s) {
		// Packs the combos into one number: first entry -255, second -1, third 0, and for the
		// composite entry 1 + position + 2 * composite type. Position 1 with type 1 gives 4, which
		// set_framenames_widgets unpacks as e = 3, so 1 and 1 again.
		const int name_type = s.get_combo_index("shinfo_framenames_name_type");
		int       type      = -255;
		if (name_type == 1) {
			type = -1;
		} else if (name_type == 2) {
			type = 0;
		} else if (name_type == 3) {
			type = 1 + s.get_combo_index("shinfo_framenames_comp_pos") +
			       2 * s.get_combo_index("shinfo_framenames_comp_type");
		}
		const int   msg_type = s.get_combo_index("shinfo_framenames_comp_msg_type");
		// The three combo entries map to -255, -1 and 1; the last is the one that uses the
		// composite text. The setter shows values other than -255 and -1 as that last entry.
		const int   kind     = msg_type == 0 ? -255 : (msg_type == 1 ? -1 : 1);
		const char* name     = s.get_text_entry("shinfo_framenames_name_text");
		const char* comp     = s.get_text_entry("shinfo_framenames_comp_msg_text");
		return {type, std::string(name ? name : ""), kind, std::string(comp ? comp : "")};
	}

	void set_framenames_widgets(ZorelStudio& s, int type, const std::string& name, int kind,
	                            const std::string& comp) {
		// The combos first: their handlers change the entries, which are set
		// last.
		if (type <= 0) {
			// Types up to 0 are not composites, so the composite widgets are reset. Just type 0
			// leaves the name open to editing. The message combo comes after the composite-type
			// combo, whose handler can make it sensitive again.
			s.set_combo_index("shinfo_framenames_name_type",
			                  type == -255 ? 0 : (type == -1 ? 1 : 2), true);
			s.set_combo_index("shinfo_framenames_comp_pos", 0, false);
			s.set_combo_index("shinfo_framenames_comp_type", 0, false);
			s.set_combo_index("shinfo_framenames_comp_msg_type", 1, false);
			s.set_entry("shinfo_framenames_name_text", name.c_str(), type >= 0);
			s.set_entry("shinfo_framenames_comp_msg_text", "", false);
			return;
		}
		const int e         = type - 1;
		// After subtracting 1, bit 0 is the position and bit 1 the composite type. Type 3 gives e
		// = 2: position 0, composite type 1.
		const int comp_type = (e >> 1) & 1;
		s.set_combo_index("shinfo_framenames_name_type", 3, true);
		s.set_combo_index("shinfo_framenames_comp_pos", e & 1, true);
		s.set_combo_index("shinfo_framenames_comp_type", comp_type, true);
		// Composite type 1 forces the first entry whatever kind the row holds, the same rule
		// framenames_comp_rule applies when the user changes the combo.
		const int msg_type = comp_type == 1 || kind == -255 ? 0 : (kind == -1 ? 1 : 2);
		s.set_combo_index("shinfo_framenames_comp_msg_type", msg_type, comp_type == 0);
		s.set_entry("shinfo_framenames_name_text", name.c_str(), true);
		s.set_entry("shinfo_framenames_comp_msg_text", comp.c_str(), kind >= 0);
	}

	// What a spot uses depends on the two ready-spot combos outside this page as well as on the
	// spot, so the result has to be computed afresh after a change to one of them.
	Paperdoll_use current_paperdoll_use(ZorelStudio& s, int spot) {
		return paperdoll_use(s.get_combo_index("shinfo_ready_spot"),
		                     s.get_combo_index("shinfo_altready1_spot"), spot);
	}

	// Object paperdoll: translucent, gender, type, shape and frames 0 to 3.
	std::vector<List_cell> read_objpaperdoll_values(ZorelStudio& s) {
		const int spot = paperdoll_spot_for_index(s.get_combo_index("shinfo_objpaperdoll_spot"));
		const Paperdoll_use use = current_paperdoll_use(s, spot);
		// Frames the spot does not use are stored as -1 although their spins show 0, which keeps
		// an unused frame distinct from a real frame 0.
		const auto in_use = [&](bool used, const char* id) { return used ? s.get_spin(id) : -1; };
		// The order must match the paperdoll's value columns, Trans to DFrame3, since
		// set_objpaperdoll_widgets and the store functions address the cells by position.
		return {int(s.get_toggle("shinfo_objpaperdoll_trans")),
		        int(s.get_toggle("shinfo_objpaperdoll_gender")),
		        use.max_type > 0 ? s.get_spin("shinfo_objpaperdoll_spotframe") : 0,
		        s.get_spin("shinfo_objpaperdoll_shape"),
		        s.get_spin("shinfo_objpaperdoll_frame0"),
		        in_use(use.frames12, "shinfo_objpaperdoll_frame1"),
		        in_use(use.frames12, "shinfo_objpaperdoll_frame2"),
		        in_use(use.frame3, "shinfo_objpaperdoll_frame3")};
	}

	// The type spin's range and the frames' sensitivity for the spot.
	void apply_paperdoll_use(ZorelStudio& s, const Paperdoll_use& use, int type) {
		// A type outside the new range falls back to 0 instead of the nearest limit: with max_type
		// 1, a type of 3 becomes 0 and a type of 1 stays.
		s.set_spin_with_range("shinfo_objpaperdoll_spotframe", type > use.max_type ? 0 : type, 0,
		                      use.max_type);
		s.set_sensitive("shinfo_objpaperdoll_spotframe", use.max_type > 0);
		s.set_sensitive("shinfo_objpaperdoll_frame1", use.frames12);
		s.set_sensitive("shinfo_objpaperdoll_frame2", use.frames12);
		s.set_sensitive("shinfo_objpaperdoll_frame3", use.frame3);
	}

	void set_objpaperdoll_widgets(ZorelStudio& s, const List_row& row) {
		const auto v    = [&](std::size_t i) { return std::get<int>(row.values.at(i)); };
		const int  spot = row.key.second;
		// Selected first, because changing this combo can run paperdoll_combos_changed, which
		// works on the type still in the spin. The row's own type is put in by the last call of
		// this function.
		s.set_combo_index("shinfo_objpaperdoll_spot", paperdoll_index_for_spot(spot), true);
		s.set_toggle("shinfo_objpaperdoll_trans", v(0) != 0, true);
		s.set_toggle("shinfo_objpaperdoll_gender", v(1) != 0, true);
		const Paperdoll_use use = current_paperdoll_use(s, spot);
		s.set_spin("shinfo_objpaperdoll_shape", v(3), true);
		s.set_spin("shinfo_objpaperdoll_frame0", v(4), true);
		// An unused frame holds -1 in the row; the spin shows 0 and read_objpaperdoll_values turns
		// it into -1 again, so an untouched row does not look edited.
		s.set_spin("shinfo_objpaperdoll_frame1", use.frames12 ? v(5) : 0, use.frames12);
		s.set_spin("shinfo_objpaperdoll_frame2", use.frames12 ? v(6) : 0, use.frames12);
		s.set_spin("shinfo_objpaperdoll_frame3", use.frame3 ? v(7) : 0, use.frame3);
		apply_paperdoll_use(s, use, v(2));
	}

	// Gathers the value cells in column order, with an int or a string as the page's Column::text
	// says. update_list_page compares them with the stored row or puts them into a new one.
	std::vector<List_cell> read_values(ZorelStudio& s, const Page& p) {
		switch (p.page) {
		case List_page::effhps:
			// Zero hit points have a toggle of their own instead of a number in the spin;
			// set_widgets turns it on again for a stored 0.
			return {s.get_toggle("shinfo_effhps_hp_type") ? 0 : s.get_spin("shinfo_effhps_hp_val")};
		case List_page::brightness:
		case List_page::warmth:
			return {s.get_spin(wid(p, "val").c_str())};
		case List_page::cntrules:
			return {int(s.get_toggle("shinfo_cntrules_accept"))};
		case List_page::frameflags:
			// The 13 check boxes are folded into one integer cell, and set_widgets spreads the
			// cell over the same id array, so the order of frame_flag_ids fixes which box belongs
			// to which flag.
			return {static_cast<int>(s.get_bit_toggles(frame_flag_ids, 13))};
		case List_page::frameusecode: {
			const char* text = s.get_text_entry("shinfo_frameusecode_ucfun");
			return {std::string(text ? text : "")};
		}
		case List_page::framenames:
			return read_framenames_values(s);
		case List_page::objpaperdoll:
			return read_objpaperdoll_values(s);
		}
		return {};
	}

	// Row to widgets: the cursor handlers and the fill.
	void set_widgets(ZorelStudio& s, const Page& p, const List_row& row) {
		// The key goes in before the values. For the paperdoll this sets just the frame part, and
		// the spot follows in set_objpaperdoll_widgets.
		set_key(s, p, row.key);
		const auto num = [&](std::size_t i) { return std::get<int>(row.values.at(i)); };
		const auto str = [&](std::size_t i) { return std::get<std::string>(row.values.at(i)); };
		switch (p.page) {
		case List_page::effhps:
			s.set_toggle("shinfo_effhps_hp_type", num(0) == 0, true);
			s.set_spin("shinfo_effhps_hp_val", num(0), num(0) != 0);
			break;
		case List_page::brightness:
		case List_page::warmth:
			s.set_spin(wid(p, "val").c_str(), num(0), true);
			break;
		case List_page::cntrules:
			s.set_toggle("shinfo_cntrules_accept", num(0) != 0, true);
			break;
		case List_page::frameflags:
			s.set_bit_toggles(frame_flag_ids, 13, static_cast<unsigned>(num(0)));
			break;
		case List_page::frameusecode:
			s.set_entry("shinfo_frameusecode_ucfun", str(0).c_str(), true);
			break;
		case List_page::framenames:
			set_framenames_widgets(s, num(0), str(1), num(2), str(3));
			break;
		case List_page::objpaperdoll:
			set_objpaperdoll_widgets(s, row);
			break;
		}
	}

	// The row the widgets show for an empty page: numbers 0, texts empty.
	List_row empty_row(const Page& p) {
		// The cells must fit the page's columns in number and kind, since set_widgets reads them
		// with std::get. For frame names the 0 selects the third name type with an empty, editable
		// name.
		List_row row;
		for (std::size_t c = p.key_count; c < p.columns.size(); c++) {
			if (p.columns[c].text) {
				row.values.emplace_back(std::string());
			} else {
				row.values.emplace_back(0);
			}
		}
		return row;
	}

	// --- Views ------------------------------------------------------------------------

	void add_mark_and_icon_columns(GtkTreeView* view, const Page& p) {
		// The two marks get view columns that stay hidden; read_store_row takes them from the
		// store itself, so their visibility has no effect on saving.
		const struct {
			const char* title;
			int         column;
		} marks[] = {{"Patch", patch_column(p)}, {"Modified", modified_column(p)}};
		for (const auto& m : marks) {
			GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(
			        m.title, gtk_cell_renderer_text_new(), "text", m.column, nullptr);
			gtk_tree_view_column_set_visible(col, false);
			gtk_tree_view_append_column(view, col);
		}
		GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
		gtk_cell_renderer_set_alignment(icon, 0.0f, 0.5f);
		gtk_cell_renderer_set_padding(icon, 4, 2);
		gtk_tree_view_append_column(
		        view, gtk_tree_view_column_new_with_attributes("Shape", icon, "pixbuf",
		                                                       image_column(p), nullptr));
	}

	void create_store(GtkTreeView* view, const Page& p) {
		// Builds the type list in the layout patch_column, modified_column, image_column and
		// read_column assume. An added bookkeeping column has to change those functions and
		// column_count along with it.
		std::vector<GType> types;
		for (const Column& c : p.columns) {
			types.push_back(c.text ? G_TYPE_STRING : G_TYPE_INT);
		}
		types.insert(types.end(), {G_TYPE_INT, G_TYPE_INT, GDK_TYPE_PIXBUF});
		if (p.keeps_read) {
			types.insert(types.end(), {G_TYPE_INT, G_TYPE_INT, G_TYPE_INT});
		}
		// The view takes its own reference to the model, so the one held here can be dropped at
		// the end of the function and the store then lives as long as the view uses it.
		const Gobject_ptr<GtkTreeStore> store(gtk_tree_store_newv(column_count(p), types.data()));
		gtk_tree_view_set_model(view, GTK_TREE_MODEL(store.get()));
		for (std::size_t c = 0; c < p.columns.size(); c++) {
			GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(
			        p.columns[c].title, gtk_cell_renderer_text_new(), "text", static_cast<int>(c),
			        nullptr);
			gtk_tree_view_column_set_visible(col, p.columns[c].visible);
			gtk_tree_view_append_column(view, col);
		}
		// Appended after the page's own columns, which puts the picture at the right end of the
		// list.
		add_mark_and_icon_columns(view, p);
	}

	void cursor_to_widgets(ZorelStudio& s, const Page& p) {
		GtkTreeView*  view  = view_of(s, p);
		GtkTreeModel* model = view ? gtk_tree_view_get_model(view) : nullptr;
		if (!model) {
			return;
		}
		// Null when the view has no cursor, for instance once its rows are gone; the widgets then
		// keep what they show.
		const Tree_path_ptr path = cursor_path(view);
		GtkTreeIter         iter;
		if (path && gtk_tree_model_get_iter(model, &iter, path.get())) {
			set_widgets(s, p, read_store_row(p, model, &iter));
		}
	}

	List_context list_context(ZorelStudio& s) {
		List_context context;
		const char*  name = s.get_text_entry("shinfo_name");
		// The name as it stands in the entry now, saved or not, so filling and saving both work
		// with the window's current text.
		context.item_name = name ? name : "";
		context.misc      = s.misc_name_table();
		return context;
	}

	// The shape class the last fill showed, kept with the hit-point view.
	constexpr const char* fill_class_key = "zorel-fill-shape-class";
} // namespace

// --- The window's operations -------------------------------------------------------

extern "C" {
// Declared ahead because cursor_handlers takes their addresses, while ZOREL_LIST_PAGE_HANDLERS
// defines them near the end.
G_MODULE_EXPORT void on_shinfo_effhps_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_brightness_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_warmth_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_objpaperdoll_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_cntrules_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_frameflags_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_frameusecode_list_cursor_changed(GtkTreeView*, gpointer);
G_MODULE_EXPORT void on_shinfo_framenames_list_cursor_changed(GtkTreeView*, gpointer);
}

namespace {
	// The cursor handlers in page order.
	const GCallback cursor_handlers[list_page_count] = {
	        G_CALLBACK(on_shinfo_effhps_list_cursor_changed),
	        G_CALLBACK(on_shinfo_brightness_list_cursor_changed),
	        G_CALLBACK(on_shinfo_warmth_list_cursor_changed),
	        G_CALLBACK(on_shinfo_objpaperdoll_list_cursor_changed),
	        G_CALLBACK(on_shinfo_cntrules_list_cursor_changed),
	        G_CALLBACK(on_shinfo_frameflags_list_cursor_changed),
	        G_CALLBACK(on_shinfo_frameusecode_list_cursor_changed),
	        G_CALLBACK(on_shinfo_framenames_list_cursor_changed)};
} // namespace

// Readies the lists for a shape. The first call builds each view's store and columns; later calls
// find the store and just empty it, so columns are not added twice.
void prepare_list_views(ZorelStudio& studio, int nframes) {
	for (int i = 0; i < list_page_count; i++) {
		const Page&  p    = pages[i];
		GtkTreeView* view = view_of(studio, p);
		if (!view) {
			continue;
		}
		// The empty path names no row. This happens before the rows are cleared and, on a first
		// opening, before the cursor handler is connected.
		gtk_tree_view_set_cursor(view, Tree_path_ptr(gtk_tree_path_new()).get(), nullptr, false);
		if (GtkTreeStore* store = store_of(studio, p)) {
			gtk_tree_store_clear(store);
		} else {
			// Connected in the branch without a store, so it happens once per view. Connecting on
			// each opening would run the handler several times per cursor move.
			g_signal_connect(view, "cursor-changed", cursor_handlers[i], nullptr);
			create_store(view, p);
		}
	}
	// With 32 frames the spins run from 0 to 31; with none the range is 0 to 0 rather than ending
	// at -1.
	const int last = nframes > 0 ? nframes - 1 : 0;
	studio.set_spin_range("shinfo_warmth_frame_num", 0, last);
	studio.set_spin_range("shinfo_objpaperdoll_wframe", 0, last);
}

void fill_list_page_rows(ZorelStudio& studio, const Shape_info& info) {
	const List_context context = list_context(studio);
	if (GtkTreeView* view = view_of(studio, page_of(List_page::effhps))) {
		// Stored plus 1 because missing object data reads as a null pointer, that is 0. Class 0 is
		// kept as 1, and save_list_page_rows subtracts the 1 again.
		g_object_set_data(G_OBJECT(view), fill_class_key,
		                  GINT_TO_POINTER(info.get_shape_class() + 1));
	}
	for (const Page& p : pages) {
		// A page without entries is unchecked and its box hidden, but its store is still cleared
		// below, so rows of the shape shown before do not stay behind.
		const bool has = list_has_entries(p.page, info);
		studio.set_toggle(wid(p, "check").c_str(), has, true);
		studio.set_visible(wid(p, "box").c_str(), has);
		GtkTreeStore* store = store_of(studio, p);
		if (!store) {
			continue;
		}
		gtk_tree_store_clear(store);
		const std::vector<List_row> rows = rows_from_info(p.page, info, context);
		for (const List_row& row : rows) {
			// A paperdoll row carries its own translucency in its first value, which decides how
			// its picture is drawn; other pages use the shape's flag.
			const bool  translucent = p.page == List_page::objpaperdoll
			                                  ? std::get<int>(row.values.at(0)) != 0
			                                  : info.is_translucent();
			GtkTreeIter iter;
			gtk_tree_store_append(store, &iter, nullptr);
			write_store_row(p, store, &iter, row, row_image(studio, p, row, translucent));
		}
		if (!rows.empty()) {
			// Needs no null check: store_of found the store through this same view.
			GtkTreeView* view = view_of(studio, p);
			GtkTreeIter  first;
			gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &first);
			gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &first);
			gtk_tree_view_set_cursor(view, Tree_path_ptr(gtk_tree_path_new_first()).get(), nullptr,
			                         false);
		}
		// Set directly and not left to the cursor handler, so an empty page also loses the values
		// of the shape shown before.
		set_widgets(studio, p, rows.empty() ? empty_row(p) : rows.front());
	}
}

void save_list_page_rows(ZorelStudio& studio, Shape_info& info) {
	List_context context = list_context(studio);
	if (GtkTreeView* view = view_of(studio, page_of(List_page::effhps))) {
		// Gives -1 when no fill has recorded a class, which keeps the condition below false.
		const int filled = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), fill_class_key)) - 1;
		const int now    = info.get_shape_class();
		// True just when the class has changed since the fill and the new one has no qualities.
		// The new class must therefore already be in info when this runs; otherwise both numbers
		// are equal and the change goes unnoticed.
		context.drop_hp_qualities = filled >= 0 && filled != now && !shape_class_has_qualities(now);
	}
	for (const Page& p : pages) {
		// Called for unchecked pages too, with their check state passed along, so the decision
		// about their rows is made in write_rows_back.
		write_rows_back(p.page, info, studio.get_toggle(wid(p, "check").c_str()),
		                list_page_rows(studio, p.page), context);
	}
}

// A page without a store yields an empty list, the same result as a page without rows.
std::vector<List_row> list_page_rows(ZorelStudio& studio, List_page page) {
	const Page&           p     = page_of(page);
	GtkTreeStore*         store = store_of(studio, p);
	std::vector<List_row> rows;
	if (!store) {
		return rows;
	}
	GtkTreeModel* model = GTK_TREE_MODEL(store);
	GtkTreeIter   iter;
	for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
	     ok      = gtk_tree_model_iter_next(model, &iter)) {
		rows.push_back(read_store_row(p, model, &iter));
	}
	return rows;
}

// Adds or changes the row whose key is in the widgets, not the row under the cursor. Changing the
// key before pressing Update therefore leaves the selected row alone and addresses another one.
void update_list_page(ZorelStudio& studio, List_page page) {
	const Page&   p     = page_of(page);
	GtkTreeStore* store = store_of(studio, p);
	if (!store) {
		return;
	}
	GtkTreeModel*          model  = GTK_TREE_MODEL(store);
	const List_key         key    = read_key(studio, p);
	std::vector<List_cell> values = read_values(studio, p);
	// One search serves both outcomes: the index is the matching row when found is true and the
	// place to insert otherwise, which keeps the rows in the order the search relies on.
	const Row_search       found  = search_rows(list_key_kind(page), store_keys(p, model), key);
	GtkTreeIter            iter;
	if (!found.found) {
		List_row row;
		row.key                = key;
		row.values             = std::move(values);
		row.patch              = true;
		row.modified           = true;
		// Taken from the window's check box, so the picture follows a setting that is not saved
		// yet.
		const bool translucent = studio.get_toggle("shinfo_transl_check");
		gtk_tree_store_insert(store, &iter, nullptr, static_cast<int>(found.index));
		write_store_row(p, store, &iter, row, row_image(studio, p, row, translucent));
		return;
	}
	// The result needs no check, since the index was found among the keys of this very model a
	// moment ago.
	gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<int>(found.index));
	List_row row = read_store_row(p, model, &iter);
	// Passes the widget values through updated_values together with the stored row before
	// comparing, so the page's own rules can adjust them first.
	values       = updated_values(page, row, values);
	// Pressing Update without a change leaves the marks alone, so the row is not marked as
	// modified for nothing.
	if (values != row.values) {
		row.values   = std::move(values);
		row.modified = true;
		// Reaches the store for frame names only, as write_store_values skips this mark on pages
		// without read indexes.
		row.updated  = true;
		write_store_values(p, store, &iter, row);
	}
}

void remove_from_list_page(ZorelStudio& studio, List_page page) {
	const Page&   p     = page_of(page);
	GtkTreeStore* store = store_of(studio, p);
	if (!store) {
		return;
	}
	GtkTreeModel*    model = GTK_TREE_MODEL(store);
	const Row_search found =
	        search_rows(list_key_kind(page), store_keys(p, model), read_key(studio, p));
	GtkTreeIter iter;
	// Like updating, this goes by the key in the widgets. If no row has that key, nothing happens.
	if (found.found &&
	    gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<int>(found.index))) {
		gtk_tree_store_remove(store, &iter);
	}
}

// --- The window's hooks --------------------------------------------------------------

void build_list_views(ZorelStudio& studio) {
	Shape_file_info* file  = window_file(studio);
	Vga_file*        vga   = file ? file->get_vga_file() : nullptr;
	const int        shape = window_shape(studio);
	int              n     = 0;
	// Bounds the shape before it is read. For a number out of range or a missing file n stays 0,
	// and the frame spins get the range 0 to 0.
	if (vga && shape >= 0 && shape < vga->get_num_shapes()) {
		vga->get_shape(shape, 0); // the count is known once the shape is read
		n = vga->get_num_frames(shape);
	}
	prepare_list_views(studio, n);
}

// The two unnamed integers are not needed here; they are part of the hook's signature.
void fill_list_pages(ZorelStudio& studio, Shape_info& info, int, int) {
	fill_list_page_rows(studio, info);
}

void save_list_pages(ZorelStudio& studio, Shape_info& info, int, int) {
	save_list_page_rows(studio, info);
}

// --- Misc names -----------------------------------------------------------------------

Misc_name_table ZorelStudio::misc_name_table() {
	// The table holds pointers into the studio, not copies, so changes made through it reach the
	// studio's own index and modified flag. It must not outlive the studio.
	Misc_name_table table;
	table.index          = &misc_names;
	table.texts_modified = &texts_modified;
	table.codepage       = codepage;
	return table;
}

int ZorelStudio::find_misc_name(const char* text) {
	// The leading :: is required: inside the class the member of the same name hides the free
	// function. A null text is looked up as an empty string.
	return ::find_misc_name(misc_name_table(), text ? text : "");
}

int ZorelStudio::add_misc_name(const char* text) {
	Misc_name_table table = misc_name_table();
	return ::add_misc_name(table, text ? text : "");
}

int misc_name_index(const char* text) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	if (!studio) {
		// Without a studio there is no table to search, and -1 is returned.
		return -1;
	}
	Misc_name_table table = studio->misc_name_table();
	// Calls the overload that takes a table, so this is no recursion.
	return misc_name_index(table, text ? text : "");
}

// --- Handlers -------------------------------------------------------------------------

namespace {
	// Shared entry for the signal handlers: a signal arriving without a studio instance is
	// dropped.
	void with_studio(void (*action)(ZorelStudio&, List_page), List_page page) {
		if (ZorelStudio* s = ZorelStudio::get_instance()) {
			action(*s, page);
		}
	}
	// Adapts cursor_to_widgets, which wants a Page, to the signature with_studio expects.
	void cursor_changed(ZorelStudio& s, List_page page) {
		cursor_to_widgets(s, page_of(page));
	}
} // namespace

// Defines the Update, Remove and cursor handlers of one page. The name argument is pasted into the
// function names, which must match the declarations used by cursor_handlers; extern "C" and the
// export keep them findable by their plain names.
#define ZOREL_LIST_PAGE_HANDLERS(name, page)                                                       \
	extern "C" G_MODULE_EXPORT void on_shinfo_##name##_update_clicked(GtkButton*, gpointer) {      \
		with_studio(update_list_page, page);                                                       \
	}                                                                                              \
	extern "C" G_MODULE_EXPORT void on_shinfo_##name##_remove_clicked(GtkButton*, gpointer) {      \
		with_studio(remove_from_list_page, page);                                                  \
	}                                                                                              \
	extern "C" G_MODULE_EXPORT void on_shinfo_##name##_list_cursor_changed(GtkTreeView*,           \
	                                                                       gpointer) {             \
		with_studio(cursor_changed, page);                                                         \
	}

ZOREL_LIST_PAGE_HANDLERS(effhps, List_page::effhps)
ZOREL_LIST_PAGE_HANDLERS(brightness, List_page::brightness)
ZOREL_LIST_PAGE_HANDLERS(warmth, List_page::warmth)
ZOREL_LIST_PAGE_HANDLERS(objpaperdoll, List_page::objpaperdoll)
ZOREL_LIST_PAGE_HANDLERS(cntrules, List_page::cntrules)
ZOREL_LIST_PAGE_HANDLERS(frameflags, List_page::frameflags)
ZOREL_LIST_PAGE_HANDLERS(frameusecode, List_page::frameusecode)
ZOREL_LIST_PAGE_HANDLERS(framenames, List_page::framenames)

#undef ZOREL_LIST_PAGE_HANDLERS

extern "C" G_MODULE_EXPORT void on_shinfo_frameusecode_browse_clicked(GtkButton*, gpointer) {
	if (ZorelStudio* s = ZorelStudio::get_instance()) {
		const std::string chosen = s->choose_usecode(true);
		// An empty answer leaves the entry untouched, so a choice that yields nothing does not
		// erase the text already there.
		if (!chosen.empty()) {
			s->set_entry("shinfo_frameusecode_ucfun", chosen.c_str(), true);
		}
	}
}

extern "C" G_MODULE_EXPORT void on_shinfo_shape_class_changed(GtkComboBox* combo, gpointer) {
	ZorelStudio* s = ZorelStudio::get_instance();
	if (!s) {
		return;
	}
	const int  index     = gtk_combo_box_get_active(combo);
	const bool qualities = class_index_has_qualities(index);
	// The pages keyed by frame and quality. Their names are spelled out because the ids are built
	// here without the page table.
	for (const char* name : {"effhps", "framenames", "frameflags", "frameusecode"}) {
		const std::string type = std::string("shinfo_") + name + "_qual_type";
		const std::string spin = std::string("shinfo_") + name + "_qual_num";
		if (qualities) {
			// Just makes the widgets usable again; the toggle and number keep their state, which
			// after a class without qualities is "any" and 0.
			s->set_sensitive(type.c_str(), true);
			s->set_sensitive(spin.c_str(), true);
		} else {
			s->set_toggle(type.c_str(), true, false);
			s->set_spin(spin.c_str(), 0, false);
		}
	}
	if (index == 12) {
		// Only class index 12 can use this combo. Any other class puts it back to its first entry,
		// so an earlier choice does not linger.
		s->set_sensitive("shinfo_mountaintop_type", true);
	} else {
		s->set_combo_index("shinfo_mountaintop_type", 0, false);
	}
}

namespace {
	void paperdoll_combos_changed() {
		if (ZorelStudio* s = ZorelStudio::get_instance()) {
			const int spot =
			        paperdoll_spot_for_index(s->get_combo_index("shinfo_objpaperdoll_spot"));
			// Feeds the current type back in, so it survives a change of spot when the new range
			// allows it and becomes 0 when it does not.
			apply_paperdoll_use(*s, current_paperdoll_use(*s, spot),
			                    s->get_spin("shinfo_objpaperdoll_spotframe"));
		}
	}
} // namespace

extern "C" G_MODULE_EXPORT void on_shinfo_objpaperdoll_spot_changed(GtkComboBox*, gpointer) {
	paperdoll_combos_changed();
}

// Needed besides the spot's own handler because current_paperdoll_use reads this combo too: the
// same spot can need other frames after the change.
extern "C" G_MODULE_EXPORT void on_shinfo_ready_spot_changed(GtkComboBox*, gpointer) {
	paperdoll_combos_changed();
}

// --- Frame-name sensitivity ------------------------------------------------------------

namespace {
	// The composite's other text follows the composite kind.
	void framenames_comp_rule(ZorelStudio& s) {
		// Runs before the text's sensitivity is set, since that line reads the message combo
		// again. A non-zero composite type forces the combo to 0, and the text is then closed as
		// well.
		if (s.get_combo_index("shinfo_framenames_comp_type") != 0) {
			s.set_combo_index("shinfo_framenames_comp_msg_type", 0, false);
		} else {
			s.set_sensitive("shinfo_framenames_comp_msg_type", true);
		}
		s.set_sensitive("shinfo_framenames_comp_msg_text",
		                s.get_combo_index("shinfo_framenames_comp_msg_type") == 2);
	}
} // namespace

extern "C" G_MODULE_EXPORT void on_shinfo_framenames_name_type_changed(GtkComboBox* combo,
                                                                       gpointer) {
	ZorelStudio* s = ZorelStudio::get_instance();
	if (!s) {
		return;
	}
	const int index = gtk_combo_box_get_active(combo);
	// The first entry shows the shape's own name, closed to editing, and the second an empty text.
	// Both overwrite the entry, which is why set_framenames_widgets sets the combos before the
	// texts.
	if (index == 0) {
		const char* name = s->get_text_entry("shinfo_name");
		s->set_entry("shinfo_framenames_name_text", name ? name : "", false);
	} else if (index == 1) {
		s->set_entry("shinfo_framenames_name_text", "", false);
	} else {
		// Keeps the text as it is, so switching between the third and fourth entries does not lose
		// a typed name.
		s->set_sensitive("shinfo_framenames_name_text", true);
	}
	if (index == 3) {
		s->set_sensitive("shinfo_framenames_comp_pos", true);
		s->set_sensitive("shinfo_framenames_comp_type", true);
		framenames_comp_rule(*s);
		return;
	}
	s->set_combo_index("shinfo_framenames_comp_pos", 0, false);
	s->set_combo_index("shinfo_framenames_comp_type", 0, false);
	// Set after the composite type, because changing that combo can run framenames_comp_rule,
	// which makes this one sensitive; in this order it ends up closed.
	s->set_combo_index("shinfo_framenames_comp_msg_type", 1, false);
	s->set_entry("shinfo_framenames_comp_msg_text", "", false);
}

extern "C" G_MODULE_EXPORT void on_shinfo_framenames_comp_type_changed(GtkComboBox*, gpointer) {
	if (ZorelStudio* s = ZorelStudio::get_instance()) {
		framenames_comp_rule(*s);
	}
}

extern "C" G_MODULE_EXPORT void on_shinfo_framenames_comp_msg_type_changed(GtkComboBox* combo,
                                                                           gpointer) {
	if (ZorelStudio* s = ZorelStudio::get_instance()) {
		// Entry 2 is the one read_framenames_values turns into kind 1, the only kind it produces
		// that goes with a text of its own.
		s->set_sensitive("shinfo_framenames_comp_msg_text", gtk_combo_box_get_active(combo) == 2);
	}
}
