// Prompts: the questions asked through the responder, the real dialog's
// buttons, default and close answers, and prompts asked while one waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conf/Configuration.h"
#include "tests/mapedit/guikit.h"

namespace {

	using Buttons = std::vector<std::string>;

	// While the real dialog runs: finds the shown prompt dialogs.
	std::vector<GtkWindow*> shown_prompts() {
		std::vector<GtkWindow*> found;
		GList*                  windows = gtk_window_list_toplevels();
		for (GList* it = windows; it; it = it->next) {
			GtkWidget* w = GTK_WIDGET(it->data);
			if (GTK_IS_DIALOG(w) && gtk_widget_get_visible(w) &&
			    g_strcmp0(gtk_widget_get_name(w), "prompt3_dialog") == 0) {
				found.push_back(GTK_WINDOW(w));
			}
		}
		g_list_free(windows);
		return found;
	}

	// The widget of that builder id inside one window.
	GtkWidget* find_by_id(GtkWidget* root, const char* id) {
		if (GTK_IS_BUILDABLE(root) &&
		    g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(root)), id) == 0) {
			return root;
		}
		GtkWidget* found = nullptr;
		if (GTK_IS_CONTAINER(root)) {
			GList* kids = gtk_container_get_children(GTK_CONTAINER(root));
			for (GList* it = kids; it && !found; it = it->next) {
				found = find_by_id(GTK_WIDGET(it->data), id);
			}
			g_list_free(kids);
		}
		return found;
	}

	GtkWidget* prompt_button(GtkWindow* dialog, const char* id) {
		return find_by_id(GTK_WIDGET(dialog), id);
	}

	// Runs step from the main loop once the prompt is up.
	struct Later {
		std::function<void()> step;
		static gboolean       run(gpointer data) {
			      auto* self = static_cast<Later*>(data);
			      self->step();
			      return G_SOURCE_REMOVE;
		}
		void after(int ms) { g_timeout_add(ms, run, this); }
	};

} // namespace

using Prompts = Studio_test;

TEST_F(Prompts, NoGamesAsksYesOrNoAndNoEndsTheProgram) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	write_config("", false);
	EXPECT_EXIT(
	        {
		        responder->answer_choice(1);
		        start();
	        },
	        ::testing::ExitedWithCode(1), "");
	// The question itself, asked in a process that answers Yes.
	responder->answer_choice(0);
	start();
	ASSERT_EQ(responder->asked().size(), 2u);
	EXPECT_EQ(responder->asked()[0].text, "Zorel Studio could not find any games to edit.\n\n"
	                                      "Do you wish to create a new game to edit?");
	EXPECT_EQ(responder->asked()[0].buttons, (Buttons{"Yes", "No"}));
	// Yes asks for the new game's folder.
	EXPECT_EQ(responder->asked()[1].kind, Question_kind::folder);
}

TEST_F(Prompts, AskDiscardUsesOneKeyPerWindow) {
	start();
	bool modified = false;
	EXPECT_TRUE(studio->ask_discard(modified, "NPC"));
	EXPECT_TRUE(responder->asked().empty());

	modified = true;
	responder->answer_choice(2); // No
	EXPECT_FALSE(studio->ask_discard(modified, "NPC"));
	EXPECT_TRUE(modified);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "NPC has unsaved changes. Discard them?");
	EXPECT_EQ(responder->asked()[0].buttons, (Buttons{"Yes, never ask again", "Yes", "No"}));

	responder->answer_choice(1); // Yes
	EXPECT_TRUE(studio->ask_discard(modified, "NPC"));
	EXPECT_FALSE(modified);
	EXPECT_EQ(config_text().find("npc_discard"), std::string::npos);

	modified = true;
	responder->answer_choice(0); // Yes, never ask again: stored at once
	EXPECT_TRUE(studio->ask_discard(modified, "NPC"));
	EXPECT_NE(config_text().find("<npc_discard>no</npc_discard>"), std::string::npos);
	modified = true;
	EXPECT_TRUE(studio->ask_discard(modified, "NPC"));
	EXPECT_FALSE(modified);
	EXPECT_EQ(responder->asked().size(), 3u);
	// Another window keeps asking.
	modified = true;
	responder->answer_choice(2);
	EXPECT_FALSE(studio->ask_discard(modified, "Shape"));
	EXPECT_EQ(responder->asked().size(), 4u);
}

