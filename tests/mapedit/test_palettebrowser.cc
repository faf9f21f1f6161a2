// The palette browser's model: entries read and written back and the
// palette commands with their questions; then the browser window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/Flex.h"
#include "files/U7file.h"
#include "files/utils.h"
#include "mapedit/palettebrowser.h"
#include "mapedit/shapefile.h"
#include "tests/mapedit/guikit.h"

namespace {
	using Bytes = std::vector<std::uint8_t>;

	// The entries of a palette file in memory.
	class Memory_entries : public Palette_entries {
	public:
		// Public, so a test can seed the entries, change them behind the model's back and compare
		// the bytes the commands leave.
		std::vector<Bytes> entries;
		// A count, not a flag: comparing it before and after a command shows whether that command
		// marked the file.
		int                modified = 0;

		std::size_t         size() const override { return entries.size(); }
		// The pointer leads into the stored vector, so it holds only until that entry is replaced
		// or the list of entries changes.
		const std::uint8_t* get(unsigned i, std::size_t& len) override {
			if (i >= entries.size()) {
				len = 0;
				return nullptr;
			}
			len = entries[i].size();
			return entries[i].data();
		}
		// An index equal to the size appends, which is how a new palette gets its entry; an index
		// beyond that is dropped silently. The bytes are copied, and the buffer is freed on
		// return.
		void set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) override {
			Bytes b(data.get(), data.get() + len);
			if (i == entries.size()) {
				entries.push_back(b);
			} else if (i < entries.size()) {
				entries[i] = b;
			}
		}
		// Exchanges entry i with the one after it, so i + 1 must be a valid index.
		void swap(unsigned i) override { std::swap(entries[i], entries[i + 1]); }
		void remove(unsigned i) override { entries.erase(entries.begin() + i); }
		void set_modified() override { modified++; }
	};

	// Pads with zeros to 768 bytes, 256 colours of three bytes, so entry_of({1}) is a palette
	// whose colour 0 has red level 1 and whose other colours are black.
	Bytes entry_of(std::initializer_list<std::uint8_t> first, std::size_t size = 768) {
		Bytes b(first);
		b.resize(size, 0);
		return b;
	}

	// Binary mode keeps line ends as they are on disk for exact comparison. A file that can't be
	// opened gives an empty string.
	std::string read_text(const std::string& path) {
		std::ifstream     in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}

} // namespace

// The commands ask through the application object's prompts.
using PaletteModel = Studio_test;

TEST_F(PaletteModel, EmptyArchiveGetsTheDefaultPaletteAsOneEntry) {
	start();
	Memory_entries file;
	Palette_model  model(file);
	model.load();
	ASSERT_EQ(file.entries.size(), 1u);
	EXPECT_EQ(file.entries[0], entry_of({0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F}));
	EXPECT_EQ(file.modified, 1);
	EXPECT_EQ(model.count(), 1);
	EXPECT_EQ(model.get_current(), 0);
	// A file with entries is read as it is and not marked.
	Memory_entries two;
	// The second entry's 300 bytes make 100 triples, colours 0 to 99, so colour 100 is the first
	// one left black.
	two.entries = {entry_of({1, 2, 3}), Bytes(300, 0x10)};
	Palette_model m2(two);
	m2.load();
	EXPECT_EQ(two.modified, 0);
	// Each 6-bit level is moved up two bits within its 8-bit component: levels 1, 2, 3 become 4,
	// 8, 12, or 0x04080C.
	EXPECT_EQ(m2.palette(0)[0], (1u << 18) | (2u << 10) | (3u << 2));
	EXPECT_EQ(m2.palette(1)[100], 0u);
	// Reloaded with fewer palettes, the shown one stays within them.
	m2.set_current(1);
	// Taken out behind the model's back while palette 1 is shown, so load() has to pull the
	// current index back from 1 to 0.
	two.entries.pop_back();
	m2.load();
	EXPECT_EQ(m2.get_current(), 0);
}

