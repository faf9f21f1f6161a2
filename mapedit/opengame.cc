// Opening a game: the game lookup, the palette and translucency tables, the
// standard files through the open-file table, the main window's file list
// and the browser it shows.
#include <dirent.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "conf/Configuration.h"
#include "files/U7fileman.h"
#include "files/U7obj.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "mapedit/externaledit.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/presetfile.h"
#include "mapedit/studio.h"
#include "shapes/gumpinf.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"

// The application object's side of the open-file objects.
class Studio_file_env : public Shape_file_env {
public:
	// The reference is kept, not a copy, so the studio must outlive this object; set_game makes it
	// once and hands its bare pointer to each game's file table.
	explicit Studio_file_env(ZorelStudio& studio) : studio(studio) {}

	// Null comes back both when no shapes file is open and when the open one is of another class,
	// so callers test the result before reading shape information through it.
	Shapes_vga_file* main_shapes_file() override {
		Shape_file_info* file = studio.get_shapes_file();
		return file ? dynamic_cast<Shapes_vga_file*>(file->get_vga_file()) : nullptr;
	}
	Zorel_Game game_type() override { return studio.get_game_type(); }
	void       shape_info_converted() override {
        studio.shape_info_modified = true;
        studio.shape_data_modified = true;
	}
	// The leading :: picks the global function; without it the name would resolve to this method.
	// The "%s" keeps percent signs in a message from being read as format codes.
	void alert(const std::string& message) override { ::alert("%s", message.c_str()); }
	void alert_failure(const std::string& message, const std::exception& failure) override {
		::alert_failure(message, failure);
	}
	// The first button gives 0 and any other answer gives 1, so a caller sees just yes or no.
	int prompt(const std::string& message, const char* yes, const char* no) override {
		return studio.prompt(message.c_str(), yes, no) == 0 ? 0 : 1;
	}
	std::string codepage() override { return studio.get_codepage(); }
	// The link's functions while the editor is linked, else none.
	const Engine_exchange& engine_exchange() override {
		// The link is looked at on each call, so a connection made or lost later takes effect the
		// next time this is asked. The reference points at a member and lasts as long as this
		// object.
		return studio.server_connected() ? exchange : unlinked_exchange;
	}
	const Engine_send& engine_send() override {
		return studio.server_connected() ? send : unlinked_send;
	}

private:
	ZorelStudio&          studio;
	const Engine_exchange exchange =
	        [](Server_message_type              type,
	           const std::vector<std::uint8_t>& payload) -> std::optional<Link_reply> {
		std::uint8_t buffer[server_max_payload];
		int          reply_type = 0;
		const int    length =
		        request_server_reply(type, payload.data(), static_cast<int>(payload.size()),
		                             reply_type, buffer, server_max_payload);
		// A negative length means the request failed and becomes nullopt. A length of 0 is still a
		// reply, with its type and an empty payload.
		if (length < 0) {
			return std::nullopt;
		}
		// The bytes are copied out here because the buffer ends with the call.
		return Link_reply{reply_type, std::vector<std::uint8_t>(buffer, buffer + length)};
	};
	// The function holds this object's address, so the object has to stay where it was built.
	const Engine_send send = [this](Server_message_type              type,
	                                const std::vector<std::uint8_t>& payload) {
		return studio.send_to_server(type, payload.data(), static_cast<int>(payload.size()));
	};
	const Engine_exchange unlinked_exchange;
	const Engine_send     unlinked_send;
};

namespace {

	// These values are stored in column 2 of the file list and read back when the cursor moves.
	// The folder value matches no browser, so choosing a folder row opens nothing.
	enum File_list_category {
		folder_row   = -1,
		shape_rows   = 1,
		terrain_row  = 2,
		npcs_row     = 3,
		palette_rows = 4,
		combo_row    = 6
	};

	const char* browser_label(int category) {
		switch (category) {
		case shape_rows:
			return "Shape Browser";
		case terrain_row:
			return "Chunk Browser";
		case npcs_row:
			return "NPC Browser";
		case palette_rows:
			return "Palette Browser";
		case combo_row:
			return "Combo Browser";
		default:
			return "";
		}
	}

