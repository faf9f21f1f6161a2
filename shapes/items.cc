#include "shapes/items.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "files/U7obj.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "shapes/datafile.h"

template class StringsBase::String<1425, 1, const char*>;
template class StringsBase::String<1426, 1, const char*>;
template class StringsBase::String<1427, 1, const char*>;
template class StringsBase::String<1428, 1, const char*>;
template class StringsBase::String<1429, 1, const char*>;
template class StringsBase::String<1430, 1, const char*>;
template class StringsBase::String<1431, 1, const char*>;
template class StringsBase::String<1433, 1, const char*>;
template class StringsBase::String<1434, 1, const char*>;
template class StringsBase::String<1435, 1, const char*>;
template class StringsBase::String<1436, 1, const char*>;
template class StringsBase::String<1437, 1, const char*>;

namespace {

	using String_list = std::vector<std::string>;

	String_list item_names;
	String_list text_msgs;
	String_list misc_names;
	int         text_generation = 0;

	constexpr const char* missing_string = "Missing String";

	// Positions in text.flx.
	constexpr std::uint32_t first_msg  = 1024;
	constexpr std::uint32_t first_misc = 1280;
	constexpr std::uint32_t max_texts  = 1536;
	constexpr std::uint32_t max_si     = 1670;

	const char* get_string(const String_list& list, unsigned i) {
		return i < list.size() ? list[i].c_str() : missing_string;
	}

	void set_string(String_list& list, unsigned i, const char* text) {
		// The text may point into this very list (a name copied from another
		// entry): copy it before growing the list can move it.
		std::string copy = text ? text : "";
		if (i >= list.size()) {
			list.resize(std::size_t(i) + 1);
		}
		list[i] = std::move(copy);
	}

	// The bytes of one engine message source; empty when it yields none.
	std::unique_ptr<IDataSource> open_message_source(const Engine_message_source& src) {
		if (src.objnum >= 0) {
			return std::make_unique<IZorelDataSource>(File_locator(src.path), src.objnum);
		}
		if (!file_exists(src.path)) {
			return nullptr;
		}
		try {
			return std::make_unique<IFileDataSource>(src.path, true);
		} catch (const file_open_exception&) {
			return nullptr;
		}
	}

	// Reads and merges every source in order. msg_count > 0 is the text.flx
	// road: a source that starts inside text.flx's messages is reported
	// and merged from msg_count on.
	void merge_engine_sources(const std::vector<Engine_message_source>& sources, int reader_option,
	                          unsigned msg_count) {
		for (const auto& src : sources) {
			const auto ds = open_message_source(src);
			if (!ds || !ds->good() || ds->get_size() == 0) {
				continue;
			}
			const Text_msg_reader reader(*ds, reader_option);
			const std::uint32_t   lowest = reader.get_lowest();
			if (reader.get_entries().empty() || lowest == Text_msg_reader::NO_ENTRY ||
			    lowest < first_msg) {
				continue;
			}
			unsigned first = lowest - first_msg;
			if (first < msg_count) {
				std::cerr << "Zorel msg. # " << first << " conflicts with 'text.flx'" << std::endl;
				first = msg_count;
			}
			merge_engine_messages(reader.get_entries(), first);
		}
	}

	// Where misc name j of a remapped Serpent Isle text.flx belongs.
	unsigned remap_misc(unsigned j, bool sibeta) {
		struct Step {
			unsigned from, shift, beta_shift;
		};
		static const Step steps[] = {{326, 11, 17}, {309, 11, 16}, {250, 11, 15}, {246, 10, 15},
		                             {234, 10, 14}, {229, 10, 13}, {178, 10, 11}, {177, 9, 11},
		                             {175, 9, 10},  {174, 8, 10},  {162, 8, 9},   {148, 8, 8},
		                             {139, 7, 7},   {127, 2, 2}};
		for (const Step& s : steps) {
			if (j >= s.from) {
				return j + (sibeta ? s.beta_shift : s.shift);
			}
		}
		return j;
	}

