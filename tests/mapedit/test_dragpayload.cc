/*
 * Checks the texts in which shapes, chunks, npcs and combos are dragged, from the targets offered,
 * through encoding and decoding, to the functions that accept a drop. The encoders write into
 * buffers of exactly the stated size with guard bytes behind them, which tests text and bounds
 * together. The decoders start from known values, so the tables can show which outputs a broken
 * text leaves alone. The drop tests wrap a text in a Drop_data and expect a result when target,
 * format, length and payload all fit. The tests share no state and can run in any order.
 */
#include "mapedit/dragpayload.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
	// A buffer of exactly size bytes followed by guard bytes, so a test sees
	// any write past the stated size.
	struct Guarded_buffer {
		// An overrun of up to 16 bytes lands in the buffer's own memory and shows as a changed
		// '#', a character that occurs in none of the encoded texts. Even a closing NUL written
		// one byte too far is noticed.
		static constexpr int guard = 16;
		std::vector<char>    bytes;
		std::size_t          size;
		// Inside the initialisers size means the parameter, so bytes can be sized from it although
		// the member size is declared later and filled after it.
		explicit Guarded_buffer(std::size_t size) : bytes(size + guard, '#'), size(size) {}
		char* data() { return bytes.data(); }
		bool  guard_intact() const {
			 for (std::size_t i = size; i < bytes.size(); ++i)
                if (bytes[i] != '#')
                    return false;
            return true;
		}
	};

	// The result points into text and copies nothing, so the string must live as long as the
	// Drop_data is used. A temporary lasts until the end of the full expression that makes the
	// drop, enough for a call written in one line.
	Drop_data drop_of(std::string_view type, const std::string& text, int format = 8) {
		return {type, format, reinterpret_cast<const unsigned char*>(text.data()),
		        int(text.size())};
	}
} // namespace

TEST(DragTargets, EachKindOffersItsNameAndTheTwoTextTargets) {
	struct Case {
		Drag_target_info kind;
		const char*      name;
		unsigned         id;
	};
	for (const Case& c :
	     {Case{U7_TARGET_SHAPEID, "U7SHAPEID", 137}, Case{U7_TARGET_CHUNKID, "U7CHUNKID", 138},
	      Case{U7_TARGET_COMBOID, "U7COMBOID", 139}, Case{U7_TARGET_NPCID, "U7NPCID", 140}}) {
		SCOPED_TRACE(c.name);
		const auto targets = drag_targets(c.kind);
		EXPECT_STREQ(targets[0].target, c.name);
		EXPECT_EQ(targets[0].info, c.id);
		EXPECT_STREQ(targets[1].target, "text/plain;charset=utf-8");
		// The info number tells both the kind and the target: the shape kind uses 137, 237 and
		// 337, so the text targets, whose names are the same for all four kinds, can still be told
		// apart.
		EXPECT_EQ(targets[1].info, c.id + 100);
		EXPECT_STREQ(targets[2].target, "UTF8_STRING");
		EXPECT_EQ(targets[2].info, c.id + 200);
		for (const Drag_target& t : targets) {
			EXPECT_EQ(t.flags, 0u);
			EXPECT_TRUE(is_drag_target_name(c.kind, t.target));
			EXPECT_TRUE(is_drag_target_info(c.kind, int(t.info)));
		}
		// The next number is the neighbour's: for the shape kind it is 138, which is the chunk
		// kind's own.
		EXPECT_FALSE(is_drag_target_info(c.kind, int(c.id) + 1));
	}
	EXPECT_FALSE(is_drag_target_name(U7_TARGET_SHAPEID, "U7CHUNKID"));
	EXPECT_FALSE(is_drag_target_name(U7_TARGET_NPCID, "text/uri-list"));
	// 238 is 138 + 100, a text target of the chunk kind, so a shape target may not claim it.
	EXPECT_FALSE(is_drag_target_info(U7_TARGET_SHAPEID, 238));
}

