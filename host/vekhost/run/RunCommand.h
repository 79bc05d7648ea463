// RunCommand.h - `vekhost run`: a plug-in's class given the entities of a
// map, as the engine does it, then a report of what the engine was asked.
#ifndef VEKHOST_VEKHOST_RUN_RUNCOMMAND_H
#define VEKHOST_VEKHOST_RUN_RUNCOMMAND_H

#include "vekhost/cli/CommandLine.h"

namespace vekHost {

// One of kExitStatusTable's statuses (vekhost/cli/ExitStatus.h). Errors go
// to standard error, the report to standard output. Memory running out in
// the host's own records ends in main, which names CurrentActivity() and
// exits with kExitNotRun.
int RunCommand(const RunOptions& options);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNCOMMAND_H
