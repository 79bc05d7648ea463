// The map reader on well-formed maps and on each kind of fault, with the
// exact place and wording the host shows.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "MapKeyPairs.h"
#include "mapfile/MapParser.h"

namespace {

using vekHost::MapParseResult;
using vekHost::ParseMap;
using vekHost::ParseMapFile;

// Replaces every occurrence of from, which must not be empty: an empty one is found again at each
// position, so the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. With "\n" turned into "\r\n", starting again at
    // the same place would find the line feed just written and insert carriage returns forever.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Every construct the reader must pass over: comments at each level, a
// brush with a texture path, strings and comments holding braces inside
// blocks, a patch with nested braces, tokens with no blanks between them.
const std::string kMap = "// header comment\n"
                         "{\n"
                         "\"classname\" \"worldspawn\" // trailing comment\n"
                         "// comment inside an entity \"not\" { a key }\n"
                         "{\n"
                         "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base/wall 0 0 0 1 1\n"
                         "\"}\" // } inside a brush\n"
                         "}\n"
                         "{ patchDef2\n"
                         "{\n"
                         "base/curve\n"
                         "( 3 3 0 0 0 )\n"
                         "( ( ( 0 0 0 0 0 ) ) )\n"
                         "}\n"
                         "}\n"
                         "}\n"
                         "\t{\"classname\"\"omni2\"\"origin\" \"64 -32 128\"\n"
                         "\"axis\" \"x\" \"model\" \"*3\" \"axis\" \"\"\n"
                         "{ patchDef3 { } }\n"
                         "{ patchDef2x }\n"
                         "}\n"
                         "{\n"
                         "}";

// The same map is read with three kinds of line end, and one set of expected lines, columns and
// counts must hold for all of them. Only byte offsets may differ, since each CR LF adds one byte
// per line.
TEST(HostMapParser, ReadsKeysInOrderAndCountsBlocks) {
    // A CR LF and a CR alone are each one line end, as a LF is.
    for (const std::string& text : {kMap, Replace(kMap, "\n", "\r\n"), Replace(kMap, "\n", "\r")}) {
        SCOPED_TRACE(text.size());
        // The text is a named string that outlives the result, so the views taken from result.text
        // further down stay valid for the whole loop body.
        MapParseResult result = ParseMap(text, "maps/x.map");
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.entities.size(), 3u);
        EXPECT_EQ(PairsOf(result.entities[0].keys), (Keys{{"classname", "worldspawn"}}));
        // A repeated key is kept as a pair of its own in its place, not merged or overwritten:
        // "axis" appears twice, the second time with an empty value, which is a value and not a
        // missing one. The first pair has no blank between key and value in the map.
        EXPECT_EQ(PairsOf(result.entities[1].keys), (Keys{{"classname", "omni2"},
                                                          {"origin", "64 -32 128"},
                                                          {"axis", "x"},
                                                          {"model", "*3"},
                                                          {"axis", ""}}));
        EXPECT_TRUE(result.entities[2].keys.empty());
        EXPECT_EQ(result.entities[0].line, 2u);
        EXPECT_EQ(result.entities[0].column, 1u);
        // The second entity follows a tab, which counts as one column, so its brace stands at
        // column 2.
        EXPECT_EQ(result.entities[1].line, 17u);
        EXPECT_EQ(result.entities[1].column, 2u);
        EXPECT_EQ(result.entities[2].line, 22u);
        // patchDef2x is no patch keyword.
        EXPECT_EQ(result.brushBlocks, 2u);
        EXPECT_EQ(result.patchBlocks, 2u);
        // Each block by its entity, its line and its bytes, brace to brace.
        ASSERT_EQ(result.blocks.size(), 4u);
        // Entity is an index into result.entities, and line is where the block's own brace stands.
        // The first two starts are cut short before the line end, whose bytes differ between the
        // three texts; the last two blocks stand on one line and are given whole.
        const struct {
            uint32_t entity, line;
            bool patch;
            const char* starts;
        } blocks[] = {{0, 5, false, "{"},
                      {0, 9, true, "{ patchDef2"},
                      {1, 19, true, "{ patchDef3 { } }"},
                      {1, 20, false, "{ patchDef2x }"}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const vekHost::MapBlock& block = result.blocks[i];
            EXPECT_EQ(block.entity, blocks[i].entity);
            EXPECT_EQ(block.line, blocks[i].line);
            EXPECT_EQ(block.patch, blocks[i].patch);
            // The range is half open: begin is the offset of the opening brace and end is one past
            // the closing one, so end - begin is the length and the last byte must be '}'. A
            // nested brace taken for the end would cut "{ patchDef3 { } }" short.
            const std::string_view bytes = result.text.substr(block.begin, block.end - block.begin);
            EXPECT_EQ(bytes.substr(0, std::string_view(blocks[i].starts).size()), blocks[i].starts);
            EXPECT_EQ(bytes.back(), '}');
        }
    }
}

