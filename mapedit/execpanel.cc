/*
 * Runs one child program at a time and shows its output in a text view without blocking the main
 * loop. exec starts the child and registers three GLib sources: one for each output pipe and one
 * for the child's exit. The pipe callbacks decode and insert text, and the exit callback records
 * the code. These events can come in any order, so each ending calls finish_if_done, which waits
 * for all three before it releases the child and reports the result.
 */
#include "mapedit/execpanel.h"

#include <glib-unix.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "mapedit/gobject_ptr.h"

namespace {
	// A UTF-8 sequence is at most this long; a shorter invalid tail may be
	// the start of a character the next read completes.
	constexpr std::size_t max_utf8_sequence = 4;

	int exit_code_of(int wait_status) {
		if (WIFEXITED(wait_status)) {
			return WEXITSTATUS(wait_status);
		}
		// Killed by a signal: never a success.
		return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
	}
} // namespace

Exec_panel::Exec_panel(GtkTextView* v, GtkStatusbar* s, Exec_done_callback d, void* u)
    : view(v), status(s), context_id(gtk_statusbar_get_context_id(s, "execstatus")), done(d),
      user_data(u) {
	// Gives set_status a message of the panel's own to replace, so its stack stays one deep.
	gtk_statusbar_push(status, context_id, "");
}

Exec_panel::~Exec_panel() {
	// The sources go first, as their callbacks hold a pointer to this panel.
	for (Pipe* p : {&out_pipe, &err_pipe}) {
		if (p->source) {
			g_source_remove(p->source);
			p->source = 0;
		}
		if (p->fd >= 0) {
			close(p->fd);
			p->fd = -1;
		}
	}
	if (child_source) {
		g_source_remove(child_source);
	}
	if (child_pid > 0) {
		// With the child watch removed, this is where the child gets reaped; the wait lasts until
		// it ends. After exited is set GLib has already reaped it, and the pid must not be
		// signalled or waited for.
		if (!exited) {
			kill(child_pid, SIGTERM);
			int wait_status = 0;
			while (waitpid(child_pid, &wait_status, 0) < 0 && errno == EINTR) {
			}
		}
		g_spawn_close_pid(child_pid);
	}
}

bool Exec_panel::exec(const char* program, const char* const argv[]) {
	// Still set after the child's exit while a pipe is open, so a new run cannot mix with the old
	// one's output.
	if (child_pid > 0) {
		return false;
	}
	gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), "", 0);
	(void)program; // argv[0] names it; the search path finds it.
	Gerror_slot error;
	GPid        pid = 0;
	int         out = -1;
	int         err = -1;
	// argv has to end with a null pointer. DO_NOT_REAP_CHILD is needed for the child watch below
	// to receive the exit status.
	if (!g_spawn_async_with_pipes(
	            nullptr, const_cast<gchar**>(argv), nullptr,
	            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
	            nullptr, &pid, nullptr, &out, &err, error.out())) {
		return false;
	}
	child_pid = pid;
	exited    = false;
	exit_code = 0;
	set_status("Running...");
	out_pipe.fd      = out;
	err_pipe.fd      = err;
	const auto watch = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);
	out_pipe.source  = g_unix_fd_add(out, watch, on_pipe_ready, this);
	err_pipe.source  = g_unix_fd_add(err, watch, on_pipe_ready, this);
	child_source     = g_child_watch_add(pid, on_child_exited, this);
	return true;
}

gboolean Exec_panel::on_pipe_ready(gint fd, GIOCondition, gpointer user) {
	auto* self = static_cast<Exec_panel*>(user);
	Pipe& pipe = fd == self->out_pipe.fd ? self->out_pipe : self->err_pipe;
	self->read_pipe(pipe);
	// Tested before finish_if_done, since the done callback may call exec and give this pipe a new
	// descriptor.
	if (pipe.fd >= 0) {
		return G_SOURCE_CONTINUE;
	}
	self->finish_if_done();
	return G_SOURCE_REMOVE;
}

