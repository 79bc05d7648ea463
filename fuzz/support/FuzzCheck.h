// FuzzCheck.h - a failed invariant aborts, so libFuzzer keeps the input.
#ifndef VEK_FUZZ_SUPPORT_FUZZCHECK_H
#define VEK_FUZZ_SUPPORT_FUZZCHECK_H

#include <cstdio>
#include <cstdlib>
#include <string>

// detail is printed before the abort: the tracker's report, say, which
// tells which block outlived the input.
#define FUZZ_CHECK_DETAIL(condition, detail)                                                      \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", __FILE__, __LINE__, #condition, \
                         std::string(detail).c_str());                                            \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

#define FUZZ_CHECK(condition) FUZZ_CHECK_DETAIL(condition, "")

#endif  // VEK_FUZZ_SUPPORT_FUZZCHECK_H
