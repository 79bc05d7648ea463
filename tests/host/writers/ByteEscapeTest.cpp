// A foreign text quoted in a message can neither end its quote nor its
// line, however it was made.
#include <string>

#include <gtest/gtest.h>

#include "writers/ByteEscape.h"

namespace {

TEST(HostByteEscape, QuotedBytesShowEveryByteThatCouldBreakTheMessage) {
    const struct {
        const char* what;
        std::string text;
        std::size_t mostShown;
        const char* quoted;
    } cases[] = {
        {"plain", "vekcheck", std::string::npos, "'vekcheck'"},
        {"empty", "", std::string::npos, "''"},
        {"line break and NUL", std::string("PASS\n\0", 6), std::string::npos, "'PASS\\x0a\\x00'"},
        {"its own quote and a backslash", "a'b\\c", std::string::npos, "'a\\x27b\\x5cc'"},
        {"bytes of 0x80 and up, DEL", "\xE9\xC3\xA9\x7F", std::string::npos,
         "'\\xe9\\xc3\\xa9\\x7f'"},
        {"cut", "abcdef", 3, "'abc'..."},
        {"cut at its length", "abc", 3, "'abc'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vekHost::QuotedBytes(c.text, c.mostShown), c.quoted);
    }
}

// JSON's own escapes are held to nlohmann's in JsonStreamTest; a whole
// UTF-16 unit, four digits in order, is the page's.
TEST(HostByteEscape, AUnicodeEscapeHoldsTheWholeUnit) {
    std::string unit;
    vekHost::AppendUnicodeEscape(&unit, 0xD83D);
    EXPECT_EQ(unit, "\\ud83d");
}

}  // namespace
