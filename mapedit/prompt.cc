// The modal prompts: the three-button prompt, the message box and the
// unsaved-changes prompt, asked through the responder.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <string>
#include <utility>

#include "conf/Configuration.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/gobject_ptr.h"
#include "mapedit/handlers.h"
#include "mapedit/responder.h"
#include "mapedit/studio.h"

// The answer of the last prompt; -1 while the builder's dialog waits.
int prompt_choice = -1;

namespace {

	// Each dialog waiting for an answer points at its own slot.
	constexpr const char* answer_slot_key  = "zorel-answer-slot";
	// The answer for closing by the window manager is kept on the dialog because it depends on
	// which buttons the current prompt shows.
	constexpr const char* close_answer_key = "zorel-close-answer";

	// Handlers get only the clicked widget, so the waiting prompt is found through its toplevel.
	// Storing the choice ends the loop in run_prompt_dialog; with no slot set, the click is
	// ignored.
	void answer_prompt(GtkWidget* widget, int choice) {
		GtkWidget* dialog = gtk_widget_get_toplevel(widget);
		if (auto* slot = static_cast<int*>(g_object_get_data(G_OBJECT(dialog), answer_slot_key))) {
			*slot = choice;
		}
	}

	// The dialog itself is skipped because a window cannot be its own transient parent. With no
	// other active window, fallback is used.
	GtkWindow* active_window_other_than(GtkWidget* dialog, GtkWidget* fallback) {
		const Glist_ptr windows(gtk_window_list_toplevels());
		GtkWindow*      found = nullptr;
		for (GList* it = windows.get(); it && !found; it = it->next) {
			GtkWindow* w = GTK_WINDOW(it->data);
			if (GTK_WIDGET(w) != dialog && gtk_window_is_active(w)) {
				found = w;
			}
		}
		return found ? found : GTK_WINDOW(fallback);
	}

	GtkButton* builder_button(GtkBuilder* builder, const char* id) {
		return GTK_BUTTON(gtk_builder_get_object(builder, id));
	}

	// Shows as well as hides, because the builder's dialog is reused: a button hidden for the last
	// prompt may be needed for this one.
	void set_button(GtkBuilder* builder, const char* id, const std::string* label) {
		GtkButton* button = builder_button(builder, id);
		if (label && !label->empty()) {
			gtk_button_set_label(button, label->c_str());
			gtk_widget_show(GTK_WIDGET(button));
		} else {
			gtk_widget_hide(GTK_WIDGET(button));
		}
	}

	// Puts the warning icon before the message, once per dialog.
	void fit_prompt_icon(GtkBuilder* builder) {
		GtkWidget* hbox  = GTK_WIDGET(gtk_builder_get_object(builder, "prompt3_hbox"));
		GtkWidget* image = gtk_image_new_from_icon_name("zorel_warning", GTK_ICON_SIZE_DIALOG);
		gtk_widget_show(image);
		gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 12);
		// Packing at the start places the image after the children already there, so it is moved
		// to the front.
		gtk_box_reorder_child(GTK_BOX(hbox), image, 0);
	}

} // namespace

namespace {

	int ask_prompt(Question q, const char* yes, const char* no, const char* cancel) {
		q.kind = Question_kind::prompt;
		q.buttons.push_back(yes ? yes : "");
		q.buttons.push_back(no ? no : "");
		q.buttons.push_back(cancel ? cancel : "");
		// Only trailing empty labels go. One in the middle stays, so positions still match
		// answers: "Yes", null, "Cancel" gives three entries and Cancel is still 2, while a lone
		// "Okay" gives one entry.
		while (!q.buttons.empty() && q.buttons.back().empty()) {
			q.buttons.pop_back();
		}
		prompt_choice = ask_user(q).choice;
		return prompt_choice;
	}

} // namespace

