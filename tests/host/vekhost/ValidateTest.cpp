// vekhost validate: the light plug-in passes every check; plug-ins that
// leak or break the SDK's contract fail the checks they break (crashes and
// hangs: ValidateStatusTest.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Every check, in the order validate runs them.
const char* const kChecks[] = {
    "load",           "factory",       "binary-interface", "identify",       "param-table",
    "name-lookup",    "sort-order",    "format-value",     "table-growth",   "print-params",
    "save-bytes",     "backup-name",   "text-fields",      "setup-class-id", "custom-dynamic",
    "custom-static",  "tracker-order", "create-twice",     "addref-release", "world",
    "random-params",  "save-backup",   "plugin-heap",      "plugin-files",   "release-order",
    "backup-missing", "reload-cycles"};
// Comes to 27 from the table, so a name added to kChecks moves every total expected below. A new
// seeded check must also be counted in kSeededChecks and named in Seeded, or the sums for several
// rounds no longer agree.
constexpr std::size_t kCheckCount = sizeof kChecks / sizeof kChecks[0];
constexpr std::size_t kSeededChecks = 3;  // world, random-params, save-backup

// A seeded check names its seed after its name.
bool Seeded(const std::string& check) {
    return check == "world" || check == "random-params" || check == "save-backup";
}

// Gives the names in the order validate printed them, a check that fails twice appearing twice.
// The pattern starts with a line end, so a FAIL on the very first line of out would not be found,
// and "FAIL" inside a message is not taken for a verdict.
std::vector<std::string> FailedChecks(const std::string& out) {
    std::vector<std::string> failed;
    // Searching again from at + 1 keeps the line end that closes one FAIL line available to open
    // the next, so two failures in a row are both found.
    for (std::size_t at = out.find("\nFAIL "); at != std::string::npos;
         at = out.find("\nFAIL ", at + 1)) {
        // 6 is the length of "\nFAIL ", line end included.
        const std::size_t begin = at + 6;
        // The name stops at a space or a colon: "FAIL world (seed 1): ..." gives "world" and "FAIL
        // text-fields: ..." gives "text-fields". With neither after it, the rest of the output is
        // taken, since substr cuts an overlong count to what is there.
        failed.push_back(out.substr(begin, out.find_first_of(" :", begin) - begin));
    }
    return failed;
}

