// Running the suite: which checks, how often, where, and the output.
#include "vekhost/validate/ValidateCommand.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/InputFile.h"
#include "common/NumberFormat.h"
#include "common/OutputFile.h"
#include "common/QuotedExcerpt.h"
#include "driver/CallGuard.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/ExitStatus.h"
#include "vekhost/cli/PluginEnd.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"
#include "vekhost/validate/CheckSelection.h"
#include "vekhost/validate/ChildProcess.h"
#include "vekhost/validate/KeptScratch.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/ValidateJunit.h"
#include "vekhost/validate/ValidateOutput.h"
#include "vekhost/validate/ValidateResult.h"
#include "vekhost/validate/checks/CheckTable.h"
#include "watch/ImportWatch.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

// A new empty folder under the system's temporary folder, or empty.
std::string MakeScratchRoot() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("vekhost-validate-" + UnsignedText(entropy()) + UnsignedText(entropy()));
        if (std::filesystem::create_directory(candidate, error)) return candidate.string();
    }
    return std::string();
}

// A fresh, empty subfolder for one check run.
std::string CheckFolder(const std::string& root, const std::string& name, int32_t round) {
    const std::filesystem::path folder =
        std::filesystem::path(root) / (name + "-" + IntText(round));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

int ListChecks(const CheckSelection& selection) {
    std::size_t width = 0;
    for (const CheckDefinition& check : ConformanceChecks())
        width = std::max(width, std::string(check.name).size());
    for (const CheckDefinition& check : ConformanceChecks()) {
        if (!selection.Selects(check.name)) continue;
        const std::string name = check.name;
        Print(name + std::string(width + 2 - name.size(), ' ') + check.verifies +
              (check.randomized ? " [seeded; --rounds repeats it]" : "") + "\n");
    }
    return kExitClean;
}

// The scratch folder of a check that did not pass, kept as keepRoot/name;
// the result's message ends in where it went.
void KeepCheckScratch(const std::string& scratch, const std::string& keepRoot,
                      const std::string& name, CheckResult* result) {
    std::string error;
    result->keptFolder = KeepScratch(scratch, keepRoot, name, &error);
    result->message +=
        std::string(result->message.empty() ? "" : "; ") +
        (result->keptFolder.empty() ? "its scratch files could not be kept: " + error
                                    : "its scratch files are kept in " + result->keptFolder);
}

// A check run in this process through RunGuest, by the child mode and by
// --in-process alike.
struct GuardedCheck {
    const CheckDefinition* check;
    const CheckContext* context;
    std::string message;
    bool passed = false;
};

void RunGuardedCheck(void* argument) {
    auto& run = *static_cast<GuardedCheck*>(argument);
    run.passed = RunCheckHere(*run.check, *run.context, &run.message);
}

// Where the child cannot come back from the plug-in's end: the line alone,
// on its standard error.
void SayCheckEnded(const vekHostPlatform::GuestEnd& end) {
    std::fputs(("validate: " + PluginEndText(end, vekDriver::CurrentCall()) + "\n").c_str(),
               stderr);
    std::fflush(stderr);
}

// The hidden child mode: one check here, its report on standard output
// (moved aside from the plug-in's standard output when the token comes on
// standard input). A plug-in that crashes or ends the process in one of its
// calls comes back here where the platform allows (Windows), and the
// report says how: a CRASH.
int RunOneCheck(const ValidateOptions& options, const std::string& pluginPath) {
    std::string token;
    if (options.tokenOnInput && !vekHostPlatform::TakeChildInput(&token)) {
        std::fputs("validate: no token on standard input\n", stderr);
        return kExitNotRun;
    }
    const CheckDefinition* check = FindCheck(options.runCheck);
    if (check == nullptr) {
        std::fputs(
            ("validate: unknown check " + Printable(Excerpt(options.runCheck)) + "\n").c_str(),
            stderr);
        return kExitNotRun;
    }
    CheckContext context{pluginPath, options.seed, options.scratchFolder, options.abi};
    std::string ownRoot;
    if (context.scratchFolder.empty()) {
        ownRoot = MakeScratchRoot();
        context.scratchFolder = ownRoot;
    }
    GuardedCheck one{check, &context, std::string(), false};
    const vekHostPlatform::GuestEnd end =
        vekHostPlatform::RunGuest(RunGuardedCheck, &one, SayCheckEnded, kExitPluginEnded);
    std::fflush(nullptr);
    const bool ended = end.kind != vekHostPlatform::GuestEnd::Kind::kReturned;
    vekHostPlatform::WriteChildMessage(
        ended ? ChildCrashReport(token, PluginEndText(end, vekDriver::CurrentCall()))
              : ChildReport(token, one.passed, one.message));
    std::error_code error;
    if (!ownRoot.empty()) std::filesystem::remove_all(ownRoot, error);
    if (ended) return kExitPluginEnded;
    return one.passed ? 0 : 1;
}

// The plug-in's path as every child can open it from its own folder.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string IsolationWords(const ValidateOptions& options) {
    if (options.inProcess) return "in this process";
    std::string words =
        "each check in a child process with a " + IntText(options.timeoutMs) + " ms limit";
    if (options.memoryLimitMiB == 0) return words + " and no memory limit";
    if (vekHostPlatform::MemoryLimitIgnored())
        return words + " (no memory limit under a sanitizer)";
    return words + " and " + IntText(options.memoryLimitMiB) + " MiB of memory";
}