TEST_F(PaletteModel, NewRemoveAndMoveKeepEntriesAndButtonsInStep) {
	start();
	Memory_entries file;
	file.entries = {entry_of({1}), entry_of({2})};
	Palette_model model(file);
	model.load();
	EXPECT_TRUE(model.buttons().down);
	EXPECT_FALSE(model.buttons().up);
	// The new palette goes to the end and is shown at once: index 2 of three, hence no further
	// move down.
	model.add_palette();
	ASSERT_EQ(file.entries.size(), 3u);
	EXPECT_EQ(model.get_current(), 2);
	EXPECT_EQ(file.entries[2][0], 0x3F);
	EXPECT_FALSE(model.buttons().down);
	EXPECT_TRUE(model.buttons().up);
	EXPECT_TRUE(model.buttons().remove);

	// The last palette down, palette 0 up: nothing changes.
	const int marks = file.modified;
	model.move_down();
	EXPECT_EQ(model.get_current(), 2);
	model.set_current(0);
	model.move_up();
	EXPECT_EQ(model.get_current(), 0);
	EXPECT_EQ(file.modified, marks);
	// The shown index follows the moved palette from 0 to 1. Both the stored entries and the
	// model's decoded colours must change places, so the checks below look at each.
	model.move_down();
	EXPECT_EQ(model.get_current(), 1);
	EXPECT_EQ(file.entries[0][0], 2);
	EXPECT_EQ(file.entries[1][0], 1);
	EXPECT_EQ(model.palette(1)[0], 1u << 18);
	model.move_up();
	EXPECT_EQ(file.entries[0][0], 1);

	// Remove asks; No keeps the palette.
	responder->answer_choice(1);
	model.set_current(2);
	EXPECT_FALSE(model.remove_palette());
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text,
	          "Do you really want to delete the palette you're viewing?");
	EXPECT_EQ(responder->asked()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
	// The last of three removed: the new last (1) is shown.
	responder->answer_choice(0);
	EXPECT_TRUE(model.remove_palette());
	EXPECT_EQ(model.get_current(), 1);
	EXPECT_EQ(file.entries.size(), 2u);
	// Palette 0 removed: the former palette 1 is shown as 0.
	model.set_current(0);
	responder->answer_choice(0);
	EXPECT_TRUE(model.remove_palette());
	EXPECT_EQ(model.get_current(), 0);
	ASSERT_EQ(file.entries.size(), 1u);
	// The entries were {1}, {2} before this removal, so a first byte of 2 shows that the right one
	// went.
	EXPECT_EQ(file.entries[0][0], 2);
	// One palette: nothing asked, nothing removed.
	EXPECT_FALSE(model.buttons().remove);
	// The count so far is kept because earlier questions remain in the list; an unchanged count
	// means no prompt appeared.
	const std::size_t asked = responder->asked().size();
	EXPECT_FALSE(model.remove_palette());
	EXPECT_EQ(responder->asked().size(), asked);
}

TEST_F(PaletteModel, ExportAsksBeforeOverwritingAndReportsAFailedWrite) {
	start();
	Memory_entries file;
	Palette_model  model(file);
	model.load();
	const std::string path = home.file("out.gpl");
	EXPECT_TRUE(model.export_text(path));
	// Lines stop after the last colour that isn't black. The components are 255 although a stored
	// level of 0x3F reads back as 0xFC, 252: the export writes the model's own colours, not the
	// entry's levels.
	EXPECT_EQ(read_text(path), "GIMP Palette\n# Exported from ZorelStudio\n"
	                           "255   0   0\n  0 255   0\n  0   0 255\n");
	EXPECT_TRUE(responder->asked().empty());
	// Existing: No keeps it, Yes replaces it.
	model.add_palette();
	// The new palette starts with the same default colours, so its red is blacked out to make the
	// two exports differ. Colour 0 still gets a line, as later colours aren't black, but "255   0
	// 0" can then come only from the old file.
	model.current()[0] = 0;
	responder->answer_choice(1);
	EXPECT_FALSE(model.export_text(path));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].text, "'" + path + "' already exists.  Overwrite?");
	EXPECT_EQ(responder->asked()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
	EXPECT_NE(read_text(path).find("255   0   0"), std::string::npos);
	responder->answer_choice(0);
	EXPECT_TRUE(model.export_text(path));
	EXPECT_EQ(read_text(path).find("255   0   0"), std::string::npos);
	// A folder that does not exist: the error is said.
	const std::string bad = home.file("no/such/folder/out.gpl");
	EXPECT_FALSE(model.export_text(bad));
	EXPECT_EQ(responder->asked().back().text, "Error creating '" + bad + "'");
	EXPECT_EQ(responder->asked().back().detail, "Error opening file " + bad);
	EXPECT_EQ(responder->asked().back().buttons, (std::vector<std::string>{"Okay"}));
}

