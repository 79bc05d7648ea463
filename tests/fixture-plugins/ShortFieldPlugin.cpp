// A small spot-light class whose text parameter's field is 16 bytes, before
// a float and a color: the host writes up to 63 characters and the
// terminator into every text parameter, so "shader" overruns "radius" and
// "color". vekhost validate must fail it by default and name "shader".
#include "vekQObjClass.h"

namespace {

int VEK_C_CALL SpotEvent(vekQEntityRef* /*entity*/, uint32_t, int32_t, uint32_t, uint32_t) {
    return 0;
}

class SpotClass : public vekCustomClass {
public:
    SpotClass() {
        AddParam(new vekParam("shader", shaderName, -1));
        AddParam(new vekParam("radius", &radius, -1));
        AddParam(new vekParam("color", &color, -1));
    }
    long CreateCustomStatic(vekQEntityRef* entity, void* /*keySource*/) override {
        entity->flags = 0;
        entity->eventRoutine = SpotEvent;
        entity->instance = nullptr;
        return 0;
    }

    char shaderName[16] = "spot";  // the fault: the host writes up to 64 bytes here
    float radius = 128.0f;
    uint32_t color = 0xFFFFFFFFu;
    // Room behind the parameters, so that the overrun stays inside the
    // object and the check, not the heap, reports it.
    char reserved[48] = {};
};

}  // namespace

VEK_PLUGIN_EXPORT vekCustomClass* VEK_C_CALL CreateObjClass();
vekCustomClass* VEK_C_CALL CreateObjClass() { return VEK_NEW SpotClass(); }
