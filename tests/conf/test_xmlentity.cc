/*
 * Checks that XML_node writes its tree as text, reads text back into the same tree, and finds,
 * creates, lists and removes elements by slash-separated keys. Trees come from two sources:
 * read_xml parses a string, while config_disk_data and direct assign calls build them by key. The
 * writer tests dump built trees, the reader tests mainly parse literal text, and the round trip
 * joins both. Tests share no state, so they can run in any order.
 */
#include "conf/XMLEntity.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

	// The tree of text whose first byte is '<'.
	std::unique_ptr<XML_node> read_xml(const std::string& text) {
		auto        root = std::make_unique<XML_node>();
		// parse expects to stand just behind the opening '<', on the first byte of the tag, and
		// advances pos as it reads.
		std::size_t pos  = 1;
		root->parse(text, pos);
		return root;
	}

	std::unique_ptr<XML_node> config_disk_data() {
		auto root = std::make_unique<XML_node>("config");
		root->assign("config/disk/data_path", "data");
		return root;
	}

} // namespace

TEST(XmlWriter, NestedElementsOneLineEachTwoSpacesPerLevel) {
	EXPECT_EQ(config_disk_data()->dump(0), "<config>\n"
	                                       "  <disk>\n"
	                                       "    <data_path>data</data_path>\n"
	                                       "  </disk>\n"
	                                       "</config>");
}

TEST(XmlWriter, EmptyLeafGetsLineEndAndIndentBeforeEndTag) {
	XML_node leaf("a");
	// The argument counts blanks, not levels: 2 gives two blanks, where level 2 of the tree above
	// has four.
	EXPECT_EQ(leaf.dump(2), "  <a>\n  </a>");
}

TEST(XmlWriter, StreamFormPutsLeafContentBetweenBlanks) {
	std::ostringstream out;
	// This form takes the indent text and a level, and unlike the string form ends with a line
	// end. The blanks around the content do no harm on reading, because the parser trims them.
	config_disk_data()->dump(out, "\t", 0);
	EXPECT_EQ(out.str(),
	          "<config>\n\t<disk>\n\t\t<data_path> data </data_path>\n\t</disk>\n</config>\n");
}

TEST(XmlReader, RoundTripsWhatTheWriterWrites) {
	auto root = config_disk_data();
	root->assign("config/disk/game/blackgate/path", "/games/bg");
	root->assign("config/zstudio/shape_scale", "2");
	const std::string text = root->dump(0);
	EXPECT_EQ(read_xml(text)->dump(0), text);
}

TEST(XmlReader, EntitiesAreEncodedAndDecoded) {
	XML_node node("t");
	node.set_content("<&\"'>");
	const std::string text = node.dump(0);
	EXPECT_EQ(text, "<t>&lt;&amp;&quot;&apos;&gt;</t>");
	EXPECT_EQ(read_xml(text)->content(), "<&\"'>");

	// Unknown and numeric references stay as written; a reference inside a
	// start tag moves into the content.
	EXPECT_EQ(read_xml("<t>a&nbsp;b&#65;</t>")->content(), "a&nbsp;b&#65;");
	auto tagged = read_xml("<t x=&amp;>y</t>");
	EXPECT_EQ(tagged->id(), "t x=");
	EXPECT_EQ(tagged->content(), "&y");
}

TEST(XmlReader, ContentIsTrimmedOfBlanksButNotOfHighBytes) {
	EXPECT_EQ(read_xml("<t> \n\t x  y \r\n </t>")->content(), "x  y");
	// Bytes from 0x80 up are negative where char is signed, so a trim that compared plain chars
	// with ' ' would eat both ends of this UTF-8 text.
	EXPECT_EQ(read_xml("<t>\xC3\xA9x\xC3\xA9</t>")->content(), "\xC3\xA9x\xC3\xA9");
}

TEST(XmlReader, AttributesStayInTheIdAndTheEndTagUsesTheName) {
	auto root = read_xml("<config><game name=x>v</game></config>");
	ASSERT_EQ(root->children().size(), 1u);
	const XML_node& game = *root->children()[0];
	EXPECT_EQ(game.id(), "game name=x");
	EXPECT_EQ(game.closing_name(), "game");
	EXPECT_EQ(game.dump(0), "<game name=x>v</game>");
	// Keys are compared with the whole id, attributes included, so the bare name finds nothing.
	EXPECT_NE(root->search("config/game name=x"), nullptr);
	EXPECT_EQ(root->search("config/game"), nullptr);
}

