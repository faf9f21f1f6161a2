// Game selection: the modal dialog that opens another game or mod, or
// makes a new mod of a known game; and the new-game command, which makes a
// game folder with its static and patch folders, registers it and opens it.
#include <cctype>
#include <dirent.h>

#include <ostream>
#include <string>

#include "conf/Configuration.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "mapedit/codepage.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/objbrowser.h"
#include "mapedit/studio.h"

namespace {

	// The order must match the column types given to gtk_tree_store_new: a string, then an
	// integer.
	enum { text_column, index_column };

	const char* const unmodded_row = "(unmodded game -- default if no mod is selected)";

	// A menu string as a list shows it: its first line break a blank, in UTF-8.
	std::string listed_menu_string(std::string menu) {
		// Only the first break is replaced: "A\nB\nC" is listed as "A B\nC".
		const auto line_break = menu.find('\n');
		if (line_break != std::string::npos) {
			menu[line_break] = ' ';
		}
		return codepage_to_utf8(menu.c_str(), "ASCII");
	}

	// Gives the view its model and its one column on first use and returns that same store
	// afterwards. The view holds its own reference to the store, so ours can go at the end of the
	// block.
	GtkTreeStore* list_store(GtkTreeView* view) {
		if (!gtk_tree_view_get_model(view)) {
			const Gobject_ptr<GtkTreeStore> store(gtk_tree_store_new(2, G_TYPE_STRING, G_TYPE_INT));
			gtk_tree_view_set_model(view, GTK_TREE_MODEL(store.get()));
			GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
			g_object_set(renderer, "xalign", 0.0, nullptr);
			GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
			        "Column1", renderer, "text", text_column, nullptr);
			gtk_tree_view_column_set_clickable(column, TRUE);
			gtk_tree_view_append_column(view, column);
		}
		return GTK_TREE_STORE(gtk_tree_view_get_model(view));
	}

	void clear_list(GtkTreeView* view) {
		gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
		gtk_tree_store_clear(list_store(view));
	}

	// The index column ties a row to its place in the game or mod list, which cursor_index later
	// reads back; -1 marks a row that stands for no entry.
	void append_row(GtkTreeView* view, const std::string& text, int index) {
		GtkTreeIter iter;
		gtk_tree_store_append(list_store(view), &iter, nullptr);
		gtk_tree_store_set(list_store(view), &iter, text_column, text.c_str(), index_column, index,
		                   -1);
	}

	// The index column of the row under the view's cursor; false without one.
	bool cursor_index(GtkTreeView* view, int& index) {
		// When there is no row, index keeps the value the caller gave it, so callers start it at
		// -1.
		const Tree_path_ptr path = cursor_path(view);
		if (!path) {
			return false;
		}
		GtkTreeModel* model = gtk_tree_view_get_model(view);
		GtkTreeIter   iter;
		const bool    found = model && gtk_tree_model_get_iter(model, &iter, path.get());
		if (found) {
			gtk_tree_model_get(model, &iter, index_column, &index, -1);
		}
		return found;
	}

	std::string text_view_text(GtkWidget* view) {
		GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
		GtkTextIter    start, end;
		gtk_text_buffer_get_bounds(buffer, &start, &end);
		return take_text(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
	}

	// The pointer leads into the game list itself and is good only until that list is rebuilt.
	// Negative and too large indexes give null.
	ModManager* game_at(Game_list& games, int index) {
		return index >= 0 && static_cast<std::size_t>(index) < games.get_game_count()
		               ? &games.get_game(static_cast<std::size_t>(index))
		               : nullptr;
	}

	// Makes the mod's folders and configuration file; false (nothing made)
	// when the name cannot name a folder or the menu string is empty.
	bool create_mod(ModManager& game, const std::string& name, const std::string& menu_utf8) {
		if (!ModInfo::is_usable_title(name)) {
			return false;
		}
		// The name and the converted text are both checked before the first folder is made, so a
		// refusal leaves nothing behind on disk.
		const std::string menu = utf8_to_codepage(menu_utf8.c_str(), "ASCII");
		if (menu.empty()) {
			return false;
		}
		// The path prefix makes an upper-case path token: "mygame" gives "<MYGAME_MODS>", which
		// get_system_path turns into the folder.
		const std::string mods_dir =
		        get_system_path(to_upper("<" + game.get_path_prefix() + "_MODS>"));
		if (!file_exists(mods_dir)) {
			make_directory(mods_dir.c_str(), 0755);
		}
		const std::string mod_dir = mods_dir + "/" + name;
		make_directory(mod_dir.c_str(), 0755);
		make_directory((mod_dir + "/patch").c_str(), 0755);
		make_directory((mod_dir + "/gamedat").c_str(), 0755);
		// The configuration file lies beside the mod's folder, not in it: mods/foo.cfg next to
		// mods/foo. It is read before the keys are set, so for a mod that exists already the new
		// values go over the old ones.
		const std::string cfg_path = mod_dir + ".cfg";
		Configuration     cfg("", "modinfo");
		cfg.read_abs_config_file(cfg_path, "modinfo");
		const std::pair<const char*, std::string> keys[] = {
		        {"mod_info/display_string", menu},
		        {"mod_info/required_version", "1.13.1git"},
		        {"mod_info/game_identity", game.get_identity()},
		        {"mod_info/patch", "__MOD_PATH__/patch"},
		        {"mod_info/source", "__MOD_PATH__/patch"},
		        {"mod_info/skip_splash", "no"},
		        {"mod_info/menu_endgame", "yes"},
		        {"mod_info/menu_credits", "yes"},
		        {"mod_info/menu_quotes", "yes"},
		        {"mod_info/show_display_string", "yes"},
		        {"mod_info/force_digital_music", "no"},
		};
		const std::size_t count = sizeof keys / sizeof keys[0];
		for (std::size_t i = 0; i < count; ++i) {
			// The last argument is true for the final key alone, so the earlier ones are set
			// without it and the whole group ends with one write.
			cfg.set(keys[i].first, keys[i].second, i + 1 == count);
		}
		// A mod the game lists already is not listed twice.
		if (game.find_mod_index(name) < 0) {
			game.add_mod(name, cfg_path);
		}
		return true;
	}

	// The last component of the path, trailing separators dropped; empty
	// when it holds no separator.
	std::string base_game_name(const std::string& dir) {
		static const char* const separators = "/\\:";
		// "/home/u/mygame/" loses its last slash and gives "mygame". A path of separators alone,
		// such as "///", gives an empty name, and so does a bare "mygame".
		const auto               last       = dir.find_last_not_of(separators);
		if (last == std::string::npos) {
			return std::string();
		}
		const std::string trimmed = dir.substr(0, last + 1);
		const auto        sep     = trimmed.find_last_of(separators);
		return sep == std::string::npos ? std::string() : trimmed.substr(sep + 1);
	}

	// The game's name becomes an element of the configuration file, where a
	// blank, '<' or '&' would leave a file that no longer reads back.
	bool can_name_a_game(const std::string& name) {
		for (const char c : name) {
			// std::isalnum is undefined for negative values, which a plain char may hold for bytes
			// from 128 up.
			const unsigned char u = static_cast<unsigned char>(c);
			if (!(std::isalnum(u) || c == '_' || c == '-' || c == '.')) {
				return false;
			}
		}
		// Both consist of allowed characters but mean the folder itself and its parent. An empty
		// name passes here; create_game has turned it away earlier.
		return name != "." && name != "..";
	}

} // namespace

