// PlanRole.h - what a map block is to a designer looking at the plan, and
// the one turn from the engine's frame into the map's.
#ifndef VEKHOST_VEKHOST_RUN_RECORD_PLANROLE_H
#define VEKHOST_VEKHOST_RUN_RECORD_PLANROLE_H

#include <cstdint>
#include <string_view>

#include "vekEngine.h"

namespace vekHost {

enum class PlanRole : uint8_t {
    kWorld,  // worldspawn's, and world brushes the editor only grouped (func_group, func_detail*)
    kModel,  // an entity's own solid model: doors, platforms, the class's brush models
    kVolume,  // a region that is not solid (triggers and the like): drawn as an outline, in a layer of its own
};

// The role of the brushes of an entity of this classname (ASCII letter case
// ignored).
PlanRole RoleOfClass(std::string_view classname);

// Whether the brushes of this class stop an omni light's reach: the world's,
// but not those the compilers make illusionary (func_detail_illusionary),
// which are drawn and never block.
bool StopsLight(std::string_view classname);

// A direction or a point in the map's own frame: x east, y north, z up.
struct MapVector {
    double x, y, z;
};

// The engine's y is up, which is the map's z: the engine's (x, y, z) is the
// map's (x, z, y). Positions the plug-in read from "origin" are already in
// the map's frame; what the plug-in computed itself (a projector's axis) is
// in the engine's.
inline MapVector MapFrameOf(const D3DXVECTOR3& engine) {
    return MapVector{engine.x, engine.z, engine.y};
}

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RECORD_PLANROLE_H
