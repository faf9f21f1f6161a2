#include "files/utils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>

#include "files/databuf.h"
#include "files/exceptions.h"
#include "platform/posixfs.h"

// --- Path aliases ---------------------------------------------------------

namespace {
	using Path_map = std::map<std::string, std::string>;

	Path_map system_paths;
	Path_map stored_system_paths;

	// The alias text at the front of path ("<STATIC>"), or "" when there is
	// none: a '<' first and a '>' anywhere.
	std::string leading_alias(const std::string& path) {
		if (path.empty() || path[0] != '<') {
			return std::string();
		}
		const auto close = path.find('>');
		return close == std::string::npos ? std::string() : path.substr(0, close + 1);
	}

	// True when the expanded name still starts with an alias that nothing
	// defines: such a name must never reach the file system.
	bool has_unexpanded_alias(const std::string& expanded) {
		if (expanded.empty() || expanded[0] != '<') {
			return false;
		}
		const auto first_sep = expanded.find('/');
		const auto close     = expanded.find('>');
		return close != std::string::npos && close < first_sep;
	}

	// The same for a name that is about to create folders: an alias name
	// may hold a '/' ("<a/b>/x"), and its parents "<a" and "<a/b>" must not
	// appear in the working folder either.
	bool holds_unexpanded_alias(const std::string& expanded) {
		return !leading_alias(expanded).empty();
	}
} // namespace

void add_system_path(const std::string& alias, const std::string& value) {
	if (value.empty()) {
		system_paths.erase(alias);
		return;
	}
	if (value.find(alias) != std::string::npos) {
		std::cerr << "Error: system path '" << alias << "' is being defined in terms of itself: '"
		          << value << "'." << std::endl;
		std::exit(1);
	}
	std::string copy = value;
	if (copy.back() == '/' || copy.back() == '\\') {
		copy.pop_back();
	}
	system_paths[alias] = copy;
}

void clear_system_path(const std::string& alias) {
	system_paths.erase(alias);
}

void clone_system_path(const std::string& new_alias, const std::string& old_alias) {
	const auto it = system_paths.find(old_alias);
	if (it == system_paths.end()) {
		system_paths.erase(new_alias);
	} else {
		system_paths[new_alias] = it->second;
	}
}

bool is_system_path_defined(const std::string& alias) {
	return system_paths.count(alias) != 0;
}

std::string get_system_path(const std::string& path) {
	std::string result   = path;
	int         counter  = 10;
	bool        too_deep = false;
	for (std::string alias = leading_alias(result); !alias.empty(); alias = leading_alias(result)) {
		if (counter == 0) {
			too_deep = true;
			break;
		}
		--counter;
		const auto it = system_paths.find(alias);
		if (it == system_paths.end()) {
			break;
		}
		result = it->second + result.substr(alias.size());
	}
	if (too_deep || counter == 0) {
		std::cerr << "Could not convert path '" << path
		          << "' into a filesystem path, due to mutually recursive system paths."
		          << std::endl;
		std::cerr << "Expansion resulted in '" << result << "'." << std::endl;
		std::exit(1);
	}
	std::replace(result.begin(), result.end(), '\\', '/');
	if (!result.empty() && result.back() == '/') {
		result += '.';
	}
	return result;
}

void store_system_paths() {
	stored_system_paths = system_paths;
}

void reset_system_paths() {
	system_paths = stored_system_paths;
}

void to_upper(std::string& s) {
	for (char& c : s) {
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	}
}

std::string to_upper(const std::string& s) {
	std::string copy = s;
	to_upper(copy);
	return copy;
}

// --- Stream factories and the letter-case retry ---------------------------

namespace {
	std::unique_ptr<std::istream> default_input(const char* path, std::ios_base::openmode mode) {
		// An ifstream opens a folder on this system; a folder is no input.
		if (platform::is_directory(path)) {
			return nullptr;
		}
		return std::make_unique<std::ifstream>(path, mode);
	}

