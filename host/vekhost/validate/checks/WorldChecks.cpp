// Whole worlds of random entities given to the class through the driver,
// with the class's parameters as it made them or random, each checked for
// what it leaves behind.
#include <cstddef>
#include <string>

#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckSession.h"
#include "vekhost/validate/checks/support/RandomParams.h"
#include "vekhost/validate/checks/support/RandomWorld.h"

namespace vekHost {

namespace {

constexpr std::size_t kBigWorld = 1000;
constexpr std::size_t kRandomParamsWorld = 200;

}  // namespace

bool CheckWorld(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    SeededRandom random(context.seed);
    return WorldLeavesNothing(&session, &random, kBigWorld, message);
}

bool CheckRandomParams(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context, message)) return false;
    SeededRandom random(context.seed);
    WriteRandomValues(session.Module(), &random, RandomTexts::kAnyBytes);
    session.Module().Create();
    return WorldLeavesNothing(&session, &random, kRandomParamsWorld, message);
}

}  // namespace vekHost
