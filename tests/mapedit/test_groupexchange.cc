// The groups panel's pieces without widgets: the first free name of a
// copied group, the import's report, and a group through its exported
// archive.
#include "mapedit/groupexchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/databuf.h"
#include "tests/support/testsupport.h"

TEST(GroupNames, FreeNamesAndImportReports) {
	Shape_group_file file("none.grp");
	file.insert(-1, std::make_unique<Shape_group>("a copy", &file));
	file.insert(-1, std::make_unique<Shape_group>("a copy 2", &file));
	EXPECT_EQ(free_group_name(file, "b copy"), "b copy");
	EXPECT_EQ(free_group_name(file, "a copy"), "a copy 3");
	struct Case {
		int         imported, skipped, limit;
		std::string report;
	} cases[] = {
	        {2, 1, 1023,
	         "Imported 2 group(s).\nSkipped 1 group(s) with invalid entry numbers.\n"
	         "Maximum entry number for this file is 1023."},
	        {0, 2, 10,
	         "Skipped 2 group(s) with invalid entry numbers.\n"
	         "Maximum entry number for this file is 10."},
	        {3, 0, -1, "Imported 3 group(s)."},
	        {0, 0, 1023, "No groups found in file."},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(import_report(c.imported, c.skipped, c.limit), c.report);
	}
}

namespace {
	// A group's object as the groups files hold it.
	std::string group_bytes(Shape_group_file& file, const std::string& name,
	                        const std::vector<int>& members) {
		Shape_group grp(name, &file);
		grp.restore_members(members);
		OBufferDataSource out;
		grp.write(out);
		return out.get_buffer();
	}
} // namespace

TEST(GroupArchives, AnExportedGroupReadsBackAndTheLimitSkipsGroupsBeyondIt) {
	Temp_dir         dir;
	Shape_group_file file("none.grp");
	Shape_group      trees("Trees", &file);
	trees.restore_members({3, 700, 12});
	write_exported_group(trees, dir.file("trees.grp"));
	Group_import back = read_group_archive(dir.file("trees.grp"), 1023);
	ASSERT_EQ(back.groups.size(), 1u);
	EXPECT_EQ(back.groups[0].name, "Trees");
	EXPECT_EQ(back.groups[0].members, (std::vector<int>{3, 700, 12}));
	EXPECT_EQ(back.skipped, 0);

	// Objects that are not groups are passed over uncounted; a member above
	// the limit skips its group; no limit (-1) takes every group.
	write_whole_file(dir.file("mixed.grp"),
	                 make_flex({group_bytes(file, "low", {1, 2}), "not a group",
	                            group_bytes(file, "high", {5, 2000}), ""}));
	const struct {
		int limit;
		int groups, skipped;
	} cases[] = {{1023, 1, 1}, {2000, 2, 0}, {-1, 2, 0}, {0, 0, 2}};
	for (const auto& c : cases) {
		const Group_import got = read_group_archive(dir.file("mixed.grp"), c.limit);
		EXPECT_EQ(int(got.groups.size()), c.groups) << c.limit;
		EXPECT_EQ(got.skipped, c.skipped) << c.limit;
	}
}
