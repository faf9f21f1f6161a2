// The one place where the editor waits for the user: every modal prompt
// and every file, folder and colour chooser asks its question through the
// current responder. The program keeps the default responder, which runs
// the real dialog; a test installs one that records each question and
// answers it.
#ifndef ZOREL_MAPEDIT_RESPONDER_H
#define ZOREL_MAPEDIT_RESPONDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWindow GtkWindow;

enum class Question_kind { prompt, open_file, save_file, folder, colour, text };

struct Question {
	Question_kind kind = Question_kind::prompt;
	// The prompt's message, or the chooser's title.
	std::string text;
	// A failure's message box: the reason the failing operation gave (the
	// exception's own message), shown under the text.
	std::string detail;
	// Prompt: the labels of the shown buttons, first to last.
	std::vector<std::string> buttons;
	// File choosers: the filter's name and patterns (separated by ';'),
	// the starting folder.
	std::string   filter_name;
	std::string   filter_pattern;
	std::string   start_folder;
	std::uint32_t colour = 0; // 0xRRGGBB the colour chooser starts at
	GtkWindow*    parent = nullptr;
	// Text question: the entry's first text; save chooser: the file name
	// proposed.
	std::string initial_text;
	// File choosers: an "All files" filter after the named one.
	bool all_files = false;
};

struct Answer {
	// Prompt: the index of the button pressed. Choosers: 0 when accepted,
	// -1 when cancelled.
	int           choice = -1;
	std::string   path;       // the chosen file or folder
	std::uint32_t colour = 0; // the chosen colour, 0xRRGGBB
	std::string   text;       // text question: the entry's text when accepted
};

using Responder = std::function<Answer(const Question&)>;

// Asks the current responder.
Answer ask_user(const Question& question);
// Installs responder; an empty function puts the default back.
void set_responder(Responder responder);
// The default: runs the real dialog for the question.
Answer run_real_dialog(const Question& question);
// The colour, 0xRRGGBB, of a colour chooser's components (0 to 1), each
// rounded to the nearest 8-bit value.
std::uint32_t chooser_colour(double red, double green, double blue);

#endif