// Opens no dialog itself: the question goes through ask_user, so an installed responder can answer
// it.
int ZorelStudio::prompt(const char* message, const char* yes, const char* no, const char* cancel,
                        GtkWindow* parent) {
	Question q;
	q.text   = message ? message : "";
	q.parent = parent;
	return ask_prompt(std::move(q), yes, no, cancel);
}

// Returns 0, 1 or 2 for the yes, no or cancel button, running the GTK main loop meanwhile. Other
// events are therefore handled during the wait, and one of them may ask another prompt and
// re-enter this method.
int ZorelStudio::run_prompt_dialog(const std::string&              message,
                                   const std::vector<std::string>& buttons, GtkWindow* parent) {
	// The builder's dialog serves one prompt at a time; a prompt asked
	// while it waits gets a dialog of its own from the same file.
	Gobject_ptr<GtkBuilder> own;
	GtkBuilder*             builder = app_xml.get();
	const bool              nested  = prompt_busy;
	if (nested) {
		own.reset(gtk_builder_new());
		gchar*      ids[] = {const_cast<gchar*>("prompt3_dialog"), nullptr};
		Gerror_slot error;
		if (!gtk_builder_add_objects_from_file(own.get(), builder_path.c_str(), ids, error.out())) {
			g_warning("Couldn't load builder file: %s", error.message());
			// With no dialog to show, the last button is taken as the answer: 2 for three buttons,
			// 1 for two, 0 for one.
			return buttons.size() > 2 ? 2 : static_cast<int>(buttons.size()) - 1;
		}
		// Finds the exported on_prompt3_ handlers by name; without it the nested dialog's buttons
		// would do nothing.
		gtk_builder_connect_signals(own.get(), nullptr);
		builder = own.get();
		fit_prompt_icon(builder);
	} else if (!prompt_prepared) {
		fit_prompt_icon(builder);
		prompt_prepared = true;
	}
	GtkWidget* dialog = GTK_WIDGET(gtk_builder_get_object(builder, "prompt3_dialog"));
	// Named as the builder's own, so that the style file applies to it.
	gtk_widget_set_name(dialog, "prompt3_dialog");
	if (!parent) {
		parent = active_window_other_than(dialog, app);
	}
	gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
	gtk_label_set_text(GTK_LABEL(gtk_builder_get_object(builder, "prompt3_label")),
	                   message.c_str());
	// Null for a position past the end, which makes set_button hide that button.
	const auto label = [&](std::size_t i) { return i < buttons.size() ? &buttons[i] : nullptr; };
	set_button(builder, "prompt3_yes", label(0));
	set_button(builder, "prompt3_no", label(1));
	set_button(builder, "prompt3_cancel", label(2));
	// Closing by the window manager answers cancel, else no, else the only button.
	int close_answer = 0;
	if (label(2) && !label(2)->empty()) {
		close_answer = 2;
	} else if (label(1) && !label(1)->empty()) {
		close_answer = 1;
	}
	int choice = -1;
	// The slot points at this call's local variable, so nested prompts cannot take each other's
	// answers.
	g_object_set_data(G_OBJECT(dialog), answer_slot_key, &choice);
	g_object_set_data(G_OBJECT(dialog), close_answer_key, GINT_TO_POINTER(close_answer));
	if (!nested) {
		prompt_busy   = true;
		prompt_choice = -1;
	}
	gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
	gtk_window_present(GTK_WINDOW(dialog));
	gtk_widget_show(dialog);
	GtkWidget* first = GTK_WIDGET(builder_button(builder, "prompt3_yes"));
	gtk_widget_grab_default(first);
	gtk_widget_grab_focus(first);
	// Each iteration blocks until there is an event. A prompt asked from within one must be
	// answered before this loop can look at its own choice again.
	while (choice == -1) {
		gtk_main_iteration();
	}
	// Cleared before returning, since choice goes out of scope and a late click would write to a
	// dead variable.
	g_object_set_data(G_OBJECT(dialog), answer_slot_key, nullptr);
	gtk_widget_hide(dialog);
	if (nested) {
		// Releasing a builder does not destroy its toplevel windows, so the nested dialog is
		// destroyed here. The shared one is only hidden, for the next prompt.
		gtk_widget_destroy(dialog);
	} else {
		prompt_busy = false;
	}
	return choice;
}