// "the plug-in ended the process in Create: it called exit"
std::string GuestEndText(const vekHostPlatform::GuestEnd& end) {
    using Kind = vekHostPlatform::GuestEnd::Kind;
    const std::string call = vekDriver::CurrentCall();
    std::string text = end.kind == Kind::kCrashed ? "the plug-in crashed"
                       : end.kind == Kind::kSignalled
                           ? "validate was ended by " + end.what
                           : std::string("the plug-in ended the process");
    if (!call.empty()) text += " in " + call;
    if (end.kind == Kind::kCrashed) text += ": " + end.what;
    if (end.kind == Kind::kExited) text += ": it called " + end.what;
    return text;
}

// The check in progress, for the line said where the process cannot go on (Windows).
const char* checkInProgress = "";

void SayInProcessCheckEnded(const vekHostPlatform::GuestEnd& end) {
    std::fputs(("CRASH " + std::string(checkInProgress) + ": " + GuestEndText(end) +
                "; validate cannot go on in this process\n")
                   .c_str(),
               stdout);
    std::fflush(stdout);
}

}  // namespace

namespace {

// The plug-in must be a regular file where it is there at all (a FIFO would
// hold every child's loading); the JUnit report may not be a folder, a file
// a writer blocks on, or the plug-in itself; the --keep folder is taken.
bool CheckValidateFiles(const ValidateOptions& options, const std::string& pluginPath,
                        std::string* error) {
    if (const char* reason = NotRegularReason(KindOfFile(pluginPath))) {
        *error = PathExcerpt(pluginPath) + ": " + reason;
        return false;
    }
    if (!options.junitPath.empty()) {
        if (const char* reason = NotAnOutputReason(options.junitPath)) {
            *error = "--junit " + PathExcerpt(options.junitPath) + ": " + reason;
            return false;
        }
        if (SameFile(options.junitPath, pluginPath)) {
            *error = "--junit " + PathExcerpt(options.junitPath) + ": is the plug-in " +
                     PathExcerpt(pluginPath) + "; an output never replaces an input";
            return false;
        }
    }
    return options.keepFolder.empty() || TakeKeepFolder(options.keepFolder, error);
}

// In this run: selected, and a ship check only when --ship asks for it.
bool InRun(const CheckDefinition& check, const CheckSelection& selection,
           const ValidateOptions& options) {
    return selection.Selects(check.name) && (!check.shipOnly || options.ship);
}

// What the suite's rounds share: where they run, and which failure stops
// the rest.
struct Suite {
    const ValidateOptions& options;
    std::string root;             // the scratch root, every round's folder below it
    std::string childPluginPath;  // the plug-in as every child names it from its own folder
    ChildLimits limits;
    std::string gateFailed;    // the check that failed where nothing else can run
    std::string processEnded;  // --in-process: the check in which the plug-in ended the process
};

// A check's result before it runs: its name and, for a seeded one, its
// round's seed.
CheckResult ResultFor(const CheckDefinition& check, int32_t round, uint64_t seed) {
    CheckResult result;
    result.name = check.name;
    result.verifies = check.verifies;
    result.randomized = check.randomized;
    result.round = round;
    result.seed = RoundSeed(seed, round);
    return result;
}

// One round in this process, through the same guard as run's calls.
void RunInThisProcess(const CheckDefinition& check, const CheckContext& context, Suite* suite,
                      CheckResult* result) {
    GuardedCheck run{&check, &context, std::string(), false};
    checkInProgress = check.name;
    const vekHostPlatform::GuestEnd end =
        vekHostPlatform::RunGuest(RunGuardedCheck, &run, SayInProcessCheckEnded, kExitProblem);
    if (end.kind == vekHostPlatform::GuestEnd::Kind::kReturned) {
        result->status = run.passed ? CheckStatus::kPass : CheckStatus::kFail;
        result->message = std::move(run.message);
        return;
    }
    // The plug-in's frames are gone: nothing of it runs again here.
    result->status = CheckStatus::kCrash;
    result->message = GuestEndText(end);
    vekDriver::AbandonCall();
    suite->processEnded = check.name;
}

// One round of a check, or its skip when an earlier failure stops it.
CheckResult RunRound(const CheckDefinition& check, int32_t round, Suite* suite) {
    const ValidateOptions& options = suite->options;
    CheckResult result = ResultFor(check, round, options.seed);
    if (!suite->processEnded.empty()) {
        result.status = CheckStatus::kSkip;
        result.message = "not run: the plug-in crashed or ended the process in the " +
                         suite->processEnded + " check";
        return result;
    }
    if (!suite->gateFailed.empty()) {
        result.status = CheckStatus::kSkip;
        result.message = "not run: the plug-in failed the " + suite->gateFailed + " check";
        return result;
    }
    const CheckContext context{suite->childPluginPath, result.seed,
                               CheckFolder(suite->root, check.name, round), options.abi};
    const auto began = std::chrono::steady_clock::now();
    if (options.inProcess) {
        RunInThisProcess(check, context, suite, &result);
    } else {
        ChildVerdict verdict = RunCheckInChild(check, context, suite->limits);
        result.status = verdict.status;
        result.message = std::move(verdict.message);
        result.streams = std::move(verdict.streams);
    }
    // The loader's reasons name the plug-in's path, which may be long.
    result.message = PathExcerptEach(result.message, suite->childPluginPath);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (IsProblem(result.status) && check.gate) suite->gateFailed = check.name;
    if (IsProblem(result.status) && !options.keepFolder.empty()) {
        const bool repeated = check.randomized && options.rounds > 1;
        KeepCheckScratch(context.scratchFolder, options.keepFolder,
                         repeated ? check.name + ("-" + IntText(round)) : std::string(check.name),
                         &result);
    }
    return result;
}

// A check --include or --exclude left out, said only when asked for
// everything.
CheckResult LeftOutResult(const CheckDefinition& check) {
    CheckResult result;
    result.name = check.name;
    result.verifies = check.verifies;
    result.status = CheckStatus::kSkip;
    result.message = "left out by --include or --exclude";
    return result;
}

uint64_t RoundsInRun(const CheckSelection& selection, const ValidateOptions& options) {
    uint64_t rounds = 0;
    for (const CheckDefinition& check : ConformanceChecks())
        if (InRun(check, selection, options))
            rounds += check.randomized ? static_cast<uint64_t>(options.rounds) : 1;
    return rounds;
}

// Every selected check's rounds, in the table's order, each result printed
// as it comes.
std::vector<CheckResult> RunSuite(const CheckSelection& selection, Suite* suite) {
    const ValidateOptions& options = suite->options;
    std::vector<CheckResult> results;
    ProgressLine progress("validating, checks run", RoundsInRun(selection, options));
    uint64_t done = 0;
    const auto show = [&](const CheckResult& result) {
        progress.Clear();
        if (!options.json) Print(ResultLine(result, options.rounds, options.verbose));
        if (!options.json && options.verbose) Print(Printable(result.streams, true));
        results.push_back(result);
    };
    for (const CheckDefinition& check : ConformanceChecks()) {
        if (check.shipOnly && !options.ship) continue;
        if (!selection.Selects(check.name)) {
            if (options.verbose) show(LeftOutResult(check));
            continue;
        }
        const int32_t rounds = check.randomized ? options.rounds : 1;
        for (int32_t round = 1; round <= rounds; ++round) {
            const CheckResult result = RunRound(check, round, suite);
            if (const int stop = vekHostPlatform::StopRequested()) {
                progress.Clear();
                std::error_code ignored;
                std::filesystem::remove_all(suite->root, ignored);
                vekHostPlatform::EndAsStopped(stop);
            }
            show(result);
            progress.Advance(++done);
        }
    }
    progress.Clear();
    return results;
}

// The selection the options ask for; false, with the usage error said as
// the parser says its own, for a name no check has.
bool SelectChecks(const ValidateOptions& options, CheckSelection* selection) {
    std::vector<std::string> names;
    for (const CheckDefinition& check : ConformanceChecks()) names.push_back(check.name);
    std::string usageError;
    if (selection->Read(options.includes, options.excludes, names, &usageError)) return true;
    std::fputs(
        ("vekhost: validate: " + Printable(usageError) + "\n" + HelpHint(Command::kValidate) + "\n")
            .c_str(),
        stderr);
    return false;
}

// The tally or the JSON on standard output, the JUnit file if asked; the
// exit status.
int PublishResults(const ValidateOptions& options, const std::string& pluginPath,
                   const std::vector<CheckResult>& results, const std::string& gateFailed) {
    const Tally tally = Count(results);
    if (options.json) {
        Print(JsonResults(options, pluginPath, results, tally));
    } else {
        Print(SummaryLine(tally));
    }
    if (!options.junitPath.empty()) {
        const std::string xml = JunitReport(pluginPath, options.seed, options.rounds, results);
        if (!WriteOutputFile(options.junitPath, xml)) {
            std::fputs(
                ("validate: cannot write " + Printable(PathExcerpt(options.junitPath)) + "\n")
                    .c_str(),
                stderr);
            return kExitNotRun;
        }
    }
    if (!gateFailed.empty()) return kExitNotRun;
    return tally.failed + tally.crashed + tally.timedOut == 0 ? kExitClean : kExitProblem;
}

int Validate(const ValidateOptions& options) {
    const std::string pluginPath = LocatePlugin(options.pluginPath);
    if (!options.runCheck.empty()) return RunOneCheck(options, pluginPath);
    CheckSelection selection;
    if (!SelectChecks(options, &selection)) return kExitNotRun;
    if (options.list) return ListChecks(selection);
    std::string refused;
    if (!CheckValidateFiles(options, pluginPath, &refused)) {
        std::fputs(("validate: " + Printable(refused) + "\n").c_str(), stderr);
        return kExitNotRun;
    }
    // Each child works in its own scratch folder: the plug-in is named to
    // it from anywhere.
    Suite suite{options,
                MakeScratchRoot(),
                AbsolutePath(pluginPath),
                ChildLimits{options.timeoutMs, options.memoryLimitMiB},
                {},
                {}};
    if (suite.root.empty()) {
        std::fputs("validate: cannot make a scratch folder\n", stderr);
        return kExitNotRun;
    }
    // Killed, validate still leaves no scratch root behind, and a check
    // that stops validate does not stop it for long. Where no guard can
    // start (Windows), validate removes the root as it ends.
    std::string noGuard;  // not said: validate removes the root itself then
    vekHostPlatform::StartProcessGuard(suite.root, &noGuard);
    // A stop asked for between checks ends the check in progress and what it
    // left behind first; in this process a check could not be stopped so.
    if (!options.inProcess) vekHostPlatform::HoldStopSignals();
    if (!options.json) {
        Print("validate " + Printable(PathExcerpt(pluginPath)) + ": seed " +
              UnsignedText(options.seed) + ", " + IntText(options.rounds) +
              (options.rounds == 1 ? " round, " : " rounds, ") + IsolationWords(options) + "\n");
    }
    std::string unguarded;
    if (options.inProcess && !vekHostPlatform::GuardProcessEnds(&unguarded))
        std::fputs(("validate: warning: a plug-in that ends the process by _exit or a system "
                    "call ends validate without a tally: " +
                    unguarded + "\n")
                       .c_str(),
                   stderr);
    const std::vector<CheckResult> results = RunSuite(selection, &suite);
    std::error_code error;
    std::filesystem::remove_all(suite.root, error);
    return PublishResults(options, pluginPath, results, suite.gateFailed);
}

}  // namespace

int ValidateCommand(const ValidateOptions& options) {
    vekWatch::SetEnabled(!options.noWatch);
    const int status = Validate(options);
    // Results that did not reach their reader are no verdict.
    const int reportError = ReportWriteError();
    if (reportError == 0) return status;
    std::fputs(
        ("validate: cannot write the report: " + std::string(std::strerror(reportError)) + "\n")
            .c_str(),
        stderr);
    return kExitNotRun;
}

}  // namespace vekHost
