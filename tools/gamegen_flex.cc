// Flex archives of whole objects, shared by the game generator and the
// data archive generator.
#include <string>
#include <vector>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "tools/gamegen.h"

void write_flex_file(const std::string& path, const std::vector<std::string>& objects) {
	OFileDataSource out(path);
	{
		Flex_writer writer(out, "Written by ZorelStudio", objects.size());
		for (const std::string& object : objects) {
			out.write(object.data(), object.size());
			writer.finish_object();
		}
		if (!writer.close()) {
			throw file_write_exception(path);
		}
	}
	out.close();
}
