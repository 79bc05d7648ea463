// HostPlatform.h - what the reference host needs from the operating system:
// loading a plug-in binary, finding its own folder, and running a piece of
// work in a child process with a time limit.
//
// Two sides implement it, chosen at build time: HostPlatformPosix.cpp and
// HostPlatformWin32.cpp.
#ifndef VEKHOST_PLATFORM_HOSTPLATFORM_H
#define VEKHOST_PLATFORM_HOSTPLATFORM_H

#include <functional>
#include <string>
#include <vector>

namespace vekHostPlatform {

// ---- libraries ---------------------------------------------------------------

// Any exported function; cast it to its real type before calling.
using SymbolAddress = void (*)();

// Null on failure, with the loader's reason in *error. A bare file name is
// taken relative to the current folder, not searched for on the library path.
void* OpenLibrary(const std::string& path, std::string* error);
// Null when the library exports no such name.
SymbolAddress FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

// libcusOmni2.so or cusOmni2.dll, in the folder of the running executable.
std::string DefaultPluginPath();

// ---- files -------------------------------------------------------------------

// What a line break becomes in a file written through a text-mode stream:
// "\n", or "\r\n" on Windows.
const char* TextFileLineEnd();

// ---- terminal ----------------------------------------------------------------

// Standard error is a terminal, where progress may be shown; not when it
// is a pipe or a file.
bool StderrIsTerminal();

// ---- child processes ---------------------------------------------------------

// The work to isolate: writes its message and returns the exit code the
// child ends with (0 or 1 by convention).
using ChildBody = std::function<int(std::string* message)>;

struct ChildOutcome {
    enum class End {
        kExited,      // exitCode holds the child's status
        kKilled,      // by a signal or an unhandled exception; how says which
        kTimedOut,    // killed by the parent at the time limit
        kNotStarted,  // how says why
    };
    End end = End::kNotStarted;
    int exitCode = 0;
    std::string output;  // the message the child wrote
    std::string how;     // "killed by signal 11 (SIGSEGV)", ...
};

// POSIX forks and runs body in the child, whose message comes back through
// a pipe. Windows cannot fork: it starts this executable anew with
// selfArguments, whose standard output is the message. Either way the
// child is killed once timeoutMs have passed.
ChildOutcome RunChild(const ChildBody& body, const std::vector<std::string>& selfArguments,
                      int timeoutMs);

}  // namespace vekHostPlatform

#endif  // VEKHOST_PLATFORM_HOSTPLATFORM_H
