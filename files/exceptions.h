// The exception family of the file layer. Every failure to open, read or
// write a file, and every archive of the wrong kind, is thrown as one of
// these; the user interface catches them where a command starts.
#ifndef ZOREL_FILES_EXCEPTIONS_H
#define ZOREL_FILES_EXCEPTIONS_H

#include <cerrno>
#include <exception>
#include <string>
#include <utility>

// Root of the family: a ready-made message, errno at construction and the
// source location of the throw.
class zorel_exception : public std::exception {
public:
	zorel_exception(std::string msg, const char* file = "", int line = 0)
	    : message(std::move(msg)), error_number(errno), source_file(file), source_line(line) {}

	const char* what() const noexcept override { return message.c_str(); }

	std::string message;
	int         error_number;
	const char* source_file;
	int         source_line;
};

class file_exception : public zorel_exception {
public:
	using zorel_exception::zorel_exception;
};

class file_open_exception : public file_exception {
public:
	explicit file_open_exception(const std::string& name, const char* file = "", int line = 0)
	    : file_exception("Error opening file " + name, file, line) {}
};

class file_read_exception : public file_exception {
public:
	explicit file_read_exception(const std::string& name, const char* file = "", int line = 0)
	    : file_exception("Error reading from file " + name, file, line) {}
};

class file_write_exception : public file_exception {
public:
	explicit file_write_exception(const std::string& name, const char* file = "", int line = 0)
	    : file_exception("Error writing to file " + name, file, line) {}
};

class wrong_file_type_exception : public file_exception {
public:
	wrong_file_type_exception(const std::string& name, const std::string& type,
	                          const char* file = "", int line = 0)
	    : file_exception("File " + name + " is not of type " + type, file, line) {}
};

#endif
