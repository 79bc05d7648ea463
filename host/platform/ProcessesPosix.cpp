// The POSIX side's child processes: a check's child, in a PID namespace
// where the kernel allows one, a program run with its output, the watcher
// a run continues under, the guard that outlives validate, and the stop
// signals held between checks.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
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
#include "platform/PosixShared.h"

extern char** environ;

namespace vekHostPlatform {

namespace {

std::string KilledBy(int signal) {
    return "killed by signal " + vekHost::IntText(signal) + " (" + SignalName(signal) + ")";
}

// Writes the whole text, through interruptions; false when the descriptor
// takes no more.
bool WriteAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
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

// The outcome of a child whose time ran out.
void SetTimedOut(int timeoutMs, ChildOutcome* outcome) {
    outcome->end = ChildOutcome::End::kTimedOut;
    outcome->how = "timed out after " + vekHost::IntText(timeoutMs) + " ms";
}

// The outcome of a child that ended by itself, from its wait status:
// killed by a signal, or exited.
void SetEndOfStatus(int status, ChildOutcome* outcome) {
    if (WIFSIGNALED(status)) {
        outcome->end = ChildOutcome::End::kKilled;
        outcome->signal = WTERMSIG(status);
        outcome->how = KilledBy(outcome->signal);
        return;
    }
    outcome->end = ChildOutcome::End::kExited;
    outcome->exitCode = WEXITSTATUS(status);
}

// Waits for the child as the outcome's end, killing it at the deadline.
void Finish(pid_t child, Clock::time_point started, Clock::time_point deadline, int timeoutMs,
            ChildOutcome* outcome) {
    int status = 0;
    rusage usage{};
    if (!WaitUntil(child, deadline, &status, &usage)) {
        kill(child, SIGKILL);
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
        SetTimedOut(timeoutMs, outcome);
    } else {
        SetEndOfStatus(status, outcome);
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

bool WriteChildMessage(const std::string& text) { return WriteAll(STDOUT_FILENO, text); }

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

// Where the kernel allows one, the rest of this process's work goes on in
// a PID namespace of its own, two processes down: this process ends as the
// work ends (EndAsNamespaceEnds), and the namespace's first process only
// waits, as signals sent inside the namespace cannot end it, and they must
// end the work. Comes back in the work's process, or here when there is no
// namespace.
void MoveIntoOwnPidNamespace(int messageFd, int markFd) {
    int tell[2] = {-1, -1};
    if (!NextChildInOwnPidNamespace() || pipe2(tell, O_CLOEXEC) != 0) return;
    const pid_t first = fork();
    if (first > 0) {
        close(tell[1]);
        close(messageFd);
        EndAsNamespaceEnds(first, tell[0], markFd);
    }
    if (first < 0) return;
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
    // it starts ends with the namespace.
    MoveIntoOwnPidNamespace(messageFd, markFd);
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

namespace {

// A check child's four pipes: its message, its two streams, and what the
// namespace's first process tells of what it had to kill. Every end
// close-on-exec: a program the work starts inherits none.
struct ChildPipes {
    int message[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int mark[2] = {-1, -1};

    bool Open(std::string* error) {
        if (pipe2(message, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 &&
            pipe2(err, O_CLOEXEC) == 0 && pipe2(mark, O_CLOEXEC) == 0)
            return true;
        *error = std::string("pipe: ") + std::strerror(errno);
        CloseAll();
        return false;
    }
    // In the parent once the child has its copies.
    void CloseWriteEnds() {
        for (int* writeEnd : {&message[1], &out[1], &err[1], &mark[1]}) {
            close(*writeEnd);
            *writeEnd = -1;
        }
    }
    void CloseAll() {
        CloseBoth(message);
        CloseBoth(out);
        CloseBoth(err);
        CloseBoth(mark);
    }
};

// How the wait for a check's child ended: it ended by itself, its time ran
// out, or a stop was asked for (neither of the two). stoppedBy: a signal
// that stopped it, after which it was killed.
struct ChildWait {
    bool ended = false;
    bool timedOut = false;
    int stoppedBy = 0;
};

// Reads the child's pipes while it runs; its end is looked for between
// reads, not the end of its streams, which a process it started may hold.
ChildWait WaitReading(pid_t child, Clock::time_point deadline, std::size_t keptBytes,
                      std::vector<KeptPipe>* pipes) {
    ChildWait wait;
    for (;;) {
        if (HasEnded(child, &wait.stoppedBy)) {
            wait.ended = true;
            return wait;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            wait.timedOut = true;
            return wait;
        }
        if (stopSignal != 0) return wait;
        ReadKept(pipes, keptBytes, left < 0 || left > 20 ? 20 : left);
    }
}

// What the namespace's first process told on the mark pipe: "left" when it
// found processes left behind, "stopped N" when it killed a stopped work.
void ReadMarks(int markFd, ChildOutcome* outcome, int* stoppedBy) {
    std::string marks;
    fcntl(markFd, F_SETFL, fcntl(markFd, F_GETFL) | O_NONBLOCK);
    char markBytes[256];
    for (ssize_t got;
         (got = read(markFd, markBytes, sizeof markBytes)) > 0 || (got < 0 && errno == EINTR);)
        if (got > 0) marks.append(markBytes, static_cast<std::size_t>(got));
    outcome->leftProcessBehind |= marks.find("left\n") != std::string::npos;
    const std::size_t stopped = marks.find("stopped ");
    if (stopped != std::string::npos && *stoppedBy == 0)
        *stoppedBy = std::atoi(marks.c_str() + stopped + 8);
}

// The outcome's end and its words, from the wait and the wait status.
void DecideEnd(const ChildWait& wait, int status, int timeoutMs, ChildOutcome* outcome) {
    if (!wait.ended && !wait.timedOut) {
        outcome->end = ChildOutcome::End::kNotStarted;
        outcome->how = "stopped by signal " + vekHost::IntText(stopSignal) + " (" +
                       SignalName(stopSignal) + ")";
    } else if (wait.timedOut) {
        SetTimedOut(timeoutMs, outcome);
    } else if (wait.stoppedBy != 0) {
        outcome->end = ChildOutcome::End::kKilled;
        outcome->signal = wait.stoppedBy;
        outcome->how = "stopped by signal " + vekHost::IntText(wait.stoppedBy) + " (" +
                       SignalName(wait.stoppedBy) + "), and killed";
    } else {
        SetEndOfStatus(status, outcome);
    }
}

}  // namespace

ChildOutcome RunChild(const ChildBody& body, const ChildRequest& request) {
    ChildOutcome outcome;
    ChildPipes pipes;
    if (!pipes.Open(&outcome.how)) return outcome;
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
        pipes.CloseAll();
        return outcome;
    }
    if (child == 0) {
        for (int readEnd : {pipes.message[0], pipes.out[0], pipes.err[0], pipes.mark[0]})
            close(readEnd);
        RunInChild(body, request, pipes.message[1], pipes.out[1], pipes.err[1], pipes.mark[1],
                   parent);
    }
    pipes.CloseWriteEnds();
    for (int fd : {pipes.message[0], pipes.out[0], pipes.err[0]})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::vector<KeptPipe> kept = {{pipes.message[0], &outcome.message},
                                  {pipes.out[0], &outcome.standardOutput},
                                  {pipes.err[0], &outcome.standardError}};
    ChildWait wait = WaitReading(child, deadline, request.keptBytes, &kept);
    // What the child wrote before it ended is in the pipes now; a stream
    // still open after that is held by another process.
    if (wait.ended) {
        ReadKept(&kept, request.keptBytes, 0);
        ReadKept(&kept, request.keptBytes, 0);
        for (const KeptPipe& pipe : kept) outcome.leftProcessBehind |= !pipe.ended;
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
    if (wait.ended && wait.stoppedBy == 0) outcome.leftProcessBehind |= leftBehind;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    ReadKept(&kept, request.keptBytes, 0);
    ReadMarks(pipes.mark[0], &outcome, &wait.stoppedBy);
    pipes.CloseAll();
    DecideEnd(wait, status, request.timeoutMs, &outcome);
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

}  // namespace vekHostPlatform