// The class noted while reading is the first "classname" pair, wherever
// it stands, also for an entity whose pairs were moved to a larger block
// after it was read.
TEST(HostMapParser, ClassnameIsTheFirstClassnamePair) {
    // The third entity holds two near misses, one a letter too long and one in another case, so
    // the key must match exactly. The fourth has no pairs, and the fifth is left open here for the
    // loop below to fill.
    std::string text = "{ \"classname\" \"a\" \"classname\" \"b\" }\n"
                       "{ \"origin\" \"0 0 0\" \"classname\" \"c\" }\n"
                       "{ \"classnames\" \"d\" \"Classname\" \"e\" }\n{ }\n{";
    // These 200 pairs come before the fifth entity's classname, which puts it at index 200. That
    // is enough pairs to make the storage grow while the entity is being read.
    for (int i = 0; i < 200; ++i) text += " \"k" + std::to_string(i) + "\" \"v\"";
    text += " \"classname\" \"late\" }";
    // Read once from a temporary string and once from a named one. The temporary is gone when the
    // call returns, so in the owned round the pairs compared below must not depend on it.
    for (const bool owned : {false, true}) {
        MapParseResult result =
            owned ? ParseMap(std::string(text), "x.map") : ParseMap(text, "x.map");
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.entities.size(), 5u);
        const char* expected[] = {"a", "c", nullptr, nullptr, "late"};
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const vekHost::MapKeys& keys = result.entities[i].keys;
            // The result is a pointer to the pair, null when the entity has none. It is compared
            // by address with what Find gives, so an equal text in another pair, or a pointer into
            // storage since left behind, would not pass.
            const vekHost::MapKey* found = keys.Classname();
            // The same pair a search over the pairs finds.
            EXPECT_EQ(found, keys.Find("classname"));
            if (expected[i] == nullptr) {
                EXPECT_EQ(found, nullptr);
            } else {
                // ASSERT rather than EXPECT, because the next line reads through the pointer.
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(found->value(), expected[i]);
            }
        }
    }
}

