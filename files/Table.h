// A run of {uint16 size, uint32 absolute offset} records ended by 0xFFFF.
#ifndef ZOREL_FILES_TABLE_H
#define ZOREL_FILES_TABLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/U7file.h"

class Table : public U7file {
public:
	// Records from byte 0 with sizes and offsets within the data, ended by
	// 0xFFFF; position restored except when a size read ran out of data.
	static bool is_table(IDataSource& in);
	static bool is_table(IDataSource* in) { return in && is_table(*in); }
	// Opens the file; false when missing. Throws file_open_exception.
	static bool is_table(const File_locator& locator);

	void        build_index() override;
	Entry_range get_entry_range(std::uint32_t index) const override { return entries[index]; }
	~Table() override;
	std::size_t entry_count() const override { return entries.size(); }
	const char* archive_type_name() const override { return "TABLE"; }

protected:
	using U7file::U7file;

	std::vector<Entry_range> entries;
};

#endif
