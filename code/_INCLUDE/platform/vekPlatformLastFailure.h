// vekPlatformLastFailure.h - the last failure a platform side keeps, for
// LastErrorText and HandBackLastError (vekPlatform.h).
//
// A failure is the system's own number (errno on POSIX, GetLastError on
// Win32) or a text of the seam's own where the system has no word for the
// refusal; never both, so the text a caller reads names the one that
// happened last.
#ifndef VEK_PLATFORM_LAST_FAILURE_H
#define VEK_PLATFORM_LAST_FAILURE_H

namespace vekPlatform {

// An aggregate, so a side's one instance is constant-initialized: the SDK's
// objects need no start-up work.
template <typename Code>
struct LastFailure {
    Code code;            // 0 when the last failure was a refusal, or none
    const char* refusal;  // null unless the last failure was a refusal

    // Keeps the system's number; answers what the caller returns.
    template <typename T>
    T Failed(Code system, T result) {
        code = system;
        refusal = nullptr;
        return result;
    }

    template <typename T>
    T Refused(const char* why, T result) {
        code = 0;
        refusal = why;
        return result;
    }
};

}  // namespace vekPlatform

#endif  // VEK_PLATFORM_LAST_FAILURE_H
