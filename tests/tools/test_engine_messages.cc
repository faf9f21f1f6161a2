// The engine's message objects as the archive builders write them: they
// follow a full text.flx without a conflict, and a game with a
// textmsg.txt loads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/U7fileman.h"
#include "files/utils.h"
#include "shapes/items.h"
#include "tests/support/testsupport.h"
#include "tools/engine_messages.h"

namespace {
	// Gives each test a folder with a static and a data part and a zorel.flx holding just the
	// engine messages. A test adds its own game text and then calls setup_text itself.
	class Engine_messages : public ::testing::Test {
	protected:
		// The archive is written and the paths are set before the reset, so lookups after it find
		// this test's files.
		void SetUp() override {
			make_directory(dir.file("static").c_str());
			make_directory(dir.file("data").c_str());
			add_system_path("<STATIC>", dir.file("static"));
			add_system_path("<DATA>", dir.file("data"));
			std::vector<std::string> objects;
			put_engine_messages(objects);
			write_whole_file(dir.file("data/zorel.flx"), make_flex(objects));
			U7file_manager::get_ptr()->reset();
		}
		// gtest runs this even after a fatal failure in the test body, so paths and texts don't
		// leak into the next test.
		void TearDown() override {
			clear_system_path("<STATIC>");
			clear_system_path("<DATA>");
			U7file_manager::get_ptr()->reset();
			reset_texts();
		}
		Temp_dir dir;
	};
} // namespace

TEST_F(Engine_messages, follow_text_flx_without_a_conflict) {
	write_whole_file(dir.file("static/text.flx"), make_flex(std::vector<std::string>(1536, "x")));
	// Has to exist before setup_text, or a conflict message would go uncaught.
	Cerr_capture err;
	setup_text(false, false, false, 0, 0);
	EXPECT_EQ(err.text.str(), "");
	// The two sides of the border: 255 still comes from text.flx, 256 is the first engine message.
	EXPECT_STREQ(get_text_msg(255), "x");
	EXPECT_STREQ(get_text_msg(256), "Nothing happens.");
}

TEST_F(Engine_messages, load_with_textmsg_in_each_language) {
	write_whole_file(dir.file("static/textmsg.txt"),
	                 "%%section shapes\n0:Apple\n%%endsection shapes\n");
	// Indexed by the language number given to setup_text.
	const char* firsts[] = {"Nothing happens.", "Rien ne se passe.", "Nichts geschieht.",
	                        "No pasa nada."};
	for (int language = 0; language <= 3; language++) {
		setup_text(false, false, false, language, 0);
		EXPECT_STREQ(get_text_msg(256), firsts[language]) << language;
		EXPECT_STREQ(get_item_name(0), "Apple");
	}
	// The messages begin at object 20, so the number just below yields an empty string.
	EXPECT_EQ(engine_message_object(19), "");
}
