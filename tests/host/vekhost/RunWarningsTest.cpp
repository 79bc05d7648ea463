// Map texts a person would want to hear about, which still run: a warning
// on standard error at the key's place, and the run's own exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(RunWarnings, KeyGivenTwiceAndModelFileAreNamedAtTheirPlaces) {
    TempDir dir;
    const std::string map = dir.Path("warn.map");
    TempDir::Write(map, "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n\"axis\" \"x\"\n"
                        "  \"axis\" \"y\"\n\"model\" \"models/lamp.md3\"\n}\n"
                        "{\n\"classname\" \"info_null\"\n\"model\" \"lamp.md3\"\n"
                        "\"target\" \"a\"\n\"target\" \"b\"\n}\n");
    const VekhostResult result = RunVekhost({"run", map, "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err,
                HasSubstr(map + ":5:3: warning: entity 0 (omni2): key \"axis\" is "
                                "given twice, at 4:1 and 5:3; the first value is used"));
    EXPECT_THAT(result.err, HasSubstr(map + ":6:1: warning: entity 0 (omni2): model "
                                            "\"models/lamp.md3\" is not \"*N\""));
    // Entities the class is not given are the map's own business.
    EXPECT_THAT(result.err, Not(HasSubstr("entity 1")));
    // The first value is the one the plug-in reads.
    EXPECT_THAT(result.out, HasSubstr("1 2 3     1 0 0  1 0 0     2"));
}

// A map's bytes reach a terminal only as text: an escape sequence in a key,
// a value or a class name is shown as \x1b in the report and in every
// message, the same for the plug-in's shader name and the module text.
TEST(RunWarnings, ControlBytesAreShownEscapedInTheReportAndOnStandardError) {
    TempDir dir;
    const std::string map = dir.Path("esc.map");
    TempDir::Write(map, "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n\"k\x1b[2J\" \"a\"\n"
                        "\"k\x1b[2J\" \"b\"\n}\n{ \"classname\" \"lamp\x1b[31m\xff\" }\n");
    const VekhostResult run = RunVekhost({"run", map, "--params", ExamplePath("showroom.params"),
                                          "--set", "shader=glow\x1b]0;x\x07\xC3\xA9", "--module",
                                          "mod\x01", "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("key \"k\\x1b[2J\" is given twice"));
    EXPECT_THAT(run.out, HasSubstr("glow\\x1b]0;x\\x07\xC3\xA9 (0x"));
    EXPECT_THAT(run.out, HasSubstr("module    mod\\x01\n"));
    const VekhostResult missing =
        RunVekhost({"run", map, "--class", "spotz", "--autosave", dir.Path("spotz.txt")});
    EXPECT_THAT(missing.err, HasSubstr("classes: lamp\\x1b[31m\\xff, omni2\n"));
    for (const std::string& printed : {run.out, run.err, missing.out, missing.err}) {
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\x07'), std::string::npos) << printed;
    }
}

// Without --verbose a map of many classes names the first 20 on the line
// and counts the rest; with it every class stands on a line of its own.
TEST(RunWarnings, VerboseNamesEveryClassOfAMapWithoutTheClass) {
    TempDir dir;
    const std::string map = dir.Path("classes.map");
    std::string text = "{ }\n{ \"classname\" \"c00\" }\n";
    for (int i = 0; i < 28; ++i)
        text +=
            "{ \"classname\" \"c" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\" }\n";
    TempDir::Write(map, text);
    const std::vector<std::string> arguments = {"run",   map,          "--class",
                                                "spotz", "--autosave", dir.Path("spotz.txt")};
    const VekhostResult brief = RunVekhost(arguments);
    EXPECT_EQ(brief.exitCode, 0) << brief.err;
    EXPECT_EQ(
        brief.err,
        "warning: no entity of class 'spotz'; the map has 28 classes: c00, c01, c02, c03, c04, "
        "c05, c06, c07, c08, c09, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19 and 8 more; "
        "--verbose names them all (and 1 entity without a classname)\n");
    std::vector<std::string> verbose = arguments;
    verbose.push_back("--verbose");
    std::string expected = "warning: no entity of class 'spotz'; the map has 28 classes:\n"
                           "  c00 (2 entities)\n";
    for (int i = 1; i < 28; ++i)
        expected += "  c" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " (1 entity)\n";
    expected += "  and 1 entity without a classname\n";
    EXPECT_EQ(RunVekhost(verbose).err, expected);
}

// What the reader took from a real file is said once, at its place.
TEST(RunWarnings, ByteOrderMarkAndNulPaddingAreNotedOnce) {
    TempDir dir;
    const std::string map = dir.Path("dump.map");
    TempDir::Write(map, std::string("\xEF\xBB\xBF{ \"classname\" \"omni2\" }\n\0\0\0\0", 31));
    const VekhostResult run = RunVekhost({"run", map, "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              map +
                  ":1:1: warning: the map opens with a UTF-8 byte-order mark, which is skipped\n" +
                  map + ":2:1: warning: the map ends in 4 NUL bytes, read as padding\n");
    EXPECT_THAT(run.out, HasSubstr("omni2: 1 of 1 map entities"));
}

TEST(RunWarnings, ACleanMapWarnsOfNothing) {
    TempDir dir;
    const VekhostResult result =
        RunVekhost({"run", ExamplePath("showroom.map"), "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("warning")));
}

}  // namespace
