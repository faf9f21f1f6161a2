/*
 * Builds what the browser panels have in common: the popup menu, the row of find, locate and move
 * controls, mouse-wheel scrolling and the status line, along with a few free helpers for text and
 * file choosing. The toolkit's callbacks are plain functions that get the browser as their user
 * pointer and call its virtual operations, so a subclass decides what a search or a move does. The
 * popup is built anew on each request from the current selection and groups.
 */
#include "mapedit/objbrowser.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/responder.h"
#include "mapedit/shapefile.h"
#include "mapedit/shapegroup.h"
#include "mapedit/studio.h"

namespace {
	constexpr const char* group_key = "user_data";

	void on_save_activate(GtkMenuItem*, gpointer user) {
		Shape_file_info* file = static_cast<Object_browser*>(user)->get_file_info();
		if (!file) {
			return;
		}
		try {
			// The call may throw, and a C++ exception must not travel through GTK's C code that
			// called this handler, so it ends here as a message.
			file->flush();
		} catch (const zorel_exception& e) {
			alert_failure(e);
		}
	}

	void on_revert_activate(GtkMenuItem*, gpointer user) {
		auto*            browser = static_cast<Object_browser*>(user);
		Shape_file_info* file    = browser->get_file_info();
		if (!file) {
			return;
		}
		const std::string question =
		        "Okay to throw away any changes to '" + file->get_basename() + "'?";
		if (prompt(question.c_str(), "Yes", "No") != 0) {
			return;
		}
		if (file->revert()) {
			browser->load();
			browser->render();
		} else {
			alert("Revert not yet implemented for this file");
		}
	}

	void on_add_to_group_activate(GtkMenuItem* item, gpointer user) {
		auto*     browser = static_cast<Object_browser*>(user);
		auto*     grp     = static_cast<Shape_group*>(g_object_get_data(G_OBJECT(item), group_key));
		// Read when the item is clicked, not when the menu was built. A negative id, as the base
		// class returns, adds nothing.
		const int id      = browser->get_selected_id();
		if (grp && id >= 0) {
			grp->add(id);
			if (ZorelStudio* studio = ZorelStudio::get_instance()) {
				studio->update_group_windows(grp);
			}
		}
	}

	// A labelled frame holding a horizontal box, added to the row. The row
	// wraps its frames when it is narrower than all of them; their places
	// in it take no focus of their own.
	GtkWidget* control_frame(GtkWidget* row, const char* label, bool homogeneous = false) {
		GtkWidget* frame = with_margins(gtk_frame_new(label), 4, 4, 2, 2);
		gtk_container_add(GTK_CONTAINER(row), frame);
		// A flow box puts each child it's given into a GtkFlowBoxChild; that wrapper is the
		// frame's parent and exists only after the add above.
		gtk_widget_set_can_focus(gtk_widget_get_parent(frame), FALSE);
		GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
		gtk_box_set_homogeneous(GTK_BOX(box), homogeneous);
		gtk_container_add(GTK_CONTAINER(frame), box);
		return box;
	}

	GtkWidget* arrow_pair(GtkWidget* box, GCallback down, GCallback up, gpointer user,
	                      GtkWidget** down_button, GtkWidget** up_button) {
		GtkWidget* pair = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
		gtk_box_set_homogeneous(GTK_BOX(pair), TRUE);
		gtk_box_pack_start(GTK_BOX(box), pair, FALSE, FALSE, 0);
		GtkWidget* d = create_arrow_button(true, down, user);
		GtkWidget* u = create_arrow_button(false, up, user);
		gtk_box_pack_start(GTK_BOX(pair), d, TRUE, TRUE, 2);
		gtk_box_pack_start(GTK_BOX(pair), u, TRUE, TRUE, 2);
		if (down_button) {
			*down_button = d;
		}
		if (up_button) {
			*up_button = u;
		}
		return pair;
	}

	GtkWidget* locate_entry(GtkWidget* box, const char* label) {
		GtkWidget* l = with_margins(gtk_label_new(label), 0, 2, 2, 2);
		gtk_label_set_xalign(GTK_LABEL(l), 0.9f);
		gtk_label_set_yalign(GTK_LABEL(l), 0.5f);
		gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
		GtkWidget* e = with_margins(gtk_entry_new(), 2, 4, 2, 2);
		gtk_widget_set_size_request(e, 64, -1);
		gtk_entry_set_width_chars(GTK_ENTRY(e), 6);
		gtk_box_pack_start(GTK_BOX(box), e, FALSE, FALSE, 0);
		return e;
	}

	const char* find_entry_text(Object_browser* b) {
		return gtk_entry_get_text(GTK_ENTRY(b->get_find_text()));
	}

	gboolean on_find_key(GtkWidget*, GdkEventKey* event, gpointer user) {
		// Return searches forward and stops there; for other keys FALSE lets the entry go on to
		// handle them, without which typing wouldn't work.
		if (event->keyval == GDK_KEY_Return) {
			auto* b = static_cast<Object_browser*>(user);
			b->search(find_entry_text(b), 1);
			return TRUE;
		}
		return FALSE;
	}

