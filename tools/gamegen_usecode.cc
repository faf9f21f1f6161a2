// The demo game's usecode: a compiled usecode file holding only its symbol
// table (the editor lists its functions), the source folder the compile
// window compiles, and an installed mod beside demomod.zip.
#include <fstream>
#include <memory>
#include <string>

#include "conf/Configuration.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "tools/gamegen.h"
#include "usecode/ucsymtbl.h"

namespace {

	// A failed write or commit shows up only in the commit's result, which becomes an exception
	// carrying the path.
	void write_text(const std::string& path, const std::string& text) {
		auto out = open_output_stream(path.c_str(), true);
		*out << text;
		if (!commit_output_stream(*out)) {
			throw file_write_exception(path);
		}
	}

} // namespace

void write_usecode(const Game_generator& gen) {
	// Kinds 1, 4 (with members), 6 and 7; one empty name; a value of more
	// than five hexadecimal digits.
	Usecode_symbol_table table;
	table.add_sym(std::make_unique<Usecode_symbol>("start_game", 1, 0x80));
	// Number 0 because this is the scope's first class; read_scope refuses a class whose number
	// differs from the count of classes before it.
	auto chest = std::make_unique<Usecode_class_symbol>("Chest", 0);
	chest->add_sym(std::make_unique<Usecode_symbol>("open", 1, 0x901));
	chest->add_sym(std::make_unique<Usecode_symbol>("close", 1, 0x902));
	// The method list holds bare function numbers, kept apart from the member symbols; here both
	// name 0x901 and 0x902.
	chest->add_method(0x901);
	chest->add_method(0x902);
	chest->set_num_vars(2);
	// chest is null after the move, so its members, methods and variable count have to be set
	// before this.
	table.add_sym(std::move(chest));
	// Value and shape are both 0x401, so add_sym maps shape 0x401 to function 0x401.
	table.add_sym(std::make_unique<Usecode_symbol>("shapefn", 6, 0x401, 0x401));
	table.add_sym(std::make_unique<Usecode_symbol>("", 6, 0x402, 0x402));
	// Symbol values are stored in 32 bits, so this one is written whole, as the bytes 67 45 23 01.
	table.add_sym(std::make_unique<Usecode_symbol>("door_object", 7, 0x1234567));
	const std::string path = gen.static_path("usecode");
	auto              out  = open_output_stream(path.c_str());
	table.write(*out);
	if (!commit_output_stream(*out)) {
		throw file_write_exception(path);
	}
}

void write_usecode_source(const Game_generator& gen) {
	// The folder comes first, as the source file is created inside it.
	make_directory(gen.game_path("source").c_str(), 0755);
	// The function has the name and shape number of the shapefn entry in write_usecode's table;
	// change the two together.
	write_text(gen.game_path("source/usecode.uc"), "// The demo game's usecode.\n"
	                                               "void shapefn shape#(0x401) () {\n"
	                                               "\tUI_item_say(item, \"Hello\");\n"
	                                               "}\n");
}

void write_sample_mod(const Game_generator& gen) {
	// Parents are made before their children: mods, then sample, then its two subfolders.
	make_directory(gen.game_path("mods").c_str(), 0755);
	make_directory(gen.game_path("mods/sample").c_str(), 0755);
	make_directory(gen.game_path("mods/sample/patch").c_str(), 0755);
	make_directory(gen.game_path("mods/sample/gamedat").c_str(), 0755);
	Configuration cfg("", "modinfo");
	cfg.read_abs_config_file(gen.game_path("mods/sample.cfg"), "modinfo");
	cfg.set("mod_info/display_string", "Sample\nmod", false);
	cfg.set("mod_info/required_version", "1.13.1git", false);
	// The __MOD_PATH__ mark is stored as it stands, not expanded here. Patch and source get the
	// same value.
	cfg.set("mod_info/patch", "__MOD_PATH__/patch", false);
	cfg.set("mod_info/source", "__MOD_PATH__/patch", false);
	// Comes after the four set calls, so that the written file can hold them all.
	if (!cfg.write_back()) {
		throw file_write_exception(gen.game_path("mods/sample.cfg"));
	}
}
