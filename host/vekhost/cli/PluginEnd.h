// PluginEnd.h - the words for a plug-in that crashed or ended the process
// inside one of its calls, which run and validate both say.
#ifndef VEKHOST_VEKHOST_CLI_PLUGINEND_H
#define VEKHOST_VEKHOST_CLI_PLUGINEND_H

#include <string>

#include "platform/HostPlatform.h"

namespace vekHost {

// "the plug-in crashed in the event routine of entity 3, draw 2: SIGSEGV
// at libcusSpot.so+0x1a2b"; call is empty when no plug-in call ran, and
// the host's current activity is named instead. "the run was ended by
// SIGTERM in Create" for a signal sent meanwhile.
std::string PluginEndText(const vekHostPlatform::GuestEnd& end, const std::string& call);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_PLUGINEND_H
