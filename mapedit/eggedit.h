// The egg editor (egg_window): one egg of the engine's map, or a new one
// placed by a click on that map. The egg's kind is the page of notebook1
// (kind - 1) and its settings are packed into the payload's three data
// words (mapedit/eggpack). The pages take positions from the engine, move
// its view and play the egg's music, sound effect or speech.
#ifndef ZOREL_MAPEDIT_EGGEDIT_H
#define ZOREL_MAPEDIT_EGGEDIT_H

#include <cstdint>
#include <memory>
#include <string>

#include "mapedit/eggpack.h"
#include "mapedit/link.h"
#include "mapedit/mapobjwin.h"

class Shape_single;

class Egg_editor : public Map_object_window {
public:
	explicit Egg_editor(ZorelStudio& studio);
	~Egg_editor() override;

	// An engine egg's payload, or none for a new egg.
	void open(const std::uint8_t* data, int len);
	// Hides the window; the engine is told first when it shows its egg.
	void close();
	bool save();
	// The previews go with the game whose shapes they draw.
	void drop_previews();

	// Handlers' work.
	void okay();
	void cancel(GtkWidget* parent);
	void browse_usecode();
	void teleport_coord_toggled();
	void teleport_from_game();
	void teleport_pick();
	void teleport_locate();
	void teleport_show_egg();
	void intermap_from_game();
	void intermap_pick();
	void intermap_locate();
	void intermap_show_egg();
	// kind: 0 the jukebox's music, 1 the sound effect, 2 the speech.
	void play(int kind);

	int           get_egg_mapnum() const { return egg_mapnum; }
	Shape_single* get_monster_preview() const { return monster_preview.get(); }
	Shape_single* get_missile_preview() const { return missile_preview.get(); }

private:
	// The window's widgets, fetched once when the editor is built; each is
	// named as its id.
	struct Widgets {
		explicit Widgets(const ZorelStudio& studio);
		GtkWidget *egg_status = nullptr, *egg_okay_btn = nullptr, *egg_apply_btn = nullptr,
		          *egg_cancel_btn = nullptr, *notebook = nullptr;
		GtkWidget *probability = nullptr, *distance = nullptr, *criteria = nullptr,
		          *nocturnal = nullptr, *once = nullptr, *hatched = nullptr, *autoreset = nullptr;
		GtkWidget *monst_shape = nullptr, *monst_frame = nullptr, *egg_monster_draw = nullptr,
		          *monst_schedule = nullptr, *monst_align = nullptr, *monst_count = nullptr;
		GtkWidget *juke_song = nullptr, *juke_cont = nullptr, *sfx_number = nullptr,
		          *sfx_cont = nullptr, *speech_number = nullptr;
		GtkWidget *usecode_number = nullptr, *usecode_quality = nullptr;
		GtkWidget *missile_shape = nullptr, *missile_draw = nullptr, *missile_dir = nullptr,
		          *missile_delay  = nullptr;
		GtkWidget *teleport_coord = nullptr, *teleport_x = nullptr, *teleport_y = nullptr,
		          *teleport_z = nullptr, *teleport_eggnum = nullptr, *teleport_locate = nullptr,
		          *teleport_show_egg = nullptr;
		GtkWidget *weather_type = nullptr, *weather_length = nullptr, *pathegg_num = nullptr,
		          *btnegg_distance = nullptr;
		GtkWidget *intermap_x = nullptr, *intermap_y = nullptr, *intermap_z = nullptr,
		          *intermap_mapnum = nullptr, *intermap_locate = nullptr,
		          *intermap_show_egg = nullptr;
	};

	bool         fill(const std::uint8_t* data, int len);
	void         make_previews();
	void         show_page(int kind, const Egg_data& data);
	Egg_settings read_page(int kind);
	void         update_teleport_locate();
	// The buttons greyed and the status shown while the engine waits for a
	// click on its map.
	void wait_for_pick(const char* text);
	void end_pick();
	void reset_buttons();
	// Requests game_position and installs callback for the reply.
	void request_position(Server_message_type type,
	                      void (*callback)(int, const std::uint8_t*, int, void*));
	void take_position(bool intermap, const std::uint8_t* payload, int length);

	static void egg_map_reply(int type, const std::uint8_t* payload, int length, void* self);
	static void new_egg_reply(int type, const std::uint8_t* payload, int length, void* self);
	static void teleport_reply(int type, const std::uint8_t* payload, int length, void* self);
	static void teleport_pick_reply(int type, const std::uint8_t* payload, int length, void* self);
	static void intermap_reply(int type, const std::uint8_t* payload, int length, void* self);
	static void intermap_pick_reply(int type, const std::uint8_t* payload, int length, void* self);

	const Widgets                 widgets;
	std::unique_ptr<Shape_single> monster_preview;
	std::unique_ptr<Shape_single> missile_preview;
	unsigned                      status_context = 0;
	unsigned                      status_id      = 0;
	bool                          opened_before  = false;
	int                           egg_tx = 0, egg_ty = 0, egg_tz = 0;
	int                           egg_mapnum = -1;
	// An egg of a kind without a page goes back as it came while the page
	// it opened on stays shown.
	int      held_kind = 0;
	int      held_page = -1;
	Egg_data held_data;
	// A usecode name as received, sent back while the entry shows it.
	std::string usecode_received;
	std::string usecode_shown;
};

#endif
