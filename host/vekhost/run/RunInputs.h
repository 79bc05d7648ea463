// RunInputs.h - the run's first stage: every input file read, and the
// output paths anchored, before the plug-in is loaded, so that bad input
// runs nothing.
#ifndef VEKHOST_VEKHOST_RUN_RUNINPUTS_H
#define VEKHOST_VEKHOST_RUN_RUNINPUTS_H

#include <string>
#include <vector>

#include "driver/ParameterWriter.h"
#include "mapfile/MapParser.h"
#include "params/ParamFile.h"
#include "vekhost/cli/CommandLine.h"

namespace vekHost {

struct RunInputs {
    MapParseResult map;
    ParamFileResult paramFile;              // its bytes, which the file's parameter texts view
    std::vector<ParameterText> parameters;  // the file's lines, then the --set options
};

// False, with the reasons printed, when an input cannot be read or a
// --set option is bad; the map's and the parameter file's warnings are
// printed too. A refused map leaves its error in inputs->map.
bool ReadInputs(const RunOptions& options, const std::string& pluginPath, RunInputs* inputs);

// The output paths (and *autosavePath) as the host's own folder names them
// now, so that a plug-in moving to another folder does not move them.
// False, with the reason in *error, for a path whose folder cannot be told
// or that no longer fits the class object's field (of VEK_FILE_SIZE bytes).
bool AnchorOutputs(RunOptions* options, std::string* autosavePath, std::string* error);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNINPUTS_H
