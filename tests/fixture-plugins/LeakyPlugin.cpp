// A plug-in whose class leaks one tracked block for every static entity it
// is given, otherwise the light class as it is. vekhost must fail its run
// and its validation.
#include "cusOmni2.h"

namespace {

class LeakyOmni2Class : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        TrackedAlloc(32, __FILE__, __LINE__);  // never freed
        return vekOmni2Class::CreateCustomStatic(entity, keySource);
    }
};

}  // namespace

vekOmni2Class* CreateObjClass() { return VEK_NEW LeakyOmni2Class(); }
