// The few file-system services the file utilities take from the system.
#ifndef ZOREL_PLATFORM_POSIXFS_H
#define ZOREL_PLATFORM_POSIXFS_H

#include <fstream>
#include <string>

namespace platform {

	bool is_directory(const char* path); // Follows links.
	bool is_symlink(const char* path);
	bool is_regular_file(const char* path);
	// Both names lead to one existing file (device and inode).
	bool same_file(const char* a, const char* b);
	int  make_dir(const char* path, int mode); // 0 or -1, as mkdir.
	int  remove_dir(const char* path);         // 0 or -1, as rmdir.
	int  remove_path(const char* path);        // 0 or -1, as unlink.
	int  change_dir(const char* path);

	// The bytes a writer may still put on the file system that holds path,
	// or the nearest existing folder above it (statvfs: available blocks
	// times their size); -1 when that cannot be told.
	long long free_space(const char* path);
	// The file's modification time in nanoseconds; 0 when it cannot be read.
	long long modification_time_ns(const char* path);
	// The absolute path without links, "." or ".."; "" when it cannot be
	// resolved (a missing file among others).
	std::string real_path(const char* path);

	// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share, else
	// the password database's home + /.local/share; "" when none is known.
	std::string user_data_dir();
	// True when the descriptor is open (standard streams started closed are not).
	bool descriptor_is_open(int fd);

	// An output file stream that writes to a temporary file beside its target
	// and renames it over the target on commit(). Without commit() the target
	// is left as it was. A target that is a symbolic link keeps its link: the
	// file it names is the one replaced.
	class Replacing_ofstream : public std::ofstream {
	public:
		Replacing_ofstream(const std::string& target, std::ios_base::openmode mode);
		~Replacing_ofstream() override;

		bool is_ready() const { return !temp_name.empty() && is_open(); }
		// Flushes, closes and renames; false (target untouched) on any failure.
		// A second call returns the first call's result.
		bool commit();
		// Closes and removes the temporary file.
		void discard();

	private:
		std::string target_name;
		std::string temp_name;
		bool        done    = false;
		bool        success = false;
		int         unwinding_at_start;
	};

} // namespace platform

#endif
