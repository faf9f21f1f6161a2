#include "files/U7file.h"

U7file::~U7file() = default;

Entry_range U7file::get_entry_range(std::uint32_t) const {
	return {};
}

std::unique_ptr<std::uint8_t[]> U7file::read_entry_buffer(std::uint32_t index, std::size_t& len,
                                                          bool add_nul) {
	len = 0;
	if (!data || index >= entry_count()) {
		return nullptr;
	}
	const Entry_range range = get_entry_range(index);
	// A hostile table must not force a huge allocation.
	if (!range_reachable(range, data->get_size())) {
		return nullptr;
	}
	// A short read of an earlier object must not hide this one.
	data->clear_error();
	data->seek(range.offset);
	if (!data->good()) {
		return nullptr;
	}
	// Zero-filled, so bytes the data cannot supply (and the NUL) read as 0.
	auto buf = std::make_unique<std::uint8_t[]>(range.size + (add_nul ? 1 : 0));
	if (range.size) {
		data->read(buf.get(), range.size);
	}
	len = range.size;
	return buf;
}

Entry_range Flat::get_entry_range(std::uint32_t) const {
	return {0, data ? data->get_size() : 0};
}
