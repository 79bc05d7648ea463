// The plug-in's library loaded, its factory, and the library's whole life
// again and again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/NumberFormat.h"
#include "session/EngineVerdict.h"
#include "driver/PluginBinary.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"
#include "vekhost/validate/checks/support/CheckSession.h"
#include "vekhost/validate/checks/support/RandomWorld.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::PluginBinary;

namespace {

constexpr std::size_t kCycleWorld = 16;
constexpr int kReloadCycles = 4;

}  // namespace

bool CheckLoad(const CheckContext& context, std::string* message) {
    PluginBinary library;
    return library.Open(context.pluginPath, context.abi, message);
}

bool CheckFactory(const CheckContext& context, std::string* message) {
    PluginBinary library;
    ClassObject module;
    if (!OpenBareClass(context, &library, &module, message)) return false;
    module.Delete();
    const std::string left = vekDriver::JudgeEngine().Text();
    if (!left.empty()) return Fail(message, "deleting a new class object: " + left);
    return true;
}

bool CheckReloadCycles(const CheckContext& context, std::string* message) {
    for (int cycle = 1; cycle <= kReloadCycles; ++cycle) {
        const std::string which = "cycle " + IntText(cycle) + ": ";
        CheckSession session;
        if (!session.OpenCreated(context, message)) return Fail(message, which + *message);
        SeededRandom random(static_cast<uint64_t>(cycle));
        if (!WorldLeavesNothing(&session, &random, kCycleWorld, message))
            return Fail(message, which + *message);
        // The session's end unloads the library; the next cycle loads it anew.
    }
    return true;
}

}  // namespace vekHost