// The forms editors and compilers write beside the classic one: small
// fixtures of each, written for these cases.
TEST(HostMapParser, ReadsTheFormsEditorsAndCompilersWrite) {
    // A face line whose texture opens with a brace that nothing closes. After the three points
    // that brace belongs to the name; if it were counted as a block's, the brush and the entity
    // around it would never close and the map would fail.
    const std::string kFence = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) {trigger 0 0 0 1 1\n";
    // Each row gives a whole map and the counts it must yield. A row that read a brace or a
    // comment wrongly would either fail to parse or move a brush to the patches.
    const struct {
        const char* what;
        std::string text;
        std::size_t entities;
        // Zero stands both for a map with no Version line and for one that says "Version 0", so
        // the number alone does not tell the two apart.
        int32_t version;
        std::size_t brushes, patches;
    } cases[] = {
        {"texture names that open with a brace",
         "{\n\"classname\" \"worldspawn\"\n{\n" + kFence + kFence +
             "( 0 0 0 ) ( 0 0 1 ) ( 0 1 0 ) {fence}x [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n}\n}\n",
         1, 0, 1, 0},
        {"a patch of a brace texture", "{\n{\npatchDef2\n{\n{fence\n( 3 3 0 0 0 )\n(\n)\n}\n}\n}\n",
         1, 0, 0, 1},
        {"a brace before a parenthesis stays a brace",
         "{\n{( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) t 0 0 0 1 1 }\n}", 1, 0, 1, 0},
        {"a Version line",
         "Version 2\n{\n\"classname\" \"worldspawn\"\n{\nbrushDef3\n{\n"
         "( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"textures/a\" 0 0 0\n}\n}\n}\n",
         1, 2, 1, 0},
        {"a Version line after comments, with CR LF",
         "// saved\r\n; by hand\r\n  Version\t3 // q\r\n{ }", 1, 3, 0, 0},
        {"a Version line alone", "Version 0", 0, 0, 0, 0},
        {"semicolon comments at every level",
         "; header { \"\n{ ; in an entity }\n\"a\" \"b\" ;after a pair\n"
         "{ ; in a block {\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) t 0 0 0 1 1 ;}\n}\n}",
         1, 0, 1, 0},
        // Inside a word it is a byte of the word: the '}' after it closes the block.
        {"a semicolon inside a word",
         "{\n{ ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) a;b }\n\"wad\" \"a.wad;b.wad\" }", 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapParseResult result = ParseMap(c.text, "x.map");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.entities.size(), c.entities);
        EXPECT_EQ(result.version, c.version);
        EXPECT_EQ(result.brushBlocks, c.brushes);
        EXPECT_EQ(result.patchBlocks, c.patches);
    }
    // The pairs of an entity after a semicolon comment are its own.
    const MapParseResult pairs = ParseMap("{ ; \"no\" \"pair\"\n\"a\" \"b\" }", "x.map");
    // Stops here on a failed read, since the next line takes entity 0 without a check and a failed
    // result has none.
    ASSERT_TRUE(pairs.ok) << pairs.error;
    EXPECT_EQ(PairsOf(pairs.entities[0].keys), (Keys{{"a", "b"}}));
}

TEST(HostMapParser, EmptyAndCommentOnlyMapsHaveNoEntities) {
    // A comment may end with the text, without a line end, and a map with nothing to read is a
    // success and not a fault.
    for (const char* text : {"", " \t\r\n", "// only a comment", "// one\n\n// two\n"}) {
        MapParseResult result = ParseMap(text, "x.map");
        EXPECT_TRUE(result.ok) << text << ": " << result.error;
        EXPECT_TRUE(result.entities.empty());
    }
}

TEST(HostMapParser, KeysAndValuesUpToTheirLimits) {
    // The lengths come from the header's constants, so this test follows a changed limit by
    // itself. The error table spells out the lengths just past them, 64 and 1024 bytes, and the
    // limits in its messages, and has to be changed by hand.
    const std::string key(vekHost::kMaxMapKeyBytes, 'k');
    const std::string value(vekHost::kMaxMapValueBytes, 'v');
    MapParseResult result = ParseMap("{ \"" + key + "\" \"" + value + "\" }", "x.map");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(PairsOf(result.entities[0].keys), (Keys{{key, value}}));
}

// A map of more entities than the limit fails at the first one too many,
// before it is read; as many as the limit are read.
TEST(HostMapParser, EntitiesPastTheLimitAreRefusedWhereTheyOpen) {
    // Three entities, opening at 1:1, 1:4 and 2:3. With a limit of 3 all are read; with 2 the
    // fault is at 2:3, and with 1 at 1:4, each time the brace of the first one over.
    const std::string map = "{ }{}\n  { \"a\" \"b\" }\n";
    EXPECT_TRUE(ParseMap(map, "x.map", 3).ok);
    const MapParseResult two = ParseMap(map, "x.map", 2);
    EXPECT_FALSE(two.ok);
    // The two entities within the limit are dropped as well: a failed read gives nothing to work
    // with.
    EXPECT_TRUE(two.entities.empty());
    EXPECT_EQ(two.error, "x.map:2:3: expected at most 2 entities (--max-entities raises it)");
    // A limit of one also changes the wording, to "1 entity" in the singular.
    EXPECT_EQ(ParseMap(map, "x.map", 1).error,
              "x.map:1:4: expected at most 1 entity (--max-entities raises it)");
}