TEST(Validate, LightPluginPassesEveryCheck) {
    // With no plug-in, seed or round count given, the run also pins validate's defaults.
    const VekhostResult run = RunVekhost({"validate"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(": seed 1, 1 round,"));
    for (const char* check : kChecks) {
        const std::string name = check;
        const bool seeded = Seeded(name);
        // Its PASS line goes on with text after the name, which the whole-line match below would
        // refuse; it is matched by its beginning after the loop.
        if (name == "binary-interface") continue;
        // The line ends on both sides make this a match of the whole line: "\nPASS load\n", or
        // "\nPASS world (seed 1)\n" for a seeded check. A passing check that printed anything more
        // would fail here.
        EXPECT_THAT(run.out, HasSubstr("\nPASS " + name + (seeded ? " (seed 1)" : "") + "\n"));
    }
    // An ELF plug-in's layout is told, not judged: the engine loads DLLs only.
    EXPECT_THAT(run.out, HasSubstr("\nPASS binary-interface: informational: an ELF binary"));
    // The summary has no "skipped" part when nothing was skipped, and nothing may follow it.
    EXPECT_THAT(run.out, EndsWith("\n" + std::to_string(kCheckCount) + " passed, 0 failed\n"));
    EXPECT_EQ(run.err, "");  // progress is for a terminal, never a pipe
}

TEST(Validate, RoundsRepeatTheRandomizedChecksWithTheirOwnSeeds) {
    const VekhostResult run =
        RunVekhost({"validate", "--rounds", "3", "--seed", "77", "--in-process", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // parse throws on anything that is not JSON, so this also shows that --json leaves no other
    // text on standard output.
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["isolation"], "in-process");
    // Only the seeded checks repeat: 27 - 3 + 3 * 3 = 33 passes for three rounds.
    EXPECT_EQ(report["passed"], kCheckCount - kSeededChecks + 3 * kSeededChecks);
    EXPECT_EQ(report["failed"], 0);
    // A set drops duplicates, so its size of 3 below means that no two rounds shared a seed.
    std::set<uint64_t> worldSeeds;
    for (const auto& check : report["checks"]) {
        EXPECT_TRUE(check["passed"].get<bool>()) << check.dump();
        if (check["name"] == "world") worldSeeds.insert(check["seed"].get<uint64_t>());
    }
    EXPECT_EQ(worldSeeds.size(), 3u);
    EXPECT_EQ(worldSeeds.count(77), 1u);  // round 1 replays with the seed itself
}

TEST(Validate, LeakingPluginFailsTheWorldChecksWithTheLeakedTag) {
    const VekhostResult run = RunVekhost({"validate", LEAKY_PLUGIN_PATH});
    EXPECT_EQ(run.exitCode, 1);
    // A check that creates no leak still passes, so the plug-in is not condemned as a whole.
    EXPECT_THAT(run.out, HasSubstr("\nPASS param-table\n"));
    // Each of the 1000 entities leaves one block, hence "x1000" after the source line that took
    // them. [^\n]* keeps the match within the one FAIL line, whatever folder the path begins with.
    EXPECT_THAT(
        run.out,
        ContainsRegex("\nFAIL world \\(seed 1\\): after 1000 entities were released: "
                      "1000 tracked blocks never freed: [^\n]*LeakyPlugin\\.cpp:[0-9]+ x1000\n"));
    EXPECT_THAT(run.out, HasSubstr("\nFAIL reload-cycles: cycle 1: "));
    // ElementsAre asks for exactly these names in this order, so save-backup, though seeded like
    // the first two, must not fail for this plug-in.
    EXPECT_THAT(FailedChecks(run.out),
                ::testing::ElementsAre("world", "random-params", "plugin-heap", "reload-cycles"));
}

TEST(Validate, WhatDoesNotLoadFailsOnceAndSkipsTheRest) {
    struct Case {
        const char* what;
        std::string plugin;
        // A part of the load check's message, enough to tell the causes apart.
        const char* cause;
    };
    const Case cases[] = {
        {"not a plug-in", ExamplePath("showroom.map"), "cannot load"},
        {"no file", ExamplePath("no-such-plugin.so"), "cannot load"},
        {"a factory with C++ linkage", CPP_FACTORY_PLUGIN_PATH,
         "exports no CreateObjClass: it exports the factory with C++ linkage, as "
         "_Z14CreateObjClassv; "
         "declare it with VEK_DECLARE_FACTORY(YourClass) from vekPlugin.h"},
#if defined(CPP_FACTORY_LOCAL_PLUGIN_PATH)
        // As vek_add_plugin links it: the C++ name is in the file, but local.
        {"a factory with C++ linkage the link kept local", CPP_FACTORY_LOCAL_PLUGIN_PATH,
         "exports no CreateObjClass: it defines the factory with C++ linkage, as "
         "_Z14CreateObjClassv, "
         "which its link kept local; declare it with VEK_DECLARE_FACTORY(YourClass) from "
         "vekPlugin.h"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VekhostResult run = RunVekhost({"validate", c.plugin, "--json"});
        // 2 says that the plug-in could not be checked at all, where 1 says that it was checked
        // and failed.
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["failed"], 1);
        // The one failure is load itself, so the other 26 of 27 are skipped. Each keeps its entry
        // in the report, which is why the loop below can index up to kCheckCount.
        EXPECT_EQ(report["skipped"], kCheckCount - 1);
        EXPECT_EQ(report["checks"][0]["name"], "load");
        EXPECT_THAT(report["checks"][0]["message"].get<std::string>(), HasSubstr(c.cause));
        for (std::size_t i = 1; i < kCheckCount; ++i)
            EXPECT_EQ(report["checks"][i]["status"], "skip") << i;
    }
    // A factory that fails: loading passed, the factory's FAIL, the rest skipped.
    const VekhostResult factory = RunVekhost({"validate", FaultPluginPath("factory_null")});
    EXPECT_EQ(factory.exitCode, 2) << factory.out;
    EXPECT_THAT(
        factory.out,
        HasSubstr("\nPASS load\nFAIL factory: CreateObjClass returned null\n"
                  "SKIP binary-interface: not run: the plug-in failed the factory check\n"));
    // load passed and the factory failed, which leaves 27 - 2 = 25 to skip.
    EXPECT_THAT(factory.out, EndsWith("\n1 passed, 1 failed, " + std::to_string(kCheckCount - 2) +
                                      " skipped\n"));

    // The same failure in the text form. The reason on a SKIP line names the check that stopped
    // the run, here load, where the run above names factory.
    const VekhostResult text = RunVekhost({"validate", CPP_FACTORY_PLUGIN_PATH});
    EXPECT_THAT(text.out,
                HasSubstr("\nSKIP factory: not run: the plug-in failed the load check\n"));
    EXPECT_THAT(text.out, EndsWith("\n0 passed, 1 failed, " + std::to_string(kCheckCount - 1) +
                                   " skipped\n"));
}

// One plug-in per fault of the SDK's contract, and the checks each must
// fail (tests/fixture-plugins/SeededFaults.def): no other check may fail, so that
// the author is sent to the fault.
TEST(Validate, EverySeededFaultFailsItsCheck) {
    struct Case {
        const char* fault;
        // Shown only in the trace of a failing case, to say what the fault does to the class.
        const char* classGets;
        const char* reason;
        // The checks that must fail, in validate's order. It needs at least one entry, because the
        // loop below reads failing[0].
        std::vector<std::string> failing;
    };
    // Each VEK_SEEDED_FAULT row of the included file becomes one Case: #name turns the fault's
    // name into a string, and the arguments after the reason become the failing list. A new row
    // there is tested here without a change to this file.
    const Case cases[] = {
#define VEK_SEEDED_FAULT(name, classGets, reason, ...) {#name, classGets, reason, {__VA_ARGS__}},
#include "SeededFaults.def"
#undef VEK_SEEDED_FAULT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + ": " + c.classGets);
        const VekhostResult run =
            RunVekhost({"validate", FaultPluginPath(c.fault), "--in-process"});
        // With no class from the factory, nothing is left to check.
        EXPECT_EQ(run.exitCode, c.failing[0] == "factory" ? 2 : 1) << run.out << run.err;
        // Compares whole vectors, so an extra failure, a missing one or another order all count as
        // wrong.
        EXPECT_EQ(FailedChecks(run.out), c.failing) << run.out;
        // Only the first failing check has its line's shape looked at; a seeded one carries its
        // seed between the name and the colon, as in "FAIL world (seed 1): ".
        EXPECT_THAT(run.out, HasSubstr("\nFAIL " + c.failing[0] +
                                       (Seeded(c.failing[0]) ? " (seed 1): " : ": ")))
            << run.out;
        // The reason may stand anywhere in the output, so it need not belong to the first failing
        // check.
        EXPECT_THAT(run.out, HasSubstr(c.reason)) << run.out;
    }
}

TEST(Validate, ShortTextFieldFailsByDefaultNamingTheParameter) {
    const VekhostResult run = RunVekhost({"validate", SHORT_FIELD_PLUGIN_PATH});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // The write past the short field changes two other parameters, yet only text-fields may fail,
    // so the author is sent to the field and not to its neighbours.
    EXPECT_THAT(FailedChecks(run.out), ::testing::ElementsAre("text-fields")) << run.out;
    EXPECT_THAT(
        run.out,
        HasSubstr("\nFAIL text-fields: 'shader' is a text parameter whose field is shorter than "
                  "the 64 bytes the host writes into it: 63 characters and the terminator written "
                  "there changed 'color' and 'radius'\n"));
}

TEST(Validate, ListNamesEveryCheckAndVerboseSaysWhatPassed) {
    // The path names no file and the exit code is still 0: --list answers without loading the
    // plug-in.
    const VekhostResult list = RunVekhost({"validate", "--list", ExamplePath("no-such-plugin.so")});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    std::size_t at = 0;
    for (const char* check : kChecks) {
        // Searching on from the previous check's match is what tests the order: a name listed too
        // early is not found again. The two spaces ask for the name as the list's column sets it,
        // not as a word in running text.
        const std::size_t line = list.out.find(std::string(check) + "  ", at);
        // Stops the test here, because npos as the next starting point would make every later name
        // look missing too.
        ASSERT_NE(line, std::string::npos) << check << " missing or out of order in\n" << list.out;
        at = line;
    }
    EXPECT_THAT(
        list.out,
        ContainsRegex(
            "\nworld +a world of 1000 random entities[^\n]*\\[seeded; --rounds repeats it\\]\n"));

    // --verbose puts what was tested after the name on a PASS line, so these two match only the
    // beginning of their lines, without the closing line end used for the plain output.
    const VekhostResult verbose = RunVekhost({"validate", "--verbose", "--in-process"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.out;
    EXPECT_THAT(verbose.out,
                HasSubstr("\nPASS identify: Identify answers 1 for \"custom\" in any letter case"));
    EXPECT_THAT(verbose.out,
                HasSubstr("\nPASS text-fields: 63 characters in every text parameter"));
}

}  // namespace
