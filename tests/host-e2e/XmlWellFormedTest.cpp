// The checker the SVG tests rely on must reject what a parser rejects.
#include <gtest/gtest.h>

#include "XmlWellFormed.h"

namespace {

TEST(XmlWellFormed, AcceptsWhatTheHostWrites) {
    EXPECT_EQ(XmlFault("<?xml version=\"1.0\"?>\n<svg a=\"1\" b='2'><g><text>x &amp; &#60; "
                       "&#x3c;</text></g><circle r=\"1\"/><!-- c --></svg>\n"),
              "");
}

TEST(XmlWellFormed, RejectsMalformedDocuments) {
    const char* const malformed[] = {
        "<svg><g></svg>",             // crossed tags
        "<svg>",                      // never closed
        "<svg/><svg/>",               // two roots
        "<svg a=1/>",                 // unquoted value
        "<svg a=\"<\"/>",             // '<' in a value
        "<svg><text>a & b</text></svg>",  // bare '&'
        "<svg><text>&nbsp;</text></svg>",  // unknown reference
        "<svg a=\"1\" a=\"2\"/>",     // attribute twice
        "<svg a=\"1\"b=\"2\"/>",      // attributes run together
        "text<svg/>",                 // text outside the root
        "",                           // nothing
    };
    for (const char* document : malformed) EXPECT_NE(XmlFault(document), "") << document;
}

}  // namespace
