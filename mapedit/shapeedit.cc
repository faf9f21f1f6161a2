// The shape-information window: opening, the per-frame fields, Apply, OK,
// Cancel and closing, the gump page, the sound buttons and the switches
// that show and grey the pages' widgets.
#include "mapedit/shapeedit.h"

#include <array>
#include <cstring>
#include <functional>

#include "files/exceptions.h"
#include "mapedit/codepage.h"
#include "mapedit/handlers.h"
#include "mapedit/shapeedit_pages.h"
#include "mapedit/shapesingle.h"
#include "mapedit/studio.h"
#include "shapes/gumpinf.h"
#include "shapes/items.h"
#include "shapes/shapevga.h"

// Defined here, where the preview classes that the state owns are complete types, as deleting them
// requires.
Shape_window_state::Shape_window_state()  = default;
Shape_window_state::~Shape_window_state() = default;

namespace {
	// The gump information was read for the gump page (once per game).
	bool gump_info_loaded = false;

	ZorelStudio& studio() {
		return *ZorelStudio::get_instance();
	}

	Vga_file* vga_of(Shape_file_info* file) {
		return file ? file->get_vga_file() : nullptr;
	}

	// The shape's frame count, its first frame read to learn it.
	int frames_of(Vga_file* vga, int shape) {
		if (!vga || shape < 0) {
			return 0;
		}
		vga->get_shape(shape, 0);
		return vga->get_num_frames(shape);
	}

	// The value a remembered widget shows now; false for another kind.
	bool widget_value(GtkWidget* w, int& value) {
		// One int stands for all three kinds, so remembered values compare alike: a spin's number,
		// 1 or 0 for a toggle, and a combo's index, which is -1 with nothing chosen. For another
		// kind, value keeps what the caller put in it.
		if (GTK_IS_SPIN_BUTTON(w)) {
			value = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(w));
		} else if (GTK_IS_TOGGLE_BUTTON(w)) {
			value = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? 1 : 0;
		} else if (GTK_IS_COMBO_BOX(w)) {
			value = gtk_combo_box_get_active(GTK_COMBO_BOX(w));
		} else {
			return false;
		}
		return true;
	}

	// --- Previews ----------------------------------------------------------------

	enum class Preview_file { window, shapes, gumps, sprites, paperdoll };
	// Which shape numbers a preview takes: object_shape asks is_object_shape, any_number accepts 0
	// and up (see test_of).
	enum class Preview_test { any_number, object_shape };

	// One row of the table below: the widgets that give the shape and frame numbers, the file
	// drawn from and the drawing area. kind, hide, transl and anim go unchanged to the
	// Shape_single that build_shape_previews makes, so another preview of these files needs only
	// another row.
	struct Preview_spec {
		const char*  shape_id;
		const char*  frame_id; // null: none
		int          kind;
		Preview_file file;
		// When this is null, frame_id must be given, since the id is built from it.
		const char*  draw_id; // null: the frame widget's id + "_draw"
		bool         hide;
		int          transl;
		int          anim;
		Preview_test test;
	};

	// Every preview but the main one, which depends on the window's file.
	constexpr Preview_file shp        = Preview_file::shapes;
	constexpr Preview_file pd         = Preview_file::paperdoll;
	constexpr Preview_test any        = Preview_test::any_number;
	constexpr Preview_test obj        = Preview_test::object_shape;
	// Several rows may share a shape widget, each with its own frame widget: those with
	// "shinfo_shape" follow the window's shape, but each shows the frame its own page names.
	const Preview_spec     previews[] = {
	            {"shinfo_body_shape", "shinfo_body_frame", 0, shp, "shinfo_body_draw", false, 2, 2,
	             any},
	            {"shinfo_gump_num", nullptr, 1, Preview_file::gumps, "shinfo_gump_draw", false, 2, 2,
	             any},
	            {"shinfo_explosion_sprite", nullptr, 4, Preview_file::sprites, "shinfo_explosion_draw",
	             false, 1, 2, any},
	            {"shinfo_weapon_ammo_shape", nullptr, 0, shp, "shinfo_weapon_family_draw", true, 2, 2,
	             obj},
	            {"shinfo_weapon_proj", nullptr, 0, shp, "shinfo_weapon_projectile_draw", true, 2, 2,
	             obj},
	            {"shinfo_ammo_family", nullptr, 0, shp, "shinfo_ammo_family_draw", false, 2, 2, obj},
	            {"shinfo_ammo_proj", nullptr, 0, shp, "shinfo_ammo_sprite_draw", true, 2, 2, obj},
	            {"shinfo_cntrules_shape_num", nullptr, 0, shp, "shinfo_cntrules_shape_draw", true, 2, 2,
	             obj},
	            {"shinfo_shape", "shinfo_frameflags_frame_num", 0, shp, "shinfo_frameflags_frame_draw",
	             true, 3, 0, obj},
	            {"shinfo_shape", "shinfo_effhps_frame_num", 0, shp, "shinfo_effhps_frame_draw", true, 3,
	             0, obj},
	            {"shinfo_shape", "shinfo_framenames_frame_num", 0, shp, "shinfo_framenames_frame_draw",
	             true, 3, 0, obj},
	            {"shinfo_shape", "shinfo_frameusecode_frame_num", 0, shp,
	             "shinfo_frameusecode_frame_draw", true, 3, 0, obj},
	            {"shinfo_shape", "shinfo_objpaperdoll_wframe", 0, shp,
	             "shinfo_objpaperdoll_wframe_draw", true, 3, 0, obj},
	            {"shinfo_shape", "shinfo_objpaperdoll_spotframe", 0, shp,
	             "shinfo_objpaperdoll_spotframe_draw", true, 2, 2, obj},
	            {"shinfo_shape", "shinfo_brightness_frame_num", 0, shp, "shinfo_brightness_frame_draw",
	             true, 3, 0, obj},
	            {"shinfo_shape", "shinfo_warmth_frame_num", 0, shp, "shinfo_warmth_frame_draw", true, 3,
	             0, obj},
	            {"shinfo_npcpaperdoll_ashape", "shinfo_npcpaperdoll_aframe", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_npcpaperdoll_ashape", "shinfo_npcpaperdoll_atwohanded", 5, pd, nullptr, true,
	             2, 2, any},
	            {"shinfo_npcpaperdoll_ashape", "shinfo_npcpaperdoll_astaff", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_npcpaperdoll_bshape", "shinfo_npcpaperdoll_bframe", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_npcpaperdoll_hshape", "shinfo_npcpaperdoll_hframe", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_npcpaperdoll_hshape", "shinfo_npcpaperdoll_hhelm", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_objpaperdoll_shape", "shinfo_objpaperdoll_frame0", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_objpaperdoll_shape", "shinfo_objpaperdoll_frame1", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_objpaperdoll_shape", "shinfo_objpaperdoll_frame2", 5, pd, nullptr, true, 2, 2,
	             any},
	            {"shinfo_objpaperdoll_shape", "shinfo_objpaperdoll_frame3", 5, pd, nullptr, true, 2, 2,
	             any},
    };

	// The sound-effect spins that start at "none" on every open.
	const char* const sound_spins[] = {"shinfo_sfx_first", "shinfo_weapon_sfx",
	                                   "shinfo_weapon_hitsfx", "shinfo_monster_sfx",
	                                   "shinfo_explosion_sfx_number"};

	// The frame-number spins of the list pages, limited to the shape's frames.
	const char* const list_frame_spins[] = {
	        "shinfo_effhps_frame_num", "shinfo_brightness_frame_num", "shinfo_framenames_frame_num",
	        "shinfo_frameflags_frame_num", "shinfo_frameusecode_frame_num"};

	const char* const shape_number_spins[] = {"shinfo_weapon_ammo_shape", "shinfo_weapon_proj",
	                                          "shinfo_ammo_family", "shinfo_body_shape",
	                                          "shinfo_cntrules_shape_num"};

	// The window's widgets that do not mark it modified.
	const char* const unwatched[] = {"shinfo_frame", "shinfo_presets_box", "shinfo_tiles_preview"};

	// Wired to the window's widgets by open_shape_window; whether a signal counts as an edit is
	// decided in shape_window_changed, since filling the window raises the same signals.
	void on_window_changed(GtkWidget*, gpointer) {
		studio().shape_window_changed();
	}

	// The order x, y, w, h is relied on: fill_gump_page and apply_gump_page match these ids by
	// index with the container values.
	const char* const gump_container_spins[] = {
	        "shinfo_gumpobj_container_x", "shinfo_gumpobj_container_y",
	        "shinfo_gumpobj_container_w", "shinfo_gumpobj_container_h"};
	const char* const gump_checkmark_spins[] = {"shinfo_gumpobj_checkmark_x",
	                                            "shinfo_gumpobj_checkmark_y",
	                                            "shinfo_gumpobj_checkmark_shape"};
} // namespace

