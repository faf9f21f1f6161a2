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

	// Loads all shape information once: the whole .dat files (patch copy
	// when there and not empty, else static), the record files and the text
	// files (static, then patch), then the default ready type and the old
	// monster abilities moved into the actor flags. True when such an
	// ability moved (the information changed on load); false at once when
	// already read. On an exception (the static tfa.dat of games 1 and 2, a
	// text file) everything read so far is dropped, so a later call
	// retries, and write_info refuses until a load succeeds.
	bool read_info(Zorel_Game game, bool editing);
	// Writes every shape data file into <PATCH> (which must be defined):
	// the six whole files, the record files with something to write, the
	// text files. Each file is committed when written; an exception stops
	// the save with the files before it saved. A shape without an entry
	// is written with the values of an empty one and gets no entry. Throws
	// zorel_exception, writing nothing, when the information was never
	// read (or its read failed) and not built with mark_info_built;
	// file_open_exception or file_write_exception.
	void write_info(Zorel_Game game);
	// The information in memory is the whole of it though it was not read
	// (a new game's data being built): write_info may save it, and
	// read_info leaves it as it is.
	void mark_info_built() {
		info_read   = true;
		info_failed = false;
	}
	// read_info when not yet read, then weapons, ammo and monsters from
	// <STATIC> again as static data.
	void fix_old_shape_info(Zorel_Game game);
	// Drops the information (gump information too) and reads it again.
	bool reload_info(Zorel_Game game);
	// Reloads the shapes from <STATIC>/shapes.vga with <PATCH>/shapes.vga on
	// top when it exists; the information is read again on next need.
	void reload_shapes();

	// The 26 sections of shape_info.txt, in reading and writing order.
	static const std::vector<std::string_view>& shape_info_sections();

	// shape_info.txt, static copy (object 7 of the engine archive for game
	// 1, else 4; <STATIC>/shape_info.txt for other games) then patch copy.
	// Throws the file_open_exception of load_text_data_file.
	void load_shape_info_text(bool editing, Zorel_Game game);
	// bodies.txt (object 5 for game 1, else 2) and paperdol_info.txt
	// (object 6, else 3), the same way.
	void load_bodies_text(bool editing, Zorel_Game game);
	void load_paperdoll_info_text(bool editing, Zorel_Game game);
	// gump_info.txt into the gump information maps; nothing while the
	// editor has changed them (gump_info_modified).
	void Read_Gumpinf_text_data_file(bool editing, Zorel_Game game);

	// Writes <PATCH>/shape_info.txt (version 7), bodies.txt (2) and
	// paperdol_info.txt (3); nothing when nothing is to be written. Throw
	// file_open_exception or file_write_exception.
	void save_shape_info_text(Zorel_Game game);
	void save_bodies_text(Zorel_Game game);
	void save_paperdoll_info_text(Zorel_Game game);

protected:
	std::map<int, Shape_info> info;
	Shape_info                default_info;
	bool                      info_read = false;

private:
	void read_whole_files(Zorel_Game game);
	void read_record_files(Zorel_Game game);
	void move_old_monster_abilities(bool& moved);
	void write_whole_files();
	void write_record_files(Zorel_Game game);

	bool info_failed = false; // the last read_info failed
};

#endif