TEST_F(PaletteModel, ImportAsksThenStoresTheColoursInTheEntry) {
	start();
	Memory_entries file;
	Palette_model  model(file);
	model.load();
	const std::string path = home.file("in.gpl");
	{
		// The inner block closes the stream, so the text is on disk before the import reads it.
		std::ofstream out(path, std::ios::binary);
		out << "GIMP Palette\nName: Test\nColumns: 4\n#\n255 128   0 Orange\n";
	}
	// No: nothing read.
	responder->answer_choice(1);
	EXPECT_FALSE(model.import_text(path));
	EXPECT_EQ(responder->asked()[0].text, "Overwrite current palette from '" + path + "'?");
	EXPECT_EQ(file.entries[0][0], 0x3F);
	const int marks = file.modified;
	responder->answer_choice(0);
	EXPECT_TRUE(model.import_text(path));
	// Components lose their two low bits when stored: 255 becomes 63 and 128 becomes 32. The file
	// has one colour line, so colour 1 keeps its default green, the bytes 0, 0x3F, 0.
	EXPECT_EQ(Bytes(file.entries[0].begin(), file.entries[0].begin() + 6),
	          (Bytes{63, 32, 0, 0, 0x3F, 0}));
	EXPECT_EQ(file.modified, marks + 1);
	// Missing and empty files.
	const std::string empty = home.file("empty.gpl");
	std::ofstream(empty).close();
	for (const std::string& p : {home.file("missing.gpl"), empty}) {
		// The overwrite question comes before the file is read, so each pass needs its own Yes to
		// reach the error.
		responder->answer_choice(0);
		EXPECT_FALSE(model.import_text(p));
		EXPECT_EQ(responder->asked().back().text, "Error reading '" + p + "'");
	}
	// Neither failed import marked the file; the count is still the one left by the successful
	// import.
	EXPECT_EQ(file.modified, marks + 1);
}

namespace {
	// The browser packed into a window of its own, its colour area sized.
	struct Shown_browser {
		// Must stay declared before edit: members are built in this order and destroyed in
		// reverse, and edit works on this object throughout.
		Memory_entries file;
		Palette_edit   edit;
		GtkWidget*     window;
		int            width = 0, height = 0;