	std::unique_ptr<std::ostream> default_output(const char* path, std::ios_base::openmode mode) {
		auto out = std::make_unique<platform::Replacing_ofstream>(path, mode);
		if (!out->is_ready()) {
			return nullptr;
		}
		return out;
	}

	Input_stream_factory  input_stream_factory  = default_input;
	Output_stream_factory output_stream_factory = default_output;

	bool is_separator(char c) {
		return c == '/' || c == '\\' || c == ':';
	}

	// Calls attempt with each letter-case form of the expanded path until it
	// returns true: the name as given, then with one more trailing component
	// upper-cased at each step. Returns whether an attempt succeeded.
	template <typename Attempt> bool try_case_forms(std::string p, Attempt attempt) {
		if (attempt(p)) {
			return true;
		}
		std::size_t end = p.size();
		while (true) {
			std::size_t begin = end;
			while (begin > 0 && !is_separator(p[begin - 1])) {
				--begin;
			}
			for (std::size_t i = begin; i < end; i++) {
				p[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[i])));
			}
			if (attempt(p)) {
				return true;
			}
			if (begin == 0) {
				return false;
			}
			end = begin - 1;
		}
	}

	std::ios_base::openmode input_mode(bool is_text) {
		return is_text ? std::ios::in : std::ios::in | std::ios::binary;
	}

	std::ios_base::openmode output_mode(bool is_text) {
		const auto mode = std::ios::out | std::ios::trunc;
		return is_text ? mode : mode | std::ios::binary;
	}
} // namespace

void set_input_stream_factory(Input_stream_factory factory) {
	input_stream_factory = factory ? std::move(factory) : default_input;
}

void set_output_stream_factory(Output_stream_factory factory) {
	output_stream_factory = factory ? std::move(factory) : default_output;
}

std::unique_ptr<std::istream> open_input_stream(const char* path, bool is_text) {
	const std::string             name = get_system_path(path);
	std::unique_ptr<std::istream> result;
	if (!has_unexpanded_alias(name)) {
		try_case_forms(name, [&](const std::string& form) {
			try {
				auto s = input_stream_factory(form.c_str(), input_mode(is_text));
				if (s && s->good()) {
					result = std::move(s);
					return true;
				}
			} catch (const std::exception&) {
			}
			return false;
		});
	}
	if (!result) {
		throw file_open_exception(name, "files/utils", __LINE__);
	}
	return result;
}

std::unique_ptr<std::ostream> open_output_stream(const char* path, bool is_text) {
	const std::string             name = get_system_path(path);
	std::unique_ptr<std::ostream> result;
	// A folder is never replaced by a file, nor a sibling created for it.
	if (!has_unexpanded_alias(name) && !platform::is_directory(name.c_str())) {
		try_case_forms(name, [&](const std::string& form) {
			auto s = output_stream_factory(form.c_str(), output_mode(is_text));
			if (s && s->good()) {
				result = std::move(s);
				return true;
			}
			return false;
		});
	}
	if (!result) {
		throw file_open_exception(name, "files/utils", __LINE__);
	}
	return result;
}

bool commit_output_stream(std::ostream& out) {
	if (auto* file = dynamic_cast<platform::Replacing_ofstream*>(&out)) {
		return file->commit();
	}
	out.flush();
	return out.good();
}

void discard_output_stream(std::ostream& out) {
	if (auto* file = dynamic_cast<platform::Replacing_ofstream*>(&out)) {
		file->discard();
	}
}

std::unique_ptr<Directory_stream> open_directory(const char* path) {
	const std::string                 name = get_system_path(path);
	std::unique_ptr<Directory_stream> result;
	if (!has_unexpanded_alias(name)) {
		try_case_forms(name, [&](const std::string& form) {
			result = Directory_stream::open(form.c_str());
			return result != nullptr;
		});
	}
	return result;
}

std::unique_ptr<std::istream> open_patch_or_static_stream(const char* name, bool is_text) {
	for (const char* base : {"<PATCH>/", "<STATIC>/"}) {
		try {
			return open_input_stream((std::string(base) + name).c_str(), is_text);
		} catch (const file_open_exception&) {
		}
	}
	return nullptr;
}

