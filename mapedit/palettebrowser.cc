/*
 * Shows the palettes of an open file as a grid of colours and carries the user's changes back into
 * that file. Palette_model holds decoded copies in the same order as the file's entries, so one
 * index names the same palette in both, and its commands change the two together. Palette_edit
 * turns GTK signals into model commands, then brings the spin, the buttons and the drawing back
 * into line with the model. Its render() only records the cell geometry and queues a redraw; the
 * painting happens later, when on_draw lends show() a cairo context. The model has to be loaded
 * before the widgets are built, because the spin takes its range from it.
 */
#include "mapedit/palettebrowser.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <istream>
#include <ostream>

#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/combobrowser.h"
#include "mapedit/responder.h"
#include "mapedit/shapefile.h"
#include "mapedit/studio.h"

// --- The open file's entries ---------------------------------------------------

std::size_t Flex_palette_entries::size() const {
	return file.size();
}

const std::uint8_t* Flex_palette_entries::get(unsigned i, std::size_t& len) {
	// Zeroed first, so the caller has a defined length even if the lookup leaves it untouched.
	len = 0;
	return file.get(i, len);
}

void Flex_palette_entries::set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) {
	// Ownership of the bytes passes on to the file; the caller's pointer is empty afterwards.
	file.set(i, std::move(data), len);
}

void Flex_palette_entries::swap(unsigned i) {
	file.swap(i);
}
void Flex_palette_entries::remove(unsigned i) {
	file.remove(i);
}
void Flex_palette_entries::set_modified() {
	file.set_modified();
}

// --- The model ----------------------------------------------------------------

void Palette_model::load() {
	// Starts from nothing, so a reload drops the decoded copies and takes the file's entries as
	// they now stand.
	palettes.clear();
	for (unsigned i = 0; i < file.size(); i++) {
		std::size_t         len  = 0;
		const std::uint8_t* data = file.get(i, len);
		// Pushed even when the entry is short or empty, to keep palette i matched to entry i;
		// colours the bytes don't reach come out black.
		palettes.push_back(palette_from_bytes(data, len));
	}
	// Guarantees at least one palette after loading. The clamps here and in set_current need that:
	// with a count of 0 their upper bound would be -1, below the lower one, which std::clamp does
	// not allow.
	if (palettes.empty()) {
		palettes.push_back(default_palette());
		write_palette(0);
	}
	// A revert may leave fewer palettes than the one shown.
	cur_palette = std::clamp(cur_palette, 0, count() - 1);
}

// Encodes palettes[index] and hands the file its own copy of the bytes. The palette must already
// be in the vector. When index equals the file's entry count the entry is appended, which is how
// load() and add_palette() create new ones.
void Palette_model::write_palette(int index) {
	const std::vector<std::uint8_t> bytes = palette_to_bytes(palettes[index]);
	auto                            data  = std::make_unique<std::uint8_t[]>(bytes.size());
	std::copy(bytes.begin(), bytes.end(), data.get());
	file.set(static_cast<unsigned>(index), std::move(data), static_cast<int>(bytes.size()));
	file.set_modified();
}

void Palette_model::set_current(int index) {
	// Out-of-range requests land on the nearest end: with 3 palettes, 7 gives 2 and -1 gives 0.
	cur_palette = std::clamp(index, 0, count() - 1);
}

Palette_buttons Palette_model::buttons() const {
	if (cur_palette < 0) {
		return {false, false, false};
	}
	// With 3 palettes and the first one shown, down and remove are allowed and up is not. Remove
	// needs two palettes so that one is left.
	return {cur_palette<count() - 1, cur_palette> 0, count() >= 2};
}

void Palette_model::add_palette() {
	palettes.push_back(default_palette());
	// The vector has already grown, so count() - 1 is the new palette and equals the file's old
	// entry count, which makes the file append.
	write_palette(count() - 1);
	cur_palette = count() - 1;
}

bool Palette_model::remove_palette() {
	if (cur_palette < 0 || count() <= 1) {
		return false;
	}
	// The answer is the index of the chosen button, so 0 is "Yes"; anything else leaves both
	// vector and file alone.
	if (prompt("Do you really want to delete the palette you're viewing?", "Yes", "No") != 0) {
		return false;
	}
	palettes.erase(palettes.begin() + cur_palette);
	file.remove(static_cast<unsigned>(cur_palette));
	file.set_modified();
	// The palette after the removed one moves into its place and is shown. Removing the last of 3
	// (index 2) leaves 2, so the index drops to 1.
	cur_palette = std::min(cur_palette, count() - 1);
	return true;
}

