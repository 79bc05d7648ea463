// A plug-in whose CreateCustomStatic lets a C++ exception of Microsoft's
// runtime leave it: a GlowError, thrown from a file-local function through the UCRT's
// _CxxThrowException, the one source of the build compiled with exceptions
// (tests/msvc/CMakeLists.txt). vekhost must name the exception and its type.
#include <stdlib.h>

#include "vekPlugin.h"

// The throw information's type descriptors point at type_info's virtual
// table, which lives in vcruntime140.dll, a DLL this build does not link.
// Nothing reads it when the exception is only raised and reported.
extern "C" const void* const vekTypeInfoTable[1] __asm__("??_7type_info@@6B@") = {nullptr};
// What a function that may not throw calls when something throws through
// it; vcruntime140.dll's too.
extern "C" [[noreturn]] void __std_terminate() { abort(); }

struct GlowError {
    int code;
};

class VEK_SDK_API GlowClass : public vekCustomClass {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override;  // slot 29
};

VEK_DECLARE_FACTORY(GlowClass);

namespace {

// A file-local function, which the DLL does not export: only the PDB names it.
[[noreturn]] __declspec(noinline) void ThrowGlowError(int code) { throw GlowError{code}; }

}  // namespace

long GlowClass::CreateCustomStatic(vekQEntityRef*, void*) { ThrowGlowError(7); }

VEK_DEFINE_FACTORY(GlowClass)
