// The built vekhost started through the host's own child-process runner,
// both output streams captured.
#include "VekhostProcess.h"

#include "platform/HostPlatform.h"

// An exit code is set for two ends only, kExited and kKilled; after another end the result keeps
// the default of VekhostResult. A death by signal 11 reads as 139, as a shell would report it.
VekhostResult RunVekhost(const std::vector<std::string>& arguments) {
    vekHostPlatform::ProgramRequest request;
    // The program's own path goes first, and the caller's arguments follow it in their order.
    request.arguments = {VEKHOST_PATH};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.errors = vekHostPlatform::Stream::kCapture;
    vekHostPlatform::ChildOutcome outcome = vekHostPlatform::RunProgram(request);
    VekhostResult result;
    using End = vekHostPlatform::ChildOutcome::End;
    if (outcome.end == End::kExited) result.exitCode = outcome.exitCode;
    if (outcome.end == End::kKilled) result.exitCode = 128 + outcome.signal;
    result.out = std::move(outcome.output);
    result.err = std::move(outcome.errorOutput);
    return result;
}

std::string ExamplePath(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }
