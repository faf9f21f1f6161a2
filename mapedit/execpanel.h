// A text view and a status bar that run one external program at a time
// and show everything it writes on its standard output and error streams,
// then how it ended. The compile window's panel.
#ifndef ZOREL_MAPEDIT_EXECPANEL_H
#define ZOREL_MAPEDIT_EXECPANEL_H

#include <gtk/gtk.h>

#include <string>

class Exec_panel;

// Called once a run has ended: (exit code, the panel, the user data).
using Exec_done_callback = void (*)(int exit_code, Exec_panel* panel, void* user_data);

class Exec_panel {
public:
	Exec_panel(GtkTextView* view, GtkStatusbar* status, Exec_done_callback done, void* user_data);
	// Stops a running program and reaps it; the widgets are not touched.
	~Exec_panel();
	Exec_panel(const Exec_panel&)            = delete;
	Exec_panel& operator=(const Exec_panel&) = delete;

	// Clears the view and starts program (searched on PATH) with the
	// null-terminated argv (argv[0] its name). False when it cannot start,
	// or while another program still runs (whose output is then left alone).
	bool exec(const char* program, const char* const argv[]);
	// A piece of output (len > 0), or the end of the run (len <= 0): the
	// status then says how it went and the done callback is called.
	void read_from_child(const char* data, int len, int exit_code);
	void add_message(const char* text);
	void set_status(const char* text);
	// Sends SIGTERM to a running program; its end is reported as usual.
	void kill_child();
	bool is_running() const { return child_pid > 0; }

private:
	// One of the two pipes: its descriptor, main-loop source and the bytes
	// of a character cut between two reads.
	struct Pipe {
		int         fd     = -1;
		guint       source = 0;
		std::string partial;
	};
	static gboolean on_pipe_ready(gint fd, GIOCondition condition, gpointer user);
	static void     on_child_exited(GPid pid, gint wait_status, gpointer user);
	void            read_pipe(Pipe& pipe);
	void            close_pipe(Pipe& pipe);
	void            insert_output(Pipe& pipe, bool at_end);
	void            finish_if_done();

	GtkTextView*       view;
	GtkStatusbar*      status;
	guint              context_id;
	Exec_done_callback done;
	void*              user_data;
	GPid               child_pid    = 0;
	guint              child_source = 0;
	bool               exited       = false;
	int                exit_code    = 0;
	Pipe               out_pipe;
	Pipe               err_pipe;
};

#endif