// --- Tests and listings ---------------------------------------------------

bool file_exists(const char* path) {
	try {
		if (open_input_stream(path, false)) {
			return true;
		}
	} catch (const std::exception&) {
	}
	return open_directory(path) != nullptr;
}

int list_files(const std::string& mask, std::vector<std::string>& out, bool quiet) {
	const std::string m       = get_system_path(mask);
	const auto        slash   = m.find_last_of("/\\");
	const std::string folder  = slash == std::string::npos ? std::string() : m.substr(0, slash + 1);
	const std::string pattern = slash == std::string::npos ? m : m.substr(slash + 1);

	std::vector<std::string> found;
	// No match is reported as a missing file; a folder that cannot be read
	// by the reason the system gives.
	int error = ENOENT;
	if (!has_unexpanded_alias(m)) {
		if (auto dir = Directory_stream::open(folder.empty() ? "." : folder.c_str())) {
			std::string entry;
			while (dir->next(entry)) {
				if (fnmatch(pattern.c_str(), entry.c_str(), FNM_CASEFOLD) == 0) {
					found.push_back(folder + entry);
				}
			}
		} else if (errno != 0) {
			error = errno;
		}
	}
	if (found.empty()) {
		if (!quiet) {
			std::cerr << "Error while listing files: " << std::strerror(error) << std::endl;
		}
		return 0;
	}
	std::sort(found.begin(), found.end());
	out.insert(out.end(), found.begin(), found.end());
	return 0;
}

namespace {
	struct Crc_table {
		std::uint32_t t[256];

		Crc_table() {
			for (std::uint32_t i = 0; i < 256; i++) {
				std::uint32_t c = i;
				for (int k = 0; k < 8; k++) {
					c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
				}
				t[i] = c;
			}
		}
	};
} // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t len) {
	static const Crc_table table;
	const auto*            p = static_cast<const std::uint8_t*>(data);
	for (std::size_t i = 0; i < len; i++) {
		crc = (crc >> 8) ^ table.t[(crc ^ p[i]) & 0xff];
	}
	return crc;
}

std::uint32_t crc32_of_file(const char* path, bool quiet) {
	std::unique_ptr<IFileDataSource> in;
	try {
		in = std::make_unique<IFileDataSource>(path, false);
	} catch (const file_exception&) {
	}
	if (!in || !in->good()) {
		if (!quiet) {
			std::cerr << "Could not open file '" << get_system_path(path) << std::endl;
		}
		return 0;
	}
	std::uint32_t crc = 0;
	char          buf[65536];
	for (std::size_t left = in->get_size(); left > 0;) {
		const std::size_t n = std::min(left, sizeof(buf));
		in->read(buf, n);
		if (in->fail()) {
			break;
		}
		crc = crc32_update(crc, buf, n);
		left -= n;
	}
	return crc;
}

// --- Changing the file system ---------------------------------------------

int make_directory(const char* path, int mode, bool parents) {
	std::string p = get_system_path(path);
	if (holds_unexpanded_alias(p)) {
		return -1;
	}
	// get_system_path marks a trailing separator with "/.", which mkdir
	// would refuse.
	if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) {
		p.resize(p.size() - 2);
	}
	if (parents) {
		const auto sep = p.find_last_of("/\\");
		if (sep != std::string::npos && sep > 0) {
			const std::string parent = p.substr(0, sep);
			if (!(parent.size() == 2 && parent[1] == ':')) {
				make_directory(parent.c_str(), mode, true);
			}
		}
	}
	// mode is taken for the interface only: every folder gets 0755, so a
	// caller's 0 cannot make a folder that nobody may enter.
	return platform::make_dir(p.c_str(), 0755);
}

