// What the editors of the engine's map objects (egg, object, container,
// barge) share: their window from the builder file, the engine's handle of
// the object shown (the window's "user_data"), the modified flag with its
// filling guard and the discard prompt; and the fill helpers that never
// lose a received value a widget cannot show: a spin widens its range to
// hold it, a combo box keeps an index it lacks until the user picks one.
#ifndef ZOREL_MAPEDIT_MAPOBJWIN_H
#define ZOREL_MAPEDIT_MAPOBJWIN_H

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

class ZorelStudio;

class Map_object_window {
public:
	// Fetches the window by id through the checked helper; name is the
	// discard prompt's ("Egg").
	Map_object_window(ZorelStudio& studio, const char* window_id, const char* name);
	virtual ~Map_object_window()                           = default;
	Map_object_window(const Map_object_window&)            = delete;
	Map_object_window& operator=(const Map_object_window&) = delete;

	GtkWidget* get_window() const { return window; }
	bool       is_visible() const;
	bool       is_modified() const { return modified; }
	// The engine's handle of the object shown; 0 for a new object.
	std::uint64_t get_handle() const;
	void          set_handle(std::uint64_t handle);
	// May the window's changes go? The discard prompt when it holds any,
	// over parent (the window when null).
	bool may_discard(GtkWidget* parent = nullptr);

protected:
	// Every input widget of the window sets the modified flag from now on,
	// except while filling.
	void connect_changes();

	// Sets the filling guard for its lifetime.
	class Filling {
	public:
		explicit Filling(Map_object_window& w) : win(w) { win.filling = true; }
		~Filling() { win.filling = false; }
		Filling(const Filling&)            = delete;
		Filling& operator=(const Filling&) = delete;

	private:
		Map_object_window& win;
	};

	ZorelStudio&     studio;
	GtkWidget* const window;
	const char*      name;
	bool             modified = false;
	bool             filling  = false;

private:
	static void changed(GtkWidget* widget, gpointer self);
	bool        changes_connected = false;
};

// --- Fill helpers for the widgets a window keeps ---------------------------
// (the fills skip a widget of another kind)
// The spin shows value, its range that of the builder file (or the one
// given) widened to hold the value.
void fill_spin_widening(GtkWidget* spin, int value, bool sensitive = true);
void fill_spin_widening(GtkWidget* spin, int value, int low, int high, bool sensitive = true);
// The combo box shows entry index; an index it has no entry for is kept,
// with nothing shown, until the user picks an entry.
void fill_combo_keeping(GtkWidget* combo, int index, bool sensitive = true);
// The entry picked, or the index kept while none is.
int combo_value_kept(GtkWidget* combo);
// What a spin or toggle button a window keeps shows.
int  spin_value(GtkWidget* spin);
bool toggled(GtkWidget* toggle);
// Text from the engine for an entry: shown as valid UTF-8, never as raw
// bytes.
std::string displayable(const std::string& bytes);

#endif
