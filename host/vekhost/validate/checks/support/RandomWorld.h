// RandomWorld.h - random worlds for the conformance checks, built and run
// through the driver's PluginWorld, and what they leave behind.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMWORLD_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMWORLD_H

#include <cstddef>
#include <string>
#include <vector>

#include "driver/ClassObject.h"
#include "mapfile/MapParser.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/support/CheckSession.h"

namespace vekHost {

// count entities of className with random origins (a few without one),
// axes in any letter case (some odd, some missing) and brush or file models,
// read from map text as a map file is.
MapParseResult RandomEntities(SeededRandom* random, std::size_t count,
                              const std::string& className);

// Builds a world of the entities of className, gives it to the class,
// sends frames draw events and the release event. False with the reason in
// *message.
bool DriveWorld(vekDriver::ClassObject custom, MapParseResult& map, const std::string& className,
                int frames, std::string* message);

// A world of count random entities given to the session's class, drawn
// eight times and released, then the class's deletion, each step checked for what it
// leaves behind. False with the reason in *message.
bool WorldLeavesNothing(CheckSession* session, SeededRandom* random, std::size_t count,
                        std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMWORLD_H
