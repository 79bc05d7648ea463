// The POSIX side of the host's platform seam: dlopen, /proc/self/exe,
// isatty, fork and posix_spawn.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/membarrier.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
#include <filesystem>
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
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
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

namespace {

// A build under a sanitizer, which takes terabytes of address space for
// its shadow memory and runs its leak check from a tracer of its own.
bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

bool MemoryLimitIgnored() { return UnderSanitizer(); }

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

// Closes every descriptor from first on but the two kept.
void CloseDescriptorsFrom(int first, int keepA, int keepB) {
    const int low = std::min(keepA, keepB);
    const int high = std::max(keepA, keepB);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    bool closed = true;
    int from = first;
    for (int keep : {low, high}) {
        if (keep < from) continue;
        if (keep > from)
            closed =
                close_range(static_cast<unsigned>(from), static_cast<unsigned>(keep - 1), 0) == 0 &&
                closed;
        from = keep + 1;
    }
    if (close_range(static_cast<unsigned>(from), ~0u, 0) == 0 && closed) return;
#endif
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536) last = 65536;
    for (int fd = first; fd < last; ++fd)
        if (fd != low && fd != high) close(fd);
}

void WriteNumberFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    WriteAll(fd, text);
    close(fd);
}

// Moves the process's next child into a PID namespace of its own: by
// itself where the process may (CAP_SYS_ADMIN), else with a user namespace
// of its own that maps this user to itself. False where the kernel allows
// neither.
bool NextChildInOwnPidNamespace() {
    if (unshare(CLONE_NEWPID) == 0) return true;
    const std::string user = vekHost::UnsignedText(getuid());
    const std::string group = vekHost::UnsignedText(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return false;
    WriteNumberFile("/proc/self/setgroups", "deny");
    WriteNumberFile("/proc/self/uid_map", user + " " + user + " 1");
    WriteNumberFile("/proc/self/gid_map", group + " " + group + " 1");
    return true;
}

// In the first process of a namespace, once the work is done: every other
// process of the namespace killed and reaped. True when there was one.
bool EndTheNamespace() {
    bool found = false;
    for (;;) {
        siginfo_t info{};
        info.si_pid = 0;
        const int done = waitid(P_ALL, 0, &info, WEXITED | WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return found;      // no child left
        if (info.si_pid != 0) continue;  // an ended one, reaped
        found = true;
        kill(-1, SIGKILL);
        while (waitpid(-1, nullptr, __WALL) > 0 || errno == EINTR) {}
        return found;
    }
}

// What the namespace's first process tells the process outside it of the
// work's end: its wait status, the signal that stopped it (it was then
// killed), and whether other processes were left.
struct WorkEnd {
    int32_t status = 0;
    int32_t stoppedBy = 0;
    int32_t leftBehind = 0;
};

// The namespace's first process, which signals from inside the namespace
// cannot reach: it waits for the work, its child, reaping whatever else
// ends meanwhile, kills a work found stopped, then ends the namespace and
// tells.
[[noreturn]] void RunNamespace(pid_t work, int tellFd) {
    WorkEnd end;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(-1, &status, WUNTRACED | __WALL);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) break;
        if (done != work) continue;
        if (WIFSTOPPED(status)) {
            if (end.stoppedBy == 0) end.stoppedBy = WSTOPSIG(status);
            kill(work, SIGKILL);
            continue;
        }
        end.status = status;
        break;
    }
    end.leftBehind = EndTheNamespace() ? 1 : 0;
    WriteAll(tellFd, std::string(reinterpret_cast<const char*>(&end), sizeof end));
    _exit(0);
}

