// The archive cache: one process-wide manager opens each archive once,
// recognises its layout from its bytes and keeps it until the next game is
// opened (reset). Pointers it hands out are valid until reset.
#ifndef ZOREL_FILES_U7FILEMAN_H
#define ZOREL_FILES_U7FILEMAN_H

#include <cstddef>
#include <map>
#include <memory>

#include "files/U7file.h"
#include "files/locator.h"

class IZorelDataSource;

class U7file_manager {
public:
	// The one instance of the process.
	static U7file_manager* get_ptr();

	// The cached archive of locator, opened and cached on first use: IFF,
	// Flex, Table, else Flat (for a nested object only while its source is
	// still good). Null when there is none and allow_errors; otherwise
	// file_open_exception naming locator.name. Exceptions of an archive
	// indexing itself pass through. Owned by the manager.
	U7file* get_file_object(const File_locator& locator, bool allow_errors = false);
	bool    contains(const File_locator& locator) const;
	// Destroys every cached archive (a game was opened).
	void reset();

	U7file_manager()                                 = default;
	U7file_manager(const U7file_manager&)            = delete;
	U7file_manager& operator=(const U7file_manager&) = delete;

private:
	std::unique_ptr<U7file> open_nested(const File_locator& locator);
	std::unique_ptr<U7file> open_plain(const File_locator& locator);

	std::map<File_locator, std::unique_ptr<U7file>> cache;
};

// entry_count of the cached archive; 0 when it cannot be opened.
std::size_t archive_entry_count(const File_locator& locator);
// Not null and good.
bool source_is_good(IDataSource* source);
// A source owning a copy of object objnum of the archive {file.name, -1}
// (file.index is ignored). Never null; it has no data when the object is
// absent or unreadable.
std::unique_ptr<IZorelDataSource> make_nested_source(const File_locator& file, int objnum);

#endif
