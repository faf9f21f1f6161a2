/*
 * Turns a data file's base name into one open-file object and carries its edits back to the patch
 * folder. Shape_file_list::create searches its table by name and otherwise calls make, which picks
 * the path and layers and builds the image, chunk, NPC or Flex object. Editing code changes that
 * object and sets its modified flag; flush and revert do nothing to a file whose flag is clear.
 * Flex entries are read on demand, so flush loads what is still missing before it writes. Browsers
 * come from function pointers that must be registered before a browser is asked for.
 */
#include "mapedit/shapefile.h"

#include <strings.h>

#include <cassert>
#include <iostream>

#include "files/Flex.h"
#include "files/databuf.h"
#include "files/exceptions.h"
#include "files/utils.h"
#include "mapedit/codepage.h"
#include "shapes/shapevga.h"

namespace {

	bool same_name(const std::string& a, const char* b) {
		return strcasecmp(a.c_str(), b) == 0;
	}

	// The length test comes first: for a name shorter than the suffix, the pointer arithmetic
	// would start before the string.
	bool ends_with_nocase(const std::string& name, const char* suffix) {
		const std::size_t n = std::char_traits<char>::length(suffix);
		return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
	}

	constexpr const char* written_title = "Written by ZorelStudio";

	bool is_font_file(const std::string& name) {
		return same_name(name, "fonts.vga") || same_name(name, "fonts_original.vga") ||
		       same_name(name, "fonts_serif.vga");
	}

	// The engine archive, in the bundle when the bundle holds it.
	std::string engine_archive(const char* file) {
		// The bundle is used when its path is defined and the archive is really there; the data
		// folder is returned without a test, so a missing archive shows up when it is opened.
		const std::string bundled = std::string("<BUNDLE>/") + file;
		if (is_system_path_defined("<BUNDLE>") && file_exists(bundled)) {
			return bundled;
		}
		return std::string("<DATA>/") + file;
	}

	struct Engine_file {
		const char* name;
		const char* archive;
		// Index of the file's object inside the archive; engine_source hands it on as the
		// locator's index.
		int         object;
	};
	constexpr Engine_file engine_files[] = {{"fonts_original.vga", "zorel.flx", 29},
	                                        {"fonts_serif.vga", "zorel.flx", 30},
	                                        {"shortcutbar.vga", "zorel.flx", 31},
	                                        {"bg_paperdol.vga", "zorel_bg.flx", 3},
	                                        {"bg_mr_faces.vga", "zorel_bg.flx", 4}};

	// Registered by the toolkit side; all null until then.
	Browser_makers browser_makers;

	// A null maker gives a null browser, which get_browser does not count as made, so it tries
	// again on its next call.
	template <typename File>
	Object_browser* make_browser(Browser_maker<File> maker, File& file,
	                             Shape_file_info* shapes_file, const std::uint8_t* palette,
	                             Shape_group* group) {
		return maker ? maker(file, shapes_file, palette, group) : nullptr;
	}

	// Low byte first: the bytes 44, 1 give 44 + 256 = 300. There is no range check, so callers
	// test that at + 1 lies inside the payload.
	std::uint16_t read_u16(const std::vector<std::uint8_t>& p, std::size_t at) {
		return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
	}

} // namespace

// --- Shape_file_info ----------------------------------------------------------

void set_browser_makers(const Browser_makers& makers) {
	browser_makers = makers;
}

Shape_file_info::Shape_file_info(std::string basename, std::string pathname,
                                 std::unique_ptr<Shape_group_file> groups, Shape_file_env* env)
    : basename(std::move(basename)), pathname(std::move(pathname)), groups(std::move(groups)),
      env(env) {}

// The browsers are made by the browser classes; the main window's one is
// this object's to release.
Shape_file_info::~Shape_file_info() {
	// This runs after the derived class's members, such as vga_file or archive, have been
	// destroyed, so the registered destroy function must not reach back into the file's data.
	if (browser && browser_makers.destroy) {
		browser_makers.destroy(browser);
	}
}

Object_browser* Shape_file_info::create_browser(Shape_file_info*, const std::uint8_t*,
                                                Shape_group*) {
	return nullptr;
}

