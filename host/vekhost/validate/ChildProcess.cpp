// A check in a child: forked on POSIX, started anew with the hidden
// --run-check argument on Windows, through the platform seam. The verdict
// counts only as the child's own framed report, with the token given to
// that child, followed by the exit status it names.
#include "vekhost/validate/ChildProcess.h"

#include <exception>
#include <random>
#include <vector>

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"
#include "watch/ImportWatch.h"
#include "writers/ByteEscape.h"

namespace vekHost {

namespace {

constexpr char kFrameStart[] = "vekcheck-report ";
// The exit status has to repeat the report's verdict: Judge compares the two, so a change to these
// numbers must also reach what the child mode in ValidateCommand.cpp returns.
constexpr int kPassStatus = 0;
constexpr int kFailStatus = 1;
// A check whose plug-in crashed or ended the process in a call, and whose
// child came back to say so (Windows).
constexpr int kCrashStatus = 3;
// The limit on what is kept of a child's output; what goes past it is only counted, as dropped.
constexpr std::size_t kKeptBytes = 64 * 1024;

// 128 bits from the system's entropy, in hex: a token no plug-in can guess.
std::string NewToken() {
    std::random_device entropy;
    std::string token;
    for (int part = 0; part < 4; ++part) AppendHex32Text(&token, static_cast<uint32_t>(entropy()));
    return token;
}

// Takes a copy and strips only the end, so "bad\r\n" becomes "bad" while breaks inside the message
// stay.
std::string WithoutTrailingBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The first bytes of a foreign text, quoted with what cannot be shown
// escaped: 'PASS\x0a'.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return QuotedBytes(text, kShown);
}

std::string Bytes(unsigned long long count) {
    return UnsignedText(count) + (count == 1 ? " byte" : " bytes");
}

// The report found in what the channel held, and what else it held.
struct Report {
    // While this is false, passed and crashed mean nothing and foreign holds the whole channel.
    bool found = false;
    bool passed = false;
    bool crashed = false;
    std::string message;
    std::string foreign;  // the channel's other bytes
};

// Looks for the frame that ChildReport and ChildCrashReport write. A frame broken at any point is
// not half used: found stays false and every byte counts as foreign.
Report ReadReport(const std::string& channel, const std::string& token) {
    Report report;
    const std::string start = kFrameStart + token + " ";
    // The frame may start anywhere, since the plug-in may have written to the channel before it.
    const std::size_t at = channel.find(start);
    if (at == std::string::npos) {
        report.foreign = channel;
        return report;
    }
    std::size_t cursor = at + start.size();
    const std::size_t verdictEnd = channel.find(' ', cursor);
    const std::string verdict =
        channel.substr(cursor, verdictEnd == std::string::npos ? 0 : verdictEnd - cursor);
    const std::size_t lineEnd = channel.find('\n', cursor);
    // A missing space leaves verdict empty, so it is refused here and verdictEnd + 1 below cannot
    // wrap around. A space found only after the line's end belongs to the message, not to the
    // header.
    if ((verdict != "PASS" && verdict != "FAIL" && verdict != "CRASH") ||
        lineEnd == std::string::npos || verdictEnd > lineEnd) {
        report.foreign = channel;
        return report;
    }
    cursor = verdictEnd + 1;
    unsigned long long length = 0;
    // An empty length field is refused: at least one digit must stand before the line break.
    bool digits = cursor < lineEnd;
    for (std::size_t i = cursor; i < lineEnd; ++i) {
        // Testing length before it grows keeps it from overflowing: in a channel of 60 bytes
        // "9999" reaches 99 after two digits, and the third is refused.
        if (channel[i] < '0' || channel[i] > '9' || length > channel.size()) digits = false;
        if (digits) length = length * 10 + static_cast<unsigned>(channel[i] - '0');
    }
    // The message must be there in full; a frame cut off inside it is no report.
    if (!digits || lineEnd + 1 + length > channel.size()) {
        report.foreign = channel;
        return report;
    }
    report.found = true;
    report.passed = verdict == "PASS";
    report.crashed = verdict == "CRASH";
    report.message = channel.substr(lineEnd + 1, static_cast<std::size_t>(length));
    // What stood before and after the frame, joined: "hi\n", a whole frame and then "bye" give
    // "hi\nbye".
    report.foreign = channel.substr(0, at) + channel.substr(lineEnd + 1 + length);
    return report;
}

// One stream for --verbose: a heading, then its kept text indented.
void AppendStream(std::string* streams, const char* name, const std::string& kept,
                  unsigned long long dropped) {
    // A stream with dropped bytes gets its heading even when nothing of it was kept.
    if (kept.empty() && dropped == 0) return;
    *streams += "    " + std::string(name) + ", " + Bytes(kept.size() + dropped) +
                (dropped == 0 ? "" : " (the first " + Bytes(kept.size()) + " kept)") + ":\n";
    // Each line is indented on its own. A final line break adds no empty line, so "a\nb\n" gives
    // two lines, and a last line without a break still gets one.
    std::size_t begin = 0;
    while (begin < kept.size()) {
        std::size_t end = kept.find('\n', begin);
        if (end == std::string::npos) end = kept.size();
        *streams += "      " + kept.substr(begin, end - begin) + "\n";
        begin = end + 1;
    }
}

// Weighs how the process ended against what ReadReport found. The switch settles the status and
// the main message; the steps after it add notes on foreign bytes and leftover processes, then the
// streams.
ChildVerdict Judge(const vekHostPlatform::ChildOutcome& outcome, const std::string& token) {
    using End = vekHostPlatform::ChildOutcome::End;
    // Starts as kFail, so a branch below that sets only a message is a failure.
    ChildVerdict verdict;
    const Report report = ReadReport(outcome.message.kept, token);
    // Dropped bytes count as foreign too, so a flood of the channel shows even where its bytes
    // were not kept.
    const unsigned long long foreignBytes = report.foreign.size() + outcome.message.dropped;
    switch (outcome.end) {
    case End::kExited:
        // An exit without a report is a crash whatever the status, 0 included: the check never
        // returned to the code that reports.
        if (!report.found) {
            verdict.status = CheckStatus::kCrash;
            const std::string meaning = vekHostPlatform::ExitStatusMeaning(outcome.exitCode);
            verdict.message = "the plug-in ended the check's process with exit status " +
                              IntText(outcome.exitCode) +
                              (meaning.empty() ? "" : " (" + meaning + ")") +
                              " before the check finished";
        } else if (outcome.exitCode != (report.crashed  ? kCrashStatus
                                        : report.passed ? kPassStatus
                                                        : kFailStatus)) {
            // A report of PASS followed by exit status 7 lands here, because 0 was expected:
            // something changed the end of the process after the check had returned.
            verdict.message =
                "the check's process exited with status " + IntText(outcome.exitCode) +
                " after the check reported " +
                (report.crashed  ? "CRASH"
                 : report.passed ? "PASS"
                                 : "FAIL") +
                (report.message.empty() ? "" : ": " + WithoutTrailingBreaks(report.message));
        } else if (foreignBytes > 0) {
            // Even a PASS with the right exit status stays kFail when other bytes share its
            // channel.
            verdict.message =
                "the check " + std::string(report.passed ? "passed" : "failed") +
                (report.message.empty() ? "" : " (" + WithoutTrailingBreaks(report.message) + ")") +
                ", but something else wrote to its report channel";
        } else if (report.crashed) {
            verdict.status = CheckStatus::kCrash;
            verdict.message = WithoutTrailingBreaks(report.message);
        } else {
            verdict.status = report.passed ? CheckStatus::kPass : CheckStatus::kFail;
            verdict.message = WithoutTrailingBreaks(report.message);
            // A failure always carries some text, even when the check gave none or only line
            // breaks.
            if (!report.passed && verdict.message.empty())
                verdict.message = "failed without a message";
        }
        break;
    case End::kKilled:
        // A report that arrived before the process was killed does not count; the way it ended
        // decides.
        verdict.status = CheckStatus::kCrash;
        verdict.message = outcome.how;
        break;
    case End::kTimedOut:
        verdict.status = CheckStatus::kTimeout;
        verdict.message = outcome.how;
        break;
    case End::kNotStarted:
        verdict.message = "could not start a child process: " + outcome.how;
        // No process ran, so there are no streams or leftovers to add.
        return verdict;
    }
    if (foreignBytes > 0)
        verdict.message += "; its report channel held " + Bytes(foreignBytes) +
                           " that are not the check's report: " + Quoted(report.foreign);
    if (outcome.leftProcessBehind) {
        // Only a pass is lowered; a crash or timeout keeps its more telling status and just gains
        // the note.
        if (verdict.status == CheckStatus::kPass) verdict.status = CheckStatus::kFail;
        verdict.message += std::string(verdict.message.empty() ? "" : "; ") +
                           "a process the plug-in started outlived the check; it was killed";
    }
    AppendStream(&verdict.streams, "standard output", outcome.standardOutput.kept,
                 outcome.standardOutput.dropped);
    AppendStream(&verdict.streams, "standard error", outcome.standardError.kept,
                 outcome.standardError.dropped);
    AppendStream(&verdict.streams, "report channel, besides the report", report.foreign,
                 outcome.message.dropped);
    return verdict;
}

}  // namespace

