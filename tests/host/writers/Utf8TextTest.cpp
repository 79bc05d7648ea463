// One treatment of map bytes: \xNN in text, U+FFFD in JSON and SVG.
#include <string>

#include <gtest/gtest.h>

#include "writers/Utf8Text.h"
#include "writers/XmlText.h"

namespace {

using vekHost::AppendUtf8Replaced;
using vekHost::Printable;
using vekHost::XmlEscape;

// Checks how text that may hold control bytes or broken UTF-8 comes out of Printable,
// AppendUtf8Replaced and XmlEscape. Both tests walk a table whose rows pair input bytes with the
// exact expected output, and trace the row's label so a failure names it. The first table sends
// the same bytes through two functions to set hex escapes against replacement characters.
struct Case {
    const char* what;
    std::string bytes;
    std::string printable;
    std::string replaced;
};

TEST(HostUtf8Text, ControlBytesAndBadUtf8AreShownOneWayEach) {
    const std::string kFffd = "\xEF\xBF\xBD";
    // Replacement goes by broken sequence, not always by byte: E2 82 before "A" is a valid start
    // cut short and gives one U+FFFD, while C0 80 gives two and ED A0 80 three, as no valid
    // sequence starts that way. Literals are split before "b" or "A" because a hex escape would
    // swallow a following hex digit.
    const Case cases[] = {
        {"plain", "omni2 light", "omni2 light", "omni2 light"},
        {"escape sequence", "\x1b[2Jx", "\\x1b[2Jx", "\x1b[2Jx"},
        {"NUL, tab, CR, DEL", std::string("a\0\t\r\x7f", 5), "a\\x00\\x09\\x0d\\x7f",
         std::string("a\0\t\r\x7f", 5)},
        {"backslash left alone", "maps\\x1b", "maps\\x1b", "maps\\x1b"},
        {"well-formed UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1"},
        {"C1 control",
         "a\xC2\x9B"
         "b\xC2\xA0",
         "a\\xc2\\x9bb\xC2\xA0",
         "a\xC2\x9B"
         "b\xC2\xA0"},
        {"stray byte",
         "a\xFF"
         "b",
         "a\\xffb", "a" + kFffd + "b"},
        {"sequence cut by ASCII",
         "\xE2\x82"
         "A",
         "\\xe2\\x82A", kFffd + "A"},
        {"sequence cut by the end", "x\xF0\x9F\x92", "x\\xf0\\x9f\\x92", "x" + kFffd},
        {"overlong", "\xC0\x80", "\\xc0\\x80", kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", kFffd + kFffd + kFffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
         kFffd + kFffd + kFffd + kFffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Printable(c.bytes), c.printable);
        std::string replaced;
        AppendUtf8Replaced(&replaced, c.bytes);
        EXPECT_EQ(replaced, c.replaced);
    }
    // With true as second argument the line feed survives while the escape byte is still shown as
    // hex; by default the line feed is escaped too.
    EXPECT_EQ(Printable("two\nlines\x1b", true), "two\nlines\\x1b");
    EXPECT_EQ(Printable("two\nlines"), "two\\x0alines");
}

// The plan's texts: bad UTF-8 as in JSON; what XML cannot carry even
// escaped, '?' for a control byte and U+FFFD for the two non-characters.
TEST(HostUtf8Text, XmlTextReplacesBadUtf8AsJsonDoes) {
    const std::string kFffd = "\xEF\xBF\xBD";
    // Tab passes through, and a markup character that cuts a sequence short is still escaped. The
    // last row ends in a genuine U+FFFD, which stays as it is.
    const struct {
        const char* what;
        std::string bytes;
        std::string xml;
    } cases[] = {
        {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
        {"escape sequence", "\x1b[2J\tx\x7f", "?[2J\tx?"},
        {"well-formed UTF-8", "\xC3\xA9\xF0\x9F\x92\xA1", "\xC3\xA9\xF0\x9F\x92\xA1"},
        {"stray byte",
         "a\xFF"
         "b",
         "a" + kFffd + "b"},
        {"sequence cut by markup", "\xE2\x82<", kFffd + "&lt;"},
        {"sequence cut by the end", "x\xF0\x9F\x92", "x" + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", kFffd + kFffd + kFffd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XmlEscape(c.bytes), c.xml);
    }
}

}  // namespace
