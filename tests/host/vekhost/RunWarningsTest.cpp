// Map texts a person would want to hear about, which still run: a warning
// on standard error at the key's place, and the run's own exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(RunWarnings, KeyGivenTwiceAndModelFileAreNamedAtTheirPlaces) {
    TempDir dir;
    const std::string map = dir.Path("warn.map");
    TempDir::Write(map,
                   "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n\"axis\" \"x\"\n"
                   "  \"axis\" \"y\"\n\"model\" \"models/lamp.md3\"\n}\n"
                   "{\n\"classname\" \"info_null\"\n\"model\" \"lamp.md3\"\n"
                   "\"target\" \"a\"\n\"target\" \"b\"\n}\n");
    const VekhostResult result =
        RunVekhost({"run", map, "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(map + ":5:3: warning: entity 0 (omni2): key \"axis\" is "
                                            "given twice, at 4:1 and 5:3; the first value is used"));
    EXPECT_THAT(result.err, HasSubstr(map + ":6:1: warning: entity 0 (omni2): model "
                                            "\"models/lamp.md3\" is not \"*N\""));
    // Entities the class is not given are the map's own business.
    EXPECT_THAT(result.err, Not(HasSubstr("entity 1")));
    // The first value is the one the plug-in reads.
    EXPECT_THAT(result.out, HasSubstr("1 2 3     1 0 0  2"));
}

TEST(RunWarnings, ACleanMapWarnsOfNothing) {
    TempDir dir;
    const VekhostResult result =
        RunVekhost({"run", ExamplePath("showroom.map"), "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("warning")));
}

}  // namespace
