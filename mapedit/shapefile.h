// The open game's data files. Every file the editor shows or saves is held
// by one open-file object (a Shape_file_info) that knows where the file
// came from, owns its data and its shape groups, keeps a modified flag,
// writes the file into the patch folder and drops unsaved changes. The
// open-file table (Shape_file_list) makes these objects by base name and
// owns them. No toolkit here: questions, messages and the engine link are
// reached through Shape_file_env.
#ifndef ZOREL_MAPEDIT_SHAPEFILE_H
#define ZOREL_MAPEDIT_SHAPEFILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/locator.h"
#include "mapedit/link.h"
#include "mapedit/shapegroup.h"

class Chunks_file_info;
class Flex_file_info;
class Image_file_info;
class Npcs_file_info;
class Object_browser;
class Shape;
class Shape_file_info;
class U7file;
class Vga_file;

// The browsers are toolkit objects: the toolkit side registers their makers
// here once (mapedit/objbrowser.cc), and the open-file objects make and
// delete their browsers through them, so that this library links without
// the toolkit. A maker not registered makes no browser.
template <typename File>
using Browser_maker = Object_browser* (*)(File& file, Shape_file_info* shapes_file,
                                          const std::uint8_t* palette, Shape_group* group);
struct Browser_makers {
	Browser_maker<Image_file_info>  shapes   = nullptr;
	Browser_maker<Chunks_file_info> chunks   = nullptr;
	Browser_maker<Npcs_file_info>   npcs     = nullptr;
	Browser_maker<Flex_file_info>   flex     = nullptr;
	void (*destroy)(Object_browser* browser) = nullptr;
};
void set_browser_makers(const Browser_makers& makers);

// One frame of the engine link: its type and payload.
struct Link_reply {
	int                       type = 0;
	std::vector<std::uint8_t> payload;
};

// Sends one frame and waits (bounded) for the reply frame; nothing when
// the send fails or no reply comes. Empty while the editor is not linked.
using Engine_exchange = std::function<std::optional<Link_reply>(Server_message_type,
                                                                const std::vector<std::uint8_t>&)>;
// Sends one frame without waiting; false when it could not be sent. Empty
// while not linked.
using Engine_send = std::function<bool(Server_message_type, const std::vector<std::uint8_t>&)>;

// What the open-file objects need of the open game besides the groups'
// needs: the prompts, the game's code page and the engine link.
class Shape_file_env : public Shape_group_env {
public:
	// The three-button prompt: 0 for yes, 1 for no (and any other answer).
	virtual int prompt(const std::string& message, const char* yes, const char* no) = 0;
	// The game's code page name, for the NPC names the engine sends.
	virtual std::string codepage() = 0;
	// The link, for the NPC list and the reload message.
	virtual const Engine_exchange& engine_exchange() = 0;
	virtual const Engine_send&     engine_send()     = 0;
};

class Shape_file_info {
public:
	Shape_file_info(std::string basename, std::string pathname,
	                std::unique_ptr<Shape_group_file> groups, Shape_file_env* env);
	virtual ~Shape_file_info();
	Shape_file_info(const Shape_file_info&)            = delete;
	Shape_file_info& operator=(const Shape_file_info&) = delete;

	const std::string& get_basename() const { return basename; }
	const std::string& get_pathname() const { return pathname; }
	Shape_group_file*  get_groups() const { return groups.get(); }
	bool               is_modified() const { return modified; }
	void               set_modified(bool m = true) { modified = m; }

