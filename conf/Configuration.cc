/*
 * Ties a tree of XML nodes to the file it came from. Reading settles the path, resets the tree and
 * the two flags, then hands the text to the root node's parser; queries and changes go to that
 * same tree by key. Changes stay in memory until write_back, which the setters call only on
 * request. The flags is_file and unreadable, set while reading, decide whether write_back may
 * touch the disk, so a failed read still governs later writes.
 */
#include "conf/Configuration.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "files/exceptions.h"
#include "files/utils.h"

Configuration* config = nullptr;

namespace {

	bool starts_with(const std::string& s, const char* prefix) {
		return s.compare(0, std::strlen(prefix), prefix) == 0;
	}

	// Names that say where they are: relative to the working directory on
	// purpose, absolute, or with a drive letter.
	bool is_explicit_path(const std::string& e) {
		if (starts_with(e, "./") || starts_with(e, "../") || starts_with(e, ".\\") ||
		    starts_with(e, "..\\") || starts_with(e, "/") || starts_with(e, "\\")) {
			return true;
		}
		// A drive letter counts only with a separator behind it: "C:/a" is explicit, while "C:a"
		// is looked up in <CONFIG>.
		return e.size() >= 3 && std::isalpha(static_cast<unsigned char>(e[0])) && e[1] == ':' &&
		       (e[2] == '/' || e[2] == '\\');
	}

	// Whether something is at path; an answer we cannot get counts as yes, so
	// that a file we failed to read is never taken for a missing one.
	bool something_at(const std::string& path) {
		std::error_code ec;
		const auto      status = std::filesystem::status(get_system_path(path), ec);
		// Only the two errors that prove absence give false. A refused permission, for example,
		// gives true, and write_back then leaves the file alone.
		if (ec) {
			return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
		}
		return status.type() != std::filesystem::file_type::not_found;
	}

	// The old place of a configuration is the working directory; it moves to
	// <CONFIG> once, and stays where it was.
	void move_old_config(const std::string& name, const std::string& f) {
		if (!file_exists(name) || get_system_path("<HOME>") == ".") {
			return;
		}
		// An existing target wins and is left as it is, which is what limits the copy to one time.
		if (file_exists(f)) {
			std::cerr << "Warning: configuration file '" << name
			          << "' is being ignored in favor of file '" << f << "'." << std::endl;
			return;
		}
		std::cerr << "Warning: configuration file '" << name << "' is being copied to file '" << f
		          << "' and will no longer be used." << std::endl;
		const std::size_t sep = f.find_last_of("/\\");
		if (sep != std::string::npos) {
			make_directory(f.substr(0, sep).c_str(), 0755, false);
		}
		try {
			copy_file(name.c_str(), f.c_str());
		} catch (const zorel_exception&) {
			std::cerr << "File copy FAILED. Old settings will be lost" << std::endl;
		}
	}

	// Reads leading digits and ignores the rest: "12px" gives 12 and "px" gives 0. Where long is
	// wider than int, the clamps matter: "3000000000" becomes INT_MAX instead of wrapping.
	int to_int(const std::string& text) {
		// atoi's reading, without its undefined behaviour on overflow.
		const long v = std::strtol(text.c_str(), nullptr, 10);
		if (v > INT_MAX) {
			return INT_MAX;
		}
		if (v < INT_MIN) {
			return INT_MIN;
		}
		return static_cast<int>(v);
	}

} // namespace

Configuration::Configuration(const std::string& file_name_, const std::string& root_name_)
    : root(std::make_unique<XML_node>(root_name_)), root_name(root_name_) {
	if (!file_name_.empty()) {
		// The result is dropped: after a failed read the object is still usable, with an empty
		// root and the path remembered.
		read_config_file(file_name_, "");
	}
}

Configuration::~Configuration() = default;

bool Configuration::read_config_file(const std::string& name, const std::string& root_) {
	std::string f = name;
	// The test looks at the expanded path, so a name whose placeholder expands to an absolute path
	// is used as given and gets no second prefix.
	if (!is_explicit_path(get_system_path(name))) {
		f = "<CONFIG>/" + name;
		move_old_config(name, f);
	}
	return read_abs_config_file(f, root_);
}

bool Configuration::read_abs_config_file(const std::string& path, const std::string& root_) {
	// Path, empty tree and flags are set before the file is opened, so every early return below
	// leaves no settings from an earlier file behind.
	file_name = path;
	clear(root_);
	is_file    = true;
	unreadable = false;

	std::unique_ptr<std::istream> in;
	try {
		in = open_input_stream(path.c_str(), true);
	} catch (const file_open_exception&) {
		unreadable = something_at(path);
		return false;
	}
	// Line by line through the stream, which turns a failing read into its
	// bad state instead of an exception.
	std::string text;
	std::string line;
	while (in && std::getline(*in, line)) {
		text += line;
		text += '\n';
	}
	// Reaching the end of the file sets only the eof and fail bits. The bad bit means the read
	// broke off, and saving the partial text would lose the remainder.
	if (!in || in->bad()) {
		unreadable = true;
		return false;
	}
	// An empty or blank file leaves unreadable false, so a later write_back may fill it.
	if (text.empty()) {
		return false;
	}
	std::size_t pos = 0;
	if (starts_with(text, "\xEF\xBB\xBF")) {
		pos = 3;
	}
	pos = text.find_first_not_of(" \t\n\v\f\r", pos);
	if (pos == std::string::npos) {
		return false;
	}
	if (text[pos] != '<') {
		// Not ours to overwrite: whatever it is, it stays.
		unreadable = true;
		return false;
	}
	// The parser expects to start just after the '<'. For a byte order mark followed by
	// "<config>", pos goes from 3 to 4. The root takes its id from the text, while root_name keeps
	// its value.
	++pos;
	root->parse(text, pos);
	return true;
}

