// The application object's widget helpers by builder id, and the free
// widget utilities.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"

// Does not return. The getters below rely on that: after this call they use the widget without a
// further test.
void studio_assertion_failed(const char* what) {
	std::fprintf(stderr, "mapedit/studio: assertion \"%s\" failed\n", what);
	std::abort();
}

// Null when no builder is loaded, when the id is unknown, or when the object is not a widget, such
// as an adjustment.
GtkWidget* ZorelStudio::get_widget(const char* id) const {
	GObject* object = app_xml ? gtk_builder_get_object(app_xml.get(), id) : nullptr;
	return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

// For widgets the program cannot do without: a missing one ends the program with its id on stderr,
// where get_widget() returns null.
GtkWidget* ZorelStudio::require_widget(const char* id) const {
	GtkWidget* w = get_widget(id);
	if (!w) {
		std::fprintf(stderr, "mapedit/studio: the builder file has no widget \"%s\"\n", id);
		std::abort();
	}
	return w;
}

void name_control(GtkWidget* label, GtkWidget* control) {
	gtk_label_set_mnemonic_widget(GTK_LABEL(label), control);
	// One way only, from control to label. SYNC_CREATE copies the present state at once, so a
	// control that is already grey greys its label without waiting for a change.
	g_object_bind_property(control, "sensitive", label, "sensitive", G_BINDING_SYNC_CREATE);
}

// Takes any object and acts on labels that already have a mnemonic widget; others are left alone.
void grey_with_named_control(GObject* widget) {
	if (!GTK_IS_LABEL(widget)) {
		return;
	}
	if (GtkWidget* control = gtk_label_get_mnemonic_widget(GTK_LABEL(widget))) {
		name_control(GTK_WIDGET(widget), control);
	}
}

// An unknown id is ignored, as in the other setters here; the getters for spins, toggles, combos
// and numbers abort instead.
void ZorelStudio::set_visible(const char* id, bool vis) {
	if (GtkWidget* w = get_widget(id)) {
		gtk_widget_set_visible(w, vis);
	}
}

void ZorelStudio::set_sensitive(const char* id, bool on) {
	if (GtkWidget* w = get_widget(id)) {
		gtk_widget_set_sensitive(w, on);
	}
}

int ZorelStudio::get_spin(const char* id) {
	GtkWidget* w = get_widget(id);
	if (!w || !GTK_IS_SPIN_BUTTON(w)) {
		studio_assertion_failed("btn");
	}
	return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(w));
}

void ZorelStudio::set_spin(const char* id, int value, bool sensitive) {
	GtkWidget* w = get_widget(id);
	if (w && GTK_IS_SPIN_BUTTON(w)) {
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), value);
		gtk_widget_set_sensitive(w, sensitive);
	}
}

void ZorelStudio::set_spin_range(const char* id, int low, int high) {
	GtkWidget* w = get_widget(id);
	if (w && GTK_IS_SPIN_BUTTON(w)) {
		// The new adjustment starts from 0, not from the value shown before, so a caller that
		// wants a certain value sets it after the range. It steps by 1, and by 10 for a page.
		GtkAdjustment* adj = gtk_adjustment_new(0, low, high, 1, 10, 0);
		gtk_spin_button_set_adjustment(GTK_SPIN_BUTTON(w), adj);
	}
}

void ZorelStudio::set_spin_with_range(const char* id, int value, int low, int high) {
	GtkWidget* w = get_widget(id);
	if (w && GTK_IS_SPIN_BUTTON(w)) {
		// The range must come first, because setting a value clips it to the range in force. Going
		// from 0..10 to 0..100 with the value 50, the other order would leave 10.
		gtk_spin_button_set_range(GTK_SPIN_BUTTON(w), low, high);
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), value);
	}
}

void set_toggle(GtkWidget* w, bool state, bool sensitive) {
	if (w && GTK_IS_TOGGLE_BUTTON(w)) {
		// A change of state emits "toggled", so connected handlers run during this call.
		gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), state);
		gtk_widget_set_sensitive(w, sensitive);
	}
}

