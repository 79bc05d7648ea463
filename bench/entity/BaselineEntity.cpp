/*
 * Makes the engine calls of one light entity in a straight line: a zeroed block is allocated and
 * reported to the leak tracker, the keys are read, a projector and perhaps an omni light are made,
 * and the brush model is drawn once before the block goes.
 */
#include "BaselineEntity.h"

#include <cstddef>
#include <cstdlib>

#include "cusOmni2.h"

namespace vekBench {

void BaselineEntity(vekQEntityRef* entity, void* keySource, const BaselineLight& light) {
    // Created.
    void* block = std::calloc(1, sizeof(Omni2Instance));
    vekMemLeak_Alloc(block, __FILE__, __LINE__);
    auto* origin =
        reinterpret_cast<float*>(static_cast<char*>(block) + offsetof(Omni2Instance, origin));
    vekQWorld_GetCoordsValue(keySource, "origin", origin);
    // The result is dropped: the projector gets the fixed axis below whatever the key says.
    vekQWorld_GetStringValue(keySource, "axis");
    D3DXVECTOR3 axis{0.0f, 1.0f, 0.0f};
    vekQEntityRef* projector =
        vekQWorld_AllocateProj(light.kind, light.shader, &entity->position, &axis, 0.0f,
                               light.color, light.radius, light.height, -1, -1, 28, 0);
    if (projector != nullptr) projector->flags |= 0x04000000u;
    if (light.diffuse != 0 || light.ambient != 0) {
        vekQWorld_CreateOmniLight(&entity->position, light.radius, light.diffuse, light.ambient,
                                  light.shader, 0.0f);
    }
    // Drawn once.
    vekQWorld_RenderBrushModel(entity->brushModel);
    // Released.
    vekMemLeak_Free(block);
    std::free(block);
}

}  // namespace vekBench
