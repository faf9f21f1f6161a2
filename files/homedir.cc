// Home and data folders and the console logs of the file utilities.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "files/utils.h"
#include "platform/posixfs.h"

namespace {
	std::string home_dir;
	bool        stdout_redirected = false;
	bool        stderr_redirected = false;
} // namespace

std::string query_local_appdata() {
	return platform::user_data_dir();
}

std::string get_home_dir() {
	if (!home_dir.empty()) {
		return home_dir;
	}
	if (is_system_path_defined("<HOME>") && get_system_path("<HOME>") == ".") {
		home_dir = ".";
	} else {
		const std::string dir = query_local_appdata();
		home_dir              = dir.empty() ? std::string(".") : dir + "/Zorel";
	}
	return home_dir;
}

void set_home_dir(std::string dir) {
	home_dir = std::move(dir);
}

void setup_program_paths() {
	const std::string home = get_home_dir();
	if (!is_system_path_defined("<HOME>") || get_system_path("<HOME>") != ".") {
		add_system_path("<HOME>", home);
	}
	add_system_path("<CONFIG>", home);
	add_system_path("<SAVEHOME>", home);
	add_system_path("<GAMEHOME>", ".");
	// The home folder sits in the user's data folder, which may not exist
	// yet on a fresh account.
	make_directory("<HOME>", 0755, home != ".");
	make_directory("<CONFIG>", 0755);
	make_directory("<SAVEHOME>", 0755);
}

void setup_data_dir(const std::string& data_path, const char* argv0) {
	auto holds_data = [](const std::string& dir) {
		add_system_path("<DATA>", dir);
		return file_exists("<DATA>/zorel.flx");
	};
	if (holds_data(data_path) || holds_data("data")) {
		return;
	}
	std::string program = argv0 ? argv0 : "";
	auto        sep     = program.rfind('/');
	if (sep == std::string::npos) {
		sep = program.rfind('\\');
	}
	const std::string beside =
	        sep == std::string::npos ? std::string("data") : program.substr(0, sep + 1) + "data";
	if (holds_data(beside)) {
		return;
	}
	if (is_system_path_defined("<BUNDLE>")) {
		add_system_path("<DATA>", data_path);
		return;
	}
	std::cerr << "Could not find 'zorel.flx' anywhere." << std::endl;
	std::cerr << "Please make sure Zorel is correctly installed," << std::endl;
	std::cerr << "and the Zorel data path is specified in the configuration file." << std::endl;
	std::cerr << "(See the README file for more information)" << std::endl;
	std::exit(-1);
}

void redirect_output(const char* prefix) {
	// There is no console to attach to here: a standard stream the program
	// was started without (its descriptor closed) goes to a log file.
	const bool need_out = !platform::descriptor_is_open(1);
	const bool need_err = !platform::descriptor_is_open(2);
	if (!need_out && !need_err) {
		return;
	}
	const std::string base = get_home_dir() + "/" + prefix;
	if (need_out) {
		std::fflush(stdout);
		stdout_redirected = std::freopen((base + "out.txt").c_str(), "w", stdout) != nullptr;
		if (stdout_redirected) {
			std::setvbuf(stdout, nullptr, _IOLBF, 512);
		}
	}
	if (need_err) {
		std::fflush(stderr);
		stderr_redirected = std::freopen((base + "err.txt").c_str(), "w", stderr) != nullptr;
		if (stderr_redirected) {
			std::setvbuf(stderr, nullptr, _IONBF, 0);
		}
	}
}

void remove_log_if_empty(std::FILE* stream, const std::string& path) {
	std::fflush(stream);
	struct stat st;
	struct stat named;
	const int   fd = fileno(stream);
	// Only the stream's own file goes: a path that names another file (a
	// different home folder or prefix) is left alone.
	if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::ftell(stream) == 0 &&
	    stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
		// The stream stays open: something may still write to it after
		// this runs (an exit handler). Only the empty file goes.
		platform::remove_path(path.c_str());
	}
}

void cleanup_output(const char* prefix) {
	const std::string base = get_home_dir() + "/" + prefix;
	if (stdout_redirected) {
		remove_log_if_empty(stdout, base + "out.txt");
		stdout_redirected = false;
	}
	if (stderr_redirected) {
		remove_log_if_empty(stderr, base + "err.txt");
		stderr_redirected = false;
	}
}
