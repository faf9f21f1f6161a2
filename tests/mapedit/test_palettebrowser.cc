// The palette browser's model: entries read and written back, the default
// palette, the GIMP text format both ways with its exact texts, the cell
// geometry, and the palette commands with their questions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mapedit/palettebrowser.h"
#include "tests/mapedit/guikit.h"

namespace {
	using Bytes = std::vector<std::uint8_t>;

	// The entries of a palette file in memory.
	class Memory_entries : public Palette_entries {
	public:
		std::vector<Bytes> entries;
		int                modified = 0;

		std::size_t         size() const override { return entries.size(); }
		const std::uint8_t* get(unsigned i, std::size_t& len) override {
			if (i >= entries.size()) {
				len = 0;
				return nullptr;
			}
			len = entries[i].size();
			return entries[i].data();
		}
		void set(unsigned i, std::unique_ptr<std::uint8_t[]> data, int len) override {
			Bytes b(data.get(), data.get() + len);
			if (i == entries.size()) {
				entries.push_back(b);
			} else if (i < entries.size()) {
				entries[i] = b;
			}
		}
		void swap(unsigned i) override { std::swap(entries[i], entries[i + 1]); }
		void remove(unsigned i) override { entries.erase(entries.begin() + i); }
		void set_modified() override { modified++; }
	};

	Bytes entry_of(std::initializer_list<std::uint8_t> first, std::size_t size = 768) {
		Bytes b(first);
		b.resize(size, 0);
		return b;
	}

	std::string read_text(const std::string& path) {
		std::ifstream     in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}

} // namespace

TEST(PaletteData, EntriesGiveTheirTriplesAndTheRestIsBlack) {
	Bytes three_hundred(300);
	for (std::size_t i = 0; i < three_hundred.size(); i++) {
		three_hundred[i] = static_cast<std::uint8_t>(i % 64);
	}
	Palette_colors c = palette_from_bytes(three_hundred.data(), three_hundred.size());
	EXPECT_EQ(c[0], (0u << 18) | (1u << 10) | (2u << 2));
	EXPECT_EQ(c[99], (41u << 18) | (42u << 10) | (43u << 2)); // bytes 297..299
	EXPECT_EQ(c[100], 0u);
	EXPECT_EQ(c[255], 0u);
	// 1000 bytes: the first 768 only.
	Bytes big(1000, 0x3F);
	c = palette_from_bytes(big.data(), big.size());
	EXPECT_EQ(c[255], 0xFCFCFCu);
	// A damaged entry's bytes above 63 keep to their own component.
	const Bytes damaged = {0xFF, 0x40, 0x41};
	EXPECT_EQ(palette_from_bytes(damaged.data(), 3)[0], (63u << 18) | (0u << 10) | (1u << 2));
	// Shorter than a triple, or none: all black.
	Bytes two = {0x3F, 0x3F};
	EXPECT_EQ(palette_from_bytes(two.data(), 2), Palette_colors{});
	EXPECT_EQ(palette_from_bytes(nullptr, 0), Palette_colors{});
	// Back to bytes: 6 bits of each component; 8-bit colours lose bits 0-1.
	c                = Palette_colors{};
	c[0]             = 0xFF8000;
	c[255]           = 0x0103FF;
	const Bytes back = palette_to_bytes(c);
	ASSERT_EQ(back.size(), 768u);
	EXPECT_EQ(Bytes(back.begin(), back.begin() + 3), (Bytes{63, 32, 0}));
	EXPECT_EQ(Bytes(back.end() - 3, back.end()), (Bytes{0, 0, 63}));
}

TEST(PaletteData, ExportWritesColoursUpToTheLastThatIsNotBlack) {
	EXPECT_EQ(palette_export_text(default_palette()), "GIMP Palette\n# Exported from ZorelStudio\n"
	                                                  "255   0   0\n  0 255   0\n  0   0 255\n");
	EXPECT_EQ(palette_export_text(Palette_colors{}),
	          "GIMP Palette\n# Exported from ZorelStudio\n  0   0   0\n");
	// Colours 17 to 255 black: lines for 0 to 16, black ones inside kept.
	Palette_colors c{};
	c[16]                  = 0x0A0B0C;
	const std::string text = palette_export_text(c);
	EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 17);
	EXPECT_NE(text.find("\n 10  11  12\n"), std::string::npos);
}

