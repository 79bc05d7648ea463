// ChildProcess.h - one conformance check run in a child process with a time
// limit, so that a plug-in that crashes or hangs fails its check and not
// the validator.
#ifndef VEKHOST_VEKHOST_CHILDPROCESS_H
#define VEKHOST_VEKHOST_CHILDPROCESS_H

#include <string>

#include "ValidateChecks.h"

namespace vekHost {

// True when the check passed in the child; otherwise false with the reason:
// the check's own message, "killed by signal 11 (SIGSEGV)", "timed out
// after 10000 ms", ...
bool RunCheckInChild(const CheckDefinition& check, const CheckContext& context, int timeoutMs,
                     std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CHILDPROCESS_H
