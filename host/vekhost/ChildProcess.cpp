// A check in a child: forked on POSIX, started anew with the hidden
// --run-check argument on Windows, through the platform seam.
#include "ChildProcess.h"

#include <vector>

#include "NumberFormat.h"
#include "platform/HostPlatform.h"

namespace vekHost {

// Runs one check in a child and turns the way the child ended into a pass or a reason. Exit status
// 0 is a pass, 1 is a failed check explained by the child's output, and another status is named in
// the message with the output after it.
bool RunCheckInChild(const CheckDefinition& check, const CheckContext& context, int timeoutMs,
                     std::string* message) {
    const vekHostPlatform::ChildBody body = [&check, &context](std::string* childMessage) {
        return RunCheckHere(check, context, childMessage) ? 0 : 1;
    };
    // A child started anew learns its check from these arguments, so they must be spelled as
    // ReadValidateOption reads them and carry the same seed.
    const std::vector<std::string> selfArguments = {
        "validate",         context.pluginPath,          "--run-check", check.name,
        "--seed",           UnsignedText(context.seed), "--scratch",   context.scratchFolder};
    const vekHostPlatform::ChildOutcome outcome =
        vekHostPlatform::RunChild(body, selfArguments, timeoutMs);

    std::string output = outcome.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    using End = vekHostPlatform::ChildOutcome::End;
    switch (outcome.end) {
    case End::kExited:
        if (outcome.exitCode == 0) return true;
        if (outcome.exitCode == 1) {
            *message = output.empty() ? "failed without a message" : output;
        } else {
            *message = "the child exited with status " + IntText(outcome.exitCode);
            if (!output.empty()) *message += ": " + output;
        }
        return false;
    case End::kKilled:
    case End::kTimedOut:
        *message = outcome.how;
        return false;
    case End::kNotStarted:
        *message = "could not start a child process: " + outcome.how;
        return false;
    }
    // Reached only if end holds a value outside the four cases.
    return false;
}

}  // namespace vekHost