	// The text of an archive entry: its bytes up to the first NUL.
	std::string entry_text(const std::string& file, std::uint32_t offset, std::uint32_t len) {
		const std::string_view bytes(file.data() + offset, len);
		return std::string(bytes.substr(0, bytes.find('\0')));
	}

	void read_text_flx(bool is_si, bool expansion, bool sibeta, int language, int reader_option) {
		const bool from_patch =
		        is_system_path_defined("<PATCH>") && file_exists("<PATCH>/text.flx");
		const std::string path = from_patch ? "<PATCH>/text.flx" : "<STATIC>/text.flx";
		std::string       file;
		if (file_exists(path)) {
			try {
				IFileDataSource ds(path);
				if (ds.good()) {
					ds.read_string(file, ds.get_size());
				}
			} catch (const file_open_exception&) {
				file.clear();
			}
		}
		// The entry count, cut to the table that fits into the file.
		std::uint32_t count = 0;
		if (file.size() >= 128) {
			IBufferDataView header(file.data(), file.size());
			header.seek(84);
			count = std::min<std::uint64_t>(header.read_u32_le(), (file.size() - 128) / 8);
		}
		const std::uint32_t item_count = std::min(count, first_msg);
		const std::uint32_t msg_count =
		        count <= first_msg ? 0 : std::min(count, first_misc) - first_msg;
		const std::uint32_t total =
		        count <= first_misc ? count : std::min(count, is_si ? max_si : max_texts);
		const std::uint32_t misc_count = count > first_misc ? total - first_misc : 0;

		merge_engine_sources(engine_message_sources(language), reader_option, msg_count);

		item_names.resize(item_count);
		text_msgs.resize(std::max<std::size_t>(text_msgs.size(), msg_count));
		misc_names.resize(misc_count);

		const bool      remap = is_si && (!expansion || sibeta);
		const unsigned  nread = remap && total >= 17 ? total - 17 : total;
		IBufferDataView table(file.data(), file.size());
		for (unsigned i = 0; i < nread; i++) {
			table.seek(128 + 8 * std::size_t(i));
			const std::uint32_t offset = table.read_u32_le();
			const std::uint32_t len    = table.read_u32_le();
			if (offset == 0 || offset > file.size() || len > file.size() - offset) {
				continue;
			}
			std::string text = entry_text(file, offset, len);
			if (i < item_count) {
				item_names[i] = std::move(text);
			} else if (i - item_count < msg_count) {
				unsigned t = i - item_count;
				if (sibeta && t >= 210) {
					t++;
				}
				set_string(text_msgs, t, text.c_str());
			} else {
				unsigned j = i - item_count - msg_count;
				if (remap) {
					j = remap_misc(j, sibeta);
				}
				set_string(misc_names, j, text.c_str());
			}
		}
	}

	// A text file source of path, or null when it cannot be opened.
	std::unique_ptr<IDataSource> open_text_source(const char* path) {
		try {
			return std::make_unique<IFileDataSource>(path, true);
		} catch (const file_open_exception&) {
			return nullptr;
		}
	}

} // namespace

int get_num_item_names() {
	return static_cast<int>(item_names.size());
}
const char* get_item_name(unsigned i) {
	return get_string(item_names, i);
}
void set_item_name(unsigned i, const char* text) {
	set_string(item_names, i, text);
}
int get_num_text_msgs() {
	return static_cast<int>(text_msgs.size());
}
const char* get_text_msg(unsigned i) {
	return get_string(text_msgs, i);
}
void set_text_msg(unsigned i, const char* text) {
	set_string(text_msgs, i, text);
}
int get_num_misc_names() {
	return static_cast<int>(misc_names.size());
}
const char* get_misc_name(unsigned i) {
	return get_string(misc_names, i);
}
void set_misc_name(unsigned i, const char* text) {
	set_string(misc_names, i, text);
}

