// The globs of --include and --exclude, and what a selection refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vekhost/validate/CheckSelection.h"

namespace {

using vekHost::CheckSelection;
using vekHost::GlobMatches;

TEST(CheckSelection, GlobsMatchWholeNamesByteForByte) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star may take nothing, so "*" matches the empty name, but the bytes around it must be
    // there: "save-*" needs the hyphen that "save" lacks. In "*ss*s" on "assess" the stars take
    // "a" and "es"; a matcher that settled for the first "s" after the "e" would stop one byte
    // short of the end.
    const Case cases[] = {
        {"world", "world", true},
        {"world", "worlds", false},  // whole names only
        {"World", "world", false},   // no case folding
        {"*", "", true},
        {"*", "save-bytes", true},
        {"", "", true},
        {"", "load", false},
        {"save-*", "save-backup", true},
        {"save-*", "save", false},
        {"*-*", "tracker-order", true},
        {"*-*", "world", false},
        {"?orld", "world", true},
        {"?orld", "orld", false},  // '?' is exactly one byte
        {"s*e-b*", "save-backup", true},
        {"*ss*s", "assess", true},  // the star takes up more after a false start
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**r*", "param-table", true},
        {"load\xE9", "load\xE9", true},  // bytes above 127 are themselves
        {"load?", "load\xE9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(GlobMatches(c.pattern, c.name), c.matches);
    }
}

// Read takes the patterns and the known names together, because a pattern that matches none of the
// names is an error and not an empty choice.
TEST(CheckSelection, IncludesThenExcludesAndRefusesPatternsThatNameNothing) {
    const std::vector<std::string> names = {"load", "factory", "save-bytes", "save-backup",
                                            "world"};
    CheckSelection selection;
    std::string error;
    // One argument may hold several patterns, split at the comma. The includes pick load,
    // save-bytes and save-backup, then the exclude takes save-backup away.
    ASSERT_TRUE(selection.Read({"save-*,load"}, {"save-backup"}, names, &error)) << error;
    EXPECT_TRUE(selection.Selects("load"));
    EXPECT_TRUE(selection.Selects("save-bytes"));
    EXPECT_FALSE(selection.Selects("save-backup"));
    EXPECT_FALSE(selection.Selects("world"));

    // With no include given, load is selected without being named, and only the excludes take
    // names out.
    ASSERT_TRUE(selection.Read({}, {"w*", "factory"}, names, &error)) << error;
    EXPECT_TRUE(selection.Selects("load"));
    EXPECT_FALSE(selection.Selects("world"));

    struct Case {
        std::vector<std::string> includes, excludes;
        const char* error;
    };
    // The trailing comma of "load," leaves an empty pattern, which matches no name here. In the
    // last two rows each pattern does match, but nothing is left to run, and the message depends
    // on whether there were includes.
    const Case refused[] = {
        {{"wrold"}, {}, "--include 'wrold' names no check (did you mean world?)"},
        {{"load,"}, {}, "--include '' names no check; 'vekhost validate --list' lists them"},
        {{}, {"load", "fatcory"}, "--exclude 'fatcory' names no check (did you mean factory?)"},
        {{}, {"*"}, "--exclude leaves out every check"},
        {{"load"}, {"l*"}, "--exclude leaves out every check that --include names"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.error);
        // The rows share one error string, so a refused Read must replace the text: appending to
        // it would fail from the second row on.
        EXPECT_FALSE(selection.Read(c.includes, c.excludes, names, &error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