Object_browser* Shape_file_info::get_browser(Shape_file_info*    shapes_file,
                                             const std::uint8_t* palette) {
	// Arguments count on the call that makes the browser; later calls return the kept one whatever
	// palette or shapes file they pass. The null group asks for the whole file.
	if (!browser) {
		browser = create_browser(shapes_file, palette, nullptr);
	}
	return browser;
}

// --- Image_file_info ----------------------------------------------------------

Image_file_info::Image_file_info(std::string basename, std::string pathname,
                                 std::unique_ptr<Vga_file> file, std::vector<File_locator> sources,
                                 std::unique_ptr<Shape_group_file> groups, Shape_file_env* env)
    : Shape_file_info(std::move(basename), std::move(pathname), std::move(groups), env),
      vga_file(std::move(file)), sources(std::move(sources)) {}

// Defined here because destroying the unique_ptr needs the complete Vga_file, which the header
// only declares.
Image_file_info::~Image_file_info() = default;

Object_browser* Image_file_info::create_browser(Shape_file_info*    shapes_file,
                                                const std::uint8_t* palette, Shape_group* group) {
	return make_browser(browser_makers.shapes, *this, shapes_file, palette, group);
}

// Reads the first four pixels of frame 0 as a little-endian number and compares it with the
// entry's length, 64 bytes for each 8 x 8 frame. With 5 frames the length is 320, so pixels 64, 1,
// 0, 0 (320) or 63, 1, 0, 0 (319) match.
bool Image_file_info::flat_looks_like_rle(Shape& shape) {
	Shape_frame* first = shape.get_frame(0);
	// Frames that are already run-length, or that lack four readable bytes, cannot be mistaken and
	// must not be read below.
	if (!first || first->is_rle() || first->get_data_length() < 4 || !first->get_data()) {
		return false;
	}
	const std::uint8_t* p     = first->get_data();
	// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted
	// by 24 would overflow a signed int.
	const std::uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
	const std::uint32_t size  = 64u * static_cast<std::uint32_t>(shape.get_num_frames());
	// A reader takes an entry for a run-length shape when its first word
	// gives the entry's length (or one less).
	return value == size || value + 1 == size;
}

// Decides whether flush may write. Structural damage refuses the save outright, while flats that
// resemble run-length shapes are gathered over the whole loop so that the user gets one question
// for all of them.
bool Image_file_info::check_shapes(Shape** shapes, int count) {
	std::vector<int> flats;
	const bool       flex = vga_file->is_flex();
	for (int i = 0; i < count; i++) {
		Shape* shape = shapes[i];
		// In an archive, shapes that are neither modified nor from the patch are passed over; a
		// single-shape file has just index 0 to check. Null slots are skipped in both cases.
		if (!shape || (flex ? !(shape->get_modified() || shape->get_from_patch()) : i != 0)) {
			continue;
		}
		const int frames = shape->get_num_frames();
		if (frames == 0) {
			continue;
		}
		Shape_frame* first = shape->get_frame(0);
		// Frame 0 sets the kind that the other frames must share. The loop stops at the first
		// missing or differing frame, and first is not dereferenced when it is null.
		bool         sound = first != nullptr;
		for (int f = 1; sound && f < frames; f++) {
			Shape_frame* frame = shape->get_frame(f);
			sound              = frame && frame->is_rle() == first->is_rle();
		}
		if (!sound) {
			env->alert("Shape " + std::to_string(i) +
			           " has missing frames, or mixes 8x8 flat and RLE frames, so '" + basename +
			           "' was not saved.");
			return false;
		}
		if (flat_looks_like_rle(*shape)) {
			flats.push_back(i);
		}
	}
	if (flats.empty()) {
		return true;
	}
	std::string message;
	if (flats.size() == 1) {
		message = "Shape " + std::to_string(flats[0]) +
		          " is an 8x8 flat, but its first 4 pixels happen to match the header of an RLE "
		          "shape. Zorel would load it back as an RLE shape, and it would show up "
		          "wrong.\n\nTo fix it, change any one of the first 4 pixels of frame 0 (the left "
		          "end of its top row).\n\n";
	} else {
		std::string numbers;
		for (std::size_t k = 0; k < flats.size(); k++) {
			// The separator goes before each number but the first, so shapes 3 and 7 read "3, 7".
			numbers += (k ? ", " : "") + std::to_string(flats[k]);
		}
		message = "Shapes " + numbers +
		          " are 8x8 flats, but their first 4 pixels happen to match the header of an RLE "
		          "shape. Zorel would load them back as RLE shapes, and they would show up "
		          "wrong.\n\nTo fix them, change any one of the first 4 pixels of frame 0 (the "
		          "left end of its top row) in each.\n\n";
	}
	// Any answer but yes counts as a refusal, which makes flush return with the file still
	// modified.
	return env->prompt(message + "Save anyway?", "Yes", "No") == 0;
}

