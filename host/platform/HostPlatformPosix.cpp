// The POSIX side of the host's platform seam: dlopen, /proc/self/exe,
// isatty, fork and posix_spawn.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <setjmp.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"

extern char** environ;

namespace vekHostPlatform {

void* OpenLibrary(const std::string& path, std::string* error) {
    // dlopen searches the library path for a name without a slash; the
    // host means a file in the current folder.
    const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "dlopen failed";
    }
    return library;
}

SymbolAddress FindSymbol(void* library, const char* name) {
    return reinterpret_cast<SymbolAddress>(dlsym(library, name));
}

void CloseLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string LibraryFileName(const std::string& name) { return "lib" + name + ".so"; }

const char* TextFileLineEnd() { return "\n"; }

std::string LastSystemErrorText() { return std::strerror(errno); }

// A signal, not a status, tells of an abort here.
std::string ExitStatusMeaning(int /*status*/) { return std::string(); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void PrepareHeapForLargeRun(std::size_t peakBytes) {
#if defined(__GLIBC__)
    // glibc gives a block of 128 KiB or more a mapping of its own and
    // unmaps it when freed, and gives a free top of the heap back: every
    // page of the next block, a vector grown by doubling say, is then
    // cleared by the system again. Kept in the heap they are taken again
    // as they are.
    constexpr std::size_t kLargestAdvised = std::size_t{1} << 30;  // fits mallopt's int
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestAdvised));
    // The heap is grown once to the run's size, and large pages are asked
    // for over it before any of it is touched: a fault then clears 2 MiB,
    // not 4 KiB. The block is let go at once; its pages are only reserved.
    const std::size_t reserve = std::min(peakBytes, kLargestAdvised);
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* const block = std::malloc(reserve);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const uintptr_t first = (before + pageSize - 1) / pageSize * pageSize;
    if (block != nullptr && after > first)
        madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
#else
    (void)peakBytes;
#endif
}

namespace {

// The name every signal of the system has: SIGALRM for 14.
std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation == nullptr ? "unknown signal" : std::string("SIG") + abbreviation;
}

std::string KilledBy(int signal) {
    return "killed by signal " + vekHost::IntText(signal) + " (" + SignalName(signal) + ")";
}

void WriteAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

using Clock = std::chrono::steady_clock;

// No deadline: a run without a time limit.
constexpr Clock::time_point kNever = Clock::time_point::max();