	// The length is tested first, so the start of the comparison never falls before the name.
	// "SHAPES.VGA" with ".vga" has lengths 10 and 4 and is compared from offset 6. An empty suffix
	// matches every name.
	bool ends_with_nocase(const char* name, const std::string& suffix) {
		const std::size_t n = std::char_traits<char>::length(name);
		return n >= suffix.size() && strcasecmp(name + n - suffix.size(), suffix.c_str()) == 0;
	}

	// Only the ASCII letters change, whatever the locale; other bytes pass through as they are.
	std::string lower(std::string s) {
		for (char& c : s) {
			c = static_cast<char>(g_ascii_tolower(c));
		}
		return s;
	}

	// The files of the static folder that the engine's archives supply.
	bool hidden_static_name(const char* name) {
		// Names are compared without regard to case, and only the static listing is filtered: a
		// file of the same name in the patch folder is still shown. setup_file_list adds its own
		// rows for several of these names.
		static const char* const hidden[] = {"font0000.vga",    "fonts_original.vga",
		                                     "fonts_serif.vga", "shortcutbar.vga",
		                                     "bg_paperdol.vga", "bg_mr_faces.vga"};
		for (const char* h : hidden) {
			if (strcasecmp(name, h) == 0) {
				return true;
			}
		}
		return false;
	}

	// Every entry of the folder whose name ends with suffix, in listing order.
	template <class Add>
	void list_folder(const std::string& alias, const std::string& suffix, Add add) {
		const std::string folder = get_system_path(alias);
		DIR*              dir    = opendir(folder.c_str());
		// A folder that can't be opened adds no rows and raises no message.
		if (!dir) {
			return;
		}
		while (const dirent* entry = readdir(dir)) {
			const char* name = entry->d_name;
			if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
				continue;
			}
			if (ends_with_nocase(name, suffix)) {
				add(name);
			}
		}
		closedir(dir);
	}

	std::vector<std::string> split_patterns(const char* patterns) {
		std::vector<std::string> out;
		std::string              current;
		for (const char* p = patterns; *p; p++) {
			if (*p == ',') {
				out.push_back(current);
				current.clear();
			} else {
				current += *p;
			}
		}
		// The text after the last comma is pushed even when empty, so the result has at least one
		// pattern: "u7chunks" gives one and "*.vga,*.shp" gives two.
		out.push_back(current);
		return out;
	}

} // namespace

Zorel_Game ZorelStudio::get_game_type() const {
	return static_cast<Zorel_Game>(game_type);
}

// --- Finding the game -----------------------------------------------------------

bool ZorelStudio::find_game(const std::string& game, const std::string& mod) {
	// The second getter is a fallback, tried only when the first finds nothing; null means there
	// is none. Thus "blackgate" is also satisfied by an installed Forge of Virtue.
	struct Slot {
		const char* key;
		ModManager* (Game_list::*first)();
		ModManager* (Game_list::*second)();
		const char* missing;
	};
	static const Slot slots[] = {
	        {"blackgate", &Game_list::get_black_gate, &Game_list::get_forge_of_virtue,
	         "Black Gate not found."},
	        {"forgeofvirtue", &Game_list::get_forge_of_virtue, nullptr,
	         "Forge of Virtue not found."},
	        {"serpentisle", &Game_list::get_serpent_isle, &Game_list::get_silver_seed,
	         "Serpent Isle not found."},
	        {"silverseed", &Game_list::get_silver_seed, nullptr, "Silver Seed not found."},
	        {"demo", &Game_list::get_devel_game, nullptr, "Demo Game not found."}};
	int         index   = -1;
	std::string missing = "Game '" + game + "' not found.";
	bool        slotted = false;
	for (const Slot& s : slots) {
		if (game != s.key) {
			continue;
		}
		slotted           = true;
		missing           = s.missing;
		ModManager* found = (game_list.get()->*s.first)();
		if (!found && s.second) {
			found = (game_list.get()->*s.second)();
		}
		if (found) {
			// The getters return a manager, but the studio keeps a position in the game list, so
			// the manager's configuration name is looked up again to get it.
			index = game_list->find_game_index(found->get_cfgname());
		}
	}
	// A name outside the table is looked up directly. A name in the table is not retried this way,
	// so its own "not found" text is the one printed.
	if (!slotted) {
		index = game_list->find_game_index(game);
	}
	if (index < 0) {
		std::cerr << missing << std::endl;
		return false;
	}
	// The two indexes are written only from here on, once a game is found. An empty mod name gives
	// -1, the game without a mod.
	ModManager& found = game_list->get_game(static_cast<std::size_t>(index));
	game_index        = index;
	mod_index         = mod.empty() ? -1 : found.find_mod_index(mod);
	return true;
}

