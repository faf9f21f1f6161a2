// Shapes and shape files. A frame is one picture (run-length encoded, or a
// flat 8x8 terrain tile) placed around a hot spot; a shape is a numbered
// sequence of frames; a shape file is a Flex archive of shapes, or one bare
// shape, seen through several sources (static copy, then patch copy) of
// which the newest that holds a shape wins. Frames are read on first use.
#ifndef ZOREL_SHAPES_VGAFILE_H
#define ZOREL_SHAPES_VGAFILE_H

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "files/databuf.h"
#include "files/locator.h"

class Image_buffer8;

// Side of a flat terrain tile.
constexpr int c_tilesize = 8;

// The image file a shape comes from, carried in drag payloads.
enum Shape_file_kind : int {
	SF_OTHER        = -1,
	SF_SHAPES_VGA   = 0,
	SF_GUMPS_VGA    = 1,
	SF_FONTS_VGA    = 2, // And the extra font files.
	SF_FACES_VGA    = 3,
	SF_SPRITES_VGA  = 4,
	SF_PAPERDOL_VGA = 5
};

// The editor knows no usecode: always -1.
int find_usecode_function(const char* name);

// The opened sources of a shape file, oldest first, with their patch flag.
using Shape_sources = std::vector<std::pair<std::unique_ptr<IDataSource>, bool>>;

class Shape_frame {
public:
	// An empty RLE frame without data.
	Shape_frame() = default;
	// Left = xoff, above = yoff. RLE: the w x h rectangle (row stride w,
	// colour 255 transparent) is encoded; flat: it must be 8 x 8 and is
	// copied. The caller keeps its pixels. Throws zorel_exception when the
	// rectangle or its hot spot does not fit a frame's 16-bit fields.
	Shape_frame(const std::uint8_t* pixels, int w, int h, int xoff, int yoff, bool rle);
	// The same; a flat frame takes the block over (pixels becomes empty).
	Shape_frame(std::unique_ptr<std::uint8_t[]>& pixels, int w, int h, int xoff, int yoff,
	            bool rle);
	Shape_frame(const Shape_frame&)            = delete;
	Shape_frame& operator=(const Shape_frame&) = delete;
	virtual ~Shape_frame();

	// Reads frame framenum of the shape entry at shapeoff (shapelen bytes)
	// and returns the shape's frame count (0 for an empty entry). Damaged
	// data prints the bad-data line and leaves an empty frame.
	int read(IDataSource* in, std::uint32_t shapeoff, std::uint32_t shapelen, int framenum);
	// Reads and validates one RLE frame entry of length bytes at position;
	// bad data gives an empty 1 x 1 frame and the bad-data line.
	void get_rle_shape(IDataSource* in, std::size_t position, std::size_t length);
	// Re-encodes the rectangle around the current left and above. Throws
	// zorel_exception (frame unchanged) when it does not fit.
	void create_rle(const std::uint8_t* pixels, int w, int h);
	// The run-length encoding of a rectangle (colour 255 transparent), with
	// its length (terminator included) in datalen; owned by the caller.
	// Throws zorel_exception when the rectangle does not fit a frame.
	static std::unique_ptr<std::uint8_t[]> encode_rle(const std::uint8_t* pixels, int w, int h,
	                                                  int xoff, int yoff, int& datalen);
	// The frame mirrored about its main diagonal; owned by the caller. Null
	// for a flat frame, a frame without data, or one too large to mirror.
	std::unique_ptr<Shape_frame> reflect() const;

	// RLE: header (right, left, above, below) and data; flat: the 64 bytes.
	void write(ODataSource& out) const;
	// Header and data whatever the kind.
	void write_rle(ODataSource& out) const;

	// Painters, hot spot at (x, y) of buf, clipped to buf's clip rectangle.
	// The rle-only ones do nothing for a flat frame.
	void paint(Image_buffer8* buf, int x, int y) const;
	void paint_rle(Image_buffer8* buf, int x, int y) const;
	// Every colour c written as trans[c] (256 entries).
	void paint_rle_remapped(Image_buffer8* buf, int x, int y, const std::uint8_t* trans) const;
	// Colours 255 - count .. 254 are blended through xforms (count tables
	// of 256 bytes back to back); other colours are painted unchanged.
	void paint_rle_translucent(Image_buffer8* buf, int x, int y, const std::uint8_t* xforms,
	                           int count) const;
	// Every covered buffer pixel p becomes xform[p].
	void paint_rle_transformed(Image_buffer8* buf, int x, int y, const std::uint8_t* xform) const;
	// A one-pixel outline of the silhouette in colour.
	void paint_rle_outline(Image_buffer8* buf, int x, int y, std::uint8_t colour) const;

