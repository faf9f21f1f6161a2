#include "shapes/gumpinf.h"

#include <iostream>
#include <iterator>

#include "shapes/datafile.h"
#include "shapes/datafunctors.h"

bool gump_info_modified = false;

namespace {

	std::map<int, Gump_info>                gump_table;
	std::map<int, Shortcutbar_icon_info>    icon_table;
	std::map<int, Shortcutbar_action_entry> action_table;

	// Whether an optional value follows (the line has not ended).
	bool more(std::istream& in) {
		return in.good() && in.peek() != std::char_traits<char>::eof();
	}

	// The rest of the line without trailing spaces and line ends.
	std::string rest_of_line(std::istream& in) {
		std::string rest;
		if (in.good()) {
			rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		const auto end = rest.find_last_not_of(" \r\n");
		rest.erase(end == std::string::npos ? 0 : end + 1);
		return rest;
	}

	// A flag value: false when missing or unreadable, else non-zero.
	bool read_flag(std::istream& in) {
		int v = 0;
		return next_int_field(in, v) && v != 0;
	}

	struct Container_area_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game, Gump_info& g) const {
			g.container_x = read_int_field(in, 0);
			g.container_y = read_int_field(in, 0);
			g.container_w = read_int_field(in, 0);
			g.container_h = read_int_field(in, 0);
			if (more(in)) {
				int v             = 0;
				g.container_extra = next_int_field(in, v) ? v : 63;
			}
			g.has_area = true;
			g.container_from_patch |= patch;
		}
	};

	struct Checkmark_pos_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game, Gump_info& g) const {
			g.checkmark_x     = read_int_field(in, 0);
			g.checkmark_y     = read_int_field(in, 0);
			g.checkmark_shape = read_int_field(in, 0);
			g.has_checkmark   = true;
			g.checkmark_from_patch |= patch;
		}
	};

	struct Special_functor {
		void operator()(std::istream&, int, bool patch, Zorel_Game, Gump_info& g) const {
			g.is_special = true;
			g.special_from_patch |= patch;
		}
	};

	// The list rule: the first patch line of a gump replaces its static list.
	template <class T> void start_list(bool patch, bool& from_patch, std::vector<T>& list) {
		if (patch && !from_patch) {
			list.clear();
			from_patch = true;
		}
	}

	struct Snap_zones_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game, Gump_info& g) const {
			Gump_snap_zone z;
			read_string_field(in, z.id);
			z.x        = read_int_field(in, 0);
			z.y        = read_int_field(in, 0);
			z.w        = read_int_field(in, 0);
			z.h        = read_int_field(in, 0);
			z.snap_x   = read_int_field(in, 0);
			z.snap_y   = read_int_field(in, 0);
			z.priority = read_int_field(in, 0);
			z.type     = rest_of_line(in);
			std::cerr << "[SnapZone] Parsed: id='" << z.id << "' zone=(" << z.x << "," << z.y << ","
			          << z.w << "," << z.h << ")"
			          << " snap=(" << z.snap_x << "," << z.snap_y << ")"
			          << " priority=" << z.priority << " type='" << z.type << "'" << std::endl;
			start_list(patch, g.snap_zones_from_patch, g.snap_zones);
			if (z.w < 1 || z.h < 1) {
				std::cerr << "[SnapZone] REJECTED - invalid dimensions" << std::endl;
				return;
			}
			g.snap_zones.push_back(std::move(z));
			std::cerr << "[SnapZone] Added to gump" << std::endl;
		}
	};

	template <class Element, std::vector<Element> Gump_info::*list, bool Gump_info::*from_patch>
	struct Dynamic_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game, Gump_info& g) const {
			Element e;
			for (int& v : e.values) {
				v = read_int_field(in, 0);
			}
			start_list(patch, g.*from_patch, g.*list);
			(g.*list).push_back(e);
		}
	};

	struct Gump_name_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game, Gump_info& g) const {
			g.name = rest_of_line(in);
			g.name_from_patch |= patch;
		}
	};

	struct Shortcutbar_icon_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game,
		                Shortcutbar_icon_info& icon) const {
			const int                selector = read_int_field(in, 0);
			Shortcutbar_icon_variant v;
			v.value1       = read_int_field(in, 0);
			v.value2       = read_int_field(in, 0);
			const auto opt = [&](int def) { return more(in) ? read_int_field(in, def) : def; };
			v.value3       = opt(0);
			v.value4       = opt(-1);
			v.value5       = opt(0) != 0;
			v.value6       = opt(-1);
			v.value7       = opt(0);
			v.value8       = opt(0);
			v.value9       = opt(-1);
			v.present      = true;
			v.from_patch   = patch;
			(selector == 1 ? icon.second : selector == 2 ? icon.third : icon.first) = v;
		}
	};

	struct Shortcutbar_action_functor {
		void operator()(std::istream& in, int, bool patch, Zorel_Game,
		                Shortcutbar_action_entry& a) const {
			read_string_field(in, a.text1);
			a.flag1 = read_flag(in);
			if (more(in)) {
				read_string_field(in, a.text2);
				a.flag2 = read_flag(in);
			}
			a.present = true;
			a.from_patch |= patch;
		}
	};

	// --- Writers ------------------------------------------------------------

	template <bool Gump_info::*has, bool Gump_info::*from_patch, bool Gump_info::*modified>
	bool item_test(const Gump_info& g) {
		return g.*has && (g.*from_patch || g.*modified);
	}

	struct Container_area_writer {
		bool test(const Gump_info& g) const {
			return item_test<&Gump_info::has_area, &Gump_info::container_from_patch,
			                 &Gump_info::container_modified>(g);
		}
		void write(std::ostream& out, int key, Zorel_Game, Gump_info& g) const {
			write_line_key(out, key);
			write_int_field(out, g.container_x, false);
			write_int_field(out, g.container_y, false);
			write_int_field(out, g.container_w, false);
			write_int_field(out, g.container_h, g.container_extra == 0);
			if (g.container_extra != 0) {
				write_int_field(out, g.container_extra, true);
			}
		}
	};

	struct Checkmark_pos_writer {
		bool test(const Gump_info& g) const {
			return item_test<&Gump_info::has_checkmark, &Gump_info::checkmark_from_patch,
			                 &Gump_info::checkmark_modified>(g);
		}
		void write(std::ostream& out, int key, Zorel_Game, Gump_info& g) const {
			write_line_key(out, key);
			write_int_field(out, g.checkmark_x, false);
			write_int_field(out, g.checkmark_y, false);
			write_int_field(out, g.checkmark_shape, true);
		}
	};

	struct Special_writer {
		bool test(const Gump_info& g) const {
			return item_test<&Gump_info::is_special, &Gump_info::special_from_patch,
			                 &Gump_info::special_modified>(g);
		}
		void write(std::ostream& out, int key, Zorel_Game, Gump_info&) const {
			out << ':' << std::to_string(key) << '\n';
		}
	};

	template <class T, std::vector<T> Gump_info::*list, bool Gump_info::*from_patch,
	          bool Gump_info::*modified>
	struct List_test {
		bool test(const Gump_info& g) const {
			return !(g.*list).empty() && (g.*from_patch || g.*modified);
		}
	};

	struct Snap_zones_writer
	    : List_test<Gump_snap_zone, &Gump_info::snap_zones, &Gump_info::snap_zones_from_patch,
	                &Gump_info::snap_zones_modified> {
		void write(std::ostream& out, int key, Zorel_Game, Gump_info& g) const {
			for (const auto& z : g.snap_zones) {
				write_line_key(out, key);
				write_string_field(out, z.id, false);
				for (int v : {z.x, z.y, z.w, z.h, z.snap_x, z.snap_y, z.priority}) {
					write_int_field(out, v, false);
				}
				write_string_field(out, z.type, true);
			}
		}
	};

	template <class T, std::vector<T> Gump_info::*list, bool Gump_info::*from_patch,
	          bool Gump_info::*modified>
	struct Dynamic_writer : List_test<T, list, from_patch, modified> {
		void write(std::ostream& out, int key, Zorel_Game, Gump_info& g) const {
			for (const T& e : g.*list) {
				out << ':' << std::to_string(key);
				for (int v : e.values) {
					out << '/' << std::to_string(v);
				}
				out << '\n';
			}
		}
	};

	struct Gump_name_writer {
		bool test(const Gump_info& g) const {
			return !g.name.empty() && (g.name_from_patch || g.name_modified);
		}
		void write(std::ostream& out, int key, Zorel_Game, Gump_info& g) const {
			write_line_key(out, key);
			out << g.name << '\n';
		}
	};

	// The shortcut-bar entries of the patch copy, in the layouts they are
	// read in.
	struct Shortcutbar_icon_writer {
		static const Shortcutbar_icon_variant* variant(const Shortcutbar_icon_info& icon, int i) {
			return i == 0 ? &icon.first : i == 1 ? &icon.second : &icon.third;
		}
		bool test(const Shortcutbar_icon_info& icon) const {
			return icon.first.from_patch || icon.second.from_patch || icon.third.from_patch;
		}
		void write(std::ostream& out, int key, Zorel_Game, Shortcutbar_icon_info& icon) const {
			for (int i = 0; i < 3; i++) {
				const Shortcutbar_icon_variant& v = *variant(icon, i);
				if (!v.from_patch) {
					continue;
				}
				write_line_key(out, key);
				for (int value : {i, v.value1, v.value2, v.value3, v.value4, int(v.value5),
				                  v.value6, v.value7, v.value8}) {
					write_int_field(out, value, false);
				}
				write_int_field(out, v.value9, true);
			}
		}
	};

	struct Shortcutbar_action_writer {
		bool test(const Shortcutbar_action_entry& a) const { return a.from_patch; }
		void write(std::ostream& out, int key, Zorel_Game, Shortcutbar_action_entry& a) const {
			write_line_key(out, key);
			write_string_field(out, a.text1, false);
			write_int_field(out, a.flag1, false);
			write_string_field(out, a.text2, false);
			write_int_field(out, a.flag2, true);
		}
	};

	const std::vector<std::string_view> section_names = {
	        "container_area",  "checkmark_pos",    "special",           "snap_zones",
	        "dynamic_buttons", "dynamic_texts",    "dynamic_shapes",    "dynamic_sliders",
	        "gump_name",       "shortcutbar_icon", "shortcutbar_action"};

	template <class Info, class Data>
	std::unique_ptr<Base_reader> reader(std::map<int, Info>& map) {
		return std::make_unique<
		        Functor_multidata_reader<Info, Data, Null_functor, ID_reader_functor>>(map);
	}

	template <class Info, class Writer>
	void add_writer(Writer_list& list, std::map<int, Info>& map) {
		list.push_back(std::make_unique<Functor_multidata_writer<Info, Writer>>(
		        std::string(section_names[list.size()]), map, 0));
	}

	using GI = Gump_info;

} // namespace