void Image_file_info::flush() {
	if (!modified) {
		return;
	}
	const int           count = vga_file->get_num_shapes();
	std::vector<Shape*> shapes(static_cast<std::size_t>(count));
	for (int i = 0; i < count; i++) {
		// All frames are requested because the check compares them with one another and the writer
		// is handed whole shapes, including those that were not edited.
		shapes[static_cast<std::size_t>(i)] = vga_file->get_shape_all_frames(i);
	}
	if (!check_shapes(shapes.data(), count)) {
		return;
	}
	const std::string path = "<PATCH>/" + basename;
	try {
		// The last argument is true for a file that is not a Flex, which is written as a single
		// shape.
		write_shape_file(path.c_str(), shapes.data(), count, !vga_file->is_flex());
	} catch (const zorel_exception& e) {
		// The changes stay unsaved: the file is still modified.
		env->alert_failure("Error writing '" + path + "'", e);
		return;
	}
	// Reached only after a successful write, so the engine is not told to reload a file that was
	// refused or failed. The result of the send is ignored: the save stands even if the message
	// does not get through.
	modified                = false;
	const Engine_send& send = env->engine_send();
	if (send) {
		// The kind travels as two bytes, low byte first; a kind of -1 becomes 65535 and goes out
		// as 255, 255.
		const auto kind = static_cast<std::uint16_t>(vga_file->get_drag_type());
		send(Server_message_type::reload_shapes,
		     {static_cast<std::uint8_t>(kind & 0xff), static_cast<std::uint8_t>(kind >> 8)});
	}
}

// Returns true even when nothing was modified, so the caller redraws in either case.
bool Image_file_info::revert() {
	if (modified) {
		// The same layers the file was opened from, so that the static
		// shapes show under the patch copy again.
		vga_file->load(sources);
		modified = false;
	}
	return true;
}

// --- Chunks_file_info ---------------------------------------------------------

Chunks_file_info::Chunks_file_info(std::string basename, std::string pathname,
                                   std::unique_ptr<std::istream>     stream,
                                   std::unique_ptr<Shape_group_file> groups, Shape_file_env* env)
    : Shape_file_info(std::move(basename), std::move(pathname), std::move(groups), env),
      stream(std::move(stream)) {}

// Defined here, as the header sees std::istream only as a forward declaration.
Chunks_file_info::~Chunks_file_info() = default;

Object_browser* Chunks_file_info::create_browser(Shape_file_info*    shapes_file,
                                                 const std::uint8_t* palette, Shape_group* group) {
	return make_browser(browser_makers.chunks, *this, shapes_file, palette, group);
}

// Writes no file: it clears the flag, so that Shape_file_list::is_modified stops counting this
// entry, and logs a line.
void Chunks_file_info::flush() {
	if (!modified) {
		return;
	}
	modified = false;
	std::cerr << "Chunks should be stored by Zorel" << std::endl;
}

// --- Npcs_file_info -----------------------------------------------------------

Npcs_file_info::Npcs_file_info(std::string basename, std::string pathname,
                               std::unique_ptr<Shape_group_file> groups, Shape_file_env* env)
    : Shape_file_info(std::move(basename), std::move(pathname), std::move(groups), env) {
	// The constructor waits for the engine's replies. A failure leaves an empty list but still a
	// usable object, and setup can be called again later.
	setup();
}

Object_browser* Npcs_file_info::create_browser(Shape_file_info*    shapes_file,
                                               const std::uint8_t* palette, Shape_group* group) {
	return make_browser(browser_makers.npcs, *this, shapes_file, palette, group);
}

std::optional<unsigned> Npcs_file_info::decode_count(const std::vector<std::uint8_t>& payload) {
	if (payload.size() < 2) {
		return std::nullopt;
	}
	return read_u16(payload, 0);
}

