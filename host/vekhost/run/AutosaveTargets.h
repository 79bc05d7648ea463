// AutosaveTargets.h - the files a run's Save and Backup will touch, checked
// before anything runs.
#ifndef VEKHOST_VEKHOST_RUN_AUTOSAVETARGETS_H
#define VEKHOST_VEKHOST_RUN_AUTOSAVETARGETS_H

#include <string>

#include "vekhost/cli/CommandLine.h"

namespace vekHost {

// The module's file and the --save=FILE target may be missing (Save makes
// them) but, where they exist, must be regular files. False with "path: is
// a folder" or "path: is not a regular file" in *error otherwise.
bool CheckAutosaveTargets(const RunOptions& options, std::string* error);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_AUTOSAVETARGETS_H
