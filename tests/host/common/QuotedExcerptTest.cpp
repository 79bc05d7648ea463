// Input texts in messages: whole up to 80 bytes, else cut with the length.
#include <string>

#include <gtest/gtest.h>

#include "common/QuotedExcerpt.h"

namespace {

using vekHost::Excerpt;
using vekHost::PathExcerpt;
using vekHost::PathExcerptEach;
using vekHost::QuotedExcerpt;

TEST(HostQuotedExcerpt, LongTextsAreCutAtEightyBytesWithTheirLength) {
    const std::string eighty(80, 'a');
    const std::string e = "\xC3\xA9";              // two bytes
    const std::string euro = "\xE2\x82\xAC";       // three
    const std::string emoji = "\xF0\x9F\x98\x80";  // four
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"", "''"},
        {eighty, "'" + eighty + "'"},
        {eighty + "b", "'" + eighty + "...' (81 bytes)"},
        {std::string(1023, 'v'), "'" + std::string(80, 'v') + "...' (1023 bytes)"},
        // No UTF-8 sequence is split: one that the 80th byte would cut goes whole.
        {std::string(79, 'a') + e + "b", "'" + std::string(79, 'a') + "...' (82 bytes)"},
        {std::string(78, 'a') + e + "b", "'" + std::string(78, 'a') + e + "...' (81 bytes)"},
        {std::string(78, 'a') + euro, "'" + std::string(78, 'a') + "...' (81 bytes)"},
        {std::string(77, 'a') + emoji + "b", "'" + std::string(77, 'a') + "...' (82 bytes)"},
        {std::string(76, 'a') + emoji + "b",
         "'" + std::string(76, 'a') + emoji + "...' (81 bytes)"},
        // Bytes that are no UTF-8 are cut where they stand.
        {std::string(100, '\x80'), "'" + std::string(80, '\x80') + "...' (100 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuotedExcerpt(c.text, '\''), c.quoted);
    }
    EXPECT_EQ(QuotedExcerpt(eighty + "b", '"'), "\"" + eighty + "...\" (81 bytes)");
    EXPECT_EQ(Excerpt("radius=5"), "radius=5");
    EXPECT_EQ(Excerpt(eighty + "b"), eighty + "... (81 bytes)");
}

// A path keeps its two ends, the file's name among them, in the same 80 bytes.
TEST(HostQuotedExcerpt, LongPathsKeepTheirFirstAndLastFortyBytes) {
    const std::string head(40, 'h');
    const std::string tail(39, 't');
    const std::string e = "\xC3\xA9";
    EXPECT_EQ(PathExcerpt("/a/b.so"), "/a/b.so");
    EXPECT_EQ(PathExcerpt(std::string(80, 'p')), std::string(80, 'p'));
    EXPECT_EQ(PathExcerpt(head + std::string(1000, 'm') + "/" + tail),
              head + ".../" + tail + " (1080 bytes)");
    // No UTF-8 sequence is split at either end.
    EXPECT_EQ(PathExcerpt(std::string(39, 'h') + e + std::string(100, 'm') + e + tail),
              std::string(39, 'h') + "..." + tail + " (182 bytes)");
    const std::string path = head + std::string(100, 'm') + "/" + tail;
    EXPECT_EQ(PathExcerptEach("dlopen " + path + ": " + path + ": no such file", path),
              "dlopen " + PathExcerpt(path) + ": " + PathExcerpt(path) + ": no such file");
    EXPECT_EQ(PathExcerptEach("short /a/b: gone", "/a/b"), "short /a/b: gone");
}

}  // namespace