TEST(XmlReader, EmptyElementTagsAndCommentsHaveNoEndTag) {
	auto root = read_xml("<config>\n<a/>\n<!-- note > here -->\n<b>1</b>\n</config>");
	ASSERT_EQ(root->children().size(), 3u);
	EXPECT_EQ(root->children()[0]->id(), "a/");
	EXPECT_TRUE(root->children()[0]->no_close());
	EXPECT_EQ(root->children()[1]->id(), "!-- note ");
	EXPECT_TRUE(root->children()[1]->no_close());
	EXPECT_EQ(root->children()[2]->content(), "1");
	// The comment ended at its first '>', the rest is the root's content.
	EXPECT_EQ(root->content(), "here --");

	auto clean = read_xml("<config>\n<a/>\n<!-- note -->\n<b>1</b>\n</config>");
	// A comment is followed by an extra line holding just the indent; the empty-element tag is
	// not.
	EXPECT_EQ(clean->dump(0), "<config>\n  <a/>\n  <!-- note -->\n  \n  <b>1</b>\n</config>");
}

TEST(XmlReader, ProcessingInstructionSwallowsTheRestUpToAnEndTag) {
	XML_node pi("?xml version=1.0?");
	EXPECT_EQ(pi.dump(0), "<?xml version=1.0?>");
	auto root = read_xml("<?xml?>\n<config><a>1</a>x</config>");
	EXPECT_EQ(root->id(), "?xml?");
	ASSERT_EQ(root->children().size(), 1u);
	EXPECT_EQ(root->children()[0]->id(), "config");
	EXPECT_EQ(root->children()[0]->children()[0]->content(), "1");
}

// Damaged text never loops or reads past its end.
TEST(XmlReader, DamagedTextEndsCleanly) {
	struct Case {
		const char* text;
		const char* content;
		std::size_t children;
	};
	const Case cases[] = {
	        {"<t>abc</t", "abc", 0}, // End tag without '>'.
	        {"<t>abc</", "abc", 0},
	        {"<t>a & b</t>", "a & b", 0}, // Bare '&' kept.
	        {"<t>a &amp b</t>", "a &amp b", 0},
	        {"<t>tail &", "tail &", 0},
	        {"<t>x<u>y", "x", 1}, // Nothing closed.
	        {"<t", "", 0},
	        {"<t><", "", 1},
	};
	for (const Case& c : cases) {
		const std::string text = c.text;
		std::size_t       pos  = 1;
		XML_node          node;
		node.parse(text, pos);
		// Equality shows that the parser consumed the text and stopped exactly at its end. In
		// "<t>x<u>y" the y belongs to u, so the root keeps "x" and one child; in "<t><" the last
		// '<' opens a child with no name.
		EXPECT_EQ(pos, text.size()) << c.text;
		EXPECT_EQ(node.content(), c.content) << c.text;
		EXPECT_EQ(node.children().size(), c.children) << c.text;
	}
}

TEST(XmlReader, NestingBeyondTheLimitIsReadAsContent) {
	// Must exceed max_depth, or the walk below would end at this number instead of at the limit.
	const int   levels = 5000;
	std::string text;
	for (int i = 0; i < levels; ++i) {
		text += "<e>";
	}
	text += "deep";
	auto            root  = read_xml(text);
	// The root counts as level 1. Tags beyond the limit stay as text in the deepest node, which is
	// why "deep" is searched for and not compared.
	int             depth = 1;
	const XML_node* node  = root.get();
	while (!node->children().empty()) {
		node = node->children()[0].get();
		++depth;
	}
	EXPECT_EQ(depth, XML_node::max_depth);
	EXPECT_NE(node->content().find("deep"), std::string::npos);
}

TEST(XmlReader, ManyAmpersandsWithoutTerminatorReadInLinearTime) {
	// About a million '&' and no ';'. Searching from each one to the end of the text would take
	// some 5.5e11 steps, so a quadratic reader would stall here; no time is measured.
	const std::string text = "<t>" + std::string(1 << 20, '&');
	auto              root = read_xml(text);
	EXPECT_EQ(root->content().size(), std::size_t(1) << 20);
}

