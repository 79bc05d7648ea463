// What vekhost run reads and holds is bounded: inputs that are no regular
// file, are too large, or hold texts the class object cannot keep whole
// stop the run before anything runs; the draw events are counted however
// many frames there are; running out of memory is said in words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class RunBounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.Path("folder"));
        TempDir::Write(dir.Path("long-module.params"),
                       "radius = 5\nmodule = " + std::string(64, 'm') + "\n");
        TempDir::Write(dir.Path("nan.params"), "// c\nradius = nan\n");
        TempDir::Write(dir.Path("model.map"),
                       "{\n\"classname\" \"omni2\"\n\"model\" \"*99999999999\"\n}\n");
        TempDir::Write(dir.Path("origin.map"), "{\r\"classname\" \"omni2\"\r\"origin\" \"" +
                                                   std::string(1000, '9') + "\"\r}\r");
        std::string badLines;
        for (int i = 0; i < 150; ++i) badLines += "nosuch" + std::to_string(i) + " = 1\n";
        TempDir::Write(dir.Path("bad-lines.params"), badLines);
        // One byte more than a MiB.
        TempDir::Write(dir.Path("large.map"), std::string(1 << 20, ' ') + "\n");
    }

    // A path of exactly length characters in the fixture folder.
    std::string PathOfLength(std::size_t length) const {
        const std::string prefix = dir.path() + "/";
        return prefix + std::string(length - prefix.size() - 4, 'p') + ".txt";
    }

    TempDir dir;
};

struct Refused {
    const char* label;
    std::vector<std::string> arguments;  // "@dir/" stands for the fixture folder
    std::string message;                 // on standard error, "@dir/" likewise
};

TEST_F(RunBounds, RefusedWithExitTwoBeforeAnythingRuns) {
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    const std::string map = ExamplePath("showroom.map");
    const std::string tooLong = PathOfLength(256);
    const Refused cases[] = {
        {"map is a folder", {"run", "@dir/folder"}, "@dir/folder: is a folder"},
        // Read whole it would never end.
        {"map is a stream", {"run", "/dev/urandom"}, "/dev/urandom: is not a regular file"},
        {"map is a pipe", {"run", "@dir/pipe"}, "@dir/pipe: is not a regular file"},
        {"params is a folder", {"run", map, "--params", "@dir/folder"}, "@dir/folder: is a folder"},
        {"params is a device",
         {"run", map, "--params", "/dev/null"},
         "/dev/null: is not a regular file"},
        {"autosave is a folder",
         {"run", map, "--autosave", "@dir/folder"},
         "@dir/folder: is a folder"},
        {"save target is a folder", {"run", map, "--save=@dir/folder"}, "@dir/folder: is a folder"},
        {"map past the limit",
         {"run", "@dir/large.map", "--max-input-mib", "1"},
         "@dir/large.map: is larger than the input limit of 1 MiB (--max-input-mib raises it)"},
        {"limit of none",
         {"run", map, "--max-input-mib", "0"},
         "--max-input-mib 0: expected a whole number from 1 to "},
        {"frames past the bound",
         {"run", map, "--frames", "1000001"},
         "--frames 1000001: expected a whole number from 0 to 1000000"},
        {"frames far past the bound",
         {"run", map, "--frames", "2147483647"},
         "--frames 2147483647: expected a whole number from 0 to 1000000"},
        {"autosave path too long",
         {"run", map, "--autosave", tooLong},
         "--autosave is 256 characters long; the class object holds at most 255"},
        {"save path too long",
         {"run", map, "--save=" + tooLong},
         "--save is 256 characters long; the class object holds at most 255"},
        {"save path too long, apart",
         {"run", map, "--save", tooLong},
         "--save is 256 characters long; the class object holds at most 255"},
        {"module text too long",
         {"run", map, "--module", std::string(64, 'm')},
         "--module is 64 characters long; the class object holds at most 63"},
        {"class name too long",
         {"run", map, "--class", std::string(64, 'c')},
         "--class is 64 characters long; the class object holds at most 63"},
        {"module line too long",
         {"run", map, "--params", "@dir/long-module.params"},
         "@dir/long-module.params:2: expected a module text of at most 63 characters"},
        {"set infinity",
         {"run", map, "--set", "radius=inf"},
         "--set radius=inf: 'inf' is not a finite number"},
        {"set nan in a list",
         {"run", map, "--set", "height=-nan"},
         "--set height=-nan: '-nan' is not a finite number"},
        {"params nan",
         {"run", map, "--params", "@dir/nan.params"},
         "@dir/nan.params:2: radius: 'nan' is not a finite number"},
        {"entities past the limit",
         {"run", map, "--max-entities", "2"},
         map + ":27:1: expected at most 2 entities (--max-entities raises it)"},
        // A long text is quoted in part with its length; the map's lines end
        // in a CR alone.
        {"long origin",
         {"run", "@dir/origin.map"},
         "@dir/origin.map:3:1: entity 0 (omni2): origin '" + std::string(80, '9') +
             "...' (1000 bytes) is not three finite numbers"},
        {"long set option",
         {"run", map, "--set", "radius=" + std::string(200, 'x')},
         "--set radius=" + std::string(73, 'x') + "... (207 bytes): '" + std::string(80, 'x') +
             "...' (200 bytes) is not a number"},
        // Past a hundred failures the rest are counted.
        {"many bad lines",
         {"run", map, "--params", "@dir/bad-lines.params"},
         "@dir/bad-lines.params:100: unknown parameter 'nosuch99'\n"
         "and 50 more values not written, not named one by one\n"},
        {"brush model out of range",
         {"run", "@dir/model.map"},
         "@dir/model.map:3:9: expected a brush model number from 0 to 2147483647 after key "
         "\"model\""},
    };
    for (const Refused& bad : cases) {
        std::vector<std::string> arguments;
        for (const std::string& argument : bad.arguments) arguments.push_back(dir.Expand(argument));
        const VekhostResult run = RunVekhost(arguments);
        EXPECT_EQ(run.exitCode, 2) << bad.label;
        EXPECT_THAT(run.err, HasSubstr(dir.Expand(bad.message))) << bad.label;
        EXPECT_EQ(run.out, "") << bad.label;
    }
    EXPECT_FALSE(TempDir::Exists(tooLong));
}

