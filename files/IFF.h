// EA IFF-85 "FORM" files whose chunks are the objects (big-endian).
#ifndef ZOREL_FILES_IFF_H
#define ZOREL_FILES_IFF_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/U7file.h"

class IFF : public U7file {
public:
	// The first 4 bytes are "FORM"; position restored. A source of fewer
	// than 4 bytes is no IFF (a memory source is then left failed).
	static bool is_iff(IDataSource& in);
	static bool is_iff(IDataSource* in) { return in && is_iff(*in); }
	// Opens the file; false when missing. Throws file_open_exception.
	static bool is_iff(const File_locator& locator);

	void        build_index() override;
	Entry_range get_entry_range(std::uint32_t index) const override { return entries[index]; }
	~IFF() override;
	std::size_t entry_count() const override { return entries.size(); }
	const char* archive_type_name() const override { return "IFF"; }

protected:
	using U7file::U7file;

	std::vector<Entry_range> entries;
};

#endif
