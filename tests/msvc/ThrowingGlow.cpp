// A plug-in whose CreateCustomStatic lets a C++ exception of Microsoft's
// runtime leave it: a GlowError, thrown from a file-local function of
// GlowErrorThrow.cpp, the one source of the build compiled with
// exceptions. vekhost must name the exception and its type.
#include "vekPlugin.h"

#include "GlowErrorThrow.h"

class VEK_SDK_API GlowClass : public vekCustomClass {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override;  // slot 29
};

VEK_DECLARE_FACTORY(GlowClass);

long GlowClass::CreateCustomStatic(vekQEntityRef*, void*) { RaiseGlowError(7); }

VEK_DEFINE_FACTORY(GlowClass)
