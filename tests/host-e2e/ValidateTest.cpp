// vekhost validate: the light plug-in passes every check; plug-ins that
// leak, crash or hang fail the checks they break, and the validator itself
// lives on to the closing count.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// With no path, seed or round count given, vekhost has to settle on its own defaults, and the
// report must name them: seed 1 and one round.
TEST(Validate, LightPluginPassesEveryCheck) {
    const VekhostResult run = RunVekhost({"validate"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(": seed 1, 1 round,"));
    // Each name is matched with a line break on both sides, so a PASS line that carries extra text
    // would not count as a match.
    for (const char* check : {"load", "factory", "identify", "param-table", "print-params",
                              "create-twice", "addref-release", "world (seed 1)",
                              "random-params (seed 1)", "save-backup (seed 1)", "reload-cycles"})
        EXPECT_THAT(run.out, HasSubstr(std::string("\nPASS ") + check + "\n"));
    // An ELF plug-in's layout is told, not judged: the engine loads DLLs only.
    EXPECT_THAT(run.out, HasSubstr("\nPASS binary-interface: informational: an ELF binary"));
    // The eleven checks named in the loop and binary-interface make the 12; a check added to or
    // dropped from vekhost changes this count.
    EXPECT_THAT(run.out, EndsWith("\n12 passed, 0 failed\n"));
}

TEST(Validate, RoundsRepeatTheRandomizedChecksWithTheirOwnSeeds) {
    const VekhostResult run =
        RunVekhost({"validate", "--rounds", "3", "--seed", "77", "--in-process", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["isolation"], "in-process");
    // Nine checks run once, while world, random-params and save-backup run once per round: 9 + 3 *
    // 3 = 18 here, against 9 + 3 = 12 for a single round.
    EXPECT_EQ(report["passed"], 9 + 3 * 3);
    EXPECT_EQ(report["failed"], 0);
    std::set<uint64_t> worldSeeds;
    for (const auto& check : report["checks"]) {
        EXPECT_TRUE(check["passed"].get<bool>()) << check.dump();
        if (check["name"] == "world") worldSeeds.insert(check["seed"].get<uint64_t>());
    }
    // The set drops duplicates, so a size of 3 shows that no two rounds shared a seed.
    EXPECT_EQ(worldSeeds.size(), 3u);
    EXPECT_EQ(worldSeeds.count(77), 1u);  // round 1 replays with the seed itself
}

TEST(Validate, LeakingPluginFailsTheWorldChecksWithTheLeakedTag) {
    const VekhostResult run = RunVekhost({"validate", LEAKY_PLUGIN_PATH});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.out, HasSubstr("\nPASS param-table\n"));
    // [^\n]* keeps the match within the one FAIL line. Every one of the 1000 entities leaks one
    // block from the same source line, hence the tag followed by x1000.
    EXPECT_THAT(run.out, ContainsRegex("\nFAIL world \\(seed 1\\): after 1000 entities were released: "
                                       "1000 tracked blocks never freed: [^\n]*LeakyPlugin\\.cpp:[0-9]+ x1000\n"));
    EXPECT_THAT(run.out, HasSubstr("\nFAIL reload-cycles: cycle 1: "));
    // The total stays 12. Two of the three failures are matched above; the third shows only in
    // this count.
    EXPECT_THAT(run.out, EndsWith("\n9 passed, 3 failed\n"));
}

TEST(Validate, CrashingAndHangingChecksFailWithoutTakingTheValidatorDown) {
    const VekhostResult run = RunVekhost({"validate", BROKEN_PLUGIN_PATH, "--timeout-ms", "3000"});
    // RunVekhost reports a killed process as 128 plus its signal, so a plain 1 shows that vekhost
    // itself exited normally after its checks crashed.
    EXPECT_EQ(run.exitCode, 1);
    // A sanitizer build turns the crash into an abort of its own.
    EXPECT_THAT(run.out, ContainsRegex("\nFAIL world \\(seed 1\\): killed by signal [0-9]+ "
                                       "\\((SIGSEGV|SIGABRT)\\)\n"));
    EXPECT_THAT(run.out, ContainsRegex("\nFAIL random-params \\(seed 1\\): killed by signal"));
    // The time in the message is the --timeout-ms value passed above; change both together.
    EXPECT_THAT(run.out, HasSubstr("\nFAIL save-backup (seed 1): timed out after 3000 ms\n"));
    EXPECT_THAT(run.out, HasSubstr("\nPASS create-twice\n"));
    EXPECT_THAT(run.out, EndsWith("\n8 passed, 4 failed\n"));
}

TEST(Validate, NotAPluginFailsFromTheFirstCheck) {
    const VekhostResult run = RunVekhost({"validate", ExamplePath("showroom.map"), "--json"});
    EXPECT_EQ(run.exitCode, 1);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    // A load failure must not let later checks pass by default, so the count of passes is exactly
    // 0.
    EXPECT_EQ(report["passed"], 0);
    // The report keeps the order in which checks are listed, and the test reads the first two by
    // position.
    EXPECT_EQ(report["checks"][0]["name"], "binary-interface");
    EXPECT_THAT(report["checks"][0]["message"].get<std::string>(),
                HasSubstr("neither a Windows DLL nor an ELF plug-in"));
    EXPECT_EQ(report["checks"][1]["name"], "load");
    EXPECT_THAT(report["checks"][1]["message"].get<std::string>(), HasSubstr("cannot load"));
}

}  // namespace
