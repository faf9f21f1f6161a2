// The main shapes file (shapes.vga) with the shape information of every
// shape in it: loaded from the static data files with the patch copies on
// top, and saved back into <PATCH> with only what came from the patch copy
// or was edited. Reading is in shapevga.cc, writing in shapewrite.cc.
#ifndef ZOREL_SHAPES_SHAPEVGA_H
#define ZOREL_SHAPES_SHAPEVGA_H

#include <map>
#include <string_view>
#include <vector>

#include "gamemgr/zorel_game.h"
#include "shapes/shapeinf/shapeinf.h"
#include "shapes/vgafile.h"

class Shapes_vga_file : public Vga_file {
public:
	// The Vga_file with the same arguments; no information read yet.
	// Throws file_open_exception like Vga_file.
	Shapes_vga_file(const char* name, int drag_type = SF_SHAPES_VGA,
	                const char* patch_name = nullptr);
	// An empty file (no shapes), for building information in memory.
	Shapes_vga_file() = default;
	~Shapes_vga_file() override;

	Shape* new_shape(int shapenum) override { return Vga_file::new_shape(shapenum); }

	// The entry of the shape, or default_info when it has none (never
	// creates an entry). This is the editor's lookup of a shape's
	// information.
	Shape_info& info_for_shape(int shapenum) {
		const auto found = info.find(shapenum);
		return found != info.end() ? found->second : default_info;
	}
	// The entry of the shape, created on first use.
	Shape_info&                create_info(int shapenum) { return info[shapenum]; }
	std::map<int, Shape_info>& get_info_map() { return info; }
	bool                       is_info_read() const { return info_read; }

	// The 26 sections of shape_info.txt, in reading and writing order.
	static const std::vector<std::string_view>& shape_info_sections();

	// shape_info.txt, static copy (object 7 of the engine archive for game
	// 1, else 4; <STATIC>/shape_info.txt for other games) then patch copy.
	// Throws the file_open_exception of load_text_data_file.
	void load_shape_info_text(bool editing, Zorel_Game game);
	// Writes <PATCH>/shape_info.txt (version 7); nothing when nothing is to
	// be written. Throws file_open_exception or file_write_exception.
	void save_shape_info_text(Zorel_Game game);

protected:
	std::map<int, Shape_info> info;
	Shape_info                default_info;
	bool                      info_read = false;
};

#endif
