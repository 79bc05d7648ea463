// Bad usage and bad input: exit status 2, a message that says where, and
// nothing run or reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Gives vekhost broken command lines, maps and parameters, and checks the exit status, the place
// and reason on standard error, and what standard output holds. The fixture writes small broken
// files first; the table tests then expand "@dir/" or build paths into that folder and run the
// program once per row. Expected lines and columns count from 1 within those texts, so editing a
// fixture text means recounting the messages that quote it. Standard output stays empty except for
// a map refused under --json, which yields one object, and for --help, which is no error.
struct BadInput {
    const char* label;
    std::vector<std::string> arguments;  // "@dir/" stands for the fixture folder
    const char* message;                 // on standard error, "@dir/" likewise
};

class RunInputErrors : public ::testing::Test {
protected:
    void SetUp() override {
        TempDir::Write(dir.Path("open-text.map"),
                       "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\n}\n");
        TempDir::Write(dir.Path("stray-brace.map"), "{\n\"classname\" \"omni2\"\n}\n}\n");
        TempDir::Write(dir.Path("bad-origin.map"),
                       "\n{\n\"classname\" \"Omni2\"\n\"origin\" \"1 2\"\n}\n");
        TempDir::Write(dir.Path("no-separator.params"), "module = x\nradius = 1\nradius\n");
        TempDir::Write(dir.Path("bad-value.params"), "// c\nradius = abc\n");
        TempDir::Write(dir.Path("unknown.params"), "module = x\n\nbrightness = 3\n");
    }

    TempDir dir;
};

TEST_F(RunInputErrors, ExitTwoWithWhereAndWhy) {
    const std::string map = ExamplePath("showroom.map");
    // Rows about options and parameters use a good map, so the refusal can come only from the
    // fault the row names. Limits are tried just past their edge: in color=255 256 0 0 the 255
    // passes and the message quotes 256 alone, and the shader text has 64 characters where 63 are
    // allowed.
    const BadInput cases[] = {
        {"no arguments", {}, "expected a command: run or validate"},
        {"unknown command", {"launch"}, "unknown command launch"},
        {"no map", {"run", "--frames", "2"}, "run: expected a MAP file"},
        {"two maps", {"run", map, map}, "one MAP only"},
        {"unknown option", {"run", map, "--bogus"}, "run: unknown option --bogus"},
        {"frames not a number",
         {"run", map, "--frames", "x"},
         "--frames x: expected a whole number"},
        {"option without value", {"run", map, "--svg"}, "--svg needs a value"},
        {"flag with value", {"run", map, "--json=yes"}, "--json takes no value"},
        {"validate option",
         {"validate", "--rounds", "0"},
         "--rounds 0: expected a whole number of at least 1"},
        {"missing map", {"run", "@dir/none.map"}, "@dir/none.map: cannot"},
        {"unclosed text", {"run", "@dir/open-text.map"}, "@dir/open-text.map:3:10: expected '\"'"},
        {"stray brace", {"run", "@dir/stray-brace.map"}, "@dir/stray-brace.map:4:1: expected '{'"},
        {"bad origin",
         {"run", "@dir/bad-origin.map"},
         "@dir/bad-origin.map:4:1: entity 0 (omni2): origin '1 2' is not three finite numbers"},
        {"params line without separator",
         {"run", map, "--params", "@dir/no-separator.params"},
         "@dir/no-separator.params:3: expected NAME = VALUE"},
        {"params bad value",
         {"run", map, "--params", "@dir/bad-value.params"},
         "@dir/bad-value.params:2: radius: 'abc' is not a number"},
        {"params unknown name",
         {"run", map, "--params", "@dir/unknown.params"},
         "@dir/unknown.params:3: unknown parameter 'brightness'"},
        {"set unknown name",
         {"run", map, "--set", "brightness=3"},
         "--set brightness=3: unknown parameter 'brightness'"},
        {"set bad value",
         {"run", map, "--set", "radius=abc"},
         "--set radius=abc: 'abc' is not a number"},
        {"set color out of range",
         {"run", map, "--set", "color=255 256 0 0"},
         "--set color=255 256 0 0: '256' is out of range 0 to 255"},
        {"set text too long",
         {"run", map, "--set", "shader=" + std::string(64, 'a')},
         "text longer than 63 characters"},
        {"set without equals",
         {"run", map, "--set", "radius"},
         "--set radius: expected NAME=VALUE"},
        {"plug-in missing", {"run", map, "--plugin", "@dir/none.so"}, "@dir/none.so: cannot load"},
        {"not a plug-in", {"run", map, "--plugin", map}, "cannot load"},
    };
    for (const BadInput& bad : cases) {
        std::vector<std::string> arguments;
        for (const std::string& argument : bad.arguments) arguments.push_back(dir.Expand(argument));
        const VekhostResult run = RunVekhost(arguments);
        EXPECT_EQ(run.exitCode, 2) << bad.label;
        // A substring is enough, so messages such as "cannot load" leave the system's own reason
        // open.
        EXPECT_THAT(run.err, HasSubstr(dir.Expand(bad.message))) << bad.label;
        EXPECT_EQ(run.out, "") << bad.label;  // nothing run, nothing reported
    }
}

