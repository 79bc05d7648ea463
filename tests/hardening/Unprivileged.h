// Running a call where file permissions bite: here when the test is not
// root, or else in a child that gives up its privileges first (to nobody).
#ifndef VEK_TESTS_HARDENING_UNPRIVILEGED_H
#define VEK_TESTS_HARDENING_UNPRIVILEGED_H

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// call's result (0 to 99), or -1 when no unprivileged child could run it.
inline int CallUnprivileged(const std::function<int()>& call) {
    if (::geteuid() != 0) return call();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(100);
        ::_exit(call());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

#endif  // VEK_TESTS_HARDENING_UNPRIVILEGED_H