		// Cell positions depend on the size GTK really allocates, which can be larger than
		// requested. The constructor therefore waits for the allocation, lets pending events run,
		// and only then records width and height for palette_cell.
		explicit Shown_browser(std::vector<Bytes> entries, int w = 160, int h = 160)
		    : file(with(std::move(entries))), edit(file) {
			window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
			gtk_widget_set_size_request(edit.get_draw_area(), w, h);
			gtk_container_add(GTK_CONTAINER(window), edit.get_widget());
			gtk_widget_show_all(window);
			wait_until([&] { return gtk_widget_get_allocated_width(edit.get_draw_area()) >= w; });
			pump(50);
			width  = gtk_widget_get_allocated_width(edit.get_draw_area());
			height = gtk_widget_get_allocated_height(edit.get_draw_area());
		}
		~Shown_browser() {
			// Destroying a window destroys its children too, so the browser's widget is taken out
			// first; edit is still alive here and is destroyed after this body.
			gtk_container_remove(GTK_CONTAINER(window), edit.get_widget());
			gtk_widget_destroy(window);
		}
		static Memory_entries with(std::vector<Bytes> entries) {
			Memory_entries m;
			m.entries = std::move(entries);
			return m;
		}
		// Sends a left press by default and returns the handler's result, which tells whether the
		// event was taken.
		gboolean click(double x, double y, GdkEventType type = GDK_BUTTON_PRESS, guint button = 1) {
			return emit_button(edit.get_draw_area(), x, y, type, button);
		}
		std::string status() { return statusbar_text(edit.get_status()); }
		// The colour area painted into an image; pixel (x, y) as 0xRRGGBB.
		std::vector<std::uint32_t> paint() {
			const int        w  = gtk_widget_get_allocated_width(edit.get_draw_area());
			const int        h  = gtk_widget_get_allocated_height(edit.get_draw_area());
			cairo_surface_t* s  = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
			cairo_t*         cr = cairo_create(s);
			// Draws straight into the image's context, so the result doesn't depend on what other
			// windows cover on screen.
			gtk_widget_draw(edit.get_draw_area(), cr);
			cairo_destroy(cr);
			// Pending drawing must be flushed before the pixel memory is read directly.
			cairo_surface_flush(s);
			std::vector<std::uint32_t> px(w * h);
			for (int y = 0; y < h; y++) {
				// The stride is in bytes and may exceed four times the width, so each row is
				// located through it before the cast to 32-bit pixels.
				const auto* row = reinterpret_cast<const std::uint32_t*>(
				        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
				for (int x = 0; x < w; x++) {
					// RGB24 pixels take 32 bits with an undefined top byte, which is masked off to
					// make comparisons exact.
					px[y * w + x] = row[x] & 0xFFFFFF;
				}
			}
			cairo_surface_destroy(s);
			return px;
		}
	};
} // namespace

using PaletteWindow = Studio_test;

TEST_F(PaletteWindow, CellsShowTheColoursAndAClickSelectsWithItsNumber) {
	start();
	Shown_browser b({entry_of({0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F})});
	auto          cell   = [&](int n) { return palette_cell(n, b.width, b.height); };
	// Samples the centre of a cell, away from the edges where the selection outline is drawn.
	auto          middle = [&](const std::vector<std::uint32_t>& px, int n) {
        const Palette_cell c = cell(n);
        return px[(c.y + c.h / 2) * b.width + c.x + c.w / 2];
	};
	auto px = b.paint();
	EXPECT_EQ(middle(px, 0), 0xFC0000u);
	EXPECT_EQ(middle(px, 1), 0x00FC00u);
	EXPECT_EQ(middle(px, 2), 0x0000FCu);
	EXPECT_EQ(middle(px, 255), 0u);
	const Palette_cell c17 = cell(17);
	EXPECT_TRUE(b.click(c17.x + 1, c17.y + 1));
	EXPECT_EQ(b.edit.get_selected(), 17);
	EXPECT_EQ(b.status(), "Color 17 (0x11)");
	const Palette_cell r = b.edit.get_selection_rect();
	EXPECT_EQ(r.x, c17.x);
	EXPECT_EQ(r.w, c17.w);
	px = b.paint();
	EXPECT_EQ(px[r.y * b.width + r.x], 0xFFFF00u); // the yellow outline
	// Colour 17 is black in this entry, so its centre shows that selecting draws an outline
	// without filling the cell.
	EXPECT_EQ(middle(px, 17), 0u);
	// Wheel buttons do nothing.
	EXPECT_TRUE(b.click(c17.x + c17.w + 1, c17.y, GDK_BUTTON_PRESS, 4));
	EXPECT_EQ(b.edit.get_selected(), 17);
	pump(50);
	save_screenshot(b.window, "palette_browser");
}

TEST_F(PaletteWindow, DoubleClickEditsTheColourThroughTheChooser) {
	start();
	Shown_browser b({entry_of({0x3F, 0, 0})});
	// The area is at least 160 pixels wide and high, 16 cells each way, so cells are at least 10
	// pixels and (5, 5) is in cell 0.
	b.click(5, 5);
	b.click(5, 5);
	EXPECT_TRUE(responder->asked().empty()); // the same cell, single clicks
	Answer chosen;
	chosen.choice = 0;
	// Each component is a multiple of 4, so storing it in 6 bits loses nothing: 0x40, 0x80, 0xC0
	// become 0x10, 0x20, 0x30 and read back the same.
	chosen.colour = 0x4080C0;
	responder->answer(chosen);
	// Captures descriptor 1, standard output, from before the double click so that its message is
	// caught.
	Fd_capture out(1);
	b.click(5, 5, GDK_2BUTTON_PRESS);
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].kind, Question_kind::colour);
	EXPECT_EQ(responder->asked()[0].text, "Color 0 (0x00)");
	EXPECT_EQ(responder->asked()[0].colour, 0xFC0000u);
	EXPECT_NE(out.text().find("Double-clicked\n"), std::string::npos);
	EXPECT_EQ(Bytes(b.file.entries[0].begin(), b.file.entries[0].begin() + 3),
	          (Bytes{0x10, 0x20, 0x30}));
	EXPECT_EQ(b.edit.get_model().current()[0], 0x4080C0u);
	// Cancelled: nothing changes.
	b.click(5, 5, GDK_2BUTTON_PRESS);
	EXPECT_EQ(b.edit.get_model().current()[0], 0x4080C0u);
}

