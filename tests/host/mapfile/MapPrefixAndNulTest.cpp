// The reader on every prefix of a map and with a NUL at every byte. Each
// input sits in a heap block of exactly its size, so a read past the end
// is caught by the address sanitizer, not hidden by a terminator.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "MapKeyPairs.h"
#include "mapfile/MapParser.h"

namespace {

using vekHost::MapParseResult;
using vekHost::ParseMap;

struct Piece {
    std::string text;
    bool entity;  // else top-level blanks and comments
};

const std::vector<Piece> kPieces = {
    {"// head\n", false},
    {"{\n\"classname\" \"omni2\"\r\n\"origin\" \"1 2 3\" // note\n"
     "{ ( 0 0 0 ) tex/a \"}\" // {\n}\n"
     "{ patchDef2 { ( 1 ) } }\n}",
     true},
    {"\n\t// between\n", false},
    // Lines of an old Mac editor, ended by a CR alone.
    {"\r// mac\r", false},
    {"{\"c\" \"d\"\r}", true},
    {"{\"a\"\"b\"}", true},
    {"\n", false},
};

class ExactBuffer {
public:
    explicit ExactBuffer(std::string_view text)
        : bytes_(new char[text.size()]), size_(text.size()) {
        if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
    }
    std::string_view view() const { return {bytes_.get(), size_}; }
    char& operator[](std::size_t at) { return bytes_[at]; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

TEST(HostMapPrefixes, OnlyCutsOutsideEntitiesAreAccepted) {
    std::string map;
    std::vector<bool> cutIsWhole(1, true);  // by prefix length
    std::vector<std::size_t> wholeEntities(1, 0);
    for (const Piece& piece : kPieces) {
        for (std::size_t i = 0; i < piece.text.size(); ++i) {
            map += piece.text[i];
            // A top-level cut after a lone '/' leaves an error, not a comment.
            bool loneSlash =
                !piece.entity && piece.text[i] == '/' && (i == 0 || piece.text[i - 1] != '/');
            bool endsEntity = piece.entity && i + 1 == piece.text.size();
            cutIsWhole.push_back((!piece.entity && !loneSlash) || endsEntity);
            wholeEntities.push_back(wholeEntities.back() + (endsEntity ? 1 : 0));
        }
    }
    const MapParseResult full = ParseMap(map, "x.map");
    ASSERT_TRUE(full.ok) << full.error;
    ASSERT_EQ(full.entities.size(), 3u);

    for (std::size_t length = 0; length <= map.size(); ++length) {
        SCOPED_TRACE(length);
        ExactBuffer prefix(std::string_view(map).substr(0, length));
        MapParseResult result = ParseMap(prefix.view(), "x.map");
        ASSERT_EQ(result.ok, cutIsWhole[length]) << result.error;
        if (!result.ok) {
            EXPECT_EQ(result.error.rfind("x.map:", 0), 0u) << result.error;
            continue;
        }
        ASSERT_EQ(result.entities.size(), wholeEntities[length]);
        for (std::size_t e = 0; e < result.entities.size(); ++e) {
            EXPECT_EQ(PairsOf(result.entities[e].keys), PairsOf(full.entities[e].keys));
        }
    }
}

TEST(HostMapNul, ANulAnywhereIsReportedWhereItIs) {
    std::string map;
    for (const Piece& piece : kPieces) map += piece.text;
    for (std::size_t at = 0; at < map.size(); ++at) {
        SCOPED_TRACE(at);
        ExactBuffer text(map);
        text[at] = '\0';
        // Lines end in LF, CR LF or a CR alone; a NUL over the LF of a CR LF
        // leaves the CR alone, so the NUL stands at the start of a line.
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            if (text[i] == '\r' && i + 1 < at && text[i + 1] == '\n') ++i;
            ++line;
            lineStart = i + 1;
        }
        MapParseResult result = ParseMap(text.view(), "x.map");
        // The map's last byte is a top-level line feed: a NUL there is
        // padding.
        if (at + 1 == map.size()) {
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.warnings.size(), 1u);
            continue;
        }
        EXPECT_FALSE(result.ok);
        // A NUL in place of a comment's second slash leaves a lone slash,
        // which is the first fault; only inside a block is that plain text.
        bool secondSlash = at > 0 && map[at] == '/' && map[at - 1] == '/';
        if (!secondSlash) {
            std::string where =
                "x.map:" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": ";
            EXPECT_EQ(result.error, where + "expected text, found a NUL byte");
        }
    }
}

}  // namespace