TEST_F(Prompts, AlertAsksWithTheOneButtonOkay) {
	start();
	alert("%s: %d", "Files", 3);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "Files: 3");
	EXPECT_EQ(responder->asked()[0].buttons, (Buttons{"Okay"}));
	EXPECT_FALSE(copy_file_with_alert(home.file("missing").c_str(), home.file("copy").c_str()));
	EXPECT_EQ(responder->asked().size(), 2u);
}

TEST_F(Prompts, RealDialogShowsItsButtonsWithTheFirstAsDefault) {
	start();
	set_responder(nullptr);
	Later click{[&] {
		std::vector<GtkWindow*> up = shown_prompts();
		ASSERT_EQ(up.size(), 1u);
		GtkWidget* yes = prompt_button(up[0], "prompt3_yes");
		EXPECT_TRUE(gtk_widget_is_focus(yes));
		EXPECT_TRUE(gtk_widget_has_default(yes));
		EXPECT_FALSE(gtk_widget_get_visible(prompt_button(up[0], "prompt3_no")));
		EXPECT_FALSE(gtk_widget_get_visible(prompt_button(up[0], "prompt3_cancel")));
		EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(yes)), "Fine");
		save_screenshot(GTK_WIDGET(up[0]), "prompt3_dialog");
		gtk_button_clicked(GTK_BUTTON(yes));
	}};
	click.after(100);
	EXPECT_EQ(studio->prompt("One button only.", "Fine"), 0);
	EXPECT_TRUE(shown_prompts().empty());
}

TEST_F(Prompts, ClosingThePromptAnswersItsCancelOrNoOrOnlyButton) {
	start();
	set_responder(nullptr);
	struct Case {
		const char* no;
		const char* cancel;
		int         answer;
	};
	for (const Case c :
	     {Case{"No", "Cancel", 2}, Case{"No", nullptr, 1}, Case{nullptr, nullptr, 0}}) {
		Later close{[] {
			std::vector<GtkWindow*> up = shown_prompts();
			ASSERT_EQ(up.size(), 1u);
			gtk_window_close(up[0]);
		}};
		close.after(50);
		EXPECT_EQ(studio->prompt("Close me", "Yes", c.no, c.cancel), c.answer);
	}
}

TEST_F(Prompts, APromptAskedWhileAnotherWaitsGetsItsOwnDialog) {
	start();
	set_responder(nullptr);
	int   inner = -1;
	Later outer_click{[&] {
		// Both are up: answer the outer one (the builder's) with No.
		std::vector<GtkWindow*> up = shown_prompts();
		ASSERT_EQ(up.size(), 2u);
		GtkWindow* outer = GTK_WINDOW(studio->get_widget("prompt3_dialog"));
		gtk_button_clicked(GTK_BUTTON(prompt_button(outer, "prompt3_no")));
	}};
	Later inner_ask{[&] {
		Later* answer_inner = new Later{[&] {
			std::vector<GtkWindow*> up = shown_prompts();
			for (GtkWindow* w : up) {
				if (GTK_WIDGET(w) != studio->get_widget("prompt3_dialog")) {
					gtk_button_clicked(GTK_BUTTON(prompt_button(w, "prompt3_cancel")));
				}
			}
		}};
		outer_click.after(50);
		answer_inner->after(150);
		// Asked from a timer while the outer prompt waits, as the engine
		// link's message boxes are.
		inner = studio->prompt("Inner", "Yes", "No", "Cancel");
		delete answer_inner;
	}};
	inner_ask.after(50);
	// The outer answer arrives first but the outer wait ends only after the
	// inner prompt, which runs inside it, has returned.
	EXPECT_EQ(studio->prompt("Outer", "Yes", "No"), 1);
	EXPECT_EQ(inner, 2);
	EXPECT_TRUE(shown_prompts().empty());
}
