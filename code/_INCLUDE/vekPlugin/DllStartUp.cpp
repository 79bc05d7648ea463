// The entry point of a plug-in DLL in Microsoft's ABI that links no
// compiler runtime (every Microsoft-ABI DLL vek_add_plugin makes): the part of
// that runtime's start-up a plug-in's static objects need, and nothing else.
//
//   DLL_PROCESS_ATTACH  the C initializers (.CRT$XIA..XIZ, each returns 0 or
//                       fails the load), then the C++ dynamic initializers
//                       (.CRT$XCA..XCZ: the constructors of static objects,
//                       in the order the linker sorts the sections), then
//                       the plug-in's DllMain
//   DLL_PROCESS_DETACH  the plug-in's DllMain, then every function given to
//                       atexit, last registered first: the destructors of
//                       static objects, those of function-local statics
//                       constructed so far among them
//   thread notices      the plug-in's DllMain alone
// A DllMain that refuses DLL_PROCESS_ATTACH is sent DLL_PROCESS_DETACH and
// the objects constructed so far are destroyed, as the compiler's runtime
// does; a C initializer that refuses it has what was registered so far run. The table of atexit functions is the DLL's own, so the destructors
// run when the DLL is unloaded, never after.
//
// The compiler registers a static object's destructor by calling atexit
// (cdecl _atexit) from the object's initializer, so the DLL defines atexit
// itself instead of importing one: the C runtime's would run the functions
// at the process's exit, after the DLL's code is gone.
//
// Not here: thread-local data (.tls, which needs the runtime's TLS
// directory: such an image fails to link on _tls_index), exceptions and
// run-time type information (compiled out), and the runtime's terminators
// (.CRT$XP*, .CRT$XT*), which the compiler never emits for C++.
//
// stdlib.h declares atexit as imported from the C runtime: its declaration
// is read under another name, so the one below is the only atexit here.
#define atexit vekImportedAtexit
#include <stdlib.h>
#include <windows.h>
#undef atexit

extern "C" {
typedef void(__cdecl* vekStartUpFunction)(void);
typedef int(__cdecl* vekStartUpCheck)(void);
int __cdecl atexit(vekStartUpFunction function);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// ---- the initializer sections -------------------------------------------------
// The linker places the sections of one name before the "$" in the order of
// what follows it, so these empty entries bound what every object of the
// image put between them. Read-only data, as the compiler emits its own
// entries: a section of other attributes would not be sorted with them.
#pragma section(".CRT$XIA", long, read)
#pragma section(".CRT$XIZ", long, read)
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)

namespace {

__declspec(allocate(".CRT$XIA")) const vekStartUpCheck vekFirstCheck = nullptr;
__declspec(allocate(".CRT$XIZ")) const vekStartUpCheck vekEndOfChecks = nullptr;
__declspec(allocate(".CRT$XCA")) const vekStartUpFunction vekFirstInitializer = nullptr;
__declspec(allocate(".CRT$XCZ")) const vekStartUpFunction vekEndOfInitializers = nullptr;

// The compiler sees two unrelated objects; the addresses between them are
// the linker's. Read back through a volatile, the bounds are addresses it
// cannot reason about, and the entries memory it must read.
template <typename Entry>
const Entry* Opaque(const Entry* address) {
    const Entry* volatile opaque = address;
    return opaque;
}

// Empty entries are the markers, or padding a linker may put between the
// contributions of two objects.
bool RunChecks() {
    const vekStartUpCheck* end = Opaque(&vekEndOfChecks);
    for (const vekStartUpCheck* entry = Opaque(&vekFirstCheck); entry != end; ++entry)
        if (*entry != nullptr && (*entry)() != 0) return false;
    return true;
}

void RunInitializers() {
    const vekStartUpFunction* end = Opaque(&vekEndOfInitializers);
    for (const vekStartUpFunction* entry = Opaque(&vekFirstInitializer); entry != end; ++entry)
        if (*entry != nullptr) (*entry)();
}

// ---- the atexit table ---------------------------------------------------------
// Blocks of entries, the first in the image and the rest from the C runtime's
// heap; the newest block is the head. A plug-in registers one entry for each
// static object with a destructor, so the first block is nearly always all.

constexpr int kBlockEntries = 32;

struct ExitBlock {
    ExitBlock* older;
    int count;
    vekStartUpFunction entries[kBlockEntries];
};

ExitBlock firstBlock;
ExitBlock* newest = &firstBlock;

// Last registered first. A function that registers another (a destructor
// that first uses a function-local static) has the new one run next.
void RunExitFunctions() {
    for (;;) {
        ExitBlock* block = newest;
        if (block->count == 0) {
            if (block == &firstBlock) return;
            newest = block->older;
            free(block);
            continue;
        }
        vekStartUpFunction function = block->entries[--block->count];
        function();
    }
}

// Whether the exit functions are still to run: from the attach until the
// detach, or until the attach fails (a C initializer or DllMain refuses it),
// after which the system sends no detach.
bool attached = false;

}  // namespace

extern "C" int __cdecl atexit(vekStartUpFunction function) {
    if (function == nullptr) return -1;
    if (newest->count == kBlockEntries) {
        ExitBlock* block = static_cast<ExitBlock*>(malloc(sizeof(ExitBlock)));
        if (block == nullptr) return -1;
        block->older = newest;
        block->count = 0;
        newest = block;
    }
    newest->entries[newest->count++] = function;
    return 0;
}

// What a translation unit that declares atexit from stdlib.h (as imported
// from the C runtime) calls through: the address of the DLL's own.
extern "C" int(__cdecl* const _imp__atexit)(vekStartUpFunction) = &atexit;

extern "C" BOOL WINAPI vekDllStartUp(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        attached = true;
        if (RunChecks()) {
            RunInitializers();
            if (DllMain(instance, reason, reserved)) return TRUE;
            DllMain(instance, DLL_PROCESS_DETACH, reserved);
        }
        attached = false;
        RunExitFunctions();
        return FALSE;
    }
    const BOOL result = DllMain(instance, reason, reserved);
    if (reason == DLL_PROCESS_DETACH && attached) {
        attached = false;
        RunExitFunctions();
    }
    return result;
}