TEST(DragEncode, SingleKindsWriteTheirTextWithinTheStatedSize) {
	struct Case {
		const char* what;
		std::size_t size;
		// A plain function pointer lets encoders with one and with three numbers share a table;
		// the lambdas below capture nothing and take as many values as their encoder needs.
		int (*encode)(char*, const int*);
		std::vector<int> values;
		std::string      text; // "" when the numbers do not fit
	};
	auto shape = [](char* b, const int* v) { return encode_shape_drag_uri(b, v[0], v[1], v[2]); };
	auto chunk = [](char* b, const int* v) { return encode_chunk_drag_uri(b, v[0]); };
	auto npc   = [](char* b, const int* v) { return encode_npc_drag_uri(b, v[0]); };
	const Case cases[] = {
	        {"shape", 39, shape, {0, 150, 3}, "file:///U7SHAPEID.0.150.3"},
	        {"other file", 39, shape, {-1, 12, 0}, "file:///U7SHAPEID.-1.12.0"},
	        {"longest shape",
	         39,
	         shape,
	         {-1, 12345678, 12345678},
	         "file:///U7SHAPEID.-1.12345678.12345678"},
	        {"shape too long", 39, shape, {-1, 12345678, 123456789}, ""},
	        {"shape extremes", 39, shape, {INT_MIN, INT_MIN, INT_MIN}, ""},
	        {"chunk", 25, chunk, {406}, "file:///U7CHUNKID.406"},
	        {"longest chunk", 25, chunk, {-99999}, "file:///U7CHUNKID.-99999"},
	        {"chunk too long", 25, chunk, {1000000}, ""},
	        {"npc", 25, npc, {17}, "file:///U7NPCID.17"},
	        {"longest npc", 25, npc, {99999999}, "file:///U7NPCID.99999999"},
	        {"npc too long", 25, npc, {INT_MAX}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Guarded_buffer buf(c.size);
		// The length returned leaves out the NUL. When the numbers do not fit, it is 0 and the
		// buffer holds an empty string, not a shortened text that would decode to a wrong number.
		EXPECT_EQ(c.encode(buf.data(), c.values.data()), int(c.text.size()));
		EXPECT_EQ(std::string(buf.data()), c.text);
		EXPECT_TRUE(buf.guard_intact());
	}
	EXPECT_EQ(shape_drag_uri_size, 39u);
	EXPECT_EQ(chunk_drag_uri_size, 25u);
	EXPECT_EQ(npc_drag_uri_size, 25u);
	// The whole texts the browsers drag.
	EXPECT_EQ(chunk_drag_text(406), "file:///U7CHUNKID.406");
	// The string versions keep the same limit as the buffers, so a number that is too long gives
	// an empty text here too.
	EXPECT_EQ(chunk_drag_text(1000000), "");
	EXPECT_EQ(npc_drag_text(99999999), "file:///U7NPCID.99999999");
	EXPECT_EQ(npc_drag_text(INT_MAX), "");
}

TEST(DragEncode, ComboStaysInsideItsBufferOfHeadAndMembers) {
	struct Case {
		const char*      what;
		std::vector<int> head; // xtiles, ytiles, right, below
		std::vector<int> members;
		std::string      text;
	};
	std::string longest_member;
	for (int i = 0; i < 5; ++i)
		longest_member += ".-2147483648";
	const Case cases[] = {
	        {"two members",
	         {3, 2, 1, 0},
	         {0, 0, 0, 150, 3, -1, 1, 2, 912, 0},
	         "file:///U7COMBOID.3.2.1.0.2.0.0.0.150.3.-1.1.2.912.0"},
	        {"no member", {1, 1, 0, 0}, {}, "file:///U7COMBOID.1.1.0.0.0"},
	        // One member of the longest numbers fills the 88 bytes exactly.
	        {"full",
	         {1, 1, 0, 0},
	         std::vector<int>(5, INT_MIN),
	         "file:///U7COMBOID.1.1.0.0.1" + longest_member},
	        // Two such members pass 53 + 2 x 35 bytes: nothing is written.
	        {"members too long", {1, 1, 0, 0}, std::vector<int>(10, INT_MIN), ""},
	        {"head too long", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// A member is five numbers, and the encoder is told the count of members, not of numbers.
		// With a count of 0 the vector's data may be null and must not be read.
		const int      count = int(c.members.size()) / 5;
		Guarded_buffer buf(combo_drag_uri_size(count));
		const int      len = encode_combo_drag_uri(buf.data(), c.head[0], c.head[1], c.head[2],
		                                           c.head[3], count, c.members.data());
		EXPECT_EQ(len, int(c.text.size()));
		EXPECT_EQ(std::string(buf.data()), c.text);
		EXPECT_TRUE(buf.guard_intact());
	}
	EXPECT_EQ(combo_drag_uri_size(0), 53u);
	EXPECT_EQ(combo_drag_uri_size(2), 123u);
	// The size is 53 bytes for the head and 35 for each member, so two members give 123. A
	// negative count is treated as none and does not shrink the buffer below the head.
	EXPECT_EQ(combo_drag_uri_size(-4), 53u);
}

TEST(DragDecode, ShapeReadsUpToThreeValuesAndLeavesTheRest) {
	struct Case {
		const char*      what;
		std::string_view text;
		int              read;
		int              kind, shape, frame; // 99 = left as set
	};
	// Values are read from the left and the first bad one ends the reading. 2147483648 is one more
	// than an int holds, so that case gives 1 and leaves the frame alone too, though its text is
	// good. In the last case 23 characters end right after "1.2.3", so the frame is 3.
	const Case cases[] = {
	        {"complete", "file:///U7SHAPEID.0.150.3", 3, 0, 150, 3},
	        {"short form", "/U7SHAPEID.5.1023.31", 3, 5, 1023, 31},
	        {"negative kind", "file:///U7SHAPEID.-1.12.0", 3, -1, 12, 0},
	        {"cut after the shape", "file:///U7SHAPEID.0.150", 2, 0, 150, 99},
	        {"cut after a dot", "file:///U7SHAPEID.0.150.", 2, 0, 150, 99},
	        {"no dot", "file:///U7SHAPEID", 0, 99, 99, 99},
	        {"empty", "", 0, 99, 99, 99},
	        {"not a number", "file:///U7SHAPEID.x.1.2", 0, 99, 99, 99},
	        {"too large for an int", "file:///U7SHAPEID.0.2147483648.1", 1, 0, 99, 99},
	        {"smallest int", "file:///U7SHAPEID.-2147483648.0.0", 3, INT_MIN, 0, 0},
	        {"text after the frame", "file:///U7SHAPEID.1.2.3\r\n", 3, 1, 2, 3},
	        // A drop's bytes need not end in a NUL: the view ends the text.
	        {"length ends the text", std::string_view("file:///U7SHAPEID.1.2.34567", 23), 3, 1, 2,
	         3},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Set anew for each case to 99, a number that none of the texts contains, so an output the
		// decoder did not write can be told from one it did.
		int kind = 99, shape = 99, frame = 99;
		EXPECT_EQ(decode_shape_drag_uri(c.text, &kind, &shape, &frame), c.read);
		EXPECT_EQ(kind, c.kind);
		EXPECT_EQ(shape, c.shape);
		EXPECT_EQ(frame, c.frame);
	}
}

TEST(DragDecode, ChunkAndNpcReadOneNumber) {
	int n = 99;
	EXPECT_EQ(decode_npc_drag_uri("/U7NPCID.17", &n), 1);
	EXPECT_EQ(n, 17);
	EXPECT_EQ(decode_chunk_drag_uri("file:///U7CHUNKID.3071", &n), 1);
	EXPECT_EQ(n, 3071);
	// Puts the mark back, since n still holds 3071. Both texts below fail, one for its missing dot
	// and one for a minus sign without digits, and neither may touch n.
	n = 99;
	EXPECT_EQ(decode_npc_drag_uri("file:///U7NPCID17", &n), 0);
	EXPECT_EQ(decode_chunk_drag_uri("file:///U7CHUNKID.-", &n), 0);
	EXPECT_EQ(n, 99);
}

TEST(DragDecode, ComboRoundTripAndACountTheTextCannotHold) {
	const int members[] = {0, 0, 0, 150, 3, -1, 1, 2, 912, 0};
	// The size function serves as an array bound, so it has to stay usable at compile time.
	char      buf[combo_drag_uri_size(2)];
	encode_combo_drag_uri(buf, 3, 2, 1, 0, 2, members);
	int              x = 0, y = 0, right = 0, below = 0, count = 0;
	std::vector<int> got;
	// The result is the number of whole members read, while count receives the number the text
	// announces. Here both are 2; the cases below make them differ.
	EXPECT_EQ(decode_combo_drag_uri(buf, &x, &y, &right, &below, &count, got), 2);
	EXPECT_EQ((std::vector<int>{x, y, right, below, count}), (std::vector<int>{3, 2, 1, 0, 2}));
	EXPECT_EQ(got, std::vector<int>(members, members + 10));

	// A billion members announced, one present: no billion-member array.
	EXPECT_EQ(decode_combo_drag_uri("file:///U7COMBOID.1.1.0.0.1000000000.1.2.3.4.5", &x, &y,
	                                &right, &below, &count, got),
	          1);
	EXPECT_EQ(count, 1000000000);
	EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5}));
	// The count comes from the dragged text and may be huge, so the vector has to grow with the
	// members found and not be reserved from the count.
	EXPECT_LE(got.capacity(), 16u);

	// A member cut short is not returned; no count reads no members.
	EXPECT_EQ(decode_combo_drag_uri("/U7COMBOID.1.1.0.0.2.1.2.3.4.5.6.7", &x, &y, &right, &below,
	                                &count, got),
	          1);
	EXPECT_EQ(got.size(), 5u);
	EXPECT_EQ(decode_combo_drag_uri("/U7COMBOID.1.1.0.0.0.1.2.3.4.5", &x, &y, &right, &below,
	                                &count, got),
	          0);
	// got still held five numbers from the call before, so this also shows that the decoder clears
	// it.
	EXPECT_TRUE(got.empty());
	EXPECT_EQ(decode_combo_drag_uri("/U7COMBOID.1.1.0.0", &x, &y, &right, &below, &count, got), 0);
}

