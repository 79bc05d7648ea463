// WorldBuild.h - a world built from map text by the host's own world code
// (the driver's PluginWorld), step by step and timed: parse, a key source and an entity
// record for every entity of the class, CreateCustomStatic for each, one
// draw event to each, the release event to each, then everything deleted.
#ifndef VEK_BENCH_WORLD_WORLDBUILD_H
#define VEK_BENCH_WORLD_WORLDBUILD_H

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/ClassObject.h"

namespace vekBench {

// Seconds spent in each step.
struct WorldBuildTimes {
    double parse = 0.0;
    double keys = 0.0;  // key sources and entity records, origins and brush models read
    double create = 0.0;
    double draw = 0.0;
    double release = 0.0;
    double remove = 0.0;  // the world and the parse result deleted
    double Total() const { return parse + keys + create + draw + release + remove; }
};

struct WorldBuildResult {
    bool ok = false;
    std::string error;              // unless ok
    std::size_t mapEntities = 0;    // every entity of the map
    std::size_t classEntities = 0;  // those whose class name is the class's
    WorldBuildTimes times;
};

// light takes the entities whose first "classname" is className in any
// ASCII letter case, as the host picks them.
WorldBuildResult BuildWorld(std::string_view mapText, vekDriver::ClassObject light,
                            std::string_view className);

}  // namespace vekBench

#endif  // VEK_BENCH_WORLD_WORLDBUILD_H
