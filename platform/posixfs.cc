/*
 * Wraps POSIX file calls in plain result values, and replaces files by way of a temporary one.
 * Replacing_ofstream writes beside its target; commit() renames the temporary file over the target
 * and discard() deletes it. The destructor settles the matter if neither has run. The done flag
 * marks that nothing is left to do, and success keeps the result for later commit() calls.
 */
#include "platform/posixfs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

	bool is_directory(const char* path) {
		struct stat st;
		return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
	}

	bool is_symlink(const char* path) {
		struct stat st;
		return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
	}

	bool is_regular_file(const char* path) {
		struct stat st;
		return stat(path, &st) == 0 && S_ISREG(st.st_mode);
	}

	// Compares device and inode, so two names of one file match, through links as well. False when
	// either cannot be read.
	bool same_file(const char* a, const char* b) {
		struct stat sa;
		struct stat sb;
		return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
		       sa.st_ino == sb.st_ino;
	}

	long long free_space(const char* path) {
		std::string at = path;
		struct statvfs fs;
		// A path that does not exist yet is measured at its nearest existing parent:
		// "/data/new/sub" is tried as "/data/new", then "/data", then "/". A bare name falls back
		// to ".". Errors other than a missing path give -1.
		while (statvfs(at.c_str(), &fs) != 0) {
			const auto sep = at.find_last_of('/');
			if (errno != ENOENT || at.empty() || at == "/" || at == ".") {
				return -1;
			}
			at = sep == std::string::npos ? "." : sep == 0 ? "/" : at.substr(0, sep);
		}
		const unsigned long long bytes =
		        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
		return static_cast<long long>(std::min<unsigned long long>(bytes, LLONG_MAX));
	}

	long long modification_time_ns(const char* path) {
		struct stat st;
		if (stat(path, &st) != 0) {
			return 0;
		}
		return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
	}

	std::string real_path(const char* path) {
		char* resolved = realpath(path, nullptr);
		if (!resolved) {
			return std::string();
		}
		std::string out = resolved;
		std::free(resolved);
		return out;
	}

	int make_dir(const char* path, int mode) {
		return mkdir(path, static_cast<mode_t>(mode)) == 0 ? 0 : -1;
	}

	int remove_dir(const char* path) {
		return rmdir(path) == 0 ? 0 : -1;
	}

	int remove_path(const char* path) {
		// Removes a symbolic link itself, not the file it names.
		return unlink(path) == 0 ? 0 : -1;
	}

	int change_dir(const char* path) {
		return chdir(path) == 0 ? 0 : -1;
	}

	std::string user_data_dir() {
		const char* xdg = std::getenv("XDG_DATA_HOME");
		// A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
		if (xdg && *xdg == '/') {
			return xdg;
		}
		const char* home = std::getenv("HOME");
		if (home && *home) {
			return std::string(home) + "/.local/share";
		}
		if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
			return std::string(pw->pw_dir) + "/.local/share";
		}
		return std::string();
	}

	bool descriptor_is_open(int fd) {
		return fcntl(fd, F_GETFD) != -1;
	}

	namespace {
		// The file a write to target really replaces: a symbolic link is
		// followed, so that saving keeps the link and updates what it names.
		std::string resolve_link(const std::string& target) {
			if (!is_symlink(target.c_str())) {
				return target;
			}
			char* real = realpath(target.c_str(), nullptr);
			if (!real) {
				return target; // A dangling link is replaced like a file.
			}
			std::string resolved(real);
			std::free(real);
			return resolved;
		}

		// The mode a newly created file would get: kept from the file it
		// replaces, else the usual 0666 less the process's umask.
		mode_t mode_for(const std::string& target) {
			struct stat st;
			if (stat(target.c_str(), &st) == 0) {
				return st.st_mode & 07777;
			}
			// The mask can be read only by setting it, so it is put back at once. A mask of 022
			// gives 0644.
			const mode_t mask = umask(022);
			umask(mask);
			return 0666 & ~mask;
		}
	} // namespace

	Replacing_ofstream::Replacing_ofstream(const std::string& target, std::ios_base::openmode mode)
	    : target_name(resolve_link(target)), unwinding_at_start(std::uncaught_exceptions()) {
		done = true; // Nothing to commit until the temporary file is open.
		if (is_directory(target_name.c_str())) {
			return;
		}
		std::string pattern = target_name + ".tmpXXXXXX";
		// The temporary file lies in the target's own folder, because rename() cannot cross file
		// systems. mkstemp() writes the final name into pattern.
		const int   fd      = mkstemp(pattern.data());
		if (fd < 0) {
			return;
		}
		// mkstemp() makes the file readable by its owner alone, and the rename would carry that
		// mode over to the target.
		fchmod(fd, mode_for(target_name));
		::close(fd);
		temp_name = pattern;
		open(temp_name, mode | std::ios_base::out | std::ios_base::trunc);
		if (!is_open()) {
			std::remove(temp_name.c_str());
			temp_name.clear();
			return;
		}
		done = false;
	}

	// The exception count is compared with the one at construction, so a stream made while an
	// earlier exception is already unwinding can still commit.
	Replacing_ofstream::~Replacing_ofstream() {
		if (done) {
			return;
		}
		// A writer that is being unwound by an exception did not finish: its
		// half-written file must not replace a good one.
		if (std::uncaught_exceptions() > unwinding_at_start) {
			discard();
		} else if (!commit()) {
			std::fprintf(stderr, "Error writing to file %s\n", target_name.c_str());
		}
	}

	bool Replacing_ofstream::commit() {
		if (done) {
			return success;
		}
		if (!is_ready()) {
			done           = true;
			return success = false;
		}
		flush();
		// Write errors are looked at after the flush, and those of close() through fail(). Only
		// then does the rename replace the old file; on any failure the old file stays and the
		// temporary one is removed.
		const bool written = good();
		close();
		if (written && !fail() && std::rename(temp_name.c_str(), target_name.c_str()) == 0) {
			done           = true;
			return success = true;
		}
		std::remove(temp_name.c_str());
		done           = true;
		return success = false;
	}

	// Has no effect after a commit().
	void Replacing_ofstream::discard() {
		if (done) {
			return;
		}
		if (is_open()) {
			close();
		}
		if (!temp_name.empty()) {
			std::remove(temp_name.c_str());
		}
		done    = true;
		success = false;
	}

} // namespace platform