void ZorelStudio::game_not_found(const std::string& game) {
	const bool  have_games = game_list->get_game_count() > 0;
	std::string message =
	        "Zorel Studio could not find the specified game: '" + game + "'.\n\nDo you wish to ";
	if (have_games) {
		message += "browse for a different game, ";
	}
	message += "create a new game or exit?";
	// Answers are button positions, so they shift with the buttons: Create New is 1 when Browse
	// stands before it and 0 when it comes first.
	const int answer = have_games ? prompt(message.c_str(), "Browse", "Create New", "Quit")
	                              : prompt(message.c_str(), "Create New", "Quit");
	const int browse = have_games ? 0 : -1;
	const int create = have_games ? 1 : 0;
	if (answer == browse) {
		open_game_dialog(false);
	} else if (answer == create) {
		new_game();
	} else {
		std::exit(1);
	}
}

// --- Opening ----------------------------------------------------------------------

void ZorelStudio::set_game(const std::string& game, const std::string& mod) {
	// Nothing is shown or edited from the old game any more.
	set_browser("", nullptr);
	close_combo_editor();
	// Before the files its previews draw from go.
	drop_shape_window_game();
	close_equip_window();
	clear_editing_files();
	// The game, and its mod when one is named. A failed lookup leaves the open game as it was.
	const int old_game = game_index;
	const int old_mod  = mod_index;
	// On failure this returns before the file table, palette and path aliases are touched, though
	// the browser and the editors closed above stay closed.
	if (!find_game(game, mod)) {
		game_index = old_game;
		mod_index  = old_mod;
		game_not_found(game);
		return;
	}
	// The map-object editors close before the files and the palette their
	// previews draw with go (an engine egg is given back first).
	close_obj_window();
	close_cont_window();
	close_barge_window();
	close_egg_window();
	BaseGameInfo* info = get_game_info_object();
	// The game's code page, path aliases, kind and static folder.
	codepage = info->get_codepage();
	// The <STATIC> and <PATCH> lookups below depend on these aliases, so they come after this
	// call. The map-object editors were closed before it, while the aliases still named the old
	// game.
	info->setup_game_paths();
	game_type   = info->get_game_type();
	expansion   = info->have_expansion();
	beta        = info->is_si_beta();
	static_path = get_system_path("<STATIC>");
	// The patch folder is made when missing.
	const std::string patch = get_system_path("<PATCH>");
	if (!file_exists(patch)) {
		make_directory(patch.c_str(), 0755, false);
	}
	// The group windows and the groups list go first: they show the old files.
	close_group_windows(nullptr);
	clear_groups_list();
	set_visible("groups_frame", false);
	// The palette and the old files go before the archives they may read from.
	palette.clear();
	// These pointers, like the current file and browser, refer to objects reached through the file
	// table. They are emptied before the table is destroyed so that none is left dangling.
	shapes_file = faces_file = fonts_file = gumps_file = sprites_file = paperdol_file = nullptr;
	current_file                                                                      = nullptr;
	browser                                                                           = nullptr;
	files.reset();
	// Every cached archive.
	U7file_manager::get_ptr()->reset();
	// The texts and the gump information.
	reset_texts();
	Gump_info::clear_all();
	// The presets; the group windows and editors are made again by their
	// windows.
	shape_presets.reset();
	npc_presets.reset();
	// The flags are cleared before the new files open, because converting old shape information in
	// open_standard_files sets the first two again and that must not be lost.
	shape_info_modified = shape_data_modified = texts_modified = npcs_modified = false;
	// A reply still awaited belongs to the old game's windows.
	clear_reply_callback();
	// The remaining editors, and the game-information window hidden.
	close_npc_window();
	close_compile_window();
	if (GObject* gameinfo = gtk_builder_get_object(app_xml.get(), "game_information")) {
		gtk_widget_hide(GTK_WIDGET(gameinfo));
	}
	// The browsers' notebook back one page.
	if (notebook) {
		// On the first page GTK leaves the notebook where it is.
		gtk_notebook_prev_page(GTK_NOTEBOOK(notebook));
	}
	// The new game's palette and translucency tables.
	load_palette();
	// This must follow load_palette: the search for the color nearest the background reads the new
	// palette.
	load_translucency_tables();
	// A new open-file table with the standard image files, their shape
	// information, and the texts.
	if (!file_env) {
		// It is kept from game to game, since it asks the studio for the current game and files at
		// each call.
		file_env = std::make_unique<Studio_file_env>(*this);
	}
	files = std::make_unique<Shape_file_list>(file_env.get(), get_game_type());
	// The table must exist by now; without it each lookup would report its file as not found.
	open_standard_files();
	try {
		// A failure in the texts is shown and the opening goes on, so the game's images can still
		// be browsed.
		setup_text(game_type == SERPENT_ISLE, expansion, beta, info->get_game_language(), 0);
	} catch (const zorel_exception& e) {
		alert_failure(e);
	}
	// The misc names by text; an equal name keeps its first index.
	misc_names.clear();
	for (int i = 0; i < get_num_misc_names(); i++) {
		if (const char* name = get_misc_name(static_cast<unsigned>(i))) {
			misc_names.emplace(name, i);
		}
	}
	// The file list of the main window, with no browser chosen.
	setup_file_list();
	set_browser("", nullptr);
	// The shape and NPC presets of the new game.
	load_shape_presets();
	load_npc_presets();
	// The engine's controls greyed, then the link to a running engine.
	set_engine_controls_sensitive(false);
	connect_to_server();
}

