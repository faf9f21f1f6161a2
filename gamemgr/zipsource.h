// Zip archives read through our own byte sources (minizip's unzip with
// read and seek callbacks), so an archive on disk, in memory or inside
// another file opens the same way. Member names match without regard to
// letter case.
#ifndef ZOREL_GAMEMGR_ZIPSOURCE_H
#define ZOREL_GAMEMGR_ZIPSOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IDataSource;

class Zip_reader {
public:
	// Opens the archive held in source, which is not owned, must outlive
	// the reader and is moved by nobody else meanwhile; is_open() tells
	// whether it is a zip archive at all.
	explicit Zip_reader(IDataSource& source);
	~Zip_reader();
	Zip_reader(const Zip_reader&)            = delete;
	Zip_reader& operator=(const Zip_reader&) = delete;

	bool is_open() const { return handle != nullptr; }

	// Makes the member called name (any letter case) current, wherever an
	// earlier walk stopped; false when there is none.
	bool locate(const std::string& name);
	// Walking the members: false when there is no first or next one.
	bool first();
	bool next();
	// Name and uncompressed size of the current member as the archive
	// declares them; false when they cannot be read.
	bool current_info(std::string& name, std::uint64_t& size);
	// Opens the current member for reading; false when it cannot be, or
	// when it is stored as it is and its data are longer or shorter than
	// its declared size (bad_zip).
	bool open_current();
	// Reads up to n bytes of the open member: the count read, 0 at its
	// end, negative on a damaged member.
	int read(void* buf, unsigned n);
	// Closes the open member; false when a complete read failed its CRC.
	bool close_current();

	// minizip's own result of the last locate, first, next, current_info,
	// open_current or close_current: 0, or a negative code such as
	// end_of_list after the last member (a damaged directory gives another)
	// or crc_error from close_current; param_error for a reader that is not
	// open or a member in the wrong state.
	int                  last_result() const { return result; }
	static constexpr int end_of_list = -100;
	static constexpr int param_error = -102;
	static constexpr int bad_zip     = -103;
	static constexpr int crc_error   = -105;

private:
	struct Stream;
	std::unique_ptr<Stream> stream;
	void*                   handle      = nullptr; // minizip's unzFile.
	bool                    member_open = false;
	int                     result      = 0;
};

#endif
