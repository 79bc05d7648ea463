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
#include <cstdio>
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

// The system's words for the last failure a call on this thread gave back
// (errno; GetLastError), read at once after the call: why a plug-in's Save
// answered 0, which the SDK hands back there.
std::string LastSystemErrorText();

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

// ---- the host's own output ----------------------------------------------------

// Copies standard output to a descriptor of its own, which no program the
// host starts inherits, and points standard output at standard error: what
// a guest prints, or a guest closing standard output, reaches only
// standard error from then on. Gives a stream on the copy (text mode on
// Windows), the caller's to close; null with the reason when standard
// output cannot be copied.
std::FILE* KeepStandardOutputAside(std::string* error);
// A write to a pipe whose reader has gone fails (EPIPE) instead of ending
// the process. Nothing to do on Windows, where it always fails so.
void IgnoreBrokenPipes();

// ---- a guest that ends the process --------------------------------------------

struct GuestEnd {
    enum class Kind {
        kReturned,  // the body returned
        kCrashed,   // a processor fault or an abort inside it
        kExited,    // it called exit
    };
    Kind kind = Kind::kReturned;
    // kCrashed: "SIGSEGV at libcusSpot.so+0x1a2b", "access violation at
    // cusSpot.dll+0x1a2b", "a C++ exception left the plug-in: GlowError,
    // thrown at GlowClass::CreateCustomStatic+0x14 in cusGlow.dll",
    // "abort() at ..."; kExited: "exit", "ExitProcess at ...".
    std::string what;
};

// Called where the process cannot go on after a guest's end: it may write
// its line and must return; the process then ends with the status given to
// RunGuest.
using GuestLastWords = void (*)(const GuestEnd& end);

// Runs body(argument), the host's calls into a guest. When the guest
// crashes or ends the process inside it, RunGuest returns how it ended:
// the guest's frames are abandoned, and the caller must neither call it
// again nor unload it.
//   POSIX    SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS (handled on an
//            alternate stack) and exit.
//   Windows  any exception the guest leaves unhandled (an access violation,
//            a stack overflow, a C++ exception of Microsoft's runtime,
//            named with its thrown type), abort, and the guest's own calls
//            of ExitProcess, TerminateProcess of itself, ExitThread on the
//            calling thread, exit, _exit, _Exit and quick_exit, also from
//            another of its threads; each named by the first frame in a
//            library OpenLibrary loaded. No system debugger is started.
// Where the guest's end cannot be come back from (an exit the C runtime
// runs its handlers for, a thread that cannot be sent back), lastWords is
// called and the process ends with exitStatus.
GuestEnd RunGuest(void (*body)(void*), void* argument, GuestLastWords lastWords, int exitStatus);

// ---- child processes ---------------------------------------------------------

// What is kept of one stream a child writes: its first bytes, up to the
// limit the request sets, and the count of those read past it.
struct KeptStream {
    std::string kept;
    unsigned long long dropped = 0;
};

// What a child's exit status tells beyond its number, for a message: on
// Windows 3 is the status abort() ends a process with, as std::terminate
// does for an exception that left a DLL with its own C++ runtime; empty
// where the number tells nothing more.
std::string ExitStatusMeaning(int status);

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
    // RunChild only: the message channel, and the child's own standard
    // output and error, each kept up to ChildRequest::keptBytes (output and
    // errorOutput above then stay empty).
    KeptStream message;
    KeptStream standardOutput;
    KeptStream standardError;
    // RunChild on POSIX only: once the child had ended, another process
    // still held one of its streams open (a process the work started and
    // left behind). It was killed with the rest of the child's group.
    bool leftProcessBehind = false;
};

// The work to isolate: writes its message and returns the exit code the
// child ends with (0 or 1 by convention).
using ChildBody = std::function<int(std::string* message)>;

// How and where one child runs.
struct ChildRequest {
    // Windows cannot fork: it starts this executable anew with these
    // arguments, and its message is what it writes with WriteChildMessage.
    std::vector<std::string> selfArguments;
    // Windows: written to the new child's standard input, for
    // TakeChildInput to read before any other code runs. POSIX: unused, the
    // forked body holds what it needs.
    std::string input;
    int timeoutMs = -1;        // killed after this long; -1: no limit
    int memoryLimitMiB = 0;    // its address space (a job's memory on Windows); 0: none
    std::string workingFolder;  // empty: this process's own
    std::size_t keptBytes = 64 * 1024;  // of each stream; the rest is counted
};

// POSIX forks and runs body in the child, in a session and process group
// of its own, with its message on a pipe of its own that no other stream
// of the child shares and no program it starts inherits, and its standard
// output and error on pipes of their own. Windows starts this executable
// anew (see ChildRequest), in a job object of its own. Either way the
// child is killed once timeoutMs have passed, and once it has ended every
// process left in its group (its job) is killed and waited for: nothing it
// started outlives it, and nothing waits for the streams such a process
// still holds.
ChildOutcome RunChild(const ChildBody& body, const ChildRequest& request);

// True where the memory limit of a child cannot be set: a build under a
// sanitizer, whose shadow memory takes terabytes of address space.
bool MemoryLimitIgnored();

// In a child started anew by RunChild (Windows), before any other code
// runs: reads the first line the parent wrote to standard input (without
// its line break), then moves the message channel off standard output, so
// that standard output goes to standard error from then on and only
// WriteChildMessage reaches the parent's message stream. False when no
// line could be read.
bool TakeChildInput(std::string* input);
// Writes text on the channel TakeChildInput moved aside (standard output
// when it was not called); false when it could not be written whole.
bool WriteChildMessage(const std::string& text);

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