namespace {
	// Opens the chooser on every colour of the browser's palette (a click
	// that selects it, a double click) and gives the palette's colours
	// that came back different.
	std::vector<int> changed_by_accepting_every_colour(Shown_browser& b, int count = 256) {
		// A copy, since the clicks below alter the model's palette in place.
		const Palette_colors before = b.edit.get_model().current();
		std::vector<int>     changed;
		for (int n = 0; n < count; ++n) {
			const Palette_cell c = palette_cell(n, b.width, b.height);
			b.click(c.x + 1, c.y + 1);
			b.click(c.x + 1, c.y + 1, GDK_2BUTTON_PRESS);
			// Only colour n is compared here; the callers also compare the whole stored entry,
			// which would reveal a change to another colour.
			if (b.edit.get_model().current()[n] != before[n]) {
				changed.push_back(n);
			}
		}
		return changed;
	}
} // namespace

TEST_F(PaletteWindow, TheChooserAcceptedWithoutAChangeGivesEveryColourBack) {
	start();
	// The real dialog, each run and accepted: colours 0 to 21 carry every
	// 6-bit level in one of their components, (40, 28, 28) after them.
	Bytes levels(768);
	// These 66 bytes fill colours 0 to 21: bytes 0 to 63 hold their own index, and the last two
	// repeat 63.
	for (int n = 0; n < 66; ++n) {
		levels[n] = static_cast<std::uint8_t>(std::min(n, 63));
	}
	// Colour 22, as 6-bit levels: 10, 7, 7 are shown as 40, 28, 28. It is the last of the 23
	// colours tried below.
	levels[66] = 10;
	levels[67] = levels[68] = 7;
	{
		Shown_browser b({levels});
		set_responder(accept_real_colour_chooser);
		EXPECT_EQ(changed_by_accepting_every_colour(b, 23), std::vector<int>{});
		EXPECT_EQ(b.file.entries[0], levels);
	}
	// Every colour of a whole palette through one chooser kept open.
	Bytes entry(768);
	// Mixes the three components differently, each kept within 0 to 63. Colour 100, for example,
	// gets 36, then 517 & 63 = 5, then 27.
	for (int n = 0; n < 256; ++n) {
		entry[3 * n]     = static_cast<std::uint8_t>(n & 63);
		entry[3 * n + 1] = static_cast<std::uint8_t>((n * 5 + 17) & 63);
		entry[3 * n + 2] = static_cast<std::uint8_t>(63 - (n & 63));
	}
	Shown_browser        b({entry});
	Shown_colour_chooser chooser;
	// The lambda holds chooser by reference, so it must not be called once chooser is gone; the
	// responder is reset at the end of the test for that reason.
	set_responder([&](const Question& q) { return chooser.accept(q); });
	EXPECT_EQ(changed_by_accepting_every_colour(b), std::vector<int>{});
	// One question for each colour: the double clicks open the chooser and the selecting clicks do
	// not.
	EXPECT_EQ(chooser.questions(), 256);
	EXPECT_EQ(b.file.entries[0], entry);
	set_responder(nullptr);
}

TEST_F(PaletteWindow, PressesBeforeTheAreaHasASizeAreIgnored) {
	start();
	Memory_entries file;
	Palette_edit   edit(file);
	// The area was never put into a window or shown, so no cell can be worked out from its size.
	// The press is still reported as handled, and the selection stays at -1, meaning none.
	EXPECT_TRUE(emit_button(edit.get_draw_area(), 9, 39));
	EXPECT_EQ(edit.get_selected(), -1);
}