void reset_gump_info_loaded() {
	gump_info_loaded = false;
}

// --- Remembering what the fill showed ---------------------------------------------

void Shape_window_state::remember(const char* id, GtkWidget* widget) {
	int value = 0;
	// The value is read back from the widget, after GTK has limited it to the spin's range: 300
	// put into a 0 to 255 spin is remembered as 255. A missing widget leaves no record.
	if (widget && widget_value(widget, value)) {
		filled[id] = value;
	}
}

bool Shape_window_state::untouched(const char* id, GtkWidget* widget) const {
	const auto found = filled.find(id);
	int        value = 0;
	// Without a record or a widget the answer is false, so a field never filled counts as changed.
	// A value typed and then put back counts as untouched.
	return found != filled.end() && widget && widget_value(widget, value) && value == found->second;
}

void fill_spin(ZorelStudio& s, const char* id, int value, bool sensitive) {
	s.set_spin(id, value, sensitive);
	s.get_shape_window_state().remember(id, s.get_widget(id));
}

void fill_toggle(ZorelStudio& s, const char* id, bool on, bool sensitive) {
	s.set_toggle(id, on, sensitive);
	s.get_shape_window_state().remember(id, s.get_widget(id));
}

void fill_combo(ZorelStudio& s, const char* id, int index, bool sensitive) {
	s.set_combo_index(id, index, sensitive);
	s.get_shape_window_state().remember(id, s.get_widget(id));
}

bool untouched(ZorelStudio& s, std::initializer_list<const char*> ids) {
	for (const char* id : ids) {
		if (!s.get_shape_window_state().untouched(id, s.get_widget(id))) {
			return false;
		}
	}
	return true;
}

// --- The window ---------------------------------------------------------------------

Shape_window_state& ZorelStudio::get_shape_window_state() {
	// Made at first use. Functions that may run before any window was opened, such as
	// close_shape_window, test shape_window_state directly and so do not make it.
	if (!shape_window_state) {
		shape_window_state = std::make_unique<Shape_window_state>();
	}
	return *shape_window_state;
}

GtkWidget* ZorelStudio::get_shape_window() {
	Shape_window_state& st = get_shape_window_state();
	if (!st.window) {
		st.window = get_widget("shape_window");
	}
	return st.window;
}

void ZorelStudio::shape_window_changed() {
	// Setting a widget from code raises the same signals as typing, so one of the two flags must
	// be set around any filling, or the window would ask to discard changes nobody made.
	if (shape_window_state && !shape_window_state->window_opening &&
	    !shape_window_state->frame_switching) {
		shape_window_modified = true;
	}
}

namespace {
	std::string draw_id_of(const Preview_spec& p) {
		// For example, "shinfo_npcpaperdoll_aframe" with no draw_id gives
		// "shinfo_npcpaperdoll_aframe_draw".
		return p.draw_id ? std::string(p.draw_id) : std::string(p.frame_id) + "_draw";
	}
} // namespace

// Called at each opening, this makes the previews or, when the same files are behind them, only
// hands them the palette again.
void ZorelStudio::build_shape_previews(Shape_file_info* file) {
	Shape_window_state& st = get_shape_window_state();
	// A full palette is 256 * 3 bytes. Without one there are no previews, and previews_made_for is
	// emptied so that the next call with a palette builds them.
	if (palette.size() < 768) {
		st.main_preview.reset();
		st.previews.clear();
		st.previews_made_for.clear();
		return;
	}
	const unsigned char* pal = palette.data();
	// Without a paperdoll file its previews are hidden.
	if (!paperdol_file) {
		for (const Preview_spec& p : previews) {
			if (p.file == Preview_file::paperdoll) {
				set_visible(draw_id_of(p).c_str(), false);
			}
		}
	}
	// The previews stay while the files they draw from stay: their drop
	// targets and signal handlers are set up once.
	const std::vector<const void*> made_for = {
	        file,          vga_of(file),         shapes_file,  vga_of(shapes_file),
	        gumps_file,    vga_of(gumps_file),   sprites_file, vga_of(sprites_file),
	        paperdol_file, vga_of(paperdol_file)};
	// Both the file records and the files opened behind them are compared, so a Vga_file replaced
	// under the same record also leads to new previews. The addresses serve only for comparison.
	if (made_for == st.previews_made_for) {
		if (st.main_preview) {
			st.main_preview->reopen(pal);
		}
		for (const auto& preview : st.previews) {
			preview->reopen(pal);
		}
		return;
	}
	st.main_preview.reset();
	st.previews.clear();
	st.previews_made_for = made_for;
	auto file_of         = [&](Preview_file f) -> Shape_file_info* {
        switch (f) {
        case Preview_file::window:
            return file;
        case Preview_file::shapes:
            return shapes_file;
        case Preview_file::gumps:
            return gumps_file;
        case Preview_file::sprites:
            return sprites_file;
        case Preview_file::paperdoll:
            return paperdol_file;
        }
        return nullptr;
	};
	auto test_of = [this](Preview_test t) -> Shape_single::Shape_test {
		if (t == Preview_test::object_shape) {
			// The test captures the studio, so the previews must not outlive it.
			return [this](int s) { return is_object_shape(s); };
		}
		return [](int s) { return s >= 0; };
	};
	// The main preview.
	GtkWidget* shape_w = get_widget("shinfo_shape");
	GtkWidget* frame_w = get_widget("shinfo_frame");
	GtkWidget* draw    = get_widget("shinfo_draw");
	if (Vga_file* vga = vga_of(file); vga && shape_w && draw) {
		auto ok = test_of(Preview_test::any_number);
		// The file chooses the class: gumps and shapes have their own previews, other files the
		// plain one that the table's rows use too.
		if (file == gumps_file) {
			st.main_preview = std::make_unique<Shape_gump_single>(shape_w, nullptr, ok, frame_w, -1,
			                                                      vga, pal, draw, false, 0);
		} else if (file == shapes_file) {
			st.main_preview = std::make_unique<Shape_shape_single>(shape_w, nullptr, ok, frame_w,
			                                                       -1, vga, pal, draw, false);
		} else {
			st.main_preview = std::make_unique<Shape_single>(shape_w, nullptr, ok, frame_w, -1, vga,
			                                                 pal, draw, false, 2, 2);
		}
	}
	for (const Preview_spec& p : previews) {
		if (p.file == Preview_file::paperdoll && !paperdol_file) {
			continue;
		}
		const std::string draw_id = draw_id_of(p);
		Vga_file*         vga     = vga_of(file_of(p.file));
		GtkWidget*        sw      = get_widget(p.shape_id);
		GtkWidget*        da      = get_widget(draw_id.c_str());
		if (!vga || !sw || !da) {
			continue;
		}
		GtkWidget* fw = p.frame_id ? get_widget(p.frame_id) : nullptr;
		st.previews.push_back(std::make_unique<Shape_single>(
		        sw, nullptr, test_of(p.test), fw, p.kind, vga, pal, da, p.hide, p.transl, p.anim));
	}
}