void ZorelStudio::load_palette() {
	const Buffered_object pal(File_locator("<STATIC>/palettes.flx"),
	                          File_locator("<PATCH>/palettes.flx"), 0);
	std::size_t           len  = 0;
	auto                  data = pal.retrieve(len);
	// A short palette is padded with white.
	palette.assign(768, 63);
	// Null data leaves the whole palette at 63, the highest value of a 6-bit component. Data past
	// 768 bytes, 256 colors of three components, is ignored.
	for (std::size_t i = 0; data && i < len && i < 768; i++) {
		palette[i] = data[i];
	}
	// Color 255 becomes the background color, cut from 8 to 6 bits a component. For 0xFF8040 the
	// red 255 gives 63, the green 128 gives 32 and the blue 64 gives 16.
	palette[765] = static_cast<std::uint8_t>((background_color >> 18) & 63);
	palette[766] = static_cast<std::uint8_t>((background_color >> 10) & 63);
	palette[767] = static_cast<std::uint8_t>((background_color & 255) >> 2);
}

void ZorelStudio::load_translucency_tables() {
	// Emptied first, so each early return below leaves no tables rather than those of the game
	// before.
	xforms.clear();
	if (!translucent_drawing || palette.size() < 768) {
		return;
	}
	// Color 255 holds the background, set by load_palette. The loop finds the color among 0 to 223
	// nearest to it by squared distance; -1 marks that nothing has been measured yet, and of equal
	// distances the lowest index wins.
	const int br = palette[765], bg = palette[766], bb = palette[767];
	int       best = 0, best_dist = -1;
	for (int i = 0; i < 224; i++) {
		const int dr = palette[3 * i] - br, dg = palette[3 * i + 1] - bg,
		          db   = palette[3 * i + 2] - bb;
		const int dist = dr * dr + dg * dg + db * db;
		if (best_dist < 0 || dist < best_dist) {
			best      = i;
			best_dist = dist;
			if (dist == 0) {
				break;
			}
		}
	}
	if (!file_exists("<STATIC>/xform.tbl") && !file_exists("<PATCH>/xform.tbl")) {
		return;
	}
	const Layered_object tables(File_locator("<STATIC>/xform.tbl"),
	                            File_locator("<PATCH>/xform.tbl"));
	// There are at least 17 tables even when the file has fewer entries; the loop fills the rest
	// with tables that change nothing.
	const std::size_t    count = std::max<std::size_t>(17, tables.entry_count());
	xforms.assign(count, {});
	for (std::size_t i = 0; i < count; i++) {
		std::size_t len        = 0;
		bool        from_patch = false;
		auto        data       = i < tables.entry_count()
		                                 ? tables.retrieve(static_cast<std::uint32_t>(i), len, from_patch)
		                                 : nullptr;
		// The tables are stored in reverse of the file: with 17 of them, entry 0 goes to
		// xforms[16] and entry 16 to xforms[0].
		auto&       table      = xforms[count - 1 - i];
		if (!data || len == 0) {
			// A missing or empty entry maps each color to itself, so drawing through it leaves the
			// pixels as they were.
			for (int j = 0; j < 256; j++) {
				table[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j);
			}
		} else {
			// At most 256 bytes are taken, so a longer entry can't run past the table; after a
			// shorter one the remaining places stay zero.
			std::copy(data.get(), data.get() + std::min<std::size_t>(len, 256), table.begin());
		}
		// The background is treated like its nearest color. If that is color 12 and this table
		// sends 12 to 40, then 255 is sent to 40 too. It comes last because the copy above may
		// have written place 255.
		table[255] = table[static_cast<std::size_t>(best)];
	}
}

