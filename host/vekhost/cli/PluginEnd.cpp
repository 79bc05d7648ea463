#include "vekhost/cli/PluginEnd.h"

#include "vekhost/cli/HostActivity.h"

namespace vekHost {

std::string PluginEndText(const vekHostPlatform::GuestEnd& end, const std::string& call) {
    const bool crashed = end.kind == vekHostPlatform::GuestEnd::Kind::kCrashed;
    std::string text = crashed ? "the plug-in crashed" : "the plug-in ended the process";
    text += call.empty() ? std::string(" while vekhost was ") + CurrentActivity() + ", outside its calls"
                         : " in " + call;
    text += crashed ? ": " + end.what : ": it called " + end.what;
    return text;
}

}  // namespace vekHost