std::optional<Npcs_file_info::Info_reply>
Npcs_file_info::decode_info(unsigned npc, const std::vector<std::uint8_t>& payload) {
	// Bytes 0 and 1 repeat the NPC number, 2 and 3 hold the shape, 4 the unused flag, and the name
	// starts at 5. A payload of exactly 5 bytes is valid and gives an empty name. Comparing the
	// number keeps a reply for one NPC from filling another's entry.
	if (payload.size() < 5 || read_u16(payload, 0) != npc) {
		return std::nullopt;
	}
	Info_reply reply;
	// The cast restores the sign: bytes 255, 255 read as 65535 and become -1, the mark of an NPC
	// that does not exist.
	reply.shape  = static_cast<std::int16_t>(read_u16(payload, 2));
	reply.unused = payload[4] != 0;
	for (std::size_t i = 5; i < payload.size() && payload[i] != 0; i++) {
		reply.name += static_cast<char>(payload[i]);
	}
	return reply;
}

// Asks the engine for one NPC and touches entry only after link, reply type and payload have all
// passed, so a false result leaves the caller's entry as it was.
bool Npcs_file_info::fetch(unsigned npc, Npc_list_entry& entry) {
	const Engine_exchange& exchange = env->engine_exchange();
	if (!exchange) {
		return false;
	}
	// The number is sent low byte first: NPC 300 goes out as 44, 1.
	const auto reply =
	        exchange(Server_message_type::npc_info, {static_cast<std::uint8_t>(npc & 0xff),
	                                                 static_cast<std::uint8_t>((npc >> 8) & 0xff)});
	if (!reply || reply->type != static_cast<int>(Server_message_type::npc_info)) {
		return false;
	}
	const auto info = decode_info(npc, reply->payload);
	if (!info) {
		return false;
	}
	entry.shape = info->shape;
	// A negative shape overrides the reply's own flag and name, so such an entry is consistently
	// unused and nameless.
	if (info->shape < 0) {
		entry.unused = true;
		entry.name.clear();
	} else {
		entry.unused = info->unused;
		entry.name   = codepage_to_utf8(info->name.c_str(), env->codepage().c_str());
	}
	return true;
}

void Npcs_file_info::setup() {
	modified = false;
	npcs.clear();
	const Engine_exchange& exchange = env->engine_exchange();
	// A missing link, a failed exchange, a reply of another type and a short payload all end as an
	// empty count and share the one error path below.
	const auto reply = exchange ? exchange(Server_message_type::npc_count, {}) : std::nullopt;
	const auto count = reply && reply->type == static_cast<int>(Server_message_type::npc_count)
	                           ? decode_count(reply->payload)
	                           : std::nullopt;
	if (!count) {
		std::cerr << "Error sending data to server." << std::endl;
		return;
	}
	// Two bytes can announce up to 65535 NPCs, each costing a blocking request, so the limit is
	// tested before anything is allocated. Exactly 1024 is accepted.
	if (*count > max_npcs) {
		std::cerr << "Invalid NPC count received from server: " << *count << std::endl;
		return;
	}
	npcs.resize(*count);
	for (unsigned i = 0; i < *count; i++) {
		if (!fetch(i, npcs[i])) {
			// One failed request discards the entries already fetched: the list is either complete
			// or empty.
			npcs.clear();
			std::cerr << "Error getting info for NPC #" << i << std::endl;
			return;
		}
	}
}

bool Npcs_file_info::read_npc(unsigned npc) {
	// The highest number accepted is 1023, which keeps the list within the same limit that setup
	// applies.
	if (npc >= max_npcs) {
		return false;
	}
	if (npc >= npcs.size()) {
		// Growing from 3 entries for NPC 5 gives 6; entries 3 and 4 keep their default values
		// until they are read themselves.
		npcs.resize(npc + 1);
	}
	Npc_list_entry entry = npcs[npc];
	if (!fetch(npc, entry)) {
		return false;
	}
	npcs[npc] = std::move(entry);
	return true;
}

// --- Flex_file_info -----------------------------------------------------------

Flex_file_info::Flex_file_info(std::string basename, std::string pathname,
                               std::unique_ptr<U7file>           archive,
                               std::unique_ptr<Shape_group_file> groups, Shape_file_env* env)
    : Shape_file_info(std::move(basename), std::move(pathname), std::move(groups), env),
      archive(std::move(archive)) {
	// The parameter has the member's name and was emptied by the move above, so this-> is needed
	// to reach the archive. The null entries made here mean "not loaded yet" to get.
	const std::size_t count = this->archive ? this->archive->entry_count() : 0;
	entries.resize(count);
	lengths.assign(count, 0);
}

