// The POSIX side of the host's platform seam: dlopen, /proc/self/exe, fork.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"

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

std::string DefaultPluginPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return "libcusOmni2.so";
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            return path.substr(0, path.rfind('/') + 1) + "libcusOmni2.so";
        }
        buffer.resize(buffer.size() * 2);
    }
}

const char* TextFileLineEnd() { return "\n"; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

namespace {

std::string DecimalText(long long number) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGKILL: return "SIGKILL";
    case SIGTERM: return "SIGTERM";
    case SIGTRAP: return "SIGTRAP";
    case SIGPIPE: return "SIGPIPE";
    case SIGINT: return "SIGINT";
    default: return "unknown signal";
    }
}

std::string KilledBy(int signal) {
    return "killed by signal " + DecimalText(signal) + " (" + SignalName(signal) + ")";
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

[[noreturn]] void RunInChild(const ChildBody& body, int messageFd) {
    // The parent's standard output carries its report; whatever the work
    // prints on its own goes to standard error instead.
    dup2(STDERR_FILENO, STDOUT_FILENO);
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

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Reads the message until the child closes its end or the time is up.
void ReadUntil(int fd, Clock::time_point deadline, std::string* output) {
    char buffer[4096];
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return;
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        output->append(buffer, static_cast<std::size_t>(got));
    }
}

// The child's status once it ends, or false when the time ran out first.
bool WaitUntil(pid_t child, Clock::time_point deadline, int* status) {
    for (;;) {
        const pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) return false;
        if (MillisecondsLeft(deadline) == 0) return false;
        const timespec pause{0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

ChildOutcome RunChild(const ChildBody& body, const std::vector<std::string>& /*selfArguments*/,
                      int timeoutMs) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        outcome.how = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    std::fflush(nullptr);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const pid_t child = fork();
    if (child < 0) {
        outcome.how = std::string("fork: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return outcome;
    }
    if (child == 0) {
        close(pipeFds[0]);
        RunInChild(body, pipeFds[1]);
    }
    close(pipeFds[1]);
    ReadUntil(pipeFds[0], deadline, &outcome.output);
    close(pipeFds[0]);

    int status = 0;
    if (!WaitUntil(child, deadline, &status)) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        outcome.end = ChildOutcome::End::kTimedOut;
        outcome.how = "timed out after " + DecimalText(timeoutMs) + " ms";
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::kKilled;
        outcome.how = KilledBy(WTERMSIG(status));
    } else {
        outcome.end = ChildOutcome::End::kExited;
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace vekHostPlatform
