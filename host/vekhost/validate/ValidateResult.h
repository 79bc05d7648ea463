// ValidateResult.h - what one run of one conformance check came to.
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H

#include <cstdint>
#include <string>

namespace vekHost {

enum class CheckStatus { kPass, kFail, kSkip };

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
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATERESULT_H
