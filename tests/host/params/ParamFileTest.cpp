// The autosave reader on what the module writes and on hand-edited faults.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "params/ParamFile.h"

namespace {

using vekHost::ParamFileResult;
using vekHost::ParseParamFile;
using vekHost::ReadParamFile;
using namespace std::string_literals;

// One assignment the parser should return. Its line number starts at 1 and counts every line of
// the text, so comments, blank lines and the module line move it on although they yield no
// assignment.
struct Expected {
    std::string name;
    std::string value;
    uint32_t line;
};

// Compares in file order, so a reordered result fails too. The size check is an ASSERT because the
// loop indexes both vectors by the expected count. It leaves only this helper, and the calling
// test runs on.
void ExpectAssignments(const ParamFileResult& result, const std::vector<Expected>& expected) {
    ASSERT_EQ(result.assignments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.assignments[i].name, expected[i].name) << i;
        EXPECT_EQ(result.assignments[i].value, expected[i].value) << i;
        EXPECT_EQ(result.assignments[i].line, expected[i].line) << i;
    }
}

TEST(HostParamFile, ReadsTheModuleAutosaveWithAnyLineEnding) {
    const std::vector<std::string> lines = {
        "// *** Module autosave ***",
        "module = lamp1",
        "//shader = ",
        "radius = 300.00000",
        "height = -1.00000",
        "color = 255 255 255 255",
        "render = 0",
    };
    // Six texts in all: three line ends, each with and without a break after the last line. The
    // expected result is the same for all six.
    for (const char* newline : {"\n", "\r\n", "\r"}) {
        for (bool finalBreak : {false, true}) {
            std::string text;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                text += lines[i];
                // The last line gets its break only when finalBreak is set; otherwise the text
                // stops right after "render = 0", and that line must still be read.
                if (i + 1 < lines.size() || finalBreak) text += newline;
            }
            SCOPED_TRACE(text);
            ParamFileResult result = ParseParamFile(text, "lamp1.txt");
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_TRUE(result.hasModule);
            EXPECT_EQ(result.module, "lamp1");
            ExpectAssignments(result, {{"radius", "300.00000", 4},
                                       {"height", "-1.00000", 5},
                                       {"color", "255 255 255 255", 6},
                                       {"render", "0", 7}});
        }
    }
}

// As the map reader does: skipped, and said once.
TEST(HostParamFile, SkipsAByteOrderMarkWithAWarning) {
    // The mark must not become part of the first name, which has to read "radius". The hex escape
    // ends before the 'r' because that is not a hex digit.
    ParamFileResult result = ParseParamFile("\xEF\xBB\xBFradius = 1\nheight = 2", "p.txt");
    ASSERT_TRUE(result.ok) << result.error;
    ExpectAssignments(result, {{"radius", "1", 1}, {"height", "2", 2}});
    EXPECT_EQ(
        result.warnings,
        std::vector<std::string>{
            "p.txt:1:1: warning: the file opens with a UTF-8 byte-order mark, which is skipped"});
    // Only at the start: elsewhere the bytes are the value's.
    result = ParseParamFile("radius = \xEF\xBB\xBF"
                            "1",
                            "p.txt");
    ASSERT_TRUE(result.ok);
    // The literal is split before the "1" because a hex escape takes in every hex digit that
    // follows it, and "\xBF1" would be one escape too large for a char.
    ExpectAssignments(result, {{"radius",
                                "\xEF\xBB\xBF"
                                "1",
                                1}});
    EXPECT_TRUE(result.warnings.empty());
}

TEST(HostParamFile, ModuleLine) {
    // hasModule tells an empty module text from a file without a module line, since module is ""
    // in both cases.
    struct Case {
        const char* text;
        bool hasModule;
        const char* module;
    };
    // One blank after the equals sign belongs to the separator and the rest to the value: "module
    // =  two words " gives " two words ", with one blank left at each end. Unlike a parameter, the
    // module line may also end right at the equals sign. The long digits are 63 characters, the
    // most that is accepted.
    const Case cases[] = {
        {"module = lamp1", true, "lamp1"},
        {"module = ", true, ""},
        {"module =", true, ""},
        {"module =\r\n", true, ""},
        {"module =  two words ", true, " two words "},
        {"module = a = b", true, "a = b"},
        {"module = 123456789012345678901234567890123456789012345678901234567890123", true,
         "123456789012345678901234567890123456789012345678901234567890123"},
        {"radius = 1", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        ParamFileResult result = ParseParamFile(c.text, "f");
        ASSERT_TRUE(result.ok) << c.text << ": " << result.error;
        EXPECT_EQ(result.hasModule, c.hasModule) << c.text;
        EXPECT_EQ(result.module, c.module) << c.text;
    }
}

TEST(HostParamFile, ValuesAreVerbatimAndOnlyTheLineEndIsCut) {
    ParamFileResult result = ParseParamFile("shader = \n"
                                            "\n"
                                            "   \t\n"
                                            "label =  padded \r\n"
                                            "expr = a = b\n"
                                            "//radius = 5\n",
                                            "f");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.hasModule);
    ExpectAssignments(result, {{"shader", "", 1}, {"label", " padded ", 4}, {"expr", "a = b", 5}});
}

