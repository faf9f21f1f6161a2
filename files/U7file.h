// Archives: files (or objects of other archives) that hold a numbered
// sequence of objects. U7file is the common interface; Flat sees any file
// as an archive of one object. The Flex, IFF and Table layouts have their
// own modules. An archive reads its whole table when it is built and then
// copies objects out on request.
#ifndef ZOREL_FILES_U7FILE_H
#define ZOREL_FILES_U7FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "files/databuf.h"
#include "files/locator.h"

// One object of an archive: offset absolute within the archive's data
// source. {0, 0} is an empty object.
struct Entry_range {
	std::size_t offset = 0;
	std::size_t size   = 0;
};

class U7file {
public:
	U7file(const U7file&)            = delete;
	U7file& operator=(const U7file&) = delete;

	// Reads the table; the kinds with a table throw file_read_exception
	// without data and wrong_file_type_exception for the wrong layout.
	virtual void build_index() {}
	// The range of object index; index must be below entry_count().
	virtual Entry_range get_entry_range(std::uint32_t index) const;
	virtual ~U7file();
	virtual std::size_t entry_count() const       = 0;
	virtual const char* archive_type_name() const = 0;

	// A copy of object index (len = its length; with add_nul one more 0
	// byte). Null with len 0 when there is no data, the index is out of
	// range, the offset cannot be reached or the length exceeds the whole
	// data. Bytes the data cannot supply read as 0. The caller owns it.
	std::unique_ptr<std::uint8_t[]> read_entry_buffer(std::uint32_t index, std::size_t& len,
	                                                  bool add_nul = false);

	// False for a range that no data of total bytes can hold any of: longer
	// than the whole data, or starting at or beyond its end with bytes to
	// read. Such damaged entries are refused rather than allocated.
	static bool range_reachable(const Entry_range& range, std::size_t total) {
		return range.size <= total &&
		       (range.offset < total || (range.offset == total && range.size == 0));
	}

	const File_locator& get_identifier() const { return identifier; }
	// The archive's source (owned by the archive); null when it has none.
	IDataSource* get_data() const { return data.get(); }

protected:
	U7file(File_locator id, std::unique_ptr<IDataSource> source)
	    : identifier(std::move(id)), data(std::move(source)) {}

	File_locator                 identifier;
	std::unique_ptr<IDataSource> data;
};

// Any other file: its whole data is object 0, whatever index is asked.
class Flat : public U7file {
public:
	Entry_range get_entry_range(std::uint32_t index) const override;
	std::size_t entry_count() const override { return 1; }
	const char* archive_type_name() const override { return "FLAT"; }

protected:
	using U7file::U7file;
};

// An archive of kind T read from the file locator.name. A missing file
// gives an archive without entries; an existing file that cannot be opened
// throws file_open_exception, one of the wrong kind the index's exception.
template <class T> class U7DataFile : public T {
public:
	explicit U7DataFile(const File_locator& locator)
	    : T(locator, std::make_unique<IFileDataSource>(locator.name)) {
		if (this->data->good()) {
			this->build_index();
		}
	}
};

// An archive of kind T over a source it takes over (an archive nested in
// another archive's object). Throws as build_index does.
template <class T> class U7DataBuffer : public T {
public:
	U7DataBuffer(const File_locator& locator, std::unique_ptr<IDataSource> source)
	    : T(locator, std::move(source)) {
		this->build_index();
	}
};

#endif
