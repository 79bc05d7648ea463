// Running the suite: which checks, how often, where, and the output.
#include "Validate.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "ChildProcess.h"
#include "NumberFormat.h"
#include "SeededRandom.h"
#include "ValidateChecks.h"
#include "PluginLocation.h"
#include "ProgressLine.h"

namespace vekHost {

namespace {

struct CheckResult {
    std::string name;
    bool randomized = false;
    int32_t round = 1;
    uint64_t seed = 0;
    bool passed = false;
    std::string message;
};

// Flushed each time, so the results so far are out even if the next check, run in this process,
// brings it down.
void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A new empty folder under the system's temporary folder, or empty.
std::string MakeScratchRoot() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    std::random_device entropy;
    // create_directory returns false when the name already exists, so a taken name leads to
    // another draw; a folder that someone else made is never adopted.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("vekhost-validate-" + UnsignedText(entropy()) + UnsignedText(entropy()));
        if (std::filesystem::create_directory(candidate, error)) return candidate.string();
    }
    return std::string();
}

// A fresh, empty subfolder for one check run.
std::string CheckFolder(const std::string& root, const std::string& name, int32_t round) {
    // Name and round together keep the folders of one suite apart: round 3 of a check named load
    // gets load-3.
    const std::filesystem::path folder =
        std::filesystem::path(root) / (name + "-" + IntText(round));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

// rounds is the number asked for, not the round of this result. With seed 7 a seeded check reads
// "name (seed 7)" for a single round and "name (round 1, seed 7)" for several; a check without
// randomness has no seed worth printing.
std::string Label(const CheckResult& result, int32_t rounds) {
    if (!result.randomized) return result.name;
    if (rounds == 1) return result.name + " (seed " + UnsignedText(result.seed) + ")";
    return result.name + " (round " + IntText(result.round) + ", seed " +
           UnsignedText(result.seed) + ")";
}

// One line per check, whatever the message holds.
std::string OneLine(std::string text) {
    // Replaced one for one, so a CR LF pair becomes two blanks.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string ResultLine(const CheckResult& result, int32_t rounds) {
    if (result.passed)
        return "PASS " + Label(result, rounds) +
               (result.message.empty() ? "" : ": " + OneLine(result.message)) + "\n";
    return "FAIL " + Label(result, rounds) + ": " + OneLine(result.message) + "\n";
}

std::string JsonResults(const ValidateOptions& options, const std::string& pluginPath,
                        const std::vector<CheckResult>& results, std::size_t passed) {
    using Json = nlohmann::ordered_json;
    Json checks = Json::array();
    for (const CheckResult& result : results) {
        Json check{{"name", result.name}, {"passed", result.passed}};
        if (result.randomized) {
            check["round"] = result.round;
            check["seed"] = result.seed;
        }
        check["message"] = result.message;
        checks.push_back(check);
    }
    const Json report{{"plugin", pluginPath},
                      {"seed", options.seed},
                      {"rounds", options.rounds},
                      {"timeoutMs", options.timeoutMs},
                      {"isolation", options.inProcess ? "in-process" : "child-process"},
                      {"checks", checks},
                      {"passed", passed},
                      {"failed", results.size() - passed}};
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The hidden child mode: one check here, its report on standard output.
int RunOneCheck(const ValidateOptions& options, const std::string& pluginPath) {
    const CheckDefinition* check = FindCheck(options.runCheck);
    if (check == nullptr) {
        std::fputs(("validate: unknown check " + options.runCheck + "\n").c_str(), stderr);
        return 2;
    }
    CheckContext context{pluginPath, options.seed, options.scratchFolder, options.abi};
    std::string ownRoot;
    // A folder given by the caller is used as it is and left in place; only a root made here is
    // remembered in ownRoot and removed at the end.
    if (context.scratchFolder.empty()) {
        ownRoot = MakeScratchRoot();
        context.scratchFolder = ownRoot;
    }
    std::string message;
    const bool passed = RunCheckHere(*check, context, &message);
    // Printed and flushed before the cleanup, so the report is out however the removal goes. The
    // exit status repeats the verdict, with 2 kept for an unknown check.
    Print(ChildReport(passed, message) + "\n");
    std::error_code error;
    if (!ownRoot.empty()) std::filesystem::remove_all(ownRoot, error);
    return passed ? 0 : 1;
}

}  // namespace

int ValidateCommand(const ValidateOptions& options) {
    const std::string pluginPath = LocatePlugin(options.pluginPath);
    if (!options.runCheck.empty()) return RunOneCheck(options, pluginPath);

    const std::string root = MakeScratchRoot();
    if (root.empty()) {
        std::fputs("validate: cannot make a scratch folder\n", stderr);
        return 2;
    }
    if (!options.json) {
        Print("validate " + pluginPath + ": seed " + UnsignedText(options.seed) + ", " +
              IntText(options.rounds) + (options.rounds == 1 ? " round, " : " rounds, ") +
              (options.inProcess ? "in this process"
                                 : "each check in a child process with a " +
                                       IntText(options.timeoutMs) + " ms limit") +
              "\n");
    }
    std::vector<CheckResult> results;
    std::size_t passed = 0;
    uint64_t runs = 0;
    for (const CheckDefinition& check : ConformanceChecks())
        runs += check.randomized ? static_cast<uint64_t>(options.rounds) : 1;
    ProgressLine progress("validating, checks run", runs);
    for (const CheckDefinition& check : ConformanceChecks()) {
        const int32_t rounds = check.randomized ? options.rounds : 1;
        for (int32_t round = 1; round <= rounds; ++round) {
            CheckResult result;
            result.name = check.name;
            result.randomized = check.randomized;
            result.round = round;
            result.seed = RoundSeed(options.seed, round);
            const CheckContext context{pluginPath, result.seed, CheckFolder(root, check.name, round),
                                       options.abi};
            result.passed = options.inProcess
                                ? RunCheckHere(check, context, &result.message)
                                : RunCheckInChild(check, context, options.timeoutMs, &result.message);
            if (result.passed) ++passed;
            progress.Clear();
            if (!options.json) Print(ResultLine(result, options.rounds));
            results.push_back(result);
            progress.Advance(results.size());
        }
    }
    progress.Clear();
    std::error_code error;
    std::filesystem::remove_all(root, error);

    const std::size_t failed = results.size() - passed;
    if (options.json) {
        Print(JsonResults(options, pluginPath, results, passed));
    } else {
        Print(UnsignedText(passed) + " passed, " + UnsignedText(failed) + " failed\n");
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace vekHost
