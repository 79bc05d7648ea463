// Static entities: the instance record, the projector and light requests,
// and the event routine.
#include "cusOmni2.h"

namespace {

// The projector's axis vector, picked by the first letter of the "axis" key.
D3DXVECTOR3 AxisFor(char* axis) {
    if (axis == nullptr) return {0.0f, 1.0f, 0.0f};
    // The key's own text is lower-cased, in place.
    for (char* c = axis; *c != '\0'; ++c) *c = vekFoldAsciiLetter(*c);
    switch (axis[0]) {
    case 'x': return {1.0f, 0.0f, 0.0f};
    case 'y': return {0.0f, 0.0f, 1.0f};
    default:  // 'z', any other letter, the empty text
        return {0.0f, 1.0f, 0.0f};
    }
}

}  // namespace

Omni2Instance::Omni2Instance(vekQEntityRef* entity, vekOmni2Class* owner)
    : entity(entity), reserved(0), owner(owner), origin{0.0f, 0.0f, 0.0f} {
    owner->AddRef();
}

Omni2Instance::~Omni2Instance() { owner->Release(); }

int Omni2Instance::HandleEvent(vekQEntityRef* target, uint32_t /*first*/, int32_t event,
                               uint32_t /*second*/, uint32_t /*third*/) {
    if (event == VEK_EVENT_DRAW) vekQWorld_RenderBrushModel(target->brushModel);
    return 0;
}

int VEK_C_CALL Omni2EntityCallback(vekQEntityRef* entity, uint32_t first, int32_t event,
                                   uint32_t second, uint32_t third) {
    if (entity == nullptr) return 0;
    auto* instance = static_cast<Omni2Instance*>(entity->instance);
    if (instance == nullptr) return 0;
    if (event == VEK_EVENT_RELEASE) {
        // Cleared first, so a later event for this entity finds nothing.
        entity->instance = nullptr;
        delete instance;
        return 0;
    }
    return instance->HandleEvent(entity, first, event, second, third);
}

long vekOmni2Class::CreateCustomStatic(vekQEntityRef* entity, void* keySource) {
    if (entity == nullptr) return VEK_E_FAIL;
    // The instance's AddRef comes before every other engine call, so the
    // shader exists before the projector asks for it.
    Omni2Instance* instance = VEK_NEW Omni2Instance(entity, this);
    entity->instance = instance;
    entity->eventRoutine = Omni2EntityCallback;
    entity->flags = render == 0 ? VEK_ENTITY_FLAGS_NOT_RENDERED : 0;
    // Without an instance there is no class reference, so nothing may use
    // the class's shader.
    if (instance == nullptr) return VEK_E_FAIL;

    vekQWorld_GetCoordsValue(keySource, "origin", &instance->origin.x);
    D3DXVECTOR3 axis = AxisFor(vekQWorld_GetStringValue(keySource, "axis"));
    vekQEntityRef* projector = vekQWorld_AllocateProj(
        style == 2 ? PROJECTION_TYPE_3 : PROJECTION_TYPE_2, shaderHandle, &entity->position, &axis,
        0.0f, color, radius, height, -1, -1, 28, 0);
    if (projector != nullptr) projector->flags |= VEK_PROJECTOR_FLAG;
    if (diffuse != 0 || ambient != 0)
        vekQWorld_CreateOmniLight(&entity->position, radius, diffuse, ambient, shaderHandle, 0.0f);
    return 0;
}
