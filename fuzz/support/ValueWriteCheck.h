// ValueWriteCheck.h - how many bytes a value of each type code has, and the
// promises of WriteParamValue about a write into one.
#ifndef VEK_FUZZ_SUPPORT_VALUEWRITECHECK_H
#define VEK_FUZZ_SUPPORT_VALUEWRITECHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "GuardedValue.h"
#include "params/ParamValue.h"

namespace vekFuzz {

// The type codes tried: the fourteen, then a few the host must refuse.
constexpr int32_t kTypeCodes[] = {1,  2,  3,  4,  5,  6, 7,  8,  9,
                                  10, 11, 12, 13, 14, 0, -1, 15, 0x7FFFFFFF};

inline std::size_t ValueSize(int32_t type) {
    using namespace vekHost;
    if (type == PARAM_STRING) return VEK_PARAM_TEXT_SIZE;
    if (type >= PARAM_INT && type <= PARAM_COLOR) return 4;
    if (type >= PARAM_FLOAT2 && type <= PARAM_FLOAT5)
        return 4 * static_cast<std::size_t>(type - PARAM_FLOAT2 + 2);
    if (type >= PARAM_INT2 && type <= PARAM_INT5)
        return 4 * static_cast<std::size_t>(type - PARAM_INT2 + 2);
    return 0;  // nothing the host may write
}

// A type code picked by a name's bytes, so one input reaches every type.
inline int32_t TypeCodeFor(std::string_view name) {
    unsigned sum = 0;
    for (char c : name) sum += static_cast<unsigned char>(c);
    return kTypeCodes[sum % (sizeof kTypeCodes / sizeof kTypeCodes[0])];
}

inline void CheckWrite(int32_t type, const GuardedValue& value, bool written,
                       const std::string& error) {
    FUZZ_CHECK(value.GuardIntact());
    if (!written) {
        FUZZ_CHECK(value.ValueUntouched());
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(type >= PARAM_STRING && type <= PARAM_INT5);
    if (type == PARAM_STRING) FUZZ_CHECK(value.TerminatedWithinValue());
}

}  // namespace vekFuzz

#endif  // VEK_FUZZ_SUPPORT_VALUEWRITECHECK_H
