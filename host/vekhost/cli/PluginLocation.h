// PluginLocation.h - the plug-in binary that a --plugin text (or validate's
// PLUGIN) names.
//
// A text with a path separator in it (./cusOmni2, plugins/Spot, an absolute
// path) means that file, from the working folder when relative. A bare name
// is never looked for in the working folder, where anything may lie: it is
// looked for in vekhost's own folder, first as given, then as the platform
// names a library (cusOmni2 as libcusOmni2.so or cusOmni2.dll), so the
// plug-ins built beside vekhost can be named by their bare names from
// anywhere.
#ifndef VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H
#define VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H

#include <string>
#include <vector>

namespace vekHost {

// The paths tried, in order, for given when vekhost lies in folder (which
// ends in its separator).
std::vector<std::string> PluginCandidates(const std::string& given, const std::string& folder);

// The first candidate that is a file; the first candidate when none is, so
// the loader's error names where the plug-in was looked for. Empty: the
// cusOmni2 beside vekhost.
std::string LocatePlugin(const std::string& given);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_PLUGINLOCATION_H