// The longest texts the fields hold go in whole: the file saved has the
// very name given.
TEST_F(RunBounds, TheLongestPathsAndTextsRunWhole) {
    const std::string autosave = PathOfLength(255);
    const VekhostResult run =
        RunVekhost({"run", ExamplePath("showroom.map"), "--autosave", autosave, "--module",
                    std::string(63, 'm'), "--save", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(TempDir::Exists(autosave));
    EXPECT_THAT(run.out, HasSubstr("\"module\": \"" + std::string(63, 'm') + "\""));
}

TEST(RunFrames, DrawsAreCountedByModelAtTheBound) {
    const VekhostResult run =
        RunVekhost({"run", ExamplePath("showroom.map"), "--frames", "1000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Five entities, three of them without a brush model.
    EXPECT_THAT(run.out, HasSubstr("brush models drawn: 5000000 draws\n"));
    EXPECT_THAT(run.out,
                testing::ContainsRegex("\n  \\*1 +1000000\n  none +3000000\n  \\*2 +1000000\n"));
    EXPECT_THAT(run.out, HasSubstr("projectors (5)\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("counted only")));
    EXPECT_THAT(run.out, HasSubstr("result: clean\n"));
}

// Requests a plug-in makes during the frames are counted with the rest and
// not listed: a list of them would grow with the frames.
TEST(RunFrames, RequestsDuringTheDrawsAreCountedNotListed) {
    const std::vector<std::string> arguments = {
        "run",      ExamplePath("showroom.map"), "--params", ExamplePath("showroom.params"),
        "--plugin", DRAW_REQUEST_PLUGIN_PATH,    "--frames", "3"};
    const VekhostResult text = RunVekhost(arguments);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out,
                HasSubstr("\n  and 15 more requested during the draw events, counted only\n"
                          "\nomni lights (5)\n"));
    std::vector<std::string> json = arguments;
    json.push_back("--json");
    const nlohmann::json report = nlohmann::json::parse(RunVekhost(json).out);
    EXPECT_EQ(report["projectors"].size(), 5u);
    EXPECT_EQ(report["projectorRequests"], 20);
    EXPECT_EQ(report["lights"].size(), 5u);
    EXPECT_EQ(report["lightRequests"], 20);
}

// Under growing address spaces the run fails at one step after another,
// always in words and with exit status 2: first reading the map, then,
// with room for the map's entities, building the world, then later steps.
TEST(RunOutOfMemory, SaysWhatItWasDoing) {
    if (kUnderSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    TempDir dir;
    const std::string map = dir.Path("many.map");
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "{\n\"classname\" \"omni2\"\n\"origin\" \"" + std::to_string(i) +
                " 2 3\"\n\"target\" \"a target name too long for a short text " +
                std::to_string(i) + "\"\n}\n";
    }
    TempDir::Write(map, text);

    const std::string kWorld = "vekhost: out of memory while building the world\n";
    std::vector<std::string> messages;
    // Steps of a quarter: the room each step of the run takes is wider
    // than that. The scan stops at the first step after the world's.
    for (unsigned long kib = 16 * 1024; kib < 2 * 1024 * 1024; kib += kib / 4) {
        const VekhostResult run = RunVekhostInKibibytes(kib, {"run", map});
        if (run.exitCode == 0) break;
        SCOPED_TRACE(std::to_string(kib) + " KiB: " + run.err);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, Not(HasSubstr("bad_alloc")));
        EXPECT_THAT(run.err, Not(HasSubstr("internal error")));
        EXPECT_THAT(run.err, MatchesRegex(".*: out of memory while [a-z' -]+\n"));
        messages.push_back(run.err);
        if (messages.size() > 1 && messages[messages.size() - 2] == kWorld && run.err != kWorld)
            break;
    }
    ASSERT_FALSE(messages.empty());
    // The file itself, or the entities read from it, take the room first.
    EXPECT_THAT(messages.front(),
                MatchesRegex(".*many.map: out of memory while reading the (file|map)\n"));
    EXPECT_THAT(messages, testing::Contains(kWorld));
}

}  // namespace
