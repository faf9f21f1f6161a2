// Ways of getting at one archive object through the archive cache: one
// object of one archive, a memory source over a copy of it, an object
// looked up through layers where later layers (the patch folder) win, and
// an object loaded once from the first archive that holds it.
#ifndef ZOREL_FILES_U7OBJ_H
#define ZOREL_FILES_U7OBJ_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "files/databuf.h"
#include "files/locator.h"

class U7file;

struct Archive_object {
	File_locator  file;
	std::uint32_t objnum = 0;

	Archive_object(File_locator f, std::uint32_t n) : file(std::move(f)), objnum(n) {}

	// A copy of the object (see U7file::read_entry_buffer): null with len 0
	// when the archive cannot be opened or the object cannot be read; a
	// non-null array with len 0 for an empty object. The caller owns it.
	std::unique_ptr<std::uint8_t[]> retrieve(std::size_t& len, bool add_nul = false) const;
};

// A memory source owning a copy of one archive object; it has no data
// (good false, get_size 0) when the object is absent or unreadable.
class IZorelDataSource : public IBufferDataSource {
public:
	IZorelDataSource(const File_locator& file, int objnum);
	// The object of upper when it exists and is not empty, else lower's.
	IZorelDataSource(const File_locator& lower, const File_locator& upper, int objnum);
};

// One object through several archives; later layers take precedence and
// an empty object lets an earlier layer show through. Holds pointers into
// the archive cache: use it within one operation only.
class Layered_object {
public:
	explicit Layered_object(const File_locator& only);
	Layered_object(const File_locator& lower, const File_locator& upper);
	Layered_object(const File_locator& a, const File_locator& b, const File_locator& c);
	explicit Layered_object(const std::vector<File_locator>& files);

	// The largest object count of the layers; 0 without layers.
	std::size_t entry_count() const;
	// The object of the last layer that has it non-empty, from_patch telling
	// whether that layer is in "<PATCH>/". Null, len 0 and from_patch false
	// when none has it. The caller owns the result.
	std::unique_ptr<std::uint8_t[]> retrieve(std::uint32_t objnum, std::size_t& len,
	                                         bool& from_patch) const;

private:
	struct Layer {
		U7file*     file; // Owned by the cache; null when absent.
		std::size_t count;
		bool        from_patch;
	};
	void add_layer(const File_locator& locator);

	std::vector<Layer> layers;
};

// One object loaded once from the first candidate archive that holds it
// non-empty. Owns its bytes; copies duplicate them; stays valid across a
// reset of the cache.
class Buffered_object {
public:
	Buffered_object(const File_locator& file, std::uint32_t objnum);
	// upper (the patch copy) first, then lower.
	Buffered_object(const File_locator& lower, const File_locator& upper, std::uint32_t objnum);
	Buffered_object(const File_locator& a, const File_locator& b, const File_locator& c,
	                std::uint32_t objnum);
	Buffered_object(const File_locator& a, const File_locator& b, const File_locator& c,
	                const File_locator& d, std::uint32_t objnum);
	// Tried in the list's own order.
	Buffered_object(const std::vector<File_locator>& files, std::uint32_t objnum);

	Buffered_object(const Buffered_object& other);
	Buffered_object& operator=(const Buffered_object& other);
	Buffered_object(Buffered_object&&) noexcept            = default;
	Buffered_object& operator=(Buffered_object&&) noexcept = default;
	~Buffered_object()                                     = default;

	// A fresh copy of the bytes (plus a 0 byte with add_nul), len = size;
	// null with len 0 when nothing was found. The caller owns it.
	std::unique_ptr<std::uint8_t[]> retrieve(std::size_t& len, bool add_nul = false) const;

	std::size_t get_size() const { return size; }
	// The archive that supplied the object (the first locator when none).
	const File_locator& get_source() const { return source; }
	std::uint32_t       get_objnum() const { return objnum; }

private:
	void load(const std::vector<Archive_object>& candidates);

	std::unique_ptr<std::uint8_t[]> data;
	std::size_t                     size = 0;
	File_locator                    source;
	std::uint32_t                   objnum;
};

#endif
