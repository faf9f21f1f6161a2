/*
 * Carries shape data between files and the maps behind the readers and writers. On loading, text
 * sections are split into lines and binary files into records, and each piece goes to a reader's
 * read_entry; patch data is applied after static data, so it lands on top. On saving, the writers
 * count their entries first, and the kept count decides whether a file is opened, which sections
 * appear in it and what count prefix a binary file gets. Output streams have to be committed at
 * the end; a failed stream or commit ends in file_write_exception.
 */
#include "shapes/datafile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>

#include "files/U7obj.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/msgfile.h"
#include "files/utils.h"

std::string engine_archive_path(const std::string& file) {
	// Only the bundle copy is checked for existence. The "<DATA>/" path is returned unchecked, so
	// a missing archive shows up when the caller opens it.
	if (is_system_path_defined("<BUNDLE>") && file_exists("<BUNDLE>/" + file)) {
		return "<BUNDLE>/" + file;
	}
	return "<DATA>/" + file;
}

std::string written_file_header(const char* kind) {
	// kind is joined directly to the version text, so it must bring its own leading space.
	return std::string("#\tZorel ") + "1.13.1git" + kind + "\tWritten by ZorelStudio.";
}

namespace {

	// The bytes of a file (path with aliases); nullopt when it does not
	// exist or cannot be opened.
	std::optional<std::string> file_bytes(const std::string& path) {
		if (!file_exists(path)) {
			return std::nullopt;
		}
		std::unique_ptr<std::istream> in;
		try {
			in = open_input_stream(path.c_str(), false);
		} catch (const file_open_exception&) {
			return std::nullopt;
		}
		// An existing but empty file gives an empty string, not nullopt; record_count then answers
		// -1 for it and no record is read.
		return std::string{std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()};
	}

	// The record count of a binary record file's bytes; -1 when the bytes
	// end before it.
	int record_count(std::istream& in, bool version_byte, int& version) {
		version   = version_byte ? in.get() : 0;
		int count = in.get();
		// 255 is a marker, not a count: the real count follows as two bytes, low one first. The
		// bytes 255, 44, 1 give 44 + 256 = 300.
		if (count == 255) {
			const int low  = in.get();
			const int high = in.get();
			if (!in) {
				return -1;
			}
			count = low | (high << 8);
		}
		return in ? count : -1;
	}

} // namespace

// --- Base_reader ------------------------------------------------------------

void Base_reader::parse(std::vector<std::string>& lines, int version, bool patch, Zorel_Game game) {
	std::istringstream in;
	for (std::size_t p = 0; p < lines.size(); p++) {
		// An empty line is skipped but still uses up its number, so the entries after it keep
		// their index. Readers that take the index as the key depend on this.
		if (lines[p].empty()) {
			continue;
		}
		// Reading the previous line usually leaves the stream at its end or failed, and str() does
		// not reset that state; without clear() the next line would read as missing values.
		in.clear();
		in.str(lines[p]);
		read_entry(in, static_cast<int>(p), version, patch, game, false);
	}
	lines.clear();
}

void Base_reader::read_binary_file(const char* path, bool patch, Zorel_Game game) {
	if (const auto bytes = file_bytes(path)) {
		read_binary_data(*bytes, patch, game);
	}
}

void Base_reader::read_binary_resource(Zorel_Game game, int objnum) {
	if (game != BLACK_GATE && game != SERPENT_ISLE) {
		return;
	}
	const char*      archive = game == BLACK_GATE ? "zorel_bg.flx" : "zorel_si.flx";
	IZorelDataSource ds(File_locator(engine_archive_path(archive)), objnum);
	if (!ds.good()) {
		return;
	}
	read_binary_data(std::string(reinterpret_cast<const char*>(ds.get_data()), ds.get_size()),
	                 false, game);
}

void Base_reader::read_binary_data(const std::string& bytes, bool patch, Zorel_Game game) {
	std::istringstream in(bytes);
	int                version = 0;
	const int          count   = record_count(in, has_version_byte, version);
	// The count is only what the file claims: stop where the data ends. A
	// record cut short is not read, so that it is neither made up from the
	// bytes there nor written back as a whole record.
	const std::size_t size = std::max<std::size_t>(binary_record_size(version), 1);
	// good() is tested before tellg(), which gives -1 on a failed stream. Example: a one-byte
	// count of 3, 4-byte records and 11 bytes in all. Records start at 1 and 5; at 9 only 2 bytes
	// remain, so the third is dropped. The minimum size of 1 ends the loop at the end of the data
	// even when the reader reports size 0.
	for (int i = 0; i < count && in.good(); i++) {
		const auto at = static_cast<std::size_t>(in.tellg());
		if (bytes.size() - at < size) {
			break;
		}
		read_entry(in, i, version, patch, game, true);
	}
}

// --- Base_writer ------------------------------------------------------------

void write_count(ODataSource& out, int n) {
	// 255 itself must take the long form, since record_count treats that byte as the marker: 254
	// is written as one byte, 255 as 255, 255, 0.
	if (n < 255) {
		out.write_u8(static_cast<std::uint32_t>(n));
	} else {
		out.write_u8(255);
		out.write_u16_le(static_cast<std::uint32_t>(n));
	}
}

bool Base_writer::file_claims_records() const {
	const auto bytes = file_bytes(name);
	if (!bytes) {
		return false;
	}
	std::istringstream in(*bytes);
	int                version = 0;
	// A count cut short comes back as -1 and so is no claim. The version byte is skipped under the
	// same condition under which write_binary writes it.
	return record_count(in, version_byte >= 0, version) > 0;
}

