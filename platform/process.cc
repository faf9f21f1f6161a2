#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

	bool spawn_detached(const std::vector<std::string>& argv, std::string& error) {
		if (argv.empty() || argv[0].empty()) {
			error = "no program named";
			return false;
		}
		std::vector<char*> args;
		args.reserve(argv.size() + 1);
		for (const std::string& a : argv) {
			args.push_back(const_cast<char*>(a.c_str()));
		}
		args.push_back(nullptr);
		// An intermediate process starts the program and ends at once, so the
		// program is adopted by the system rather than left as our child. Its
		// exit status carries the spawn's result back.
		const pid_t middle = fork();
		if (middle < 0) {
			error = std::strerror(errno);
			return false;
		}
		if (middle == 0) {
			pid_t     pid = 0;
			const int rc  = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
			_exit(rc == 0 ? 0 : (rc & 0x7f) + 1);
		}
		int status = 0;
		while (waitpid(middle, &status, 0) < 0) {
			if (errno != EINTR) {
				error = std::strerror(errno);
				return false;
			}
		}
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
			error = WIFEXITED(status) ? std::strerror(WEXITSTATUS(status) - 1) : "start-up failed";
			return false;
		}
		return true;
	}

} // namespace platform