void remove_file(const char* path) {
	const std::string name = get_system_path(path);
	if (has_unexpanded_alias(name)) {
		return;
	}
	// Only the form an open would find goes: several files that differ only
	// in letter case are different files.
	// A link to a file goes as a link; a folder, or a link to one, is no
	// file an open would find.
	try_case_forms(name, [](const std::string& form) {
		if (platform::is_regular_file(form.c_str())) {
			platform::remove_path(form.c_str());
			return true;
		}
		return false;
	});
}

namespace {
	// Removes the folder p and, when recursive, everything below it. Names
	// are taken as the folder lists them and never expanded again: a folder
	// called "..\x" inside the tree is that folder, not "../x".
	int remove_tree(const std::string& p, bool recursive) {
		if (platform::is_symlink(p.c_str())) {
			// A link to a folder is removed as a link; what it points to stays.
			return platform::remove_path(p.c_str());
		}
		if (recursive) {
			auto dir = Directory_stream::open(p.c_str());
			if (!dir) {
				return -1;
			}
			std::vector<std::string> entries;
			for (std::string name; dir->next(name);) {
				if (name != "." && name != "..") {
					entries.push_back(p + "/" + name);
				}
			}
			dir.reset();
			for (const auto& entry : entries) {
				const bool is_dir = !platform::is_symlink(entry.c_str()) &&
				                    platform::is_directory(entry.c_str());
				const int res =
				        is_dir ? remove_tree(entry, true) : platform::remove_path(entry.c_str());
				if (res != 0) {
					return -1;
				}
			}
		}
		return platform::remove_dir(p.c_str());
	}

	// Whether the path, read as text, names the root: taken from the
	// working folder when relative, with ".", ".." and repeated separators
	// collapsed. A working folder that cannot be found counts as the root.
	bool spells_root(const std::string& p) {
		std::string start = p.empty() || p[0] != '/' ? platform::real_path(".") : std::string();
		if (p.empty() || (p[0] != '/' && start.empty())) {
			return true;
		}
		std::size_t depth = 0;
		for (const std::string& text : {start, p}) {
			for (std::size_t at = 0; at <= text.size();) {
				const std::size_t end  = std::min(text.find('/', at), text.size());
				const std::size_t size = end - at;
				if (size == 2 && text.compare(at, 2, "..") == 0) {
					depth -= depth > 0 ? 1 : 0;
				} else if (size > 0 && !(size == 1 && text[at] == '.')) {
					depth++;
				}
				at = end + 1;
			}
		}
		return depth == 0;
	}

	// Whether the last name is "." or "..": the only ones the file system
	// must resolve to tell the folder. Any other last name is removed as
	// what it is, a link as a link, so only the folders before it count.
	bool ends_in_dots(const std::string& p) {
		const std::string_view last = file_name_part(p);
		return last == "." || last == "..";
	}
} // namespace

int remove_directory(const char* path, bool recursive) {
	std::string p = get_system_path(path);
	if (has_unexpanded_alias(p)) {
		return -1;
	}
	// Neither nothing nor the root is a folder anybody means to clear,
	// however it is spelled: decided before anything is listed.
	if (spells_root(p) || (ends_in_dots(p) && platform::real_path(p.c_str()) == "/")) {
		return -1;
	}
	// A trailing separator (marked "/." by get_system_path) names the
	// folder itself, so a link given so still goes as a link.
	if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) {
		p.resize(p.size() - 2);
	}
	if (ends_in_dots(p)) {
		// "a/b/.." is the folder a: removed under its own name.
		p = platform::real_path(p.c_str());
		if (p.empty() || p == "/") {
			return -1;
		}
	}
	return remove_tree(p, recursive);
}

void copy_file(const char* src, const char* dest) {
	const std::string from = get_system_path(src);
	const std::string to   = get_system_path(dest);
	auto              in   = open_input_stream(src, false);
	// Copying a file onto itself (through aliases or letter case) has
	// nothing to do, and must not empty it.
	if (platform::same_file(from.c_str(), to.c_str())) {
		return;
	}
	auto out = open_output_stream(dest, false);
	char buf[65536];
	while (in->good()) {
		in->read(buf, sizeof(buf));
		const auto got = in->gcount();
		if (got > 0) {
			out->write(buf, got);
		}
	}
	if (in->bad() || (in->fail() && !in->eof())) {
		if (auto* file = dynamic_cast<platform::Replacing_ofstream*>(out.get())) {
			file->discard();
		}
		throw file_read_exception(src, "files/utils", __LINE__);
	}
	if (!out->good() || !commit_output_stream(*out)) {
		throw file_write_exception(dest, "files/utils", __LINE__);
	}
}

