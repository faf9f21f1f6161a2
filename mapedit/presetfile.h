// Presets files: named sets of values kept in one binary file per game
// (and in exported single-preset files). A file is a header text with its
// zero byte, a version, a count and the records; each kind of preset says
// its header text and how a record's fields after the name are laid out.
// Shape presets are one kind; others are added beside it as one more
// format and one more instantiation.
#ifndef ZOREL_MAPEDIT_PRESETFILE_H
#define ZOREL_MAPEDIT_PRESETFILE_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IDataSource;
class ODataSource;

// Keys and values of a preset, the values as decimal text.
using Preset_data = std::map<std::string, std::string>;

template <class Format> class Basic_preset_file;

template <class Format> class Basic_preset {
public:
	Basic_preset(Basic_preset_file<Format>* owner, std::string name)
	    : owner(owner), name(std::move(name)) {}

	const std::string& get_name() const { return name; }
	// Renames; marks this preset and its file modified.
	void set_name(std::string new_name);

	// The value, or "" when the key is absent.
	std::string get(const std::string& key) const;
	bool        has(const std::string& key) const { return data.count(key) != 0; }
	// Each marks this preset and its file modified.
	void set(const std::string& key, const std::string& value);
	void clear();
	// Every key and value of from, added to or replacing this one's.
	void copy_data(const Basic_preset& from);

	const Preset_data&         get_data() const { return data; }
	bool                       is_modified() const { return modified; }
	void                       set_modified(bool m) { modified = m; }
	Basic_preset_file<Format>* get_owner() const { return owner; }

private:
	friend class Basic_preset_file<Format>;

	Basic_preset_file<Format>* owner;
	std::string                name;
	bool                       modified = false;
	Preset_data                data;
};

template <class Format> class Basic_preset_file {
public:
	using Preset = Basic_preset<Format>;

	explicit Basic_preset_file(std::string path) : path(std::move(path)) {}
	Basic_preset_file(const Basic_preset_file&)            = delete;
	Basic_preset_file& operator=(const Basic_preset_file&) = delete;

	// A new preset of that name (no data, not modified) at the end; marks
	// the file modified. Owned by the file.
	Preset* create(const std::string& name);
	// The first preset of that name; null or -1 when there is none.
	Preset* find(const std::string& name) const;
	int     index_of(const std::string& name) const;
	// Deletes the preset (one of this file's) and marks the file modified.
	void remove(Preset* preset);

	// Writes the file at path through a temporary file that replaces it.
	// True on success, which clears every modified flag; false, with the
	// flags and the previous file kept, when anything failed, and then
	// reason (when given) holds the file layer's message.
	bool write(std::string* reason = nullptr);
	void write(ODataSource& out) const;
	// Adds every preset of other, in order, as "<name> imported": the first
	// preset of that name, emptied, or a new one; each takes the other's
	// keys and values and is marked modified.
	void import_from(const Basic_preset_file& other);

	// Sets path and reads the file there in place of the current presets.
	// False when it cannot be read or is not a presets file of this kind
	// (then there are no presets; reason, when given, holds the file layer's
	// message or says what is wrong). A file cut short gives the records it
	// holds whole.
	bool read(const std::string& new_path, std::string* reason = nullptr);
	bool read(IDataSource& in);
	// A new object read from path; null when read fails.
	static std::unique_ptr<Basic_preset_file> read_new(const std::string& path);
	// The presets of the file at path, read when it exists; a missing or
	// unreadable file gives an empty list, which a save of changed presets
	// then replaces. Never null.
	static std::unique_ptr<Basic_preset_file> open(const std::string& path);

	const std::vector<std::unique_ptr<Preset>>& get_presets() const { return presets; }
	const std::string&                          get_path() const { return path; }
	bool                                        is_modified() const { return modified; }
	void                                        set_modified(bool m) { modified = m; }

	// The header is at most this long, its zero byte included.
	static constexpr std::size_t max_header = 99;
	static constexpr int         version    = 1;

private:
	std::string                          path;
	std::vector<std::unique_ptr<Preset>> presets;
	bool                                 modified = false;
};

// Shape presets ("shapes.vga.pre"): the key "shape_number" names the shape
// whose shape information serves as the template.
struct Shape_preset_format {
	static const char* header() { return "ZorelStudio shape presets"; }
	// Bytes of a record after its name.
	static constexpr std::size_t fields_size = 4;
	static void                  write_fields(ODataSource& out, const Preset_data& data);
	static void                  read_fields(IDataSource& in, Preset_data& data);
};

using Shape_preset      = Basic_preset<Shape_preset_format>;
using Shape_preset_file = Basic_preset_file<Shape_preset_format>;

// NPC presets ("npcs.pre"): "face", "shape", "prop_0" to "prop_9",
// "alignment", "attack_mode", "oflags", "xflags", "type_flags" and
// "sched_0" to "sched_7" (a schedule type per slot). The record stores
// alignment before attack mode. A name holding a zero byte is read up to it.
struct Npc_preset_format {
	static const char*           header() { return "ZorelStudio NPC presets"; }
	static constexpr std::size_t fields_size = 80;
	static void                  write_fields(ODataSource& out, const Preset_data& data);
	static void                  read_fields(IDataSource& in, Preset_data& data);
	static void                  read_name(std::string& name);
};

using Npc_preset      = Basic_preset<Npc_preset_format>;
using Npc_preset_file = Basic_preset_file<Npc_preset_format>;

#endif