TEST(HostMapParser, FailureLeavesNoPartialEntities) {
    // The first entity is complete and holds one brush block; the fault comes only in the second,
    // whose key has no value. Both the entity and the count of 1 it would have given must be gone.
    MapParseResult result = ParseMap("{ \"a\" \"b\" { } }\n{ \"c\"", "x.map");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.entities.empty());
    EXPECT_EQ(result.brushBlocks, 0u);
}

// One faulty map and the whole report it must give, compared to the last byte.
struct MapErrorCase {
    const char* what;
    // A std::string and not a plain pointer, because some rows hold NUL bytes. Those rows pass the
    // length along, since without it the text would end at the first NUL.
    std::string text;
    std::string error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MapErrorCase& c, std::ostream* out) { *out << c.what; }

// Adds nothing to its base; it exists so that each row runs as a test of its own and one wrong
// message does not hide the others.
class MapParserErrors : public testing::TestWithParam<MapErrorCase> {};

// The report is checked whole and then put together again from errorLine, errorColumn and
// errorMessage, so the two forms cannot drift apart. A new message needs a row in the table below
// rather than a test of its own.
TEST_P(MapParserErrors, PointsAtTheFault) {
    MapParseResult result = ParseMap(GetParam().text, "maps/x.map");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, GetParam().error);
    // The same in parts, for a report that places it itself.
    EXPECT_EQ(result.error, "maps/x.map:" + std::to_string(result.errorLine) + ":" +
                                std::to_string(result.errorColumn) + ": " + result.errorMessage);
    // This holds even where a good Version line came before the fault, as in the row with "Version
    // 2" twice: the number read is taken back like the entities.
    EXPECT_EQ(result.version, 0);
}

const std::string kClose = "expected '\"' to close the text opened here";
const std::string kEntityOpen = "expected '}' to close the entity opened here";
// The innermost open thing is named: a block left open at 3:3 is reported there, not at the
// entity's brace at 1:1. Within a block the place is the block's first brace, also when a nested
// one, as after patchDef2, is what lacks its partner.
const std::string kBlockOpen = "expected '}' to close the block opened here";
const std::string kNoEntity = "expected '{' to open an entity";
// A slash outside a text must be followed by a second one. The fault points at the single slash,
// even when it is the last byte of the map.
const std::string kComment = "expected '//' to start a comment";
// The three things that may stand directly inside an entity. A '{' with a name attached, as in
// {trigger, is read as one word there and refused, while a '{' before a blank, a quote, a
// parenthesis or '}' is a brace.
const std::string kKey = "expected a quoted key, '{' or '}'";
// What each message says it found instead.
std::string Found(const std::string& expected, const std::string& found) {
    // Adds no quotes: callers quote a word from the map themselves and leave a description such as
    // "a comment" bare. Hints are appended after this part.
    return expected + ", found " + found;
}
// The place that goes with this message is the key's opening quote, not the spot where the value
// was missed. The key is put in as its raw bytes, control bytes included.
std::string NoValue(const std::string& key, const std::string& found = "the end of the line") {
    return Found("expected a value after key \"" + key + "\" on the same line", found);
}
// A copied brush has braces of its own, so its first one is taken for an entity's and the fault
// shows only at the '(' or the patch keyword behind it. The same '(' after a pair, where the
// braces are plainly an entity's, gets a different hint.
const std::string kOutside =
    "; hint: a brush or patch stands inside an entity, between its braces; this one stands outside "
    "any (a fragment an editor copied?)";
// The place is the word that is no number, or the end of the line if there is none. "Version two"
// fails at column 9, and "Version" alone at column 8, one past its seven letters.
const std::string kVersion =
    "expected a format version number from 0 to 2147483647 after 'Version', on its line";
const std::string kModel = "expected a brush model number from 0 to 2147483647 after key \"model\"";

