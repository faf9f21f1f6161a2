// The XML tree of the configuration: an element node, a forgiving reader,
// an indenting writer, and lookups by slash-separated key paths such as
// config/disk/game. Attributes stay part of the tag text, only five named
// entities are known, and end tags are not matched against start tags.
#ifndef ZOREL_CONF_XMLENTITY_H
#define ZOREL_CONF_XMLENTITY_H

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// (key path, content) pairs exported from a subtree.
using Key_value_list = std::vector<std::pair<std::string, std::string>>;

// One element. A node owns its children: destroying it destroys the subtree.
//
// In a key path the first component names the node the call is made on
// and is never compared; each further one must equal a child's whole id.
// Among children with equal ids the first one counts.
class XML_node {
public:
	// Deeper elements are read as content, so hostile text cannot
	// exhaust the stack.
	static constexpr int max_depth = 256;

	XML_node() = default;
	explicit XML_node(std::string id) : id_(std::move(id)) {}
	XML_node(const XML_node&)            = delete;
	XML_node& operator=(const XML_node&) = delete;
	~XML_node();

	// The text between '<' and '>': name, attributes, a final '/' for an
	// empty-element tag; for a comment "!--" ... "--".
	const std::string& id() const { return id_; }
	void               set_id(std::string id) { id_ = std::move(id); }
	const std::string& content() const { return content_; }
	void               set_content(std::string text) { content_ = std::move(text); }
	const std::vector<std::unique_ptr<XML_node>>& children() const { return children_; }
	// Appends child (taken over) and returns it.
	XML_node* add_child(std::unique_ptr<XML_node> child);
	// True for empty-element tags and comments: no end tag is written.
	bool no_close() const { return no_close_; }
	void set_no_close(bool value) { no_close_ = value; }

	// The element at key below this one; null when there is none. The node
	// stays owned by the tree.
	XML_node* search(const std::string& key);
	// The content at key (found = true), or one shared empty string.
	const std::string& content_ref(const std::string& key, bool& found);
	// Sets the content at key, creating every missing element on the way.
	void assign(const std::string& key, const std::string& value);
	// Clears the content at key (and its children unless keep_children),
	// then prunes every element on the path left empty, except this one.
	void remove(const std::string& key, bool keep_children);
	// Appends the ids of this node's children, or key + "/" + id with
	// long_form. Call it on the node that search(key) found.
	void listkeys(const std::string& key, std::vector<std::string>& out, bool long_form) const;

	// Reads the element whose '<' stands just before text[pos] into this
	// node; pos ends just after it (or at the end of the text). Never fails.
	void parse(const std::string& text, std::size_t& pos);

	// The subtree as text, indent spaces before this element's tag.
	std::string dump(unsigned indent) const;
	// The second text form: indent_unit repeated depth times per level.
	void dump(std::ostream& out, const std::string& indent_unit, int depth) const;

	// Appends the descendants of the element whose full path (this node's
	// id first) is base_key; true when it was found.
	bool collect_subkeys(Key_value_list& out, const std::string& base_key,
	                     const std::string& current_key) const;
	// Appends (prefix + id, content) and then every child's pairs.
	void collect_pairs(Key_value_list& out, const std::string& prefix) const;

	// The id up to its first space: the name of the end tag.
	std::string closing_name() const;

private:
	struct Parse_state;
	void parse(const std::string& text, std::size_t& pos, int depth, Parse_state& state);
	bool is_comment() const { return id_.compare(0, 3, "!--") == 0; }

	std::string                            id_;
	std::string                            content_;
	std::vector<std::unique_ptr<XML_node>> children_;
	bool                                   no_close_ = false;
};

// True for the control characters XML 1.0 forbids, even as character
// references: every byte below 0x20 but tab, line feed and carriage return.
// Any standard tool rejects a whole file for one.
bool xml_forbids(char c);
// s with '"', '&', '\'', '<' and '>' written as the five named entities,
// and every character that xml_forbids written as '?'.
std::string encode_entities(const std::string& s);
// Removes every leading and trailing byte 0x00 to 0x20 (0x80 and up stay).
void trim_blanks(std::string& s);

#endif
