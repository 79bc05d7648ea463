// RunFiles.h - the files a run reads and writes, checked before anything
// runs.
#ifndef VEKHOST_VEKHOST_RUN_RUNFILES_H
#define VEKHOST_VEKHOST_RUN_RUNFILES_H

#include <string>

#include "vekhost/cli/CommandLine.h"

namespace vekHost {

// The plug-in (pluginPath, as located) must be a regular file where it is
// there at all: a FIFO would hold its loading for ever. The outputs (the
// module's file and the --save=FILE target, which Save writes; --svg;
// --html) may be missing but must not be folders or files a writer could
// block on (OutputFile.h), and none may be an input (the map, the
// parameter file, the plug-in) by its identity, whatever its name. False
// with "--svg copy.map: is the map world.map; an output never replaces an
// input" or "path: is a folder" in *error otherwise.
bool CheckRunFiles(const RunOptions& options, const std::string& pluginPath, std::string* error);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNFILES_H