TEST(DragTypeTests, PrefixWithTheKindsNameAndADot) {
	struct Case {
		std::string_view text;
		bool             shape, chunk, npc, combo;
	};
	const Case cases[] = {
	        {"file:///U7SHAPEID.0.1.2", true, false, false, false},
	        {"/U7SHAPEID.0.1.2", true, false, false, false},
	        {"file:///U7CHUNKID.5", false, true, false, false},
	        {"/U7NPCID.17", false, false, true, false},
	        {"file:///U7COMBOID.1.1.0.0.0", false, false, false, true},
	        {"file:///U7NPCID17", false, false, false, false},
	        {"file:///U7NPCID", false, false, false, false},
	        {"//U7NPCID.1", false, false, false, false},
	        {"file://U7NPCID.1", false, false, false, false},
	        {"file:///u7npcid.1", false, false, false, false},
	        {"U7SHAPEID.0.1.2", false, false, false, false},
	        {"", false, false, false, false},
	        {std::string_view("/U7NPCID.", 8), false, false, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.text));
		EXPECT_EQ(is_shape_drag_uri(c.text), c.shape);
		EXPECT_EQ(is_chunk_drag_uri(c.text), c.chunk);
		EXPECT_EQ(is_npc_drag_uri(c.text), c.npc);
		EXPECT_EQ(is_combo_drag_uri(c.text), c.combo);
	}
}

