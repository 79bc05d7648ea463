// ChildProcess.h - one conformance check run in a child process with a time
// limit and a memory limit, in a scratch folder of its own, so that a
// plug-in that crashes, hangs, exits, floods its streams or leaves
// processes behind fails its check and not the validator.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H
#define VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H

#include <string>

#include "vekhost/validate/ValidateResult.h"
#include "vekhost/validate/checks/CheckTable.h"

namespace vekHost {

struct ChildLimits {
    int timeoutMs = 10000;
    int memoryLimitMiB = 2048;  // 0: none
};

// What a check in a child came to.
struct ChildVerdict {
    // kPass or kFail from the check's own report; kCrash when the process
    // ended before the check had reported (killed by a signal or an
    // unhandled exception, or ended by the plug-in); kTimeout when it was
    // killed at the time limit. kFail too when no child could be started.
    CheckStatus status = CheckStatus::kFail;
    // The check's own message, or what happened to it: "killed by signal
    // 11 (SIGSEGV)", "timed out after 10000 ms", "the plug-in ended the
    // check's process with exit status 0 before the check finished", ...
    std::string message;
    // What the child wrote besides its report, kept up to 64 KiB a stream,
    // as lines for --verbose; empty when it wrote nothing else.
    std::string streams;
};

// The check in a child whose working folder is context.scratchFolder.
ChildVerdict RunCheckInChild(const CheckDefinition& check, const CheckContext& context,
                             const ChildLimits& limits);

// What a child sends back once its check has returned: a frame holding the
// token its parent gave it, the verdict and the message's length, then the
// message. The plug-in does not know the token, so nothing it writes can
// pass for a report.
std::string ChildReport(const std::string& token, bool passed, const std::string& message);
// The same frame for a check whose plug-in crashed or ended the process in
// one of its calls, and whose child came back to say how (Windows); the
// child then exits with status 3 and the check is CRASH.
std::string ChildCrashReport(const std::string& token, const std::string& message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H