// Hands the chosen folder of the new-game chooser to create_game.
void new_game_folder_chosen(const char* path, void* user) {
	static_cast<ZorelStudio*>(user)->create_game(path);
}

void fill_game_list(GtkTreeView* list, int current) {
	Game_list&  games = *ZorelStudio::get_instance()->get_game_list();
	GtkTreeIter current_row;
	bool        have_current = false;
	for (std::size_t i = 0; i < games.get_game_count(); ++i) {
		GtkTreeStore* store = list_store(list);
		GtkTreeIter   iter;
		gtk_tree_store_append(store, &iter, nullptr);
		gtk_tree_store_set(store, &iter, text_column,
		                   listed_menu_string(games.get_game(i).get_menu_string()).c_str(),
		                   index_column, static_cast<int>(i), -1);
		if (static_cast<int>(i) == current) {
			gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &iter);
			// Rows of a tree store keep their iterators valid while others are appended, so this
			// one can be used after the loop.
			current_row  = iter;
			have_current = true;
		}
	}
	if (have_current) {
		const Tree_path_ptr path(
		        gtk_tree_model_get_path(gtk_tree_view_get_model(list), &current_row));
		// Moving the cursor raises "cursor-changed", whose handler fills the mod list for the
		// current game. It is done once the list is complete; with no matching row, the cursor is
		// not set here.
		gtk_tree_view_set_cursor(list, path.get(), nullptr, FALSE);
	}
}