bool ZorelStudio::get_toggle(const char* id) {
	GtkWidget* w = get_widget(id);
	if (!w || !GTK_IS_TOGGLE_BUTTON(w)) {
		studio_assertion_failed("btn");
	}
	return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void ZorelStudio::set_toggle(const char* id, bool state, bool sensitive) {
	::set_toggle(get_widget(id), state, sensitive);
}

// Bit i stands for ids[i]: with the first and third toggles on, the result is 1 + 4 = 5. The limit
// of 32 keeps the shift within the width of unsigned, and every id read must name a toggle, as
// get_toggle() aborts otherwise.
unsigned ZorelStudio::get_bit_toggles(const char* const* ids, int count) {
	unsigned bits = 0;
	for (int i = 0; i < count && i < 32; ++i) {
		if (get_toggle(ids[i])) {
			bits |= 1u << i;
		}
	}
	return bits;
}

// The reverse of get_bit_toggles(): bits of 5 switches on the first and third toggles and switches
// off the rest. Every toggle found is also made sensitive.
void ZorelStudio::set_bit_toggles(const char* const* ids, int count, unsigned bits) {
	for (int i = 0; i < count && i < 32; ++i) {
		set_toggle(ids[i], (bits >> i) & 1u, true);
	}
}

int ZorelStudio::get_combo_index(const char* id) {
	GtkWidget* w = get_widget(id);
	if (!w || !GTK_IS_COMBO_BOX(w)) {
		studio_assertion_failed("btn");
	}
	// -1 when no entry is active.
	return gtk_combo_box_get_active(GTK_COMBO_BOX(w));
}

void set_combo_index(GtkWidget* w, int index, bool sensitive) {
	if (w && GTK_IS_COMBO_BOX(w)) {
		gtk_combo_box_set_active(GTK_COMBO_BOX(w), index);
		gtk_widget_set_sensitive(w, sensitive);
	}
}

void ZorelStudio::set_combo_index(const char* id, int index, bool sensitive) {
	::set_combo_index(get_widget(id), index, sensitive);
}

// Reads decimal, or hex after a lower-case "0x": "  12" gives 12 and "0x1f" gives 31. Text of
// nothing but spaces gives empty_value; text that starts with no number gives 0. Anything after
// the digits is ignored.
int parse_num_entry_text(const char* text, int empty_value) {
	while (*text == ' ') {
		++text;
	}
	if (!*text) {
		return empty_value;
	}
	if (text[0] == '0' && text[1] == 'x') {
		// The cast brings back negative values written in hex: set_num_entry() shows -1 as
		// "0xffffffff", which reads as -1 again.
		return static_cast<int>(std::strtoul(text + 2, nullptr, 16));
	}
	return static_cast<int>(std::strtol(text, nullptr, 10));
}

int get_num_entry(GtkWidget* entry, int empty_value) {
	if (!entry || !GTK_IS_ENTRY(entry)) {
		studio_assertion_failed("field");
	}
	return parse_num_entry_text(gtk_entry_get_text(GTK_ENTRY(entry)), empty_value);
}

// Blank text counts as 0 here, whereas the free function lets the caller choose the value.
int ZorelStudio::get_num_entry(const char* id) {
	GtkWidget* w = get_widget(id);
	if (!w || !GTK_IS_ENTRY(w)) {
		studio_assertion_failed("field");
	}
	const char* text = gtk_entry_get_text(GTK_ENTRY(w));
	return text ? parse_num_entry_text(text, 0) : -1;
}

void set_num_entry(GtkWidget* w, int value, bool hex, bool sensitive) {
	char text[32];
	std::snprintf(text, sizeof text, hex ? "0x%x" : "%d", value);
	set_entry(w, text, sensitive);
}

void set_entry(GtkWidget* w, const char* text, bool sensitive) {
	if (w && GTK_IS_ENTRY(w)) {
		gtk_entry_set_text(GTK_ENTRY(w), text);
		gtk_widget_set_sensitive(w, sensitive);
	}
}

void ZorelStudio::set_num_entry(const char* id, int value, bool hex, bool sensitive) {
	::set_num_entry(get_widget(id), value, hex, sensitive);
}

void ZorelStudio::set_entry(const char* id, const char* text, bool sensitive) {
	::set_entry(get_widget(id), text, sensitive);
}

// The text belongs to the entry: it must not be freed, and it holds only until the entry changes.
// Null when there is no such entry.
const char* ZorelStudio::get_text_entry(const char* id) {
	GtkWidget* w = get_widget(id);
	return w && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : nullptr;
}

// Returns the message id that remove_statusbar() needs. 0 means nothing was pushed, and
// remove_statusbar() ignores it, so callers can pass the result back untested.
unsigned set_statusbar(GtkWidget* w, unsigned context, const char* text) {
	if (!w || !GTK_IS_STATUSBAR(w)) {
		return 0;
	}
	return gtk_statusbar_push(GTK_STATUSBAR(w), context, text);
}

void remove_statusbar(GtkWidget* w, unsigned context, unsigned message) {
	if (w && GTK_IS_STATUSBAR(w) && message != 0) {
		gtk_statusbar_remove(GTK_STATUSBAR(w), context, message);
	}
}

unsigned ZorelStudio::set_statusbar(const char* id, unsigned context, const char* text) {
	return ::set_statusbar(get_widget(id), context, text);
}

void ZorelStudio::remove_statusbar(const char* id, unsigned context, unsigned message) {
	::remove_statusbar(get_widget(id), context, message);
}

// Picks the entry with the smallest squared distance in RGB. For (10, 0, 0), an entry (12, 0, 0)
// at distance 4 beats (0, 0, 0) at 100. Equal distances keep the lower index.
int ZorelStudio::find_palette_color(int r, int g, int b) const {
	// 256 colors of three bytes each; a shorter palette gives -1.
	if (palette.size() < 768) {
		return -1;
	}
	int best      = 0;
	// Negative means no entry has been measured yet, so the first one is taken whatever its
	// distance.
	int best_dist = -1;
	for (int i = 0; i < 256; ++i) {
		const int dr   = r - palette[3 * i];
		const int dg   = g - palette[3 * i + 1];
		const int db   = b - palette[3 * i + 2];
		const int dist = dr * dr + dg * dg + db * db;
		if (best_dist < 0 || dist < best_dist) {
			best      = i;
			best_dist = dist;
		}
	}
	return best;
}

// Walks the widget tree from root and connects one callback to whichever signal reports a change
// in each input widget. Calling it twice on the same tree connects the callback twice.
void ZorelStudio::connect_change_signals(GtkWidget* root, GCallback callback, gpointer user,
                                         const char* const* skip_names, int skip_count) {
	if (!root) {
		return;
	}
	if (skip_names && skip_count > 0) {
		// A widget is skipped by its name or by its builder id.
		const char* name = gtk_widget_get_name(root);
		const char* id   = gtk_buildable_get_name(GTK_BUILDABLE(root));
		for (int i = 0; i < skip_count; ++i) {
			if (skip_names[i] && ((name && std::strcmp(skip_names[i], name) == 0) ||
			                      (id && std::strcmp(skip_names[i], id) == 0))) {
				// Returning here leaves out the widget and everything inside it.
				return;
			}
		}
	}
	// Spin buttons must be tested before entries: in GTK 3 a spin button is an entry too, and
	// would otherwise get "changed" instead of "value-changed".
	if (GTK_IS_SPIN_BUTTON(root) || GTK_IS_RANGE(root)) {
		g_signal_connect(root, "value-changed", callback, user);
	} else if (GTK_IS_ENTRY(root)) {
		g_signal_connect(root, "changed", callback, user);
	} else if (GTK_IS_TOGGLE_BUTTON(root)) {
		g_signal_connect(root, "toggled", callback, user);
	} else if (GTK_IS_COMBO_BOX(root)) {
		g_signal_connect(root, "changed", callback, user);
	}
	// Only the pages are walked, not the widgets in the tabs.
	if (GTK_IS_NOTEBOOK(root)) {
		const int pages = gtk_notebook_get_n_pages(GTK_NOTEBOOK(root));
		for (int i = 0; i < pages; ++i) {
			connect_change_signals(gtk_notebook_get_nth_page(GTK_NOTEBOOK(root), i), callback, user,
			                       skip_names, skip_count);
		}
	} else if (GTK_IS_CONTAINER(root) && !GTK_IS_COMBO_BOX(root)) {
		// The list is a new one that the caller must free; the widgets in it are not the caller's.
		const Glist_ptr children(gtk_container_get_children(GTK_CONTAINER(root)));
		for (GList* it = children.get(); it; it = it->next) {
			connect_change_signals(GTK_WIDGET(it->data), callback, user, skip_names, skip_count);
		}
	}
}

// A null label makes an item that cannot be chosen, for use as a divider. Without radio_group the
// item is a plain one. The menu takes ownership of the item, so the returned pointer is for
// further setup only.
GtkWidget* add_menu_item(GtkMenu* menu, const char* label, GCallback callback, gpointer user,
                         GSList* radio_group) {
	GtkWidget* item = nullptr;
	if (radio_group) {
		item = label ? gtk_radio_menu_item_new_with_label(radio_group, label)
		             : gtk_radio_menu_item_new(radio_group);
	} else {
		item = label ? gtk_menu_item_new_with_label(label) : gtk_menu_item_new();
	}
	if (!label) {
		gtk_widget_set_sensitive(item, FALSE);
	}
	if (callback) {
		g_signal_connect(item, "activate", callback, user);
	}
	gtk_widget_show(item);
	gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
	return item;
}

GtkWidget* create_arrow_button(bool down, GCallback callback, gpointer user) {
	GtkWidget* button =
	        gtk_button_new_from_icon_name(down ? "go-down" : "go-up", GTK_ICON_SIZE_BUTTON);
	g_signal_connect(button, "clicked", callback, user);
	gtk_widget_show(button);
	return button;
}