// Closes the window without keeping its edits, then drops the pointers it holds into the game's
// files and information. It belongs before those are freed, since the previews and the stored
// shape refer to them. The window itself and its widgets stay for the next game.
void ZorelStudio::drop_shape_window_game() {
	close_shape_window();
	if (shape_window_state) {
		shape_window_state->main_preview.reset();
		shape_window_state->previews.clear();
		shape_window_state->previews_made_for.clear();
		shape_window_state->info  = nullptr;
		shape_window_state->file  = nullptr;
		shape_window_state->shape = -1;
		if (shape_window_state->window) {
			g_object_set_data(G_OBJECT(shape_window_state->window), "user_data", nullptr);
			g_object_set_data(G_OBJECT(shape_window_state->window), "file_info", nullptr);
		}
	}
	reset_gump_info_loaded();
}

// Fills the window for one shape and shows it. With info the information pages are filled; without
// it a gump gets the gump page and any other shape neither. The steps depend on each other: the
// former shape is settled first, then the new one is stored, and ranges are set before the values
// they limit.
void ZorelStudio::open_shape_window(int shape, int frame, Shape_file_info* file, const char* name,
                                    Shape_info* info) {
	GtkWidget* win = get_shape_window();
	if (!win) {
		return;
	}
	Shape_window_state& st = get_shape_window_state();
	// Changes in the shape shown now are kept unless the user lets them go.
	if (gtk_widget_get_visible(win) && shape_window_modified &&
	    !ask_discard(shape_window_modified, "Shape", GTK_WINDOW(win))) {
		return;
	}
	// A preset copied onto the shape shown before goes back into it.
	if (shape_info_backup) {
		// st.info still points to the former shape here; the new one is stored further down.
		if (st.info) {
			*st.info = *shape_info_backup;
		}
		shape_info_backup.reset();
	}
	// Filling is not editing; nothing is remembered of the shape before.
	st.window_opening = true;
	// Edits are kept by frame number alone, so those of the former shape must not reach Apply for
	// the new one.
	st.frame_edits.clear();
	st.filled.clear();
	// With no current frame, set_frame_fields does not store the spins' old contents as an edit of
	// the new shape.
	st.current_frame      = -1;
	shape_window_modified = false;
	// The sound spins start empty.
	for (const char* id : sound_spins) {
		// Set without being remembered, so untouched() is false for a spin that no page fills
		// later.
		set_spin(id, -1, true);
	}
	// The previews, and the footprint's limits.
	build_shape_previews(file);
	set_spin_range("shinfo_xtiles", 1, 8);
	set_spin_range("shinfo_ytiles", 1, 8);
	set_spin_range("shinfo_ztiles", 0, 7);
	// The shape the window is for, also kept on the window.
	st.info  = info;
	st.file  = file;
	st.shape = shape;
	g_object_set_data(G_OBJECT(win), "user_data", info);
	g_object_set_data(G_OBJECT(win), "file_info", file);
	// The shape and frame numbers; the frame spins reach the last frame.
	set_spin_range("shinfo_shape", -1, 65535);
	// Greyed: the shape is chosen by opening the window, not by typing. The range starts at -1 so
	// that having no shape can be shown, which set_frame_fields tests for.
	set_spin("shinfo_shape", shape, false);
	Vga_file* vga     = vga_of(file);
	const int nframes = frames_of(vga, shape);
	// Without frames the range is 0 to 0; with 8 frames it is 0 to 7.
	const int last    = nframes > 0 ? nframes - 1 : 0;
	set_spin_with_range("shinfo_frame", frame, 0, last);
	// A frame past the shape's end is shown (and edited) as the spin holds it.
	frame = get_spin("shinfo_frame");
	for (const char* id : list_frame_spins) {
		set_spin_range(id, 0, last);
	}
	// The name, shown in UTF-8.
	const std::string utf8 = name ? codepage_to_utf8(name, codepage.c_str()) : std::string();
	set_entry("shinfo_name", utf8.c_str());
	// Apply compares the entry with this UTF-8 text and touches the stored name only when they
	// differ.
	st.filled_name = utf8;
	// The fields of the frame shown.
	set_frame_fields(frame);
	// The limits of the spins that name shapes, frames, gumps, fonts and
	// sprites.
	for (const char* id : shape_number_spins) {
		set_spin_range(id, 0, 2047);
	}
	// Counts of frames, so they start at 1, even for a shape that has none.
	set_spin_range("shinfo_animation_frcount", 1, nframes > 0 ? nframes : 1);
	set_spin_range("shinfo_animation_recycle", 1, nframes > 0 ? nframes : 1);
	if (Vga_file* gumps = vga_of(gumps_file)) {
		set_spin_range("shinfo_gump_num", 0, std::max(gumps->get_num_shapes() - 1, 0));
	}
	if (Vga_file* fonts = vga_of(fonts_file)) {
		// Here -1 is a value of its own, so a file without fonts leaves the range -1 to -1.
		set_spin_range("shinfo_gump_font", -1, fonts->get_num_shapes() - 1);
	}
	if (Vga_file* sprites = vga_of(sprites_file)) {
		set_spin_range("shinfo_explosion_sprite", 0, std::max(sprites->get_num_shapes() - 1, 0));
	}
	// The list pages' views.
	build_list_views(*this);
	// The shape information pages, the gump page for a gump, or neither.
	GtkWidget* notebook      = get_widget("shinfo_notebook");
	GtkWidget* gump_notebook = get_widget("shinfo_gump_notebook");
	// Only one of the two notebooks is shown, or neither: the information pages win whenever info
	// is given, even for a shape of the gumps file.
	if (info) {
		fill_shape_info(info, notebook, shape, frame);
		if (gump_notebook) {
			gtk_widget_hide(gump_notebook);
		}
	} else if (file && file == gumps_file) {
		if (notebook) {
			gtk_widget_hide(notebook);
		}
		fill_gump_page(shape);
		if (gump_notebook) {
			gtk_widget_show(gump_notebook);
		}
	} else {
		if (notebook) {
			gtk_widget_hide(notebook);
		}
		if (gump_notebook) {
			gtk_widget_hide(gump_notebook);
		}
	}
	// The drawing area's size and the presets list.
	if (GtkWidget* draw = get_widget("shinfo_draw")) {
		// Shape_draw::draw_shape_centered enlarges an area too small for a frame and does not
		// shrink it again, so each opening starts from 150 x 150.
		gtk_widget_set_size_request(draw, 150, 150);
	}
	refresh_shape_presets(*this);
	// set_frame_fields has stored this already, except when the window shows no shape: there it
	// returns early.
	st.current_frame = frame;
	// Once: the window's widgets are wired to its modified flag (kept on
	// the window, which lives as long as its builder).
	if (!g_object_get_data(G_OBJECT(win), "change_signals_connected")) {
		g_object_set_data(G_OBJECT(win), "change_signals_connected", GINT_TO_POINTER(1));
		connect_change_signals(gtk_bin_get_child(GTK_BIN(win)), G_CALLBACK(on_window_changed),
		                       nullptr, unwatched, G_N_ELEMENTS(unwatched));
	}
	// Filled: from now on a change marks the window modified.
	st.window_opening = false;
	gtk_widget_show(win);
	gtk_window_present(GTK_WINDOW(win));
}

