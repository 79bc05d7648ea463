// CheckWorld.h - random worlds for the conformance checks, and what the
// leak tracker says about them.
#ifndef VEKHOST_VEKHOST_CHECKWORLD_H
#define VEKHOST_VEKHOST_CHECKWORLD_H

#include <cstddef>
#include <string>
#include <vector>

#include "SeededRandom.h"
#include "mapfile/MapParser.h"
#include "ny/nyMemLeak.h"
#include "vekQObjClass.h"

namespace vekHost {

// count entities of className with random origins (a few without one),
// axes in any letter case (some odd, some missing) and brush or file models.
std::vector<MapEntity> RandomEntities(SeededRandom* random, std::size_t count,
                                      const std::string& className);

// Builds a world of the entities of className, gives it to the class,
// sends frames draw events and the release event. False with the reason in
// *message.
bool DriveWorld(vekCustomClass* custom, const std::vector<MapEntity>& entities,
                const std::string& className, int frames, std::string* message);

// The tracked blocks live now that were not live in before, described by
// their tags ("Omni2Entity.cpp:60 x3"); empty when there are none. Call
// while the library that allocated them is loaded: the tags point into it.
std::string NewLiveBlocks(const std::vector<nyMemLeak::Block>& before);

// Empty when the tracker is clean and no shader is live or was destroyed
// badly; otherwise what is wrong. Same caveat as NewLiveBlocks.
std::string EngineLeftovers();

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CHECKWORLD_H
