// The contract between the code and the builder file: every id the code
// looks up exists with its class, every handler the file binds is exported
// by the program, no handler the code connects itself is bound, and no
// handler is bound twice to one signal of one object (it would run twice).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "mapedit/widget_ids.h"
#include "tests/support/testsupport.h"

namespace {

	// The source folder is compiled in as a string literal, so the tests find the file from
	// whatever directory they are run.
	const std::string glade_path = ZOREL_SOURCE_DIR "/data/zorel_studio.glade";

	// Collects the handler names by pattern. [^>]* lets other attributes stand before handler but
	// keeps the match inside one tag. The set folds repeated names, so double bindings have to be
	// found by the parser-based scan further down.
	std::set<std::string> bound_handlers() {
		const std::string     text = read_whole_file(glade_path);
		const std::regex      handler("<signal [^>]*handler=\"([A-Za-z0-9_]+)\"");
		std::set<std::string> names;
		for (auto it = std::sregex_iterator(text.begin(), text.end(), handler);
		     it != std::sregex_iterator(); ++it) {
			names.insert((*it)[1]);
		}
		return names;
	}

	// Every binding of the file, with the object it belongs to (the
	// innermost enclosing object; one without an id by its place).
	struct Binding {
		std::string object, signal, handler;
		// Compares all three fields, so a std::set takes two bindings for the same one just when
		// object, signal and handler all agree.
		bool        operator<(const Binding& o) const {
			       return std::tie(object, signal, handler) <
			              std::tie(o.object, o.signal, o.handler);
		}
	};
	struct Binding_scan {
		// Serves as a stack of the objects open at the current point of the parse; the last one is
		// the innermost.
		std::vector<std::string> objects;
		std::vector<Binding>     bindings;
		// Counts up and is not lowered when an object closes, so each object without an id gets a
		// name of its own.
		int                      anonymous = 0;
	};

	// names ends with a null pointer and values runs parallel to it. A missing attribute gives "",
	// not null, so the result can go straight into a std::string. The text belongs to the parser,
	// so callers copy it during the callback.
	const char* attribute(const gchar** names, const gchar** values, const char* name) {
		for (int i = 0; names[i]; ++i) {
			if (std::string(names[i]) == name) {
				return values[i];
			}
		}
		return "";
	}

	// Walks the text with GLib's parser, which runs the callbacks before the parse call returns;
	// the local scan can therefore be handed over by address. The lambdas capture nothing, as they
	// have to convert to plain C function pointers, and reach the scan through the user pointer.
	std::vector<Binding> signal_bindings(const std::string& text) {
		GMarkupParser parser{};
		parser.start_element = [](GMarkupParseContext*, const gchar* element, const gchar** names,
		                          const gchar** values, gpointer user, GError**) {
			auto&             scan = *static_cast<Binding_scan*>(user);
			const std::string tag  = element;
			if (tag == "object") {
				std::string id = attribute(names, values, "id");
				// Two unnamed siblings become "#1" and "#2". Under one shared name, the same
				// handler on both would look like a repetition.
				scan.objects.push_back(id.empty() ? "#" + std::to_string(++scan.anonymous) : id);
			} else if (tag == "signal") {
				scan.bindings.push_back({scan.objects.empty() ? "" : scan.objects.back(),
				                         attribute(names, values, "name"),
				                         attribute(names, values, "handler")});
			}
		};
		parser.end_element = [](GMarkupParseContext*, const gchar* element, gpointer user,
		                        GError**) {
			auto& scan = *static_cast<Binding_scan*>(user);
			if (std::string(element) == "object" && !scan.objects.empty()) {
				// After a nested object closes, a later signal belongs to the outer object again.
				scan.objects.pop_back();
			}
		};
		Binding_scan         scan;
		GMarkupParseContext* context = g_markup_parse_context_new(&parser, {}, &scan, nullptr);
		GError*              error   = nullptr;
		// The second call reports text that ends with tags still open. It is skipped when the
		// first fails, so error is filled at most once.
		const bool           parsed =
		        g_markup_parse_context_parse(context, text.data(), text.size(), &error) &&
		        g_markup_parse_context_end_parse(context, &error);
		EXPECT_TRUE(parsed) << (error ? error->message : "");
		if (error) {
			g_error_free(error);
		}
		g_markup_parse_context_free(context);
		return scan.bindings;
	}

