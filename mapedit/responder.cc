/*
 * Questions to the user pass through ask_user, which hands them to the installed responder or,
 * when there is none, to run_real_dialog. That picks a GTK dialog by the question's kind and waits
 * for it. The file, text and colour dialogs are built for one question and destroyed after it,
 * while prompts go to the studio's own dialog. Answers come back by value; when one of the built
 * dialogs is cancelled, the Answer keeps its defaults.
 */
#include "mapedit/responder.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "mapedit/gobject_ptr.h"
#include "mapedit/studio.h"

namespace {

	Responder& current_responder() {
		// Created on first use, so it is ready even if set_responder runs during static
		// initialisation. It starts empty, which selects the real dialogs.
		static Responder responder;
		return responder;
	}

	Answer run_file_dialog(const Question& q) {
		// A kind that is neither folder nor save_file opens an existing file.
		const bool           folder = q.kind == Question_kind::folder;
		const bool           save   = q.kind == Question_kind::save_file;
		GtkFileChooserAction action = folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
		                              : save ? GTK_FILE_CHOOSER_ACTION_SAVE
		                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
		GtkWidget*           dialog = gtk_file_chooser_dialog_new(
		                  q.text.c_str(), q.parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
		gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
		gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
		if (save) {
			gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
		}
		if (!q.filter_pattern.empty()) {
			GtkFileFilter* filter = gtk_file_filter_new();
			gtk_file_filter_set_name(filter, q.filter_name.c_str());
			// Several patterns may be given at once: "*.a;*.b" is split into two, and a file
			// matching either is listed.
			const Gstrv_ptr patterns(g_strsplit(q.filter_pattern.c_str(), ";", -1));
			for (gchar** p = patterns.get(); *p; p++) {
				gtk_file_filter_add_pattern(filter, *p);
			}
			// The chooser takes over the new filter's floating reference, so it is not released
			// here.
			gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
		}
		if (q.all_files) {
			GtkFileFilter* filter = gtk_file_filter_new();
			gtk_file_filter_set_name(filter, "All files");
			gtk_file_filter_add_pattern(filter, "*");
			gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
		}
		if (!q.start_folder.empty()) {
			gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), q.start_folder.c_str());
		}
		// A suggested name applies only when saving; GTK means this call for names that need not
		// exist yet.
		if (save && !q.initial_text.empty()) {
			gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), q.initial_text.c_str());
		}
		Answer answer;
		if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
			// The name is null when the selection has no local path; the answer then stays as if
			// cancelled.
			if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
				answer.choice = 0;
				answer.path   = take_text(name);
			}
		}
		gtk_widget_destroy(dialog);
		return answer;
	}

	// A question above an entry, with OK and Cancel; closing cancels.
	Answer run_text_dialog(const Question& q) {
		GtkWidget* dialog = gtk_message_dialog_new(q.parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
		                                           GTK_BUTTONS_OK_CANCEL, "%s", q.text.c_str());
		GtkWidget* entry  = gtk_entry_new();
		gtk_entry_set_text(GTK_ENTRY(entry), q.initial_text.c_str());
		// Lets Enter in the entry press the default button, which is set to OK below.
		gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
		gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
		                   entry, FALSE, FALSE, 0);
		gtk_widget_show(entry);
		gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
		Answer answer;
		if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
			answer.choice = 0;
			// The text belongs to the entry, so it is read before the dialog is destroyed.
			answer.text   = gtk_entry_get_text(GTK_ENTRY(entry));
		}
		gtk_widget_destroy(dialog);
		return answer;
	}

	Answer run_colour_dialog(const Question& q) {
		GtkWidget* dialog = gtk_color_chooser_dialog_new(q.text.c_str(), q.parent);
		gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
		// Opens on the custom colour editor instead of the palette, so that the starting colour
		// can be adjusted.
		g_object_set(dialog, "show-editor", TRUE, nullptr);
		// The colour is packed as 0xRRGGBB and GTK wants fractions: 0xff8000 gives 1.0, about
		// 0.502 and 0.0.
		const GdkRGBA start = {((q.colour >> 16) & 0xff) / 255.0, ((q.colour >> 8) & 0xff) / 255.0,
		                       (q.colour & 0xff) / 255.0, 1.0};
		gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
		Answer answer;
		if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
			GdkRGBA chosen;
			gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &chosen);
			answer.choice = 0;
			answer.colour = chooser_colour(chosen.red, chosen.green, chosen.blue);
		}
		gtk_widget_destroy(dialog);
		return answer;
	}

} // namespace

std::uint32_t chooser_colour(double red, double green, double blue) {
	// The chooser hands back a component a hair below its exact value (64
	// as 63.99999.../255): rounded, an unchanged colour comes back as it
	// went in.
	const auto channel = [](double v) {
		// Clamping keeps a component within 0 to 255, so it cannot spill into the neighbouring
		// channel when the three are packed.
		return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
	};
	return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

Answer run_real_dialog(const Question& question) {
	switch (question.kind) {
	case Question_kind::prompt: {
		ZorelStudio*      studio = ZorelStudio::get_instance();
		Answer            answer;
		const std::string shown =
		        question.detail.empty() ? question.text : question.text + "\n\n" + question.detail;
		// Without a studio there is no dialog to show, so the text goes to the error stream and
		// the first button counts as pressed.
		if (!studio) {
			std::cerr << shown << std::endl;
			answer.choice = 0;
			return answer;
		}
		answer.choice = studio->run_prompt_dialog(shown, question.buttons, question.parent);
		return answer;
	}
	case Question_kind::colour:
		return run_colour_dialog(question);
	case Question_kind::text:
		return run_text_dialog(question);
	// The open, save and folder questions share one dialog function, which tells them apart by
	// kind.
	default:
		return run_file_dialog(question);
	}
}

Answer ask_user(const Question& question) {
	const Responder& responder = current_responder();
	return responder ? responder(question) : run_real_dialog(question);
}

// Replaces the previous responder; an empty one brings the real dialogs back.
void set_responder(Responder responder) {
	current_responder() = std::move(responder);
}