	virtual Vga_file*     get_vga_file() { return nullptr; }
	virtual std::istream* get_stream() { return nullptr; }
	virtual U7file*       get_flex() { return nullptr; }
	// A new browser of this file (the group's members only when group is
	// set), owned by the caller; null while no browser is built for it.
	virtual Object_browser* create_browser(Shape_file_info*    shapes_file,
	                                       const std::uint8_t* palette, Shape_group* group);
	// The main window's browser of this file, made on first request and
	// kept.
	Object_browser* get_browser(Shape_file_info* shapes_file, const std::uint8_t* palette);
	// That browser when it was made, else null.
	Object_browser* get_main_browser() const { return browser; }
	// Writes the file into the patch folder when modified.
	virtual void flush() { modified = false; }
	// Drops unsaved changes; true when the caller should redraw.
	virtual bool revert() { return false; }

protected:
	std::string                       basename;
	std::string                       pathname;
	std::unique_ptr<Shape_group_file> groups;
	bool                              modified = false;
	Object_browser*                   browser  = nullptr;
	Shape_file_env*                   env;
};

// A shape archive or a single shape, read from its layers.
class Image_file_info : public Shape_file_info {
public:
	// sources are the layers the file was read from, oldest first; revert
	// reads them again.
	Image_file_info(std::string basename, std::string pathname, std::unique_ptr<Vga_file> file,
	                std::vector<File_locator> sources, std::unique_ptr<Shape_group_file> groups,
	                Shape_file_env* env);
	~Image_file_info() override;

	Vga_file* get_vga_file() override { return vga_file.get(); }
	// A shape browser (made in mapedit/shapebrowser.cc): frame 65 for the
	// font files, the shape information when this is the main shapes file.
	Object_browser* create_browser(Shape_file_info* shapes_file, const std::uint8_t* palette,
	                               Shape_group* group) override;
	// Writes "<PATCH>/<basename>" after checking every shape to be written;
	// a refusal or a failed write leaves the file modified. A linked engine
	// is then told to reload the file.
	void flush() override;
	bool revert() override;

	const std::vector<File_locator>& get_sources() const { return sources; }
	// The shapes whose flat frame 0 would read back as a run-length shape.
	static bool flat_looks_like_rle(Shape& shape);

private:
	bool check_shapes(Shape** shapes, int count);

	std::unique_ptr<Vga_file> vga_file;
	std::vector<File_locator> sources;
};

// The terrain file, read by the chunk browser and written by the engine.
class Chunks_file_info : public Shape_file_info {
public:
	Chunks_file_info(std::string basename, std::string pathname,
	                 std::unique_ptr<std::istream> stream, std::unique_ptr<Shape_group_file> groups,
	                 Shape_file_env* env);
	~Chunks_file_info() override;

	std::istream* get_stream() override { return stream.get(); }
	void          flush() override;
	// The chunk browser (made in mapedit/chunkbrowser.cc).
	Object_browser* create_browser(Shape_file_info* shapes_file, const std::uint8_t* palette,
	                               Shape_group* group) override;

private:
	std::unique_ptr<std::istream> stream;
};

struct Npc_list_entry {
	std::int16_t shape  = 0; // negative: no such NPC
	bool         unused = false;
	std::string  name; // UTF-8
};

// The NPC list of the running engine.
class Npcs_file_info : public Shape_file_info {
public:
	static constexpr unsigned max_npcs = 1024;

	// Fetches the list at once.
	Npcs_file_info(std::string basename, std::string pathname,
	               std::unique_ptr<Shape_group_file> groups, Shape_file_env* env);

	// Fetches the whole list again; every failure leaves it empty.
	void setup();
	// Fetches entry npc again (the list grows to npc + 1 when shorter);
	// false, the entry unchanged, when the request fails.
	bool read_npc(unsigned npc);

	std::size_t           size() const { return npcs.size(); }
	const Npc_list_entry& operator[](std::size_t i) const { return npcs[i]; }
	// The NPC browser (made in mapedit/npcbrowser.cc).
	Object_browser* create_browser(Shape_file_info* shapes_file, const std::uint8_t* palette,
	                               Shape_group* group) override;

