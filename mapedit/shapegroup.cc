// Shape groups and the groups file: reading, writing and the built-in
// groups.
#include "mapedit/shapegroup.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iostream>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/shapevga.h"

namespace {

	// The shape classes of list positions 22..34 (classes 1, 10 and 15 have
	// no entry in the built-in list).
	constexpr int builtin_class_table[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
	constexpr int first_class_position  = 22;
	constexpr int first_list_position   = -20;
	// With the 13 entries of the table this comes to 22 + 13 - 1 = 34, so a class added to the
	// table widens the accepted range by itself.
	constexpr int last_list_position =
	        first_class_position + static_cast<int>(std::size(builtin_class_table)) - 1;

} // namespace

// --- Shape_group ------------------------------------------------------------

Shape_group::Shape_group(std::string nm, Shape_group_file* file, int tp)
    : name(std::move(nm)), owner(file), type(tp) {
	// Stands in the body, not the initialiser list, because compute_builtin reads owner and type,
	// which must both be set by then.
	if (type != user_group) {
		compute_builtin();
	}
}

// A group made without a file has nothing to mark, so its edits change the member list alone.
void Shape_group::set_owner_modified() {
	if (owner) {
		owner->modified = true;
	}
}

// A linear search keeps a number already present at its old position. The check covers additions
// through this method; set_member and the loading of a file store numbers without it.
void Shape_group::add(int n) {
	if (std::find(members.begin(), members.end(), n) != members.end()) {
		return;
	}
	members.push_back(n);
	set_owner_modified();
}

void Shape_group::del(int i) {
	assert(i >= 0 && i < size());
	// Later members move down one place, so positions a caller holds beyond i are off by one
	// afterwards.
	members.erase(members.begin() + i);
	set_owner_modified();
}

void Shape_group::set_member(int i, int n) {
	members[static_cast<std::size_t>(i)] = n;
	set_owner_modified();
}

void Shape_group::restore_members(const std::vector<int>& list) {
	// Order counts in this comparison: {1, 2} against {2, 1} is a change and marks the file.
	if (members == list) {
		return;
	}
	members = list;
	set_owner_modified();
}

void Shape_group::swap(int i) {
	assert(i >= 0 && i + 1 < size());
	// The std:: qualification is needed, since plain swap would find this one-argument method.
	std::swap(members[static_cast<std::size_t>(i)], members[static_cast<std::size_t>(i) + 1]);
	set_owner_modified();
}

void Shape_group::write(ODataSource& out) const {
	out.write(name.data(), name.size());
	out.write_u8(0);
	// The count goes ahead of the members because parse checks the object's whole length against
	// it before reading a member.
	out.write_u16_le(static_cast<std::uint32_t>(members.size()));
	for (const int m : members) {
		out.write_u16_le(static_cast<std::uint32_t>(m) & 0xffff);
	}
}

// Types 0 to 15 compare the shape class directly. The rest ask whether a piece of information is
// present, so a shape can belong to several built-in groups at once.
bool Shape_group::builtin_test(int type, const Shape_info& info) {
	if (type >= 0 && type <= 15) {
		return info.get_shape_class() == type;
	}
	switch (type) {
	case 20:
		return info.ammo != nullptr;
	case 21:
		return info.armor != nullptr;
	case 22:
		return info.monstinf != nullptr;
	case 23:
		// A shape with both weapon and monster information is thus listed under type 22 and not
		// here.
		return info.weapon && !info.monstinf;
	case 24:
		return info.gump_shape >= 0;
	case 25:
		return info.mountain_top != 0;
	case 26:
		return info.aniinf != nullptr;
	case 27:
		return info.barge_type != 0;
	case 28:
		return info.body != nullptr;
	case 29:
		return info.explosion != nullptr;
	case 31:
		return info.actor_flags != 0;
	case 32:
		return info.npcpaperdoll != nullptr;
	case 33:
		return info.sfxinf != nullptr;
	case 34:
		return !info.cntrules.empty();
	case 35:
		return !info.frflagsinf.empty();
	case 36:
		return !info.hpinf.empty();
	case 37:
		return !info.nameinf.empty();
	case 38:
		return !info.frucinf.empty();
	case 39:
		return !info.objpaperdoll.empty();
	case 40:
		return !info.warminf.empty();
	case 41:
		return !info.lightinf.empty();
	default:
		return false; // 16..19, 30 and unknown types select nothing
	}
}

// Members are pushed directly, in ascending shape order: building a
// built-in group never touches the owner's modified flag.
void Shape_group::compute_builtin() {
	// Without an owner, an environment or an open shapes file the group stays empty, and no error
	// is raised.
	Shape_group_env* env    = owner ? owner->env : nullptr;
	Shapes_vga_file* shapes = env ? env->main_shapes_file() : nullptr;
	if (!shapes) {
		return;
	}
	// The information has to be read before the loop tests it. A true result means it was
	// converted from older data, which the environment must hear about so that the result gets
	// saved.
	if (shapes->read_info(env->game_type(), true)) {
		env->shape_info_converted();
	}
	const int count = shapes->get_num_shapes();
	for (int s = 0; s < count; s++) {
		if (builtin_test(type, shapes->info_for_shape(s))) {
			members.push_back(s);
		}
	}
}

std::vector<std::optional<Shape_group::Parsed>> Shape_group::parse_archive(const std::string& path,
                                                                           std::string* title) {
	U7DataFile<Flex> flex{File_locator(path)};
	if (title) {
		const char* text = flex.get_header().title;
		// The title is a fixed-size field that may be filled to its last byte without a NUL, so
		// the search is bounded by the field's size.
		title->assign(text, std::find(text, text + sizeof flex.get_header().title, '\0'));
	}
	const auto                         count = static_cast<std::uint32_t>(flex.entry_count());
	std::vector<std::optional<Parsed>> objects;
	for (std::uint32_t i = 0; i < count; i++) {
		std::size_t len  = 0;
		auto        data = flex.read_entry_buffer(i, len);
		// A malformed entry is kept as an empty optional, so index i in the result is still entry
		// i of the archive. The parsed group holds its own copies and does not depend on the
		// buffer, which is freed at the end of each turn.
		objects.push_back(parse(data.get(), len));
	}
	return objects;
}

std::optional<Shape_group::Parsed> Shape_group::parse(const std::uint8_t* data, std::size_t len) {
	if (!data || len < 3) {
		return std::nullopt;
	}
	const void* nul = std::memchr(data, 0, len);
	if (!nul) {
		return std::nullopt;
	}
	const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data);
	// From the NUL onwards there must be at least three bytes: the NUL itself and the two of the
	// count.
	if (len - n < 3) {
		return std::nullopt;
	}
	IBufferDataView   in(data + n + 1, len - n - 1);
	const std::size_t count = in.read_u16_le();
	// Checked before the reserve and the reads, so the count cannot lead past the end of the data.
	// A name "ab" with two members needs 2 + 3 + 2 * 2 = 9 bytes; a longer object is refused as
	// well as a shorter one.
	if (len != n + 3 + 2 * count) {
		return std::nullopt;
	}
	Parsed group;
	group.name.assign(reinterpret_cast<const char*>(data), n);
	group.members.reserve(count);
	for (std::size_t i = 0; i < count; i++) {
		group.members.push_back(in.read_u16_le());
	}
	return group;
}

