/*
 * Picks unused group names, writes one group to an archive, reads groups back with a check of
 * their members, and words the outcome for the user. Reading yields plain parsed data; the caller
 * makes real groups from it.
 */
#include "mapedit/groupexchange.h"

#include <cstdint>
#include <memory>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"

std::string free_group_name(const Shape_group_file& file, const std::string& base) {
	std::string name = base;
	// With "trees" and "trees 2" taken, n runs 2, 3 and the result is "trees 3".
	for (int n = 2; file.find(name) >= 0; n++) {
		name = base + " " + std::to_string(n);
	}
	return name;
}

void write_exported_group(const Shape_group& grp, const std::string& path) {
	OFileDataSource out(path);
	Flex_writer     writer(out, exported_group_title, 1);
	grp.write(out);
	writer.finish_object();
	if (!writer.close() || !out.good()) {
		// Thrown while out lives, so its temporary file is dropped.
		throw file_write_exception(path, "mapedit/groupexchange", __LINE__);
	}
	out.close();
}

Group_import read_group_archive(const std::string& path, int limit) {
	Group_import result;
	for (auto& grp : Shape_group::parse_archive(path)) {
		if (!grp) {
			continue;
		}
		bool fits = true;
		// One member above the limit rejects the whole group: with limit 99, members 5 and 100
		// make it skipped. A negative limit accepts every member.
		for (const int m : grp->members) {
			fits = fits && (limit < 0 || m <= limit);
		}
		if (fits) {
			result.groups.push_back(std::move(*grp));
		} else {
			result.skipped++;
		}
	}
	return result;
}

std::string import_report(int imported, int skipped, int limit) {
	std::string report;
	if (imported >= 1) {
		report = "Imported " + std::to_string(imported) + " group(s).";
	}
	if (skipped > 0) {
		if (!report.empty()) {
			report += "\n";
		}
		report += "Skipped " + std::to_string(skipped) + " group(s) with invalid entry numbers.\n";
		if (limit >= 0) {
			report += "Maximum entry number for this file is " + std::to_string(limit) + ".";
		}
	}
	if (imported == 0 && skipped == 0) {
		report = "No groups found in file.";
	}
	return report;
}
