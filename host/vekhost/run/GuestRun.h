// GuestRun.h - the run's second stage: the world built from the map, the
// plug-in loaded, its class set up and given the world's entities, as the
// engine does it, inside the platform's guard of the guest's end; then the
// session's record of it all.
#ifndef VEKHOST_VEKHOST_RUN_GUESTRUN_H
#define VEKHOST_VEKHOST_RUN_GUESTRUN_H

#include "vekhost/cli/CommandLine.h"
#include "vekhost/run/RunInputs.h"
#include "vekhost/run/record/RunProblems.h"
#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// Fills record with what the engine was asked for and facts with what went
// wrong. False, with the reason printed, when the run cannot start (the
// world does not build, the plug-in does not load or gives no custom
// class, a parameter cannot be written). A plug-in that crashed or ended
// the process inside a call still gives true, and facts->pluginEnded says
// so. The world lives only as long as the run.
bool RunClass(const RunOptions& options, RunInputs* inputs, RunRecord* record, RunFacts* facts);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_GUESTRUN_H