Gump_info* Gump_info::get(int gump) {
	const auto found = gump_table.find(gump);
	return found == gump_table.end() ? nullptr : &found->second;
}

Gump_info& Gump_info::get_or_create(int gump) {
	return gump_table[gump];
}

void Gump_info::clear_all() {
	gump_table.clear();
	icon_table.clear();
	action_table.clear();
	gump_info_modified = false;
}

std::map<int, Gump_info>& Gump_info::get_all() {
	return gump_table;
}

const Shortcutbar_icon_info* Shortcutbar_icon_info::get(int id) {
	const auto found = icon_table.find(id);
	return found == icon_table.end() ? nullptr : &found->second;
}

std::map<int, Shortcutbar_icon_info>& Shortcutbar_icon_info::get_all() {
	return icon_table;
}

const Shortcutbar_action_entry* Shortcutbar_action_entry::get(int id) {
	const auto found = action_table.find(id);
	return found == action_table.end() || !found->second.present ? nullptr : &found->second;
}

std::map<int, Shortcutbar_action_entry>& Shortcutbar_action_entry::get_all() {
	return action_table;
}

void read_gump_info_file(bool editing, Zorel_Game game) {
	Gump_info::clear_all();
	Reader_list r;
	r.push_back(reader<GI, Container_area_functor>(gump_table));
	r.push_back(reader<GI, Checkmark_pos_functor>(gump_table));
	r.push_back(reader<GI, Special_functor>(gump_table));
	r.push_back(reader<GI, Snap_zones_functor>(gump_table));
	r.push_back(reader<GI, Dynamic_functor<Gump_dynamic_button, &GI::dynamic_buttons,
	                                       &GI::dynamic_buttons_from_patch>>(gump_table));
	r.push_back(reader<GI, Dynamic_functor<Gump_dynamic_text, &GI::dynamic_texts,
	                                       &GI::dynamic_texts_from_patch>>(gump_table));
	r.push_back(reader<GI, Dynamic_functor<Gump_dynamic_shape, &GI::dynamic_shapes,
	                                       &GI::dynamic_shapes_from_patch>>(gump_table));
	r.push_back(reader<GI, Dynamic_functor<Gump_dynamic_slider, &GI::dynamic_sliders,
	                                       &GI::dynamic_sliders_from_patch>>(gump_table));
	r.push_back(reader<GI, Gump_name_functor>(gump_table));
	r.push_back(reader<Shortcutbar_icon_info, Shortcutbar_icon_functor>(icon_table));
	r.push_back(reader<Shortcutbar_action_entry, Shortcutbar_action_functor>(action_table));
	load_text_data_file("gump_info", r, section_names, editing, game, game == BLACK_GATE ? 16 : 20);

	std::vector<int> checkmarks;
	for (const auto& [gump, info] : gump_table) {
		if (info.has_checkmark && info.checkmark_shape > 0) {
			checkmarks.push_back(info.checkmark_shape);
		}
	}
	for (int shape : checkmarks) {
		gump_table[shape].is_checkmark = true;
	}
}

