// The one list of a run's problems.
#include "vekhost/run/record/RunProblems.h"

#include "common/NumberFormat.h"

namespace vekHost {

namespace {

// The text in what brings its own trailing space: "Save to " with path a.sav and reason "disk
// full" gives "Save to a.sav failed: disk full". A step that was never requested is no problem.
void AddFailedStep(const FileStep& step, const char* what, std::vector<std::string>* problems) {
    if (!step.requested || step.done) return;
    problems->push_back(what + step.path + " failed" +
                        (step.reason.empty() ? "" : ": " + step.reason));
}

void AddAll(const std::vector<std::string>& these, std::vector<std::string>* problems) {
    problems->insert(problems->end(), these.begin(), these.end());
}

}  // namespace

// The list is built afresh from its arguments, so Publish can call this twice without doubling
// entries: once for the page to show, and again after the page is written, to take in a page that
// could not be.
std::vector<std::string> DecideProblems(const RunFacts& facts, const RunRecord& record) {
    std::vector<std::string> problems;
    if (!facts.pluginEnded.empty()) problems.push_back(facts.pluginEnded);
    if (!facts.failedCreates.empty()) problems.push_back(facts.failedCreates);
    if (facts.guest.faults.Any()) problems.push_back(facts.guest.faults.text);
    AddAll(facts.overruns, &problems);
    // A count below 0 is reported as well as one above.
    if (facts.references != 0)
        problems.push_back(
            "the class's reference count is " + IntText(facts.references) +
            " after the run, where it must be back at 0: an AddRef without its Release");
    AddAll(facts.guest.verdict.problems, &problems);
    AddFailedStep(record.save, "Save to ", &problems);
    AddFailedStep(record.backup, "Backup of ", &problems);
    AddAll(facts.guest.findings, &problems);
    AddAll(facts.unseenWrites, &problems);
    if (!facts.threadsLeft.empty())
        problems.push_back("the plug-in's threads " + facts.threadsLeft +
                           " still run after the class was deleted; its library is left loaded");
    // A count of 1 reads "1 process the plug-in started", 2 reads "2 processes the plug-in
    // started".
    if (facts.processesKilled != 0)
        problems.push_back(UnsignedText(facts.processesKilled) +
                           (facts.processesKilled == 1 ? " process" : " processes") +
                           " the plug-in started outlived its calls; killed");
    AddAll(facts.unwritten, &problems);
    return problems;
}

}  // namespace vekHost