void ZorelStudio::open_standard_files() {
	struct Standard {
		const char*       name;
		Shape_file_info** field;
	};
	// Each row pairs a file name with the address of the member to fill. A file that can't be
	// opened leaves its member null, after a message, and the loop goes on to the next.
	const Standard standard[] = {{"shapes.vga", &shapes_file},
	                             {"faces.vga", &faces_file},
	                             {"fonts.vga", &fonts_file},
	                             {"gumps.vga", &gumps_file},
	                             {"sprites.vga", &sprites_file}};
	for (const Standard& s : standard) {
		*s.field = get_shape_file_info(s.name);
	}
	// Black Gate asks for the paperdolls only when the Serpent Isle static folder has them, which
	// avoids a "not found" message for players without that game. Otherwise the member keeps the
	// null set_game gave it.
	if (game_type == SERPENT_ISLE ||
	    (game_type == BLACK_GATE && file_exists("<SERPENT_STATIC>/paperdol.vga"))) {
		paperdol_file = get_shape_file_info("paperdol.vga");
	}
	// This reads the shapes_file member filled by the loop above, so it can't come earlier.
	Shapes_vga_file* shapes = file_env->main_shapes_file();
	if (shapes) {
		try {
			// A true result means the information was converted, and it is marked as modified. If
			// reading throws, the message is shown and the shapes file stays open.
			if (shapes->read_info(get_game_type(), true)) {
				file_env->shape_info_converted();
			}
		} catch (const zorel_exception& e) {
			alert_failure(e);
		}
	}
}

Shape_file_info* ZorelStudio::get_shape_file_info(const char* basename) {
	Shape_file_info* file = nullptr;
	if (files) {
		try {
			file = files->create(basename);
		} catch (const zorel_exception& e) {
			// A file that exists but cannot be read as what it should be.
			alert_failure(e);
			// Returning here keeps the user from getting the "not found" message as well. Both
			// failures give null, which callers must expect.
			return nullptr;
		}
	}
	if (!file) {
		alert("'%s' not found in static or patch directories", basename);
	}
	return file;
}

Shape_group_file* ZorelStudio::get_cur_groups() const {
	return current_file ? current_file->get_groups() : nullptr;
}

