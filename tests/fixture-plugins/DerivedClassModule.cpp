// A custom class built in its own module, outside the plug-in, that derives
// from the SDK classes with RTTI and takes them from the plug-in binary: the
// base classes' type information must come from the plug-in's exports, or
// this module does not link (it is linked with --no-undefined).
#include <typeinfo>

#include "vekQObjClass.h"

namespace {

class DerivedLight : public vekCustomClass {
public:
    int Identify(char* type) override {
        return vekCompareNames(type, "derived") == 0 ? 1 : vekCustomClass::Identify(type);
    }
};

}  // namespace

// 0 when every check passes, else the number of the first one that failed.
VEK_PLUGIN_EXPORT int CheckDerivedClassTypes() {
    DerivedLight* light = VEK_NEW DerivedLight();
    if (light == nullptr) return 1;
    vekModuleClass* module = light;
    int failed = 0;
    if (dynamic_cast<vekCustomClass*>(module) != light)
        failed = 2;
    else if (dynamic_cast<vekObjClass*>(module) != light)
        failed = 3;
    else if (dynamic_cast<DerivedLight*>(module) != light)
        failed = 4;
    else if (typeid(*module) != typeid(DerivedLight))
        failed = 5;
    else if (static_cast<vekObjClass*>(light)->Identify(const_cast<char*>("custom")) != 1)
        failed = 6;
    if (failed == 0) {
        // A class of the plug-in's own is not a DerivedLight.
        vekObjClass* plain = VEK_NEW vekObjClass();
        if (plain == nullptr)
            failed = 7;
        else if (dynamic_cast<DerivedLight*>(static_cast<vekModuleClass*>(plain)) != nullptr)
            failed = 8;
        else if (dynamic_cast<vekCustomClass*>(static_cast<vekModuleClass*>(plain)) != nullptr)
            failed = 9;
        delete plain;
    }
    delete module;
    return failed;
}
