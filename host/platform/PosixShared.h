// PosixShared.h - what the POSIX side's files of the platform seam share.
#ifndef VEKHOST_PLATFORM_POSIXSHARED_H
#define VEKHOST_PLATFORM_POSIXSHARED_H

#include <signal.h>
#include <string.h>

#include <string>

namespace vekHostPlatform {

// The name every signal of the system has: SIGALRM for 14.
inline std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation == nullptr ? "unknown signal" : std::string("SIG") + abbreviation;
}

// A build under a sanitizer, which takes terabytes of address space for
// its shadow memory and runs its leak check from a tracer of its own.
inline bool UnderSanitizer() {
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

}  // namespace vekHostPlatform

#endif  // VEKHOST_PLATFORM_POSIXSHARED_H