	// Whether (x, y), relative to the hot spot, hits the frame (RLE: with
	// one pixel of tolerance on each side of a scan line).
	bool has_point(int x, int y) const;
	// Moves the hot spot of an RLE frame, keeping the pixels in place.
	// Throws zorel_exception (frame unchanged) when the extents it gives
	// do not fit a frame's 16-bit fields.
	void set_offset(int new_right, int new_below);
	// A flat tile's first byte; an RLE frame's first pixel when its first
	// scan line starts at the hot spot; else def.
	int get_first_pixel(int def) const;

	int  get_xleft() const { return xleft; }
	int  get_xright() const { return xright; }
	int  get_yabove() const { return yabove; }
	int  get_ybelow() const { return ybelow; }
	int  get_width() const { return xleft + xright + 1; }
	int  get_height() const { return yabove + ybelow + 1; }
	bool is_rle() const { return rle; }
	// The scan lines (or the tile), null when none. A frame read from a
	// shape file refers to the file's bytes (kept alive by the frame); a
	// frame made or changed here owns its own.
	const std::uint8_t* get_data() const { return data; }
	int                 get_data_length() const { return data_length; }
	// Whether the frame shows nothing at all.
	bool is_empty() const;

private:
	using Shared_bytes = std::shared_ptr<const std::uint8_t[]>;

	void set_empty();
	// Reads frame framenum out of a shape entry held in memory; position is
	// the entry's place in its source (for the messages). With keep, the
	// frame refers to the entry's bytes and keeps them alive; without,
	// it copies them.
	int read_entry(const std::uint8_t* entry, std::uint32_t position, std::uint32_t length,
	               int framenum, const Shared_bytes* keep);
	// Validates and takes one RLE frame entry held in memory.
	void take_rle(const std::uint8_t* entry, std::size_t position, std::size_t length,
	              const Shared_bytes* keep);
	void take_bytes(const std::uint8_t* bytes, std::size_t len, const Shared_bytes* keep);
	void own_bytes(std::unique_ptr<std::uint8_t[]> bytes, int len);
	// The data made the frame's own first, so that an edit never writes
	// into a file's bytes.
	std::uint8_t* writable_data();
	// True when a frame larger than 7x7 lies wholly outside buf's clip
	// rectangle, so that its scan lines need not be walked.
	bool rejected(const Image_buffer8* buf, int x, int y) const;
	void set_extents(int w, int h, int xoff, int yoff);
	// Finds middle again for the frame's data as it is now.
	void find_middle();

	const std::uint8_t*             data = nullptr; // In owned, in shared, or the empty frame.
	std::unique_ptr<std::uint8_t[]> owned;
	Shared_bytes                    shared;
	int                             data_length = 0;
	std::int16_t                    xleft       = 0;
	std::int16_t                    xright      = 0;
	std::int16_t                    yabove      = 0;
	std::int16_t                    ybelow      = 0;
	bool                            rle         = false;
	// Where the painter may divide the scan lines in two (see
	// Image_buffer8::paint_rle8), 0 for nowhere; set with every new data.
	int middle = 0;
};

class Shape {
public:
	Shape() = default;
	// One frame.
	explicit Shape(std::unique_ptr<Shape_frame> frame);
	// n empty frame slots.
	explicit Shape(int n);
	Shape(Shape&&)            = default;
	Shape& operator=(Shape&&) = default;
	virtual ~Shape();

	// Reads frame framenum from the newest source holding the shape
	// (source_index -1) or from that one source; numbers n + 32 beyond the
	// frame count give the mirror image of frame n. Null when no source
	// holds the shape or the frame does not exist. Owned by the shape.
	Shape_frame* read_frame(Shape_sources& sources, int shapenum, int framenum,
	                        const std::vector<std::uint32_t>& counts, int source_index = -1);
	// Puts frame into slot framenum and returns it; null, with a message
	// and the frame left with the caller, when the slot does not exist.
	Shape_frame* store_frame(std::unique_ptr<Shape_frame>& frame, int framenum);
	// The mirror image of frame framenum, kept in slot framenum + 32; null
	// when the frame cannot be had or that slot is a frame of the shape.
	Shape_frame* reflect(Shape_sources& sources, int shapenum, int framenum,
	                     const std::vector<std::uint32_t>& counts);

	// The frame edits mark the shape modified and drop cached mirrors.
	// Frame numbers outside the shape end the program (a caller's fault).
	void set_frame(std::unique_ptr<Shape_frame> frame, int framenum);
	void add_frame(std::unique_ptr<Shape_frame> frame, int framenum);
	void del_frame(int framenum);
	void resize(int n);
	void clear();

	// Reads a whole stand-alone shape from the source's position to its end.
	void load(IDataSource* in);
	// The same from a file; a missing file gives no frames.
	void load(const char* fname);
	// Writes the shape entry; every frame must be loaded and of one kind.
	void write(ODataSource& out) const;
	// The RLE size: 4 + the sum over frames of (data length + 12).
	int get_size() const;
	// Writes an RLE shape with offsets computed beforehand.
	void write_rle(ODataSource& out) const;

