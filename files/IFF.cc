#include "files/IFF.h"

#include <limits>

#include "files/exceptions.h"

static const char* const iff_module = "files/IFF";

bool IFF::is_iff(IDataSource& in) {
	const std::size_t pos = in.get_pos();
	in.seek(0);
	char id[4] = {};
	// The read happens even on a short source, leaving a memory source
	// failed: the manager relies on that to refuse objects of 1 to 3 bytes.
	in.read(id, 4);
	const bool whole = in.get_size() >= 4;
	in.seek(pos);
	return whole && id[0] == 'F' && id[1] == 'O' && id[2] == 'R' && id[3] == 'M';
}

bool IFF::is_iff(const File_locator& locator) {
	IFileDataSource in(locator.name);
	return in.good() && is_iff(in);
}

void IFF::build_index() {
	if (!data) {
		throw file_read_exception(identifier.name, iff_module, 43);
	}
	if (!is_iff(*data)) {
		throw wrong_file_type_exception(identifier.name, "IFF", iff_module, 46);
	}
	data->skip(4);
	const std::size_t form_length = data->read_u32_be();
	data->skip(4);
	// Each chunk moves the position by at least 9 bytes and reads past the
	// end yield all-ones sizes, so the loop ends on any data.
	while (data->get_pos() < form_length) {
		char id[4];
		data->read(id, 4); // The chunk id is not kept.
		const std::size_t size   = data->read_u32_be();
		const std::size_t offset = data->get_pos();
		// A failed stream reports all ones as its position.
		if (offset == 0 || size == 0 || offset == std::numeric_limits<std::size_t>::max()) {
			break;
		}
		entries.push_back({offset, size});
		data->seek(offset + size + (size & 1));
	}
}

IFF::~IFF() {
	entries.clear();
}