Flex_file_info::Flex_file_info(std::string basename, std::string pathname, std::size_t size,
                               Shape_file_env* env)
    : Shape_file_info(std::move(basename), std::move(pathname), nullptr, env), write_flat(true) {
	// The size only decides whether to read at all; reload_flat takes the length from the file
	// itself. With size 0 the object starts with no entries.
	if (size > 0) {
		reload_flat();
	}
}

Flex_file_info::~Flex_file_info() = default;

Object_browser* Flex_file_info::create_browser(Shape_file_info*    shapes_file,
                                               const std::uint8_t* palette, Shape_group* group) {
	return make_browser(browser_makers.flex, *this, shapes_file, palette, group);
}

// Leaves either one entry holding the whole file or, when the file cannot be opened or is empty,
// none.
void Flex_file_info::reload_flat() {
	entries.clear();
	lengths.clear();
	IFileDataSource in(pathname);
	if (!in.good()) {
		return;
	}
	const std::size_t size = in.get_size();
	if (size == 0) {
		return;
	}
	auto data = std::make_unique<std::uint8_t[]>(size);
	in.read(data.get(), size);
	entries.push_back(std::move(data));
	lengths.push_back(static_cast<int>(size));
}

const std::uint8_t* Flex_file_info::get(unsigned i, std::size_t& len) {
	if (i >= entries.size()) {
		return nullptr;
	}
	// A failed read leaves the entry null with length 0, so the next call tries again. A single
	// file has no archive and its entry is returned as it stands.
	if (!entries[i] && archive) {
		std::size_t n = 0;
		entries[i]    = archive->read_entry_buffer(i, n);
		lengths[i]    = entries[i] ? static_cast<int>(n) : 0;
	}
	len = static_cast<std::size_t>(lengths[i]);
	// The buffer stays owned by this object; the pointer is good until the entry is replaced,
	// removed or reverted.
	return entries[i].get();
}

// Takes ownership of data. Neither this method nor swap or remove touches the modified flag, so
// the caller must set it or flush will skip the file.
void Flex_file_info::set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) {
	if (i < entries.size()) {
		entries[i] = std::move(data);
		lengths[i] = len;
	} else if (i == entries.size()) {
		entries.push_back(std::move(data));
		lengths.push_back(len);
	}
}

// Exchanges entry i with its successor. Data and length move together because get and flush pair
// them by index.
void Flex_file_info::swap(unsigned i) {
	assert(i < entries.size() - 1);
	std::swap(entries[i], entries[i + 1]);
	std::swap(lengths[i], lengths[i + 1]);
}

void Flex_file_info::remove(unsigned i) {
	assert(i < entries.size());
	entries.erase(entries.begin() + i);
	lengths.erase(lengths.begin() + i);
}

void Flex_file_info::flush() {
	if (!modified) {
		return;
	}
	// Entries never asked for are still null, and the loop below would write them as empty
	// objects, so they are all loaded before the output is opened.
	for (unsigned i = 0; i < entries.size(); i++) {
		std::size_t len = 0;
		get(i, len);
	}
	const std::string path = "<PATCH>/" + basename;
	{
		OFileDataSource out(path);
		// A single file stays in its plain form only while it has at most one entry; once a second
		// is appended, it is written as a Flex.
		if (write_flat && entries.size() <= 1) {
			if (!entries.empty() && entries[0]) {
				out.write(entries[0].get(), static_cast<std::size_t>(lengths[0]));
			}
			if (!out.good()) {
				throw file_write_exception(path, "mapedit/shapefile", __LINE__);
			}
		} else {
			Flex_writer writer(out, written_title, entries.size());
			for (std::size_t i = 0; i < entries.size(); i++) {
				if (entries[i]) {
					out.write(entries[i].get(), static_cast<std::size_t>(lengths[i]));
				}
				// Called for null entries too: every index needs its object, or the entries after
				// an empty one would move down by one.
				writer.finish_object();
			}
			if (!writer.close() || !out.good()) {
				// Thrown while out lives, so its temporary file is dropped.
				throw file_write_exception(path, "mapedit/shapefile", __LINE__);
			}
		}
		// Closing commits the file. An exception up to this point skips the line that clears
		// modified, so the changes still count as unsaved.
		out.close();
	}
	modified = false;
}

