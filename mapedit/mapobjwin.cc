/*
 * Keeps what it must remember on the GTK objects themselves: the engine's handle on the window, a
 * spin's first range and a combo box's unmatched index on the widget, where GTK frees the last two
 * with it. An edit arrives by signal and sets the modified flag unless a fill is running, and that
 * flag decides whether a discard has to be confirmed. A combo box filled here should be read back
 * with combo_value_kept(), because a plain read gives -1 for an index kept aside.
 */
#include "mapedit/mapobjwin.h"

#include <utility>

#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"

// A narrower pointer would cut off the upper half of a handle in set_handle(), so such a build
// stops here.
static_assert(sizeof(gpointer) >= sizeof(std::uint64_t), "the handle is kept as a pointer");

namespace {
	constexpr const char base_range_key[] = "zorel_base_range";
	constexpr const char kept_index_key[] = "zorel_kept_index";

	using Range = std::pair<double, double>;

	void free_range(gpointer p) {
		delete static_cast<Range*>(p);
	}

	// The range the spin had before any fill widened it.
	Range& base_range(GtkSpinButton* spin) {
		// The first call records the range, so it has to come before show_widened() changes it. A
		// spin of 0 to 10 filled with 25 then runs 0 to 25, and a later fill with 3 brings it back
		// to 0 to 10.
		auto* range = static_cast<Range*>(g_object_get_data(G_OBJECT(spin), base_range_key));
		if (!range) {
			double low = 0, high = 0;
			gtk_spin_button_get_range(spin, &low, &high);
			range = new Range(low, high);
			g_object_set_data_full(G_OBJECT(spin), base_range_key, range, free_range);
		}
		return *range;
	}

	void show_widened(GtkWidget* w, const Range& base, int value, bool sensitive) {
		GtkSpinButton* spin = GTK_SPIN_BUTTON(w);
		const double   v    = value;
		// The range goes first, since GTK clamps a value to the range in force.
		gtk_spin_button_set_range(spin, v < base.first ? v : base.first,
		                          v > base.second ? v : base.second);
		gtk_spin_button_set_value(spin, v);
		gtk_widget_set_sensitive(w, sensitive);
	}
} // namespace

Map_object_window::Map_object_window(ZorelStudio& s, const char* window_id, const char* n)
    : studio(s), window(s.require_widget(window_id)), name(n) {}

bool Map_object_window::is_visible() const {
	return gtk_widget_get_visible(window);
}

std::uint64_t Map_object_window::get_handle() const {
	return reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(window), "user_data"));
}

void Map_object_window::set_handle(std::uint64_t handle) {
	g_object_set_data(G_OBJECT(window), "user_data",
	                  reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(handle)));
}

bool Map_object_window::may_discard(GtkWidget* parent) {
	// The topmost widget of a parent outside any window is no GtkWindow; the prompt then gets
	// null.
	GtkWidget* top = parent ? gtk_widget_get_toplevel(parent) : window;
	return studio.ask_discard(modified, name,
	                          top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
}

void Map_object_window::connect_changes() {
	if (!changes_connected) {
		changes_connected = true;
		ZorelStudio::connect_change_signals(window, G_CALLBACK(changed), this);
	}
}

void Map_object_window::changed(GtkWidget*, gpointer self) {
	auto* w = static_cast<Map_object_window*>(self);
	if (!w->filling) {
		w->modified = true;
	}
}

void fill_spin_widening(GtkWidget* w, int value, bool sensitive) {
	if (w && GTK_IS_SPIN_BUTTON(w)) {
		show_widened(w, base_range(GTK_SPIN_BUTTON(w)), value, sensitive);
	}
}

void fill_spin_widening(GtkWidget* w, int value, int low, int high, bool sensitive) {
	if (w && GTK_IS_SPIN_BUTTON(w)) {
		Range& base = base_range(GTK_SPIN_BUTTON(w));
		// The given range replaces the recorded one, so later fills without a range start from it
		// too.
		base        = Range(low, high);
		show_widened(w, base, value, sensitive);
	}
}

void fill_combo_keeping(GtkWidget* w, int index, bool sensitive) {
	if (!w || !GTK_IS_COMBO_BOX(w)) {
		return;
	}
	GtkTreeModel* model   = gtk_combo_box_get_model(GTK_COMBO_BOX(w));
	const int     entries = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
	if (index >= 0 && index < entries) {
		g_object_set_data(G_OBJECT(w), kept_index_key, nullptr);
		gtk_combo_box_set_active(GTK_COMBO_BOX(w), index);
	} else {
		// With 5 entries, index 9 shows nothing and is stored; combo_value_kept() returns 9 until
		// an entry is picked, which then wins.
		gtk_combo_box_set_active(GTK_COMBO_BOX(w), -1);
		g_object_set_data_full(G_OBJECT(w), kept_index_key, new int(index),
		                       [](gpointer p) { delete static_cast<int*>(p); });
	}
	gtk_widget_set_sensitive(w, sensitive);
}

int combo_value_kept(GtkWidget* w) {
	if (!w || !GTK_IS_COMBO_BOX(w)) {
		studio_assertion_failed("btn");
	}
	const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(w));
	if (index >= 0) {
		return index;
	}
	const int* kept = static_cast<const int*>(g_object_get_data(G_OBJECT(w), kept_index_key));
	return kept ? *kept : index;
}

int spin_value(GtkWidget* spin) {
	return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
}

bool toggled(GtkWidget* toggle) {
	return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

std::string displayable(const std::string& bytes) {
	// Reading stops at the first NUL byte, and invalid bytes come back as replacement characters,
	// so the result can differ from what the engine sent.
	return take_text(g_utf8_make_valid(bytes.c_str(), -1));
}
