// Static objects of every kind the start-up of a plug-in DLL must serve,
// linked into the template's spot plug-in. Each leaves a console line when
// it is constructed and when it is destroyed; vekhost run shows the first
// lines in its report (the console is captured while the plug-in loads) and
// the last on its standard output (the plug-in is unloaded after that).
// CheckStaticObjects.cmake reads both.
#include <stdlib.h>

#include "vekEngine.h"

namespace {

// A C initializer: runs before any constructor, as the compiler's runtime
// runs them.
bool checksRan = false;
int __cdecl MarkChecks() {
    checksRan = true;
    return 0;
}
#pragma section(".CRT$XIU", long, read)
__declspec(allocate(".CRT$XIU"))
    __attribute__((used)) int(__cdecl* const markChecks)() = &MarkChecks;

// Its constructor runs at the first call, its destructor at unloading
// before the file-scope object whose constructor made it: the reverse of
// the order they were completed in.
struct Local {
    Local() { vekConsole_Print("\nstatic objects: function-local constructed"); }
    ~Local() { vekConsole_Print("\nstatic objects: function-local destroyed"); }
};

Local& TheLocal() {
    static Local local;
    return local;
}

// Functions registered through the C runtime's declaration of atexit, more
// than the start-up's table holds in the image. The first registered runs
// last and counts what ran before it.
int exitFunctionsRun = 0;
constexpr int kExitFunctions = 40;

void __cdecl CountExit() { ++exitFunctionsRun; }

void __cdecl ReportExits() {
    vekConsole_Print("\nstatic objects: atexit functions run: %d of %d", exitFunctionsRun + 1,
                     kExitFunctions);
}

struct FileScope {
    FileScope() : seed(7) {
        vekConsole_Print("\nstatic objects: file-scope constructed, seed %d, C initializer %s",
                         seed, checksRan ? "before it" : "missing");
        TheLocal();
        atexit(&ReportExits);
        for (int i = 1; i < kExitFunctions; ++i) atexit(&CountExit);
    }
    ~FileScope() { vekConsole_Print("\nstatic objects: file-scope destroyed, seed %d", seed); }
    int seed;
};

FileScope fileScope;

}  // namespace
