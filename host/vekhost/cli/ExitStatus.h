// ExitStatus.h - vekhost's exit statuses, the one place they are named.
//
// Scripts and CI read them, so their values never change: 0 means nothing
// was wrong, 1 that the plug-in did something wrong, 2 that vekhost could
// not do what was asked of it, 3 that the plug-in took the run down with
// it. kExitStatusTable below says so in full.
#ifndef VEKHOST_VEKHOST_CLI_EXITSTATUS_H
#define VEKHOST_VEKHOST_CLI_EXITSTATUS_H

namespace vekHost {

enum ExitStatus : int {
    kExitClean = 0,
    kExitProblem = 1,
    kExitNotRun = 2,
    kExitPluginEnded = 3,
};

// What each status means, in value order: the usage text is written from
// these rows, and docs/vekhost.md#exit-statuses is the one table for
// readers. A '\n' breaks a meaning's line in the usage text.
struct ExitStatusRow {
    ExitStatus status;
    const char* meaning;
};

constexpr ExitStatusRow kExitStatusTable[] = {
    {kExitClean, "clean: nothing wrong in the run; every check passed"},
    {kExitProblem, "a problem: a leak, a bad free, a live shader, a failed\n"
                   "save or backup; a check failed, crashed or timed out"},
    {kExitNotRun, "not run: bad usage or input, a gate check failed, out of\n"
                  "memory, or the report not written"},
    {kExitPluginEnded, "run: the plug-in crashed or ended the process inside one\n"
                       "of its calls; the report shows what came before, one line\n"
                       "on stderr after it names the call"},
};

constexpr bool ExitStatusRowsInValueOrder() {
    int expected = 0;
    for (const ExitStatusRow& row : kExitStatusTable) {
        if (row.status != expected++) return false;
    }
    return true;
}
static_assert(ExitStatusRowsInValueOrder(), "one row per status, in value order");

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_EXITSTATUS_H