void ZorelStudio::open_game_dialog(bool new_mod) {
	GtkWidget* dialog = get_widget("game_selection");
	gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
	auto* game_view = GTK_TREE_VIEW(get_widget("gameselect_gamelist"));
	auto* mod_view  = GTK_TREE_VIEW(get_widget("gameselect_modlist"));
	clear_list(game_view);
	clear_list(mod_view);
	// Which of the two frames shows is also the dialog's memory: the OK handler looks at it to
	// tell making a mod from opening a game.
	set_visible("modinfo_frame", new_mod);
	set_visible("modlist_frame", !new_mod);
	fill_game_list(game_view, game_index);
	gtk_widget_show(dialog);
}

void ZorelStudio::new_game() {
	if (app) {
		gtk_window_get_size(GTK_WINDOW(app), &window_width, &window_height);
	}
	// The question about closing the present game comes before the folder chooser. Once a folder
	// is picked, new_game_folder_chosen passes it on to create_game.
	if (!may_close()) {
		return;
	}
	run_file_chooser("Choose new game directory", "<SAVEHOME>", nullptr, {},
	                 GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER, new_game_folder_chosen, this);
}

// The folder's last component becomes the game's name in the configuration. Both name checks and
// the question about an existing static folder come before anything is made, so a refusal changes
// nothing; a null directory counts as an empty one.
void ZorelStudio::create_game(const char* directory) {
	const std::string dir  = directory ? directory : "";
	const std::string base = base_game_name(dir);
	if (base.empty()) {
		alert("Can't find base game name in '%s'", dir.c_str());
		return;
	}
	if (!can_name_a_game(base)) {
		alert("Can't name a game '%s': use only letters, digits, '_', '-' and '.'", base.c_str());
		return;
	}
	const std::string static_dir = dir + "/static";
	const std::string patch_dir  = dir + "/patch";
	if (file_exists(static_dir)) {
		const std::string question = "Directory '" + static_dir + "' already exists.\n" +
		                             "Files within may be overwritten.\n" + "Proceed?";
		// Zero is the first button, "Yes"; other answers give up.
		if (prompt(question.c_str(), "Yes", "No") != 0) {
			return;
		}
	}
	// The game folder comes first, since the other two lie inside it.
	make_directory(dir.c_str(), 0755);
	make_directory(static_dir.c_str(), 0755);
	make_directory(patch_dir.c_str(), 0755);
	const std::string key = "config/disk/game/" + base;
	// For the base name "mygame" the keys are config/disk/game/mygame/path, /editing and /title.
	// They are set with false and then saved together by write_back.
	config_file->set(key + "/path", dir, false);
	config_file->set(key + "/editing", "yes", false);
	config_file->set(key + "/title", base, false);
	config_file->write_back();

	std::string data_path;
	config_file->value("config/disk/data_path", data_path, "data");
	const std::string starter = get_system_path(data_path + "/zstudio/new");
	// Starter files go into the static folder. When their folder is missing the user is told, but
	// the game is still made, with the empty text files below.
	if (DIR* d = opendir(starter.c_str())) {
		while (const dirent* entry = readdir(d)) {
			const std::string name = entry->d_name;
			if (name == "." || name == "..") {
				continue;
			}
			copy_file_with_alert((starter + "/" + name).c_str(), (static_dir + "/" + name).c_str());
		}
		closedir(d);
	} else {
		alert("'%s' for initial data files not found", starter.c_str());
	}
	for (const char* name :
	     {"gump_info.txt", "paperdol_info.txt", "bodies.txt", "shape_info.txt"}) {
		const std::string path = static_dir + "/" + name;
		// Fills in just the files that neither the starter set nor an earlier game in this folder
		// supplied, so existing contents are kept. A file that cannot be made raises an alert and
		// the loop goes on with the next.
		if (!file_exists(path)) {
			try {
				auto out = open_output_stream(path.c_str(), true);
				commit_output_stream(*out);
			} catch (const file_exception& e) {
				alert_failure(e);
			}
		}
	}
	// The game must be in the list before set_game opens it by that name; the empty second
	// argument asks for no mod.
	game_list->add_game(base, base);
	set_game(base, "");
	// Lets the window work left over from opening the game finish before the shape information is
	// written.
	while (gtk_events_pending()) {
		gtk_main_iteration();
	}
	// The new game's patch folder gets its shape information and texts.
	write_shape_info(true);
}

