// Playing music, sound effects and speech in the engine: the play and stop
// messages every play button sends, and the audio dialog.
#include "mapedit/handlers.h"
#include "mapedit/payloads.h"
#include "mapedit/studio.h"

// Only the length returned by the encoder is sent along with the local buffer, not the buffer's
// full size.
void ZorelStudio::play_audio(int kind, int number, int volume, bool repeat) {
	Payload_buffer buf;
	const int      length = encode_audio_message(buf, kind, number, volume, repeat);
	send_to_server(Server_message_type::play_audio, buf.data(), length);
}

void ZorelStudio::stop_audio() {
	send_to_server(Server_message_type::stop_audio);
}

namespace {
	GtkWidget* widget(const char* id) {
		return ZorelStudio::get_instance()->get_widget(id);
	}
} // namespace

// Puts every control back to its starting value before the dialog appears, so no setting from an
// earlier use carries over. A missing control is skipped; a missing dialog ends the call.
extern "C" G_MODULE_EXPORT void on_play_audio_activate(GtkMenuItem*, gpointer) {
	GtkWidget* dialog = widget("play_audio_dialog");
	if (!dialog) {
		return;
	}
	if (GtkWidget* w = widget("audio_type_combo")) {
		gtk_combo_box_set_active(GTK_COMBO_BOX(w), 0);
	}
	if (GtkWidget* w = widget("audio_track_spin")) {
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), 0);
	}
	if (GtkWidget* w = widget("audio_volume_spin")) {
		gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), 100);
	}
	if (GtkWidget* w = widget("audio_repeat_check")) {
		gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), FALSE);
		// Choosing speech greys this box out, so the reset to row 0 must leave it usable whether
		// or not that reset runs the combo's change handler.
		gtk_widget_set_sensitive(w, TRUE);
	}
	gtk_widget_show(dialog);
}

extern "C" G_MODULE_EXPORT void on_audio_type_combo_changed(GtkComboBox* combo, gpointer) {
	GtkWidget* repeat = widget("audio_repeat_check");
	if (!repeat) {
		return;
	}
	// Speech plays once.
	const bool speech = gtk_combo_box_get_active(combo) == 2;
	// Unticked before it is greyed out, because an insensitive check box still reports its state
	// and the play button reads it.
	if (speech) {
		gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(repeat), FALSE);
	}
	gtk_widget_set_sensitive(repeat, !speech);
}

// Sends nothing unless all four controls exist. The combo's row index goes out unchanged as the
// kind, so the order of its rows matters; row 2 is speech.
extern "C" G_MODULE_EXPORT void on_play_audio_play_clicked(GtkButton*, gpointer) {
	GtkWidget* type   = widget("audio_type_combo");
	GtkWidget* track  = widget("audio_track_spin");
	GtkWidget* volume = widget("audio_volume_spin");
	GtkWidget* repeat = widget("audio_repeat_check");
	if (!type || !track || !volume || !repeat) {
		return;
	}
	ZorelStudio::get_instance()->play_audio(
	        gtk_combo_box_get_active(GTK_COMBO_BOX(type)),
	        gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(track)),
	        gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(volume)),
	        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(repeat)));
}

extern "C" G_MODULE_EXPORT void on_play_audio_stop_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->stop_audio();
}