// --- Per-frame fields --------------------------------------------------------------

void ZorelStudio::show_frame_origin(int frame, const Frame_edit* edit) {
	// Shows the hot spot of a frame: what was typed for it when edit is given, otherwise the
	// frame's own distances to its right and lower edge.
	Shape_window_state& st  = get_shape_window_state();
	Vga_file*           vga = vga_of(st.file);
	Shape_frame*        fr  = vga && st.shape >= 0 ? vga->get_shape(st.shape, frame) : nullptr;
	if (!fr) {
		// With no frame to read, the range 0 to 0 leaves both spins at 0, whatever is passed.
		set_spin_with_range("shinfo_originx", edit ? edit->originx : 0, 0, 0);
		set_spin_with_range("shinfo_originy", edit ? edit->originy : 0, 0, 0);
		return;
	}
	const int w = fr->get_width();
	const int h = fr->get_height();
	// The range lets the hot spot lie outside the frame's box: an 8 x 8 frame takes -8 to 8 both
	// ways.
	set_spin_with_range("shinfo_originx", edit ? edit->originx : fr->get_xright(), -w, w);
	set_spin_with_range("shinfo_originy", edit ? edit->originy : fr->get_ybelow(), -h, h);
}

// Runs at opening and at each change of the frame spin. It first puts aside what the spins hold
// for the frame being left, then fills them for the new one, so the steps cannot be swapped.
void ZorelStudio::set_frame_fields(int frame) {
	// No shape, no frame fields.
	if (get_spin("shinfo_shape") < 0) {
		return;
	}
	Shape_window_state& st = get_shape_window_state();
	// What was typed for the frame left is kept for Apply.
	if (st.current_frame >= 0 && st.current_frame != frame) {
		// Stored for each frame left, even one nobody typed in; Apply compares with the stored
		// data and writes only real differences. Going from frame 2 to 5 stores the four spins
		// under 2.
		st.frame_edits[st.current_frame] = {get_spin("shinfo_originx"), get_spin("shinfo_originy"),
		                                    get_spin("shinfo_wihx"), get_spin("shinfo_wihy")};
	}
	// Switching frames fills the spins without marking the window modified.
	st.current_frame   = frame;
	// The signals come while the spins are being set, so shape_window_changed sees the flag; it is
	// cleared at the end.
	st.frame_switching = true;
	const auto edit    = st.frame_edits.find(frame);
	if (edit != st.frame_edits.end()) {
		// A frame edited before shows what was typed for it.
		show_frame_origin(frame, &edit->second);
		set_spin_with_range("shinfo_wihx", edit->second.wihx, 0, 255);
		set_spin_with_range("shinfo_wihy", edit->second.wihy, 0, 255);
	} else {
		// Otherwise the frame's hot spot and the weapon offset stored.
		show_frame_origin(frame, nullptr);
		if (st.info) {
			// 255, 255 is what the window shows for a frame without a stored offset;
			// apply_shape_window starts from the same pair, so merely showing such a frame does
			// not create an offset.
			int x = 255;
			int y = 255;
			if (!st.info->get_weapon_offset(frame, x, y)) {
				x = y = 255;
			}
			set_spin_with_range("shinfo_wihx", x, 0, 255);
			set_spin_with_range("shinfo_wihy", y, 0, 255);
		}
	}
	// The footprint too is refilled, not typed.
	if (st.info) {
		// The two tile sizes are asked for by frame, the height for the whole shape. fill_spin
		// also remembers them, so untouched() can tell a typed size from a filled one.
		fill_spin(*this, "shinfo_xtiles", st.info->get_3d_xtiles(frame));
		fill_spin(*this, "shinfo_ytiles", st.info->get_3d_ytiles(frame));
		fill_spin(*this, "shinfo_ztiles", st.info->get_3d_height());
	}
	st.frame_switching = false;
}

// --- Apply, Cancel, close ------------------------------------------------------------

bool ZorelStudio::move_hot_spot(int frame, int right, int below) {
	// Moves a frame's hot spot to the given distances from its right and lower edge and says
	// whether it did. Frames that are not RLE, and frames already there, are left alone, so
	// applying without edits does not mark the file modified.
	Shape_window_state& st  = get_shape_window_state();
	Vga_file*           vga = vga_of(st.file);
	Shape_frame*        fr  = vga && st.shape >= 0 ? vga->get_shape(st.shape, frame) : nullptr;
	if (!fr || !fr->is_rle() || (fr->get_xright() == right && fr->get_ybelow() == below)) {
		return false;
	}
	try {
		// A refused offset throws: the user is told, and neither the file nor the shape is marked.
		fr->set_offset(right, below);
	} catch (const zorel_exception& e) {
		alert("Frame %d keeps its hot spot: %s", frame, e.what());
		return false;
	}
	st.file->set_modified();
	if (Shape* sh = vga->get_shape_all_frames(st.shape)) {
		sh->set_modified();
	}
	return true;
}