// True means the caller may go on, and modified is then false. The answer to stop asking is kept
// per name: "Shapes" uses the key config/zstudio/prompt/shapes_discard.
bool ZorelStudio::ask_discard(bool& modified, const char* name, GtkWindow* parent) {
	if (!modified) {
		return true;
	}
	std::string lower = name;
	std::transform(lower.begin(), lower.end(), lower.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	const std::string key = "config/zstudio/prompt/" + lower + "_discard";
	std::string       value;
	config->value(key, value, "yes");
	// "no" means do not ask, and the changes are discarded without a prompt. A missing key reads
	// as "yes".
	if (value == "no") {
		modified = false;
		return true;
	}
	const std::string shown = std::string(name).substr(0, 255);
	const std::string text  = shown + " has unsaved changes. Discard them?";
	switch (prompt(text.c_str(), "Yes, never ask again", "Yes", "No", parent)) {
	case 0:
		config->set(key, "no", true);
		modified = false;
		return true;
	case 1:
		modified = false;
		return true;
	// Takes "No" as well as closing the dialog, which answers 2 here because the third button has
	// a label. The flag stays up.
	default:
		return false;
	}
}

int prompt(const char* message, const char* yes, const char* no, const char* cancel,
           GtkWindow* parent) {
	return ZorelStudio::get_instance()->prompt(message, yes, no, cancel, parent);
}

void alert(const char* format, ...) {
	va_list args;
	va_start(args, format);
	const Gchar_ptr text(g_strdup_vprintf(format, args));
	va_end(args);
	prompt(text.get(), "Okay");
}

void alert_failure(const std::string& message, const std::string& reason) {
	Question q;
	q.text   = message;
	q.detail = reason;
	// Calls ask_prompt directly because prompt has no way to pass the detail, which travels
	// separately from the text.
	ask_prompt(std::move(q), "Okay", nullptr, nullptr);
}

void alert_failure(const std::string& message, const std::exception& failure) {
	alert_failure(message, std::string(failure.what()));
}

void alert_failure(const std::exception& failure) {
	// The message is passed as an argument, not as the format, so a percent sign in it is shown as
	// it is.
	alert("%s", failure.what());
}

bool copy_file_with_alert(const char* src, const char* dest) {
	try {
		copy_file(src, dest);
		return true;
	} catch (const zorel_exception& e) {
		// Only the file layer's exceptions become an alert and false; others pass on to the
		// caller.
		alert_failure(e);
		return false;
	}
}

// These handlers need C linkage and export, because the builder looks them up by their plain
// names.
extern "C" G_MODULE_EXPORT void on_prompt3_yes_clicked(GtkButton* button, gpointer) {
	answer_prompt(GTK_WIDGET(button), 0);
}

extern "C" G_MODULE_EXPORT void on_prompt3_no_clicked(GtkButton* button, gpointer) {
	answer_prompt(GTK_WIDGET(button), 1);
}

extern "C" G_MODULE_EXPORT void on_prompt3_cancel_clicked(GtkButton* button, gpointer) {
	answer_prompt(GTK_WIDGET(button), 2);
}

extern "C" G_MODULE_EXPORT gboolean on_prompt3_dialog_delete_event(GtkWidget* dialog, GdkEvent*,
                                                                   gpointer) {
	answer_prompt(dialog, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), close_answer_key)));
	// TRUE stops GTK from destroying the dialog, which run_prompt_dialog still uses after its loop
	// and, for the shared one, in later prompts.
	return TRUE;
}
