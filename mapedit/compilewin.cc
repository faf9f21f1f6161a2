// The usecode compile window: the game's usecode source compiled into the
// patch folder by vexc, its output in an Exec_panel, and the running
// engine told to reload the result.
#include <string>

#include "files/utils.h"
#include "mapedit/execpanel.h"
#include "mapedit/handlers.h"
#include "mapedit/link.h"
#include "mapedit/studio.h"

namespace {

	// Called by the panel with the compiler's exit code. The engine is told to reload only after a
	// 0, so a failed compilation leaves it running the usecode it has.
	void compile_done(int exit_code, Exec_panel* panel, void*) {
		if (exit_code == 0) {
			ZorelStudio::get_instance()->send_to_server(Server_message_type::reload_usecode);
			panel->add_message("Reloaded usecode\n");
		} else {
			panel->add_message("Compilation failed\n");
		}
	}

} // namespace

// quiet silences just the message about missing source; a compiler that can't be started is
// reported either way.
void ZorelStudio::compile_usecode(bool quiet) {
	const std::string source_dir = get_system_path("<SOURCE>");
	const std::string source     = source_dir + "/usecode.uc";
	const std::string include    = "-I" + source_dir;
	const std::string output     = get_system_path("<PATCH>/usecode");
	if (!file_exists(source)) {
		if (!quiet) {
			alert("Source '%s' doesn't exist", source.c_str());
		}
		return;
	}
	// Must come before exec(), since the first opening creates compile_panel.
	open_compile_window();
	// The list starts with the program's own name and ends with a null pointer. Its pointers lead
	// into the strings above, which live until this function returns.
	const char* const argv[] = {"vexc",          "-o",   output.c_str(), source.c_str(),
	                            include.c_str(), nullptr};
	if (!compile_panel->exec("vexc", argv)) {
		alert("Error executing usecode compiler ('vexc')");
	}
}

void ZorelStudio::open_compile_window() {
	// The window and panel are made once, at the first opening, and reused by later compilations.
	if (!compile_win) {
		compile_win   = get_widget("compile_win");
		compile_panel = std::make_unique<Exec_panel>(GTK_TEXT_VIEW(get_widget("compile_msgs")),
		                                             GTK_STATUSBAR(get_widget("compile_status")),
		                                             compile_done, nullptr);
	}
	gtk_widget_show(compile_win);
}

void ZorelStudio::close_compile_window() {
	if (compile_panel) {
		// Closing the window also stops a compilation still in progress.
		compile_panel->kill_child();
	}
	if (compile_win) {
		gtk_widget_hide(compile_win);
	}
}

extern "C" G_MODULE_EXPORT void on_compile_btn_clicked(GtkButton*, gpointer) {
	ZorelStudio::get_instance()->compile_usecode(false);
}

extern "C" G_MODULE_EXPORT void on_halt_compile_btn_clicked(GtkButton*, gpointer) {
	// There is no panel until the window has first been opened.
	if (Exec_panel* panel = ZorelStudio::get_instance()->get_compile_panel()) {
		panel->kill_child();
	}
}

extern "C" G_MODULE_EXPORT void on_compile_usecode_menu_activate(GtkMenuItem*, gpointer) {
	ZorelStudio::get_instance()->compile_usecode(false);
}
