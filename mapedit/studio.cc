#include "mapedit/studio.h"
#include "mapedit/externaledit.h"

#include "mapedit/comboeditor.h"
#include "mapedit/equipedit.h"
#include "mapedit/presetfile.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "conf/Configuration.h"
#include "files/utils.h"
#include "gamemgr/modmgr.h"
#include "mapedit/eggedit.h"
#include "mapedit/execpanel.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/groupwindow.h"
#include "mapedit/handlers.h"
#include "mapedit/locator.h"
#include "mapedit/npcedit.h"
#include "mapedit/objbrowser.h"
#include "mapedit/objedit.h"
#include "mapedit/shapeedit.h"
#include "mapedit/ucbrowser.h"
#include "shapes/items.h"

ZorelStudio* ZorelStudio::self = nullptr;

namespace {

	void delete_log_files_at_exit() {
		cleanup_output("studio_");
	}

	// The builder's children of a menu, each given the same sensitivity.
	void set_menu_items_sensitive(GtkBuilder* builder, const char* menu_id, bool on,
	                              const char* always_on = nullptr) {
		GtkWidget* menu = GTK_WIDGET(gtk_builder_get_object(builder, menu_id));
		if (!menu || !GTK_IS_CONTAINER(menu)) {
			return;
		}
		const Glist_ptr items(gtk_container_get_children(GTK_CONTAINER(menu)));
		for (GList* it = items.get(); it; it = it->next) {
			GtkWidget*  item = GTK_WIDGET(it->data);
			const char* name = gtk_widget_get_name(item);
			const bool  keep = always_on && name && g_strcmp0(name, always_on) == 0;
			gtk_widget_set_sensitive(item, keep || on);
		}
	}

	GtkWidget* pack_with_margins(GtkWidget* box, GtkWidget* child, int start, int end, int top,
	                             int bottom, bool expand) {
		gtk_widget_set_margin_start(child, start);
		gtk_widget_set_margin_end(child, end);
		gtk_widget_set_margin_top(child, top);
		gtk_widget_set_margin_bottom(child, bottom);
		gtk_box_pack_start(GTK_BOX(box), child, expand, expand, 0);
		return child;
	}

	std::string percent_text(int scale) {
		return std::to_string(scale * 50) + "%";
	}

	// A notebook that goes takes its pages out one by one, and the
	// accessibility layer then asks it for the tab of each page it has just
	// taken out: a toolkit critical per page while its tabs are shown.
	// Hidden tabs are not asked for, so every notebook of the builder hides
	// its tabs as it starts to go, before its pages do, however its window
	// goes.
	void hide_tabs_when_destroyed(GtkBuilder* builder) {
		GSList* objects = gtk_builder_get_objects(builder);
		for (GSList* it = objects; it; it = it->next) {
			if (GTK_IS_NOTEBOOK(it->data)) {
				g_signal_connect(it->data, "destroy",
				                 G_CALLBACK(+[](GtkWidget* notebook, gpointer) {
					                 gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
				                 }),
				                 nullptr);
			}
		}
		g_slist_free(objects);
	}

} // namespace