TEST_F(PaletteWindow, ButtonsFollowThePaletteShownAndTheFileCommands) {
	start();
	Shown_browser b({entry_of({1}), entry_of({2})});
	Palette_edit& e = b.edit;
	EXPECT_TRUE(gtk_widget_get_sensitive(e.get_down_button()));
	EXPECT_FALSE(gtk_widget_get_sensitive(e.get_up_button()));
	EXPECT_TRUE(gtk_widget_get_sensitive(e.get_remove_button()));
	// Emits the button's own signal, so the handler, the model and the refresh of the spin and
	// buttons are all exercised.
	gtk_button_clicked(GTK_BUTTON(e.get_new_button()));
	EXPECT_EQ(b.file.entries.size(), 3u);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(e.get_palette_spin())), 2);
	EXPECT_FALSE(gtk_widget_get_sensitive(e.get_down_button()));
	EXPECT_TRUE(gtk_widget_get_sensitive(e.get_up_button()));
	// Palette 2 changes places with palette 1. The entries now start with 1, 0x3F and 2, and the
	// new palette is shown as 1.
	gtk_button_clicked(GTK_BUTTON(e.get_up_button()));
	EXPECT_EQ(e.get_model().get_current(), 1);
	EXPECT_EQ(b.file.entries[2][0], 2);
	// The spin shows another palette.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(e.get_palette_spin()), 0);
	EXPECT_EQ(e.get_model().get_current(), 0);
	EXPECT_FALSE(gtk_widget_get_sensitive(e.get_up_button()));

	// Export: the chooser's question, then the file.
	Answer file;
	file.choice = 0;
	file.path   = home.file("pal.gpl");
	responder->answer(file);
	gtk_button_clicked(GTK_BUTTON(e.get_export_button()));
	ASSERT_EQ(responder->asked().size(), 1u);
	EXPECT_EQ(responder->asked()[0].kind, Question_kind::save_file);
	EXPECT_EQ(responder->asked()[0].text, "Export palette to text format");
	// Level 1 is exported as 4, its 8-bit value. Everything after colour 0 is black, so there is a
	// single colour line.
	EXPECT_EQ(read_text(file.path), "GIMP Palette\n# Exported from ZorelStudio\n  4   0   0\n");
	// Import of it into palette 1, after the chooser and the question.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(e.get_palette_spin()), 1);
	// Two answers are queued in the order they are used: the path for the file chooser, then Yes
	// to overwriting.
	responder->answer(file);
	responder->answer_choice(0);
	gtk_button_clicked(GTK_BUTTON(e.get_import_button()));
	ASSERT_EQ(responder->asked().size(), 3u);
	EXPECT_EQ(responder->asked()[1].kind, Question_kind::open_file);
	EXPECT_EQ(responder->asked()[1].text, "Import palette from text format");
	// The 4 in the text is stored as level 1, replacing the 0x3F of the default palette held
	// there.
	EXPECT_EQ(b.file.entries[1][0], 1);
	// A cancelled chooser does nothing.
	gtk_button_clicked(GTK_BUTTON(e.get_import_button()));
	// Just the chooser was added to the list: without a path, the overwrite question is never
	// reached.
	EXPECT_EQ(responder->asked().size(), 4u);

	// Remove the last of three: the new last is shown.
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(e.get_palette_spin()), 2);
	responder->answer_choice(0);
	gtk_button_clicked(GTK_BUTTON(e.get_remove_button()));
	EXPECT_EQ(b.file.entries.size(), 2u);
	EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(e.get_palette_spin())), 1);
	GtkAdjustment* adj = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(e.get_palette_spin()));
	// The spin's upper limit is the last valid index, one less than the number of palettes.
	EXPECT_EQ(gtk_adjustment_get_upper(adj), 1);

	// A revert that leaves one palette: the spin keeps within it.
	b.file.entries.resize(1);
	e.load();
	EXPECT_EQ(e.get_model().get_current(), 0);
	EXPECT_EQ(gtk_adjustment_get_upper(adj), 0);
	EXPECT_FALSE(gtk_widget_get_sensitive(e.get_remove_button()));
}

