#include "shapes/datafile.h"

#include <sstream>

#include "files/U7obj.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/msgfile.h"
#include "files/utils.h"

std::string engine_archive_path(const std::string& file) {
	if (is_system_path_defined("<BUNDLE>") && file_exists("<BUNDLE>/" + file)) {
		return "<BUNDLE>/" + file;
	}
	return "<DATA>/" + file;
}

std::string written_file_header(const char* kind) {
	return std::string("#\tZorel ") + "1.13.1git" + kind + "\tWritten by ZorelStudio.";
}

// --- Base_reader ------------------------------------------------------------

void Base_reader::parse(std::vector<std::string>& lines, int version, bool patch, Zorel_Game game) {
	std::istringstream in;
	for (std::size_t p = 0; p < lines.size(); p++) {
		if (lines[p].empty()) {
			continue;
		}
		in.clear();
		in.str(lines[p]);
		read_entry(in, static_cast<int>(p), version, patch, game, false);
	}
	lines.clear();
}

// --- Base_writer ------------------------------------------------------------

void Base_writer::write_section(std::ostream& out, Zorel_Game game) {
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

} // namespace

void load_text_data_file(const char* name, const Reader_list& readers,
                         const std::vector<std::string_view>& sections, bool editing,
                         Zorel_Game game, int resource) {
	const auto static_copy    = read_static_copy(name, game, resource);
	const auto patch_copy     = read_patch_copy(name, editing);
	const int  static_version = static_copy->get_version().value_or(1);
	const int  patch_version  = patch_copy->get_version().value_or(1);

	std::vector<std::string> lines;
	for (std::size_t i = 0; i < sections.size() && i < readers.size(); i++) {
		static_copy->get_section_strings(sections[i], lines);
		readers[i]->parse(lines, static_version, false, game);
		patch_copy->get_section_strings(sections[i], lines);
		readers[i]->parse(lines, patch_version, true, game);
	}
}

void save_text_data_file(const char* name, const Writer_list& writers, int version,
                         Zorel_Game game) {
	long total = 0;
	for (const auto& writer : writers) {
		total += writer->get_entry_count();
	}
	if (total == 0) {
		return;
	}
	const std::string path = std::string("<PATCH>/") + name + ".txt";
	auto              out  = open_output_stream(path.c_str(), true);
	*out << written_file_header() << '\n';
	*out << "%%section version\n:" << std::to_string(version) << "\n%%endsection\n";
	for (const auto& writer : writers) {
		writer->write_section(*out, game);
	}
	if (!out->good() || !commit_output_stream(*out)) {
		throw file_write_exception(path, "shapes/shapewrite", __LINE__);
	}
}