	void on_scroll(GtkEventControllerScroll*, double, double dy, gpointer user) {
		GtkWidget* bar = static_cast<Object_browser*>(user)->get_vscroll();
		if (!bar) {
			return;
		}
		GtkAdjustment* adj  = gtk_range_get_adjustment(GTK_RANGE(bar));
		const double   page = gtk_adjustment_get_page_size(adj);
		// The step is the page size to the power 2/3, so it grows more slowly than the view: a
		// page of 1000 moves 100 per wheel unit, a page of 8 moves 4. The adjustment clamps the
		// sum to its range.
		gtk_adjustment_set_value(adj, gtk_adjustment_get_value(adj) + dy * std::cbrt(page * page));
	}
} // namespace

// Either pointer may be null, and both are borrowed: the destructor deletes neither, so they must
// outlive the browser's use of them.
Object_browser::Object_browser(Shape_group* grp, Shape_file_info* file)
    : group(grp), file_info(file) {}

Object_browser::~Object_browser() = default;

GtkMenu* Object_browser::create_popup_menu(bool file_items) {
	popup.reset();
	popup.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
	GtkMenu* menu = GTK_MENU(popup.get());
	if (file_items) {
		GtkWidget* files = add_menu_item(menu, "File...");
		GtkMenu*   sub   = GTK_MENU(gtk_menu_new());
		gtk_menu_item_set_submenu(GTK_MENU_ITEM(files), GTK_WIDGET(sub));
		add_menu_item(sub, "Save", G_CALLBACK(on_save_activate), this);
		add_menu_item(sub, "Revert", G_CALLBACK(on_revert_activate), this);
	}
	if (selected >= 0) {
		add_group_submenu(menu);
	}
	return menu;
}

Shape_group_file* Object_browser::groups_for_menu() const {
	if (group) {
		return group->get_file();
	}
	return file_info ? file_info->get_groups() : nullptr;
}

void Object_browser::add_group_submenu(GtkMenu* menu) {
	Shape_group_file* groups = groups_for_menu();
	if (!groups) {
		return;
	}
	const int n = groups->size();
	// The submenu is offered when it would have an entry. With 2 groups there is another one to
	// add to; with 1 it counts only if no group is shown, because the loop below leaves out the
	// shown group.
	if (!(n > 1 || (n == 1 && !group))) {
		return;
	}
	GtkWidget* item = add_menu_item(menu, "Add to group...");
	GtkMenu*   sub  = GTK_MENU(gtk_menu_new());
	gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), GTK_WIDGET(sub));
	for (int i = 0; i < n; i++) {
		Shape_group* grp = groups->get(i);
		if (grp == group) {
			continue;
		}
		GtkWidget* g = add_menu_item(sub, grp->get_name().c_str(),
		                             G_CALLBACK(on_add_to_group_activate), this);
		// The item holds a bare pointer, so the group must still exist when the item is clicked.
		g_object_set_data(G_OBJECT(g), group_key, grp);
	}
}

// Adds a frame for each of the three kinds asked for; widget members of controls left out stay
// null, so their users must test for that. The F and Q entries belong to the Locate frame: 2 | 4
// gives the arrows and Q, while 4 alone adds nothing.
GtkWidget* Object_browser::create_controls(int flags) {
	GtkWidget* outer = with_margins(gtk_frame_new(nullptr), 4, 4, 2, 2);
	GtkWidget* row   = with_margins(gtk_flow_box_new(), 2, 2, 1, 1);
	gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(row), GTK_SELECTION_NONE);
	gtk_flow_box_set_activate_on_single_click(GTK_FLOW_BOX(row), FALSE);
	gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(row), 8);
	gtk_container_add(GTK_CONTAINER(outer), row);
	if (flags & browser_find) {
		GtkWidget* box = control_frame(row, "Find");
		find_text      = with_margins(gtk_entry_new(), 4, 2, 2, 2);
		gtk_widget_set_size_request(find_text, 110, -1);
		gtk_entry_set_width_chars(GTK_ENTRY(find_text), 12);
		gtk_box_pack_start(GTK_BOX(box), find_text, FALSE, FALSE, 0);
		g_signal_connect(find_text, "key-press-event", G_CALLBACK(on_find_key), this);
		// The plus turns the lambda into a plain function pointer, which the G_CALLBACK cast
		// needs. Down searches forward with 1, up backward with -1.
		arrow_pair(box, G_CALLBACK(+[](GtkButton*, gpointer u) {
			           auto* b = static_cast<Object_browser*>(u);
			           b->search(find_entry_text(b), 1);
		           }),
		           G_CALLBACK(+[](GtkButton*, gpointer u) {
			           auto* b = static_cast<Object_browser*>(u);
			           b->search(find_entry_text(b), -1);
		           }),
		           this, nullptr, nullptr);
	}
	if (flags & browser_locate) {
		GtkWidget* box = control_frame(row, "Locate");
		arrow_pair(box, G_CALLBACK(+[](GtkButton*, gpointer u) {
			           static_cast<Object_browser*>(u)->locate(false);
		           }),
		           G_CALLBACK(+[](GtkButton*, gpointer u) {
			           static_cast<Object_browser*>(u)->locate(true);
		           }),
		           this, &loc_down, &loc_up);
		if (flags & browser_locate_frame) {
			loc_f = locate_entry(box, " F:");
		}
		if (flags & browser_locate_quality) {
			loc_q = locate_entry(box, " Q:");
		}
	}
	if (flags & browser_move) {
		GtkWidget* box = control_frame(row, "Move", true);
		arrow_pair(box, G_CALLBACK(+[](GtkButton*, gpointer u) {
			           static_cast<Object_browser*>(u)->move(false);
		           }),
		           G_CALLBACK(+[](GtkButton*, gpointer u) {
			           static_cast<Object_browser*>(u)->move(true);
		           }),
		           this, &move_down, &move_up);
	}
	return outer;
}

