/*
 * Reads, edits and prints a tree of elements that own their children. Parsing is recursive: each
 * '<' starts a child that consumes text through a shared position and returns it just past its own
 * end, so the parent carries on from there. Lookups and edits recurse as well, dropping one key
 * component per level until a key without a slash names the node reached. Printing escapes the
 * characters that parsing decodes, so ordinary content survives a round trip, apart from blanks at
 * its ends.
 */
#include "conf/XMLEntity.h"

#include <ostream>

namespace {

	// rest = key after its first '/', name = rest up to its next '/'. False
	// when key has no '/' (the key names the node itself).
	bool split_key(const std::string& key, std::string& rest, std::string& name) {
		const std::size_t slash = key.find('/');
		if (slash == std::string::npos) {
			return false;
		}
		// For "config/disk/game", rest is "disk/game" and name is "disk". The name stays at the
		// front of rest because the child's own call drops it in turn.
		rest = key.substr(slash + 1);
		name = rest.substr(0, rest.find('/'));
		return true;
	}

	// The five named entities; any other name is kept as written.
	std::string decode_entity(const std::string& name) {
		if (name == "lt") {
			return "<";
		}
		if (name == "gt") {
			return ">";
		}
		if (name == "amp") {
			return "&";
		}
		if (name == "apos") {
			return "'";
		}
		if (name == "quot") {
			return "\"";
		}
		return "&" + name + ";";
	}

} // namespace

// Where the name of an entity reference ends. The answer is cached so that
// a text full of '&' without terminators is still read in linear time: the
// read position only moves forward, and every '&' between the last start
// and the terminator found from it shares that terminator.
struct XML_node::Parse_state {
	std::size_t from = std::string::npos;
	std::size_t term = std::string::npos;

	std::size_t entity_end(const std::string& text, std::size_t start) {
		// A new scan is needed on first use, for a start before the cached range, or for one past
		// the terminator. If the last scan found none, no later start can find one either, so npos
		// is reused.
		if (from == std::string::npos || start < from ||
		    (term != std::string::npos && start > term)) {
			from = start;
			// Blanks end the scan too, so in "a & b;" the '&' stops at the space and is not taken
			// for an entity.
			term = text.find_first_of(" \t\r\n;", start);
		}
		return term;
	}
};

XML_node::~XML_node() = default;

XML_node* XML_node::add_child(std::unique_ptr<XML_node> child) {
	children_.push_back(std::move(child));
	return children_.back().get();
}

XML_node* XML_node::search(const std::string& key) {
	std::string rest;
	std::string name;
	if (!split_key(key, rest, name)) {
		return id_ == key ? this : nullptr;
	}
	for (auto& child : children_) {
		if (child->id_ == name) {
			// A miss further down does not try a later namesake.
			return child->search(rest);
		}
	}
	return nullptr;
}

const std::string& XML_node::content_ref(const std::string& key, bool& found) {
	// Static, so that the reference returned for a missing key stays valid after the call.
	static const std::string empty;
	XML_node*                node = search(key);
	found                         = node != nullptr;
	return node ? node->content_ : empty;
}

void XML_node::assign(const std::string& key, const std::string& value) {
	std::string rest;
	std::string name;
	if (!split_key(key, rest, name)) {
		if (id_ == key) {
			content_ = value;
		}
		return;
	}
	for (auto& child : children_) {
		if (child->id_ == name) {
			child->assign(rest, value);
			return;
		}
	}
	// The new node already bears the name that rest begins with. Assigning "config/a/b" on an
	// empty root creates a, then b under it, and the last call, with key "b", stores the value.
	add_child(std::make_unique<XML_node>(name))->assign(rest, value);
}

void XML_node::remove(const std::string& key, bool keep_children) {
	std::string rest;
	std::string name;
	if (!split_key(key, rest, name)) {
		if (id_ == key) {
			content_.clear();
			if (!keep_children) {
				children_.clear();
			}
		}
		return;
	}
	for (auto it = children_.begin(); it != children_.end(); ++it) {
		XML_node& child = **it;
		if (child.id_ == name) {
			child.remove(rest, keep_children);
			// Runs as the recursion unwinds, so a child emptied by pruning further down is pruned
			// here in turn.
			if (child.content_.empty() && child.children_.empty()) {
				// The erase destroys child and invalidates the iterator; the return must follow
				// before either is used again.
				children_.erase(it);
			}
			return;
		}
	}
}

void XML_node::listkeys(const std::string& key, std::vector<std::string>& out,
                        bool long_form) const {
	for (const auto& child : children_) {
		out.push_back(long_form ? key + "/" + child->id_ : child->id_);
	}
}

void XML_node::parse(const std::string& text, std::size_t& pos) {
	Parse_state state;
	parse(text, pos, 0, state);
}

