// The demo game's presets: <out>/patch/npcs.pre and <out>/patch/shapes.vga.pre,
// written by the editor's own presets file.
#include <string>

#include "files/exceptions.h"
#include "mapedit/presetfile.h"
#include "tools/gamegen.h"

// Builds the NPC and the shape presets as named sets of keys with text values, one file object for
// each kind. Every number goes in as decimal text, and write() is called once, after the last
// preset. A false result from it becomes an exception that carries the path.
void write_npc_presets(const Game_generator& gen) {
	struct Demo_npc {
		const char* name;
		int         face, shape, strength, alignment, attack_mode;
		int         schedules[8];
	};
	// Types: 14 sleep, 5 eat, 7 tend shop, 29 patrol, 11 loiter, 6 farm.
	const Demo_npc npcs[] = {
	        {"Guard", 3, 420, 24, 1, 5, {14, 14, 29, 29, 5, 29, 29, 11}},
	        {"Shopkeeper", 12, 512, 10, 1, 8, {14, 14, 5, 7, 7, 7, 5, 11}},
	        {"Farmer", 30, 655, 16, 0, 7, {14, 14, 6, 6, 5, 6, 6, -1}},
	};
	Npc_preset_file file(gen.game_path("patch/npcs.pre"));
	for (const Demo_npc& n : npcs) {
		Npc_preset* p = file.create(n.name);
		p->set("face", std::to_string(n.face));
		p->set("shape", std::to_string(n.shape));
		for (int i = 0; i < 10; i++) {
			// Property 0 takes the strength and the other nine are 10: the Guard gets prop_0 = 24
			// and prop_1 to prop_9 = 10.
			p->set("prop_" + std::to_string(i), std::to_string(i == 0 ? n.strength : 10));
		}
		p->set("alignment", std::to_string(n.alignment));
		p->set("attack_mode", std::to_string(n.attack_mode));
		p->set("oflags", "0");
		p->set("xflags", "0");
		p->set("type_flags", "32");
		for (int i = 0; i < 8; i++) {
			// A negative entry leaves its key out instead of storing -1, so the Farmer has sched_0
			// to sched_6 but no sched_7.
			if (n.schedules[i] >= 0) {
				p->set("sched_" + std::to_string(i), std::to_string(n.schedules[i]));
			}
		}
	}
	if (!file.write()) {
		throw file_write_exception(file.get_path(), __FILE__, __LINE__);
	}
}

void write_shape_presets(const Game_generator& gen) {
	Shape_preset_file presets(gen.game_path("patch/shapes.vga.pre"));
	presets.create("Tree")->set("shape_number", "300");
	presets.create("Wall")->set("shape_number", "150");
	presets.create("Crate")->set("shape_number", "0");
	// A preset whose template was never chosen.
	presets.create("Unfinished");
	if (!presets.write()) {
		throw file_write_exception(presets.get_path(), __FILE__, __LINE__);
	}
}
