/*
 * Presets live in memory as string maps and on disk as little-endian binary records. The file
 * template handles the header, version, count and names, and hands the fields after each name to
 * its Format, which turns decimal text into fixed-width numbers and back. Changes made through a
 * preset raise its own flag and its file's; loading fills the maps directly and leaves both flags
 * down. A successful save to the path lowers them again. The template bodies are here, so each
 * format needs its two instantiations in this file.
 */
#include "mapedit/presetfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"

namespace {
	// A stored decimal value as a 32-bit number; fallback when the text is
	// none (values are written by the editor, but the map is open).
	std::int32_t number_or(const Preset_data& data, const char* key, std::int32_t fallback) {
		// Looked up with find, so a missing key is not added to the preset.
		const auto it = data.find(key);
		if (it == data.end() || it->second.empty()) {
			return fallback;
		}
		char* end         = nullptr;
		errno             = 0;
		const long long v = std::strtoll(it->second.c_str(), &end, 10);
		// The whole text must be a number that fits: "12x" stops at the x, and "3000000000"
		// exceeds the 32-bit range, so both give the fallback. errno is zeroed beforehand because
		// strtoll sets it on overflow but does not reset it.
		if (*end || errno || v < std::numeric_limits<std::int32_t>::min() ||
		    v > std::numeric_limits<std::int32_t>::max()) {
			return fallback;
		}
		return static_cast<std::int32_t>(v);
	}

	// Names longer than the 16-bit length field are stored cut.
	constexpr std::size_t max_name = 0xffff;

	// A format may trim the name it read (read_name); others keep it.
	template <class Format>
	auto trim_name(std::string& name, int) -> decltype(Format::read_name(name)) {
		Format::read_name(name);
	}
	// Chosen when Format has no read_name: the overload above then drops out of overload
	// resolution. When both exist, the literal 0 passed by the caller is an int, so the int
	// version is the better match.
	template <class Format> void trim_name(std::string&, long) {}

	std::size_t bytes_left(IDataSource& in) {
		const std::size_t size = in.get_size();
		const std::size_t pos  = in.get_pos();
		// The comparison keeps the unsigned subtraction from wrapping to a huge count when the
		// position is past the end.
		return size > pos ? size - pos : 0;
	}
} // namespace

// --- Presets -----------------------------------------------------------

template <class Format> void Basic_preset<Format>::set_name(std::string new_name) {
	name     = std::move(new_name);
	modified = true;
	// The owner is used on each change, so a preset must not be changed after its file object is
	// gone.
	owner->set_modified(true);
}

template <class Format> std::string Basic_preset<Format>::get(const std::string& key) const {
	const auto it = data.find(key);
	return it == data.end() ? std::string() : it->second;
}

template <class Format>
void Basic_preset<Format>::set(const std::string& key, const std::string& value) {
	data[key] = value;
	modified  = true;
	owner->set_modified(true);
}

template <class Format> void Basic_preset<Format>::clear() {
	data.clear();
	modified = true;
	owner->set_modified(true);
}

template <class Format> void Basic_preset<Format>::copy_data(const Basic_preset& from) {
	// Goes through set, so the flags go up only if from holds at least one key. Keys that from
	// lacks stay as they were.
	for (const auto& kv : from.data) {
		set(kv.first, kv.second);
	}
}

// --- Presets files -----------------------------------------------------

template <class Format>
typename Basic_preset_file<Format>::Preset*
Basic_preset_file<Format>::create(const std::string& name) {
	// The name is not checked against those present, so duplicates can arise. Presets are held by
	// unique_ptr, so the returned pointer stays valid when the vector grows, until the preset is
	// removed or the list is cleared.
	presets.push_back(std::make_unique<Preset>(this, name));
	modified = true;
	return presets.back().get();
}

template <class Format>
typename Basic_preset_file<Format>::Preset*
Basic_preset_file<Format>::find(const std::string& name) const {
	const int i = index_of(name);
	return i < 0 ? nullptr : presets[i].get();
}