// Writes what the window holds into the game's data: first the frames left earlier, then the name,
// the shown frame's hot spot, the information pages and the gump page. OK calls this and then
// closes the window; Apply leaves it open.
void ZorelStudio::apply_shape_window() {
	Shape_window_state& st = get_shape_window_state();
	// The shape the window was opened for, whatever "shinfo_shape" shows now.
	const int   shape = st.shape;
	const int   frame = get_spin("shinfo_frame");
	Shape_info* info  = st.info;
	// Applied changes are no longer undone by Cancel.
	shape_window_modified = false;
	// Dropping the copy makes a preset permanent: cancel_shape_window restores only while it
	// exists.
	shape_info_backup.reset();
	// The hot spots and weapon offsets typed for other frames.
	for (const auto& [f, edit] : st.frame_edits) {
		// move_hot_spot ignores values equal to the frame's own, so frames merely visited change
		// nothing.
		move_hot_spot(f, edit.originx, edit.originy);
		if (info) {
			int x = 255;
			int y = 255;
			// The same default as in set_frame_fields: a frame without an offset whose spins still
			// read 255, 255 is not written.
			if (!info->get_weapon_offset(f, x, y)) {
				x = y = 255;
			}
			if (x != edit.wihx || y != edit.wihy) {
				info->set_weapon_offset(f, edit.wihx, edit.wihy);
				shape_info_modified = shape_data_modified = true;
			}
		}
	}
	// These are written now; if kept, the next Apply would write them again over anything changed
	// since.
	st.frame_edits.clear();
	// The name, when it was changed and the code page can write it.
	if (info && shape >= 0) {
		const char* text = get_text_entry("shinfo_name");
		// The entry is compared with what it showed, not with the stored name, so a name that does
		// not survive conversion unchanged is not rewritten by itself.
		if (text && st.filled_name != text) {
			const std::string coded = utf8_to_codepage(text, codepage.c_str());
			const char*       old   = get_shape_name(shape);
			// An empty result from text that is not empty means the conversion failed; an entry
			// the user emptied passes this test and clears the name.
			if (coded.empty() && *text) {
				alert("The name cannot be written in the game's code page; the old name stays");
			} else if (coded != (old ? old : "")) {
				set_item_name(static_cast<unsigned>(shape), coded.c_str());
				texts_modified = true;
			}
			// Taken over even when the name was refused, so the same text does not raise the alert
			// at each Apply.
			st.filled_name = text;
		}
	}
	// The hot spot of the frame shown.
	if (shape >= 0) {
		// This comes after the loop, because a frame left and then shown again still has its older
		// record, and the spins must win.
		move_hot_spot(frame, get_spin("shinfo_originx"), get_spin("shinfo_originy"));
	}
	// The shape information pages.
	if (info) {
		save_shape_info(info, shape, frame);
	}
	// The gump page, for a gump.
	if (st.file && st.file == gumps_file && shape >= 0) {
		apply_gump_page(shape);
	}
}

// Cancel and the window's close button both end here. The user may refuse, and then nothing
// changes and the window stays open. Edits kept in frame_edits simply go with the closing.
void ZorelStudio::cancel_shape_window(GtkWindow* parent) {
	// Unapplied changes go only when the user lets them go.
	if (!ask_discard(shape_window_modified, "Shape", parent)) {
		return;
	}
	// A preset copied onto the shape is undone, and the pages show it so.
	Shape_window_state& st = get_shape_window_state();
	// This must come before close_shape_window, which throws the copy away without putting it
	// back.
	if (shape_info_backup) {
		if (st.info) {
			*st.info        = *shape_info_backup;
			const int frame = get_spin("shinfo_frame");
			if (get_spin("shinfo_shape") >= 0 && frame >= 0) {
				// Refilling the pages is not editing, so its change signals must not mark the
				// window modified.
				st.window_opening = true;
				fill_shape_info(st.info, get_widget("shinfo_notebook"), st.shape, frame);
				st.window_opening = false;
			}
		}
		shape_info_backup.reset();
	}
	close_shape_window();
}

// Hides the window and forgets its edits without asking or restoring; those are left to the
// callers. The window, its previews and the shape pointers stay until the next opening or change
// of game.
void ZorelStudio::close_shape_window() {
	if (!shape_window_state || !shape_window_state->window) {
		return;
	}
	gtk_widget_hide(shape_window_state->window);
	shape_window_state->frame_edits.clear();
	shape_window_state->current_frame = -1;
	shape_window_modified             = false;
	shape_info_backup.reset();
}

// --- The gump page -------------------------------------------------------------------

void ZorelStudio::fill_gump_page(int shape) {
	// The gump information is read once per game, when first needed.
	if (!gump_info_loaded) {
		// Set before reading: a file that fails to read raises its alert once, not at every gump
		// opened.
		gump_info_loaded = true;
		if (auto* shapes = dynamic_cast<Shapes_vga_file*>(vga_of(shapes_file))) {
			try {
				shapes->Read_Gumpinf_text_data_file(true, get_game_type());
			} catch (const zorel_exception& e) {
				alert_failure(e);
			}
		}
	}
	// The class first: its handler sets the spins below.
	const Gump_info* g   = Gump_info::get(shape);
	int              cls = 0;
	if (g) {
		// The first match wins: a gump that is both a checkmark and special shows 3, one with an
		// area and a checkmark shows 1. apply_gump_page keeps what the single class cannot show.
		cls = g->is_checkmark ? 3 : g->is_special ? 4 : g->has_area ? 1 : g->has_checkmark ? 2 : 0;
	}
	// Classes 3 and 4 lock the combo, so such a gump cannot be given another class here.
	fill_combo(*this, "shinfo_gumpobj_class", cls, !g || (!g->is_checkmark && !g->is_special));
	// The container area.
	const bool area     = g && g->has_area;
	const int  area_v[] = {area ? g->container_x : 0, area ? g->container_y : 0,
                          area ? g->container_w : 0, area ? g->container_h : 0};
	for (int i = 0; i < 4; ++i) {
		// Filled rather than just set, so that kept() in apply_gump_page can see an edit.
		fill_spin(*this, gump_container_spins[i], area_v[i]);
	}
	set_sensitive("shinfo_gumpobj_container_content", area);
	// The checkmark.
	const bool mark     = g && g->has_checkmark;
	const int  mark_v[] = {mark ? g->checkmark_x : 0, mark ? g->checkmark_y : 0,
                          mark ? g->checkmark_shape : 0};
	for (int i = 0; i < 3; ++i) {
		// This also overwrites the shape 2 that the class handler may just have put in.
		fill_spin(*this, gump_checkmark_spins[i], mark_v[i]);
	}
	// Worked out here as well, because the combo's handler does not run when the class is the same
	// as before.
	set_sensitive("shinfo_gumpobj_checkmark_content", cls == 1 || mark);
	set_sensitive("shinfo_gumpobj_checkmark_shape", false);
}

