// A check in a child: forked on POSIX, started anew with the hidden
// --run-check argument on Windows, through the platform seam.
#include "vekhost/validate/ChildProcess.h"

#include <vector>

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"
#include "watch/ImportWatch.h"

namespace vekHost {

namespace {

constexpr char kPassLine[] = "PASS\n";
constexpr char kFailLine[] = "FAIL\n";
constexpr int kPassStatus = 0;
constexpr int kFailStatus = 1;

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string WithoutTrailingBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// A Windows child writes its standard output in text mode.
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// The message of a child that exited, or false when it sent no report that
// matches its status.
bool ReadReport(const vekHostPlatform::ChildOutcome& outcome, bool* passed, std::string* message) {
    const std::string output = WithLineFeeds(outcome.output);
    const std::size_t header = sizeof kPassLine - 1;
    if (outcome.exitCode == kPassStatus && StartsWith(output, kPassLine)) {
        *passed = true;
    } else if (outcome.exitCode == kFailStatus && StartsWith(output, kFailLine)) {
        *passed = false;
    } else {
        return false;
    }
    *message = WithoutTrailingBreaks(output.substr(header));
    return true;
}

}  // namespace

std::string ChildReport(bool passed, const std::string& message) {
    return (passed ? kPassLine : kFailLine) + message;
}

bool RunCheckInChild(const CheckDefinition& check, const CheckContext& context, int timeoutMs,
                     std::string* message) {
    const vekHostPlatform::ChildBody body = [&check, &context](std::string* report) {
        std::string text;
        const bool passed = RunCheckHere(check, context, &text);
        *report = ChildReport(passed, text);
        return passed ? kPassStatus : kFailStatus;
    };
    std::vector<std::string> selfArguments = {
        "validate",         context.pluginPath,          "--run-check", check.name,
        "--seed",           UnsignedText(context.seed), "--scratch",   context.scratchFolder};
    if (context.abi.has_value()) {
        selfArguments.push_back("--abi");
        selfArguments.push_back(vekDriver::AbiName(*context.abi));
    }
    if (!vekWatch::Enabled()) selfArguments.push_back("--no-watch");
    const vekHostPlatform::ChildOutcome outcome =
        vekHostPlatform::RunChild(body, selfArguments, timeoutMs);

    using End = vekHostPlatform::ChildOutcome::End;
    switch (outcome.end) {
    case End::kExited: {
        bool passed = false;
        if (ReadReport(outcome, &passed, message)) {
            if (!passed && message->empty()) *message = "failed without a message";
            return passed;
        }
        *message = "the child exited with status " + IntText(outcome.exitCode) +
                   " before it reported a result";
        const std::string output = WithoutTrailingBreaks(outcome.output);
        if (!output.empty()) *message += ": " + output;
        return false;
    }
    case End::kKilled:
    case End::kTimedOut:
        *message = outcome.how;
        return false;
    case End::kNotStarted:
        *message = "could not start a child process: " + outcome.how;
        return false;
    }
    return false;
}

}  // namespace vekHost
