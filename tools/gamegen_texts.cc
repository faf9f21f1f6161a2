// The texts of the synthetic game: text.flx with item names, messages and
// misc names.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamegen.h"

namespace {

	// Both ends are included: pick(rng, 0, 49) takes the remainder by 50, giving 0 to 49. hi must
	// not be below lo, as hi = lo - 1 would divide by zero.
	int pick(std::mt19937& rng, int lo, int hi) {
		return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
	}

	const char* const adjectives[] = {"old",    "rusty", "small", "large", "bright",
	                                  "broken", "red",   "green", "heavy", "fine"};
	const char* const nouns[]      = {"stone",  "barrel", "sword", "lamp",   "chair", "table",
	                                  "bottle", "tree",   "wall",  "shield", "door",  "crate",
	                                  "rug",    "bench",  "torch", "bell",   "pot",   "scroll"};
	const char* const verbs[]      = {"opens", "closes", "breaks", "glows", "falls", "rings"};

	// N is deduced from the array, so a word added to a list is drawn without any change here.
	template <std::size_t N> const char* one_of(std::mt19937& rng, const char* const (&words)[N]) {
		return words[rng() % N];
	}

} // namespace

// A name's index is its shape number, so a nameless shape still takes a slot.
std::vector<std::string> demo_item_names(std::mt19937& rng) {
	std::vector<std::string> names;
	for (int shape = 0; shape < 1024; shape++) {
		// A few shapes have no name at all.
		names.push_back(pick(rng, 0, 49) == 0
		                        ? ""
		                        : std::string(one_of(rng, adjectives)) + " " + one_of(rng, nouns));
	}
	return names;
}

// Uses the same key as write_text_flx, which also draws the names first; equal generators
// therefore give the names stored in the file.
std::vector<std::string> demo_item_names(const Game_generator& gen) {
	std::mt19937 rng = gen.rng_for("text.flx");
	return demo_item_names(rng);
}

void write_text_flx(const Game_generator& gen) {
	std::mt19937             rng = gen.rng_for("text.flx");
	std::vector<std::string> objects;
	// The NUL is added as a one-character string, since appending the literal "\0" would add
	// nothing.
	const auto               text = [](const std::string& s) { return s + std::string(1, '\0'); };
	// Passes rng itself, so the messages continue the sequence after the names. Names fill objects
	// 0 to 1023, messages 1024 to 1279 and misc names 1280 to 1535.
	for (const std::string& name : demo_item_names(rng)) {
		objects.push_back(name.empty() ? "" : text(name));
	}
	for (int msg = 0; msg < 256; msg++) {
		objects.push_back(
		        text(std::string("The ") + one_of(rng, nouns) + " " + one_of(rng, verbs) + "."));
	}
	for (int misc = 0; misc < 256; misc++) {
		// About one in 30 is an empty object, without even a NUL. Otherwise the number is the misc
		// index: object 1285 may read "lamp 5".
		objects.push_back(pick(rng, 0, 29) == 0 ? ""
		                                        : text(std::string(one_of(rng, nouns)) + " " +
		                                               std::to_string(misc)));
	}
	write_flex_file(gen.static_path("text.flx"), objects);
}