// Failing with "bad" under token T gives "vekcheck-report T FAIL 3\nbad". The length counts bytes,
// so the message may hold line breaks of its own. ReadReport parses this layout, so the two must
// change together.
std::string ChildReport(const std::string& token, bool passed, const std::string& message) {
    return kFrameStart + token + (passed ? " PASS " : " FAIL ") + UnsignedText(message.size()) +
           "\n" + message;
}

std::string ChildCrashReport(const std::string& token, const std::string& message) {
    return kFrameStart + token + " CRASH " + UnsignedText(message.size()) + "\n" + message;
}

// Describes the child twice, as a function body and as arguments for this same program, so that
// the platform can use either. Both ways must run the same check with the same seed, folder and
// settings.
ChildVerdict RunCheckInChild(const CheckDefinition& check, const CheckContext& context,
                             const ChildLimits& limits) {
    // A new token for each run, so a frame from another child is not taken for this one's.
    const std::string token = NewToken();
    // The checker's own path: the report is made only once the check has
    // returned to it.
    const vekHostPlatform::ChildBody body = [&check, &context, &token](std::string* report) {
        std::string text;
        bool passed = false;
        // An exception that leaves the check is reported as an ordinary failure: passed is still
        // false, and its text becomes the message.
        try {
            passed = RunCheckHere(check, context, &text);
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
        } catch (...) {
            text = "unknown exception";
        }
        *report = ChildReport(token, passed, text);
        return passed ? kPassStatus : kFailStatus;
    };
    vekHostPlatform::ChildRequest request;
    // The token itself is not among the arguments; --token-on-input tells the child to read it
    // from standard input instead.
    request.selfArguments = {
        "validate",        context.pluginPath,         "--run-check", check.name,
        "--seed",          UnsignedText(context.seed), "--scratch",   context.scratchFolder,
        "--token-on-input"};
    if (context.abi.has_value()) {
        request.selfArguments.push_back("--abi");
        request.selfArguments.push_back(vekDriver::AbiName(*context.abi));
    }
    // A process started anew does not share this one's watch setting, so it has to be passed on.
    if (!vekWatch::Enabled()) request.selfArguments.push_back("--no-watch");
    request.input = token + "\n";
    request.timeoutMs = limits.timeoutMs;
    request.memoryLimitMiB = limits.memoryLimitMiB;
    request.workingFolder = context.scratchFolder;
    request.keptBytes = kKeptBytes;
    return Judge(vekHostPlatform::RunChild(body, request), token);
}

}  // namespace vekHost
