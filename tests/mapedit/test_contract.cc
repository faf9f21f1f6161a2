// The contract between the code and the builder file: every id the code
// looks up exists with its class, every handler the file binds is exported
// by the program, and no handler the code connects itself is bound.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <regex>
#include <set>
#include <string>

#include "mapedit/widget_ids.h"
#include "tests/support/testsupport.h"

namespace {

	const std::string glade_path = ZOREL_SOURCE_DIR "/data/zorel_studio.glade";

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

} // namespace

TEST(BuilderContract, EveryIdTheCodeUsesHasItsClass) {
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
		const GType      type   = g_type_from_name(w.type_name);
		ASSERT_NE(type, G_TYPE_INVALID) << w.type_name;
		ASSERT_NE(object, nullptr) << "missing id " << w.id;
		EXPECT_TRUE(g_type_is_a(G_OBJECT_TYPE(object), type))
		        << w.id << " is a " << G_OBJECT_TYPE_NAME(object) << ", not a " << w.type_name;
	}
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
	EXPECT_GE(bound.size(), 10u);
	for (const std::string& name : bound) {
		EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name << " is not exported";
	}
	for (std::size_t i = 0; i < code_connected_handler_count; ++i) {
		EXPECT_EQ(bound.count(code_connected_handlers[i]), 0u)
		        << code_connected_handlers[i] << " is connected in code and bound in the file";
	}
}