void write_gump_info_file() {
	Writer_list w;
	add_writer<GI, Container_area_writer>(w, gump_table);
	add_writer<GI, Checkmark_pos_writer>(w, gump_table);
	add_writer<GI, Special_writer>(w, gump_table);
	add_writer<GI, Snap_zones_writer>(w, gump_table);
	add_writer<GI, Dynamic_writer<Gump_dynamic_button, &GI::dynamic_buttons,
	                              &GI::dynamic_buttons_from_patch, &GI::dynamic_buttons_modified>>(
	        w, gump_table);
	add_writer<GI, Dynamic_writer<Gump_dynamic_text, &GI::dynamic_texts,
	                              &GI::dynamic_texts_from_patch, &GI::dynamic_texts_modified>>(
	        w, gump_table);
	add_writer<GI, Dynamic_writer<Gump_dynamic_shape, &GI::dynamic_shapes,
	                              &GI::dynamic_shapes_from_patch, &GI::dynamic_shapes_modified>>(
	        w, gump_table);
	add_writer<GI, Dynamic_writer<Gump_dynamic_slider, &GI::dynamic_sliders,
	                              &GI::dynamic_sliders_from_patch, &GI::dynamic_sliders_modified>>(
	        w, gump_table);
	add_writer<GI, Gump_name_writer>(w, gump_table);
	add_writer<Shortcutbar_icon_info, Shortcutbar_icon_writer>(w, icon_table);
	add_writer<Shortcutbar_action_entry, Shortcutbar_action_writer>(w, action_table);
	save_text_data_file("gump_info", w, 1, NO_GAME, " gump info file.");
}
