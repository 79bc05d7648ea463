// RunProblems.h - why a run fails, decided in one place from the session's
// record and what only the run itself knows, in the order the reports
// list them: what ended the run first, then what threw and what the
// parameters overran (the rest may follow from them), then the engine's
// verdict, the files, the watch's findings, and last what the plug-in left
// running and the outputs that could not be written.
#ifndef VEKHOST_VEKHOST_RUN_RECORD_RUNPROBLEMS_H
#define VEKHOST_VEKHOST_RUN_RECORD_RUNPROBLEMS_H

#include <cstddef>
#include <string>
#include <vector>

#include "session/GuestSession.h"
#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

struct RunFacts {
    // The session's record; its rows are the RunRecord's (AdoptGuestRecord),
    // its verdict's problems, findings and faults are read here.
    vekDriver::GuestRecord guest;
    // "the plug-in crashed in ...": it crashed or ended the process inside
    // one of its calls. Empty when its calls all returned.
    std::string pluginEnded;
    // CreateCustomStatic's failures, when the class's table still holds
    // the SDK's own member, which fails every entity.
    std::string failedCreates;
    std::vector<std::string> overruns;  // the parameters' values that overran their fields
    int references = 0;                 // the class's reference count after the run
    // Files written in the plug-in's own folders that the watch did not see
    // it write.
    std::vector<std::string> unseenWrites;
    std::string threadsLeft;  // "1234 (worker), 1240": still running as the class was deleted
    std::size_t processesKilled = 0;     // the plug-in's processes that outlived its calls
    std::vector<std::string> unwritten;  // "cannot write the plan PATH"
};

// Empty for a clean run.
std::vector<std::string> DecideProblems(const RunFacts& facts, const RunRecord& record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RECORD_RUNPROBLEMS_H
