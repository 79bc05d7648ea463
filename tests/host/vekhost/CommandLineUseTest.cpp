// vekhost's command line as a person meets it: help and version, the
// one-line usage errors, plug-ins named by their bare names, the progress
// line on a terminal, and the warning for a class the map lacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Help wins over the rest of the command line: the fourth case gives a map and a frame count
// before -h, yet it must print that command's usage and exit with 0 instead of running the map.
TEST(CommandLineUse, HelpOfTheHostAndOfEachCommandOnStandardOutput) {
    struct HelpCase {
        std::vector<std::string> arguments;
        const char* shows;
        const char* leavesOut;  // the other command's options
    };
    const std::string map = ExamplePath("showroom.map");
    const HelpCase cases[] = {
        {{"--help"}, "--frames N", ""},
        {{"-h"}, "--seed N", ""},
        {{"run", "--help"}, "--frames N", "--seed"},
        {{"run", map, "--frames", "2", "-h"}, "usage: vekhost run MAP [options]", "--seed"},
        {{"validate", "--help"}, "--seed N", "--frames"},
    };
    for (const HelpCase& help : cases) {
        const VekhostResult run = RunVekhost(help.arguments);
        // The first and last arguments are enough to tell the cases apart in a failure, for
        // example "run --help" or "run -h".
        const std::string label = help.arguments.front() + " " + help.arguments.back();
        EXPECT_EQ(run.exitCode, 0) << label;
        EXPECT_EQ(run.err, "") << label;
        EXPECT_THAT(run.out, StartsWith("usage:")) << label;
        EXPECT_THAT(run.out, HasSubstr(help.shows)) << label;
        // An empty leavesOut means there is nothing to exclude. The check has to be skipped then,
        // because every string contains the empty string and Not(HasSubstr("")) would always fail.
        if (*help.leavesOut != '\0') {
            EXPECT_THAT(run.out, Not(HasSubstr(help.leavesOut))) << label;
        }
    }
}

