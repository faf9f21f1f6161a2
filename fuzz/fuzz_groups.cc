// Reads arbitrary bytes as a groups file, writes the groups back and reads
// them again: what was read must survive the round trip unchanged.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "fuzz/virtual_files.h"
#include "mapedit/shapegroup.h"

namespace {

	// Swallows the reports of damaged files.
	struct Quiet_env : Shape_group_env {
		Shapes_vga_file* main_shapes_file() override { return nullptr; }
		Zorel_Game       game_type() override { return DEVEL_GAME; }
		void             shape_info_converted() override {}
		void             alert(const std::string&) override {}
		void             alert_failure(const std::string&, const std::exception&) override {}
	};

	bool same_groups(const Shape_group_file& a, const Shape_group_file& b) {
		if (a.size() != b.size()) {
			return false;
		}
		for (int i = 0; i < a.size(); i++) {
			if (a.get(i)->get_name() != b.get(i)->get_name() ||
			    a.get(i)->get_members() != b.get(i)->get_members()) {
				return false;
			}
		}
		return true;
	}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	static std::ostringstream sink;
	std::cerr.rdbuf(sink.rdbuf());
	sink.str("");
	Virtual_files vfs;
	vfs.files["/fuzz/patch/shapes.vga.grp"].assign(reinterpret_cast<const char*>(data), size);
	Quiet_env        env;
	Shape_group_file file("shapes.vga.grp", &env);
	if (file.is_modified()) {
		std::abort();
	}
	if (file.size() > 0) {
		if (!file.write()) {
			std::abort();
		}
		Shape_group_file back("shapes.vga.grp", &env);
		if (!same_groups(file, back)) {
			std::abort();
		}
	}
	return 0;
}