void Palette_model::move_down() {
	if (cur_palette < 0) {
		return;
	}
	if (cur_palette < count() - 1) {
		std::swap(palettes[cur_palette], palettes[cur_palette + 1]);
		file.swap(static_cast<unsigned>(cur_palette));
		// The index follows the palette, so the one being moved stays on show.
		cur_palette++;
		file.set_modified();
	}
}

void Palette_model::move_up() {
	if (cur_palette < 0) {
		return;
	}
	if (cur_palette > 0) {
		std::swap(palettes[cur_palette], palettes[cur_palette - 1]);
		// The file's swap exchanges entry i with i + 1, so moving up passes the lower index:
		// palette 2 going up swaps entries 1 and 2.
		file.swap(static_cast<unsigned>(cur_palette - 1));
		cur_palette--;
		file.set_modified();
	}
}

// Asks before the file is opened for writing, so a "No" leaves an existing file as it was. A
// failure reaches the user in one of two ways: an exception is reported with its own details,
// while a commit that returns false falls through to the plain alert at the end.
bool Palette_model::export_text(const std::string& path) {
	if (file_exists(path)) {
		const std::string question = "'" + path + "' already exists.  Overwrite?";
		if (prompt(question.c_str(), "Yes", "No") != 0) {
			return false;
		}
	}
	try {
		auto out = open_output_stream(path.c_str(), true);
		*out << palette_export_text(current());
		// The text counts as written only once the commit succeeds; until then no success is
		// reported.
		if (commit_output_stream(*out)) {
			return true;
		}
	} catch (const zorel_exception& e) {
		alert_failure("Error creating '" + path + "'", e);
		return false;
	}
	alert("Error creating '%s'", path.c_str());
	return false;
}

bool Palette_model::import_text(const std::string& path) {
	const std::string question = "Overwrite current palette from '" + path + "'?";
	if (prompt(question.c_str(), "Yes", "No") != 0) {
		return false;
	}
	bool read = false;
	try {
		auto in = open_input_stream(path.c_str(), true);
		// Reads straight into the shown palette. That is sound because read_palette_text assigns
		// its result only on success, so a failed import leaves the colours as they were.
		read    = read_palette_text(*in, current());
	} catch (const zorel_exception& e) {
		alert_failure("Error reading '" + path + "'", e);
		return false;
	}
	if (!read) {
		alert("Error reading '%s'", path.c_str());
		return false;
	}
	// Reached only after a good read; until this call the imported colours are in the model but
	// not in the file's entry.
	write_palette(cur_palette);
	return true;
}

// --- The browser window -----------------------------------------------------------

namespace {
	void set_margins(GtkWidget* w, int start, int end, int top, int bottom) {
		gtk_widget_set_margin_start(w, start);
		gtk_widget_set_margin_end(w, end);
		gtk_widget_set_margin_top(w, top);
		gtk_widget_set_margin_bottom(w, bottom);
	}

	// Adapts a member function without arguments to the "clicked" signature. The member is a
	// template argument, so each button gets its own plain function and the user data only has to
	// carry the object.
	template <void (Palette_edit::*command)()> void on_button(GtkButton*, gpointer self) {
		(static_cast<Palette_edit*>(self)->*command)();
	}

	// The two move handlers are written out because move_palette takes an argument, which
	// on_button can't pass.
	void on_up(GtkButton*, gpointer self) {
		static_cast<Palette_edit*>(self)->move_palette(true);
	}
	void on_down(GtkButton*, gpointer self) {
		static_cast<Palette_edit*>(self)->move_palette(false);
	}

	// Gives the number in decimal and hex, for example "Color 10 (0x0a)"; used by the status bar
	// and the colour chooser.
	std::string color_title(int n) {
		char text[64];
		std::snprintf(text, sizeof text, "Color %d (0x%02x)", n, n);
		return text;
	}

	// A labelled frame holding box, margins 4, 4, 2, 2.
	GtkWidget* labelled_frame(const char* label, GtkWidget* box) {
		GtkWidget* frame = gtk_frame_new(label);
		set_margins(frame, 4, 4, 2, 2);
		gtk_container_add(GTK_CONTAINER(frame), box);
		return frame;
	}
} // namespace

Palette_edit::Palette_edit(Palette_entries& file) : Object_browser(nullptr, nullptr), model(file) {
	// Loaded first because create_widgets reads model.count() for the spin's upper bound and
	// model.buttons() for the buttons.
	model.load();
	create_widgets();
}