template <class Format> int Basic_preset_file<Format>::index_of(const std::string& name) const {
	for (std::size_t i = 0; i < presets.size(); i++) {
		if (presets[i]->name == name) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

template <class Format> void Basic_preset_file<Format>::remove(Preset* preset) {
	// Matches by address, since names can repeat. A pointer that is not in the list changes
	// nothing; a match is destroyed, and the caller's pointer with it.
	const auto it = std::find_if(presets.begin(), presets.end(),
	                             [preset](const auto& p) { return p.get() == preset; });
	if (it != presets.end()) {
		presets.erase(it);
		modified = true;
	}
}

template <class Format> void Basic_preset_file<Format>::write(ODataSource& out) const {
	const char* text = Format::header();
	// The length includes the terminating zero byte, which read expects right after the text.
	out.write(text, std::strlen(text) + 1);
	out.write_u16_le(version);
	out.write_u32_le(static_cast<std::uint32_t>(presets.size()));
	for (const auto& p : presets) {
		// The length field and the bytes written must use the same cut size, or the reader would
		// lose its place in the records that follow.
		const std::size_t n = std::min(p->name.size(), max_name);
		out.write_u16_le(static_cast<std::uint32_t>(n));
		out.write(p->name.data(), n);
		Format::write_fields(out, p->data);
	}
}

template <class Format> bool Basic_preset_file<Format>::write(std::string* reason) {
	try {
		OFileDataSource out(path);
		write(out);
		// Closed inside the try, so that a zorel_exception raised on closing also counts as a
		// failed save. The flags below are cleared only once this has passed.
		out.close();
	} catch (const zorel_exception& e) {
		if (reason) {
			*reason = e.what();
		}
		return false;
	}
	for (auto& p : presets) {
		p->modified = false;
	}
	modified = false;
	return true;
}

template <class Format> bool Basic_preset_file<Format>::read(IDataSource& in) {
	presets.clear();
	modified = false;
	// The header runs to its zero byte, which must follow the text at once.
	const std::string text = Format::header();
	std::string       head;
	// Stops at the zero byte, at max_header bytes or at the end of the data, so a long file of
	// another kind is not read through.
	while (head.size() < max_header && in.good() && !in.at_end()) {
		const char c = static_cast<char>(in.read_u8());
		head.push_back(c);
		if (c == 0) {
			break;
		}
	}
	// Six bytes are the 16-bit version and the 32-bit count. The order matters: the version is
	// read only after the header matches and both numbers are known to be there.
	if (head != text + std::string(1, '\0') || bytes_left(in) < 6 || in.read_u16_le() != version) {
		return false;
	}
	const auto count = static_cast<std::int32_t>(in.read_u32_le());
	// Only records held whole are read, so a damaged count costs nothing.
	for (std::int32_t i = 0; i < count && bytes_left(in) >= 2; i++) {
		const std::size_t n = in.read_u16_le();
		// A record must have its name and fixed fields complete. A shape preset named "ab" takes 2
		// length bytes, 2 name bytes and 4 field bytes; with only 5 left after the length, reading
		// stops and the earlier records are kept.
		if (bytes_left(in) < n + Format::fields_size) {
			break;
		}
		std::string name;
		in.read_string(name, n);
		trim_name<Format>(name, 0);
		auto preset = std::make_unique<Preset>(this, std::move(name));
		// Fills the map directly, not through set, so that loading does not mark anything
		// modified.
		Format::read_fields(in, preset->data);
		presets.push_back(std::move(preset));
	}
	return true;
}

template <class Format>
bool Basic_preset_file<Format>::read(const std::string& new_path, std::string* reason) {
	path = new_path;
	presets.clear();
	modified = false;
	try {
		IFileDataSource in(path);
		if (!in.good()) {
			// Thrown to the catch below, so each failure takes the same path to reason and to an
			// empty list.
			throw file_read_exception(path, "mapedit/presetfile", __LINE__);
		}
		if (!read(in)) {
			throw wrong_file_type_exception(path, "presets", "mapedit/presetfile", __LINE__);
		}
		return true;
	} catch (const zorel_exception& e) {
		// An exception may come after some records were added; those are dropped too.
		presets.clear();
		if (reason) {
			*reason = e.what();
		}
		return false;
	}
}

template <class Format>
void Basic_preset_file<Format>::import_from(const Basic_preset_file& other) {
	for (const auto& p : other.presets) {
		const std::string target_name = p->name + " imported";
		Preset*           target      = find(target_name);
		if (!target) {
			target = create(target_name);
		}
		// Clearing first removes keys left from an earlier import, and marks the target modified
		// even when the source has no data.
		target->clear();
		target->copy_data(*p);
	}
}

template <class Format>
std::unique_ptr<Basic_preset_file<Format>>
Basic_preset_file<Format>::read_new(const std::string& path) {
	auto file = std::make_unique<Basic_preset_file>(path);
	if (!file->read(path)) {
		return nullptr;
	}
	return file;
}

template <class Format>
std::unique_ptr<Basic_preset_file<Format>>
Basic_preset_file<Format>::open(const std::string& path) {
	std::unique_ptr<Basic_preset_file> file = file_exists(path) ? read_new(path) : nullptr;
	// The empty object keeps the path, so a later write creates or replaces the file there.
	return file ? std::move(file) : std::make_unique<Basic_preset_file>(path);
}

// --- Shape presets -----------------------------------------------------

void Shape_preset_format::write_fields(ODataSource& out, const Preset_data& data) {
	// Without a usable shape number, -1 is stored as 0xffffffff; read_fields sees it as negative
	// and leaves the key out, so absence survives a save and load.
	out.write_u32_le(static_cast<std::uint32_t>(number_or(data, "shape_number", -1)));
}

void Shape_preset_format::read_fields(IDataSource& in, Preset_data& data) {
	const auto shape = static_cast<std::int32_t>(in.read_u32_le());
	if (shape >= 0) {
		data["shape_number"] = std::to_string(shape);
	}
}

template class Basic_preset<Shape_preset_format>;
template class Basic_preset_file<Shape_preset_format>;

// --- NPC presets -------------------------------------------------------

namespace {
	// A value as the NPC record writes it: absent gives fallback, a text
	// that is no decimal integer gives 0.
	long long npc_value(const Preset_data& data, const std::string& key, long long fallback,
	                    bool is_unsigned = false) {
		const auto it = data.find(key);
		if (it == data.end()) {
			return fallback;
		}
		const char* text = it->second.c_str();
		char*       end  = nullptr;
		errno            = 0;
		// The unsigned form keeps the low 32 bits: "-1" becomes 4294967295, all flags set.
		const long long v =
		        is_unsigned ? static_cast<long long>(std::strtoull(text, &end, 10) & 0xffffffffu)
		                    : std::strtoll(text, &end, 10);
		return end == text || errno ? 0 : v;
	}
} // namespace

// The order and widths must match read_fields and add up to fields_size: 2×4 for face and shape,
// 10×4 for the props, 2×2 for alignment and attack mode, 3×4 for the flags and 8×2 for the
// schedules make 80 bytes.
void Npc_preset_format::write_fields(ODataSource& out, const Preset_data& data) {
	const auto u32 = [&](long long v) {
		out.write_u32_le(static_cast<std::uint32_t>(v & 0xffffffff));
	};
	const auto u16 = [&](long long v) { out.write_u16_le(static_cast<std::uint32_t>(v & 0xffff)); };
	u32(npc_value(data, "face", -1));
	u32(npc_value(data, "shape", -1));
	for (int i = 0; i < 10; i++) {
		u32(npc_value(data, "prop_" + std::to_string(i), 0));
	}
	u16(npc_value(data, "alignment", 0));
	u16(npc_value(data, "attack_mode", 0));
	for (const char* key : {"oflags", "xflags", "type_flags"}) {
		u32(npc_value(data, key, 0, true));
	}
	for (int i = 0; i < 8; i++) {
		// An absent schedule is stored as 0xffff, which read_fields takes as unset.
		u16(npc_value(data, "sched_" + std::to_string(i), 0xffff));
	}
}

void Npc_preset_format::read_fields(IDataSource& in, Preset_data& data) {
	const auto         i32   = [&] { return static_cast<std::int32_t>(in.read_u32_le()); };
	const std::int32_t face  = i32();
	const std::int32_t shape = i32();
	if (face >= 0) {
		data["face"] = std::to_string(face);
	}
	if (shape >= 0) {
		data["shape"] = std::to_string(shape);
	}
	for (int i = 0; i < 10; i++) {
		// Unlike face and shape, a prop gets its key whatever its value, so one that was absent
		// when saved comes back as "0".
		data["prop_" + std::to_string(i)] = std::to_string(i32());
	}
	data["alignment"]   = std::to_string(in.read_u16_le());
	data["attack_mode"] = std::to_string(in.read_u16_le());
	for (const char* key : {"oflags", "xflags", "type_flags"}) {
		data[key] = std::to_string(in.read_u32_le());
	}
	for (int i = 0; i < 8; i++) {
		const std::uint32_t type = in.read_u16_le();
		// Types from 0x8000 up count as no schedule, and the slot gets no key.
		if (type < 0x8000) {
			data["sched_" + std::to_string(i)] = std::to_string(type);
		}
	}
}

void Npc_preset_format::read_name(std::string& name) {
	const std::size_t zero = name.find('\0');
	if (zero != std::string::npos) {
		name.erase(zero);
	}
}

template class Basic_preset<Npc_preset_format>;
template class Basic_preset_file<Npc_preset_format>;