// A file saved by an old Mac editor ends its lines in a CR alone; each is a
// line of its own, and a CR LF is one line end, not two.
TEST(HostParamFile, LinesEndInLfCrLfOrCrAlone) {
    struct Case {
        std::string text;
        uint32_t lineOfB;
    };
    const Case cases[] = {
        {"a = 1\rb = 2\r", 2}, {"a = 1\r\rb = 2", 3},   {"a = 1\r\n\rb = 2\r\n", 3},
        {"a = 1\n\rb = 2", 3}, {"a = 1\n\r\nb = 2", 3}, {"// x\r\r  \ra = 1\rb = 2", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParamFileResult result = ParseParamFile(c.text, "f");
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.assignments.size(), 2u);
        EXPECT_EQ(result.assignments[0].value, "1");
        EXPECT_EQ(result.assignments[1].name, "b");
        EXPECT_EQ(result.assignments[1].value, "2");
        EXPECT_EQ(result.assignments[1].line, c.lineOfB);
    }
}

TEST(HostParamFile, FaultsNameTheLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    // A parameter needs the equals sign with a blank on both sides, so "radius=300" and "name ="
    // are both refused. The texts with a NUL carry the s suffix, without which the string would be
    // cut at that NUL. A NUL is a fault even within a comment.
    const Case cases[] = {
        {"module = a\nradius=300", "dir/f.txt:2: expected NAME = VALUE"},
        {"name =", "dir/f.txt:1: expected NAME = VALUE"},
        {"\r\n\r\nname =\r\n", "dir/f.txt:3: expected NAME = VALUE"},
        {"a = 1\r\rname =\r", "dir/f.txt:3: expected NAME = VALUE"},
        {"a = b\rc\n", "dir/f.txt:2: expected NAME = VALUE"},
        {" = 5", "dir/f.txt:1: expected a name before \" = \""},
        {"module = a\nr = 1\nmodule = b",
         "dir/f.txt:3: expected one module line, the first is on line 1"},
        {"r = 1\nname = a\0b"s, "dir/f.txt:2: expected text, found a NUL byte"},
        {"// \0\n"s, "dir/f.txt:1: expected text, found a NUL byte"},
        // The class object's module field holds 63 characters.
        {"r = 1\nmodule = " + std::string(64, 'm'),
         "dir/f.txt:2: expected a module text of at most 63 characters"},
    };
    for (const Case& c : cases) {
        ParamFileResult result = ParseParamFile(c.text, "dir/f.txt");
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.assignments.empty());
        EXPECT_FALSE(result.hasModule);
    }
}

TEST(HostParamFile, ReadsAFile) {
    TempDir dir;
    const std::string path = dir.Path("lamp1.txt");
    TempDir::Write(path, "// *** Module autosave ***\r\nmodule = lamp1\r\nradius = 300.00000");
    // The path takes the place of the display name that the tests above pass to ParseParamFile, so
    // it also opens the error messages.
    ParamFileResult result = ReadParamFile(path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.module, "lamp1");
    ExpectAssignments(result, {{"radius", "300.00000", 3}});

    TempDir::Write(path, "radius 300");
    EXPECT_EQ(ReadParamFile(path).error, path + ":1: expected NAME = VALUE");

    const std::string missing = dir.Path("missing.txt");
    result = ReadParamFile(missing);
    EXPECT_FALSE(result.ok);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason inside the parentheses is left open.
    EXPECT_EQ(result.error.rfind(missing + ": cannot open the file (", 0), 0u) << result.error;
}

}  // namespace