// Picks a browser by the file's base name, upper-cased first so that case doesn't matter:
// "palettes.flx" and "night.pal" both give a Palette_edit. Other names, apart from the combos
// file, give null, which callers must expect.
Object_browser* make_flex_browser(Flex_file_info& file, Shape_file_info* shapes_file,
                                  const std::uint8_t* palette, Shape_group* group) {
	const std::string name = to_upper(std::string(file.get_basename()));
	const bool        pal  = name.size() >= 4 && name.compare(name.size() - 4, 4, ".PAL") == 0;
	if (name == "PALETTES.FLX" || pal) {
		return new Palette_edit(&file);
	}
	if (name == "COMBOS.FLX") {
		// The shapes file may be null; the chooser is then given a null VGA file.
		return new Combo_chooser(shapes_file ? shapes_file->get_vga_file() : nullptr, &file,
		                         palette, 400, 64, group);
	}
	return nullptr;
}

Palette_edit::Palette_edit(Flex_file_info* file)
    : Object_browser(nullptr, file), flex_entries(std::make_unique<Flex_palette_entries>(*file)),
      model(*flex_entries) {
	model.load();
	create_widgets();
}

Palette_edit::~Palette_edit() {
	// The panel's handlers reach this object: it goes first.
	widget.reset();
}

void Palette_edit::create_widgets() {
	set_widget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
	GtkWidget* top   = get_widget();
	GtkWidget* frame = gtk_frame_new(nullptr);
	gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
	set_margins(frame, 4, 4, 2, 2);
	gtk_box_pack_start(GTK_BOX(top), frame, TRUE, TRUE, 0);
	draw_area = gtk_drawing_area_new();
	set_margins(draw_area, 4, 4, 2, 2);
	// A drawing area gets no button presses unless they are added to its event mask.
	gtk_widget_add_events(draw_area,
	                      GDK_EXPOSURE_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON1_MOTION_MASK);
	g_signal_connect(draw_area, "configure-event", G_CALLBACK(on_configure), this);
	g_signal_connect(draw_area, "draw", G_CALLBACK(on_draw), this);
	g_signal_connect(draw_area, "button-press-event", G_CALLBACK(on_press), this);
	gtk_container_add(GTK_CONTAINER(frame), draw_area);

	GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	gtk_box_pack_start(GTK_BOX(top), row, FALSE, FALSE, 0);
	status         = gtk_statusbar_new();
	status_context = gtk_statusbar_get_context_id(GTK_STATUSBAR(status), "selection");
	gtk_box_pack_start(GTK_BOX(row), status, TRUE, TRUE, 0);
	GtkWidget* label = gtk_label_new("Palette #:");
	set_margins(label, 4, 2, 2, 2);
	gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
	// The value runs from 0 to count - 1 like the model's index. The page size is 0, because GTK
	// limits the value to upper minus page size and the last palette must stay reachable.
	palette_adj  = gtk_adjustment_new(0, 0, model.count() - 1, 1, 2, 0);
	palette_spin = gtk_spin_button_new(palette_adj, 1, 0);
	name_control(label, palette_spin);
	set_margins(palette_spin, 2, 4, 2, 2);
	g_signal_connect(palette_spin, "value-changed", G_CALLBACK(on_spin_changed), this);
	gtk_box_pack_start(GTK_BOX(row), palette_spin, FALSE, FALSE, 0);

	GtkWidget* bframe = gtk_frame_new(nullptr);
	set_margins(bframe, 4, 4, 2, 2);
	gtk_box_pack_start(GTK_BOX(top), bframe, FALSE, FALSE, 0);
	GtkWidget* hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	set_margins(hbox, 2, 2, 1, 1);
	gtk_container_add(GTK_CONTAINER(bframe), hbox);

	GtkWidget* edit = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
	gtk_button_box_set_layout(GTK_BUTTON_BOX(edit), GTK_BUTTONBOX_START);
	new_button    = gtk_button_new_with_label("New");
	remove_button = gtk_button_new_with_label("Remove");
	gtk_container_add(GTK_CONTAINER(edit), new_button);
	gtk_container_add(GTK_CONTAINER(edit), remove_button);
	g_signal_connect(new_button, "clicked", G_CALLBACK(on_button<&Palette_edit::new_palette>),
	                 this);
	g_signal_connect(remove_button, "clicked", G_CALLBACK(on_button<&Palette_edit::remove_palette>),
	                 this);
	gtk_box_pack_start(GTK_BOX(hbox), labelled_frame("Edit", edit), FALSE, FALSE, 0);

	GtkWidget* move = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
	gtk_box_set_homogeneous(GTK_BOX(move), TRUE);
	down_button = gtk_button_new_from_icon_name("go-down", GTK_ICON_SIZE_BUTTON);
	up_button   = gtk_button_new_from_icon_name("go-up", GTK_ICON_SIZE_BUTTON);
	gtk_box_pack_start(GTK_BOX(move), down_button, TRUE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(move), up_button, TRUE, TRUE, 0);
	g_signal_connect(down_button, "clicked", G_CALLBACK(on_down), this);
	g_signal_connect(up_button, "clicked", G_CALLBACK(on_up), this);
	gtk_box_pack_start(GTK_BOX(hbox), labelled_frame("Move", move), FALSE, FALSE, 0);

	GtkWidget* files = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
	gtk_button_box_set_layout(GTK_BUTTON_BOX(files), GTK_BUTTONBOX_START);
	import_button = gtk_button_new_with_label("Import");
	export_button = gtk_button_new_with_label("Export");
	gtk_container_add(GTK_CONTAINER(files), import_button);
	gtk_container_add(GTK_CONTAINER(files), export_button);
	g_signal_connect(import_button, "clicked", G_CALLBACK(on_button<&Palette_edit::import_palette>),
	                 this);
	g_signal_connect(export_button, "clicked", G_CALLBACK(on_button<&Palette_edit::export_palette>),
	                 this);
	gtk_box_pack_start(GTK_BOX(hbox), labelled_frame("File", files), FALSE, FALSE, 0);

	gtk_widget_show_all(top);
	// Has to come after the buttons are created, since it sets their state.
	set_buttons_sensitive();
}