void reset_texts() {
	item_names.clear();
	text_msgs.clear();
	misc_names.clear();
	text_generation++;
}

int get_text_generation() {
	return text_generation;
}

std::vector<Engine_message_source> engine_message_sources(int language) {
	const std::string                  archive            = engine_archive_path("zorel.flx");
	std::vector<Engine_message_source> sources            = {{archive, 20}};
	static const int                   language_objects[] = {23, 21, 22};
	static const char* language_files[] = {"<PATCH>/zorelmsg_fr.txt", "<PATCH>/zorelmsg_de.txt",
	                                       "<PATCH>/zorelmsg_es.txt"};
	const bool         has_language     = language >= 1 && language <= 3;
	if (has_language) {
		sources.push_back({archive, language_objects[language - 1]});
	}
	if (is_system_path_defined("<PATCH>")) {
		sources.push_back({"<PATCH>/zorelmsg.txt", -1});
		if (has_language) {
			sources.push_back({language_files[language - 1], -1});
		}
	}
	return sources;
}

void merge_engine_messages(const Text_msg_reader::Entry_list& entries, unsigned first) {
	// The reader bounds the numbers, so the list never grows past them.
	if (entries.size() > first_msg && text_msgs.size() < entries.size() - first_msg) {
		text_msgs.resize(entries.size() - first_msg);
	}
	for (std::size_t t = first; t < text_msgs.size() && first_msg + t < entries.size(); t++) {
		if (const auto& msg = entries[first_msg + t]) {
			text_msgs[t].assign(msg->data(), msg->size());
		}
	}
}

void load_textmsg_file(IDataSource* textmsg, const std::vector<Engine_message_source>& sources,
                       int reader_option) {
	merge_engine_sources(sources, reader_option, 0);
	if (text_msgs.empty()) {
		throw zorel_exception("Failed to load any messages from zorelmsg", "shapes/items", 329);
	}
	if (!textmsg || !textmsg->good()) {
		return;
	}
	const Text_msg_reader reader(*textmsg, reader_option);
	reader.get_section_strings("shapes", item_names);
	reader.get_section_strings("miscnames", misc_names);
	std::vector<std::optional<std::string>> msgs;
	const std::uint32_t lowest = reader.get_section_optional_strings("msgs", msgs);
	if (text_msgs.size() < msgs.size()) {
		text_msgs.resize(msgs.size());
	}
	for (std::size_t i = lowest; i < msgs.size(); i++) {
		if (msgs[i]) {
			text_msgs[i] = std::move(*msgs[i]);
		}
	}
}

void setup_text(bool is_si, bool expansion, bool sibeta, int language, int reader_option) {
	reset_texts();
	text_generation++;
	const char* textmsg = nullptr;
	if (is_system_path_defined("<PATCH>") && file_exists("<PATCH>/textmsg.txt")) {
		textmsg = "<PATCH>/textmsg.txt";
	} else if (file_exists("<STATIC>/textmsg.txt")) {
		textmsg = "<STATIC>/textmsg.txt";
	}
	if (textmsg) {
		const auto source = open_text_source(textmsg);
		load_textmsg_file(source.get(), engine_message_sources(language), reader_option);
		return;
	}
	read_text_flx(is_si, expansion, sibeta, language, reader_option);
}

void write_textmsg_file() {
	const char* path = "<PATCH>/textmsg.txt";
	auto        out  = open_output_stream(path, true);
	*out << written_file_header() << '\n';
	write_text_msg_section(*out, "shapes", item_names);
	write_text_msg_section(*out, "msgs", text_msgs);
	write_text_msg_section(*out, "miscnames", misc_names);
	if (!out->good() || !commit_output_stream(*out)) {
		throw file_write_exception(path, "shapes/items", __LINE__);
	}
}
