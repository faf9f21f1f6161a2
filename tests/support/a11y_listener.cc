// An assistive-technology client for the test script: it registers with the
// accessibility registry for every object, window and focus event, as a
// screen reader does, so that each application's accessibility layer
// describes every change of its windows while the GUI tests run. It only
// listens and never asks the applications anything. It prints "listening"
// once registered and runs until it is ended by a signal; the registry
// forgets its events when it goes.
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace {
	// The accessibility bus, whose address the session bus's launcher
	// gives; null (with a message) when there is none.
	GDBusConnection* accessibility_bus() {
		GError*          error   = nullptr;
		GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
		GVariant*        reply   = session ? g_dbus_connection_call_sync(
                                          session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                          "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
		                                   : nullptr;
		GDBusConnection* bus = nullptr;
		if (reply) {
			const gchar* address = nullptr;
			g_variant_get(reply, "(&s)", &address);
			bus = g_dbus_connection_new_for_address_sync(
			        address,
			        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
			                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			        nullptr, nullptr, &error);
			g_variant_unref(reply);
		}
		if (!bus) {
			std::fprintf(stderr, "a11y_listener: %s\n",
			             error ? error->message : "no accessibility bus");
			g_clear_error(&error);
		}
		if (session) {
			g_object_unref(session);
		}
		return bus;
	}

	gboolean quit(void* loop) {
		g_main_loop_quit(static_cast<GMainLoop*>(loop));
		return G_SOURCE_REMOVE;
	}
} // namespace

int main() {
	GDBusConnection* bus = accessibility_bus();
	if (!bus) {
		return 1;
	}
	for (const char* kind : {"object:", "window:", "focus:"}) {
		GError*   error = nullptr;
		GVariant* reply = g_dbus_connection_call_sync(
		        bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
		        "org.a11y.atspi.Registry", "RegisterEvent",
		        g_variant_new("(s@ass)", kind, g_variant_new_strv(nullptr, 0), ""), nullptr,
		        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
		if (!reply) {
			std::fprintf(stderr, "a11y_listener: %s: %s\n", kind, error->message);
			return 1;
		}
		g_variant_unref(reply);
	}
	GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
	g_unix_signal_add(SIGTERM, quit, loop);
	g_unix_signal_add(SIGINT, quit, loop);
	std::printf("listening\n");
	std::fflush(stdout);
	g_main_loop_run(loop);
	g_main_loop_unref(loop);
	g_object_unref(bus);
	return 0;
}