void Palette_edit::select(int index) {
	selected = index;
	// Pops the previous text first, so this context holds one message at a time instead of
	// stacking one per click.
	gtk_statusbar_pop(GTK_STATUSBAR(status), status_context);
	gtk_statusbar_push(GTK_STATUSBAR(status), status_context, color_title(index).c_str());
}

void Palette_edit::load() {
	model.load();
	update_spin();
	render();
}

// Records the area's size, which mouse_press later uses for hit testing, and recomputes the
// selected cell's rectangle for show(). Call it after a change to the palette, the selection or
// the size; without it the outline and the clicks would follow old geometry.
void Palette_edit::render() {
	config_width  = gtk_widget_get_allocated_width(draw_area);
	config_height = gtk_widget_get_allocated_height(draw_area);
	if (selected >= 0) {
		const Palette_cell c = palette_cell(selected, config_width, config_height);
		sel_x                = c.x;
		sel_y                = c.y;
		sel_w                = c.w;
		sel_h                = c.h;
		select(selected);
	}
	gtk_widget_queue_draw(draw_area);
}

void Palette_edit::show(int x, int y, int w, int h) {
	// The context is set only while on_draw runs, so a call from elsewhere does nothing.
	if (!cr) {
		return;
	}
	const int             width  = gtk_widget_get_allocated_width(draw_area);
	const int             height = gtk_widget_get_allocated_height(draw_area);
	const Palette_colors& colors = model.current();
	for (int n = 0; n < 256; n++) {
		const Palette_cell c = palette_cell(n, width, height);
		// Skips cells wholly outside the area to repaint; a cell that only touches its edge counts
		// as outside.
		if (c.x >= x + w || c.x + c.w <= x || c.y >= y + h || c.y + c.h <= y) {
			continue;
		}
		const std::uint32_t rgb = colors[n];
		cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
		                     (rgb & 255) / 255.0);
		cairo_rectangle(cr, c.x, c.y, c.w, c.h);
		cairo_fill(cr);
	}
	if (selected >= 0) {
		cairo_set_line_width(cr, 1);
		cairo_set_source_rgb(cr, ((outline_color >> 16) & 255) / 255.0,
		                     ((outline_color >> 8) & 255) / 255.0, (outline_color & 255) / 255.0);
		// The half-pixel shift centres the 1-pixel line on whole pixels, and the reduced size
		// keeps it inside the cell, so it stays sharp and doesn't run into its neighbours.
		cairo_rectangle(cr, sel_x + 0.5, sel_y + 0.5, sel_w - 1, sel_h - 1);
		cairo_stroke(cr);
	}
}

gboolean Palette_edit::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
	auto* ed = static_cast<Palette_edit*>(self);
	if (ed->config_width == 0) {
		ed->outline_color = 0xFFFF00;
	}
	// A new size moves the cells, so the stored geometry is rebuilt before the next draw.
	ed->render();
	return TRUE;
}

gboolean Palette_edit::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
	auto*        ed = static_cast<Palette_edit*>(self);
	GdkRectangle clip;
	if (gdk_cairo_get_clip_rectangle(cr, &clip)) {
		ed->cr = cr;
		ed->show(clip.x, clip.y, clip.width, clip.height);
		// GTK's context is valid only during this callback, so the pointer must not outlive it.
		ed->cr = nullptr;
	}
	return TRUE;
}