bool Configuration::read_config_string(const std::string& text) {
	std::size_t pos = 0;
	if (starts_with(text, "\xEF\xBB\xBF")) {
		pos = 3;
	}
	pos = text.find_first_not_of(" \t\n\v\f\r", pos);
	if (pos != std::string::npos && text[pos] == '<') {
		++pos;
		// The root is not cleared first: its id is replaced, but children from earlier reads stay
		// and the new ones are appended after them.
		root->parse(text, pos);
	}
	// From here on write_back returns false at once, even for a tree that was first read from a
	// file, until read_abs_config_file runs again.
	is_file = false;
	return true;
}

void Configuration::clear(const std::string& root_) {
	if (!root_.empty()) {
		root_name = root_;
	}
	root = std::make_unique<XML_node>(root_name);
}

const XML_node* Configuration::find(const std::string& key) const {
	// With "config/disk" the search skips the first part and looks for a child "disk". A key
	// without a slash is compared with the root's own id.
	return root->search(key);
}

void Configuration::value(const char* key, std::string& out, const char* def) const {
	// The conversion selects the overload below; passing key unchanged would make this function
	// call itself.
	value(std::string(key), out, def);
}

void Configuration::value(const std::string& key, std::string& out, const char* def) const {
	const XML_node* node = find(key);
	// A null def is read as the empty string, since constructing a std::string from null is
	// undefined.
	out                  = node ? node->content() : std::string(def ? def : "");
}

void Configuration::value(const std::string& key, std::string& out, const std::string& def) const {
	const XML_node* node = find(key);
	out                  = node ? node->content() : def;
}

void Configuration::value(const char* key, int& out, int def) const {
	value(std::string(key), out, def);
}

void Configuration::value(const std::string& key, int& out, int def) const {
	const XML_node* node = find(key);
	// The default covers a missing element only; one that exists with empty content gives 0.
	out                  = node ? to_int(node->content()) : def;
}

void Configuration::value(const char* key, bool& out, bool def) const {
	value(std::string(key), out, def);
}

void Configuration::value(const std::string& key, bool& out, bool def) const {
	const XML_node* node = find(key);
	// An existing element overrides def even when its text is not a yes: "true" and "1" both give
	// false.
	out                  = node ? to_upper(node->content()) == "YES" : def;
}

bool Configuration::key_exists(const std::string& key) const {
	return find(key) != nullptr;
}

std::vector<std::string> Configuration::listkeys(const std::string& key, bool long_form) const {
	std::vector<std::string> out;
	if (const XML_node* node = find(key)) {
		node->listkeys(key, out, long_form);
	}
	return out;
}

std::vector<std::string> Configuration::listkeys(const char* key, bool long_form) const {
	return listkeys(std::string(key), long_form);
}

void Configuration::subkeys(Key_value_list& out, const std::string& base_key) const {
	// Here the first part of base_key does matter: it is compared with the root's id, unlike in
	// find.
	root->collect_subkeys(out, base_key, "");
}

std::string Configuration::dump() const {
	return root->dump(0);
}

std::ostream& Configuration::dump(std::ostream& out, const std::string& indent_unit) const {
	root->dump(out, indent_unit, 0);
	return out;
}

void Configuration::set(const std::string& key, const std::string& value, bool write_out) {
	// The tree changes first and keeps the new value even if the write then fails; the result of
	// write_back is not passed on.
	root->assign(key, value);
	if (write_out) {
		write_back();
	}
}

void Configuration::set(const char* key, const char* value, bool write_out) {
	set(std::string(key), std::string(value ? value : ""), write_out);
}

void Configuration::set(const char* key, const std::string& value, bool write_out) {
	set(std::string(key), value, write_out);
}

void Configuration::set(const char* key, int value, bool write_out) {
	set(std::string(key), std::to_string(value), write_out);
}

void Configuration::set(const std::string& key, int value, bool write_out) {
	set(key, std::to_string(value), write_out);
}

void Configuration::remove(const std::string& key, bool write_out) {
	// Passing true keeps the children, so removing the content of a group does not drop the
	// settings below it.
	root->remove(key, true);
	if (write_out) {
		write_back();
	}
}

bool Configuration::write_back() {
	if (!is_file) {
		return false;
	}
	// Checked before the output stream is opened, so that a refused write never gets as far as the
	// file.
	if (unreadable) {
		std::cerr << "Configuration file '" << get_system_path(file_name)
		          << "' could not be read, so it is not overwritten." << std::endl;
		return false;
	}
	std::unique_ptr<std::ostream> out;
	try {
		out = open_output_stream(file_name.c_str(), true);
	} catch (const file_open_exception&) {
		std::perror("Failed to write configuration file");
		return false;
	}
	*out << root->dump(0) << '\n';
	// The temporary file replaces the old one only when all of it landed.
	if (!commit_output_stream(*out)) {
		std::perror("Failed to write configuration file");
		return false;
	}
	return true;
}