int change_directory(const char* path) {
	return platform::change_dir(path);
}

// --- Names ----------------------------------------------------------------

std::string_view directory_part(std::string_view path) {
	const auto sep = path.find_last_of("/\\");
	if (sep == std::string_view::npos || sep == 0) {
		return std::string_view();
	}
	const auto dir = path.substr(0, sep);
	if (dir.size() == 2 && dir[1] == ':') {
		return std::string_view();
	}
	return dir;
}

std::string_view file_name_part(std::string_view path) {
	const auto sep = path.find_last_of("/\\");
	return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string Get_mapped_name(std::string_view from, int map_num) {
	if (map_num < 0 || map_num > 255) {
		return std::string();
	}
	if (map_num == 0) {
		return std::string(from);
	}
	const auto sep = from.find_last_of('/');
	if (sep == std::string_view::npos) {
		return std::string();
	}
	static const char hex[] = "0123456789abcdef";
	std::string       to(from.substr(0, sep));
	to += "/map";
	to += hex[map_num >> 4];
	to += hex[map_num & 15];
	to += from.substr(sep);
	return to;
}

char* Get_mapped_name(const char* from, int map_num, char* to) {
	const std::string name = Get_mapped_name(std::string_view(from), map_num);
	const std::string text = name.empty() ? std::string(from) : name;
	std::memcpy(to, text.c_str(), text.size() + 1);
	return to;
}

int find_next_map(int start, int count) {
	// Computed wide: start + count may be beyond int for any int arguments.
	const long long first = std::max(start, 0);
	const long long last  = std::min(static_cast<long long>(start) + count - 1, 255LL);
	for (int n = static_cast<int>(first); n <= last; n++) {
		if (file_exists(Get_mapped_name("<STATIC>/", n)) ||
		    file_exists(Get_mapped_name("<PATCH>/", n))) {
			return n;
		}
	}
	return -1;
}

std::string quote_for_command_line(std::string_view arg) {
	std::string out         = "\"";
	std::size_t backslashes = 0;
	for (char c : arg) {
		if (c == '\\') {
			++backslashes;
			continue;
		}
		if (c == '"') {
			out.append(2 * backslashes + 1, '\\');
		} else {
			out.append(backslashes, '\\');
		}
		backslashes = 0;
		out += c;
	}
	out.append(2 * backslashes, '\\');
	out += '"';
	return out;
}

std::string quote_for_shell(std::string_view arg) {
	std::string out = "'";
	for (char c : arg) {
		if (c == '\'') {
			out += "'\\''";
		} else {
			out += c;
		}
	}
	out += '\'';
	return out;
}

char* newstrdup(const char* s) {
	if (!s) {
		throw std::invalid_argument("nullptr pointer passed to newstrdup");
	}
	const std::size_t len  = std::strlen(s) + 1;
	char*             copy = new char[len];
	std::memcpy(copy, s, len);
	return copy;
}

std::uint32_t floor_log2(std::uint32_t n) {
	std::uint32_t log = 0;
	while (n >>= 1) {
		++log;
	}
	return log;
}

std::uint32_t floor_power_of_two(std::uint32_t n) {
	return n == 0 ? 0 : std::uint32_t(1) << floor_log2(n);
}

std::uint32_t ceil_power_of_two(std::uint32_t n) {
	if (n == 0) {
		return 0;
	}
	const std::uint32_t low = floor_power_of_two(n);
	if (low == n) {
		return n;
	}
	return low == 0x80000000u ? 0 : low << 1;
}