// --- Shape_group_file -------------------------------------------------------

Shape_group_file::Shape_group_file(std::string nm, Shape_group_env* e)
    : name(std::move(nm)), env(e) {
	read();
	modified = false;
}

Shape_group_file::~Shape_group_file() = default;

void Shape_group_file::report(const std::string& message) const {
	if (env) {
		env->alert(message);
	} else {
		std::cerr << message << std::endl;
	}
}

void Shape_group_file::report(const std::string& message, const std::exception& failure) const {
	if (env) {
		env->alert_failure(message, failure);
	} else {
		std::cerr << message << ": " << failure.what() << std::endl;
	}
}

// The patch copy replaces the static one wholly; the two are never merged.
void Shape_group_file::read() {
	// The first copy that exists settles the matter: when the patch copy cannot be read, the
	// static one is not tried in its place. With neither present the list is empty and nothing is
	// reported.
	for (const char* folder : {"<PATCH>/", "<STATIC>/"}) {
		const std::string path = folder + name;
		if (!file_exists(path)) {
			continue;
		}
		try {
			read(path);
		} catch (const zorel_exception& e) {
			// Not our archive, or unreadable: the data file still opens, and
			// the file is only replaced when the user saves groups.
			groups.clear();
			// parse_archive fills in the title before it reads the entries, so a failure at a
			// later entry would otherwise leave the broken file's title for the next save.
			title = flex_title;
			report(std::string(e.what()) +
			       ". Its groups are not shown; saving groups replaces it.");
		}
		return;
	}
}

