// BaselineEntity.h - the least one static light entity needs: the stand-in
// engine calls the plug-in makes for an entity that is created, drawn once
// and released, and one zero-filled block of the instance's size. Whatever
// the plug-in costs beyond this is its own.
#ifndef VEK_BENCH_ENTITY_BASELINEENTITY_H
#define VEK_BENCH_ENTITY_BASELINEENTITY_H

#include <cstdint>

#include "vekEngine.h"

namespace vekBench {

// The light class's values that reach the engine, read once from the class.
struct BaselineLight {
    vekShaderHandle shader;
    PROJECTION_TYPE kind;
    uint32_t color;
    float radius;
    float height;
    uint32_t diffuse;
    uint32_t ambient;
};

void BaselineEntity(vekQEntityRef* entity, void* keySource, const BaselineLight& light);

}  // namespace vekBench

#endif  // VEK_BENCH_ENTITY_BASELINEENTITY_H
