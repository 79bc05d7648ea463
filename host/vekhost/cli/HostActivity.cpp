// One pointer to a literal: setting it can never fail.
#include "vekhost/cli/HostActivity.h"

namespace vekHost {

namespace {

const char* gActivity = "reading the command line";

}  // namespace

void SetActivity(const char* activity) noexcept { gActivity = activity; }

const char* CurrentActivity() noexcept { return gActivity; }

}  // namespace vekHost
