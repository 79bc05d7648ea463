// Whatever vekhost echoes of its input reaches the terminal as text: each
// control byte shown as \xNN, each long value cut to its first 80 bytes and
// its length. And what it prints for --help and --version reached its reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;

// Sets the terminal's title, then clears its screen.
const std::string kHostile = "x\x1b]0;pwned\x07\x1b[2J";
const std::string kShown = "x\\x1b]0;pwned\\x07\\x1b[2J";

TEST(EchoedText, ControlBytesAreShownAndLongValuesCut) {
    TempDir dir;
    const std::string box =
        "{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) t 0 0 0 1 1\n( 0 0 8 ) ( 1 0 8 ) ( 0 1 8 ) t 0 0 0 1 1\n"
        "( 0 0 0 ) ( 1 0 0 ) ( 0 0 1 ) t 0 0 0 1 1\n( 0 8 0 ) ( 0 8 1 ) ( 1 8 0 ) t 0 0 0 1 1\n"
        "( 0 0 0 ) ( 0 0 1 ) ( 0 1 0 ) t 0 0 0 1 1\n( 8 0 0 ) ( 8 1 0 ) ( 8 0 1 ) t 0 0 0 1 1\n}\n";
    TempDir::Write(dir.Path("hostile.map"),
                   "{\n\"classname\" \"" + kHostile + "\"\n" + box + "}\n");
    const std::string map = ExamplePath("showroom.map");
    const std::string longPath = dir.Path(std::string(100000, 'p'));
    const struct Case {
        const char* label;
        std::vector<std::string> arguments;
        const char* shows;  // a part of what it prints, kShown standing for the hostile text
    } cases[] = {
        {"a brush entity's classname in the geometry table",
         {"run", dir.Path("hostile.map")},
         "geometry"},
        {"an unknown option", {"run", map, "--" + kHostile}, "unknown option"},
        {"--abi", {"run", map, "--abi", kHostile}, "--abi"},
        {"--frames", {"run", map, "--frames", kHostile}, "--frames"},
        {"validate's plug-in", {"validate", dir.Path(kHostile)}, "validate"},
        {"a long --plugin", {"run", map, "--plugin", longPath}, "(100"},
        {"a long --params", {"run", map, "--params", longPath}, "(100"},
        {"a long --include", {"validate", "--include", std::string(100000, 'i')}, "(100000 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VekhostResult run = RunVekhost(c.arguments);
        const std::string printed = run.out + run.err;
        EXPECT_THAT(printed, HasSubstr(c.shows));
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed.substr(0, 2000);
        EXPECT_EQ(printed.find('\x07'), std::string::npos);
        EXPECT_LT(printed.size(), 4000u);
        const bool hostile = c.arguments.back().find(kHostile) != std::string::npos ||
                             c.arguments[1].find("hostile") != std::string::npos;
        if (hostile) {
            EXPECT_THAT(printed, HasSubstr(kShown));
        }
    }
}

TEST(EchoedText, HelpAndVersionIntoAFullDeviceExitTwo) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const VekhostResult run = RunVekhostWithOutputTo("/dev/full", {option});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr("No space left on device"));
    }
}

}  // namespace
