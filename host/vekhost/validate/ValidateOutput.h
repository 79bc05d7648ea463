// ValidateOutput.h - the suite's results as validate prints them: a line a
// check, the tally, and the JSON document.
#ifndef VEKHOST_VEKHOST_VALIDATE_VALIDATEOUTPUT_H
#define VEKHOST_VEKHOST_VALIDATE_VALIDATEOUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vekhost/cli/CommandLine.h"
#include "vekhost/validate/ValidateResult.h"

namespace vekHost {

// Writes text to standard output and flushes it; the first failure is
// kept for ReportWriteError.
void Print(const std::string& text);
// The errno value of the first write Print could not make, or 0: results
// that did not reach their reader are no verdict.
int ReportWriteError();

// "PASS world (seed 7): remark", "FAIL name: reason", one line whatever the
// message holds, its control bytes escaped.
std::string ResultLine(const CheckResult& result, int32_t rounds, bool verbose);

struct Tally {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t crashed = 0;
    std::size_t timedOut = 0;
    std::size_t skipped = 0;
};
Tally Count(const std::vector<CheckResult>& results);
// "20 passed, 1 failed, 1 crashed, 1 timed out": passed and failed always,
// as scripts read them, the others where there are any.
std::string SummaryLine(const Tally& tally);

// The whole run as one JSON object: the options that decide it, each
// result, the tally.
std::string JsonResults(const ValidateOptions& options, const std::string& pluginPath,
                        const std::vector<CheckResult>& results, const Tally& tally);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_VALIDATEOUTPUT_H