gboolean Palette_edit::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
	return static_cast<Palette_edit*>(self)->mouse_press(event);
}

gboolean Palette_edit::mouse_press(GdkEventButton* event) {
	// Buttons 4 and 5 are the wheel. While the colour chooser is open, presses are swallowed so
	// that the selection can't change under it.
	if (event->button == 4 || event->button == 5 || color_dialog) {
		return TRUE;
	}
	// Too small an area has no cells to hit.
	const int n = palette_color_at(static_cast<int>(event->x), static_cast<int>(event->y),
	                               config_width, config_height);
	if (n < 0) {
		return TRUE;
	}
	// GDK sends ordinary presses before the double-click event. The first press selects the cell,
	// so by the time GDK_2BUTTON_PRESS arrives the colour is already selected and the second
	// branch opens the chooser.
	if (n != selected) {
		selected = n;
		render();
	} else if (event->type == GDK_2BUTTON_PRESS) {
		edit_color();
	}
	// Comes after the selection step, so the popup opens with the cell under the pointer selected.
	if (event->button == 3) {
		gtk_menu_popup_at_pointer(create_popup(), reinterpret_cast<GdkEvent*>(event));
	}
	return TRUE;
}

void Palette_edit::edit_color() {
	std::cout << "Double-clicked" << std::endl;
	if (selected < 0 || color_dialog) {
		return;
	}
	Question q;
	q.kind         = Question_kind::colour;
	q.text         = color_title(selected);
	q.colour       = model.current()[selected] & 0xFFFFFF;
	// Set around the question because events may still arrive while it is open; both this method
	// and mouse_press test it.
	color_dialog   = true;
	const Answer a = ask_user(q);
	color_dialog   = false;
	if (a.choice == 0) {
		// The order matters: the model's colour changes first, then write_palette encodes that
		// palette into the file, then the grid is redrawn.
		model.current()[selected] = a.colour & 0xFFFFFF;
		model.write_palette(model.get_current());
		render();
	}
}

// Runs for the user's input and also when update_spin moves the value. In the second case the
// model already holds that index, so setting it again changes nothing, and the handler never
// writes to the adjustment, so there is no loop.
void Palette_edit::on_spin_changed(GtkSpinButton* spin, gpointer self) {
	auto* ed = static_cast<Palette_edit*>(self);
	ed->model.set_current(gtk_spin_button_get_value_as_int(spin));
	ed->render();
	ed->set_buttons_sensitive();
}

void Palette_edit::update_spin() {
	// Setting the bounds announces "changed"; the value then follows.
	gtk_adjustment_set_upper(palette_adj, model.count() - 1);
	// The bound must be raised first: after adding a fourth palette, value 3 would otherwise be
	// cut to the old upper bound of 2. An unchanged value emits no signal, so the buttons are
	// refreshed explicitly below.
	gtk_adjustment_set_value(palette_adj, model.get_current());
	set_buttons_sensitive();
}

void Palette_edit::set_buttons_sensitive() {
	const Palette_buttons b = model.buttons();
	gtk_widget_set_sensitive(down_button, b.down);
	gtk_widget_set_sensitive(up_button, b.up);
	gtk_widget_set_sensitive(remove_button, b.remove);
}

void Palette_edit::new_palette() {
	model.add_palette();
	update_spin();
	render();
}

void Palette_edit::remove_palette() {
	// A refusal or a "No" changes nothing, so the window is left as it is.
	if (model.remove_palette()) {
		update_spin();
		render();
	}
}

void Palette_edit::move_palette(bool up) {
	if (up) {
		model.move_up();
	} else {
		model.move_down();
	}
	update_spin();
	render();
}

// The chooser's callback is a plain function, so the object travels as the void pointer given to
// run_file_chooser. Export changes no palette and needs no redraw.
void Palette_edit::export_chosen(const char* path, void* self) {
	static_cast<Palette_edit*>(self)->model.export_text(path);
}

void Palette_edit::import_chosen(const char* path, void* self) {
	auto* ed = static_cast<Palette_edit*>(self);
	if (ed->model.import_text(path)) {
		ed->render();
	}
}

void Palette_edit::export_palette() {
	run_file_chooser("Export palette to text format", "<PATCH>", nullptr, {},
	                 GTK_FILE_CHOOSER_ACTION_SAVE, export_chosen, this);
}

void Palette_edit::import_palette() {
	run_file_chooser("Import palette from text format", "<STATIC>", nullptr, {},
	                 GTK_FILE_CHOOSER_ACTION_OPEN, import_chosen, this);
}
