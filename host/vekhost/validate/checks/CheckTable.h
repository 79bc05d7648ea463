// CheckTable.h - the conformance checks of `vekhost validate`, each a
// named function that loads the plug-in itself, so that it can run alone
// in a child process.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKTABLE_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKTABLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binary/SlotTables.h"

namespace vekHost {

struct CheckContext {
    std::string pluginPath;
    uint64_t seed = 1;                        // for the randomized checks
    std::string scratchFolder;                // a folder of the check's own, empty at its start
    std::optional<vekDriver::PluginAbi> abi;  // --abi; otherwise the layout the binary shows
};

struct CheckDefinition {
    const char* name;
    bool randomized;  // uses the seed, and is repeated by --rounds
    // True when the plug-in passes; otherwise false with the reason.
    bool (*run)(const CheckContext& context, std::string* message);
    const char* verifies;  // what a pass shows, in one line (--list, --verbose)
    // Loading or the factory: when it fails no other check can run, and
    // the others are skipped.
    bool gate = false;
    // Run only when asked for with --ship: a DLL that is fine to test with
    // need not be one to hand out.
    bool shipOnly = false;
};

// In the order they run.
const std::vector<CheckDefinition>& ConformanceChecks();
const CheckDefinition* FindCheck(const std::string& name);

// Runs the check in this process from clean stand-ins, with the console
// captured; an exception escaping the check is a failure.
bool RunCheckHere(const CheckDefinition& check, const CheckContext& context, std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKTABLE_H