extern "C" G_MODULE_EXPORT void on_open_game_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->open_game_dialog(false);
}

extern "C" G_MODULE_EXPORT void on_new_mod_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->open_game_dialog(true);
}

extern "C" G_MODULE_EXPORT void on_new_game_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->new_game();
}

extern "C" G_MODULE_EXPORT void on_gameselect_gamelist_cursor_changed(GtkTreeView* view, gpointer) {
	ZorelStudio* studio = ZorelStudio::get_instance();
	int          index  = -1;
	// Without a row under the cursor the mod list stays as it is.
	if (!cursor_index(view, index)) {
		return;
	}
	ModManager* game = game_at(*studio->get_game_list(), index);
	if (!game) {
		return;
	}
	gtk_window_set_modal(GTK_WINDOW(studio->get_widget("game_selection")), TRUE);
	auto* mod_view = GTK_TREE_VIEW(studio->get_widget("gameselect_modlist"));
	clear_list(mod_view);
	// Comes first with index -1, which the OK handler takes as no mod; the rows after it carry
	// their positions in the game's mod list.
	append_row(mod_view, unmodded_row, -1);
	const auto& mods = game->get_mod_list();
	for (std::size_t i = 0; i < mods.size(); ++i) {
		append_row(mod_view, listed_menu_string(mods[i].get_menu_string()), static_cast<int>(i));
	}
}

extern "C" G_MODULE_EXPORT void on_gameselect_ok_clicked(GtkButton*, gpointer) {
	ZorelStudio* studio     = ZorelStudio::get_instance();
	int          game_index = -1;
	if (!cursor_index(GTK_TREE_VIEW(studio->get_widget("gameselect_gamelist")), game_index)) {
		return;
	}
	ModManager* game = game_at(*studio->get_game_list(), game_index);
	if (!game) {
		return;
	}
	std::string mod;
	if (gtk_widget_get_visible(studio->get_widget("modinfo_frame"))) {
		mod = studio->get_text_entry("gameselect_cfgname");
		// A name or menu string that create_mod refuses leaves the dialog open with its entries,
		// so they can be corrected.
		if (!create_mod(*game, mod, text_view_text(studio->get_widget("gameselect_menustring")))) {
			return;
		}
	} else {
		int mod_index = -1;
		// No cursor in the mod list and the unmodded row's -1 both leave mod empty, which opens
		// the plain game.
		if (cursor_index(GTK_TREE_VIEW(studio->get_widget("gameselect_modlist")), mod_index) &&
		    mod_index >= 0 && static_cast<std::size_t>(mod_index) < game->get_mod_list().size()) {
			mod = game->get_mod(static_cast<std::size_t>(mod_index)).get_mod_title();
		}
	}
	// The configuration key is copied: opening may rebuild the game list.
	const std::string cfgname = game->get_cfgname();
	studio->set_game(cfgname, mod);
	studio->set_visible("game_selection", false);
}
