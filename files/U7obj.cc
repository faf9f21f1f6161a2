/*
 * Fetches single objects through the shared archive cache, either as a fresh copy on each call or
 * as bytes kept from one load. Archives are looked up with errors allowed, so one that is not
 * found counts as absent, while an exception from indexing still passes through. Archive_object
 * and Layered_object leave the range checks and the copying to U7file::read_entry_buffer;
 * Buffered_object::load makes similar checks itself and also notes which archive supplied the
 * bytes.
 */
#include "files/U7obj.h"

#include <algorithm>
#include <cstring>

#include "files/U7file.h"
#include "files/U7fileman.h"

static const std::string patch_prefix = "<PATCH>/";

// --- Archive_object ---------------------------------------------------------

std::unique_ptr<std::uint8_t[]> Archive_object::retrieve(std::size_t& len, bool add_nul) const {
	len             = 0;
	U7file* archive = U7file_manager::get_ptr()->get_file_object(file, true);
	if (!archive) {
		return nullptr;
	}
	return archive->read_entry_buffer(objnum, len, add_nul);
}

// --- IZorelDataSource -------------------------------------------------------

IZorelDataSource::IZorelDataSource(const File_locator& file, int objnum) {
	// A negative number names no object (and would wrap to a huge index).
	if (objnum < 0) {
		return;
	}
	std::size_t len   = 0;
	auto        bytes = Archive_object(file, static_cast<std::uint32_t>(objnum)).retrieve(len);
	// A null result comes with len 0, and take() turns it into a source without data.
	take(std::move(bytes), len);
}

IZorelDataSource::IZorelDataSource(const File_locator& lower, const File_locator& upper,
                                   int objnum) {
	if (objnum < 0) {
		return;
	}
	std::size_t len = 0;
	auto bytes = Buffered_object(lower, upper, static_cast<std::uint32_t>(objnum)).retrieve(len);
	take(std::move(bytes), len);
}

// --- Layered_object ---------------------------------------------------------

void Layered_object::add_layer(const File_locator& locator) {
	U7file* file = U7file_manager::get_ptr()->get_file_object(locator, true);
	// An absent archive still gets a layer, with a null file and count 0, so retrieve() has to
	// test the pointer.
	layers.push_back({file, file ? file->entry_count() : 0,
	                  locator.name.compare(0, patch_prefix.size(), patch_prefix) == 0});
}

Layered_object::Layered_object(const File_locator& only) {
	add_layer(only);
}

Layered_object::Layered_object(const File_locator& lower, const File_locator& upper) {
	add_layer(lower);
	add_layer(upper);
}

Layered_object::Layered_object(const File_locator& a, const File_locator& b,
                               const File_locator& c) {
	add_layer(a);
	add_layer(b);
	add_layer(c);
}

Layered_object::Layered_object(const std::vector<File_locator>& files) {
	for (const auto& locator : files) {
		add_layer(locator);
	}
}

std::size_t Layered_object::entry_count() const {
	std::size_t count = 0;
	for (const auto& layer : layers) {
		count = std::max(count, layer.count);
	}
	return count;
}

std::unique_ptr<std::uint8_t[]> Layered_object::retrieve(std::uint32_t objnum, std::size_t& len,
                                                         bool& from_patch) const {
	// Goes from the last layer to the first. If the last of three layers holds object 5 with
	// length 0 and the middle one holds 12 bytes, the last is passed over and the 12 bytes are
	// returned with the middle layer's from_patch.
	for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
		from_patch = layer->from_patch;
		len        = 0;
		if (!layer->file) {
			continue;
		}
		auto bytes = layer->file->read_entry_buffer(objnum, len, false);
		if (bytes && len > 0) {
			return bytes;
		}
	}
	from_patch = false;
	len        = 0;
	return nullptr;
}

// --- Buffered_object --------------------------------------------------------

Buffered_object::Buffered_object(const File_locator& file, std::uint32_t n)
    : source(file), objnum(n) {
	load({{file, n}});
}

Buffered_object::Buffered_object(const File_locator& lower, const File_locator& upper,
                                 std::uint32_t n)
    : source(lower), objnum(n) {
	// load() takes the first candidate that has the object, so the arguments are listed backwards
	// to let the later one win.
	load({{upper, n}, {lower, n}});
}

Buffered_object::Buffered_object(const File_locator& a, const File_locator& b,
                                 const File_locator& c, std::uint32_t n)
    : source(a), objnum(n) {
	load({{c, n}, {b, n}, {a, n}});
}

Buffered_object::Buffered_object(const File_locator& a, const File_locator& b,
                                 const File_locator& c, const File_locator& d, std::uint32_t n)
    : source(a), objnum(n) {
	load({{d, n}, {c, n}, {b, n}, {a, n}});
}

Buffered_object::Buffered_object(const std::vector<File_locator>& files, std::uint32_t n)
    : source(files.empty() ? File_locator() : files.front()), objnum(n) {
	std::vector<Archive_object> candidates;
	candidates.reserve(files.size());
	// The list keeps its order here, so its front wins, the reverse of a Layered_object over the
	// same list.
	for (const auto& file : files) {
		candidates.emplace_back(file, n);
	}
	load(candidates);
}

Buffered_object::Buffered_object(const Buffered_object& other)
    : size(other.size), source(other.source), objnum(other.objnum) {
	if (other.data) {
		data = std::make_unique<std::uint8_t[]>(size);
		std::memcpy(data.get(), other.data.get(), size);
	}
}

Buffered_object& Buffered_object::operator=(const Buffered_object& other) {
	if (this != &other) {
		// The copy is made first, so a failed allocation leaves this object as it was.
		Buffered_object copy(other);
		*this = std::move(copy);
	}
	return *this;
}

// When no candidate fits, data stays null, size 0 and source as the constructor set it.
void Buffered_object::load(const std::vector<Archive_object>& candidates) {
	for (const auto& candidate : candidates) {
		U7file* archive = U7file_manager::get_ptr()->get_file_object(candidate.file, true);
		if (!archive || !archive->get_data() || candidate.objnum >= archive->entry_count()) {
			continue;
		}
		IDataSource&      in    = *archive->get_data();
		const Entry_range range = archive->get_entry_range(candidate.objnum);
		// An empty object is passed over like a missing one. A range may still run past the end:
		// offset 90 with size 20 in 100 bytes is accepted, and as the buffer below starts zeroed,
		// its last 10 bytes stay 0.
		if (range.size == 0 || !U7file::range_reachable(range, in.get_size())) {
			continue;
		}
		// The source belongs to the cached archive and is shared with its other users. An error
		// left by an earlier read has to go before the seek, because a failed stream ignores
		// seeks.
		in.clear_error();
		in.seek(range.offset);
		if (!in.good()) {
			continue;
		}
		auto bytes = std::make_unique<std::uint8_t[]>(range.size);
		in.read(bytes.get(), range.size);
		data   = std::move(bytes);
		size   = range.size;
		source = candidate.file;
		return;
	}
}

std::unique_ptr<std::uint8_t[]> Buffered_object::retrieve(std::size_t& len, bool add_nul) const {
	len = size;
	if (size == 0) {
		return nullptr;
	}
	auto copy = std::make_unique<std::uint8_t[]>(size + (add_nul ? 1 : 0));
	std::memcpy(copy.get(), data.get(), size);
	if (add_nul) {
		copy[size] = 0;
	}
	return copy;
}