// The later --set radius=5 is valid and sets the same parameter as the bad line in the file, yet
// the file's error must still be reported.
TEST_F(RunInputErrors, EveryBadParameterIsNamedNotJustTheFirst) {
    const VekhostResult run =
        RunVekhost({"run", ExamplePath("showroom.map"), "--params", dir.Path("bad-value.params"),
                    "--set", "style=x", "--set", "radius=5"});
    EXPECT_EQ(run.exitCode, 2);
    // The pattern lets no other line come between the two messages and fixes their order: the
    // parameter file first, then --set.
    EXPECT_THAT(run.err,
                ContainsRegex(
                    "bad-value.params:2: radius: [^\n]*\n--set style=x: 'x' is not an integer\n"));
}

// With --json a refused map is one object on standard output, the place
// and the message apart; a file that cannot be read has no place; other bad
// input still writes nothing there.
TEST_F(RunInputErrors, RefusedMapIsOneJsonObject) {
    const struct {
        const char* map;
        // Held as JSON so that a row can expect either a number or null; nullptr becomes null.
        nlohmann::json line, column;
        const char* message;
    } cases[] = {
        {"open-text.map", 3, 10, "expected '\"' to close the text opened here"},
        {"stray-brace.map", 4, 1, "expected '{' to open an entity, found '}' with no entity open"},
        {"none.map", nullptr, nullptr, "cannot open the file ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        const VekhostResult run = RunVekhost({"run", dir.Path(c.map), "--json"});
        EXPECT_EQ(run.exitCode, 2);
        // Parsing throws if anything but a single JSON value is on standard output, so extra text
        // around the object fails the test as well.
        const nlohmann::json refusal = nlohmann::json::parse(run.out);
        // Together with the four at() lookups below, which throw on a missing key, the size shows
        // that the object has these keys and no others.
        ASSERT_EQ(refusal.size(), 4u);
        EXPECT_EQ(refusal.at("file"), dir.Path(c.map));
        EXPECT_EQ(refusal.at("line"), c.line);
        EXPECT_EQ(refusal.at("column"), c.column);
        // The message must begin with the reason itself; file, line and column are not repeated in
        // front of it.
        EXPECT_THAT(refusal.at("message").get<std::string>(), StartsWith(c.message));
        EXPECT_THAT(run.err, HasSubstr(c.message));  // said on standard error as before
    }
    // A parameter error gets no object even with --json, unlike a refused map.
    const VekhostResult params = RunVekhost(
        {"run", ExamplePath("showroom.map"), "--params", dir.Path("bad-value.params"), "--json"});
    EXPECT_EQ(params.exitCode, 2);
    EXPECT_EQ(params.out, "");
}

// Help that was asked for goes to standard output with status 0, whereas a call with no arguments
// is an error with status 2 and nothing there.
TEST(RunHelp, HelpIsUsageOnStandardOutput) {
    const VekhostResult run = RunVekhost({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, StartsWith("usage:\n"));
    EXPECT_THAT(run.out, HasSubstr("vekhost validate"));
}

}  // namespace