INSTANTIATE_TEST_SUITE_P(
    Host, MapParserErrors,
    testing::Values(
        MapErrorCase{"text cut by the end", "{ \"classname\" \"omn", "maps/x.map:1:15: " + kClose},
        MapErrorCase{"text cut by a line feed", "{\n\"origin\" \"64\n0 0\" }",
                     "maps/x.map:2:10: " + kClose},
        MapErrorCase{"text cut by CRLF", "{\r\n\"a\r\n\" \"b\" }", "maps/x.map:2:1: " + kClose},
        MapErrorCase{"text in a block cut", "{\n{ ( 0 0 0 ) \"tex\n}\n}",
                     "maps/x.map:2:13: " + kClose},
        MapErrorCase{"entity open at the end", "// c\n  {\n\"a\" \"b\"\n",
                     "maps/x.map:2:3: " + kEntityOpen},
        MapErrorCase{"key cut by the end", "{ \"a\" \t",
                     "maps/x.map:1:3: " + NoValue("a", "the end of the map")},
        MapErrorCase{"entity open in a comment", "{ \"a\" \"b\" // }",
                     "maps/x.map:1:1: " + kEntityOpen},
        MapErrorCase{"block open at the end", "{\n\"a\" \"b\"\n  { ( 0 0 0 )\n",
                     "maps/x.map:3:3: " + kBlockOpen},
        MapErrorCase{"brushDef3 block open at the end",
                     "{\n{ brushDef3 {\n( 0 0 1 -64 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n}\n",
                     "maps/x.map:2:1: " + kBlockOpen},
        MapErrorCase{"patch with an inner brace open", "{\n{ patchDef2 { ( 1 )\n}",
                     "maps/x.map:2:1: " + kBlockOpen},
        MapErrorCase{"key before the closing brace", "{\n\"classname\" \"omni2\"\n\"origin\"\n}",
                     "maps/x.map:3:1: " + NoValue("origin")},
        // Pairs stand on one line: the key that lacks a value is named, not
        // the one after it, and two such keys do not make a pair.
        MapErrorCase{"value on the next line",
                     "{\n\"classname\" \"light\"\n  \"spawnflags\"\n\"light\" \"200\"\n}",
                     "maps/x.map:3:3: " + NoValue("spawnflags")},
        MapErrorCase{"two keys without values", "{\n\"spawnflags\"\n\"light\"\n}",
                     "maps/x.map:2:1: " + NoValue("spawnflags")},
        MapErrorCase{"comment after a key", "{ \"a\" // \"b\"\n\"c\" }",
                     "maps/x.map:1:3: " + NoValue("a", "a comment")},
        MapErrorCase{"key before a block", "{ \"a\" { } }",
                     "maps/x.map:1:3: " + NoValue("a", "'{'")},
        MapErrorCase{"bare word as a value", "{ \"a\" b }",
                     "maps/x.map:1:3: " + NoValue("a", "'b'")},
        MapErrorCase{"bare word at the top", "\n  classname",
                     "maps/x.map:2:3: " + Found(kNoEntity, "'classname'")},
        MapErrorCase{"pair at the top", "{ }\n\"a\" \"b\"",
                     "maps/x.map:2:1: " + Found(kNoEntity, "'\"a\"'")},
        MapErrorCase{"stray closing brace", "{ }\n}",
                     "maps/x.map:2:1: " + kNoEntity + ", found '}' with no entity open"},
        MapErrorCase{"single slash at the top", "/ not a comment",
                     "maps/x.map:1:1: " + Found(kComment, "'/'")},
        MapErrorCase{"slash at the very end", "{ }/", "maps/x.map:1:4: " + Found(kComment, "'/'")},
        MapErrorCase{"single slash in an entity", "{ / }",
                     "maps/x.map:1:3: " + Found(kComment, "'/'")},
        MapErrorCase{"bare word in an entity", "{\n  classname \"omni2\"\n}",
                     "maps/x.map:2:3: " + Found(kKey, "'classname'")},
        MapErrorCase{"key one byte too long", "{\n \"" + std::string(64, 'k') + "\" \"v\" }",
                     "maps/x.map:2:2: expected a key of at most 63 bytes"},
        MapErrorCase{"value one byte too long", "{ \"k\" \"" + std::string(1024, 'v') + "\" }",
                     "maps/x.map:1:7: expected a value of at most 1023 bytes after key \"k\""},
        MapErrorCase{"columns count bytes", "{ \"\xC3\xA9\" \"v\" x }",
                     "maps/x.map:1:12: " + Found(kKey, "'x'")},
        MapErrorCase{"tab is one column", "\t}",
                     "maps/x.map:1:2: " + kNoEntity + ", found '}' with no entity open"},
        MapErrorCase{"lines end at CR LF", "{\r\n\"a\"\r\n\"b\" }",
                     "maps/x.map:2:1: " + NoValue("a")},
        MapErrorCase{"lines end at a CR alone", "{\r\"a\"\r\"b\" }",
                     "maps/x.map:2:1: " + NoValue("a")},
        MapErrorCase{"text cut by a CR alone", "{\r\"origin\" \"64\r0 0\" }",
                     "maps/x.map:2:10: " + kClose},
        MapErrorCase{"comment ended by a CR alone", "// c\r  }",
                     "maps/x.map:2:3: " + kNoEntity + ", found '}' with no entity open"},
        MapErrorCase{"LF then CR is two line ends", "{ }\n\r}",
                     "maps/x.map:3:1: " + kNoEntity + ", found '}' with no entity open"},
        MapErrorCase{"CR alone in a block", "{\r{ ( 0 0 0 ) \r\"tex\r}\r}",
                     "maps/x.map:3:1: " + kClose},
        // The mark is taken once, at the very start; its bytes are no column.
        MapErrorCase{"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF{ }",
                     "maps/x.map:1:1: " + Found(kNoEntity, "'\xEF\xBB\xBF{'")},
        MapErrorCase{"byte-order mark after an entity", "{ }\n\xEF\xBB\xBF",
                     "maps/x.map:2:1: " + Found(kNoEntity, "'\xEF\xBB\xBF'")},
        MapErrorCase{"columns after the mark", "\xEF\xBB\xBF{ x }",
                     "maps/x.map:1:3: " + Found(kKey, "'x'")},
        // Padding runs to the end: a NUL with anything after it is a fault.
        MapErrorCase{"NUL bytes before an entity", std::string("{ }\0\0{ }", 9),
                     "maps/x.map:1:4: expected text, found a NUL byte"},
        MapErrorCase{"NUL bytes before a line feed", std::string("{ }\n\0\n", 6),
                     "maps/x.map:2:1: expected text, found a NUL byte"},
        MapErrorCase{"NUL in an entity at the end", std::string("{ \0", 3),
                     "maps/x.map:1:3: expected text, found a NUL byte"},
        // Control bytes are no blanks; in a text they are bytes like any
        // other, named as they are (the host escapes them where it shows them).
        MapErrorCase{"escape sequence at the top", "\x1b[2J{ }",
                     "maps/x.map:1:1: " + Found(kNoEntity, "'\x1b[2J{'")},
        MapErrorCase{"control byte in an entity", "{ \x07 }",
                     "maps/x.map:1:3: " + Found(kKey, "'\x07'")},
        MapErrorCase{"form feed is no blank", "{ }\f{ }",
                     "maps/x.map:1:4: " + Found(kNoEntity, "'\f{'")},
        MapErrorCase{"vertical tab before a value", "{ \"a\" \v\"b\" }",
                     "maps/x.map:1:3: " + NoValue("a", "'\v\"b\"'")},
        MapErrorCase{"key of control bytes without a value", "{\n \"k\x1b[2J\x7f\"\n}",
                     "maps/x.map:2:2: " + NoValue("k\x1b[2J\x7f")},
        // A likely cause named where one is known.
        MapErrorCase{"brace word in a key's place",
                     "{\n\"classname\" \"worldspawn\"\n{trigger 0 0 0 1 1\n}",
                     "maps/x.map:3:1: " + Found(kKey, "'{trigger'") +
                         "; hint: a name that begins with '{' is a texture's, which stands in a "
                         "brush's face line after its three points"},
        MapErrorCase{"brush outside any entity",
                     "// clipboard\n{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) t\n}",
                     "maps/x.map:3:1: " + Found(kKey, "'('") + kOutside},
        MapErrorCase{"patch outside any entity", "{\npatchDef2\n{\n}\n}",
                     "maps/x.map:2:1: " + Found(kKey, "'patchDef2'") + kOutside},
        MapErrorCase{"faces without their braces",
                     "{\n\"a\" \"b\"\n  ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) t\n}",
                     "maps/x.map:3:3: " + Found(kKey, "'('") +
                         "; hint: a brush's faces stand between the brush's own braces, inside "
                         "the entity's"},
        MapErrorCase{"entity without its closing brace",
                     "{\n\"classname\" \"worldspawn\"\n\n{\n\"classname\" \"light\"\n}\n",
                     "maps/x.map:4:1: " + Found("expected a brush or a patch", "'\"classname\"'") +
                         "; hint: the entity opened at 1:1 may lack its closing '}'"},
        MapErrorCase{"Version after an entity", "{ }\nVersion 2\n",
                     "maps/x.map:2:1: " + Found(kNoEntity, "'Version'") +
                         "; hint: a map's one Version line stands before its first entity"},
        MapErrorCase{"Version twice", "Version 2\nVersion 2\n",
                     "maps/x.map:2:1: " + Found(kNoEntity, "'Version'") +
                         "; hint: a map's one Version line stands before its first entity"},
        MapErrorCase{"Version without its number", "Version\n{ }",
                     "maps/x.map:1:8: " + Found(kVersion, "the end of the line")},
        MapErrorCase{"Version of a word", "Version two\n{ }",
                     "maps/x.map:1:9: " + Found(kVersion, "'two'")},
        MapErrorCase{"Version past int32", "Version 2147483648",
                     "maps/x.map:1:9: " + Found(kVersion, "'2147483648'")},
        MapErrorCase{"Version negative", "Version -1",
                     "maps/x.map:1:9: " + Found(kVersion, "'-1'")},
        MapErrorCase{"Versions is no Version", "Versions 2",
                     "maps/x.map:1:1: " + Found(kNoEntity, "'Versions'")},
        MapErrorCase{"brush model past int32", "{\n \"model\"  \"*2147483648\" }",
                     "maps/x.map:2:11: " + kModel},
        MapErrorCase{"brush model of many digits",
                     "{ \"classname\" \"x\" \"model\" \"*99999999999\" }",
                     "maps/x.map:1:27: " + kModel}),
    [](const testing::TestParamInfo<MapErrorCase>& info) {
        // The test framework takes only letters, digits and underscores in a name and wants each
        // name once. Digits become underscores here too, so two rows whose descriptions differ
        // only in digits or punctuation would clash.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // The conditional is evaluated before the +=, so exactly one character is added for
            // each one read.
            name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? *c : '_';
        }
        return name;
    });

