// HostActivity.h - what the host is doing, for the one message left to it
// when memory runs out.
//
// An allocation can fail anywhere in the host's own code (the world's
// records, the report's rows); the failure travels up to main as
// std::bad_alloc, which knows nothing of where it came from. Each step of a
// run names itself here, so main can say "out of memory while building the
// world" without allocating anything more.
#ifndef VEKHOST_VEKHOST_CLI_HOSTACTIVITY_H
#define VEKHOST_VEKHOST_CLI_HOSTACTIVITY_H

namespace vekHost {

// activity is a literal ("building the world"); it stays current until the
// next call.
void SetActivity(const char* activity) noexcept;
const char* CurrentActivity() noexcept;

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_HOSTACTIVITY_H