bool ZorelStudio::is_object_shape(int shape) const {
	if (shape < 150 || shape > 2047) {
		return false;
	}
	Vga_file* vga = shapes_file ? shapes_file->get_vga_file() : nullptr;
	// With no shapes file, or a number past its end, the range test alone decides and the shape is
	// accepted.
	if (!vga || shape >= vga->get_num_shapes()) {
		return true;
	}
	Shape_frame* frame = vga->get_shape(shape, 0);
	// A shape with no first frame is accepted; one that has it must be run-length encoded. Shape
	// 200 with a flat first frame is therefore refused.
	return !frame || frame->is_rle();
}

// --- The file list ------------------------------------------------------------------

void ZorelStudio::add_to_tree(GtkTreeStore* store, const char* label, const char* patterns,
                              int category, const std::vector<std::pair<const char*, int>>& extra) {
	GtkTreeIter folder;
	gtk_tree_store_append(store, &folder, nullptr);
	// The first -1, from folder_row, is the value of column 2; the second ends the argument list.
	// The file name in column 1 stays null, which is how the tooltip tells a folder from a file.
	gtk_tree_store_set(store, &folder, 0, label, 1, nullptr, 2, folder_row, -1);
	auto add_row = [&](const char* name, int cat) {
		GtkTreeIter row;
		gtk_tree_store_append(store, &row, &folder);
		// The store copies the strings, so a name that lives only until the next directory read
		// can be passed in.
		gtk_tree_store_set(store, &row, 0, nullptr, 1, name, 2, cat, -1);
	};
	for (const std::string& pattern : split_patterns(patterns)) {
		// Only the text after the star counts: "*.vga" becomes ".vga". A pattern without a star is
		// used whole, but still as an ending, so "u7chunks" matches any name that ends with it.
		const std::size_t star   = pattern.find('*');
		const std::string suffix = star == std::string::npos ? pattern : pattern.substr(star + 1);
		// The patch folder is listed first and in full. A static file is then left out when the
		// patch folder holds its lowercase name, so a patched file has one row, not two.
		list_folder("<PATCH>", suffix, [&](const char* name) { add_row(name, category); });
		list_folder("<STATIC>", suffix, [&](const char* name) {
			if (!hidden_static_name(name) && !file_exists("<PATCH>/" + lower(name))) {
				add_row(name, category);
			}
		});
	}
	for (const auto& [name, cat] : extra) {
		add_row(name, cat);
	}
}

namespace {
	// The whole file name of the row under the pointer.
	gboolean file_list_tooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard,
	                           GtkTooltip* tooltip, gpointer) {
		GtkTreeView*  view  = GTK_TREE_VIEW(widget);
		GtkTreeModel* model = nullptr;
		GtkTreePath*  path  = nullptr;
		GtkTreeIter   iter;
		// GTK returns false when there is no row to describe. On true it hands over a path, which
		// is freed below whether or not a tooltip is shown.
		if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, &model, &path, &iter)) {
			return FALSE;
		}
		gchar* name = nullptr;
		gtk_tree_model_get(model, &iter, 1, &name, -1);
		const bool shown = name && *name;
		if (shown) {
			gtk_tooltip_set_text(tooltip, name);
			gtk_tree_view_set_tooltip_row(view, tooltip, path);
		}
		g_free(name);
		gtk_tree_path_free(path);
		return shown;
	}
} // namespace

