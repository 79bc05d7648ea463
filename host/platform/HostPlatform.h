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

#include <csignal>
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

// ---- a watcher outside the process ------------------------------------------

// Zeroed memory that a watcher WatchFromOutside starts later sees as this
// process writes it; null with the reason where there is none.
void* SharedMemory(std::size_t bytes, std::string* error);

struct OutsideWatcher {
    int periodMs = 100;
    // In the watcher, every period while this process runs or is stopped:
    // true when it is to be ended, having said why; the watcher kills it and
    // ends with *status.
    bool (*overdue)(void* context, int* status) = nullptr;
    // In the watcher, once this process has ended by itself with status
    // (128 + the signal when one ended it): the status the watcher ends
    // with, having said what it must.
    int (*ended)(void* context, int status) = nullptr;
    void* context = nullptr;
};

// Watches this process from another, which neither a stop nor anything
// inside this process can stop. POSIX: forks; the parent becomes the
// watcher, which passes SIGTERM, SIGINT, SIGHUP and SIGALRM on and never
// returns, and this process goes on as its child, killed should the
// watcher die (PR_SET_PDEATHSIG): its process number changes. False with
// the reason where it cannot (Windows: always), nothing changed.
bool WatchFromOutside(const OutsideWatcher& watcher, std::string* error);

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
        kReturned,   // the body returned
        kCrashed,    // a processor fault or an abort inside it
        kExited,     // it called exit, or ended the process by a system call
        kSignalled,  // a signal that ends a process came meanwhile: SIGTERM, SIGALRM
    };
    Kind kind = Kind::kReturned;
    // kCrashed: "SIGSEGV at libcusSpot.so+0x1a2b", "access violation at
    // cusSpot.dll+0x1a2b", "a C++ exception left the plug-in: GlowError,
    // thrown at GlowClass::CreateCustomStatic+0x14 in cusGlow.dll",
    // "abort() at ..."; kExited: "exit", "_exit or exit_group with status
    // 0", "ExitProcess at ..."; kSignalled: "SIGTERM".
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

// Widens what RunGuest comes back from to every way a process ends inside
// the guest: the exit_group and exit system calls however made (_exit, or
// the system call itself), SIGTERM and SIGALRM; and SIGXFSZ is ignored, so
// that a write past a file size limit fails as a write, with its reason.
// POSIX: a seccomp filter traps those system calls; the process keeps it
// for its life and every program it starts inherits it, so only a process
// that starts no other program may ask for it. False with the reason where
// the system refuses. Nothing under a sanitizer, whose leak check the
// filter would break. Windows: nothing to do, true.
bool GuardProcessEnds(std::string* error);

// Ends the process at once with this status, running no exit handler and
// passing the guard GuardProcessEnds set: the host's own way out while a
// guest's call runs (a watchdog's).
[[noreturn]] void EndProcessNow(int status);

// Puts the guest handlers RunGuest set back, should a guest have replaced
// any; nothing before RunGuest first ran. Called after each call into the
// guest, so the check is one load, inline, and the work out of line.
namespace detail {
// Set when a guest replaced a handler (seen by the seccomp filter); never
// on Windows.
extern volatile std::sig_atomic_t guestHandlersChanged;
void PutGuestHandlersBack();
}  // namespace detail
inline void RestoreGuestHandlers() {
    if (detail::guestHandlersChanged != 0) detail::PutGuestHandlersBack();
}

// ---- threads -----------------------------------------------------------------

struct ThreadInfo {
    unsigned long long id = 0;
    std::string name;  // as the system names it; may be empty
};

// Every thread of this process, in no order; empty when the system cannot say.
std::vector<ThreadInfo> ProcessThreads();

// A barrier that every other running thread of the process passes: once
// ProcessBarrier returns, each of them has ordered its memory accesses as
// a full fence would, so a thread may keep its side of a lock free of
// fences and leave the cost to the rare thread that calls this. Ready once
// per process, before the first ProcessBarrier; false where the system has
// no such call, and the caller then fences both sides itself. POSIX:
// membarrier's private expedited command. Windows: not offered.
bool ReadyProcessBarrier();
void ProcessBarrier();

// ---- the report's own stream --------------------------------------------------

// This process's number.
long CurrentProcessId();

// The file a stream writes to, by its identity: the same file keeps it
// however it is named, another file has another.
struct FileIdentity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long file = 0;
    bool operator==(const FileIdentity& other) const {
        return known == other.known && device == other.device && file == other.file;
    }
};
FileIdentity IdentityOf(std::FILE* stream);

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
    // RunChild on POSIX only: once the child had ended, a process the work
    // started was still there, holding one of its streams open or in a
    // session of its own. It was killed with the rest.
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
    int timeoutMs = -1;                 // killed after this long; -1: no limit
    int memoryLimitMiB = 0;             // its address space (a job's memory on Windows); 0: none
    std::string workingFolder;          // empty: this process's own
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
// still holds. POSIX: the caller becomes a child subreaper, so that a
// process the work started in a session of its own comes back to it and is
// killed too; the child dies with the caller (PR_SET_PDEATHSIG), and a
// child found stopped is killed.
ChildOutcome RunChild(const ChildBody& body, const ChildRequest& request);

// From now on SIGTERM, SIGINT and SIGHUP end no process at once: RunChild
// then ends the child it waits for, with whatever that left behind, and
// returns kNotStarted, how "stopped by signal 15 (SIGTERM)"; the caller
// asks StopRequested and ends with EndAsStopped. Only for a caller that
// runs no guest code of its own, which could otherwise never be stopped.
void HoldStopSignals();
// The stop signal held since, or 0.
int StopRequested();
// Ends the process as the signal would have, whatever handler it has.
[[noreturn]] void EndAsStopped(int signal);

// Makes this process the one that a process it started, or any of theirs,
// comes back to once its own parent has ended (PR_SET_CHILD_SUBREAPER), so
// that KillChildren finds it in any session. False where it cannot (Windows).
bool AdoptOrphans();
// Kills and waits for every child of this process but a guard's, and those
// that come back to it meanwhile: how many there were.
std::size_t KillChildren();

// Starts a guard of this process: a small process that, once this one has
// ended however it ended (killed included), removes the folder
// removeOnEnd, and that continues this process when another process
// stopped it (SIGSTOP) while the guard itself runs on, as it does not in a
// stop of the terminal's whole job. POSIX: a forked child, which RunChild
// leaves alone. Windows: none; false, with the reason.
bool StartProcessGuard(const std::string& removeOnEnd, std::string* error);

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