	// The reply to npc_count: the count; nothing when shorter than 2 bytes.
	static std::optional<unsigned> decode_count(const std::vector<std::uint8_t>& payload);
	// The reply to npc_info for npc; nothing when shorter than 5 bytes or
	// for another NPC. The name ends at its NUL or at the payload's end and
	// stays in the game's code page.
	struct Info_reply {
		std::int16_t shape  = 0;
		bool         unused = false;
		std::string  name;
	};
	static std::optional<Info_reply> decode_info(unsigned                         npc,
	                                             const std::vector<std::uint8_t>& payload);

private:
	bool fetch(unsigned npc, Npc_list_entry& entry);

	std::vector<Npc_list_entry> npcs;
};

// A Flex archive of raw entries (combos, palettes) or a single palette
// file.
class Flex_file_info : public Shape_file_info {
public:
	// One empty entry per object of the archive, loaded on use.
	Flex_file_info(std::string basename, std::string pathname, std::unique_ptr<U7file> archive,
	               std::unique_ptr<Shape_group_file> groups, Shape_file_env* env);
	// A single file of size bytes, read whole when size > 0.
	Flex_file_info(std::string basename, std::string pathname, std::size_t size,
	               Shape_file_env* env);
	~Flex_file_info() override;

	U7file* get_flex() override { return archive.get(); }
	// The palette browser for palettes.flx and .pal files, the combo
	// browser for combos.flx (made in mapedit/palettebrowser.cc); null for
	// other archives.
	Object_browser* create_browser(Shape_file_info* shapes_file, const std::uint8_t* palette,
	                               Shape_group* group) override;
	// Entry i, loaded on first use; null (len unchanged) past the count.
	const std::uint8_t* get(unsigned i, std::size_t& len);
	// Replaces entry i, appends at i == count, ignores larger i.
	void        set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len);
	void        swap(unsigned i);
	void        remove(unsigned i);
	std::size_t size() const { return entries.size(); }
	bool        is_flat() const { return write_flat; }

	// Writes "<PATCH>/<basename>" through the replacing writer; modified is
	// cleared only once the file is committed. Throws the file layer's
	// exceptions.
	void flush() override;
	bool revert() override;

private:
	void reload_flat();

	std::unique_ptr<U7file>                      archive; // null for a single file
	std::vector<std::unique_ptr<std::uint8_t[]>> entries;
	std::vector<int>                             lengths;
	bool                                         write_flat = false;
};

// The table of the open game's data files, in creation order.
class Shape_file_list {
public:
	explicit Shape_file_list(Shape_file_env* env, Zorel_Game game_type = BLACK_GATE)
	    : env(env), game_type(game_type) {}
	Shape_file_list(const Shape_file_list&)            = delete;
	Shape_file_list& operator=(const Shape_file_list&) = delete;

	// The entry for basename (case ignored), made on the first request;
	// null when the file can be had nowhere. No message for a file that
	// exists nowhere: the caller reports it.
	Shape_file_info* create(const char* basename);
	// Flushes every entry in order; an exception passes to the caller and
	// the later entries are not flushed.
	void flush_all();
	bool is_modified() const;

	using const_iterator = std::vector<std::unique_ptr<Shape_file_info>>::const_iterator;
	const_iterator begin() const { return files.begin(); }
	const_iterator end() const { return files.end(); }
	std::size_t    size() const { return files.size(); }

	// The drag kind of a shape file's name; -1 for other files.
	static int file_kind(const std::string& basename);
	// The engine archive a name is taken from ("zorel.flx" object 29 ...);
	// index -1 when the name is no engine-supplied file.
	static File_locator engine_source(const std::string& basename);

private:
	Shape_file_info* make(const std::string& name);
	Shape_file_info* make_image(const std::string& name, const std::string& path,
	                            std::vector<File_locator> sources, int kind, bool main_shapes,
	                            bool must_hold_shapes, std::unique_ptr<Shape_group_file> groups);
	bool             write_empty(const std::string& name, const std::string& patch);

	Shape_file_env*                               env;
	Zorel_Game                                    game_type;
	std::vector<std::unique_ptr<Shape_file_info>> files;
};

#endif