void Object_browser::enable_scroll_controller(GtkWidget* drawing_area) {
	// In GTK 3 the caller owns the new controller and the widget keeps no reference, so scrolling
	// works as long as this member holds it.
	scroll_controller.reset(
	        gtk_event_controller_scroll_new(drawing_area, GTK_EVENT_CONTROLLER_SCROLL_VERTICAL));
	g_signal_connect(scroll_controller.get(), "scroll", G_CALLBACK(on_scroll), this);
}

void Object_browser::set_status(const std::string& text) {
	if (!status_bar) {
		return;
	}
	GtkStatusbar* bar = GTK_STATUSBAR(status_bar);
	// The old message is removed by its id before a new one is pushed; pushing alone would pile
	// messages up in the context's stack. The id goes back to -1 so that an empty text leaves
	// nothing to remove next time.
	if (status_id >= 0) {
		gtk_statusbar_remove(bar, status_context, guint(status_id));
		status_id = -1;
	}
	status_text = cut_status_text(text);
	if (!status_text.empty()) {
		status_id = int(gtk_statusbar_push(bar, status_context, status_text.c_str()));
	}
}

GtkWidget* with_margins(GtkWidget* w, int start, int end, int top, int bottom) {
	gtk_widget_set_margin_start(w, start);
	gtk_widget_set_margin_end(w, end);
	gtk_widget_set_margin_top(w, top);
	gtk_widget_set_margin_bottom(w, bottom);
	return w;
}

bool contains_ignore_case(const char* haystack, const char* needle) {
	if (!haystack || !needle || !*needle) {
		return false;
	}
	const std::size_t n = std::strlen(needle);
	for (const char* h = haystack; *h; h++) {
		// Tries the needle at each start: "sw" is found in "Iron Sword" at index 5. Near the end
		// the comparison stops at the haystack's terminating zero.
		if (g_ascii_strncasecmp(h, needle, n) == 0) {
			return true;
		}
	}
	return false;
}

void run_file_chooser(const char* title, const char* start_dir, const char* filter_name,
                      const std::vector<std::string>& patterns, GtkFileChooserAction action,
                      File_chosen_callback callback, void* user) {
	Question q;
	q.kind = action == GTK_FILE_CHOOSER_ACTION_SAVE ? Question_kind::save_file
	                                                : Question_kind::open_file;
	if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ||
	    action == GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER) {
		q.kind = Question_kind::folder;
	}
	q.text = title ? title : "";
	if (start_dir && is_system_path_defined(start_dir)) {
		q.start_folder = get_system_path(start_dir);
	}
	for (const std::string& p : patterns) {
		// Several patterns become one string, so *.shp and *.vga give *.shp;*.vga.
		q.filter_pattern += (q.filter_pattern.empty() ? "" : ";") + p;
	}
	if (!patterns.empty() && filter_name) {
		q.filter_name = filter_name;
	}
	const Answer a = ask_user(q);
	// Choice 0 is acceptance. The path belongs to the local answer, so a callback that needs the
	// name later must copy it.
	if (a.choice == 0 && callback) {
		callback(a.path.c_str(), user);
	}
}

std::string cut_status_text(std::string text, std::size_t limit) {
	if (text.size() <= limit) {
		return text;
	}
	// The byte at end is the first one dropped and must begin a character. With limit 149 and a
	// two-byte character at 148 and 149, byte 149 is a continuation, so end steps back to 148 and
	// the whole character goes.
	std::size_t end = limit;
	// Back over continuation bytes to the start of the cut character.
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
		end--;
	}
	text.resize(end);
	return text;
}

void destroy_browser(Object_browser* browser) {
	delete browser;
}

namespace {
	// The open-file objects see no toolkit: they make and delete their
	// browsers through these, registered before main runs.
	struct Browser_registration {
		Browser_registration() {
			// Runs during static initialization, so set_browser_makers() must not rely on statics
			// of other source files that may not be set up yet. The makers are matched by
			// position, so their order counts.
			set_browser_makers({make_shape_browser, make_chunk_browser, make_npc_browser,
			                    make_flex_browser, destroy_browser});
		}
	} browser_registration;
} // namespace
