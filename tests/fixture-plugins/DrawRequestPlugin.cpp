// A plug-in whose entities ask the world for a projector and a light at
// every draw event, otherwise the light class as it is: what a host keeps
// of requests made while it sends frames.
#include "cusOmni2.h"

namespace {

// The light class's own routine, the same for every entity.
vekEntityEventRoutine lightRoutine = nullptr;

int RequestingRoutine(vekQEntityRef* entity, uint32_t first, int32_t event, uint32_t second,
                      uint32_t third) {
    if (event == 2) {
        D3DXVECTOR3 down{0.0f, 0.0f, -1.0f};
        vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, &entity->position, &down, 0.0f, 0, 1.0f,
                               1.0f, 0, 0, 0, 0);
        vekQWorld_CreateOmniLight(&entity->position, 1.0f, 0, 0, nullptr, 0.0f);
    }
    return lightRoutine(entity, first, event, second, third);
}

class DrawRequestOmni2Class : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
        if (entity->eventRoutine != nullptr) {
            lightRoutine = entity->eventRoutine;
            entity->eventRoutine = RequestingRoutine;
        }
        return result;
    }
};

}  // namespace

vekOmni2Class* CreateObjClass() { return VEK_NEW DrawRequestOmni2Class(); }
