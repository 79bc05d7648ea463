// ValidateCommand.h - `vekhost validate`: the conformance checks run against a
// plug-in, each in a child process with a time limit (or all in this
// process with --in-process), one line per check and a closing
// "N passed, N failed".
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H

#include "vekhost/cli/CommandLine.h"

namespace vekHost {

// 0 when every check passed, 1 when one failed, 2 for an unknown
// --run-check name or no scratch folder.
int ValidateCommand(const ValidateOptions& options);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H
