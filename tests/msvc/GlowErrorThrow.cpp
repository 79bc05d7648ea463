// The one source of cusThrowingGlow compiled with exceptions: it throws a
// GlowError through the UCRT's _CxxThrowException. It holds no SDK header,
// whose rules stop a file of the engine's DLL compiled so
// (tests/msvc/CMakeLists.txt).
#include <stdlib.h>

#include "GlowErrorThrow.h"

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

namespace {

// A file-local function, which the DLL does not export: only the PDB names it.
[[noreturn]] __declspec(noinline) void ThrowGlowError(int code) { throw GlowError{code}; }

}  // namespace

void RaiseGlowError(int code) { ThrowGlowError(code); }
