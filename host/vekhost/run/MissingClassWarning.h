// MissingClassWarning.h - what run says when the map has no entity of the
// class it was asked to run, most often a mistyped --class: the classes
// the map does have, so the right name can be read off.
#ifndef VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H
#define VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H

#include <string>
#include <vector>

#include "mapfile/MapParser.h"

namespace vekHost {

// Each entity's first classname once, in byte order, control bytes and
// bytes that are not UTF-8 shown as \xNN. On one line, the first 20 named:
//
//   warning: no entity of class 'spotz'; the map has 3 classes: info_null,
//   omni2, worldspawn
//
// (a map of more ends "... and 8 more; --verbose names them all"), or, with
// everyClass, a line each with its entity count:
//
//   warning: no entity of class 'spotz'; the map has 3 classes:
//     info_null (1 entity)
//     omni2 (5 entities)
//     ...
std::string MissingClassWarning(const std::vector<MapEntity>& entities,
                                const std::string& className, bool everyClass = false);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H