TEST(CommandLineUse, VersionIsTheProjectsOnOneLine) {
    const VekhostResult run = RunVekhost({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // MatchesRegex must match the whole output, so a second line or a missing newline fails. At
    // least two numbers are needed: "vekhost 1.2" passes, "vekhost 1" does not.
    EXPECT_THAT(run.out, MatchesRegex("vekhost [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"));
}

TEST(CommandLineUse, UsageErrorIsOneLineAndAHintNeverTheUsage) {
    const std::string map = ExamplePath("showroom.map");
    // The hint follows how far parsing got. With no command, or an unknown one, it points to the
    // general help; once run or validate is recognized, it points to that command's help.
    const struct {
        std::vector<std::string> arguments;
        const char* hint;
    } cases[] = {
        {{}, "try 'vekhost --help'"},
        {{"launch"}, "try 'vekhost --help'"},
        {{"run", map, "--bogus"}, "try 'vekhost run --help'"},
        {{"run", map, "--frames"}, "try 'vekhost run --help'"},
        {{"validate", "--rounds", "0"}, "try 'vekhost validate --help'"},
    };
    for (const auto& bad : cases) {
        const VekhostResult run = RunVekhost(bad.arguments);
        EXPECT_EQ(run.exitCode, 2) << bad.hint;
        EXPECT_EQ(run.out, "") << bad.hint;
        // The whole of standard error has to be one message line and then the hint, so a usage
        // text printed after them would fail. The hint is pasted into the pattern unescaped, which
        // works because it holds no regex metacharacters.
        EXPECT_THAT(run.err, MatchesRegex("vekhost: [^\n]+\n" + std::string(bad.hint) + "\n"))
            << run.err;
    }
}

TEST(CommandLineUse, MistypedNameGetsTheNearestOfThatCommandThenTheHint) {
    const struct {
        std::vector<std::string> arguments;
        const char* err;
    } cases[] = {
        {{"run", "--frams"},
         "vekhost: run: unknown option --frams (did you mean --frames?)\ntry 'vekhost run "
         "--help'\n"},
        {{"rn"}, "vekhost: unknown command rn (did you mean run?)\ntry 'vekhost --help'\n"},
    };
    // The expected text is compared whole, so the suggestion, the command prefix and the order of
    // the two lines all count. The first case also names no map, and still the mistyped option is
    // what gets reported.
    for (const auto& typo : cases) {
        const VekhostResult run = RunVekhost(typo.arguments);
        EXPECT_EQ(run.exitCode, 2) << typo.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, typo.err);
    }
}

TEST(CommandLineUse, MapWhoseNameLooksLikeAnOptionRunsAfterTheEndOfOptions) {
    TempDir dir;
    TempDir::Write(dir.Path("--weird.map"), TempDir::Read(ExamplePath("showroom.map")));
    // The run starts inside the folder so that the map can be given as a bare name beginning with
    // dashes; a folder in front would hide them. The --autosave option has to stand before the
    // "--", which ends the options.
    const VekhostResult run =
        RunVekhostIn(dir.path(), {"run", "--autosave", dir.Path("omni2.txt"), "--", "--weird.map"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("  map       --weird.map\n"));
}

TEST(CommandLineUse, PluginNamedBarelyIsFoundBesideVekhost) {
    TempDir elsewhere;
    const VekhostResult run = RunVekhostIn(
        elsewhere.path(), {"run", ExamplePath("showroom.map"), "--plugin", "cusOmni2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ContainsRegex("plug-in +[^\n]*/libcusOmni2\\.so\n"));

    // A file of that name planted in the working folder is not loaded;
    // ./NAME means that file.
    TempDir::Write(elsewhere.Path("libcusOmni2.so"), "not a library");
    // The planted file is plain text that cannot be loaded, as the last run of this test shows
    // with exit status 2. Exit status 0 here therefore proves that another file was used, and the
    // pattern wants its path to be absolute.
    for (const char* name : {"cusOmni2", "libcusOmni2.so"}) {
        const VekhostResult planted =
            RunVekhostIn(elsewhere.path(), {"run", ExamplePath("showroom.map"), "--plugin", name});
        EXPECT_EQ(planted.exitCode, 0) << name << ": " << planted.err;
        EXPECT_THAT(planted.out, ContainsRegex("plug-in +/[^\n]*/libcusOmni2\\.so\n")) << name;
    }
    const VekhostResult here = RunVekhostIn(
        elsewhere.path(), {"run", ExamplePath("showroom.map"), "--plugin", "./libcusOmni2.so"});
    EXPECT_EQ(here.exitCode, 2);
    EXPECT_THAT(here.err, StartsWith("./libcusOmni2.so: cannot load"));
}

TEST(CommandLineUse, ProgressOnATerminalOnlyAndErasedAtTheEnd) {
    // Enough draws (4,000 entities, 40,000 frames) to take more than the
    // moment after which progress is shown.
    TempDir dir;
    std::string text = "{\n\"classname\" \"worldspawn\"\n}\n";
    // Each entity is drawn in each frame, so the run makes 4,000 x 40,000 = 160,000,000 draws.
    // Lowering either number may end the run before any progress is shown.
    for (int entity = 0; entity < 4000; ++entity)
        text +=
            "{\n\"classname\" \"omni2\"\n\"origin\" \"" + std::to_string(entity) + " 0 0\"\n}\n";
    const std::string map = dir.Path("many.map");
    TempDir::Write(map, text);
    const std::vector<std::string> arguments = {"run",   map,          "--frames",
                                                "40000", "--autosave", dir.Path("omni2.txt")};

    const VekhostResult terminal = RunVekhostOnTerminal(arguments);
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out.substr(0, 2000);
    // What stands before the report (thousands of lines): the progress,
    // blanked out before the report starts.
    const std::size_t report = terminal.out.find("vekhost run\r\n");
    // This has to stop the test: npos + 11 would wrap round to 10, and the checks below would look
    // at an unrelated piece of the output.
    ASSERT_NE(report, std::string::npos);
    // The 11 is the length of "vekhost run", so the piece ends right after the report's title and
    // the $ in the second pattern can match there.
    const std::string before = terminal.out.substr(0, report + 11);
    EXPECT_THAT(before,
                ContainsRegex("\rvekhost: drawing 40000 frames: [0-9]+ of 40000 \\([0-9]+%\\)"));
    // The last progress line reaches 100%, is overwritten with spaces after a carriage return, and
    // a second return puts the title at the start of the same line.
    EXPECT_THAT(before, ContainsRegex("\\(100%\\)\r +\rvekhost run$"));

    const VekhostResult piped = RunVekhost(arguments);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

TEST(CommandLineUse, ClassMissingFromTheMapWarnsWithTheClassesItHasAndStillReports) {
    TempDir dir;
    const VekhostResult run = RunVekhost({"run", ExamplePath("showroom.map"), "--class", "spotz",
                                          "--autosave", dir.Path("spotz.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Classes are listed by their exact spelling, so OMNI2 and omni2 count as two, and capitals
    // sort before small letters. The warning leaves the exit status at 0.
    EXPECT_EQ(run.err,
              "warning: no entity of class 'spotz'; the map has 4 classes: OMNI2, light, omni2, "
              "worldspawn\n");
    EXPECT_THAT(run.out, HasSubstr("spotz: 0 of 7 map entities"));

    // A map holding only a comment parses to no entities, which has its own wording in place of a
    // class list. No --class is given, so the warning names the default, omni2.
    const std::string empty = dir.Path("empty.map");
    TempDir::Write(empty, "// nothing here\n");
    const VekhostResult none = RunVekhost({"run", empty, "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.err, "warning: no entity of class 'omni2'; the map has no entities\n");
}

TEST(CommandLineUse, SvgPlanHasAScaleReachCirclesAndALegendOfWhatIsDrawn) {
    TempDir dir;
    const std::string plan = dir.Path("plan.svg");
    const std::string map = ExamplePath("showroom.map");
    // Without the parameter file the showroom's entities make no omni lights.
    VekhostResult run =
        RunVekhost({"run", map, "--svg", plan, "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string svg = TempDir::Read(plan);
    EXPECT_THAT(svg, ContainsRegex(">[0-9]+ units</text>"));
    EXPECT_THAT(svg, HasSubstr(">projector reach: its radius</text>"));
    EXPECT_THAT(svg, Not(HasSubstr("omni light")));
    std::size_t dashed = 0;
    // Stepping one past each match keeps find from returning the same place again.
    for (std::size_t at = 0; (at = svg.find("stroke-dasharray", at)) != std::string::npos; ++at)
        ++dashed;
    EXPECT_EQ(dashed, 5u + 1u);  // five projectors and the legend's sample
    // The [^>]* cannot cross the end of the tag, so the dashes must belong to this very circle of
    // radius 300.
    EXPECT_THAT(svg, ContainsRegex(
                         "<circle cx=\"-256\" cy=\"-128\" r=\"300\" fill=\"none\"[^>]*dasharray"));

    // The second run writes to the same plan file, so the text has to be read again before the
    // legend is checked for the lights.
    run = RunVekhost({"run", map, "--params", ExamplePath("showroom.params"), "--svg", plan,
                      "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    svg = TempDir::Read(plan);
    EXPECT_THAT(svg, HasSubstr(">omni light: its radius, in its diffuse color</text>"));
}

}  // namespace
