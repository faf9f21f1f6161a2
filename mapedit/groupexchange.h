// A shape group to and from the archive it is exported as, the first free
// name a copied group gets, and what an import tells the user. No widgets:
// the groups panel's commands (groupspanel) use them.
#ifndef ZOREL_MAPEDIT_GROUPEXCHANGE_H
#define ZOREL_MAPEDIT_GROUPEXCHANGE_H

#include <string>
#include <vector>

#include "mapedit/shapegroup.h"

// The title of an exported group's archive.
constexpr const char* exported_group_title = "Zorel Studio exported group";

// base when no user group has that name, else base + " " + 2, 3, ...: the
// first free one.
std::string free_group_name(const Shape_group_file& file, const std::string& base);

// Writes grp alone into a Flex archive at path through the replacing
// writer; throws the file layer's exceptions, and a file already there
// stays unless the whole archive was written.
void write_exported_group(const Shape_group& grp, const std::string& path);

// The groups of an archive that may be imported. Objects that are not
// groups are passed over uncounted; with a limit (0 or more) a group with a
// member above it is counted as skipped. Throws the file layer's
// exceptions (a file that is not a Flex archive among them).
struct Group_import {
	std::vector<Shape_group::Parsed> groups;
	int                              skipped = 0;
};
Group_import read_group_archive(const std::string& path, int limit);

// What the import tells the user about imported and skipped groups.
std::string import_report(int imported, int skipped, int limit);

#endif
