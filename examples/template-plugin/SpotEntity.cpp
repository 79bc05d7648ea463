// Static entities: the instance, the projector request, the event routine.
#include "cusSpot.h"

namespace {

constexpr int32_t kNoBrushModel = -1;
// A spot's cone, in the projector's angle argument.
constexpr float kSpotAngle = 30.0f;

}  // namespace

int VEK_C_CALL SpotEventRoutine(vekQEntityRef* entity, uint32_t /*first*/, int32_t event,
                                uint32_t /*second*/, uint32_t /*third*/) {
    if (entity == nullptr || entity->instance == nullptr) return 0;
    auto* instance = static_cast<SpotInstance*>(entity->instance);
    switch (event) {
    case VEK_EVENT_DRAW:
        ++instance->draws;
        if (entity->brushModel != kNoBrushModel) vekQWorld_RenderBrushModel(entity->brushModel);
        break;
    case VEK_EVENT_RELEASE:
        entity->instance = nullptr;  // a later event finds nothing
        delete instance;
        break;
    default: break;  // the host's other codes
    }
    return 0;
}

long vekSpotClass::CreateCustomStatic(vekQEntityRef* entity, void* /*keySource*/) {
    if (entity == nullptr) return VEK_E_FAIL;
    // The instance's reference comes first: it makes the shader that the
    // projector is given.
    SpotInstance* instance = VEK_NEW SpotInstance(this);
    entity->instance = instance;
    entity->eventRoutine = SpotEventRoutine;
    entity->flags = 0;  // rendered
    if (instance == nullptr) return VEK_E_FAIL;

    // Opposite to the omni light's default axis. The direction is read
    // during the call only; the position is the entity record's own field.
    D3DXVECTOR3 down = {0.0f, -1.0f, 0.0f};
    vekQEntityRef* projector =
        vekQWorld_AllocateProj(PROJECTION_TYPE_2, shaderHandle, &entity->position, &down,
                               kSpotAngle, tint, reach, reach, -1, -1, 28, 0);
    if (projector != nullptr) projector->flags |= VEK_PROJECTOR_FLAG;
    return 0;
}
