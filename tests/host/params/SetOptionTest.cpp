// --set NAME=VALUE splitting.
#include <string>

#include <gtest/gtest.h>

#include "params/SetOption.h"

namespace {

using vekHost::ParseSetOption;

// Nothing is trimmed: "radius =1" gives the name "radius " with its blank. An empty value is
// allowed, an empty name is not.
TEST(HostSetOption, SplitsAtTheFirstEquals) {
    struct Case {
        const char* arg;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"radius=300", "radius", "300"}, {"shader=", "shader", ""},
        {"a=b=c", "a", "b=c"},           {"color=255 0 0 255", "color", "255 0 0 255"},
        {"radius =1", "radius ", "1"},
    };
    for (const Case& c : cases) {
        std::string name, value, error;
        ASSERT_TRUE(ParseSetOption(c.arg, &name, &value, &error)) << c.arg << ": " << error;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

TEST(HostSetOption, RefusesAMissingNameOrEqualsOrALineBreak) {
    const char* kLineBreak = "a name or value may not hold a line break (CR or LF): the autosave "
                             "file has one parameter a line";
    struct Case {
        const char* arg;
        const char* error;
    };
    // "=" fails for its missing name, not for its empty value. A line break is refused in the name
    // as well as in the value, and a CR alone counts as one.
    const Case cases[] = {
        {"radius", "expected NAME=VALUE"},
        {"", "expected NAME=VALUE"},
        {"=300", "expected a name before '='"},
        {"=", "expected a name before '='"},
        // Saved, either would write a parameter line of its own.
        {"shader=a\nradius = 999", kLineBreak},
        {"shader=a\r", kLineBreak},
        {"sha\nder=a", kLineBreak},
    };
    for (const Case& c : cases) {
        // Both outputs start with a marker, so the checks below show that a refusal leaves them
        // unchanged, even where the text could be split, as in "shader=a\r".
        std::string name = "old", value = "old", error;
        EXPECT_FALSE(ParseSetOption(c.arg, &name, &value, &error)) << c.arg;
        EXPECT_EQ(error, c.error) << c.arg;
        EXPECT_EQ(name, "old");
        EXPECT_EQ(value, "old");
    }
}

}  // namespace
