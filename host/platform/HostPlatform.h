// HostPlatform.h - what the reference host needs from the operating system:
// loading a plug-in binary, finding its own folder, telling a terminal from
// a pipe, and running a piece of work or a whole program in a child process,
// with a time limit. The host, the tests and the benchmarks start every
// child through it.
//
// Two sides implement it, chosen at build time: HostPlatformPosix.cpp and
// HostPlatformWin32.cpp.
#ifndef VEKHOST_PLATFORM_HOSTPLATFORM_H
#define VEKHOST_PLATFORM_HOSTPLATFORM_H

#include <cstddef>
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

// The folder of the running executable, ending in its separator; empty
// when the system cannot say.
std::string ExecutableFolder();
// The file a library of this bare name is built as: libNAME.so, NAME.dll.
std::string LibraryFileName(const std::string& name);

// ---- the terminal --------------------------------------------------------------

// True when standard error is a terminal (a console on Windows), false for
// a pipe or a file.
bool StandardErrorIsTerminal();

// ---- files -------------------------------------------------------------------

// What a line break becomes in a file written through a text-mode stream:
// "\n", or "\r\n" on Windows.
const char* TextFileLineEnd();

// ---- memory ------------------------------------------------------------------

// Readies the heap for a run that will hold about peakBytes at once and
// free and take back large blocks as it goes: large blocks stay in the
// heap when freed, to be taken again without the system clearing fresh
// pages, and the heap is backed by large pages where the system gives
// them. Nothing is allocated for good and nothing fails; without such an
// allocator this does nothing.
void PrepareHeapForLargeRun(std::size_t peakBytes);

// ---- a watchdog ----------------------------------------------------------------

// Runs body(argument) on a thread of its own, which is never joined: it
// lives until the process ends. False with the reason when none can start.
bool StartDetachedThread(void (*body)(void*), void* argument, std::string* error);
// Suspends the calling thread for about this many milliseconds.
void SleepMilliseconds(int milliseconds);

// ---- child processes ---------------------------------------------------------

struct ChildOutcome {
    enum class End {
        kExited,      // exitCode holds the child's status
        kKilled,      // by a signal or an unhandled exception; how says which
        kTimedOut,    // killed by the parent at the time limit
        kNotStarted,  // how says why
    };
    End end = End::kNotStarted;
    int exitCode = 0;
    int signal = 0;           // kKilled on POSIX: the signal's number
    std::string output;       // what the child wrote as its message or standard output
    std::string errorOutput;  // its standard error, when captured
    std::string how;          // "killed by signal 11 (SIGSEGV)", ...
    double seconds = 0.0;     // wall time from start to end
    long peakKibibytes = 0;   // its peak resident memory (POSIX ru_maxrss); 0 on Windows
};

// The work to isolate: writes its message and returns the exit code the
// child ends with (0 or 1 by convention).
using ChildBody = std::function<int(std::string* message)>;

// POSIX forks and runs body in the child, whose message comes back through
// a pipe. Windows cannot fork: it starts this executable anew with
// selfArguments, whose standard output is the message. Either way the
// child is killed once timeoutMs have passed.
ChildOutcome RunChild(const ChildBody& body, const std::vector<std::string>& selfArguments,
                      int timeoutMs);

// Where a started program's output stream goes.
enum class Stream {
    kDiscard,  // the null device
    kCapture,  // into the outcome
    kInherit,  // this process's own stream
};

struct ProgramRequest {
    std::vector<std::string> arguments;  // arguments[0]: the program's path, not searched for
    Stream output = Stream::kCapture;
    Stream errors = Stream::kInherit;
    int timeoutMs = -1;  // killed after this long; -1: no limit
};

// Starts a program and waits for it, reading both captured streams
// together so that neither can fill up and stall it.
ChildOutcome RunProgram(const ProgramRequest& request);

}  // namespace vekHostPlatform

#endif  // VEKHOST_PLATFORM_HOSTPLATFORM_H
