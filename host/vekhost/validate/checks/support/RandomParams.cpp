// Random parameter values: every record's value address, by type.
#include "vekhost/validate/checks/support/RandomParams.h"

#include <cstring>
#include <limits>

#include "params/ParamValue.h"

namespace vekHost {

namespace {

// Half the draws take a special value and half a plain one: with 14 in the list, pick runs from 0
// to 27, and 14 to 27 fall through to the range below. A value added to the list keeps the halves
// even.
float RandomFloat(SeededRandom* random) {
    using Limits = std::numeric_limits<float>;
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             Limits::quiet_NaN(),
                             Limits::infinity(),
                             -Limits::infinity(),
                             Limits::max(),
                             -Limits::max(),
                             Limits::min(),
                             Limits::denorm_min(),
                             1e30f,
                             -1e30f,
                             -300.0f};
    const uint32_t pick = random->Below(2 * sizeof special / sizeof special[0]);
    if (pick < sizeof special / sizeof special[0]) return special[pick];
    return random->Between(-10000.0f, 10000.0f);
}

// Split in halves as in RandomFloat: 6 special values, picks 0 to 11. The other half may be any
// 32-bit pattern, negatives included.
int32_t RandomInt(SeededRandom* random) {
    using Limits = std::numeric_limits<int32_t>;
    const int32_t special[] = {0, 1, -1, 2, Limits::min(), Limits::max()};
    const uint32_t pick = random->Below(2 * sizeof special / sizeof special[0]);
    if (pick < sizeof special / sizeof special[0]) return special[pick];
    return static_cast<int32_t>(static_cast<uint32_t>(random->Next()));
}

// Fills field with a zero-terminated text. field must hold VEK_PARAM_TEXT_SIZE bytes, as the
// longest text puts its terminator in the last of them.
void RandomText(SeededRandom* random, RandomTexts texts, char* field) {
    // The longest text the field holds comes up often.
    const std::size_t longest = VEK_PARAM_TEXT_SIZE - 1;
    // One draw in three takes the longest length outright; the others spread evenly from 0 to the
    // longest, both included.
    std::size_t length = random->Below(3) == 0 ? longest : random->Below(longest + 1);
    // An empty string would be saved as a commented-out line (see ExpectedAutosave), so a text
    // meant to come back from a file has at least one character.
    if (texts == RandomTexts::kPrintable && length == 0) length = 1;
    for (std::size_t i = 0; i < length; ++i) {
        // 95 characters from the blank on are 32 to 126, printable ASCII. The other branch starts
        // at 1, because a zero byte would end the text early.
        field[i] = texts == RandomTexts::kPrintable ? static_cast<char>(' ' + random->Below(95))
                                                    : static_cast<char>(1 + random->Below(255));
    }
    field[length] = '\0';
}

// Values are fields of the module whose alignment the host cannot vouch
// for, so they are written bytewise.
template <typename T>
void Put(void* value, int index, T element) {
    std::memcpy(static_cast<char*>(value) + index * sizeof(T), &element, sizeof(T));
}

}  // namespace

// Overwrites the module's own fields in place, with no call that tells the class of it.
void WriteRandomValues(vekDriver::ClassObject module, SeededRandom* random, RandomTexts texts) {
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        vekParam* param = module.GetParam(static_cast<int>(i));
        // A slot without a record or a record without a value address is passed over; the rest are
        // still written.
        if (param == nullptr || param->value == nullptr) continue;
        const int32_t type = param->type;
        if (type == PARAM_STRING) {
            RandomText(random, texts, static_cast<char*>(param->value));
        } else if (type == PARAM_INT) {
            Put(param->value, 0, RandomInt(random));
        } else if (type == PARAM_FLOAT) {
            Put(param->value, 0, RandomFloat(random));
        } else if (type == PARAM_COLOR) {
            Put(param->value, 0, static_cast<uint32_t>(random->Next()));
        } else if (type >= PARAM_FLOAT2 && type <= PARAM_FLOAT5) {
            // The element count follows from the code: PARAM_FLOAT2 gives 2, PARAM_FLOAT5 gives 5.
            // Each element gets a draw of its own, so special and plain values mix within one
            // vector.
            for (int k = 0; k < type - PARAM_FLOAT2 + 2; ++k)
                Put(param->value, k, RandomFloat(random));
        } else if (type >= PARAM_INT2 && type <= PARAM_INT5) {
            for (int k = 0; k < type - PARAM_INT2 + 2; ++k) Put(param->value, k, RandomInt(random));
        }
    }
}

}  // namespace vekHost
