// The run's lines on standard error.
#include "vekhost/run/RunErrors.h"

#include <cstdio>

#include "vekhost/cli/HostActivity.h"
#include "writers/Utf8Text.h"

namespace vekHost {

void PrintError(const std::string& message) {
    // Only a reader out of memory leaves its message empty.
    if (message.empty()) std::fprintf(stderr, "vekhost: out of memory while %s", CurrentActivity());
    const std::string printable = Printable(message, true);
    std::fwrite(printable.data(), 1, printable.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace vekHost