// Writes the gump page into the gump's entry, but only the parts that were edited and differ from
// what is stored, each with its own modified mark.
void ZorelStudio::apply_gump_page(int shape) {
	const int  cls        = get_combo_index("shinfo_gumpobj_class");
	const bool class_kept = untouched(*this, {"shinfo_gumpobj_class"});
	Gump_info* existing   = Gump_info::get(shape);
	auto       spins      = [this](const char* const* ids, int n, int* out) {
        for (int i = 0; i < n; ++i) {
            out[i] = get_spin(ids[i]);
        }
	};
	auto kept = [this](const char* const* ids, int n) {
		for (int i = 0; i < n; ++i) {
			if (!untouched(*this, {ids[i]})) {
				return false;
			}
		}
		return true;
	};
	// A gump left as it was shown gets no entry it did not have.
	if (!existing && cls == 0) {
		shape_info_modified = true;
		return;
	}
	// From here on an entry is made if the gump had none, since a class other than 0 is chosen.
	Gump_info& g = existing ? *existing : Gump_info::get_or_create(shape);
	// What the class combo shows by itself (checkmarks that are special
	// too, say) is kept while the combo is.
	if (!class_kept && g.is_special != (cls == 4)) {
		// Special is set by choosing class 4 and removed by choosing any other.
		g.is_special       = cls == 4;
		g.special_modified = true;
		gump_info_modified = true;
	}
	// Choosing class 1 considers the area even with unedited spins; if the class was kept, one of
	// the four has to be edited.
	if (cls == 1 && (!class_kept || !kept(gump_container_spins, 4))) {
		int v[4];
		spins(gump_container_spins, 4, v);
		// A gump without an area gets one even if all four values are 0, because has_area itself
		// is the change.
		if (!g.has_area || v[0] != g.container_x || v[1] != g.container_y ||
		    v[2] != g.container_w || v[3] != g.container_h) {
			g.container_x = v[0];
			g.container_y = v[1];
			g.container_w = v[2];
			g.container_h = v[3];
			g.has_area = g.container_modified = true;
			gump_info_modified                = true;
		}
	}
	// Both classes 1 and 2 can carry a checkmark. While the x spin is greyed the page does not
	// offer one, so its values are not stored.
	GtkWidget* mark_x = get_widget("shinfo_gumpobj_checkmark_x");
	if ((cls == 1 || cls == 2) && mark_x && gtk_widget_is_sensitive(mark_x) &&
	    (!class_kept || !kept(gump_checkmark_spins, 3))) {
		int v[3];
		spins(gump_checkmark_spins, 3, v);
		if (!g.has_checkmark || v[0] != g.checkmark_x || v[1] != g.checkmark_y ||
		    v[2] != g.checkmark_shape) {
			g.checkmark_x     = v[0];
			g.checkmark_y     = v[1];
			g.checkmark_shape = v[2];
			g.has_checkmark = g.checkmark_modified = true;
			gump_info_modified                     = true;
		}
	}
	// Set whether or not a value changed, unlike gump_info_modified.
	shape_info_modified = true;
	if (GtkWidget* draw = get_widget("shinfo_draw")) {
		gtk_widget_queue_draw(draw);
	}
}

// --- Handlers ---------------------------------------------------------------------------

void on_shinfo_okay_clicked(GtkButton*, gpointer) {
	// Apply has to come first: closing clears the edits it writes.
	studio().apply_shape_window();
	studio().close_shape_window();
}

void on_shinfo_apply_clicked(GtkButton*, gpointer) {
	studio().apply_shape_window();
}

void on_shinfo_cancel_clicked(GtkButton* button, gpointer) {
	GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
	studio().cancel_shape_window(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
}

gboolean on_shape_window_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
	studio().cancel_shape_window(GTK_WINDOW(widget));
	// TRUE keeps GTK from destroying the window: it is only hidden, or stays open when the user
	// does not want to lose changes, and get_shape_window keeps a pointer to it.
	return TRUE;
}

void on_shinfo_generic_changed(GtkWidget*, gpointer) {
	studio().shape_window_changed();
}

void on_shinfo_frame_changed(GtkSpinButton* spin, gpointer) {
	// This may also run while open_shape_window sets the spin; window_opening is still set then,
	// so nothing is marked. Choosing a frame is not an edit by itself, so shape_window_changed is
	// not called.
	studio().set_frame_fields(gtk_spin_button_get_value_as_int(spin));
	if (GtkWidget* draw = studio().get_widget("shinfo_draw")) {
		gtk_widget_queue_draw(draw);
	}
}

void on_shinfo_gumpobj_class_changed(GtkComboBox* combo, gpointer) {
	ZorelStudio& s = studio();
	s.shape_window_changed();
	const int i = gtk_combo_box_get_active(combo);
	// Index 1 offers the container area and a checkmark, index 2 a checkmark alone, the others
	// neither.
	s.set_sensitive("shinfo_gumpobj_container_content", i == 1);
	s.set_sensitive("shinfo_gumpobj_checkmark_content", i == 1 || i == 2);
	s.set_sensitive("shinfo_gumpobj_checkmark_shape", false);
	// A gump that had no checkmark shows shape 0; choosing a class that can have one puts 2 in its
	// place. A number already there is kept.
	if ((i == 1 || i == 2) && s.get_widget("shinfo_gumpobj_checkmark_shape") &&
	    s.get_spin("shinfo_gumpobj_checkmark_shape") == 0) {
		s.set_spin("shinfo_gumpobj_checkmark_shape", 2, false);
	}
}

// --- Sound buttons -----------------------------------------------------------------------

namespace {
	// Plays the number in the spin at the volume (100 when negative); a
	// negative number plays nothing.
	void play_from(const char* number_id, const char* volume_id) {
		ZorelStudio& s = studio();
		if (!s.get_widget(number_id)) {
			return;
		}
		const int number = s.get_spin(number_id);
		if (number < 0) {
			return;
		}
		// A null id, a missing spin and a negative volume all mean 100.
		int volume = volume_id && s.get_widget(volume_id) ? s.get_spin(volume_id) : 100;
		if (volume < 0) {
			volume = 100;
		}
		s.play_audio(1, number, volume, false);
	}
} // namespace

void on_shinfo_sfx_play_clicked(GtkButton*, gpointer) {
	// The only sound button with a volume spin; the others play at 100.
	play_from("shinfo_sfx_first", "shinfo_sfx_volume");
}
void on_shinfo_weapon_sfx_play_clicked(GtkButton*, gpointer) {
	play_from("shinfo_weapon_sfx", nullptr);
}
void on_shinfo_weapon_hitsfx_play_clicked(GtkButton*, gpointer) {
	play_from("shinfo_weapon_hitsfx", nullptr);
}
void on_shinfo_monster_sfx_play_clicked(GtkButton*, gpointer) {
	play_from("shinfo_monster_sfx", nullptr);
}
void on_shinfo_explosion_sfx_play_clicked(GtkButton*, gpointer) {
	play_from("shinfo_explosion_sfx_number", nullptr);
}
void on_shinfo_sfx_stop_clicked(GtkButton*, gpointer) {
	// The call names no sound, so the stop button of each page does the same.
	studio().stop_audio();
}
void on_shinfo_weapon_sfx_stop_clicked(GtkButton*, gpointer) {
	studio().stop_audio();
}
void on_shinfo_weapon_hitsfx_stop_clicked(GtkButton*, gpointer) {
	studio().stop_audio();
}
void on_shinfo_monster_sfx_stop_clicked(GtkButton*, gpointer) {
	studio().stop_audio();
}
void on_shinfo_explosion_sfx_stop_clicked(GtkButton*, gpointer) {
	studio().stop_audio();
}

