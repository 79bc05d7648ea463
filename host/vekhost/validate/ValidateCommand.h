// ValidateCommand.h - `vekhost validate`: the conformance checks run against a
// plug-in, each in a child process with a time limit (or all in this
// process with --in-process), one line per check and a closing
// "N passed, N failed" with the crashed, timed-out and skipped ones.
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H

#include "vekhost/cli/CommandLine.h"

namespace vekHost {

// One of kExitStatusTable's statuses (vekhost/cli/ExitStatus.h);
// kExitNotRun also for a pattern that names no check, an unknown
// --run-check name, or no scratch or --keep folder.
int ValidateCommand(const ValidateOptions& options);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATECOMMAND_H
