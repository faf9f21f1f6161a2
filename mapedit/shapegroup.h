// Shape groups: named, ordered lists of member numbers of one open data file
// (shapes, terrain chunks, combos, NPCs). Each open data file owns one
// Shape_group_file with the user's groups, kept in "<name>.grp" (a Flex
// archive, patch copy over static copy), and the built-in groups, computed
// on request from the shape class or shape information of the main shapes
// file and never stored. No toolkit here: the groups panel and the group
// windows show and edit these objects.
#ifndef ZOREL_MAPEDIT_SHAPEGROUP_H
#define ZOREL_MAPEDIT_SHAPEGROUP_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamemgr/zorel_game.h"

class ODataSource;
class Shape_group_file;
class Shape_info;
class Shapes_vga_file;

// What a groups file needs of the open game. The application object
// implements it; a groups file without one has empty built-in groups and
// reports on standard error.
class Shape_group_env {
public:
	virtual ~Shape_group_env() = default;
	// The Shapes_vga_file of the open game's shapes.vga; null when none is
	// open. Not owned.
	virtual Shapes_vga_file* main_shapes_file() = 0;
	// The game type its shape information is read with.
	virtual Zorel_Game game_type() = 0;
	// read_info converted older data: the shape information and the shape
	// data must both be marked modified.
	virtual void shape_info_converted() = 0;
	// Shows a message with the one-button alert.
	virtual void alert(const std::string& message) = 0;
	// Shows a failure with the one-button alert: message, and under it the
	// exception's own message.
	virtual void alert_failure(const std::string& message, const std::exception& failure) = 0;
};

// One group. A user group (type -1) is edited by the user; a built-in group
// (type 0..15 a shape class, 20..41 a shape-information test; 16..19, 30
// and any other type select nothing) is computed once when it is made.
class Shape_group {
public:
	static constexpr int user_group = -1;

	// A user group starts empty; any other type computes its members now
	// from the owner's main shapes file, reading its shape information
	// first (exceptions of read_info pass through). owner is not owned.
	Shape_group(std::string name, Shape_group_file* owner, int type = user_group);
	Shape_group(const Shape_group&)            = delete;
	Shape_group& operator=(const Shape_group&) = delete;

	// Appends n unless it is a member already; only an append sets the
	// owner's modified flag.
	void add(int n);
	// Removes the member at position i (0 <= i < size()) and sets modified.
	void del(int i);
	// Exchanges the members at i and i + 1 (both in range) and sets modified.
	void swap(int i);
	// Renumbers the member at i (in range) and sets modified.
	void set_member(int i, int n);
	// Puts back an earlier list of members exactly, repeats and order kept;
	// sets the owner's modified flag only when the list differs.
	void restore_members(const std::vector<int>& list);
	// Writes the group as one groups-file object: name, NUL, u16 count,
	// count u16 members (each the low 16 bits of the member number).
	void write(ODataSource& out) const;

	int                     size() const { return static_cast<int>(members.size()); }
	int                     operator[](int i) const { return members[static_cast<std::size_t>(i)]; }
	const std::vector<int>& get_members() const { return members; }
	const std::string&      get_name() const { return name; }
	void                    set_name(std::string n) { name = std::move(n); }
	Shape_group_file*       get_file() const { return owner; }
	int                     get_type() const { return type; }

	// The test a shape's information passes to be in the built-in group of
	// type (false for the types that select nothing).
	static bool builtin_test(int type, const Shape_info& info);
	// One groups-file object: the name up to the first NUL and its members.
	// Nothing when the object breaks the layout (under 3 bytes, no NUL, or
	// a length other than name + 3 + 2 * count).
	struct Parsed {
		std::string      name;
		std::vector<int> members;
	};
	static std::optional<Parsed> parse(const std::uint8_t* data, std::size_t len);
	// Every object of the groups archive at path, in order, parsed. Opened
	// directly, not through the archive cache, since the editor rewrites
	// such files while the game is open; title, when given, receives the
	// archive's title. Throws the file layer's exceptions.
	static std::vector<std::optional<Parsed>> parse_archive(const std::string& path,
	                                                        std::string*       title = nullptr);

private:
	friend class Shape_group_file;
	void compute_builtin();
	void set_owner_modified();

	std::vector<int>  members;
	std::string       name;
	Shape_group_file* owner;
	int               type;
};

// The groups of one open data file. name is the file name without folder
// ("shapes.vga.grp"); the file is read from "<PATCH>/" + name when that
// exists, else from "<STATIC>/" + name, and always written to the patch.
class Shape_group_file {
public:
	static constexpr const char* flex_title = "ZorelStudio shape groups";

	// Reads the user groups; afterwards modified is false. A file that is
	// no Flex archive or cannot be read is reported (env's alert) and gives
	// no user groups; it is replaced only when groups are saved. An object
	// that breaks the layout is skipped with a line on standard error.
	// env may be null; it is not owned and must outlive this object.
	Shape_group_file(std::string name, Shape_group_env* env = nullptr);
	Shape_group_file(const Shape_group_file&)            = delete;
	Shape_group_file& operator=(const Shape_group_file&) = delete;
	~Shape_group_file();

	// Position of the first user group named exactly name; -1 when none.
	int find(const std::string& group_name) const;

	int                size() const { return static_cast<int>(groups.size()); }
	Shape_group*       get(int i) const { return groups[static_cast<std::size_t>(i)].get(); }
	const std::string& get_name() const { return name; }
	bool               is_modified() const { return modified; }
	void               set_modified(bool m = true) { modified = m; }
	Shape_group_env*   get_env() const { return env; }

	// Puts grp at index (appended when index is not 0..size()) and sets
	// modified.
	void insert(int index, std::unique_ptr<Shape_group> grp);
	// Puts grp at index (0 <= index < size()), sets modified and gives back
	// the group that was there.
	std::unique_ptr<Shape_group> replace(int index, std::unique_ptr<Shape_group> grp);
	// Takes the group at index (0 <= index < size()) out of the list and sets
	// modified. The group is deleted when delete_group is true (null is
	// returned), else given back to the caller.
	std::unique_ptr<Shape_group> remove(int index, bool delete_group = true);

	// The built-in group at a position of the built-in list: -20..21 give
	// the types 0..41, 22..34 the shape classes of builtin_class_table;
	// null for any other position. Made on first request under the name
	// given then, and kept: later requests return the same group.
	// Exceptions of read_info pass through and store nothing.
	Shape_group* get_builtin(int list_position, const std::string& group_name);
	// The built-in type a list position stands for; -1 when none.
	static int builtin_type(int list_position);

	// Writes the user groups to "<PATCH>/" + name through the replacing
	// writer. True when the file was written and committed, which clears
	// modified; on any failure the previous file stays, the alert
	// "Error writing '<PATCH>/<name>'" is shown and modified stays set.
	bool write();
	// The archive of the user groups, as write() stores it, titled as the
	// file read had it (flex_title for a file read from nowhere); false
	// when a write to out failed.
	[[nodiscard]] bool write(ODataSource& out) const;

private:
	friend class Shape_group;
	void read();
	void read(const std::string& path);
	void report(const std::string& message) const;
	void report(const std::string& message, const std::exception& failure) const;

	std::string                               name;
	std::string                               title = flex_title;
	Shape_group_env*                          env;
	std::vector<std::unique_ptr<Shape_group>> groups;   // user groups, in file order
	std::vector<std::unique_ptr<Shape_group>> builtins; // indexed by type
	bool                                      modified = false;
};

#endif