// --- Page switches --------------------------------------------------------------------------

namespace {
	// What a handler's widget does to its targets. The tests work on the one int from
	// widget_value, so an inactive toggle and combo index 0 are the same test, value == 0.
	enum class Switch_effect {
		visible_while_active,
		sensitive_while_active,
		sensitive_while_inactive,
		sensitive_at_index_0,
		sensitive_at_index_2
	};

	// One row for each handler made by PAGE_SWITCH below. The handler name is the key and must be
	// spelled exactly as the function, since page_switch compares the strings.
	struct Page_switch {
		const char*                handler;
		Switch_effect              effect;
		bool                       marks_modified; // applies the window's modified rule first
		// Up to three ids; slots left out are null and end the list in page_switch.
		std::array<const char*, 3> targets;
	};

	// Each handler reads its own widget and shows or greys others.
	const Page_switch page_switches[] = {
	        {"on_shinfo_weapon_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_weapon_box"}},
	        {"on_shinfo_ammo_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_ammo_box"}},
	        {"on_shinfo_armor_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_armor_box"}},
	        {"on_shinfo_monster_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_monster_box"}},
	        {"on_shinfo_container_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_container_box"}},
	        {"on_shinfo_mountaintop_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_mountaintop_box"}},
	        {"on_shinfo_animation_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_animation_box"}},
	        {"on_shinfo_explosion_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_explosion_box"}},
	        {"on_shinfo_npcflags_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_npcflags_box"}},
	        {"on_shinfo_npcpaperdoll_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_npcpaperdoll_box"}},
	        {"on_shinfo_fieldinfo_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_fieldinfo_box"}},
	        {"on_shinfo_bargetype_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_barge_box"}},
	        {"on_shinfo_sound_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_sfx_box"}},
	        {"on_shinfo_body_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_coffin"}},
	        {"on_shinfo_effhps_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_effhps_box"}},
	        {"on_shinfo_brightness_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_brightness_box"}},
	        {"on_shinfo_warmth_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_warmth_box"}},
	        {"on_shinfo_cntrules_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_cntrules_box"}},
	        {"on_shinfo_framenames_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_framenames_box"}},
	        {"on_shinfo_frameflags_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_frameflags_box"}},
	        {"on_shinfo_frameusecode_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_frameusecode_box"}},
	        {"on_shinfo_objpaperdoll_check_toggled",
	         Switch_effect::visible_while_active,
	         false,
	         {"shinfo_objpaperdoll_box"}},
	        {"on_shinfo_barge_check_toggled",
	         Switch_effect::sensitive_while_active,
	         false,
	         {"shinfo_barge_type"}},
	        {"on_shinfo_field_check_toggled",
	         Switch_effect::sensitive_while_active,
	         false,
	         {"shinfo_fieldinfo_type"}},
	        {"on_shinfo_sfx_clock_check_toggled",
	         Switch_effect::sensitive_while_active,
	         false,
	         {"shinfo_sfx_clock_sfx"}},
	        {"on_shinfo_sfx_frame_check_toggled",
	         Switch_effect::sensitive_while_active,
	         false,
	         {"shinfo_sfx_frame"}},
	        {"on_shinfo_ammo_special_check_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_ammo_drop"}},
	        {"on_shinfo_single_sfx_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_sfx_type", "shinfo_sfx_count"}},
	        {"on_shinfo_explosion_sfx_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_explosion_sfx_number", "shinfo_explosion_sfx_play",
	          "shinfo_explosion_sfx_stop"}},
	        {"on_shinfo_animation_frtype_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_animation_frcount"}},
	        {"on_shinfo_animation_rectype_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_animation_recycle"}},
	        {"on_shinfo_animation_sfxsynch_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_animation_sfxdelay"}},
	        {"on_shinfo_effhps_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_effhps_frame_num"}},
	        {"on_shinfo_effhps_qual_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_effhps_qual_num"}},
	        {"on_shinfo_frameusecode_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_frameusecode_frame_num"}},
	        {"on_shinfo_frameusecode_qual_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_frameusecode_qual_num"}},
	        {"on_shinfo_framenames_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_framenames_frame_num"}},
	        {"on_shinfo_framenames_qual_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_framenames_qual_num"}},
	        {"on_shinfo_frameflags_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_frameflags_frame_num"}},
	        {"on_shinfo_frameflags_qual_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_frameflags_qual_num"}},
	        {"on_shinfo_brightness_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_brightness_frame_num"}},
	        {"on_shinfo_warmth_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_warmth_frame_num"}},
	        {"on_shinfo_effhps_hp_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_effhps_hp_val"}},
	        {"on_shinfo_cntrules_shape_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_cntrules_shape_num"}},
	        {"on_shinfo_objpaperdoll_frame_type_toggled",
	         Switch_effect::sensitive_while_inactive,
	         false,
	         {"shinfo_objpaperdoll_wframe"}},
	        {"on_shinfo_weapon_ammo_changed",
	         Switch_effect::sensitive_at_index_0,
	         true,
	         {"shinfo_weapon_ammo_shape"}},
	        {"on_shinfo_weapon_sprite_changed",
	         Switch_effect::sensitive_at_index_0,
	         true,
	         {"shinfo_weapon_proj"}},
	        {"on_shinfo_ammo_sprite_changed",
	         Switch_effect::sensitive_at_index_0,
	         true,
	         {"shinfo_ammo_proj"}},
	        {"on_shinfo_animation_freezefirst_changed",
	         Switch_effect::sensitive_at_index_2,
	         false,
	         {"shinfo_animation_freezechance"}},
	};

	// Finds the row by the handler's name and applies its effect to the targets. For a name
	// without a row nothing happens and nothing is reported.
	void page_switch(const char* handler, GtkWidget* widget) {
		ZorelStudio& s = studio();
		for (const Page_switch& p : page_switches) {
			if (std::strcmp(p.handler, handler) != 0) {
				continue;
			}
			if (p.marks_modified) {
				s.shape_window_changed();
			}
			int value = 0;
			widget_value(widget, value);
			for (const char* target : p.targets) {
				if (!target) {
					break;
				}
				switch (p.effect) {
				case Switch_effect::visible_while_active:
					s.set_visible(target, value != 0);
					break;
				case Switch_effect::sensitive_while_active:
					s.set_sensitive(target, value != 0);
					break;
				case Switch_effect::sensitive_while_inactive:
					// For example, with "on_shinfo_single_sfx_toggled" an active toggle gives
					// value 1 and greys both "shinfo_sfx_type" and "shinfo_sfx_count".
					s.set_sensitive(target, value == 0);
					break;
				case Switch_effect::sensitive_at_index_0:
					s.set_sensitive(target, value == 0);
					break;
				case Switch_effect::sensitive_at_index_2:
					// Among the rows only the freeze-first combo uses this: index 2 opens the
					// chance spin, as on_shinfo_animation_type_changed also tests.
					s.set_sensitive(target, value == 2);
					break;
				}
			}
			return;
		}
	}

	bool toggle_on(const std::string& id) {
		GtkWidget* w = studio().get_widget(id.c_str());
		return w && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
	}

	// The hit usecode of the weapon or ammunition page: its check needs
	// power 7, its entry and browse button need both.
	void usecode_switch(const std::string& page) {
		ZorelStudio& s    = studio();
		// The page name builds every id: "weapon" gives "shinfo_weapon_pow7". With power 7 off all
		// three widgets are greyed, but the check keeps its state, so the entry opens again when
		// power 7 comes back.
		const bool   pow7 = toggle_on("shinfo_" + page + "_pow7");
		const bool   on   = pow7 && toggle_on("shinfo_" + page + "_usecode_check");
		s.set_sensitive(("shinfo_" + page + "_usecode_check").c_str(), pow7);
		s.set_sensitive(("shinfo_" + page + "_usecode").c_str(), on);
		s.set_sensitive(("shinfo_" + page + "_usecode_browse").c_str(), on);
	}
} // namespace

