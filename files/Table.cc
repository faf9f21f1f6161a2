#include "files/Table.h"

#include "files/exceptions.h"

static const char* const table_module = "files/Table";

namespace {
	enum class Table_check { valid, out_of_range, ran_out };

	// Walks the records from byte 0. A size read that runs out of data
	// fails the test: the read's own failure is tested, not whether the
	// source is still good, so a memory source whose terminator is its
	// last two bytes validates like a file.
	Table_check validate(IDataSource& in, std::size_t total) {
		in.seek(0);
		for (;;) {
			const std::uint16_t size = in.read_u16_le();
			if (in.fail()) {
				return Table_check::ran_out;
			}
			if (size == 0xFFFF) {
				return Table_check::valid;
			}
			// The size is tested before the offset is read, so that a short
			// object that is plainly no table is not left failed by a read
			// past its end (it can still be opened as a Flat).
			if (size > total) {
				return Table_check::out_of_range;
			}
			const std::uint32_t offset = in.read_u32_le();
			if (offset > total) {
				return Table_check::out_of_range;
			}
		}
	}
} // namespace

bool Table::is_table(IDataSource& in) {
	const std::size_t pos   = in.get_pos();
	const std::size_t total = in.get_size();
	if (total == 0) {
		return false;
	}
	switch (validate(in, total)) {
	case Table_check::valid:
		in.seek(pos);
		return true;
	case Table_check::out_of_range:
		in.seek(pos);
		return false;
	case Table_check::ran_out:
		break;
	}
	return false;
}

bool Table::is_table(const File_locator& locator) {
	IFileDataSource in(locator.name);
	return in.good() && is_table(in);
}

void Table::build_index() {
	if (!data) {
		throw file_read_exception(identifier.name, table_module, 35);
	}
	const std::size_t pos   = data->get_pos();
	const std::size_t total = data->get_size();
	if (total == 0) {
		throw wrong_file_type_exception(identifier.name, "TABLE", table_module, 38);
	}
	const Table_check check = validate(*data, total);
	if (check != Table_check::valid) {
		if (check == Table_check::out_of_range) {
			data->seek(pos);
		}
		throw wrong_file_type_exception(identifier.name, "TABLE", table_module, 38);
	}
	data->seek(pos);
	// Stop also on a failed read: the records read from pos need not be
	// those validated from byte 0. Every record takes 6 bytes.
	for (std::uint16_t size = data->read_u16_le(); size != 0xFFFF && !data->fail();
	     size               = data->read_u16_le()) {
		const std::uint32_t offset = data->read_u32_le();
		entries.push_back({offset, size});
	}
}

Table::~Table() {
	entries.clear();
}
