/*
 * Starts a program, optionally collects its output through a pipe, then waits for it and reports
 * its exit code, wall time and peak memory. The output is drained before the wait, because a child
 * blocked on a full pipe would never exit.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace vekBench {

namespace {

void ReadAll(int fd, std::string* output) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output->append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // End of file and read errors other than an interruption both end the reading, with
            // what came so far kept.
            return;
        }
    }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& arguments, std::string* output) {
    ChildResult result;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    // argv points into copies, which must stay alive and unchanged until the spawn. arguments must
    // hold at least the program's path, which is not searched for in PATH.
    for (std::string& argument : copies) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    // The child's stdout, made by dup2, does not inherit close-on-exec, while the original pipe
    // ends vanish at its exec.
    if (output != nullptr && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before reading, or read would never see the end of
    // the output.
    if (output != nullptr) {
        ::close(pipeEnds[1]);
        if (spawned == 0) ReadAll(pipeEnds[0], output);
        ::close(pipeEnds[0]);
    }
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        result.error = arguments[0] + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;

    int status = 0;
    struct rusage usage {};
    // wait4 gives this child's own figures; RUSAGE_CHILDREN would give the
    // largest of every child waited for so far.
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            result.error = std::string("wait4: ") + std::strerror(errno);
            return result;
        }
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKibibytes = usage.ru_maxrss;
    // A child ended by a signal keeps the exitStatus of -1.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

}  // namespace vekBench