// #name turns the function's own name into the key for page_switches, so a function and its row
// have to be renamed together.
#define PAGE_SWITCH(name)                                                                          \
	void name(GtkWidget* widget, gpointer) {                                                       \
		page_switch(#name, widget);                                                                \
	}

// A handler added here needs a row in page_switches, or it does nothing.
PAGE_SWITCH(on_shinfo_weapon_check_toggled)
PAGE_SWITCH(on_shinfo_ammo_check_toggled)
PAGE_SWITCH(on_shinfo_armor_check_toggled)
PAGE_SWITCH(on_shinfo_monster_check_toggled)
PAGE_SWITCH(on_shinfo_container_check_toggled)
PAGE_SWITCH(on_shinfo_mountaintop_check_toggled)
PAGE_SWITCH(on_shinfo_animation_check_toggled)
PAGE_SWITCH(on_shinfo_explosion_check_toggled)
PAGE_SWITCH(on_shinfo_npcflags_check_toggled)
PAGE_SWITCH(on_shinfo_npcpaperdoll_check_toggled)
PAGE_SWITCH(on_shinfo_fieldinfo_check_toggled)
PAGE_SWITCH(on_shinfo_bargetype_check_toggled)
PAGE_SWITCH(on_shinfo_sound_check_toggled)
PAGE_SWITCH(on_shinfo_body_check_toggled)
PAGE_SWITCH(on_shinfo_effhps_check_toggled)
PAGE_SWITCH(on_shinfo_brightness_check_toggled)
PAGE_SWITCH(on_shinfo_warmth_check_toggled)
PAGE_SWITCH(on_shinfo_cntrules_check_toggled)
PAGE_SWITCH(on_shinfo_framenames_check_toggled)
PAGE_SWITCH(on_shinfo_frameflags_check_toggled)
PAGE_SWITCH(on_shinfo_frameusecode_check_toggled)
PAGE_SWITCH(on_shinfo_objpaperdoll_check_toggled)
PAGE_SWITCH(on_shinfo_barge_check_toggled)
PAGE_SWITCH(on_shinfo_field_check_toggled)
PAGE_SWITCH(on_shinfo_sfx_clock_check_toggled)
PAGE_SWITCH(on_shinfo_sfx_frame_check_toggled)
PAGE_SWITCH(on_shinfo_ammo_special_check_toggled)
PAGE_SWITCH(on_shinfo_single_sfx_toggled)
PAGE_SWITCH(on_shinfo_explosion_sfx_type_toggled)
PAGE_SWITCH(on_shinfo_animation_frtype_toggled)
PAGE_SWITCH(on_shinfo_animation_rectype_toggled)
PAGE_SWITCH(on_shinfo_animation_sfxsynch_toggled)
PAGE_SWITCH(on_shinfo_effhps_frame_type_toggled)
PAGE_SWITCH(on_shinfo_effhps_qual_type_toggled)
PAGE_SWITCH(on_shinfo_frameusecode_frame_type_toggled)
PAGE_SWITCH(on_shinfo_frameusecode_qual_type_toggled)
PAGE_SWITCH(on_shinfo_framenames_frame_type_toggled)
PAGE_SWITCH(on_shinfo_framenames_qual_type_toggled)
PAGE_SWITCH(on_shinfo_frameflags_frame_type_toggled)
PAGE_SWITCH(on_shinfo_frameflags_qual_type_toggled)
PAGE_SWITCH(on_shinfo_brightness_frame_type_toggled)
PAGE_SWITCH(on_shinfo_warmth_frame_type_toggled)
PAGE_SWITCH(on_shinfo_effhps_hp_type_toggled)
PAGE_SWITCH(on_shinfo_cntrules_shape_type_toggled)
PAGE_SWITCH(on_shinfo_objpaperdoll_frame_type_toggled)
PAGE_SWITCH(on_shinfo_weapon_ammo_changed)
PAGE_SWITCH(on_shinfo_weapon_sprite_changed)
PAGE_SWITCH(on_shinfo_ammo_sprite_changed)
PAGE_SWITCH(on_shinfo_animation_freezefirst_changed)

#undef PAGE_SWITCH

void on_shinfo_weapon_pow7_toggled(GtkWidget*, gpointer) {
	// The power 7 check and the usecode check affect the same widgets, so a change of either works
	// everything out again.
	usecode_switch("weapon");
}
void on_shinfo_ammo_pow7_toggled(GtkWidget*, gpointer) {
	usecode_switch("ammo");
}
void on_shinfo_weapon_usecode_check_toggled(GtkWidget*, gpointer) {
	usecode_switch("weapon");
}
void on_shinfo_ammo_usecode_check_toggled(GtkWidget*, gpointer) {
	usecode_switch("ammo");
}

// Greys what the chosen animation type does not use. Some of these widgets also depend on switches
// of their own, so their lines combine both conditions; with the type alone, a spin that its
// switch keeps greyed would be opened.
void on_shinfo_animation_type_changed(GtkWidget* widget, gpointer) {
	ZorelStudio& s     = studio();
	const int    type  = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
	const bool   timed = type != 2;
	// Shape_draw::get_anim_frame reads recycle and freeze_first_chance in its last branch only,
	// which type 3 reaches and types 0, 1, 2 and 4 do not.
	const bool   three = type == 3;
	s.set_sensitive("shinfo_animation_ticks", timed);
	s.set_sensitive("shinfo_animation_sfxsynch", timed);
	// With type 0 this is false while the synch toggle is on and true while it is off; with type 2
	// it is false either way.
	s.set_sensitive("shinfo_animation_sfxdelay", timed && !toggle_on("shinfo_animation_sfxsynch"));
	s.set_sensitive("shinfo_animation_freezefirst", three);
	s.set_sensitive("shinfo_animation_rectype", three);
	s.set_sensitive("shinfo_animation_freezechance",
	                three && s.get_widget("shinfo_animation_freezefirst") &&
	                        s.get_combo_index("shinfo_animation_freezefirst") == 2);
	s.set_sensitive("shinfo_animation_recycle", three && !toggle_on("shinfo_animation_rectype"));
}