// Ends the process as a wait status says its child ended.
[[noreturn]] void EndAs(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    EndAsStopped(WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
}

// The process between the validator and a namespace's first: it waits for
// that process, passes on what it told ("left", "stopped N" on the mark
// pipe), and ends as the work ended. A stop could only come from outside
// the namespace; it is ended as well.
[[noreturn]] void EndAsNamespaceEnds(pid_t first, int tellFd, int markFd) {
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(first, &status, WUNTRACED);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) _exit(126);
        if (WIFSTOPPED(status)) {
            kill(first, SIGKILL);
            continue;
        }
        break;
    }
    WorkEnd end;
    std::size_t got = 0;
    while (got < sizeof end) {
        const ssize_t part = read(tellFd, reinterpret_cast<char*>(&end) + got, sizeof end - got);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    // Killed before it could tell: ended as it was.
    if (got < sizeof end) EndAs(status);
    if (end.leftBehind != 0) WriteAll(markFd, "left\n");
    if (end.stoppedBy != 0) WriteAll(markFd, "stopped " + vekHost::IntText(end.stoppedBy) + "\n");
    close(markFd);
    EndAs(end.status);
}

// The forked child, before the work: a session and process group of its
// own, its folder, its memory limit, its streams. Then the work, whose
// message goes on its own pipe just before the child ends.
[[noreturn]] void RunInChild(const ChildBody& body, const ChildRequest& request, int messageFd,
                             int outFd, int errFd, int markFd, pid_t parent) {
    // Nothing outlives a validator that was killed: the check goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(126);
    setsid();
    if (!request.workingFolder.empty() && chdir(request.workingFolder.c_str()) != 0) {
        WriteAll(errFd,
                 "cannot enter " + request.workingFolder + ": " + std::strerror(errno) + "\n");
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
    CloseDescriptorsFrom(3, messageFd, markFd);
    // The work in a PID namespace of its own where the kernel allows one:
    // it sees neither the validator nor any process outside, and whatever
    // it starts ends with the namespace. The namespace's first process
    // only waits: signals sent inside the namespace cannot end it, as they
    // must end the work.
    int tell[2] = {-1, -1};
    if (NextChildInOwnPidNamespace() && pipe2(tell, O_CLOEXEC) == 0) {
        const pid_t first = fork();
        if (first > 0) {
            close(tell[1]);
            close(messageFd);
            EndAsNamespaceEnds(first, tell[0], markFd);
        }
        if (first == 0) {
            close(tell[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A group of its own: a signal the work sends its group stays in the namespace.
            setsid();
            const pid_t work = fork();
            if (work > 0) {
                close(messageFd);
                close(markFd);
                RunNamespace(work, tell[1]);
            }
            if (work < 0) _exit(126);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(tell[1]);
        }
    }
    // The mark is the host's alone to write.
    close(markFd);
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
// A child found stopped is killed, and the signal that stopped it kept in
// *stoppedBy: nobody would go on with it.
bool HasEnded(pid_t child, int* stoppedBy) {
    siginfo_t info{};
    for (;;) {
        info.si_pid = 0;
        const int done =
            waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
        if (done < 0 && errno == EINTR) continue;
        if (done == 0 && info.si_pid == child && info.si_code == CLD_STOPPED) {
            if (*stoppedBy == 0) *stoppedBy = info.si_status;
            kill(child, SIGKILL);
            // The stop is consumed, so that the next look sees the end.
            siginfo_t consumed{};
            waitid(P_PID, static_cast<id_t>(child), &consumed, WSTOPPED | WNOHANG);
            return false;
        }
        return done < 0 || info.si_pid == child;
    }
}

// The guard StartProcessGuard started: a child that is no check's.
pid_t processGuard = 0;

// This process's children but one, from /proc: with the validator a child
// subreaper, every process a check left behind becomes one as its parent ends.
std::vector<pid_t> ChildrenBut(pid_t excluded) {
    std::vector<pid_t> children;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid == excluded || pid == processGuard) continue;
        const int fd =
            open(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char line[512];
        const ssize_t got = read(fd, line, sizeof line - 1);
        close(fd);
        if (got <= 0) continue;
        line[got] = '\0';
        // pid (name) state parent ...: the name may hold anything, so from its last ')'.
        const char* end = std::strrchr(line, ')');
        char state = 0;
        long parent = 0;
        if (end != nullptr && std::sscanf(end + 1, " %c %ld", &state, &parent) == 2 &&
            parent == self)
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

// Kills and reaps every process the check left behind, in whatever session
// it moved to; their own children come to this process in turn. How many
// there were.
std::size_t KillLeftBehind(pid_t child) {
    std::size_t found = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::vector<pid_t> left = ChildrenBut(child);
        if (left.empty()) break;
        found += left.size();
        for (pid_t pid : left) kill(pid, SIGKILL);
        for (pid_t pid : left)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    return found;
}

}  // namespace

namespace {

volatile pid_t watchedProcess = 0;
volatile sig_atomic_t passedOn = 0;

void PassOn(int signal) {
    passedOn = signal;
    if (watchedProcess > 0) kill(watchedProcess, signal);
}

}  // namespace

void* SharedMemory(std::size_t bytes, std::string* error) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) return memory;
    *error = std::string("mmap: ") + std::strerror(errno);
    return nullptr;
}

bool WatchFromOutside(const OutsideWatcher& watcher, std::string* error) {
    const pid_t watcherProcess = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != watcherProcess) _exit(2);
        return true;
    }
    watchedProcess = child;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) {
        struct sigaction action {};
        action.sa_handler = PassOn;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // A signal sent to the run (a terminal's interrupt reaches both)
            // ends it as it would any process; the plug-in is not blamed.
            const int end = passedOn != 0 ? code : watcher.ended(watcher.context, code);
            std::fflush(nullptr);
            // Ended by a signal and nothing to add: ended so here too.
            if (WIFSIGNALED(status) && end == code) EndAsStopped(WTERMSIG(status));
            _exit(end);
        }
        if (done < 0 && errno != EINTR) _exit(2);
        int overdueStatus = 0;
        if (watcher.overdue(watcher.context, &overdueStatus)) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            std::fflush(nullptr);
            _exit(overdueStatus);
        }
        SleepMilliseconds(watcher.periodMs);
    }
}