void XML_node::parse(const std::string& text, std::size_t& pos, int depth, Parse_state& state) {
	// Only the id is reset; content and children already in the node are kept and added to.
	id_.clear();
	bool       in_tag = true;
	const auto size   = text.size();
	while (pos < size) {
		const char c = text[pos];
		if (c == '&') {
			const std::size_t end = state.entity_end(text, pos + 1);
			if (end != std::string::npos && text[end] == ';') {
				content_ += decode_entity(text.substr(pos + 1, end - pos - 1));
				pos = end + 1;
				continue;
			}
			// A bare '&' is plain text (below).
		} else if (c == '>') {
			// The slash was appended to the id one step earlier and stays there: "<a/>" gives the
			// id "a/", which both dump functions test for.
			if (pos > 0 && text[pos - 1] == '/') {
				++pos;
				no_close_ = true;
				return;
			}
			if (is_comment()) {
				++pos;
				no_close_ = true;
				return;
			}
			++pos;
			// Usually the line end after the start tag.
			if (pos < size && static_cast<unsigned char>(text[pos]) < 0x20) {
				++pos;
			}
			in_tag = false;
			continue;
		} else if (c == '<' && pos + 1 < size && text[pos + 1] == '/') {
			// An end tag, whatever its name; without its '>' it ends the text.
			const std::size_t close = text.find('>', pos + 2);
			pos                     = close == std::string::npos ? size : close + 1;
			break;
		} else if (c == '<' && depth + 1 < max_depth) {
			++pos;
			auto child = std::make_unique<XML_node>();
			child->parse(text, pos, depth + 1, state);
			children_.push_back(std::move(child));
			continue;
		}
		(in_tag ? id_ : content_) += c;
		++pos;
	}
	trim_blanks(content_);
}

std::string XML_node::dump(unsigned indent) const {
	std::string s(indent, ' ');
	s += '<';
	s += id_;
	s += '>';
	if (!id_.empty() && id_.back() == '/') {
		return s;
	}
	// Children come before the content, whatever their order was in the text that was read.
	for (const auto& child : children_) {
		s += '\n';
		s += child->dump(indent + 2);
	}
	if (!content_.empty()) {
		s += encode_entities(content_);
	}
	if (id_.empty() || id_[0] != '?') {
		// With content the end tag follows directly, as in "<zoom>2</zoom>"; without it the end
		// tag goes on its own line at this element's indent.
		if (content_.empty()) {
			s += '\n';
			s.append(indent, ' ');
		}
		if (!no_close_) {
			s += "</" + closing_name() + ">";
		}
	}
	return s;
}

void XML_node::dump(std::ostream& out, const std::string& indent_unit, int depth) const {
	const auto indent = [&]() {
		for (int i = 0; i < depth; ++i) {
			out << indent_unit;
		}
	};
	indent();
	out << '<' << id_ << '>';
	if (id_.empty() || id_.back() != '/') {
		// This form prints content only for elements without children, padded by one space on each
		// side.
		if (children_.empty()) {
			if (!content_.empty()) {
				out << ' ' << encode_entities(content_) << ' ';
			}
		} else {
			out << '\n';
			for (const auto& child : children_) {
				child->dump(out, indent_unit, depth + 1);
			}
		}
		if (!id_.empty() && id_[0] == '?') {
			return;
		}
		if (!no_close_) {
			if (!children_.empty()) {
				indent();
			}
			out << "</" << closing_name() << '>';
		}
	}
	out << '\n';
}

bool XML_node::collect_subkeys(Key_value_list& out, const std::string& base_key,
                               const std::string& current_key) const {
	// Paths only grow on the way down, so one already longer than base_key cannot match. Comments
	// are skipped.
	if (current_key.size() > base_key.size() || (!id_.empty() && id_[0] == '!')) {
		return false;
	}
	// For base_key "config/disk", the root forms "config" and passes "config/" down; the child
	// disk then completes the match. Its child game is exported as "game", without the leading
	// path.
	const std::string full = current_key + id_;
	if (full == base_key) {
		for (const auto& child : children_) {
			if (child->id_.empty() || child->id_[0] != '!') {
				child->collect_pairs(out, "");
			}
		}
		return true;
	}
	for (const auto& child : children_) {
		// The first match ends the whole walk, so a later element with the same path is not
		// exported.
		if (child->collect_subkeys(out, base_key, full + "/")) {
			return true;
		}
	}
	return false;
}

void XML_node::collect_pairs(Key_value_list& out, const std::string& prefix) const {
	const std::string key = prefix + id_;
	out.emplace_back(key, content_);
	for (const auto& child : children_) {
		child->collect_pairs(out, key + "/");
	}
}

std::string XML_node::closing_name() const {
	// The id "disk size" closes as "disk"; without a space, find gives npos and substr returns the
	// whole id.
	return id_.substr(0, id_.find(' '));
}

bool xml_forbids(char c) {
	// Where char is signed, bytes from 0x80 up are negative. Without the cast they would count as
	// below 0x20, and UTF-8 text would be written as question marks.
	const auto b = static_cast<unsigned char>(c);
	return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

std::string encode_entities(const std::string& s) {
	std::string out;
	out.reserve(s.size());
	for (const char c : s) {
		switch (c) {
		case '"':
			out += "&quot;";
			break;
		case '&':
			out += "&amp;";
			break;
		case '\'':
			out += "&apos;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		default:
			out += xml_forbids(c) ? '?' : c;
		}
	}
	return out;
}

void trim_blanks(std::string& s) {
	const auto  blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
	std::size_t end   = s.size();
	while (end > 0 && blank(s[end - 1])) {
		--end;
	}
	std::size_t start = 0;
	// The bound is end, not the size: for a string of blanks only, end is already 0 and the result
	// is empty.
	while (start < end && blank(s[start])) {
		++start;
	}
	s = s.substr(start, end - start);
}
