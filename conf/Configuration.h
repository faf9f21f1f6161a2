// The settings store: an XML tree read from a text file, queried and
// changed by slash-separated key paths, and written back to the same file
// on request. The first component of a key stands for the root element and
// is never compared, so callers write the root's name there by convention.
//
// Values: strings are the element's content; integers decimal text read
// as atoi does; booleans true exactly for "yes" in any letter case. A key
// whose element exists with empty content is present (empty, 0, false).
#ifndef ZOREL_CONF_CONFIGURATION_H
#define ZOREL_CONF_CONFIGURATION_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "conf/XMLEntity.h"

class Configuration {
public:
	// An empty root named root_name; reads file_name (relative-name rule)
	// when it is not empty.
	explicit Configuration(const std::string& file_name = "",
	                       const std::string& root_name = "config");
	Configuration(const Configuration&)            = delete;
	Configuration& operator=(const Configuration&) = delete;
	~Configuration();

	// A name that is not explicitly relative or absolute is taken in
	// <CONFIG> (a file of that name in the working directory is copied
	// there once). Then read_abs_config_file.
	bool read_config_file(const std::string& name, const std::string& root = "");
	// Replaces the tree by the file's. False when the file is missing,
	// cannot be read, is empty or holds no element; the configuration
	// still belongs to path, and write_back creates it, unless the file
	// exists and could not be read (then write_back refuses, so the
	// user's file is never lost).
	bool read_abs_config_file(const std::string& path, const std::string& root = "");
	// Adds text's element to the current root; never written back. True.
	bool read_config_string(const std::string& text);
	// An empty root named root (when given) or root_name.
	void clear(const std::string& root = "");

	// out = the content at key, or def when there is no such element.
	void value(const char* key, std::string& out, const char* def = "") const;
	void value(const std::string& key, std::string& out, const char* def = "") const;
	void value(const std::string& key, std::string& out, const std::string& def) const;
	void value(const char* key, int& out, int def = 0) const;
	void value(const std::string& key, int& out, int def = 0) const;
	void value(const char* key, bool& out, bool def = false) const;
	void value(const std::string& key, bool& out, bool def = false) const;

	bool key_exists(const std::string& key) const;
	// Ids of the children at key (long_form: key + "/" + id), comments
	// included; empty when there is no such element.
	std::vector<std::string> listkeys(const std::string& key, bool long_form = true) const;
	std::vector<std::string> listkeys(const char* key, bool long_form = true) const;
	// Appends every descendant of the element whose full path (root id
	// included) is base_key, as (relative path, content).
	void subkeys(Key_value_list& out, const std::string& base_key) const;

	std::string   dump() const;
	std::ostream& dump(std::ostream& out, const std::string& indent_unit) const;

	// Set the content at key, creating missing elements; write_back at
	// once when write_out. An int is stored as decimal text.
	void set(const std::string& key, const std::string& value, bool write_out);
	void set(const char* key, const char* value, bool write_out);
	void set(const char* key, const std::string& value, bool write_out);
	void set(const char* key, int value, bool write_out);
	void set(const std::string& key, int value, bool write_out);
	// Clears the content at key (children stay) and prunes empty elements.
	void remove(const std::string& key, bool write_out);

	// Writes the tree to the file it was read from, through a temporary
	// file renamed over it. False, with a message on the error stream and
	// the old file untouched, when it could not; false without a message
	// for a configuration that has no file.
	bool write_back();

	const std::string& get_file_name() const { return file_name; }

private:
	const XML_node* find(const std::string& key) const;

	std::unique_ptr<XML_node> root;
	std::string               root_name;
	std::string               file_name;
	bool                      is_file = false;
	// The file exists but could not be read: never overwrite it.
	bool unreadable = false;
};

// The program's configuration: created by the application at start-up,
// before the game list is built, and alive for the whole run. Not owned
// by anyone who reads it here.
extern Configuration* config;

#endif
