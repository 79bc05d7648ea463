// Running a call with mounts of its own: a small file system that really
// fills, a file bind-mounted over another as a container's volume is. In a
// child in its own mount namespace (and, without privileges, its own user
// namespace), so nothing it mounts outlives it or shows outside it.
#ifndef VEK_TESTS_HARDENING_OWNMOUNTNAMESPACE_H
#define VEK_TESTS_HARDENING_OWNMOUNTNAMESPACE_H

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace ownMountNamespace {

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written =
        ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(file);
    return written;
}

inline bool Enter() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
               !WriteProcFile("/proc/self/setgroups", "deny") ||
               !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
               !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    // Mounts made here stay here.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace ownMountNamespace

// call's result (0 to 99), or -1 when the system gives no mount namespace.
inline int CallInOwnMountNamespace(const std::function<int()>& call) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(ownMountNamespace::Enter() ? call() : 100);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

#endif  // VEK_TESTS_HARDENING_OWNMOUNTNAMESPACE_H