// What real files carry around the entities: read, and said once.
TEST(HostMapParser, ByteOrderMarkAndNulPaddingAreReadWithAWarning) {
    // The mark is reported at 1:1, the same place the first real byte of the map has, because its
    // three bytes count for no column.
    const std::string kMark =
        "maps/x.map:1:1: warning: the map opens with a UTF-8 byte-order mark, "
        "which is skipped";
    struct Case {
        const char* what;
        std::string text;
        std::size_t entities;
        // Compared as a whole list, so the order matters, with the mark before the padding, and an
        // empty list means that nothing may be said.
        std::vector<std::string> warnings;
    };
    // The padding is reported once, at its first NUL and with its length. After the mark, "{ }"
    // fills columns 1 to 3 and the NUL stands at 4; after a line feed the padding begins a line of
    // its own, at 2:1.
    const Case cases[] = {
        {"mark", "\xEF\xBB\xBF{\n\"a\" \"b\" }", 1, {kMark}},
        {"mark alone", "\xEF\xBB\xBF", 0, {kMark}},
        {"padding",
         std::string("{ }\n\0\0\0", 7),
         1,
         {"maps/x.map:2:1: warning: the map ends in 3 NUL bytes, read as padding"}},
        {"one NUL",
         std::string("{ \"a\" \"b\" }\0", 12),
         1,
         {"maps/x.map:1:12: warning: the map ends in 1 NUL byte, read as padding"}},
        {"padding alone",
         std::string("\0\0", 2),
         0,
         {"maps/x.map:1:1: warning: the map ends in 2 NUL bytes, read as padding"}},
        {"mark and padding",
         std::string("\xEF\xBB\xBF{ }\0", 7),
         1,
         {kMark, "maps/x.map:1:4: warning: the map ends in 1 NUL byte, read as padding"}},
        {"neither", "{ }\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways of handing over the text must skip the mark and the padding alike and give the
        // same warnings.
        for (const bool owned : {false, true}) {
            MapParseResult result = owned ? ParseMap(std::string(c.text), "maps/x.map")
                                          : ParseMap(c.text, "maps/x.map");
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.entities.size(), c.entities);
            EXPECT_EQ(result.warnings, c.warnings);
        }
    }
    // The entity after the mark stands at column 1, as an editor shows it.
    MapParseResult marked = ParseMap("\xEF\xBB\xBF{ \"a\" \"b\" }", "x.map");
    ASSERT_TRUE(marked.ok);
    EXPECT_EQ(marked.entities[0].column, 1u);
    // The key's column is that of its opening quote: brace at 1, blank at 2, quote at 3. Counting
    // the mark would have given 6.
    EXPECT_EQ(marked.entities[0].keys[0].column, 3u);
    // Control bytes and bytes that are not UTF-8 in a text are read as
    // they stand, with no warning.
    const std::string controls = "{ \"k\x1b[31m\" \"\x01\x7f\xC2\x9B\xFF\tv\" }";
    MapParseResult bytes = ParseMap(controls, "x.map");
    ASSERT_TRUE(bytes.ok) << bytes.error;
    EXPECT_EQ(PairsOf(bytes.entities[0].keys), (Keys{{"k\x1b[31m", "\x01\x7f\xC2\x9B\xFF\tv"}}));
    EXPECT_TRUE(bytes.warnings.empty());
    // A failed read has no warnings to show.
    EXPECT_TRUE(ParseMap("\xEF\xBB\xBF{", "x.map").warnings.empty());
}

