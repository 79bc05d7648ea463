// RunErrors.h - how the run says what went wrong, on standard error.
#ifndef VEKHOST_VEKHOST_RUN_RUNERRORS_H
#define VEKHOST_VEKHOST_RUN_RUNERRORS_H

#include <string>

namespace vekHost {

// Messages quote map texts, paths and the plug-in's names: their control
// bytes are shown as \xNN, never sent to the terminal. An empty message is
// a reader's out of memory, named by the host's current activity.
void PrintError(const std::string& message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNERRORS_H
