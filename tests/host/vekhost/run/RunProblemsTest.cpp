// A run's problems, every kind at once, in the one order: what ended the
// run, what threw and what it overran, the engine's verdict, the files, the
// watch, and what the plug-in left behind; the text report's result line
// lists them so.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vekhost/run/record/RunProblems.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/TextReport.h"

namespace {

using vekHost::DecideProblems;
using vekHost::RunFacts;
using vekHost::RunRecord;

// Takes the text report back out of an unnamed temporary file, since WriteTextReport writes to a
// FILE. The checks here are EXPECT because gtest's ASSERT returns no value and cannot stand in a
// function that returns a string; a null file therefore needs its own return.
std::string ReportText(const RunRecord& record) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return std::string();
    EXPECT_TRUE(vekHost::WriteTextReport(record, file));
    // The write leaves the position at the end; without the rewind the loop below would read
    // nothing.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The facts are filled in the reverse of the expected order, so a list built in the order of these
// assignments would fail.
TEST(RunProblems, EveryKindInTheOrderTheReportShows) {
    RunFacts facts;
    facts.unwritten = {"cannot write the plan /out/plan.svg"};
    facts.processesKilled = 2;
    facts.threadsLeft = "1234 (worker)";
    facts.unseenWrites = {"stray.txt written unseen"};
    facts.guest.findings = {"1 heap block never freed"};
    facts.guest.verdict.problems = {"1 shader still live"};
    facts.references = 3;
    facts.overruns = {"radius overran its field"};
    // Two faults still make one problem, and it is the text alone: the count does not show in it.
    facts.guest.faults.count = 2;
    facts.guest.faults.text = "the event routine of entity 3 threw";
    facts.failedCreates = "CreateCustomStatic failed for 2 of 2 entities: the SDK's own";
    facts.pluginEnded = "the plug-in crashed in Create";
    RunRecord record;
    // The second flag, false here, is what makes a problem of each. The last string is the reason:
    // with one the line ends in ": No space left on device", with an empty one it stops at
    // "failed".
    record.save = {true, false, "/out/omni2.txt", "No space left on device"};
    record.backup = {true, false, "/out/omni2.txt", ""};
    const std::vector<std::string> expected = {
        "the plug-in crashed in Create",
        "CreateCustomStatic failed for 2 of 2 entities: the SDK's own",
        "the event routine of entity 3 threw",
        "radius overran its field",
        "the class's reference count is 3 after the run, where it must be back at 0: an AddRef "
        "without its Release",
        "1 shader still live",
        "Save to /out/omni2.txt failed: No space left on device",
        "Backup of /out/omni2.txt failed",
        "1 heap block never freed",
        "stray.txt written unseen",
        "the plug-in's threads 1234 (worker) still run after the class was deleted; its library "
        "is left loaded",
        "2 processes the plug-in started outlived its calls; killed",
        "cannot write the plan /out/plan.svg",
    };
    // DecideProblems reads save and backup from the record, so both must be set before this call.
    // The comparison holds the count and the order as well as the texts.
    record.problems = DecideProblems(facts, record);
    EXPECT_EQ(record.problems, expected);

    // The line breaks at both ends pin the whole line: a problem added after the last one would
    // fail the search too.
    std::string result = "\nresult: FAILED:";
    for (std::size_t i = 0; i < expected.size(); ++i) result += (i == 0 ? " " : "; ") + expected[i];
    EXPECT_NE(ReportText(record).find(result + '\n'), std::string::npos);
}

TEST(RunProblems, NoneForACleanRunAndOneProcessNamedSo) {
    RunFacts facts;
    RunRecord record;
    record.save = {true, true, "/out/omni2.txt", ""};
    EXPECT_TRUE(DecideProblems(facts, record).empty());
    // The only change since the empty result above, so the one problem comes from it; a count of
    // 2, in the test before, reads "2 processes".
    facts.processesKilled = 1;
    EXPECT_EQ(DecideProblems(facts, record),
              std::vector<std::string>{"1 process the plug-in started outlived its calls; killed"});
}

}  // namespace
