// posix_spawn with both output streams on pipes, read together so that
// neither can fill up and stall the program.
#include "VekhostProcess.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

void ReadBoth(int outFd, int errFd, std::string* out, std::string* err) {
    pollfd watch[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(watch, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (watch[i].fd < 0 || watch[i].revents == 0) continue;
            const ssize_t got = read(watch[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                watch[i].fd = -1;
                --open;
            }
        }
    }
}

VekhostResult RunProgram(std::vector<std::string> texts) {
    VekhostResult result;
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(&text[0]);
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0) return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned == 0) ReadBoth(outPipe[0], errPipe[0], &result.out, &result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    if (spawned != 0) return result;

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

VekhostResult RunVekhost(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = {VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return RunProgram(texts);
}

VekhostResult RunVekhostInKibibytes(unsigned long kibibytes,
                                    const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = {"/bin/sh", "-c", "ulimit -v \"$0\" && exec \"$@\"",
                                      std::to_string(kibibytes), VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return RunProgram(texts);
}

VekhostResult RunVekhostIn(const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder,
                                      VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return RunProgram(texts);
}

VekhostResult RunVekhostOnTerminal(const std::vector<std::string>& arguments) {
    // script takes one shell command: each argument quoted for the shell.
    std::string command = "exec";
    std::vector<std::string> words = {VEKHOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (const std::string& word : words) {
        command += " '";
        for (char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    return RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"});
}

std::string ExamplePath(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }
