// Starting another program: the external image editor runs beside the
// editor, on an argument vector (no shell ever reads it), and is not
// waited for.
#ifndef ZOREL_PLATFORM_PROCESS_H
#define ZOREL_PLATFORM_PROCESS_H

#include <string>
#include <vector>

namespace platform {

	// Starts argv[0] (looked up in PATH when it has no slash) with argv as
	// its arguments and returns without waiting for it; the program is not
	// our child afterwards, so nothing is left to reap. False, with the
	// reason in error, when argv is empty or the program cannot be started.
	bool spawn_detached(const std::vector<std::string>& argv, std::string& error);

} // namespace platform

#endif