bool Flex_file_info::revert() {
	if (!modified) {
		return true;
	}
	modified = false;
	// For an archive it is enough to forget the buffers, as get reads them again on demand. Taking
	// the count from the archive also undoes appended and removed entries.
	if (archive) {
		const std::size_t count = archive->entry_count();
		entries.clear();
		entries.resize(count);
		lengths.assign(count, 0);
	} else {
		reload_flat();
	}
	return true;
}

// --- Shape_file_list ----------------------------------------------------------

int Shape_file_list::file_kind(const std::string& name) {
	if (same_name(name, "shapes.vga")) {
		return SF_SHAPES_VGA;
	}
	if (same_name(name, "gumps.vga")) {
		return SF_GUMPS_VGA;
	}
	if (is_font_file(name)) {
		return SF_FONTS_VGA;
	}
	if (same_name(name, "faces.vga") || same_name(name, "bg_mr_faces.vga")) {
		return SF_FACES_VGA;
	}
	if (same_name(name, "sprites.vga")) {
		return SF_SPRITES_VGA;
	}
	if (same_name(name, "paperdol.vga") || same_name(name, "bg_paperdol.vga")) {
		return SF_PAPERDOL_VGA;
	}
	return SF_OTHER;
}

// Tried by make before any file test, so a listed name is taken from the engine's archive even if
// a file of that name lies in the static folder.
File_locator Shape_file_list::engine_source(const std::string& name) {
	for (const Engine_file& f : engine_files) {
		if (same_name(name, f.name)) {
			return File_locator(engine_archive(f.archive), f.object);
		}
	}
	return File_locator();
}

// The table keeps ownership, and the returned pointer stays valid as the table grows because the
// vector holds pointers to the objects. A null result is not remembered, so a later request looks
// for the file again.
Shape_file_info* Shape_file_list::create(const char* basename) {
	const std::string name = basename;
	for (const auto& file : files) {
		if (same_name(file->get_basename(), basename)) {
			return file.get();
		}
	}
	Shape_file_info* made = make(name);
	return made;
}

Shape_file_info* Shape_file_list::make_image(const std::string& name, const std::string& path,
                                             std::vector<File_locator> sources, int kind,
                                             bool main_shapes, bool must_hold_shapes,
                                             std::unique_ptr<Shape_group_file> groups) {
	std::unique_ptr<Vga_file> vga;
	// The main shapes file is built from two names, so sources must then hold at least two layers,
	// with the static one first.
	if (main_shapes) {
		vga = std::make_unique<Shapes_vga_file>(sources[0].name.c_str(), kind,
		                                        sources[1].name.c_str());
	} else {
		vga = std::make_unique<Vga_file>(sources, kind);
	}
	// Tested before the entry joins the table, so a file that fails here is not found by a later
	// create.
	if (must_hold_shapes && vga->get_num_shapes() == 0) {
		std::cerr << "Error opening image file '" << name << "'." << std::endl;
		return nullptr;
	}
	// The layers are moved only now, after vga has been built from them; the object keeps them for
	// revert.
	files.push_back(std::make_unique<Image_file_info>(name, path, std::move(vga),
	                                                  std::move(sources), std::move(groups), env));
	return files.back().get();
}

bool Shape_file_list::write_empty(const std::string& name, const std::string& patch) {
	try {
		OFileDataSource out(patch);
		// An archive needs its header even with no objects, so a Flex_writer with count 0 writes
		// one; for other names an empty file is enough.
		if (ends_with_nocase(name, ".flx")) {
			Flex_writer writer(out, written_title, 0);
			if (!writer.close() || !out.good()) {
				throw file_write_exception(patch, "mapedit/shapefile", __LINE__);
			}
		} else if (!out.good()) {
			throw file_write_exception(patch, "mapedit/shapefile", __LINE__);
		}
		out.close();
	} catch (const zorel_exception& e) {
		env->alert_failure("Error writing '" + patch + "'", e);
		return false;
	}
	return true;
}