void Base_writer::write_binary(Zorel_Game game) {
	// Besides deciding whether to write, this call fills entry_count, which is used directly for
	// the prefix below. The old file is looked at only when there is nothing to write.
	if (get_entry_count() == 0 && !file_claims_records()) {
		return;
	}
	auto              out = open_output_stream(name.c_str(), false);
	OStreamDataSource ds(out.get());
	if (version_byte >= 0) {
		ds.write_u8(static_cast<std::uint32_t>(version_byte));
	}
	write_count(ds, entry_count);
	write_data(*out, game);
	if (!out->good() || !commit_output_stream(*out)) {
		throw file_write_exception(name, "shapes/shapewrite", __LINE__);
	}
}

void Base_writer::write_section(std::ostream& out, Zorel_Game game) {
	// entry_count stays -1 until something counts the entries, and an uncounted writer would write
	// nothing here. save_text_data_file therefore calls get_entry_count on each writer beforehand.
	if (entry_count < 1) {
		return;
	}
	out << "%%section " << name << '\n';
	write_data(out, game);
	out << "%%endsection\n";
}

// --- Text data files --------------------------------------------------------

namespace {

	// The static copy: an object of the engine archive for games 1 and 2
	// (missing: empty, silently), else "<STATIC>/" name ".txt", which must
	// be there.
	std::unique_ptr<Text_msg_reader> read_static_copy(const char* name, Zorel_Game game,
	                                                  int resource) {
		if (game == BLACK_GATE || game == SERPENT_ISLE) {
			const char*      archive = game == BLACK_GATE ? "zorel_bg.flx" : "zorel_si.flx";
			IZorelDataSource ds(File_locator(engine_archive_path(archive)), resource);
			if (!ds.good()) {
				return std::make_unique<Text_msg_reader>();
			}
			return std::make_unique<Text_msg_reader>(ds);
		}
		const std::string                path = std::string("<STATIC>/") + name + ".txt";
		// A constructor that throws and a source that opens but is not good both end at the one
		// throw below, which names the aliased path.
		std::unique_ptr<IFileDataSource> ds;
		try {
			ds = std::make_unique<IFileDataSource>(path);
		} catch (const file_open_exception&) {
			ds.reset();
		}
		if (!ds || !ds->good()) {
			throw file_open_exception(path, "shapes/shapevga", __LINE__);
		}
		return std::make_unique<Text_msg_reader>(*ds);
	}

	// The patch copy, empty when there is none; one that exists but cannot
	// be opened is an error unless editing.
	std::unique_ptr<Text_msg_reader> read_patch_copy(const char* name, bool editing) {
		const std::string path = std::string("<PATCH>/") + name + ".txt";
		if (!file_exists(path)) {
			return std::make_unique<Text_msg_reader>();
		}
		std::unique_ptr<IFileDataSource> ds;
		try {
			ds = std::make_unique<IFileDataSource>(path);
		} catch (const file_open_exception&) {
			ds.reset();
		}
		if (ds && ds->good()) {
			return std::make_unique<Text_msg_reader>(*ds);
		}
		if (!editing) {
			throw file_open_exception(path, "shapes/shapevga", __LINE__);
		}
		return std::make_unique<Text_msg_reader>();
	}

	// Whether the patch copy holds a line in a section of these writers.
	bool patch_copy_has_entries(const char* name, const Writer_list& writers) {
		// Passing true for editing makes an unreadable patch copy count as empty instead of
		// throwing.
		const auto               copy = read_patch_copy(name, true);
		std::vector<std::string> lines;
		for (const auto& writer : writers) {
			copy->get_section_strings(writer->get_name(), lines);
			for (const std::string& line : lines) {
				if (!line.empty()) {
					return true;
				}
			}
		}
		return false;
	}

} // namespace

void load_text_data_file(const char* name, const Reader_list& readers,
                         const std::vector<std::string_view>& sections, bool editing,
                         Zorel_Game game, int resource) {
	// Both copies are obtained before any line is parsed, so an exception from either leaves the
	// maps untouched.
	const auto static_copy    = read_static_copy(name, game, resource);
	const auto patch_copy     = read_patch_copy(name, editing);
	const int  static_version = static_copy->get_version().value_or(1);
	const int  patch_version  = patch_copy->get_version().value_or(1);

	std::vector<std::string> lines;
	// Readers and sections are paired by position, and surplus items in the longer list are
	// ignored. parse empties lines, so one vector serves both copies.
	for (std::size_t i = 0; i < sections.size() && i < readers.size(); i++) {
		static_copy->get_section_strings(sections[i], lines);
		readers[i]->parse(lines, static_version, false, game);
		patch_copy->get_section_strings(sections[i], lines);
		readers[i]->parse(lines, patch_version, true, game);
	}
}

void save_text_data_file(const char* name, const Writer_list& writers, int version,
                         Zorel_Game game, const char* kind) {
	long total = 0;
	// Summing also makes each writer's count, which write_section needs later.
	for (const auto& writer : writers) {
		total += writer->get_entry_count();
	}
	// With a total of 0 and old entries in the patch copy, saving goes on: every section is left
	// out, and the committed file replaces those entries with just the header and version.
	if (total == 0 && !patch_copy_has_entries(name, writers)) {
		return;
	}
	const std::string path = std::string("<PATCH>/") + name + ".txt";
	auto              out  = open_output_stream(path.c_str(), true);
	*out << written_file_header(kind) << '\n';
	*out << "%%section version\n:" << std::to_string(version) << "\n%%endsection\n";
	for (const auto& writer : writers) {
		writer->write_section(*out, game);
	}
	if (!out->good() || !commit_output_stream(*out)) {
		throw file_write_exception(path, "shapes/shapewrite", __LINE__);
	}
}
