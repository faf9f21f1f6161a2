/*
 * Finds or opens the archive behind a locator and keeps it in one map for the whole process. A
 * lookup that misses goes to open_nested when the locator's index is 0 or more, else to
 * open_plain; both try the layouts in turn, and the result is cached before its raw pointer is
 * returned. Opening a nested archive comes back through the same lookup for the file around it, so
 * that file is cached too.
 */
#include "files/U7fileman.h"

#include "files/Flex.h"
#include "files/IFF.h"
#include "files/Table.h"
#include "files/U7obj.h"
#include "files/exceptions.h"

U7file_manager* U7file_manager::get_ptr() {
	static U7file_manager instance;
	return &instance;
}

std::unique_ptr<U7file> U7file_manager::open_nested(const File_locator& locator) {
	std::unique_ptr<IDataSource> source = make_nested_source(locator, locator.index);
	if (!source->good()) {
		return nullptr;
	}
	if (IFF::is_iff(*source)) {
		return std::make_unique<U7DataBuffer<IFF>>(locator, std::move(source));
	}
	if (Flex::is_flex(*source)) {
		return std::make_unique<U7DataBuffer<Flex>>(locator, std::move(source));
	}
	if (Table::is_table(*source)) {
		return std::make_unique<U7DataBuffer<Table>>(locator, std::move(source));
	}
	// The tests leave a too-short object failed: that is no Flat either.
	if (source->good()) {
		return std::make_unique<U7DataBuffer<Flat>>(locator, std::move(source));
	}
	return nullptr;
}

std::unique_ptr<U7file> U7file_manager::open_plain(const File_locator& locator) {
	if (IFF::is_iff(locator)) {
		return std::make_unique<U7DataFile<IFF>>(locator);
	}
	if (Flex::is_flex(locator)) {
		return std::make_unique<U7DataFile<Flex>>(locator);
	}
	if (Table::is_table(locator)) {
		return std::make_unique<U7DataFile<Table>>(locator);
	}
	if (locator.exists()) {
		return std::make_unique<U7DataFile<Flat>>(locator);
	}
	return nullptr;
}

U7file* U7file_manager::get_file_object(const File_locator& locator, bool allow_errors) {
	const auto found = cache.find(locator);
	if (found != cache.end()) {
		return found->second.get();
	}
	std::unique_ptr<U7file> archive =
	        locator.index >= 0 ? open_nested(locator) : open_plain(locator);
	if (!archive) {
		if (allow_errors) {
			return nullptr;
		}
		throw file_open_exception(locator.name, "files/U7fileman", 83);
	}
	U7file* result = archive.get();
	// Stored only once fully built: an archive that throws or is not found leaves no entry, and
	// the next call tries again.
	cache[locator] = std::move(archive);
	return result;
}

bool U7file_manager::contains(const File_locator& locator) const {
	return cache.count(locator) != 0;
}

void U7file_manager::reset() {
	cache.clear();
}

std::size_t archive_entry_count(const File_locator& locator) {
	U7file* archive = U7file_manager::get_ptr()->get_file_object(locator, true);
	return archive ? archive->entry_count() : 0;
}

bool source_is_good(IDataSource* source) {
	return source && source->good();
}

std::unique_ptr<IZorelDataSource> make_nested_source(const File_locator& file, int objnum) {
	// The index must be -1 here: with a nested index kept, looking up the file would call
	// open_nested for the same locator again, without end.
	return std::make_unique<IZorelDataSource>(File_locator(file.name, -1), objnum);
}