void ZorelStudio::setup_file_list() {
	GtkTreeView* view = GTK_TREE_VIEW(get_widget("file_list"));
	if (!view) {
		return;
	}
	// The first call finds no tree store and builds the model, columns and tooltip handler. Later
	// calls reuse them, so opening another game doesn't add a second set of columns.
	GtkTreeStore* store = GTK_IS_TREE_STORE(gtk_tree_view_get_model(view))
	                              ? GTK_TREE_STORE(gtk_tree_view_get_model(view))
	                              : nullptr;
	if (!store) {
		// Ours until the view takes its own reference.
		const Gobject_ptr<GtkTreeStore> owned(
		        gtk_tree_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT));
		store = owned.get();
		gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
		static const char* const titles[] = {"Folders", "Files"};
		for (int col = 0; col < 2; col++) {
			GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
			g_object_set(renderer, "xalign", 0.0, nullptr);
			GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
			        titles[col], renderer, "text", col, nullptr);
			gtk_tree_view_column_set_clickable(column, TRUE);
			if (col == 1) {
				// A name too long for the pane ends in an ellipsis; its
				// tooltip shows it whole.
				g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
				gtk_tree_view_column_set_expand(column, TRUE);
				gtk_tree_view_column_set_resizable(column, TRUE);
			}
			gtk_tree_view_append_column(view, column);
		}
		gtk_widget_set_has_tooltip(GTK_WIDGET(view), TRUE);
		g_signal_connect(view, "query-tooltip", G_CALLBACK(file_list_tooltip), nullptr);
	}
	// Emptying the store must not open anything.
	g_signal_handlers_block_by_func(view, (gpointer)on_filelist_tree_cursor_changed, nullptr);
	gtk_tree_view_set_cursor(view, Tree_path_ptr(gtk_tree_path_new()).get(), nullptr, FALSE);
	gtk_tree_store_clear(store);
	std::vector<std::pair<const char*, int>> extra = {{"combos.flx", combo_row}};
	// A fixed row is added only when the patch folder lacks the file; otherwise the listing of
	// that folder already shows it and the name would appear twice.
	auto unless_patched                            = [&](const char* patched, const char* row) {
        if (!file_exists(std::string("<PATCH>/") + patched)) {
            extra.emplace_back(row, shape_rows);
        }
	};
	unless_patched("fonts_original.vga", "FONTS_ORIGINAL.VGA");
	unless_patched("fonts_serif.vga", "FONTS_SERIF.VGA");
	unless_patched("shortcutbar.vga", "SHORTCUTBAR.VGA");
	if (game_type == BLACK_GATE) {
		unless_patched("bg_paperdol.vga", "BG_PAPERDOL.VGA");
		unless_patched("bg_mr_faces.vga", "BG_MR_FACES.VGA");
		if (file_exists("<SERPENT_STATIC>/paperdol.vga")) {
			unless_patched("paperdol.vga", "PAPERDOL.VGA");
		}
	}
	add_to_tree(store, "Shape Files", "*.vga,*.shp", shape_rows, extra);
	// This folder must stay second: file_list_cursor_changed moves the cursor to it by its path,
	// "1".
	add_to_tree(store, "Map Files", "u7chunks", terrain_row, {{"NPCs", npcs_row}});
	add_to_tree(store, "Palette Files", "*.pal,palettes.flx", palette_rows, {});
	// This pairs with the block above; without it, choosing a row would no longer open a browser.
	g_signal_handlers_unblock_by_func(view, (gpointer)on_filelist_tree_cursor_changed, nullptr);
	gtk_tree_view_expand_all(view);
	gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_SINGLE);
}

void ZorelStudio::file_list_cursor_changed(GtkTreeView* view) {
	const Tree_path_ptr path  = cursor_path(view);
	GtkTreeModel*       model = gtk_tree_view_get_model(view);
	GtkTreeIter         iter;
	if (!path || !gtk_tree_model_get_iter(model, &iter, path.get())) {
		return;
	}
	gchar* name     = nullptr;
	int    category = 0;
	gtk_tree_model_get(model, &iter, 1, &name, 2, &category, -1);
	const std::string file_name = take_text(name);
	if (category == npcs_row && !server_connected()) {
		// The cursor goes back to the "Map Files" folder. That emits the signal again, and the
		// nested call returns at the category test below because a folder has no browser.
		gtk_tree_view_set_cursor(view, Tree_path_ptr(gtk_tree_path_new_from_string("1")).get(),
		                         nullptr, FALSE);
		std::string warn;
		// The warning is on unless the setting says "no", which is stored when the first button,
		// answer 0, is chosen.
		config->value("config/zstudio/prompt/npcs_listview", warn, "yes");
		if (warn != "no" && prompt("To view NPCs Zorel Studio must be connected to Zorel.",
		                           "Ok, never warn again", "Ok") == 0) {
			config->set("config/zstudio/prompt/npcs_listview", "no", true);
		}
		return;
	}
	if (category != shape_rows && category != terrain_row && category != npcs_row &&
	    category != palette_rows && category != combo_row) {
		return;
	}
	Shape_file_info* file = get_shape_file_info(file_name.c_str());
	// Set before setup_groups, since get_cur_groups takes the groups from this member. When the
	// file failed to open it is null, and set_browser below then leaves the box empty.
	current_file          = file;
	Object_browser* obj   = nullptr;
	if (file) {
		obj = file->get_browser(shapes_file, palette.empty() ? nullptr : palette.data());
	}
	set_browser(browser_label(category), obj);
	setup_groups();
}

