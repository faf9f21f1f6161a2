// Owning holders for the toolkit's resources: each releases what it holds
// the way the toolkit asks, once, when it goes. A raw pointer stays right
// only for a widget its container owns.
#ifndef ZOREL_MAPEDIT_GOBJECT_PTR_H
#define ZOREL_MAPEDIT_GOBJECT_PTR_H

#include <gtk/gtk.h>

#include <memory>
#include <string>

// A reference to a GObject (builder, pixbuf, model, provider, controller).
struct Gobject_unref {
	void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Gobject_ptr = std::unique_ptr<T, Gobject_unref>;

// A top-level widget held by reference (sunk with g_object_ref_sink): it is
// destroyed, then its reference dropped.
struct Widget_release {
	void operator()(GtkWidget* widget) const {
		gtk_widget_destroy(widget);
		g_object_unref(widget);
	}
};
using Widget_ptr = std::unique_ptr<GtkWidget, Widget_release>;

// A string the toolkit allocated for the caller (g_free).
struct Gfree {
	void operator()(gpointer p) const { g_free(p); }
};
using Gchar_ptr = std::unique_ptr<gchar, Gfree>;

// The text of such a string, which is freed; empty for null.
inline std::string take_text(gchar* text) {
	const Gchar_ptr owned(text);
	return text ? std::string(text) : std::string();
}

// A NULL-ended string vector (g_strfreev).
struct Gstrv_free {
	void operator()(gchar** v) const { g_strfreev(v); }
};
using Gstrv_ptr = std::unique_ptr<gchar*, Gstrv_free>;

// A list whose cells, not their data, belong to the caller.
struct Glist_free {
	void operator()(GList* list) const { g_list_free(list); }
	void operator()(GSList* list) const { g_slist_free(list); }
};
using Glist_ptr  = std::unique_ptr<GList, Glist_free>;
using Gslist_ptr = std::unique_ptr<GSList, Glist_free>;

struct Tree_path_free {
	void operator()(GtkTreePath* path) const { gtk_tree_path_free(path); }
};
using Tree_path_ptr = std::unique_ptr<GtkTreePath, Tree_path_free>;

// The path under the view's cursor; null when there is none.
inline Tree_path_ptr cursor_path(GtkTreeView* view) {
	GtkTreePath* path = nullptr;
	gtk_tree_view_get_cursor(view, &path, nullptr);
	return Tree_path_ptr(path);
}

struct Cairo_destroy {
	void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
	void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Cairo_surface_ptr = std::unique_ptr<cairo_surface_t, Cairo_destroy>;
using Cairo_pattern_ptr = std::unique_ptr<cairo_pattern_t, Cairo_destroy>;

// A GError out-parameter and the error it receives: f(..., error.out()).
class Gerror_slot {
public:
	GError**    out() { return &error; }
	explicit    operator bool() const { return error != nullptr; }
	const char* message() const { return error ? error->message : ""; }
	~Gerror_slot() {
		if (error) {
			g_error_free(error);
		}
	}
	Gerror_slot()                              = default;
	Gerror_slot(const Gerror_slot&)            = delete;
	Gerror_slot& operator=(const Gerror_slot&) = delete;

private:
	GError* error = nullptr;
};

#endif