	// The bindings that stand more than once, each named once.
	std::vector<std::string> repeated_bindings(const std::string& text) {
		std::set<Binding>        seen, told;
		std::vector<std::string> repeated;
		for (const Binding& b : signal_bindings(text)) {
			// Three equal bindings run like this: the first enters seen, the second is refused
			// there, enters told and is listed, the third is refused by both. told is touched for
			// repeats alone, because of the short circuit.
			if (!seen.insert(b).second && told.insert(b).second) {
				repeated.push_back(b.object + " " + b.signal + " " + b.handler);
			}
		}
		return repeated;
	}

} // namespace

TEST(BuilderContract, EveryIdTheCodeUsesHasItsClass) {
	// Building the widgets needs a display. gtk_init_check returns false without one, where
	// gtk_init would end the program.
	if (!gtk_init_check(nullptr, nullptr)) {
		GTEST_SKIP() << "no display";
	}
	GtkBuilder* builder = gtk_builder_new();
	GError*     error   = nullptr;
	ASSERT_TRUE(gtk_builder_add_from_file(builder, glade_path.c_str(), &error))
	        << (error ? error->message : "");
	for (std::size_t i = 0; i < studio_widget_id_count; ++i) {
		const Widget_id& w      = studio_widget_ids[i];
		GObject*         object = gtk_builder_get_object(builder, w.id);
		// A type can be found by name once it is registered, and loading the file registers the
		// classes it uses. The lookup therefore comes after the load.
		const GType      type   = g_type_from_name(w.type_name);
		ASSERT_NE(type, G_TYPE_INVALID) << w.type_name;
		ASSERT_NE(object, nullptr) << "missing id " << w.id;
		// Accepts a subclass too, since code that casts to the listed class works with it just as
		// well.
		EXPECT_TRUE(g_type_is_a(G_OBJECT_TYPE(object), type))
		        << w.id << " is a " << G_OBJECT_TYPE_NAME(object) << ", not a " << w.type_name;
	}
	// GTK itself holds top-level windows, so releasing the builder would not free them. They are
	// destroyed while the builder still keeps its objects alive; the list is ours to free, the
	// objects in it are not.
	GSList* objects = gtk_builder_get_objects(builder);
	for (GSList* it = objects; it; it = it->next) {
		if (GTK_IS_WINDOW(it->data)) {
			gtk_widget_destroy(GTK_WIDGET(it->data));
		}
	}
	g_slist_free(objects);
	g_object_unref(builder);
}

TEST(BuilderContract, EveryBoundHandlerIsExportedAndNoneTwice) {
	const std::set<std::string> bound = bound_handlers();
	// A pattern that matched nothing would leave the loop below with no work and let the test
	// pass, so a minimum count is asked for first.
	EXPECT_GE(bound.size(), 10u);
	for (const std::string& name : bound) {
		// The builder finds handlers by symbol name at run time, so a static or unexported
		// function would link without complaint and then not be connected.
		EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name << " is not exported";
	}
	for (std::size_t i = 0; i < code_connected_handler_count; ++i) {
		EXPECT_EQ(bound.count(code_connected_handlers[i]), 0u)
		        << code_connected_handlers[i] << " is connected in code and bound in the file";
	}
	EXPECT_EQ(repeated_bindings(read_whole_file(glade_path)), std::vector<std::string>{});
}

TEST(BuilderContract, AHandlerBoundTwiceToOneSignalOfOneObjectIsFound) {
	// The same handler on another signal, or on the same signal of another
	// object (also one nested inside), is no repetition.
	const std::string text = R"(<interface>
  <object class="GtkMenuItem" id="a">
    <signal name="activate" handler="h"/>
    <signal name="select" handler="h"/>
    <child><object class="GtkMenu" id="b">
      <signal name="activate" handler="h"/>
      <child><object class="GtkMenuItem"><signal name="activate" handler="h"/></object></child>
      <child><object class="GtkMenuItem"><signal name="activate" handler="h"/></object></child>
    </object></child>
    <property name="label">x</property>
    <signal name="activate" handler="h"/>
    <signal name="activate" handler="h"/>
  </object>
</interface>)";
	EXPECT_EQ(repeated_bindings(text), std::vector<std::string>{"a activate h"});
}