TEST(XmlKeys, SearchSkipsTheFirstComponentAndTakesTheFirstNamesake) {
	auto root = read_xml("<config><disk><a>1</a></disk><disk><b>2</b></disk></config>");
	// With more components behind it the first one is not compared, so x passes for config; a key
	// of one component must match the root's id.
	EXPECT_EQ(root->search("x/disk"), root->children()[0].get());
	EXPECT_EQ(root->search("config"), root.get());
	EXPECT_EQ(root->search("other"), nullptr);
	EXPECT_EQ(root->search("config/disk/"), nullptr);
	EXPECT_NE(root->search("config/disk/a"), nullptr);
	// A miss below the first namesake does not try the second.
	EXPECT_EQ(root->search("config/disk/b"), nullptr);
	bool found = true;
	EXPECT_EQ(root->content_ref("config/disk/a", found), "1");
	EXPECT_TRUE(found);
	// A missing key also yields empty text, so found is what tells it from an element without
	// content.
	EXPECT_EQ(root->content_ref("config/none", found), "");
	EXPECT_FALSE(found);
}

TEST(XmlKeys, AssignCreatesMissingElementsInOrder) {
	XML_node root("config");
	root.assign("config/x", "0");
	root.assign("config/a/b", "v");
	ASSERT_EQ(root.children().size(), 2u);
	EXPECT_EQ(root.children()[1]->id(), "a");
	EXPECT_EQ(root.children()[1]->children()[0]->id(), "b");
	EXPECT_EQ(root.search("config/a/b")->content(), "v");
	root.assign("config/a/b", "w");
	EXPECT_EQ(root.children()[1]->children().size(), 1u);
	EXPECT_EQ(root.search("config/a/b")->content(), "w");
}

TEST(XmlKeys, RemovePrunesElementsLeftEmpty) {
	XML_node root("config");
	root.assign("config/a/b/c", "1");
	root.assign("config/keep", "k");
	root.remove("config/a/b/c", true);
	EXPECT_EQ(root.search("config/a"), nullptr);
	ASSERT_EQ(root.children().size(), 1u);

	root.assign("config/p", "text");
	// p now has both text and a child. Removing with true then clears the text but keeps p for the
	// sake of q, while false below drops p with its subtree.
	root.assign("config/p/q", "1");
	root.remove("config/p", true);
	ASSERT_NE(root.search("config/p"), nullptr);
	EXPECT_EQ(root.search("config/p")->content(), "");
	EXPECT_NE(root.search("config/p/q"), nullptr);

	root.remove("config/p", false);
	EXPECT_EQ(root.search("config/p"), nullptr);
}

TEST(XmlKeys, ListAndExportSubtrees) {
	auto      root = read_xml("<config><disk><game><bg><path>p</path></bg><!-- c --><si/></game>"
	                               "</disk></config>");
	XML_node* game = root->search("config/disk/game");
	ASSERT_NE(game, nullptr);
	std::vector<std::string> keys;
	game->listkeys("config/disk/game", keys, false);
	EXPECT_EQ(keys, (std::vector<std::string>{"bg", "!-- c --", "si/"}));
	keys.clear();
	game->listkeys("k", keys, true);
	EXPECT_EQ(keys[0], "k/bg");

	Key_value_list pairs;
	EXPECT_TRUE(root->collect_subkeys(pairs, "config/disk/game", ""));
	// Parents come before their children, an element without text gets an empty value, and the
	// comment that listkeys reports is left out.
	EXPECT_EQ(pairs, (Key_value_list{{"bg", ""}, {"bg/path", "p"}, {"si/", ""}}));
	pairs.clear();
	EXPECT_FALSE(root->collect_subkeys(pairs, "config/nothing", ""));
	EXPECT_TRUE(pairs.empty());
}

TEST(XmlText, EncodeAndTrim) {
	EXPECT_EQ(encode_entities("a\"b&c'd<e>f"), "a&quot;b&amp;c&apos;d&lt;e&gt;f");
	// Control characters XML 1.0 forbids become '?'; tab, line feed and
	// carriage return stay, as do DEL and the high bytes.
	std::string controls, expected;
	for (int b = 0; b < 0x20; ++b) {
		controls += static_cast<char>(b);
		expected += b == '\t' || b == '\n' || b == '\r' ? static_cast<char>(b) : '?';
	}
	EXPECT_EQ(encode_entities(controls + "\x7f\x80\xff"), expected + "\x7f\x80\xff");
	// The leading 0x01 is trimmed like a blank, but 0x1f survives because 0x80 behind it ends the
	// trimming from the right.
	std::string s("\x01 \x20x y\x1f\x7f\x80 ", 10);
	trim_blanks(s);
	EXPECT_EQ(s, "x y\x1f\x7f\x80");
	std::string blanks = " \t\n";
	trim_blanks(blanks);
	EXPECT_EQ(blanks, "");
}
