// ExitStatus.h - vekhost's exit statuses, the one place they are named.
//
// Scripts and CI read them, so their values never change: 0 means nothing
// was wrong, 1 that the plug-in did something wrong, 2 that vekhost could
// not do what was asked of it, 3 that the plug-in took the run down with
// it.
#ifndef VEKHOST_VEKHOST_CLI_EXITSTATUS_H
#define VEKHOST_VEKHOST_CLI_EXITSTATUS_H

namespace vekHost {

enum ExitStatus : int {
    // run: no leak, bad free, live shader or failed save; validate: every
    // check passed.
    kExitClean = 0,
    // run: a leak, a bad free, a live shader, a failed save or backup;
    // validate: a check failed, crashed or timed out.
    kExitProblem = 1,
    // Bad usage or input, a gate check failed, out of memory, the report
    // could not be written: nothing, or not everything, was run or told.
    kExitNotRun = 2,
    // run: the plug-in crashed or ended the process inside one of its
    // calls; the report shows what came before, and one line on stderr
    // after it names the call.
    kExitPluginEnded = 3,
};

// The statuses as the usage text lists them.
constexpr const char* kExitStatusText =
    "exit status: 0 clean; 1 a leak, a bad free, a live shader, a failed save or\n"
    "backup, or a failed check; 2 bad usage or input, nothing run, out of memory,\n"
    "or the report not written; 3 the plug-in crashed or ended the process (run)\n";

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_EXITSTATUS_H
