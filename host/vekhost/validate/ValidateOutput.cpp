// The suite's results as validate prints them.
#include "vekhost/validate/ValidateOutput.h"

#include <cerrno>
#include <cstdio>

#include "common/NumberFormat.h"
#include "writers/JsonStream.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

// The first error writing the report (an errno value), or 0.
int reportError = 0;

// Builds the same text as CaseName in ValidateJunit.cpp; keep the two alike so that a printed line
// can be matched to its XML case.
std::string Label(const CheckResult& result, int32_t rounds) {
    if (!result.randomized) return result.name;
    if (rounds == 1) return result.name + " (seed " + UnsignedText(result.seed) + ")";
    return result.name + " (round " + IntText(result.round) + ", seed " +
           UnsignedText(result.seed) + ")";
}

// One line per check, whatever the message holds.
std::string OneLine(std::string text) {
    // Replaced one for one, so the length is unchanged and a "\r\n" pair becomes two spaces.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

void Print(const std::string& text) {
    // Cleared first so that a stale value from an earlier call is not taken for this write's
    // error. Where a failure leaves it at 0, EIO is recorded, so a failed write never reads as
    // success.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush comes first in the condition so that it runs even after a short write; buffered
    // output can fail only at this point. Later errors do not replace the first one.
    if ((std::fflush(stdout) != 0 || !written) && reportError == 0)
        reportError = errno != 0 ? errno : EIO;
}

// Nothing resets the value, so asking once after the last Print covers all of them.
int ReportWriteError() { return reportError; }

std::string ResultLine(const CheckResult& result, int32_t rounds, bool verbose) {
    // A pass may have nothing to add, and then the colon goes too. With verbose, a description "A"
    // and a message "b" give ": A; b"; without it, ": b".
    if (result.status == CheckStatus::kPass) {
        std::string remark = verbose ? result.verifies : std::string();
        if (!result.message.empty()) remark += (remark.empty() ? "" : "; ") + result.message;
        // OneLine runs before Printable, so line breaks become spaces instead of reaching the
        // escaping of control bytes.
        return "PASS " + Label(result, rounds) +
               (remark.empty() ? "" : ": " + Printable(OneLine(remark))) + "\n";
    }
    // Here the colon is written even for an empty message, and verbose changes nothing.
    return std::string(StatusWord(result.status)) + " " + Label(result, rounds) + ": " +
           Printable(OneLine(result.message)) + "\n";
}

// Each result raises exactly one counter, so the five add up to the number of results.
Tally Count(const std::vector<CheckResult>& results) {
    Tally tally;
    for (const CheckResult& result : results) {
        switch (result.status) {
        case CheckStatus::kPass: ++tally.passed; break;
        case CheckStatus::kFail: ++tally.failed; break;
        case CheckStatus::kCrash: ++tally.crashed; break;
        case CheckStatus::kTimeout: ++tally.timedOut; break;
        case CheckStatus::kSkip: ++tally.skipped; break;
        }
    }
    return tally;
}

std::string SummaryLine(const Tally& tally) {
    std::string line =
        UnsignedText(tally.passed) + " passed, " + UnsignedText(tally.failed) + " failed";
    // Zero counts are dropped: 20 passed, 1 failed and 1 timed out give "20 passed, 1 failed, 1
    // timed out".
    const auto add = [&line](std::size_t count, const char* words) {
        if (count != 0) line += ", " + UnsignedText(count) + " " + words;
    };
    add(tally.crashed, "crashed");
    add(tally.timedOut, "timed out");
    add(tally.skipped, "skipped");
    return line + "\n";
}

// The tally is written as given, not recounted, so it must come from Count over these same
// results.
std::string JsonResults(const ValidateOptions& options, const std::string& pluginPath,
                        const std::vector<CheckResult>& results, const Tally& tally) {
    std::string text;
    JsonStream json(&text);
    json.BeginObject();
    json.TextField("plugin", pluginPath);
    json.UnsignedField("seed", options.seed);
    json.SignedField("rounds", options.rounds);
    json.SignedField("timeoutMs", options.timeoutMs);
    json.SignedField("memoryLimitMiB", options.memoryLimitMiB);
    json.TextField("isolation", options.inProcess ? "in-process" : "child-process");
    json.PlainKey("checks");
    json.BeginArray();
    for (const CheckResult& result : results) {
        json.BeginObject();
        json.TextField("name", result.name);
        // False for a skip as well as for a failure, crash or timeout; the status field tells them
        // apart.
        json.BoolField("passed", result.status == CheckStatus::kPass);
        json.TextField("status", StatusName(result.status));
        // This seed belongs to the one check run, unlike the top-level seed from the options.
        // Readers must expect both fields to be absent for checks that are not randomized.
        if (result.randomized) {
            json.SignedField("round", result.round);
            json.UnsignedField("seed", result.seed);
        }
        json.TextField("message", result.message);
        if (!result.keptFolder.empty()) json.TextField("kept", result.keptFolder);
        json.EndObject();
    }
    json.EndArray();
    json.UnsignedField("passed", tally.passed);
    json.UnsignedField("failed", tally.failed);
    json.UnsignedField("crashed", tally.crashed);
    json.UnsignedField("timedOut", tally.timedOut);
    json.UnsignedField("skipped", tally.skipped);
    json.EndObject();
    json.Finish();
    return text;
}

}  // namespace vekHost