Shape_file_info* Shape_file_list::make(const std::string& name) {
	const std::string  group_name = name + ".grp";
	const File_locator engine     = engine_source(name);
	if (engine.index >= 0) {
		// The patch copy comes last and so lies over the engine's shapes. Since must_hold_shapes
		// is false, the entry is made even if no shapes are found.
		std::vector<File_locator> sources = {engine, File_locator("<PATCH>/" + name)};
		return make_image(name, engine.name, std::move(sources), file_kind(name), false, false,
		                  std::make_unique<Shape_group_file>(group_name, env));
	}
	std::string stat  = "<STATIC>/" + name;
	std::string patch = "<PATCH>/" + name;
	std::string path;
	const bool  is_paperdoll = same_name(name, "paperdol.vga");
	// A Black Gate game without a paperdoll file of its own layers the
	// engine's paperdoll shapes over the Serpent Isle file.
	const bool bg_paperdoll = is_paperdoll && game_type == BLACK_GATE && !file_exists(stat);
	// The bg_paperdoll test has to precede this chain: the Serpent Isle branch changes stat to a
	// file that exists, after which the test would come out false. Path prefers the patch copy,
	// while stat remains the lower layer.
	if (file_exists(stat)) {
		path = file_exists(patch) ? patch : stat;
	} else if (is_paperdoll && file_exists("<SERPENT_STATIC>/" + name)) {
		stat = "<SERPENT_STATIC>/" + name;
		path = file_exists(patch) ? patch : stat;
	} else if (file_exists(patch)) {
		path = patch;
	} else if (ends_with_nocase(name, ".flx") || ends_with_nocase(name, ".pal")) {
		// Only these two kinds are created when no file exists; the new empty file goes into the
		// patch folder.
		if (!write_empty(name, patch)) {
			return nullptr;
		}
		path = patch;
	} else if (same_name(name, "npcs")) {
		path = patch;
	} else {
		return nullptr;
	}
	// Handled before the groups are made, because a single palette file has none.
	if (ends_with_nocase(name, ".pal")) {
		IFileDataSource in(path);
		if (!in.good()) {
			std::cerr << "Error opening palette file '" << path << "'." << std::endl;
			return nullptr;
		}
		files.push_back(std::make_unique<Flex_file_info>(name, path, in.get_size(), env));
		return files.back().get();
	}
	auto groups = std::make_unique<Shape_group_file>(group_name, env);
	if (same_name(name, "u7chunks")) {
		auto stream = open_input_stream(path.c_str());
		files.push_back(std::make_unique<Chunks_file_info>(name, path, std::move(stream),
		                                                   std::move(groups), env));
		return files.back().get();
	}
	if (same_name(name, "npcs")) {
		files.push_back(std::make_unique<Npcs_file_info>(name, path, std::move(groups), env));
		return files.back().get();
	}
	// Just these two archives are opened as raw entries; any other .flx name goes on to be read as
	// images.
	if (same_name(name, "combos.flx") || same_name(name, "palettes.flx")) {
		std::unique_ptr<U7file> archive = std::make_unique<U7DataFile<Flex>>(File_locator(path));
		files.push_back(std::make_unique<Flex_file_info>(name, path, std::move(archive),
		                                                 std::move(groups), env));
		return files.back().get();
	}
	std::vector<File_locator> sources = {File_locator(stat), File_locator(patch)};
	if (bg_paperdoll) {
		// The engine's shapes go between the two files: they cover the Serpent Isle ones and are
		// themselves covered by the patch.
		sources = {File_locator(stat), File_locator(engine_archive("zorel_bg.flx"), 3),
		           File_locator(patch)};
	}
	const bool main_shapes = same_name(name, "shapes.vga");
	const int  kind        = file_kind(name);
	// A name of unknown kind must prove itself by holding at least one shape, while the known
	// kinds may open empty.
	return make_image(name, path, std::move(sources), kind, main_shapes, kind == SF_OTHER,
	                  std::move(groups));
}

// An image file whose save is refused or fails with a zorel_exception merely stays modified and
// the loop goes on; an exception from a Flex file ends it.
void Shape_file_list::flush_all() {
	for (const auto& file : files) {
		file->flush();
	}
}

// Can still be true after flush_all returns normally, when an image file was not saved.
bool Shape_file_list::is_modified() const {
	for (const auto& file : files) {
		if (file->is_modified()) {
			return true;
		}
	}
	return false;
}