ZorelStudio::ZorelStudio(int argc, char** argv) {
	// The field defaults are the member initialisers. Drag and drop on
	// Windows needs the OLE2 backend; then this is the application object.
	g_setenv("GDK_WIN32_USE_EXPERIMENTAL_OLE2_DND", "1", FALSE);
	self = this;
	// The toolkit and the command line. Without a display only -h may go on,
	// so the failure waits until the command line is read.
	const bool           have_display = gtk_init_check(&argc, &argv);
	const Studio_options opts         = parse_studio_options(argc, argv);
	if (opts.help) {
		std::cerr << studio_usage_text();
		std::exit(1);
	}
	if (!have_display) {
		const char* name = gdk_get_display_arg_name();
		if (!name) {
			name = g_getenv("DISPLAY");
		}
		g_warning("cannot open display: %s", name ? name : "");
		std::exit(1);
	}
	g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
	// A portable set-up keeps its home folder here.
	if (opts.portable) {
		add_system_path("<HOME>", ".");
	}
	// The toolkit versions, built with and running.
	std::cout << "\nZorelStudio compiled with GTK+ " << GTK_MAJOR_VERSION << '.'
	          << GTK_MINOR_VERSION << '.' << GTK_MICRO_VERSION << " running with GTK+ "
	          << gtk_get_major_version() << '.' << gtk_get_minor_version() << '.'
	          << gtk_get_micro_version() << "\n\n";
	// The program's folders, and its console output into log files.
	setup_program_paths();
	redirect_output("studio_");
	std::atexit(delete_log_files_at_exit);
	// The configuration, from -c or the default file.
	config_file = std::make_unique<Configuration>("", "config");
	config      = config_file.get();
	if (!opts.config_file.empty()) {
		config->read_abs_config_file(opts.config_file, "config");
	} else {
		config->read_config_file("zorel.cfg", "config");
	}
	// The zoom, from the command line or the configuration.
	read_zoom_settings(opts);
	// The data folder and the icons in it.
	std::string data_path;
	config->value("config/disk/data_path", data_path, "data");
	setup_data_dir(data_path, argc > 0 ? argv[0] : "");
	gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(),
	                                  (get_system_path("<DATA>") + "/icons").c_str());
	// Animation, palette cycling and translucency, on unless configured off.
	config->value("config/zstudio/animating_shapes", animating_shapes, animating_shapes);
	config->value("config/zstudio/palette_cycling", palette_cycling, palette_cycling);
	config->value("config/zstudio/translucent_drawing", translucent_drawing, translucent_drawing);
	// The interface description and the style sheet.
	load_builder_file(opts);
	hide_tabs_when_destroyed(app_xml.get());
	load_css_file(opts);
	// The notebook of browsers and the zoom controls.
	notebook = GTK_WIDGET(gtk_builder_get_object(app_xml.get(), "notebook3"));
	create_zoom_box();
	// The handlers named in the interface description.
	gtk_builder_connect_signals(app_xml.get(), nullptr);
	// The toggles that send to the engine.
	connect_engine_toggles();
	// Palette cycling, ten times a second.
	palette_timer = g_timeout_add(100, palette_cycle_tick, this);
	// No engine yet: its controls are greyed.
	set_engine_controls_sensitive(false);
	// The main window at its saved size, then shown.
	int width  = 0;
	int height = 0;
	config->value("config/zstudio/main/width", width, 0);
	config->value("config/zstudio/main/height", height, 0);
	if (width >= 2 && height >= 2) {
		gtk_window_resize(GTK_WINDOW(app), width, height);
	}
	gtk_widget_show(app);
	g_signal_connect(app, "key-press-event", G_CALLBACK(on_zoom_key_press), this);
	// The background colour of the browsers.
	int colour = 0x808080;
	config->value("config/zstudio/background_color", colour, 0x808080);
	background_color = static_cast<std::uint32_t>(colour);
	// The games and mods, and the first game to open.
	game_list = std::make_unique<Game_list>(opts.silent);
	open_first_game(opts);
	// The external image editor and its file type, written back as defaults.
	config->value("config/zstudio/image_editor", image_editor, "gimp");
	config->set("config/zstudio/image_editor", image_editor, true);
	config->value("config/zstudio/edit_filetype", edit_filetype, ".PNG");
	config->set("config/zstudio/edit_filetype", edit_filetype, true);
	// The edit-mode radio items in one group, Move chosen.
	setup_edit_modes();
	// The map menu.
	setup_maps_list();
}