// Covers what the file adds to the text reader: the bytes arrive with their CR LF line ends, and
// the path takes the place of the map's name in a report.
TEST(HostMapParser, ReadsAFileAsBytes) {
    TempDir dir;
    const std::string path = dir.Path("crlf.map");
    TempDir::Write(path, Replace(kMap, "\n", "\r\n"));
    MapParseResult result = ParseMapFile(path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.entities.size(), 3u);

    // Writes over the first map at the same path, so this read must see the new contents.
    TempDir::Write(path, "{\n\"a\"\n}");
    EXPECT_EQ(ParseMapFile(path).error, path + ":2:1: " + NoValue("a"));
}

// These faults lie in the file and not in its text, so the reports carry the path but no line or
// column.
TEST(HostMapParser, UnreadableFilesFailWithThePath) {
    TempDir dir;
    const std::string missing = dir.Path("missing.map");
    MapParseResult result = ParseMapFile(missing);
    EXPECT_FALSE(result.ok);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix. What follows the parenthesis is left open, as the reason is not fixed here; the
    // message is shown if the test fails.
    EXPECT_EQ(result.error.rfind(missing + ": cannot open the file (", 0), 0u) << result.error;

    // A folder gets a report of its own, compared whole, instead of the one for a file that cannot
    // be opened.
    result = ParseMapFile(dir.path());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, dir.path() + ": is a folder");
}

// Only a "*" with digits is a brush model's number; every other model text
// names a model file and reads as it is.
TEST(HostMapParser, ModelTextsOtherThanStarDigitsAreLeftAlone) {
    // The reader refuses only a star followed by digits that pass 2147483647. Texts such as "*-1"
    // or "*1a", which ParseBrushModel turns down, are no fault in a map, and a long number without
    // a star is not checked for range.
    for (const char* model :
         {"*2147483647", "*0", "*", "*-1", "*+5", "*1a", "* 1", "models/lamp.md3", "99999999999"}) {
        // The first piece is made a std::string so that the + signs join texts; two plain pointers
        // cannot be added.
        const MapParseResult result =
            ParseMap(std::string("{ \"model\" \"") + model + "\" }", "x.map");
        ASSERT_TRUE(result.ok) << model << ": " << result.error;
        EXPECT_EQ(PairsOf(result.entities.at(0).keys), (Keys{{"model", model}}));
    }
    // Another key may hold any text.
    EXPECT_TRUE(ParseMap("{ \"target\" \"*99999999999\" }", "x.map").ok);
}

}  // namespace