Clock::time_point DeadlineAfter(int timeoutMs) {
    return timeoutMs < 0 ? kNever : Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// -1 (wait for ever) without a deadline.
int MillisecondsLeft(Clock::time_point deadline) {
    if (deadline == kNever) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Reads every pipe into its sink, together, until each is closed by the
// child or the time is up. Pipes of -1 are skipped.
void ReadUntil(std::vector<std::pair<int, std::string*>> pipes, Clock::time_point deadline) {
    std::vector<pollfd> watch;
    for (const auto& pipe : pipes) watch.push_back(pollfd{pipe.first, POLLIN, 0});
    std::size_t open = 0;
    for (const pollfd& fd : watch) open += fd.fd >= 0 ? 1 : 0;
    char buffer[4096];
    while (open > 0) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return;
        const int ready = poll(watch.data(), watch.size(), left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        for (std::size_t i = 0; i < watch.size(); ++i) {
            if (watch[i].fd < 0 || watch[i].revents == 0) continue;
            const ssize_t got = read(watch[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                pipes[i].second->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                watch[i].fd = -1;
                --open;
            }
        }
    }
}

// One stream of a forked child: the read end of its pipe, and what is kept.
struct KeptPipe {
    int fd = -1;
    KeptStream* sink = nullptr;
    bool ended = false;  // end of file: every writer has closed it
};

// Reads what is waiting in the pipe, keeping up to limit bytes. waitMs: how
// long poll may wait for the first byte of any of them; 0 for none.
void ReadKept(std::vector<KeptPipe>* pipes, std::size_t limit, int waitMs) {
    std::vector<pollfd> watch;
    std::vector<KeptPipe*> whose;
    for (KeptPipe& pipe : *pipes) {
        if (pipe.ended) continue;
        watch.push_back(pollfd{pipe.fd, POLLIN, 0});
        whose.push_back(&pipe);
    }
    if (watch.empty()) {
        if (waitMs > 0) {
            const timespec pause{0, static_cast<long>(waitMs) * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        return;
    }
    const int ready = poll(watch.data(), watch.size(), waitMs);
    if (ready <= 0) return;
    char buffer[16384];
    for (std::size_t i = 0; i < watch.size(); ++i) {
        if (watch[i].revents == 0) continue;
        // A bounded number of reads a turn, so one flooding stream cannot
        // keep the others or the clock from being looked at.
        for (int turn = 0; turn < 16; ++turn) {
            const ssize_t got = read(watch[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;  // EAGAIN: nothing more waiting
            if (got == 0) {
                whose[i]->ended = true;
                break;
            }
            KeptStream& sink = *whose[i]->sink;
            const std::size_t room = sink.kept.size() < limit ? limit - sink.kept.size() : 0;
            const std::size_t keep = std::min(room, static_cast<std::size_t>(got));
            sink.kept.append(buffer, keep);
            sink.dropped += static_cast<unsigned long long>(got) - keep;
        }
    }
}

// The child's status and its own resource use once it ends (wait4:
// RUSAGE_CHILDREN would give the largest of every child waited for so far),
// or false when the time ran out first.
bool WaitUntil(pid_t child, Clock::time_point deadline, int* status, rusage* usage) {
    for (;;) {
        const pid_t done = wait4(child, status, deadline == kNever ? 0 : WNOHANG, usage);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) return false;
        if (MillisecondsLeft(deadline) == 0) return false;
        if (done == 0) {
            const timespec pause{0, 2 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

// Waits for the child as the outcome's end, killing it at the deadline.
void Finish(pid_t child, Clock::time_point started, Clock::time_point deadline, int timeoutMs,
            ChildOutcome* outcome) {
    int status = 0;
    rusage usage{};
    if (!WaitUntil(child, deadline, &status, &usage)) {
        kill(child, SIGKILL);
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        outcome->end = ChildOutcome::End::kTimedOut;
        outcome->how = "timed out after " + vekHost::IntText(timeoutMs) + " ms";
    } else if (WIFSIGNALED(status)) {
        outcome->end = ChildOutcome::End::kKilled;
        outcome->signal = WTERMSIG(status);
        outcome->how = KilledBy(outcome->signal);
    } else {
        outcome->end = ChildOutcome::End::kExited;
        outcome->exitCode = WEXITSTATUS(status);
    }
    outcome->seconds = std::chrono::duration<double>(Clock::now() - started).count();
    outcome->peakKibibytes = usage.ru_maxrss;
}

void CloseBoth(int (&fds)[2]) {
    for (int& fd : fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

bool MemoryLimitIgnored() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
      __has_feature(memory_sanitizer)
    return true;
#  else
    return false;
#  endif
#else
    return false;
#endif
}

bool TakeChildInput(std::string* input) {
    // Read a byte at a time: nothing past the line is taken from the pipe.
    input->clear();
    for (;;) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        if (c == '\n') break;
        input->push_back(c);
    }
    return true;
}

bool WriteChildMessage(const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

namespace {

// Closes every descriptor from first on but keep.
void CloseDescriptorsFrom(int first, int keep) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if ((keep <= first || close_range(static_cast<unsigned>(first), static_cast<unsigned>(keep - 1), 0) == 0) &&
        close_range(static_cast<unsigned>(keep < first ? first : keep + 1), ~0u, 0) == 0)
        return;
#endif
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536) last = 65536;
    for (int fd = first; fd < last; ++fd)
        if (fd != keep) close(fd);
}

// The forked child, before the work: a session and process group of its
// own, its folder, its memory limit, its streams. Then the work, whose
// message goes on its own pipe just before the child ends.
[[noreturn]] void RunInChild(const ChildBody& body, const ChildRequest& request, int messageFd,
                             int outFd, int errFd) {
    setsid();
    if (!request.workingFolder.empty() && chdir(request.workingFolder.c_str()) != 0) {
        WriteAll(errFd, "cannot enter " + request.workingFolder + ": " + std::strerror(errno) + "\n");
        _exit(126);
    }
    if (request.memoryLimitMiB > 0 && !MemoryLimitIgnored()) {
        const rlim_t bytes = static_cast<rlim_t>(request.memoryLimitMiB) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    // dup2 leaves the copies open across exec, as standard streams are;
    // the message pipe keeps its close-on-exec flag.
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    close(outFd);
    close(errFd);
    const int nullInput = open("/dev/null", O_RDONLY);
    if (nullInput >= 0) {
        dup2(nullInput, STDIN_FILENO);
        if (nullInput != STDIN_FILENO) close(nullInput);
    }
    // Nothing else this process was handed reaches the work: a file or
    // pipe of whoever started it is not the work's to write to.
    CloseDescriptorsFrom(3, messageFd);
    std::string message;
    int code = 1;
    try {
        code = body(&message);
    } catch (const std::exception& error) {
        message = std::string("exception: ") + error.what();
        code = 1;
    } catch (...) {
        message = "unknown exception";
        code = 1;
    }
    WriteAll(messageFd, message);
    close(messageFd);
    // _exit: no exit handlers and no second flush of buffers copied from
    // the parent.
    _exit(code);
}

// True once the child has ended; it is left a zombie (WNOWAIT), so that
// its process group cannot be taken by another process before it is killed.
bool HasEnded(pid_t child) {
    siginfo_t info{};
    for (;;) {
        info.si_pid = 0;
        const int done = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (done < 0 && errno == EINTR) continue;
        return done < 0 || info.si_pid == child;
    }
}

}  // namespace

ChildOutcome RunChild(const ChildBody& body, const ChildRequest& request) {
    ChildOutcome outcome;
    int messagePipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Every end close-on-exec: a program the work starts inherits none.
    if (pipe2(messagePipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0) {
        outcome.how = std::string("pipe: ") + std::strerror(errno);
        CloseBoth(messagePipe);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        return outcome;
    }
    std::fflush(nullptr);
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = DeadlineAfter(request.timeoutMs);
    const pid_t child = fork();
    if (child < 0) {
        outcome.how = std::string("fork: ") + std::strerror(errno);
        CloseBoth(messagePipe);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        return outcome;
    }
    if (child == 0) {
        close(messagePipe[0]);
        close(outPipe[0]);
        close(errPipe[0]);
        RunInChild(body, request, messagePipe[1], outPipe[1], errPipe[1]);
    }
    for (int* writeEnd : {&messagePipe[1], &outPipe[1], &errPipe[1]}) {
        close(*writeEnd);
        *writeEnd = -1;
    }
    for (int fd : {messagePipe[0], outPipe[0], errPipe[0]})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::vector<KeptPipe> pipes = {{messagePipe[0], &outcome.message},
                                   {outPipe[0], &outcome.standardOutput},
                                   {errPipe[0], &outcome.standardError}};

    // Read while the child runs; its end is looked for between reads, not
    // the end of its streams, which a process it started may hold.
    bool ended = false;
    bool timedOut = false;
    for (;;) {
        if (HasEnded(child)) {
            ended = true;
            break;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            timedOut = true;
            break;
        }
        ReadKept(&pipes, request.keptBytes, left < 0 || left > 20 ? 20 : left);
    }
    // What the child wrote before it ended is in the pipes now; a stream
    // still open after that is held by another process.
    if (ended) {
        ReadKept(&pipes, request.keptBytes, 0);
        ReadKept(&pipes, request.keptBytes, 0);
        for (const KeptPipe& pipe : pipes) outcome.leftProcessBehind |= !pipe.ended;
    }
    // The child is not waited for yet: its group is its own until then.
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ReadKept(&pipes, request.keptBytes, 0);
    CloseBoth(messagePipe);
    CloseBoth(outPipe);
    CloseBoth(errPipe);

    if (timedOut) {
        outcome.end = ChildOutcome::End::kTimedOut;
        outcome.how = "timed out after " + vekHost::IntText(request.timeoutMs) + " ms";
    } else if (WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::kKilled;
        outcome.signal = WTERMSIG(status);
        outcome.how = KilledBy(outcome.signal);
    } else {
        outcome.end = ChildOutcome::End::kExited;
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    outcome.peakKibibytes = usage.ru_maxrss;
    return outcome;
}

ChildOutcome RunProgram(const ProgramRequest& request) {
    ChildOutcome outcome;
    if (request.arguments.empty()) {
        outcome.how = "no program named";
        return outcome;
    }
    std::vector<std::string> copies = request.arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    // Read ends stay in this process only; O_CLOEXEC keeps them out of the child.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if ((request.output == Stream::kCapture && pipe2(outPipe, O_CLOEXEC) != 0) ||
        (request.errors == Stream::kCapture && pipe2(errPipe, O_CLOEXEC) != 0)) {
        outcome.how = std::string("pipe: ") + std::strerror(errno);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const struct {
        Stream stream;
        int writeEnd;
        int target;
    } streams[] = {{request.output, outPipe[1], STDOUT_FILENO},
                   {request.errors, errPipe[1], STDERR_FILENO}};
    for (const auto& stream : streams) {
        if (stream.stream == Stream::kCapture)
            posix_spawn_file_actions_adddup2(&actions, stream.writeEnd, stream.target);
        if (stream.stream == Stream::kDiscard)
            posix_spawn_file_actions_addopen(&actions, stream.target, "/dev/null", O_WRONLY, 0);
    }
    std::fflush(nullptr);
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = DeadlineAfter(request.timeoutMs);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int* writeEnd : {&outPipe[1], &errPipe[1]}) {
        if (*writeEnd >= 0) close(*writeEnd);
        *writeEnd = -1;
    }
    if (spawned != 0) {
        outcome.how = request.arguments[0] + ": " + std::strerror(spawned);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        return outcome;
    }
    ReadUntil({{outPipe[0], &outcome.output}, {errPipe[0], &outcome.errorOutput}}, deadline);
    CloseBoth(outPipe);
    CloseBoth(errPipe);
    Finish(child, started, deadline, request.timeoutMs, &outcome);
    return outcome;
}

namespace {

struct ThreadStart {
    void (*body)(void*);
    void* argument;
};

void* RunThread(void* start) {
    const ThreadStart copy = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    copy.body(copy.argument);
    return nullptr;
}

}  // namespace

// ---- the host's own output ----------------------------------------------------

std::FILE* KeepStandardOutputAside(std::string* error) {
    std::fflush(stdout);
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (kept < 0) {
        *error = std::string("cannot copy standard output: ") + std::strerror(errno);
        return nullptr;
    }
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        *error = std::string("cannot point standard output at standard error: ") + std::strerror(errno);
        close(kept);
        return nullptr;
    }
    std::FILE* stream = fdopen(kept, "w");
    if (stream == nullptr) {
        *error = std::string("cannot open a stream on standard output: ") + std::strerror(errno);
        close(kept);
    }
    return stream;
}

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

// ---- a guest that ends the process --------------------------------------------

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

// The way back from a guest's end, and what the handlers found. Set only
// by the host's one thread that calls the guest, which is also the thread
// a synchronous fault is delivered to.
sigjmp_buf guestReturn;
volatile sig_atomic_t guestArmed = 0;
volatile sig_atomic_t guestSignal = 0;
uintptr_t guestAddress = 0;
bool guestHandlersSet = false;

// The instruction that faulted; 0 where this side cannot read it.
uintptr_t FaultingInstruction(void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return 0;
#endif
}

void OnGuestCrash(int signal, siginfo_t* /*info*/, void* context) {
    if (guestArmed == 0) {
        // Not the guest's: the default action, as if no handler were set.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
        return;
    }
    guestArmed = 0;
    guestSignal = signal;
    guestAddress = FaultingInstruction(context);
    siglongjmp(guestReturn, 1);
}

void OnGuestExit() {
    if (guestArmed == 0) return;
    guestArmed = 0;
    siglongjmp(guestReturn, 2);
}

// "libcusSpot.so+0x1a2b": the binary holding the address and the offset
// into it, or the bare address.
std::string PlaceOf(uintptr_t address) {
    char hex[2 * sizeof address + 1];
    Dl_info info{};
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fbase != nullptr) {
        const char* slash = std::strrchr(info.dli_fname, '/');
        const char* file = slash != nullptr ? slash + 1 : info.dli_fname;
        std::snprintf(hex, sizeof hex, "%llx",
                      static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(info.dli_fbase)));
        return std::string(file) + "+0x" + hex;
    }
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(address));
    return std::string("0x") + hex;
}

bool SetGuestHandlers() {
    // A fault from a stack overflow needs a stack of its own to be handled on.
    const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024);
    // Kept for the process's life, and held here too, since a pointer only
    // the kernel holds reads as a leak to a leak checker.
    static void* alternateStack = std::malloc(size);
    stack_t alternate{};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = size;
    if (alternate.ss_sp == nullptr || sigaltstack(&alternate, nullptr) != 0) return false;
    struct sigaction action {};
    action.sa_sigaction = OnGuestCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        if (sigaction(signal, &action, nullptr) != 0) return false;
    return std::atexit(OnGuestExit) == 0;
}

// Disarmed however body leaves, an exception included.
void CallArmed(void (*body)(void*), void* argument) {
    struct Armed {
        Armed() { guestArmed = 1; }
        ~Armed() { guestArmed = 0; }
    } armed;
    body(argument);
}

}  // namespace

GuestEnd RunGuest(void (*body)(void*), void* argument, GuestLastWords /*lastWords*/, int /*exitStatus*/) {
    GuestEnd end;
    if (!guestHandlersSet) guestHandlersSet = SetGuestHandlers();
    if (sigsetjmp(guestReturn, 1) == 0) {
        CallArmed(body, argument);
        return end;
    }
    // Back from a handler: guestSignal tells which.
    if (guestSignal != 0) {
        end.kind = GuestEnd::Kind::kCrashed;
        end.what = std::string(SignalName(guestSignal)) + " at " + PlaceOf(guestAddress);
        guestSignal = 0;
    } else {
        end.kind = GuestEnd::Kind::kExited;
        end.what = "exit";
    }
    return end;
}

bool StartDetachedThread(void (*body)(void*), void* argument, std::string* error) {
    auto* start = new ThreadStart{body, argument};
    pthread_t thread;
    const int failed = pthread_create(&thread, nullptr, RunThread, start);
    if (failed != 0) {
        delete start;
        *error = std::strerror(failed);
        return false;
    }
    pthread_detach(thread);
    return true;
}

void SleepMilliseconds(int milliseconds) {
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace vekHostPlatform