void Exec_panel::read_pipe(Pipe& pipe) {
	char          buffer[4096];
	const ssize_t n = read(pipe.fd, buffer, sizeof buffer);
	// Nothing was lost; the source stays and calls again when the pipe is ready.
	if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
		return;
	}
	if (n > 0) {
		pipe.partial.append(buffer, static_cast<std::size_t>(n));
		insert_output(pipe, false);
		return;
	}
	// End of the stream (or an error, which ends it as well).
	insert_output(pipe, true);
	pipe.source = 0; // Removed by returning G_SOURCE_REMOVE.
	close(pipe.fd);
	pipe.fd = -1;
}

void Exec_panel::insert_output(Pipe& pipe, bool at_end) {
	if (pipe.partial.empty()) {
		return;
	}
	// end stops at the first invalid byte. If a read ends with "a" and 0xC3, the first half of a
	// two-byte character, valid is 1 and keep is 1: "a" is inserted and 0xC3 stays in partial for
	// the next read.
	const gchar* end = nullptr;
	g_utf8_validate(pipe.partial.data(), static_cast<gssize>(pipe.partial.size()), &end);
	std::size_t valid = static_cast<std::size_t>(end - pipe.partial.data());
	std::size_t keep  = 0;
	if (!at_end && pipe.partial.size() - valid < max_utf8_sequence &&
	    g_utf8_get_char_validated(end, static_cast<gssize>(pipe.partial.size() - valid)) ==
	            static_cast<gunichar>(-2)) {
		// An incomplete last character: wait for its other bytes.
		keep = pipe.partial.size() - valid;
	}
	const std::size_t use = pipe.partial.size() - keep;
	// Bytes that are not UTF-8 become replacement characters, because a GtkTextBuffer accepts only
	// valid UTF-8.
	const Gchar_ptr   text(g_utf8_make_valid(pipe.partial.data(), static_cast<gssize>(use)));
	read_from_child(text.get(), static_cast<int>(std::char_traits<char>::length(text.get())), 0);
	pipe.partial.erase(0, use);
}

void Exec_panel::on_child_exited(GPid, gint wait_status, gpointer user) {
	auto* self         = static_cast<Exec_panel*>(user);
	// GLib drops a child watch after its callback, so the destructor must not remove it again.
	self->child_source = 0;
	self->exited       = true;
	self->exit_code    = exit_code_of(wait_status);
	self->finish_if_done();
}

void Exec_panel::finish_if_done() {
	if (!exited || out_pipe.fd >= 0 || err_pipe.fd >= 0 || child_pid <= 0) {
		return;
	}
	g_spawn_close_pid(child_pid);
	// Cleared before the report so that the done callback can start another program.
	child_pid = 0;
	read_from_child(nullptr, 0, exit_code);
}

void Exec_panel::read_from_child(const char* data, int len, int code) {
	if (len > 0) {
		gtk_text_buffer_insert_at_cursor(gtk_text_view_get_buffer(view), data, len);
		return;
	}
	set_status(code == 0 ? "Done:  Success" : "Done:  Errors occurred");
	// The last step, with no member touched afterwards, so the callback can change the panel's
	// state freely.
	if (done) {
		done(code, this, user_data);
	}
}

void Exec_panel::add_message(const char* text) {
	gtk_text_buffer_insert_at_cursor(gtk_text_view_get_buffer(view), text, -1);
}

void Exec_panel::set_status(const char* text) {
	gtk_statusbar_pop(status, context_id);
	gtk_statusbar_push(status, context_id, text);
}

void Exec_panel::kill_child() {
	// Only asks the child to stop; the result still arrives through the callbacks. The exited test
	// keeps the signal from a pid the system may have reused.
	if (child_pid > 0 && !exited) {
		kill(child_pid, SIGTERM);
	}
}