TEST(PaletteData, ImportSkipsHeadersCommentsAndClampsComponents) {
	std::istringstream gimp("GIMP Palette\nName: Sunset\nColumns: 16\n#\n  # a comment 1 2 3\n"
	                        "255 128   0 Orange\n300 -5 7\n\n10 20 30");
	Palette_colors     c = default_palette();
	c[3]                 = 0x123456;
	ASSERT_TRUE(read_palette_text(gimp, c));
	EXPECT_EQ(c[0], 0xFF8000u);
	EXPECT_EQ(c[1], 0xFF0007u); // 300 and -5 stay in their own component.
	EXPECT_EQ(c[2], 0x0A141Eu); // The last line needs no end.
	EXPECT_EQ(c[3], 0x123456u); // Not reached: kept.
	const Bytes stored = palette_to_bytes(c);
	EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 3), (Bytes{63, 32, 0}));

	// Ten colour lines change colours 0 to 9 only; more than 256 stop there.
	std::string ten = "GIMP Palette\n", many = "GIMP Palette\n";
	for (int i = 0; i < 10; i++) {
		ten += "1 1 1\n";
	}
	for (int i = 0; i < 300; i++) {
		many += std::to_string(i % 256) + " 0 0\n";
	}
	Palette_colors d = default_palette();
	d[10]            = 0x777777;
	std::istringstream ten_in(ten);
	ASSERT_TRUE(read_palette_text(ten_in, d));
	EXPECT_EQ(d[9], 0x010101u);
	EXPECT_EQ(d[10], 0x777777u);
	std::istringstream many_in(many);
	ASSERT_TRUE(read_palette_text(many_in, d));
	EXPECT_EQ(d[255], 0xFF0000u);

	// No readable first line: nothing changes.
	const struct {
		const char* what;
		std::string text;
	} bad[] = {{"empty", ""},
	           {"first line not ended", "GIMP Palette"},
	           {"first line too long", std::string(256, 'x') + "\n1 2 3\n"}};
	for (const auto& b : bad) {
		Palette_colors     e = default_palette();
		std::istringstream in(b.text);
		EXPECT_FALSE(read_palette_text(in, e)) << b.what;
		EXPECT_EQ(e, default_palette()) << b.what;
	}
}

TEST(PaletteData, CellsSpreadTheRemainderOverTheFirstColumns) {
	// 100 pixels: 4 columns of 7, then 12 of 6.
	EXPECT_EQ(palette_cell(3, 100, 100).x, 21);
	EXPECT_EQ(palette_cell(3, 100, 100).w, 7);
	EXPECT_EQ(palette_cell(4, 100, 100).x, 28);
	EXPECT_EQ(palette_cell(4, 100, 100).w, 6);
	EXPECT_EQ(palette_cell(255, 100, 100).x + palette_cell(255, 100, 100).w, 100);
	EXPECT_EQ(palette_color_at(27, 0, 100, 100), 3);
	EXPECT_EQ(palette_color_at(28, 0, 100, 100), 4);
	EXPECT_EQ(palette_color_at(99, 99, 100, 100), 255);
	// Every pixel maps back to the cell that covers it.
	for (int x = 0; x < 100; x++) {
		const int  c = palette_color_at(x, 40, 100, 64);
		const auto r = palette_cell(c, 100, 64);
		EXPECT_TRUE(x >= r.x && x < r.x + r.w && 40 >= r.y && 40 < r.y + r.h) << x;
	}
	// Beyond the area, or an area too small: clamped, or no colour.
	EXPECT_EQ(palette_color_at(500, 500, 100, 100), 255);
	EXPECT_EQ(palette_color_at(-3, -3, 100, 100), 0);
	EXPECT_EQ(palette_color_at(5, 5, 15, 100), -1);
	EXPECT_EQ(palette_color_at(5, 5, 100, 0), -1);
}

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
	two.entries = {entry_of({1, 2, 3}), Bytes(300, 0x10)};
	Palette_model m2(two);
	m2.load();
	EXPECT_EQ(two.modified, 0);
	EXPECT_EQ(m2.palette(0)[0], (1u << 18) | (2u << 10) | (3u << 2));
	EXPECT_EQ(m2.palette(1)[100], 0u);
	// Reloaded with fewer palettes, the shown one stays within them.
	m2.set_current(1);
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
	EXPECT_EQ(file.entries[0][0], 2);
	// One palette: nothing asked, nothing removed.
	EXPECT_FALSE(model.buttons().remove);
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
	EXPECT_EQ(read_text(path), "GIMP Palette\n# Exported from ZorelStudio\n"
	                           "255   0   0\n  0 255   0\n  0   0 255\n");
	EXPECT_TRUE(responder->asked().empty());
	// Existing: No keeps it, Yes replaces it.
	model.add_palette();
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
	EXPECT_EQ(responder->asked().back().buttons, (std::vector<std::string>{"Okay"}));
}

TEST_F(PaletteModel, ImportAsksThenStoresTheColoursInTheEntry) {
	start();
	Memory_entries file;
	Palette_model  model(file);
	model.load();
	const std::string path = home.file("in.gpl");
	{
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
	EXPECT_EQ(Bytes(file.entries[0].begin(), file.entries[0].begin() + 6),
	          (Bytes{63, 32, 0, 0, 0x3F, 0}));
	EXPECT_EQ(file.modified, marks + 1);
	// Missing and empty files.
	const std::string empty = home.file("empty.gpl");
	std::ofstream(empty).close();
	for (const std::string& p : {home.file("missing.gpl"), empty}) {
		responder->answer_choice(0);
		EXPECT_FALSE(model.import_text(p));
		EXPECT_EQ(responder->asked().back().text, "Error reading '" + p + "'");
	}
	EXPECT_EQ(file.modified, marks + 1);
}
