// MissingClassWarning.h - what run says when the map has no entity of the
// class it was asked to run, most often a mistyped --class: the classes
// the map does have, so the right name can be read off.
#ifndef VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H
#define VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H

#include <string>
#include <vector>

#include "mapfile/MapParser.h"

namespace vekHost {

// "warning: no entity of class 'spotz'; the map has: info_null, omni2,
// worldspawn", without a line break: each entity's first classname once,
// in byte order.
std::string MissingClassWarning(const std::vector<MapEntity>& entities, const std::string& className);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_MISSINGCLASSWARNING_H