ZorelStudio::~ZorelStudio() {
	clear_editing_files();
	write_shutdown_keys();
	// Their browsers show the open files, which go with this object.
	close_group_windows(nullptr);
	if (palette_timer != 0) {
		g_source_remove(palette_timer);
		palette_timer = 0;
	}
	// Before the builder's windows it draws on.
	combo_editor.reset();
	npc_editor.reset();
	equip_editor.reset();
	shut_down_server_link();
	// A running compile is stopped and reaped; the usecode browser lets its
	// dialog go before the windows below.
	compile_panel.reset();
	usecode_browser.reset();
	locator.reset();
	if (app) {
		g_signal_handlers_disconnect_by_func(app, (gpointer)on_main_window_destroy_event, nullptr);
		gtk_widget_destroy(app);
	}
	// The builder's other top-level windows.
	if (app_xml) {
		const Gslist_ptr objects(gtk_builder_get_objects(app_xml.get()));
		for (GSList* it = objects.get(); it; it = it->next) {
			if (GTK_IS_WINDOW(it->data) && it->data != app) {
				gtk_widget_destroy(GTK_WIDGET(it->data));
			}
		}
	}
	if (css_provider) {
		gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(),
		                                             GTK_STYLE_PROVIDER(css_provider.get()));
	}
	if (config == config_file.get()) {
		config = nullptr;
	}
	self = nullptr;
}

void ZorelStudio::run() {
	if (!fatal_failure) {
		gtk_main();
	}
	if (fatal_failure) {
		std::rethrow_exception(std::exchange(fatal_failure, nullptr));
	}
}

void ZorelStudio::end_with(std::exception_ptr failure) {
	if (!fatal_failure) {
		fatal_failure = std::move(failure);
	}
	if (gtk_main_level() > 0) {
		gtk_main_quit();
	}
}

void ZorelStudio::read_zoom_settings(const Studio_options& opts) {
	const char* how = "Nearest (by command line).";
	if (opts.zoom_scale != 0) {
		shape_scale    = opts.zoom_scale;
		shape_bilinear = opts.zoom_bilinear;
	} else {
		config->value("config/zstudio/shape_scale", shape_scale, 2);
		config->value("config/zstudio/shape_bilinear", shape_bilinear, false);
		how = "Nearest (by config).";
	}
	if (shape_scale >= 3) {
		std::cout << "Scaling Shapes by " << shape_scale * 50 << "% using "
		          << (shape_bilinear ? "Bilinear." : how) << std::endl;
	}
}

void ZorelStudio::load_builder_file(const Studio_options& opts) {
	const std::string dir = opts.xml_dir.empty() ? get_system_path("<DATA>") : opts.xml_dir;
	builder_path          = dir + "/zorel_studio.glade";
	app_xml.reset(gtk_builder_new());
	Gerror_slot error;
	if (!gtk_builder_add_from_file(app_xml.get(), builder_path.c_str(), error.out())) {
		g_warning("Couldn't load builder file: %s", error.message());
		std::exit(1);
	}
	// Widgets are named after their ids, so that the CSS file can address
	// them; a label greys with the control it names.
	const Gslist_ptr objects(gtk_builder_get_objects(app_xml.get()));
	for (GSList* it = objects.get(); it; it = it->next) {
		if (GTK_IS_WIDGET(it->data) && GTK_IS_BUILDABLE(it->data)) {
			gtk_widget_set_name(GTK_WIDGET(it->data),
			                    gtk_buildable_get_name(GTK_BUILDABLE(it->data)));
		}
		grey_with_named_control(G_OBJECT(it->data));
	}
	app = GTK_WIDGET(gtk_builder_get_object(app_xml.get(), "main_window"));
	g_assert(app != nullptr);
	// Closing the window destroys it before this object goes.
	g_object_add_weak_pointer(G_OBJECT(app), reinterpret_cast<gpointer*>(&app));
}

void ZorelStudio::load_css_file(const Studio_options& opts) {
	const std::string dir = opts.css_dir.empty() ? get_system_path("<DATA>") : opts.css_dir;
	css_path              = dir + "/zorel_studio.css";
	css_provider.reset(gtk_css_provider_new());
	g_assert(css_provider != nullptr);
	set_sensitive("reload_css", true);
	std::cout << "Looking for CSS at '" << css_path << "'... ";
	if (file_exists(css_path)) {
		std::cout << "loading." << std::endl;
		Gerror_slot error;
		if (!gtk_css_provider_load_from_path(css_provider.get(), css_path.c_str(), error.out())) {
			std::cerr << "Couldn't load css file: " << error.message() << std::endl;
			std::cerr << "ZorelStudio proceeds without it. "
			          << "You can fix it and reload it in 'File > Reload > Style CSS'" << std::endl;
		}
	} else {
		std::cout << "but it wasn't there." << std::endl;
	}
	gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
	                                          GTK_STYLE_PROVIDER(css_provider.get()),
	                                          GTK_STYLE_PROVIDER_PRIORITY_USER);
}