TEST_F(PaletteWindow, OpenPaletteFilesAreReadAndSavedThroughTheirEntries) {
	start();
	Temp_dir patch;
	add_system_path("<PATCH>", patch.path());
	{
		// An empty archive saves one palette of red, green and blue.
		Flex_file_info flex("palettes.flx", "<PATCH>/palettes.flx", nullptr, nullptr, nullptr);
		// Building the browser loads the archive, finds no entries, adds the default palette and
		// marks the file, so the flush below has something to write.
		Palette_edit   edit(&flex);
		EXPECT_TRUE(flex.is_modified());
		flex.flush();
		// Opened afresh from disk, so the check covers what was written and not what the first
		// object still holds in memory.
		U7DataFile<Flex> saved{File_locator(patch.file("palettes.flx"))};
		ASSERT_EQ(saved.entry_count(), 1u);
		std::size_t len  = 0;
		auto        data = saved.read_entry_buffer(0, len);
		ASSERT_EQ(len, 768u);
		EXPECT_EQ(Bytes(data.get(), data.get() + len),
		          entry_of({0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F}));
	}
	{
		// A .pal file of 300 bytes: colours 0 to 99 from it.
		write_whole_file(patch.file("small.pal"), std::string(300, '\x20'));
		Flex_file_info pal("small.pal", patch.file("small.pal"), 300, nullptr);
		Palette_edit   edit(&pal);
		EXPECT_FALSE(pal.is_modified());
		EXPECT_EQ(edit.get_model().current()[99], 0x808080u);
		EXPECT_EQ(edit.get_model().current()[100], 0u);
	}
	// The path is registered for the whole program, so it is removed before later tests can
	// resolve names through it.
	clear_system_path("<PATCH>");
}

TEST_F(PaletteWindow, RightButtonSelectsAndOpensTheFilePopup) {
	start();
	Shown_browser      b({entry_of({})});
	const Palette_cell c  = palette_cell(5, b.width, b.height);
	GdkEvent*          ev = gdk_event_new(GDK_BUTTON_PRESS);
	// Freeing the event releases its window, so the event needs a reference of its own; without it
	// the area's window would lose one it still needs.
	ev->button.window     = GDK_WINDOW(g_object_ref(gtk_widget_get_window(b.edit.get_draw_area())));
	ev->button.button     = 3;
	ev->button.x          = c.x + 1;
	ev->button.y          = c.y + 1;
	// An event made by hand has no device, so the display's pointer is attached as a real press
	// would have it.
	gdk_event_set_device(
	        ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
	EXPECT_TRUE(b.edit.mouse_press(&ev->button));
	gdk_event_free(ev);
	EXPECT_EQ(b.edit.get_selected(), 5);
	ASSERT_NE(b.edit.get_popup(), nullptr);
	// The returned list belongs to the caller and is freed below, while the menu keeps its items.
	GList* items = gtk_container_get_children(GTK_CONTAINER(b.edit.get_popup()));
	ASSERT_NE(items, nullptr);
	EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items->data)), "File...");
	g_list_free(items);
	gtk_menu_popdown(b.edit.get_popup());
}

TEST_F(PaletteWindow, PaletteFilesGetThePaletteBrowser) {
	start();
	// The extension decides, whatever its case; "pal" without a dot is a bare name and doesn't
	// count.
	const struct {
		const char* name;
		bool        palette;
	} cases[] = {{"palettes.flx", true},
	             {"PALETTES.FLX", true},
	             {"mine.Pal", true},
	             {"combos.flx", false},
	             {"pal", false}};
	for (const auto& c : cases) {
		Flex_file_info                  file(c.name, c.name, nullptr, nullptr, nullptr);
		// Declared after file, so the browser is destroyed before the file information it points
		// to. It may be null for names that get no browser, hence the check below.
		std::unique_ptr<Object_browser> b(file.create_browser(nullptr, nullptr, nullptr));
		EXPECT_EQ(dynamic_cast<Palette_edit*>(b.get()) != nullptr, c.palette) << c.name;
		if (b) {
			EXPECT_EQ(b->get_file_info(), &file) << c.name;
		}
	}
}