namespace {

volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void HoldStopSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int StopRequested() { return stopSignal; }

void EndAsStopped(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Called from the signal's own handler too, where it is blocked.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

namespace {

// The state letter of /proc/PID/stat: 'T' stopped, 'R', 'S', ...; 0 when gone.
char ProcessState(pid_t pid) {
    const int fd = open(("/proc/" + vekHost::IntText(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char line[512];
    const ssize_t got = read(fd, line, sizeof line - 1);
    close(fd);
    if (got <= 0) return 0;
    line[got] = '\0';
    const char* end = std::strrchr(line, ')');
    return end != nullptr && end[1] == ' ' ? end[2] : 0;
}

// The guard's life: watches its parent until it ends, then removes the folder.
[[noreturn]] void GuardProcess(pid_t guarded, int endFd, const std::string& removeOnEnd) {
    // Longer than a stop of the whole job takes to reach the guard too.
    constexpr int kStopNoticedMs = 100;
    constexpr int kLookMs = 20;
    int stoppedFor = 0;
    for (;;) {
        pollfd end{endFd, POLLIN, 0};
        const int ready = poll(&end, 1, kLookMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) break;  // end of file: the guarded process has ended
        if (ProcessState(guarded) != 'T') {
            stoppedFor = 0;
            continue;
        }
        stoppedFor += kLookMs;
        if (stoppedFor >= kStopNoticedMs) {
            kill(guarded, SIGCONT);
            stoppedFor = 0;
        }
    }
    std::error_code ignored;
    if (!removeOnEnd.empty()) std::filesystem::remove_all(removeOnEnd, ignored);
    _exit(0);
}

}  // namespace

bool AdoptOrphans() { return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

std::size_t KillChildren() { return KillLeftBehind(0); }

bool StartProcessGuard(const std::string& removeOnEnd, std::string* error) {
    if (processGuard != 0) {
        *error = "a guard runs already";
        return false;
    }
    int endPipe[2] = {-1, -1};
    if (pipe2(endPipe, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t guarded = getpid();
    std::fflush(nullptr);
    const pid_t guard = fork();
    if (guard < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        CloseBoth(endPipe);
        return false;
    }
    if (guard == 0) {
        // Out of the way of the terminal's interrupt, which is the guarded
        // process's to take; nothing of it held but the pipe.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        CloseDescriptorsFrom(0, endPipe[0], endPipe[0]);
        GuardProcess(guarded, endPipe[0], removeOnEnd);
    }
    close(endPipe[0]);
    // The write end stays open, close-on-exec, for this process's life.
    processGuard = guard;
    return true;
}

ChildOutcome RunChild(const ChildBody& body, const ChildRequest& request) {
    ChildOutcome outcome;
    int messagePipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // The namespace's first process tells on it what it had to kill.
    int markPipe[2] = {-1, -1};
    // Every end close-on-exec: a program the work starts inherits none.
    if (pipe2(messagePipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(markPipe, O_CLOEXEC) != 0) {
        outcome.how = std::string("pipe: ") + std::strerror(errno);
        CloseBoth(messagePipe);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        CloseBoth(markPipe);
        return outcome;
    }
    // What the check leaves behind comes back to this process, wherever it
    // went, to be killed.
    static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = DeadlineAfter(request.timeoutMs);
    const pid_t child = fork();
    if (child < 0) {
        outcome.how = std::string("fork: ") + std::strerror(errno);
        CloseBoth(messagePipe);
        CloseBoth(outPipe);
        CloseBoth(errPipe);
        CloseBoth(markPipe);
        return outcome;
    }
    if (child == 0) {
        close(messagePipe[0]);
        close(outPipe[0]);
        close(errPipe[0]);
        close(markPipe[0]);
        RunInChild(body, request, messagePipe[1], outPipe[1], errPipe[1], markPipe[1], parent);
    }
    for (int* writeEnd : {&messagePipe[1], &outPipe[1], &errPipe[1], &markPipe[1]}) {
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
    int stoppedBy = 0;
    for (;;) {
        if (HasEnded(child, &stoppedBy)) {
            ended = true;
            break;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            timedOut = true;
            break;
        }
        if (stopSignal != 0) break;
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
    // Ended, it leaves its children to this process: only then are they found.
    siginfo_t ending{};
    while (waitid(P_PID, static_cast<id_t>(child), &ending, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {}
    // Killed here, the child leaves its namespace's first process behind,
    // which is the host's own: what is left then is killed but not told.
    const bool leftBehind = subreaper && KillLeftBehind(child) > 0;
    if (ended && stoppedBy == 0) outcome.leftProcessBehind |= leftBehind;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    ReadKept(&pipes, request.keptBytes, 0);
    std::string marks;
    fcntl(markPipe[0], F_SETFL, fcntl(markPipe[0], F_GETFL) | O_NONBLOCK);
    char markBytes[256];
    for (ssize_t got;
         (got = read(markPipe[0], markBytes, sizeof markBytes)) > 0 || (got < 0 && errno == EINTR);)
        if (got > 0) marks.append(markBytes, static_cast<std::size_t>(got));
    outcome.leftProcessBehind |= marks.find("left\n") != std::string::npos;
    const std::size_t stopped = marks.find("stopped ");
    if (stopped != std::string::npos && stoppedBy == 0)
        stoppedBy = std::atoi(marks.c_str() + stopped + 8);
    CloseBoth(messagePipe);
    CloseBoth(outPipe);
    CloseBoth(errPipe);
    CloseBoth(markPipe);

    if (!ended && !timedOut) {
        outcome.end = ChildOutcome::End::kNotStarted;
        outcome.how = "stopped by signal " + vekHost::IntText(stopSignal) + " (" +
                      SignalName(stopSignal) + ")";
    } else if (timedOut) {
        outcome.end = ChildOutcome::End::kTimedOut;
        outcome.how = "timed out after " + vekHost::IntText(request.timeoutMs) + " ms";
    } else if (stoppedBy != 0) {
        outcome.end = ChildOutcome::End::kKilled;
        outcome.signal = stoppedBy;
        outcome.how = "stopped by signal " + vekHost::IntText(stoppedBy) + " (" +
                      SignalName(stoppedBy) + "), and killed";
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
        *error =
            std::string("cannot point standard output at standard error: ") + std::strerror(errno);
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
// Signals that end a process, sent to it: RunGuest comes back from them too
// once GuardProcessEnds has run.
constexpr int kEndingSignals[] = {SIGTERM, SIGALRM};

// The way back from a guest's end, and what the handlers found. Set only
// by the host's one thread that calls the guest, which is also the thread
// a synchronous fault is delivered to.
sigjmp_buf guestReturn;
volatile sig_atomic_t guestArmed = 0;
volatile sig_atomic_t guestSignal = 0;
uintptr_t guestAddress = 0;
bool guestHandlersSet = false;
bool processEndsGuarded = false;
// The thread that calls the guest, its process (a process the guest forks
// inside a call is not it), and what a trapped end of the process by a
// system call held.
volatile pid_t guestThread = 0;
volatile pid_t guestProcess = 0;
volatile long guestEndStatus = 0;
volatile sig_atomic_t guestEndedByCall = 0;
// Another thread ended the process while a call ran: it waits for ever and
// the calling thread is sent SIGSYS to come back.
volatile sig_atomic_t otherThreadEnded = 0;

// A guest set a handler of one of its signals; the host sets its own
// again after the call. settingOwnHandlers: the host is doing so itself.
volatile sig_atomic_t settingOwnHandlers = 0;

// The two words the host's own exit system calls carry, and the filter
// lets through; any other such call is trapped (SIGSYS).
uint32_t passWords[2] = {0, 0};

pid_t ThreadNumber() { return static_cast<pid_t>(syscall(SYS_gettid)); }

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

// The arguments of a trapped system call, and where its result goes.
struct TrappedArguments {
    long values[4] = {0, 0, 0, 0};
};

TrappedArguments SystemCallArguments(void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
    TrappedArguments arguments;
#if defined(__x86_64__)
    const int registers[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10};
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.gregs[registers[i]]);
#elif defined(__i386__)
    const int registers[] = {REG_EBX, REG_ECX, REG_EDX, REG_ESI};
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.gregs[registers[i]]);
#elif defined(__aarch64__)
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.regs[i]);
#else
    (void)machine;
#endif
    return arguments;
}

void SetSystemCallResult(void* context, long result) {
    auto* machine = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    machine->uc_mcontext.gregs[REG_RAX] = result;
#elif defined(__i386__)
    machine->uc_mcontext.gregs[REG_EAX] = static_cast<greg_t>(result);
#elif defined(__aarch64__)
    machine->uc_mcontext.regs[0] = static_cast<unsigned long long>(result);
#else
    (void)machine;
    (void)result;
#endif
}

#if defined(__x86_64__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kNativeArchitecture = 0;
#endif

[[noreturn]] void EndAsIfUnhandled(int signal) { EndAsStopped(signal); }

void OnGuestCrash(int signal, siginfo_t* /*info*/, void* context) {
    // Not the guest's: the default action, as if no handler were set.
    if (guestArmed == 0) EndAsIfUnhandled(signal);
    guestArmed = 0;
    guestSignal = signal;
    guestAddress = FaultingInstruction(context);
    siglongjmp(guestReturn, 1);
}

// SIGTERM, SIGALRM: in a call, the run ends with what it has; outside one,
// as the system would end it.
void OnEndingSignal(int signal) {
    if (guestArmed == 0 || ThreadNumber() != guestThread) EndAsIfUnhandled(signal);
    guestArmed = 0;
    guestSignal = -signal;
    siglongjmp(guestReturn, 1);
}

// si_code of a SIGSYS the filter raised (SYS_SECCOMP, which not every
// C library's headers name).
constexpr int kTrappedByFilter = 1;

// An exit system call the filter trapped, or the calling thread sent back
// by another thread that made one.
void OnTrappedCall(int /*signal*/, siginfo_t* info, void* context) {
    const bool inCall = guestArmed != 0 && ThreadNumber() == guestThread;
    if (info->si_code != kTrappedByFilter) {
        if (inCall && otherThreadEnded != 0) {
            guestArmed = 0;
            guestEndedByCall = 1;
            siglongjmp(guestReturn, 2);
        }
        return;
    }
    if (info->si_arch != kNativeArchitecture || info->si_syscall < 0) {
        // A system call in another architecture's numbering: the host makes none.
        if (!inCall) EndAsIfUnhandled(SIGSYS);
        guestArmed = 0;
        guestSignal = SIGSYS;
        guestAddress = FaultingInstruction(context);
        siglongjmp(guestReturn, 1);
    }
    const TrappedArguments arguments = SystemCallArguments(context);
    if (info->si_syscall == SYS_rt_sigaction) {
        // A handler of the guest's signals set: let through, and set back
        // once the call in progress returns.
        if (settingOwnHandlers == 0) detail::guestHandlersChanged = 1;
        const long result = syscall(
            SYS_rt_sigaction, arguments.values[0], arguments.values[1], arguments.values[2],
            arguments.values[3], static_cast<long>(passWords[0]), static_cast<long>(passWords[1]));
        SetSystemCallResult(context, result < 0 ? -errno : result);
        return;
    }
#if defined(__i386__)
    if (info->si_syscall == SYS_signal || info->si_syscall == SYS_sigaction) {
        SetSystemCallResult(context, -EPERM);
        return;
    }
#endif
    const long status = arguments.values[0];
    if (inCall) {
        guestArmed = 0;
        guestEndStatus = status;
        guestEndedByCall = 1;
        siglongjmp(guestReturn, 2);
    }
    if (guestArmed != 0 && info->si_syscall == SYS_exit_group && getpid() == guestProcess) {
        // The process's end, from a thread the guest started while its call
        // runs: the call is brought back instead, and this thread waits.
        guestEndStatus = status;
        otherThreadEnded = 1;
        syscall(SYS_tgkill, getpid(), guestThread, SIGSYS);
        for (;;) pause();
    }
    // The host's own end, or a thread's: made again, let through.
    syscall(info->si_syscall, status, static_cast<long>(passWords[0]),
            static_cast<long>(passWords[1]));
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
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 &&
        info.dli_fname != nullptr && info.dli_fbase != nullptr) {
        const char* slash = std::strrchr(info.dli_fname, '/');
        const char* file = slash != nullptr ? slash + 1 : info.dli_fname;
        std::snprintf(
            hex, sizeof hex, "%llx",
            static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(info.dli_fbase)));
        return std::string(file) + "+0x" + hex;
    }
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(address));
    return std::string("0x") + hex;
}

bool SetHandler(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

bool SetSimpleHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

bool SetCrashHandlers() {
    settingOwnHandlers = 1;
    detail::guestHandlersChanged = 0;
    struct Done {
        ~Done() { settingOwnHandlers = 0; }
    } done;
    bool set = true;
    for (int signal : kCrashSignals) set = SetHandler(signal, OnGuestCrash) && set;
    if (processEndsGuarded) {
        set = SetHandler(SIGSYS, OnTrappedCall) && set;
        for (int signal : kEndingSignals) set = SetSimpleHandler(signal, OnEndingSignal) && set;
        set = SetSimpleHandler(SIGXFSZ, SIG_IGN) && set;
    }
    return set;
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
    return SetCrashHandlers() && std::atexit(OnGuestExit) == 0;
}

// Disarmed however body leaves, an exception included.
void CallArmed(void (*body)(void*), void* argument) {
    struct Armed {
        Armed() { guestArmed = 1; }
        ~Armed() { guestArmed = 0; }
    } armed;
    body(argument);
}

// A seccomp program written with named places to jump to: each jump names
// the places its true and false ways go to, resolved once all are placed.
class FilterProgram {
public:
    void Load(uint32_t offset) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset), -1, -1); }
    void Return(uint32_t action) { Add(BPF_STMT(BPF_RET | BPF_K, action), -1, -1); }
    // Jumps to ifTrue or ifFalse (a place's number, or -1 for the next one).
    void Jump(uint16_t test, uint32_t value, int ifTrue, int ifFalse) {
        Add(BPF_JUMP(BPF_JMP | test | BPF_K, value, 0, 0), ifTrue, ifFalse);
    }
    void Place(int place) {
        if (places_.size() <= static_cast<std::size_t>(place))
            places_.resize(static_cast<std::size_t>(place) + 1);
        places_[static_cast<std::size_t>(place)] = code_.size();
    }
    std::vector<sock_filter> Resolved() const {
        std::vector<sock_filter> code = code_;
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (targets_[i].first >= 0) code[i].jt = Offset(i, targets_[i].first);
            if (targets_[i].second >= 0) code[i].jf = Offset(i, targets_[i].second);
        }
        return code;
    }

private:
    void Add(sock_filter instruction, int ifTrue, int ifFalse) {
        code_.push_back(instruction);
        targets_.emplace_back(ifTrue, ifFalse);
    }
    uint8_t Offset(std::size_t from, int place) const {
        return static_cast<uint8_t>(places_[static_cast<std::size_t>(place)] - from - 1);
    }
    std::vector<sock_filter> code_;
    std::vector<std::pair<int, int>> targets_;
    std::vector<std::size_t> places_;
};

// Where an argument's low word lies in seccomp_data (little-endian), and its high word.
constexpr uint32_t LowWord(int argument) {
    return static_cast<uint32_t>(offsetof(seccomp_data, args) +
                                 8 * static_cast<std::size_t>(argument));
}
constexpr uint32_t HighWord(int argument) { return LowWord(argument) + 4; }

// Lets the call through when its arguments first and first + 1 hold the
// pass words; jumps to trap otherwise.
void AllowWithPassWords(FilterProgram* filter, int first, int trap) {
    filter->Load(LowWord(first));
    filter->Jump(BPF_JEQ, passWords[0], -1, trap);
    filter->Load(LowWord(first + 1));
    filter->Jump(BPF_JEQ, passWords[1], -1, trap);
    filter->Return(SECCOMP_RET_ALLOW);
}

// Traps every exit and exit_group without the pass words in its second and
// third arguments, every rt_sigaction that sets a handler of one of the
// guest's signals without them in its fifth and sixth, and every system
// call of another numbering than this processor's own.
std::vector<sock_filter> EndsFilter() {
    enum Place { kTrap, kExitCall, kSignalCall, kSetsOurs, kPassedIn4 };
    FilterProgram filter;
    filter.Load(offsetof(seccomp_data, arch));
    filter.Jump(BPF_JEQ, kNativeArchitecture, -1, kTrap);
    filter.Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    filter.Jump(BPF_JGE, 0x40000000u, kTrap, -1);  // the x32 numbering
#endif
#if defined(__i386__)
    // The old calls that set a handler: the host makes none.
    filter.Jump(BPF_JEQ, SYS_signal, kTrap, -1);
    filter.Jump(BPF_JEQ, SYS_sigaction, kTrap, -1);
#endif
    filter.Jump(BPF_JEQ, SYS_exit_group, kExitCall, -1);
    filter.Jump(BPF_JEQ, SYS_exit, kExitCall, -1);
    filter.Jump(BPF_JEQ, SYS_rt_sigaction, kSignalCall, -1);
    filter.Return(SECCOMP_RET_ALLOW);

    filter.Place(kExitCall);
    AllowWithPassWords(&filter, 1, kTrap);

    filter.Place(kSignalCall);
    filter.Load(LowWord(0));
    for (int signal : kCrashSignals)
        filter.Jump(BPF_JEQ, static_cast<uint32_t>(signal), kSetsOurs, -1);
    for (int signal : kEndingSignals)
        filter.Jump(BPF_JEQ, static_cast<uint32_t>(signal), kSetsOurs, -1);
    filter.Jump(BPF_JEQ, SIGSYS, kSetsOurs, -1);
    filter.Jump(BPF_JEQ, SIGXFSZ, kSetsOurs, -1);
    filter.Return(SECCOMP_RET_ALLOW);
    // Asking for the handler alone (a null action) is let through.
    filter.Place(kSetsOurs);
    filter.Load(LowWord(1));
    filter.Jump(BPF_JEQ, 0, -1, kPassedIn4);
    filter.Load(HighWord(1));
    filter.Jump(BPF_JEQ, 0, -1, kPassedIn4);
    filter.Return(SECCOMP_RET_ALLOW);
    filter.Place(kPassedIn4);
    AllowWithPassWords(&filter, 4, kTrap);

    filter.Place(kTrap);
    filter.Return(SECCOMP_RET_TRAP);
    return filter.Resolved();
}

}  // namespace

bool GuardProcessEnds(std::string* error) {
    if (processEndsGuarded) return true;
    signal(SIGXFSZ, SIG_IGN);
    // The leak check's tracer blocks every signal and sets handlers of its
    // own: a call the filter trapped there would kill it, and the check
    // would wait for it for ever. The sanitizer takes such an end for its
    // own report anyway.
    if (UnderSanitizer()) return true;
    if (kNativeArchitecture == 0) {
        *error = "no seccomp filter is written for this processor";
        return false;
    }
    if (getrandom(passWords, sizeof passWords, 0) != static_cast<ssize_t>(sizeof passWords)) {
        *error = std::string("getrandom: ") + std::strerror(errno);
        return false;
    }
    const std::vector<sock_filter> program = EndsFilter();
    sock_fprog filter{static_cast<unsigned short>(program.size()),
                      const_cast<sock_filter*>(program.data())};
    // The handler first: a trapped call with none set would end the process.
    if (!SetHandler(SIGSYS, OnTrappedCall)) {
        *error = std::string("sigaction: ") + std::strerror(errno);
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0) {
        *error = std::string("seccomp: ") + std::strerror(errno);
        return false;
    }
    processEndsGuarded = true;
    if (guestHandlersSet) SetCrashHandlers();
    return true;
}

void EndProcessNow(int status) {
    if (processEndsGuarded)
        syscall(SYS_exit_group, static_cast<long>(status), static_cast<long>(passWords[0]),
                static_cast<long>(passWords[1]));
    _exit(status);
}

namespace detail {

volatile sig_atomic_t guestHandlersChanged = 0;

void PutGuestHandlersBack() {
    // Only a guest's change is seen, by the filter; without the filter the
    // handlers are set again as RunGuest returns.
    if (guestHandlersSet) SetCrashHandlers();
}

}  // namespace detail

GuestEnd RunGuest(void (*body)(void*), void* argument, GuestLastWords /*lastWords*/,
                  int /*exitStatus*/) {
    GuestEnd end;
    if (!guestHandlersSet) guestHandlersSet = SetGuestHandlers();
    guestThread = ThreadNumber();
    guestProcess = getpid();
    if (sigsetjmp(guestReturn, 1) == 0) {
        CallArmed(body, argument);
        return end;
    }
    // Back from a handler: guestSignal tells which.
    if (guestSignal > 0) {
        end.kind = GuestEnd::Kind::kCrashed;
        end.what = std::string(SignalName(guestSignal)) + " at " + PlaceOf(guestAddress);
    } else if (guestSignal < 0) {
        end.kind = GuestEnd::Kind::kSignalled;
        end.what = SignalName(-guestSignal);
    } else if (guestEndedByCall != 0) {
        end.kind = GuestEnd::Kind::kExited;
        end.what = std::string(otherThreadEnded != 0 ? "_exit or exit_group from another thread"
                                                     : "_exit or exit_group") +
                   " with status " + vekHost::IntText(static_cast<int>(guestEndStatus));
    } else {
        end.kind = GuestEnd::Kind::kExited;
        end.what = "exit";
    }
    guestSignal = 0;
    guestEndedByCall = 0;
    // The handlers as they were: the guest may have changed them before it ended.
    SetCrashHandlers();
    return end;
}

// ---- threads -----------------------------------------------------------------

std::vector<ThreadInfo> ProcessThreads() {
    std::vector<ThreadInfo> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return threads;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        ThreadInfo thread;
        thread.id = std::strtoull(entry->d_name, nullptr, 10);
        const int fd = open(("/proc/self/task/" + std::string(entry->d_name) + "/comm").c_str(),
                            O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char name[64];
            const ssize_t got = read(fd, name, sizeof name - 1);
            if (got > 0) thread.name.assign(name, static_cast<std::size_t>(got));
            while (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
            close(fd);
        }
        threads.push_back(thread);
    }
    closedir(tasks);
    return threads;
}

bool ReadyProcessBarrier() {
    static const bool ready =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return ready;
}

void ProcessBarrier() { syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); }

// ---- the report's own stream --------------------------------------------------

long CurrentProcessId() { return static_cast<long>(getpid()); }

FileIdentity IdentityOf(std::FILE* stream) {
    FileIdentity identity;
    struct stat status {};
    if (stream == nullptr || fstat(fileno(stream), &status) != 0) return identity;
    identity.known = true;
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.file = static_cast<unsigned long long>(status.st_ino);
    return identity;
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
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

}  // namespace vekHostPlatform
