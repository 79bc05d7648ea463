// RandomParams.h - random values written straight through every parameter
// record's value address, by its type, as no text parser would allow:
// NaN, infinities, extremes, negatives, 63-character texts.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMPARAMS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMPARAMS_H

#include "driver/ClassObject.h"
#include "vekQModule.h"
#include "vekhost/validate/SeededRandom.h"

namespace vekHost {

enum class RandomTexts {
    kAnyBytes,   // 0 to 63 bytes of 1 to 255
    kPrintable,  // 1 to 63 printable ASCII characters, which a saved file keeps as they are
};

// Codes 13, 14 and unknown ones are left alone: the host cannot know what
// their values are.
void WriteRandomValues(vekDriver::ClassObject module, SeededRandom* random, RandomTexts texts);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_RANDOMPARAMS_H