void Shape_group_file::read(const std::string& path) {
	// Saving groups that did not change must give the file back as it was.
	auto objects = Shape_group::parse_archive(path, &title);
	for (std::size_t i = 0; i < objects.size(); i++) {
		auto& grp = objects[i];
		if (!grp) {
			// The number shown is the entry's index in the archive; after a skip, the groups that
			// follow sit at lower positions in the list.
			std::cerr << "Skipping group " << i << " of '" << path
			          << "': it is not a group (name, count and members)" << std::endl;
			continue;
		}
		auto made     = std::make_unique<Shape_group>(std::move(grp->name), this);
		// Set directly and not through add, which would drop repeated members and mark the file
		// modified while it is being loaded.
		made->members = std::move(grp->members);
		groups.push_back(std::move(made));
	}
}

int Shape_group_file::find(const std::string& group_name) const {
	for (std::size_t i = 0; i < groups.size(); i++) {
		if (groups[i]->get_name() == group_name) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

// An index equal to size() or a negative one such as -1 appends. The group's owner is left as it
// was, so its later edits mark the file it was made for.
void Shape_group_file::insert(int index, std::unique_ptr<Shape_group> grp) {
	if (index >= 0 && index < size()) {
		groups.insert(groups.begin() + index, std::move(grp));
	} else {
		groups.push_back(std::move(grp));
	}
	modified = true;
}

std::unique_ptr<Shape_group> Shape_group_file::replace(int                          index,
                                                       std::unique_ptr<Shape_group> grp) {
	assert(index >= 0 && unsigned(index) < groups.size());
	// After the swap grp holds the former group; a caller that ignores the returned pointer
	// deletes it.
	std::swap(groups[static_cast<std::size_t>(index)], grp);
	modified = true;
	return grp;
}

std::unique_ptr<Shape_group> Shape_group_file::remove(int index, bool delete_group) {
	assert(index >= 0 && unsigned(index) < groups.size());
	// Moved out before the erase, which would otherwise destroy the group along with its slot.
	std::unique_ptr<Shape_group> grp = std::move(groups[static_cast<std::size_t>(index)]);
	groups.erase(groups.begin() + index);
	modified = true;
	if (delete_group) {
		grp.reset();
	}
	return grp;
}

// Two ranges lead to the same types: position -20 gives -20 + 20 = 0 and 21 gives 41, while 22
// gives table entry 0, class 0, and 23 gives entry 1, class 2.
int Shape_group_file::builtin_type(int list_position) {
	if (list_position < first_list_position || list_position > last_list_position) {
		return -1;
	}
	if (list_position < first_class_position) {
		return list_position - first_list_position;
	}
	return builtin_class_table[list_position - first_class_position];
}

Shape_group* Shape_group_file::get_builtin(int list_position, const std::string& group_name) {
	const int type = builtin_type(list_position);
	if (type < 0) {
		return nullptr;
	}
	const auto slot = static_cast<std::size_t>(type);
	// Growing the vector moves the owning pointers, not the groups, so addresses handed out
	// earlier stay valid.
	if (builtins.size() <= slot) {
		builtins.resize(slot + 1);
	}
	if (!builtins[slot]) {
		// Slots go by type, so positions -18 and 23, both type 2, share one group and the name of
		// whichever was asked for first. If the constructor throws, the slot stays null and the
		// next request tries again.
		builtins[slot] = std::make_unique<Shape_group>(group_name, this, type);
	}
	return builtins[slot].get();
}

bool Shape_group_file::write(ODataSource& out) const {
	Flex_writer writer(out, title, groups.size());
	for (const auto& grp : groups) {
		grp->write(out);
		// Called once after each group's bytes, which went straight to out, to end that object in
		// the archive.
		writer.finish_object();
	}
	// close comes first so that the check of the stream also covers what closing writes.
	return writer.close() && out.good();
}

bool Shape_group_file::write() {
	const std::string path = "<PATCH>/" + name;
	try {
		OFileDataSource out(path);
		if (!write(out)) {
			// Thrown while out lives, so its temporary file is dropped.
			throw file_write_exception(path, "mapedit/shapegroup", __LINE__);
		}
		// Kept inside the try so that a failure on closing is reported like a failed write and
		// leaves modified set.
		out.close();
	} catch (const zorel_exception& e) {
		report("Error writing '" + path + "'", e);
		return false;
	}
	modified = false;
	return true;
}
