// ValidateResult.h - what one run of one conformance check came to.
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H

#include <cstdint>
#include <string>

namespace vekHost {

// kPass and kFail are the check's own verdict. kCrash: the check's process
// ended before the check did (a signal, an unhandled exception, an exit
// from the plug-in); kTimeout: it was killed at the time limit. Neither of
// those two is a verdict, and CI systems count them as errors, not
// failures. kSkip: not run, a gate check having failed.
enum class CheckStatus { kPass, kFail, kSkip, kCrash, kTimeout };

// "PASS", "FAIL", "SKIP", "CRASH", "TIMEOUT": the text's word.
inline const char* StatusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::kPass: return "PASS";
    case CheckStatus::kSkip: return "SKIP";
    case CheckStatus::kCrash: return "CRASH";
    case CheckStatus::kTimeout: return "TIMEOUT";
    case CheckStatus::kFail: break;
    }
    return "FAIL";
}
// "pass", "fail", "skip", "crash", "timeout": JSON's.
inline const char* StatusName(CheckStatus status) {
    switch (status) {
    case CheckStatus::kPass: return "pass";
    case CheckStatus::kSkip: return "skip";
    case CheckStatus::kCrash: return "crash";
    case CheckStatus::kTimeout: return "timeout";
    case CheckStatus::kFail: break;
    }
    return "fail";
}
// Neither a pass nor a skip.
inline bool IsProblem(CheckStatus status) {
    return status != CheckStatus::kPass && status != CheckStatus::kSkip;
}

struct CheckResult {
    std::string name;
    std::string verifies;  // the check's own description
    bool randomized = false;
    int32_t round = 1;
    uint64_t seed = 0;
    CheckStatus status = CheckStatus::kFail;
    std::string message;  // the reason of a failure or a skip; a pass's remark
    double seconds = 0;   // wall time, 0 for a skip
    std::string streams;  // what the check's process wrote besides its report, as lines (--verbose)
    std::string keptFolder;  // --keep: where its scratch files were put; empty when not kept
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H
