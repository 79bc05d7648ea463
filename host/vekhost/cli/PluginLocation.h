// PluginLocation.h - the plug-in binary that a --plugin text (or validate's
// PLUGIN) names.
//
// A path that exists from the working folder is used as it is. A relative
// one that does not is looked for in vekhost's own folder, first as given,
// then with its last part as the platform names a library (cusOmni2 as
// libcusOmni2.so or cusOmni2.dll), so the plug-ins built beside vekhost can
// be named by their bare names from anywhere.
#ifndef VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H
#define VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H

#include <string>
#include <vector>

namespace vekHost {

// The paths tried, in order, for given relative to the working folder when
// vekhost lies in folder (which ends in its separator).
std::vector<std::string> PluginCandidates(const std::string& given, const std::string& folder);

// The first candidate that is a file; given itself when none is, so the
// loader's error names what was asked for. Empty: the cusOmni2 beside
// vekhost.
std::string LocatePlugin(const std::string& given);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H
