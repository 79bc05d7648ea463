// CheckFolders.h - the folders no check's plug-in may write in unseen: the
// check's scratch folder, whole, and the module file's folder, listed
// before the check and compared after it (watch/FolderWatch.h).
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKFOLDERS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKFOLDERS_H

#include <string>
#include <vector>

#include "vekhost/validate/checks/CheckTable.h"
#include "watch/FolderWatch.h"

namespace vekHost {

// The folders as the check starts; nothing under --no-watch.
vekWatch::FolderSnapshot CheckFolders(const CheckContext& context);

// The entries made, changed or removed there since that no watched call of
// the plug-in's named, as findings. The scratch folder's files named
// "vekcheck-..." are the host's and the paths it gives the plug-in, and
// are judged by the checks that give them, against the plug-in's calls.
std::vector<std::string> UnseenCheckWrites(const vekWatch::FolderSnapshot& before,
                                           const CheckContext& context,
                                           const std::vector<std::string>& allowed = {});

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKFOLDERS_H
