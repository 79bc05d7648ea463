// KeptScratch.h - validate --keep DIR: the scratch folders of checks that
// did not pass, kept for their author to look at.
//
// DIR is validate's own: made by it, or an empty folder, and marked with a
// file, kKeepMark, so that a later run knows it again. A folder that holds
// anything else (the working folder, the root) is the user's and is refused
// before any check runs: a kept check's folder would land among the user's
// files, and replace one of the same name. Inside DIR a check's folder
// replaces only a folder an earlier run kept there, which carries the same
// mark; anything else under that name stays, and the check's files are not
// kept.
#ifndef VEKHOST_VEKHOST_VALIDATE_KEPTSCRATCH_H
#define VEKHOST_VEKHOST_VALIDATE_KEPTSCRATCH_H

#include <string>

namespace vekHost {

constexpr char kKeepMark[] = ".vekhost-kept";

// Makes folder, or takes it when it is empty or marked, and marks it. False
// with "--keep /: ..." in *error when it is neither.
bool TakeKeepFolder(const std::string& folder, std::string* error);

// Moves scratch (copied where the two lie on different file systems) to
// keepRoot/name, in place of a folder an earlier run kept there, and marks
// it. Answers where it went, or empty with the reason in *error.
std::string KeepScratch(const std::string& scratch, const std::string& keepRoot,
                        const std::string& name, std::string* error);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_KEPTSCRATCH_H