void ZorelStudio::set_browser(const char* label, Object_browser* obj) {
	GtkWidget* box = get_widget("browser_box");
	// The open-file object keeps its browser's widget alive.
	if (box) {
		// GTK returns a fresh list, so children can be removed from the box during the walk. Only
		// the list is freed here, not the widgets in it.
		const Glist_ptr children(gtk_container_get_children(GTK_CONTAINER(box)));
		for (GList* it = children.get(); it; it = it->next) {
			gtk_container_remove(GTK_CONTAINER(box), GTK_WIDGET(it->data));
		}
	}
	browser = obj;
	if (GtkWidget* frame = get_widget("browser_frame")) {
		gtk_frame_set_label(GTK_FRAME(frame), label);
	}
	set_visible("browser_box", true);
	if (obj && box) {
		gtk_box_pack_start(GTK_BOX(box), obj->get_widget(), TRUE, TRUE, 0);
		gtk_widget_show(obj->get_widget());
	}
}

// The unmangled, exported name lets GtkBuilder connect the handler named in the interface file.
// setup_file_list blocks the signal by this same function.
extern "C" G_MODULE_EXPORT void on_filelist_tree_cursor_changed(GtkTreeView* view, gpointer) {
	if (ZorelStudio* studio = ZorelStudio::get_instance()) {
		studio->file_list_cursor_changed(view);
	}
}

// --- Group renumbering -----------------------------------------------------------

template <class Change> void ZorelStudio::renumber_groups(Change change) {
	if (!files) {
		return;
	}
	for (const auto& file : *files) {
		Shape_group_file* groups = file->get_groups();
		// Only the groups of u7chunks are renumbered; groups of other files are passed over, as
		// are files without groups.
		if (!groups || strcasecmp(file->get_basename().c_str(), "u7chunks") != 0) {
			continue;
		}
		for (int g = 0; g < groups->size(); g++) {
			Shape_group* grp = groups->get(g);
			// Walked from the end, so that a removal keeps the later positions.
			for (int i = grp->size() - 1; i >= 0; i--) {
				change(*grp, i);
			}
		}
	}
	// The windows are refreshed once, after all the groups have changed.
	update_group_windows(nullptr);
}

// Number n stays and those above it move up, leaving n + 1 free. With n = 5, the members 4, 5, 6,
// 9 become 4, 5, 7, 10.
void ZorelStudio::renumber_groups_insert(int n) {
	renumber_groups([n](Shape_group& grp, int i) {
		if (grp[i] > n) {
			grp.set_member(i, grp[i] + 1);
		}
	});
}

// Members equal to n are removed and higher ones move down. With n = 5, the members 4, 5, 6, 9
// become 4, 5, 8; the 6 that turned into 5 is not removed, since each position is visited once.
void ZorelStudio::renumber_groups_delete(int n) {
	renumber_groups([n](Shape_group& grp, int i) {
		if (grp[i] == n) {
			grp.del(i);
		} else if (grp[i] > n) {
			grp.set_member(i, grp[i] - 1);
		}
	});
}

// Exchanges n with its successor n + 1: with n = 5, the members 5, 6, 7 become 6, 5, 7. The else
// matters, because a second separate test would see the new n + 1 and turn it back.
void ZorelStudio::renumber_groups_swap(int n) {
	renumber_groups([n](Shape_group& grp, int i) {
		if (grp[i] == n) {
			grp.set_member(i, n + 1);
		} else if (grp[i] == n + 1) {
			grp.set_member(i, n);
		}
	});
}
