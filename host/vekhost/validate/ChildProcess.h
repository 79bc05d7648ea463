// ChildProcess.h - one conformance check run in a child process with a time
// limit, so that a plug-in that crashes or hangs fails its check and not
// the validator.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H
#define VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H

#include <string>

#include "vekhost/validate/checks/CheckTable.h"

namespace vekHost {

// True when the check passed in the child; otherwise false with the reason:
// the check's own message, "killed by signal 11 (SIGSEGV)", "timed out
// after 10000 ms", ...
bool RunCheckInChild(const CheckDefinition& check, const CheckContext& context, int timeoutMs,
                     std::string* message);

// What a child sends back: a line "PASS" or "FAIL", then the message. A
// child that ends without it (a plug-in calling exit, a sanitizer's own
// exit) is told apart from one whose check failed.
std::string ChildReport(bool passed, const std::string& message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHILDPROCESS_H
