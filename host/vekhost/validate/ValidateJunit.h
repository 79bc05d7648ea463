// ValidateJunit.h - validate's results as JUnit XML, the form CI systems
// read: one testsuite of the plug-in, one testcase per check run, with a
// failure (FAIL), error (CRASH, TIMEOUT, its type saying which) or skipped
// element where it did not pass.
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATEJUNIT_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATEJUNIT_H

#include <cstdint>
#include <string>
#include <vector>

#include "vekhost/validate/ValidateResult.h"

namespace vekHost {

// The whole document, UTF-8, every text escaped (XmlEscape).
std::string JunitReport(const std::string& pluginPath, uint64_t seed, int32_t rounds,
                        const std::vector<CheckResult>& results);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATEJUNIT_H