void ZorelStudio::open_first_game(const Studio_options& opts) {
	if (game_list->get_game_count() == 0) {
		const int answer = prompt("Zorel Studio could not find any games to edit.\n\n"
		                          "Do you wish to create a new game to edit?",
		                          "Yes", "No");
		if (answer != 0) {
			std::exit(1);
		}
		new_game();
		return;
	}
	config->value("config/zstudio/default_game", default_game, "blackgate");
	const std::string game = opts.game.empty() ? default_game : opts.game;
	config->set("config/zstudio/default_game", default_game, true);
	if (!game.empty()) {
		set_game(game, opts.mod);
	}
}

void ZorelStudio::setup_edit_modes() {
	static const char* const modes[] = {"move1",           "paint1",         "paint_with_chunks1",
	                                    "pick_for_combo1", "select_chunks1", "pick_for_edit1"};
	GSList*                  group   = nullptr;
	for (const char* id : modes) {
		GtkWidget* item = get_widget(id);
		if (!item || !GTK_IS_RADIO_MENU_ITEM(item)) {
			continue;
		}
		gtk_radio_menu_item_set_group(GTK_RADIO_MENU_ITEM(item), group);
		group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item));
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), id == modes[0]);
	}
}

void ZorelStudio::set_engine_controls_sensitive(bool on) {
	GtkBuilder* b = app_xml.get();
	set_menu_items_sensitive(b, "edit1_menu", on);
	set_menu_items_sensitive(b, "mode1_menu", on);
	set_menu_items_sensitive(b, "map1_menu", on);
	set_menu_items_sensitive(b, "tools1_menu", on, "compileusecode1");
	// The File menu's engine commands sit among commands that need no link.
	static const char* const controls[] = {
	        "play_button",        "tile_grid_button",    "egg_area_combo", "label_egg_area",
	        "bbox_color_combo",   "label_bbox",          "edit_lift_spin", "hide_lift_spin",
	        "hide_lift_label",    "edit_terrain_button", "save_map_menu",  "read_map_menu",
	        "reload_usecode_menu"};
	for (const char* id : controls) {
		set_sensitive(id, on);
	}
}

BaseGameInfo* ZorelStudio::get_game_info_object() {
	if (!game_list || game_index < 0 ||
	    static_cast<std::size_t>(game_index) >= game_list->get_game_count()) {
		return nullptr;
	}
	ModManager& game = game_list->get_game(static_cast<std::size_t>(game_index));
	if (mod_index >= 0 && static_cast<std::size_t>(mod_index) < game.get_mod_list().size()) {
		return &game.get_mod(static_cast<std::size_t>(mod_index));
	}
	return &game;
}

const char* ZorelStudio::get_shape_name(int shape) const {
	return shape >= 0 && shape < get_num_item_names() ? get_item_name(static_cast<unsigned>(shape))
	                                                  : nullptr;
}

bool ZorelStudio::has_focus() const {
	GtkWidget* focus = app ? gtk_window_get_focus(GTK_WINDOW(app)) : nullptr;
	if (focus && gtk_widget_has_focus(focus)) {
		return true;
	}
	for (const auto& win : group_windows) {
		if (win->has_focus()) {
			return true;
		}
	}
	return false;
}

// --- Zoom box -----------------------------------------------------------------

