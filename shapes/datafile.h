// The section readers and writers of every shape data file, text and
// binary, and the two-copy text data file that most of them live in.
//
// A text data file is a text message file with a "version" section and one
// section per data item. Its static copy comes with the game (an object of
// the engine's own archive for the two Ultima VII games, a file in
// <STATIC> otherwise) and its patch copy sits in <PATCH>; both are read
// into one map, section by section, static lines first. Saving writes the
// patch copy from the marks the records carry about origin and edits.
//
// A reader applies one section (or one binary file) to a map through three
// stateless functors: an ID reader that gives the key, a data functor that
// reads the values and a patch functor that marks the entry; a writer
// writes one section (or one binary file) through a writer functor that
// tests an entry and writes its line. The functors are in
// shapes/datafunctors.h.
#ifndef ZOREL_SHAPES_DATAFILE_H
#define ZOREL_SHAPES_DATAFILE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gamemgr/zorel_game.h"

// "<BUNDLE>/" + file when that alias is defined and the file exists there,
// else "<DATA>/" + file: where the engine's own archives are found.
std::string engine_archive_path(const std::string& file);

// The first line of every sectioned text file the editor writes, without
// its line end: "#\tZorel 1.13.1git" + kind + "\tWritten by ZorelStudio.".
std::string written_file_header(const char* kind = " text message file.");

class ODataSource;

// The count prefix of the record files: one byte n when n < 255, else 255
// and n as a little-endian u16.
void write_count(ODataSource& out, int n);

class Base_reader {
public:
	explicit Base_reader(bool version_byte = false) : has_version_byte(version_byte) {}
	Base_reader(const Base_reader&)            = delete;
	Base_reader& operator=(const Base_reader&) = delete;

	// Reads one entry (a text line, or a binary record) from in. index is
	// the line's entry number or the record number.
	virtual void read_entry(std::istream& in, int index, int version, bool patch, Zorel_Game game,
	                        bool binary) = 0;
	// The bytes of one whole binary record of a file of this version (0:
	// not known). A record cut short by the end of the file is not read.
	virtual std::size_t binary_record_size(int version) const = 0;
	virtual ~Base_reader()                                    = default;

	// Feeds every non-empty line to read_entry, then empties lines. One
	// string stream is reused for all the lines.
	void parse(std::vector<std::string>& lines, int version, bool patch, Zorel_Game game);

	// Reads one binary record file (path with aliases); nothing happens
	// when it does not exist or cannot be opened.
	void read_binary_file(const char* path, bool patch, Zorel_Game game);
	// Games 1 and 2: the record file kept as object objnum of the engine's
	// resource archive, read as static data. Other games read nothing.
	void read_binary_resource(Zorel_Game game, int objnum);

protected:
	// The version byte, the count prefix and the whole records of bytes.
	void read_binary_data(const std::string& bytes, bool patch, Zorel_Game game);

	std::uint8_t has_version_byte;
};

class Base_writer {
public:
	// name: the section name of a text writer, the output path of a
	// binary one. version_byte: written before a binary file's count (-1:
	// none).
	Base_writer(std::string name, int num_shapes, int version_byte = -1)
	    : name(std::move(name)), version_byte(version_byte), num_shapes(num_shapes) {}
	Base_writer(const Base_writer&)            = delete;
	Base_writer& operator=(const Base_writer&) = delete;

	// The number of entries write_data writes.
	virtual int count_entries() const = 0;
	// Writes the entry lines (or records), in ascending key order.
	virtual void write_data(std::ostream& out, Zorel_Game game) = 0;
	virtual ~Base_writer()                                      = default;

	// The count, made on first need.
	int get_entry_count() {
		if (entry_count < 0) {
			entry_count = count_entries();
		}
		return entry_count;
	}
	const std::string& get_name() const { return name; }

	// "%%section " name, the entries, "%%endsection"; nothing when the
	// count is below 1.
	void write_section(std::ostream& out, Zorel_Game game);
	// Writes the binary record file at name: the version byte, the count
	// prefix and the records. With no record to write, only a file there
	// that claims records is written over (holding none, so that removed
	// records stay removed); otherwise nothing is written or created.
	// Throws file_open_exception or file_write_exception (the previous
	// file then stays).
	void write_binary(Zorel_Game game);

protected:
	// Whether the file at name claims at least one record.
	bool file_claims_records() const;

	std::string name;
	int         version_byte;
	int         entry_count = -1;
	int         num_shapes;
};

namespace datafile_detail {
	// Whether a data functor reads binary records of a known size.
	template <class Data, class = void> struct has_record_size : std::false_type {};
	template <class Data>
	struct has_record_size<Data, std::void_t<decltype(Data::record_size(0))>> : std::true_type {};
} // namespace datafile_detail

template <class Info, class Data, class Patch, class ID>
class Functor_multidata_reader final : public Base_reader {
public:
	using Map = std::map<int, Info>;

	explicit Functor_multidata_reader(Map& map, bool version_byte = false)
	    : Base_reader(version_byte), info(&map) {}

	void read_entry(std::istream& in, int index, int version, bool patch, Zorel_Game game,
	                bool binary) override {
		const int key = ID()(in, index, version, binary);
		if (key < 0) {
			return;
		}
		Info& entry = (*info)[key];
		Data()(in, version, patch, game, entry);
		Patch()(in, version, patch, game, entry);
	}

	std::size_t binary_record_size(int version) const override {
		if constexpr (datafile_detail::has_record_size<Data>::value) {
			return Data::record_size(version);
		} else {
			(void)version;
			return 0;
		}
	}

private:
	Map* info;
};

template <class Info, class Writer> class Functor_multidata_writer final : public Base_writer {
public:
	using Map = std::map<int, Info>;

	// Counts its entries at once.
	Functor_multidata_writer(std::string name, Map& map, int num_shapes, int version_byte = -1)
	    : Base_writer(std::move(name), num_shapes, version_byte), info(&map) {
		entry_count = count_entries();
	}

	int count_entries() const override {
		int n = 0;
		for (const auto& kv : *info) {
			n += Writer().test(kv.second) ? 1 : 0;
		}
		return n;
	}

	void write_data(std::ostream& out, Zorel_Game game) override {
		for (auto& kv : *info) {
			if (Writer().test(kv.second)) {
				Writer().write(out, kv.first, game, kv.second);
			}
		}
	}

private:
	Map* info;
};

using Reader_list = std::vector<std::unique_ptr<Base_reader>>;
using Writer_list = std::vector<std::unique_ptr<Base_writer>>;

// Reads the text data file name (no folder, no ".txt") from its static and
// patch copies: the i-th section by the i-th reader, static lines before
// patch lines, each copy with its own version (1 when it has none).
// resource is the static copy's object in the engine archive (games 1 and
// 2; missing there: an empty copy, silently). Throws file_open_exception
// for a missing static file of other games (nothing read then) and, unless
// editing, for a patch copy that exists but cannot be opened.
void load_text_data_file(const char* name, const Reader_list& readers,
                         const std::vector<std::string_view>& sections, bool editing,
                         Zorel_Game game, int resource);

// Writes "<PATCH>/" name ".txt": header, version section, the sections
// with entries in list order. When no writer has an entry, the patch copy
// is written (header and version only) only when it holds entries of
// these sections, so that removed entries stay removed; otherwise nothing
// is written (an existing file keeps its bytes). Throws file_open_exception, or
// file_write_exception when the file cannot be completed (the old copy
// then stays).
// kind is the header's word for the file (written_file_header).
void save_text_data_file(const char* name, const Writer_list& writers, int version,
                         Zorel_Game game, const char* kind = " text message file.");

#endif