TEST(ShapeDrop, AcceptedOnlyWhenEveryCheckPassesAndAllThreeValuesDecode) {
	const std::string good = "file:///U7SHAPEID.2.150.3";
	struct Case {
		const char* what;
		Drop_data   drop;
		bool        accepted;
	};
	// These are named strings because the table keeps pointers into them. The good text is 25
	// characters long: cut to 23 it loses ".3" and has no frame, while the longer one cut to 25
	// reads as frame 3 instead of 39.
	const std::string cut     = "file:///U7SHAPEID.2.150";
	const std::string chunk   = "file:///U7CHUNKID.5";
	const std::string longer  = "file:///U7SHAPEID.2.150.39";
	const Case        cases[] = {
	               {"shape target", drop_of("U7SHAPEID", good), true},
	               {"plain text target", drop_of("text/plain;charset=utf-8", good), true},
	               {"utf-8 target", drop_of("UTF8_STRING", good), true},
	               {"another kind's target", drop_of("U7CHUNKID", good), false},
	               {"unknown target", drop_of("text/uri-list", good), false},
	               {"16-bit format", drop_of("U7SHAPEID", good, 16), false},
	               {"no data", {"U7SHAPEID", 8, nullptr, 25}, false},
	               {"length -1",
	                {"U7SHAPEID", 8, reinterpret_cast<const unsigned char*>(good.data()), -1},
	                false},
	               {"frame missing", drop_of("U7SHAPEID", cut), false},
	               {"chunk payload", drop_of("U7SHAPEID", chunk), false},
	               // The toolkit's length ends the text, not a NUL.
	               {"length before the frame",
	                {"U7SHAPEID", 8, reinterpret_cast<const unsigned char*>(good.data()), 23},
	                false},
	               {"length inside the frame",
	                {"U7SHAPEID", 8, reinterpret_cast<const unsigned char*>(longer.data()), 25},
	                true},
    };
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		auto shape = accept_shape_drop(c.drop);
		// The check comes before the values are read, and it ends the test at the first wrong
		// case. The accepted cases all lead to the same three numbers, so they need no columns in
		// the table.
		ASSERT_EQ(shape.has_value(), c.accepted);
		if (shape) {
			EXPECT_EQ(shape->file_kind, 2);
			EXPECT_EQ(shape->shape, 150);
			EXPECT_EQ(shape->frame, 3);
		}
	}
}

TEST(NumberDrop, ChunkAndNpcTargetsTakeTheirOwnPayloads) {
	const std::string npc = "/U7NPCID.17", chunk = "file:///U7CHUNKID.44";
	EXPECT_EQ(accept_npc_drop(drop_of("U7NPCID", npc)), 17);
	EXPECT_EQ(accept_npc_drop(drop_of("UTF8_STRING", npc)), 17);
	// The target and the payload have to name the same kind: a chunk text under the npc target is
	// refused, and so is an npc text under the shape target.
	EXPECT_FALSE(accept_npc_drop(drop_of("U7NPCID", chunk)));
	EXPECT_FALSE(accept_npc_drop(drop_of("U7SHAPEID", npc)));
	EXPECT_EQ(accept_chunk_drop(drop_of("U7CHUNKID", chunk)), 44);
	// The text has the right prefix with its dot but no number behind it, so a prefix test alone
	// would let it through.
	EXPECT_FALSE(accept_chunk_drop(drop_of("U7CHUNKID", "file:///U7CHUNKID.")));
	// The same text was accepted above with the default format of 8, so the format alone causes
	// this refusal.
	EXPECT_FALSE(accept_chunk_drop(drop_of("U7CHUNKID", chunk, 32)));
}
