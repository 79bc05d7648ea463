// vekCustomClass: the "custom" type and the entity entries, not provided here.
#include "vekQObjClass.h"

vekCustomClass::vekCustomClass() = default;
vekCustomClass::vekCustomClass(const vekCustomClass& source) = default;
vekCustomClass& vekCustomClass::operator=(const vekCustomClass& source) = default;
vekCustomClass::~vekCustomClass() = default;

int vekCustomClass::Identify(char* type) {
    return type != nullptr && vekCompareNames(type, "custom") == 0 ? 1 : 0;
}

long vekCustomClass::CreateCustomStatic(vekQEntityRef* /*entity*/, void* /*keySource*/) {
    return VEK_E_FAIL;
}

long vekCustomClass::CreateCustomDynamic(float* const /*values*/) { return VEK_E_FAIL; }

// CreateCustomDynamicEvent is the world library's (nyWorld).