	// The cached frame of a slot; null when not loaded or out of range.
	Shape_frame* get_frame(int framenum) const {
		return framenum >= 0 && static_cast<std::size_t>(framenum) < frames.size()
		               ? frames[framenum].get()
		               : nullptr;
	}
	int  get_num_frames() const { return num_frames; }
	bool get_modified() const { return modified; }
	void set_modified(bool m = true) { modified = m; }
	bool get_from_patch() const { return from_patch; }

protected:
	// Mirrors live in the slots beyond the frame count.
	void drop_mirrors();

	std::vector<std::unique_ptr<Shape_frame>> frames;
	int                                       num_frames = 0;
	// The frame count is known: read from the source, or set by an edit.
	// A shape emptied by edits then stays empty instead of being read
	// again.
	bool counted    = false;
	bool modified   = false;
	bool from_patch = false;
};

// A stand-alone shape file loaded whole at construction.
class Shape_file : public Shape {
public:
	explicit Shape_file(const char* fname);
	explicit Shape_file(IDataSource* in);
	~Shape_file() override;
};

// A shape of this file taken from another file.
struct Imported_shape_data {
	int file_shape   = 0;  // Its number in the imported file.
	int shape_index  = -1; // In imported_shapes; -1: the file did not open.
	int source_index = -1; // In imported_sources; -1 likewise.
};

class Vga_file {
public:
	// Loads name with patch_name (or none) on top. Throws
	// file_open_exception when no source opens.
	Vga_file(const char* name, int drag_type = SF_OTHER, const char* patch_name = nullptr);
	// An empty file.
	Vga_file() = default;
	// Loads the sources, oldest first. Throws as above.
	Vga_file(const std::vector<File_locator>& sources, int drag_type = SF_OTHER);
	Vga_file(const Vga_file&)            = delete;
	Vga_file& operator=(const Vga_file&) = delete;
	virtual ~Vga_file();

	// For a Flex file whether the first path exists; true for a one-shape
	// file. Throws file_open_exception (first path expanded) when no source
	// opens. Every Shape and frame handed out before is gone.
	bool load(const char* name, const char* patch_name = nullptr, bool reset_imports = false);
	bool load(const std::vector<File_locator>& sources, bool reset_imports = false);

	// The frame, read on first use and owned by the file; null for a shape
	// or frame that does not exist (also in a file without shapes).
	Shape_frame* get_shape(int shapenum, int framenum = 0);
	// Every frame of the shape loaded; null for a shape outside the file.
	// Owned by the file.
	Shape* get_shape_all_frames(int shapenum);
	// A new empty shape (or the existing one emptied); null at 2048 or
	// beyond, or beyond a one-shape file. Owned by the file.
	virtual Shape* new_shape(int shapenum);
	bool           get_imported_shape_data(int shapenum, Imported_shape_data& out) const;
	// 0 for a shape outside the file or not yet read.
	int  get_num_frames(int shapenum) const;
	bool is_shape_imported(int shapenum) const { return imported_shape_table.count(shapenum) != 0; }
	// Makes the listed shapes (shapenum, file_shape) come from file; false
	// when it does not open.
	bool load_imports(const File_locator& file, const std::vector<std::pair<int, int>>& imports);
	void reset();
	void reset_imports();

	int  get_num_shapes() const { return static_cast<int>(shapes.size()); }
	int  get_drag_type() const { return drag_type; }
	bool is_flex() const { return flex; }

	// Opens loc and appends it to srcs (which owns it); null when it is
	// not good.
	static IDataSource* open_shape_source(const File_locator& loc, Shape_sources& srcs);

	// The largest shape number + 1 that new_shape can create.
	static constexpr int max_shapes = 2048;

protected:
	// The shape of that number (within the file), made empty when first
	// asked for.
	Shape* made_shape(int shapenum);

	Shape_sources                      sources;
	Shape_sources                      imported_sources;
	std::map<int, Imported_shape_data> imported_shape_table;
	int                                drag_type = SF_OTHER;
	std::vector<std::uint32_t>         shape_counts;
	std::vector<std::uint32_t>         imported_counts;
	// Held by pointer, so that growing the file keeps handed-out shapes;
	// null until the shape is first asked for.
	std::vector<std::unique_ptr<Shape>> shapes;
	std::vector<std::unique_ptr<Shape>> imported_shapes;
	bool                                flex = true;
};

// Writes shapes to path (through a temporary file that replaces it): with
// single, shape 0 as a bare shape (an empty file when count is 0); else a
// Flex of count entries in which only modified or patch shapes hold data.
// Throws file_open_exception or file_write_exception.
void write_shape_file(const char* path, Shape** shapes, int count, bool single);

#endif