void ZorelStudio::create_zoom_box() {
	GtkWidget* menubar_box = get_widget("menubar_box");
	GtkWidget* frame       = gtk_frame_new(nullptr);
	gtk_widget_set_margin_start(frame, 4);
	GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	gtk_box_set_homogeneous(GTK_BOX(box), FALSE);
	gtk_container_add(GTK_CONTAINER(frame), box);
	pack_with_margins(box, gtk_label_new("Zoom"), 8, 4, 2, 2, false);
	zoom_label = pack_with_margins(box, gtk_label_new(percent_text(shape_scale).c_str()), 4, 4, 2,
	                               2, false);
	gtk_label_set_xalign(GTK_LABEL(zoom_label), 1.0f);
	gtk_widget_set_size_request(zoom_label, 50, -1);
	zoom_down_button = pack_with_margins(
	        box, create_arrow_button(true, G_CALLBACK(on_zoom_down_clicked), this), 4, 2, 2, 2,
	        true);
	zoom_up_button =
	        pack_with_margins(box, create_arrow_button(false, G_CALLBACK(on_zoom_up_clicked), this),
	                          2, 4, 2, 2, true);
	GtkWidget* bilinear = gtk_check_button_new_with_label("Bilinear");
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bilinear), shape_bilinear);
	g_signal_connect(bilinear, "toggled", G_CALLBACK(on_zoom_bilinear_toggled), this);
	pack_with_margins(box, bilinear, 4, 4, 2, 2, true);
	gtk_widget_set_sensitive(zoom_down_button, shape_scale > 2);
	gtk_widget_set_sensitive(zoom_up_button, shape_scale < 32);
	gtk_widget_show_all(frame);
	if (menubar_box) {
		gtk_box_pack_start(GTK_BOX(menubar_box), frame, FALSE, FALSE, 0);
	} else {
		gtk_widget_destroy(frame);
	}
}

void ZorelStudio::set_zoom(int scale) {
	shape_scale = scale;
	gtk_label_set_text(GTK_LABEL(zoom_label), percent_text(scale).c_str());
	gtk_widget_set_sensitive(zoom_up_button, scale < 32);
	gtk_widget_set_sensitive(zoom_down_button, scale > 2);
	// Layouts are in logical pixels, which the scale changes.
	if (browser) {
		browser->reset_layout(true);
		browser->render();
	}
	update_group_windows(nullptr);
}

void ZorelStudio::zoom_up() {
	if (shape_scale >= 32) {
		return;
	}
	set_zoom(shape_scale % 3 != 0 ? shape_scale * 3 / 2 : shape_scale * 4 / 3);
}

void ZorelStudio::zoom_down() {
	if (shape_scale <= 2) {
		return;
	}
	set_zoom(shape_scale % 3 != 0 ? shape_scale * 3 / 4 : shape_scale * 2 / 3);
}

void on_zoom_up_clicked(GtkButton*, gpointer user) {
	static_cast<ZorelStudio*>(user)->zoom_up();
}

void on_zoom_down_clicked(GtkButton*, gpointer user) {
	static_cast<ZorelStudio*>(user)->zoom_down();
}

void on_zoom_bilinear_toggled(GtkToggleButton* button, gpointer user) {
	auto* studio = static_cast<ZorelStudio*>(user);
	studio->set_shape_bilinear(gtk_toggle_button_get_active(button));
	if (Object_browser* shown = studio->get_browser()) {
		shown->render();
	}
	studio->update_group_windows(nullptr);
}

gboolean on_zoom_key_press(GtkWidget* widget, GdkEventKey* event, gpointer user) {
	const guint key = event->keyval;
	if (key != GDK_KEY_plus && key != GDK_KEY_KP_Add && key != GDK_KEY_minus &&
	    key != GDK_KEY_KP_Subtract) {
		return FALSE;
	}
	// An entry or a spin button with the focus takes the sign itself.
	GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
	if (focus && GTK_IS_EDITABLE(focus) && gtk_editable_get_editable(GTK_EDITABLE(focus))) {
		return FALSE;
	}
	auto*      studio = static_cast<ZorelStudio*>(user);
	const bool up     = key == GDK_KEY_plus || key == GDK_KEY_KP_Add;
	GtkWidget* button = up ? studio->get_zoom_up_button() : studio->get_zoom_down_button();
	if (button) {
		g_signal_emit_by_name(button, "clicked");
	}
	return TRUE;
}

extern "C" G_MODULE_EXPORT void on_main_window_destroy_event(GtkWidget*, gpointer) {
	if (gtk_main_level() > 0) {
		gtk_main_quit();
	}
}

extern "C" G_MODULE_EXPORT gboolean zorel_widget_hide(GtkWidget* widget) {
	gtk_widget_hide(widget);
	return TRUE;
}
